// Borrowed designs: which ideographs borrow a style, from which font, and
// whether the borrowed features come near the font's own render. The core
// training fonts have one style the reference fonts lack, Kai (cwTeX Kai),
// which draws traditional characters alone.
#include "tools/dictionary_builder/style_transfer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/fonts.h"

namespace dictionary_builder {
namespace {

struct CoreFonts {
  std::vector<ResolvedFont> fonts;
  std::vector<int32_t> style_of_font;
  std::vector<bool> reference;
  int32_t kai = -1;
};

CoreFonts core_fonts() {
  CoreFonts c;
  c.fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  std::map<std::string, int32_t> ids;
  for (size_t f = 0; f < c.fonts.size(); ++f) {
    c.style_of_font.push_back(ids.emplace(c.fonts[f].entry.style, static_cast<int32_t>(ids.size())).first->second);
    c.reference.push_back(is_reference_font(c.fonts[f].entry));
    if (std::string(c.fonts[f].entry.style) == "kai") c.kai = static_cast<int32_t>(f);
  }
  return c;
}

StyleTransferInput input_for(const Inventory& inventory, const CoreFonts& c) {
  StyleTransferInput input;
  input.inventory = &inventory;
  input.style_of_font = c.style_of_font;
  input.reference = c.reference;
  input.usable.assign(c.fonts.size(), true);
  input.draws = [](int32_t, char16_t) { return true; };
  input.nb_threads = 4;
  return input;
}

double distance(const std::vector<float>& a, const std::vector<float>& b) {
  double s = 0.0;
  for (size_t d = 0; d < a.size(); ++d) s += (a[d] - b[d]) * (a[d] - b[d]);
  return std::sqrt(s);
}

TEST(BorrowStyles, OnlyIdeographsThatNoFontOfTheStyleDrawsBorrowIt) {
  const CoreFonts c = core_fonts();
  ASSERT_GE(c.kai, 0);
  const Inventory inventory = make_inventory({Script::kSimplifiedChinese, Script::kTraditionalChinese}, 80);
  const auto borrowed = borrow_styles(input_for(inventory, c), c.fonts);
  ASSERT_EQ(borrowed.size(), inventory.entries.size());
  SampleMaker coverage(c.fonts);
  size_t borrowing = 0, lacking = 0;
  for (size_t i = 0; i < inventory.entries.size(); ++i) {
    const common::ExtendedUnicode& v = inventory.entries[i].value;
    const bool ideograph = v.is_rotated == 0 && is_hanja(v.unicode);
    const bool lacks_kai = ideograph && !coverage.covers(c.kai, v.unicode);
    lacking += lacks_kai ? 1 : 0;
    if (!lacks_kai) {
      EXPECT_TRUE(borrowed[i].empty()) << std::hex << v.unicode;
      continue;
    }
    ASSERT_EQ(borrowed[i].size(), 1u) << std::hex << v.unicode;
    EXPECT_EQ(borrowed[i][0].font, c.kai);
    EXPECT_TRUE(borrowed[i][0].lacking);
    ASSERT_FALSE(borrowed[i][0].offsets.empty());
    EXPECT_EQ(borrowed[i][0].offsets[0].size(), 301u);
    ++borrowing;
  }
  EXPECT_GT(lacking, 0u) << "the small inventory has simplified characters that Kai does not draw";
  EXPECT_EQ(borrowing, lacking);
}

TEST(BorrowStyles, EveryHangulFontLendsEverySyllableItsShiftedDesign) {
  const CoreFonts c = core_fonts();
  const Inventory inventory = make_inventory({Script::kKorean}, 120);
  const auto borrowed = borrow_styles(input_for(inventory, c), c.fonts);
  SampleMaker coverage(c.fonts);
  std::set<int32_t> hangul_fonts;  // the non-reference fonts that draw Hangul
  for (size_t f = 0; f < c.fonts.size(); ++f) {
    if (!c.reference[f] && coverage.covers(static_cast<int32_t>(f), u'한')) hangul_fonts.insert(static_cast<int32_t>(f));
  }
  ASSERT_GE(hangul_fonts.size(), 2u) << "the Nanum fonts";
  size_t syllables = 0;
  for (size_t i = 0; i < inventory.entries.size(); ++i) {
    const common::ExtendedUnicode& v = inventory.entries[i].value;
    if (v.is_rotated != 0 || !is_hangul_syllable(v.unicode)) continue;
    ++syllables;
    std::set<int32_t> lenders;
    for (const BorrowedStyle& b : borrowed[i]) {
      lenders.insert(b.font);
      EXPECT_FALSE(b.lacking) << "every Hangul font draws the syllable";
      EXPECT_EQ(b.offsets.size(), 4u) << "the four nearest syllables";
    }
    EXPECT_EQ(lenders, hangul_fonts) << std::hex << v.unicode;
  }
  EXPECT_GT(syllables, 20u);
}

// Kai kept out of a quarter of its ideographs: their borrowed Kai centres
// nearer to Kai's own render than the reference fonts' render does, by
// more than an eighth on the mean (offsets taken whole from the nearest
// ideographs came 8% nearer, offsets block by block 14%).
TEST(BorrowStyles, TheBorrowedDesignComesNearTheFontsOwnRender) {
  const CoreFonts c = core_fonts();
  ASSERT_GE(c.kai, 0);
  const Inventory inventory = make_inventory({Script::kTraditionalChinese}, 400);
  StyleTransferInput input = input_for(inventory, c);
  const int32_t kai = c.kai;
  input.draws = [kai](int32_t f, char16_t ch) { return !(f == kai && kept_out_for_validation({ch, 0})); };
  const auto borrowed = borrow_styles(input, c.fonts);

  SampleMaker maker(c.fonts);
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  init_block_extractor(extractor);
  std::vector<int32_t> reference_fonts;
  for (size_t f = 0; f < c.fonts.size(); ++f) {
    if (c.reference[f]) reference_fonts.push_back(static_cast<int32_t>(f));
  }
  std::mt19937 random(3);
  size_t kept_out = 0, nearer = 0;
  double before = 0.0, after = 0.0;
  for (size_t i = 0; i < inventory.entries.size(); ++i) {
    const InventoryEntry& e = inventory.entries[i];
    if (!is_hanja(e.value.unicode) || !maker.covers(kai, e.value.unicode)) continue;
    if (!kept_out_for_validation(e.value)) {
      EXPECT_TRUE(borrowed[i].empty()) << "Kai draws " << std::hex << e.value.unicode;
      continue;
    }
    ASSERT_EQ(borrowed[i].size(), 1u) << std::hex << e.value.unicode;
    const auto& neighbours = script_neighbours(inventory, e);
    const std::vector<float> own = clean_mean_features({kai}, e, neighbours, maker, extractor, random);
    const std::vector<float> reference = clean_mean_features(reference_fonts, e, neighbours, maker, extractor, random);
    // Where the borrowed samples centre: the reference moved by the mean
    // of the offsets.
    std::vector<float> moved = reference;
    const auto& offsets = borrowed[i][0].offsets;
    for (const std::vector<float>& offset : offsets) {
      for (size_t d = 0; d < moved.size(); ++d) moved[d] += offset[d] / static_cast<float>(offsets.size());
    }
    const double d0 = distance(reference, own), d1 = distance(moved, own);
    before += d0;
    after += d1;
    nearer += d1 < d0 ? 1 : 0;
    ++kept_out;
  }
  ASSERT_GT(kept_out, 20u);
  EXPECT_GT(nearer, kept_out * 3 / 4) << nearer << " of " << kept_out;
  EXPECT_LT(after, 0.88 * before) << "mean distance " << before / kept_out << " -> " << after / kept_out;
}

// Synthetic features, every one 200 but for the outer columns of blocks:
// the borrower (entry 0) has 400 in its left column and 600 in its right
// one, entry 1 shares its left column alone, entry 2 its right column
// alone, and entry 3 is half-way on both, the nearest overall. Block by
// block, each part must borrow the offset of the entry that shares it, and
// the ratio feature that of the entry nearest overall.
TEST(NearestOffsets, EachBlockBorrowsFromTheEntriesThatShareIt) {
  const std::vector<uint32_t> order = ocr::block_feature_permutation(ocr::GaborBlockSettings{});
  ASSERT_EQ(order.size(), 301u);
  // Column xi of feature x (unpermuted 12 (5 xi + yi) + k), -1 for the ratio.
  const auto column = [&](size_t x) { return order[x] < 300 ? static_cast<int32_t>(order[x] / 60) : -1; };
  std::vector<std::vector<float>> reference(4, std::vector<float>(301, 200.0f));
  for (size_t x = 0; x < 301; ++x) {
    if (column(x) == 0) reference[0][x] = reference[1][x] = 400.0f, reference[3][x] = 300.0f;
    if (column(x) == 4) reference[0][x] = reference[2][x] = 600.0f, reference[3][x] = 500.0f;
  }
  // The lending font draws entry m as the reference does, plus 10 m.
  std::vector<std::vector<float>> lender(4);
  for (size_t m = 1; m < 4; ++m) {
    lender[m] = reference[m];
    for (float& v : lender[m]) v += static_cast<float>(10 * m);
  }
  const auto offsets = nearest_offsets(0, reference, lender, 1, true);
  ASSERT_EQ(offsets.size(), 1u);
  ASSERT_EQ(offsets[0].size(), 301u);
  // The columns next to the outer ones see them in their neighbourhood; the
  // middle column sees neither and ties.
  const std::map<int32_t, float> expected{{-1, 30.0f}, {0, 10.0f}, {1, 10.0f}, {3, 20.0f}, {4, 20.0f}};
  for (size_t x = 0; x < 301; ++x) {
    const auto e = expected.find(column(x));
    if (e != expected.end()) {
      EXPECT_EQ(offsets[0][x], e->second) << "feature " << x << ", column " << column(x);
    }
  }
  // As many offsets as asked for, the nearest first.
  const auto three = nearest_offsets(0, reference, lender, 4, true);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[0], offsets[0]);
  // Whole offsets: every feature from the entry nearest overall.
  const auto whole = nearest_offsets(0, reference, lender, 1, false);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], std::vector<float>(301, 30.0f));

  // Neither the borrower itself nor an entry the font does not draw lends.
  lender = {reference[0], {}, {}, {}};
  EXPECT_TRUE(nearest_offsets(0, reference, lender, 4, true).empty());
}

// Font 7's two samples and font 3's one: each font's mean counts once in
// the common mean, whatever its number of samples, and a sample not named
// takes no part.
TEST(ShiftsToCommonMean, EachSampleMovesFromItsFontsMeanToTheFontsCommonOne) {
  const std::vector<Features> samples{{10, 20}, {999, 999}, {14, 24}, {100, 0}};
  const auto shifts = shifts_to_common_mean(samples, {0, 2, 3}, {7, 7, 3});
  const std::vector<std::vector<float>> expected{{44, -11}, {44, -11}, {-44, 11}};
  EXPECT_EQ(shifts, expected);
  EXPECT_TRUE(shifts_to_common_mean(samples, {}, {}).empty());
}

TEST(MovedSample, StaysWithinTheExtractorsRange) {
  const Features x{0, 500, 1000, 1020, 7};
  const std::vector<float> offset{-3.4f, 20.6f, 50.0f, -1100.0f};
  EXPECT_EQ(moved_sample(x, offset), (Features{0, 521, 1020, 0, 7}));
}

}  // namespace
}  // namespace dictionary_builder
