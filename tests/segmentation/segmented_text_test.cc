// The segmented text read back through its interface, its reset and clear,
// and its refusal of identifiers that name no record.
#include "segmentation/text/basic_segmented_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "segmentation/text/box_notation.h"
#include "tests/segmentation/hand_built_text.h"

namespace {

using namespace ocr_asian;
using segmentation_test::HandBuiltText;

// The whole text as a reader walks it: lines, words, candidates, atoms.
std::string walk(const SegmentedText& text) {
  // Identifiers are printed as their raw numbers, so the expected string pins the numbering of the
  // records as well as their values and order.
  std::ostringstream out;
  // Traversal at each level stops at a none identifier, not at a count, so a text without lines
  // gives an empty string.
  for (LineId line = text.get_first_line(); !line.is_none(); line = text.get_next_line(line)) {
    out << "line " << line.get() << " ";
    print_box(out, text.get_line_box(line)) << " image ";
    print_box(out, text.get_line_image_box(line)) << " keep " << text.get_line_keep_mark(line) << "\n";
    for (WordId word = text.get_first_word(line); !word.is_none(); word = text.get_next_word(word)) {
      out << " word " << word.get() << " p " << text.get_word_proba(word) << " link "
          << text.get_word_link(word).get() << " ";
      print_box(out, text.get_word_box(word)) << "\n";
      // Every candidate start along the word, each with its longer readings.
      for (BlobId start = text.get_first_blob(word); !start.is_none(); start = text.get_next_blob(start)) {
        // get_next_blob moves to the next start, while get_blob_link moves to a longer reading
        // from the same start. Word 0 shows both: blob 0 (atom 0) links to blob 1 (atoms 0 and 1),
        // then the next start is blob 2 (atom 1).
        for (BlobId blob = start; !blob.is_none(); blob = text.get_blob_link(blob)) {
          out << "  blob " << blob.get() << " p " << text.get_blob_proba(blob) << " px "
              << text.get_blob_nb_pixels(blob) << " atoms";
          // k is a position within the blob, not an atom identifier: blob 2 has its single atom,
          // number 1, at position 0.
          for (int32_t k = 0; k < text.get_nb_atoms_of_blob(blob); ++k) {
            const AtomId atom = text.get_atom_of_blob(blob, k);
            out << " " << atom.get() << ":" << text.get_atom_nb_pixels(atom) << ":"
                << text.get_atom_image(atom).get_width() << "x" << text.get_atom_image(atom).get_height();
          }
          out << "\n";
        }
      }
    }
  }
  return out.str();
}

// Word 0 links to word 3, yet word 3 has no entry of its own, because the walk follows
// get_next_word and merely prints links. Blob 1 counts 23 pixels, the 11 and 12 of its two atoms.
constexpr const char* kExpectedWalk =
    "line 0 [(2,2) ; (20,10)[ image [(1,1) ; (21,11)[ keep 1\n"
    " word 0 p 0.8 link 3 [(2,2) ; (12,10)[\n"
    "  blob 0 p 0.9 px 11 atoms 0:11:4x8\n"
    "  blob 1 p 0.75 px 23 atoms 0:11:4x8 1:12:5x8\n"
    "  blob 2 p 0.6 px 12 atoms 1:12:5x8\n"
    " word 1 p 0.7 link -1 [(16,3) ; (20,10)[\n"
    "  blob 3 p 0.5 px 13 atoms 2:13:4x7\n"
    "line 1 [(2,13) ; (8,19)[ image [(1,12) ; (9,20)[ keep 0\n"
    " word 2 p 1 link -1 [(2,13) ; (8,19)[\n"
    "  blob 4 p 0.4 px 14 atoms 3:14:6x6\n";

TEST(SegmentedText, HandBuiltTextReadsBackThroughEveryOperation) {
  HandBuiltText h;
  const SegmentedText& text = h.text;
  EXPECT_EQ(walk(text), kExpectedWalk);
  EXPECT_EQ(text.get_nb_blobs(), 5);
  EXPECT_EQ(text.get_text_direction(), kHorizontalText);
  // The page images are compared by address, so a text that handed out an equal copy would fail
  // here.
  EXPECT_EQ(text.get_grey_image(), &h.grey);
  EXPECT_EQ(text.get_binarized_image(), &h.page);
  EXPECT_EQ(text.get_line_image(h.line0), h.line0_image);
  // A record without an image answers with a null pointer and does not throw, unlike an identifier
  // that names no record.
  EXPECT_EQ(text.get_line_image(h.line1), nullptr);
  EXPECT_EQ(text.get_blob_image(h.pair01), h.pair_image.get());
  EXPECT_EQ(text.get_blob_image(h.single0), nullptr);
  EXPECT_EQ(text.get_word_image(h.word0), h.word0_image.get());
  EXPECT_EQ(text.get_word_image(h.word1), nullptr);
  // Box lists its maximum corner first: {20, 10, 16, 3} is x_max, y_max, x_min, y_min, which the
  // walk prints as [(16,3) ; (20,10)[. The atom's 4x7 image matches those extents.
  EXPECT_EQ(text.get_atom_box(h.a2), (Box{20, 10, 16, 3}));
  EXPECT_EQ(text.get_blob_box(h.pair01), (Box{12, 10, 2, 2}));
  // Boxes and the atom image are the stored values, not copies.
  EXPECT_EQ(&text.get_atom_box(h.a1), &h.text.atom(h.a1).box);
  EXPECT_EQ(&text.get_atom_image(h.a1), &h.text.atom(h.a1).image);
  EXPECT_EQ(&text.get_line_box(h.line1), &h.text.line(h.line1).box);
}

TEST(SegmentedText, EmptyTextHasNoLineAndNoBlob) {
  BasicSegmentedText text;
  EXPECT_TRUE(text.get_first_line().is_none());
  EXPECT_EQ(text.get_nb_blobs(), 0);
  EXPECT_EQ(text.get_binarized_image(), nullptr);
  EXPECT_EQ(text.get_grey_image(), nullptr);
}

TEST(SegmentedText, SingleAtomWordHasOneCandidate) {
  HandBuiltText h;
  const BlobId first = h.text.get_first_blob(h.word2);
  // With one atom there is neither a longer reading nor a later start, so both ways onward from
  // the first blob end at once.
  EXPECT_TRUE(h.text.get_blob_link(first).is_none());
  EXPECT_TRUE(h.text.get_next_blob(first).is_none());
  EXPECT_EQ(h.text.get_atom_of_blob(first, 0), h.a3);
}

TEST(SegmentedText, ResetReusesTheAtomSlotsFromTheTop) {
  BasicSegmentedText text;
  // These five atoms take slots 0 to 4, which the reset below then frees without shrinking the
  // list.
  for (int i = 0; i < 5; ++i) text.add_atom(HandBuiltText::atom({10, 10, 0, 0}, 1));
  text.reset();
  EXPECT_EQ(text.add_atom(HandBuiltText::atom({3, 3, 0, 0}, 2)), AtomId(4));
  EXPECT_EQ(text.add_atom(HandBuiltText::atom({3, 3, 0, 0}, 2)), AtomId(3));
  // Still five: both additions went into freed slots, 4 and then 3, and nothing was appended. Slot
  // 0 is therefore still free for the checks that follow.
  EXPECT_EQ(text.atoms().size(), 5u);
  // The freed slots hold the default atom until they are reused.
  EXPECT_EQ(text.atoms()[0].image.get_width(), 0);
  EXPECT_EQ(text.atoms()[0].image.get_type(), common::kBilevelImage);
  EXPECT_EQ(text.atoms()[0].nb_pixels, 0u);
}

TEST(SegmentedText, ResetDropsRecordsAndPageImagesButKeepsTheDirection) {
  HandBuiltText h;
  // The hand-built text starts out horizontal, so a reset that put the direction back to that
  // value would be noticed.
  h.text.set_text_direction(kVerticalText);
  std::shared_ptr<common::Image> kept = h.text.get_line_image(h.line0);
  std::weak_ptr<common::Image> watched = h.line0_image;
  // The fixture's own share has to go first. Otherwise it would keep the image alive to the end,
  // and the last check could not tell whether the text had let go of its share.
  h.line0_image.reset();
  h.text.reset();
  EXPECT_TRUE(h.text.get_first_line().is_none());
  EXPECT_EQ(h.text.get_nb_blobs(), 0);
  EXPECT_EQ(h.text.get_binarized_image(), nullptr);
  EXPECT_EQ(h.text.get_grey_image(), nullptr);
  EXPECT_EQ(h.text.get_text_direction(), kVerticalText);
  // The reader's share keeps the line image alive after its line is gone.
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(kept->get_width(), 30);
  // This was the last share outside the text, so the image expiring now shows that reset released
  // the text's own.
  kept.reset();
  EXPECT_TRUE(watched.expired());
}

TEST(SegmentedText, ClearAllBlobsWordsAndLinesKeepsAtomsAndImages) {
  HandBuiltText h;
  h.text.clear_all_blobs_words_and_lines();
  EXPECT_TRUE(h.text.get_first_line().is_none());
  EXPECT_EQ(h.text.get_nb_blobs(), 0);
  for (AtomId atom : {h.a0, h.a1, h.a2, h.a3}) {
    // The atom identifiers issued before the clear still work afterwards, so new blobs can be
    // built over the same atoms. After reset they would be refused.
    EXPECT_EQ(h.text.get_atom_box(atom), h.text.atoms()[atom.get()].box);
    EXPECT_GT(h.text.get_atom_image(atom).get_width(), 0);
  }
  EXPECT_EQ(h.text.get_binarized_image(), &h.page);
}

TEST(SegmentedText, IdentifiersOutsideTheRecordsAreRefused) {
  HandBuiltText h;
  const SegmentedText& text = h.text;
  // A none identifier is refused like an out-of-range one, so a loop must test is_none before
  // asking for the next record.
  EXPECT_THROW(text.get_next_line(LineId()), std::string);
  // Lines are numbered 0 and 1, so 2 is the first number past the end. Blob 5 and atom 4 below sit
  // at the same edge of their records.
  EXPECT_THROW(text.get_line_box(LineId(2)), std::string);
  EXPECT_THROW(text.get_first_word(LineId(-7)), std::string);
  EXPECT_THROW(text.get_next_word(WordId(4)), std::string);
  EXPECT_THROW(text.get_word_proba(WordId()), std::string);
  EXPECT_THROW(text.get_blob_proba(BlobId(5)), std::string);
  // pair01 holds two atoms, so the valid positions are 0 and 1.
  EXPECT_THROW(text.get_atom_of_blob(h.pair01, 2), std::string);
  EXPECT_THROW(text.get_atom_of_blob(h.pair01, -1), std::string);
  EXPECT_THROW(text.get_atom_box(AtomId(4)), std::string);
  EXPECT_THROW(text.get_atom_image(AtomId()), std::string);
  try {
    text.get_blob_box(BlobId(9));
    FAIL();
  } catch (const std::string& message) {
    EXPECT_EQ(message, "SegmentedText: blob identifier 9 is not one of the 5 blob records of the text");
  }
}

TEST(SegmentedText, FreedAtomsAreRefusedAsStale) {
  HandBuiltText h;
  h.text.reset();
  // Reset keeps the slot of a0 in the list, so its number is still within range. The refusal has
  // to come from the slot being free, not from a bounds check.
  EXPECT_THROW(h.text.get_atom_nb_pixels(h.a0), std::string);
}

// A text that does not override the clear operation.
class ReadOnlyText : public BasicSegmentedText {
 public:
  // The qualified call skips virtual dispatch and BasicSegmentedText's working version, and so
  // reaches the interface's own body, which throws.
  void clear_all_blobs_words_and_lines() override { SegmentedText::clear_all_blobs_words_and_lines(); }
};

TEST(SegmentedText, BaseClearThrowsItsMessage) {
  ReadOnlyText text;
  try {
    text.clear_all_blobs_words_and_lines();
    FAIL();
  } catch (const char* message) {
    // This exception is a plain character pointer, not the std::string thrown for bad identifiers,
    // so a handler for one does not catch the other. EXPECT_STREQ compares the characters, not the
    // addresses.
    EXPECT_STREQ(message, "Function clear_all_blobs_words_and_lines is not implemented for this class");
  }
}

TEST(BoxNotation, WritesMinimumThenMaximumWithTwoOpeningBrackets) {
  std::ostringstream out;
  print_box(out, Box{30, 40, 10, 20});
  EXPECT_EQ(out.str(), "[(10,20) ; (30,40)[");
  // Default stream formatting keeps six significant digits, so 1234567.5 becomes 1.23457e+06 and
  // -3 has no decimals.
  EXPECT_EQ(box_to_text(Box{1234567.5, 0.125, -3, 2.5}), "[(-3,2.5) ; (1.23457e+06,0.125)[");
  std::ostringstream fixed;
  fixed.precision(1);
  fixed << std::fixed;
  // The caller's stream settings stay in force inside print_box: fixed with one decimal turns 1
  // into 1.0.
  print_box(fixed, Box{3, 4, 1, 2});
  EXPECT_EQ(fixed.str(), "[(1.0,2.0) ; (3.0,4.0)[");
}

}  // namespace
