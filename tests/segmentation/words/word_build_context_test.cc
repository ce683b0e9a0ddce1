// The candidate blob lattice of a word: the order of the atoms, the links of
// the lattice, the refusal of wide runs and the images.
#include "segmentation/words/word_build_context.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/image_algorithms.h"

namespace {

using ocr_asian::AtomId;
using ocr_asian::BasicSegmentedText;
using ocr_asian::BlobId;
using ocr_asian::WordBuildContext;
using ocr_asian::WordId;

// An atom fully inked over its box.
AtomId add_atom(BasicSegmentedText& text, const Box& box) {
  ocr_asian::BasicSegmentedAtom atom;
  atom.box = box;
  atom.image.reset(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()), common::kBilevelImage,
                   300, 300);
  for (int y = 0; y < box.height(); ++y)
    for (int x = 0; x < box.width(); ++x) atom.image.set_pixel(x, y, 1);
  return text.add_atom(atom);
}

// The atoms of a blob, as their indices in `atoms`.
std::vector<int> members(const BasicSegmentedText& text, BlobId blob, const std::vector<AtomId>& atoms) {
  std::vector<int> out;
  for (const AtomId& a : text.blob(blob).atoms) {
    for (size_t k = 0; k < atoms.size(); ++k)
      if (atoms[k] == a) out.push_back(static_cast<int>(k));
  }
  return out;
}

// Every candidate of the lattice, walked from the word's first blob: the
// candidates starting at each position, shortest first, as atom index lists.
std::vector<std::vector<std::vector<int>>> lattice(const BasicSegmentedText& text, WordId word,
                                                    const std::vector<AtomId>& atoms) {
  std::vector<std::vector<std::vector<int>>> out;
  for (BlobId head = text.word(word).first_blob; !head.is_none();) {
    out.emplace_back();
    for (BlobId b = head; !b.is_none(); b = text.blob(b).blob_link) out.back().push_back(members(text, b, atoms));
    head = text.blob(head).next_blob;
  }
  return out;
}

TEST(WordBuildContext, FourAtomsGiveEveryRunUpToTheLimit) {
  BasicSegmentedText text;
  // Given out of line order on purpose.
  std::vector<AtomId> atoms{add_atom(text, {30, 20, 22, 0}), add_atom(text, {10, 20, 0, 0}),
                            add_atom(text, {20, 20, 11, 0}), add_atom(text, {40, 20, 31, 0})};
  WordBuildContext context(text, 0, 3, 2.5);
  WordId word;
  context.build_word(word, atoms, WordId(), WordId(5));
  EXPECT_EQ(word.get(), 0);
  EXPECT_EQ(text.word(word).word_link.get(), 5);
  EXPECT_TRUE(text.word(word).next_word.is_none());
  EXPECT_EQ(text.word(word).box, (Box{40, 20, 0, 0}));
  EXPECT_EQ(context.box(), (Box{40, 20, 0, 0}));
  // Line order: atoms 1, 2, 0, 3.
  using L = std::vector<std::vector<int>>;
  EXPECT_EQ(lattice(text, word, atoms), (std::vector<L>{L{{1}, {1, 2}, {1, 2, 0}}, L{{2}, {2, 0}, {2, 0, 3}},
                                                         L{{0}, {0, 3}}, L{{3}}}));
  // 3 + 3 + 2 + 1 candidates, built from the last position, longest first.
  ASSERT_EQ(text.blobs().size(), 9u);
  EXPECT_EQ(members(text, BlobId(0), atoms), std::vector<int>{3});
  EXPECT_EQ(members(text, BlobId(1), atoms), (std::vector<int>{0, 3}));
  // The next blob of a two-atom candidate skips both of its atoms.
  const BlobId first = text.word(word).first_blob;
  const BlobId pair = text.blob(first).blob_link;
  EXPECT_EQ(members(text, text.blob(pair).next_blob, atoms), std::vector<int>{0});
  // Images and pixel counts follow the candidate's box.
  const auto& triple = text.blob(text.blob(pair).blob_link);
  EXPECT_EQ(triple.box, (Box{30, 20, 0, 0}));
  EXPECT_EQ(triple.image->get_width(), 30);
  EXPECT_EQ(triple.nb_pixels, (10u + 9u + 8u) * 20u);  // atoms 10, 9 and 8 wide
  EXPECT_EQ(common::count_black_pixels(*text.word(word).image), 200 + 180 + 160 + 180);
  EXPECT_EQ(text.word(word).image->get_x_resolution(), 300);
}

TEST(WordBuildContext, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<Box> boxes;
    uint32_t vertical;
    uint32_t max_atoms;
    std::vector<std::vector<std::vector<int>>> expected;
  };
  using L = std::vector<std::vector<int>>;
  const std::vector<Case> cases{
      {"one atom", {{10, 10, 0, 0}}, 0, 4, {L{{0}}}},
      {"one atom a blob", {{10, 10, 0, 0}, {25, 10, 15, 0}, {40, 10, 30, 0}}, 0, 1, {L{{0}}, L{{1}}, L{{2}}}},
      // 3 atoms spanning 40 > 2.5 x 10: no three-atom candidate; pairs stay.
      {"wide run refused",
       {{10, 10, 0, 0}, {25, 10, 15, 0}, {40, 10, 30, 0}},
       0,
       4,
       {L{{0}, {0, 1}}, L{{1}, {1, 2}}, L{{2}}}},
      {"vertical by top edge", {{12, 10, 2, 0}, {10, 30, 0, 20}, {11, 20, 1, 10}}, 1, 1, {L{{0}}, L{{2}}, L{{1}}}},
      {"same left edge: top, right, bottom",
       {{10, 30, 0, 20}, {10, 10, 0, 0}, {12, 10, 0, 0}, {10, 8, 0, 0}},
       0,
       1,
       {L{{3}}, L{{1}}, L{{2}}, L{{0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BasicSegmentedText text;
    std::vector<AtomId> atoms;
    for (const Box& b : c.boxes) atoms.push_back(add_atom(text, b));
    WordBuildContext context(text, c.vertical, c.max_atoms, 2.5);
    WordId word;
    context.build_word(word, atoms, WordId(), WordId());
    EXPECT_EQ(lattice(text, word, atoms), c.expected);
  }
}

TEST(WordBuildContext, EmptyGroupIsRefused) {
  BasicSegmentedText text;
  WordBuildContext context(text, 0, 4, 2.5);
  WordId word(7);
  EXPECT_THROW(context.build_word(word, {}, WordId(), WordId()), std::string);
  EXPECT_TRUE(text.words().empty());
  EXPECT_TRUE(text.blobs().empty());
}

}  // namespace
