// Designs an ideograph lacks, borrowed from the ideographs that look like it;
// designs of Hangul syllables shifted as they shift between syllables.
//
// The training fonts do not all draw the same characters: the only Kai and
// Fangsong designs draw traditional characters, so a character of
// simplified Chinese alone has no Kai model, and a Kai render of it is read
// as the traditional character nearest to it, which has one. An ideograph
// that no training font of a style draws borrows the design of each font of
// that style (a style no reference font has) that draws at least a given
// share of the inventory's ideographs: the reference fonts are the faces of
// the fonts-noto-cjk packages, which draw every ideograph; the ideographs
// nearest to it by the reference fonts' clean features, among those the
// font draws, give offsets in feature space, the font's clean features of
// those ideographs minus the reference fonts'. Each block of features (one
// window of the extractor) takes its offset from the ideographs nearest in
// that block and the blocks around it (the block itself counted twice), so
// a part of the character borrows from ideographs that share that part;
// the ratio feature takes it from the ideographs nearest overall. Its
// training samples from the reference fonts, each moved by one of the
// offsets in turn and by its own font's distance from the reference fonts'
// common mean, stand in for the renders the font cannot make: they keep
// their size and degradation, but not the design of the reference font
// they were cut from, since the font lends one design.
//
// Validated by keeping the Kai and Fangsong fonts out of a quarter of their
// ideographs: an average of the offsets blurs the design, so each nearest
// ideograph lends its own (the more of them, the better up to about four);
// offsets block by block read better than whole offsets of the ideographs
// nearest overall, best with the blocks around each one counted in; samples
// moved to the common mean read them better than samples spread over the
// reference fonts' designs, and designs held out whole as well (more
// samples of the borrowed design read them better still, and designs held
// out whole worse: BuildConfig::borrowed_samples); and fonts that draw one
// standard's ideographs alone (the Japanese rounded and hand-drawn ones)
// lend nothing, since their nearest drawn ideographs are far and cost
// designs held out whole some reads.
//
// Hangul syllables lack no style, since every font that draws Hangul draws
// them all; there every font lends every syllable the offsets of the
// syllables nearest to it, beside its own render: the font's design as it
// shifts between syllables like it. Held-out Hangul designs read better for
// it. These offsets stay whole, and the reference samples they move keep
// their fonts' designs: taken block by block, or moved to the common mean,
// they read held-out Hangul designs no better.
#ifndef TOOLS_DICTIONARY_BUILDER_STYLE_TRANSFER_H_
#define TOOLS_DICTIONARY_BUILDER_STYLE_TRANSFER_H_

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "features/gabor_block_extractor.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/model_builder.h"
#include "tools/dictionary_builder/sample_maker.h"

namespace dictionary_builder {

// A reference font: a face of the fonts-noto-cjk packages.
inline bool is_reference_font(const FontEntry& f) { return std::string(f.package).rfind("fonts-noto-cjk", 0) == 0; }

struct BorrowedStyle {
  int32_t font = 0;            // the font whose design is borrowed
  // The entry lacks the font's style (no font of that style draws it); else
  // the font draws the entry and lends its shifts between entries.
  bool lacking = false;
  // Added to a reference font's sample, the nearest entries' first: for a
  // style the entry lacks, each block of features from the entries nearest
  // in that block; for a font's shifts, whole.
  std::vector<std::vector<float>> offsets;
};

struct StyleTransferInput {
  const Inventory* inventory = nullptr;
  // Per font: its style number, whether it is a reference font, and
  // whether the models may use it at all (not a validation font).
  std::vector<int32_t> style_of_font;
  std::vector<bool> reference;
  std::vector<bool> usable;
  // Whether the models may use the font's render of a character (false for
  // a character kept out of a font to validate on).
  std::function<bool(int32_t font, char16_t c)> draws;
  int32_t nb_threads = 1;
  int32_t neighbours = 4;  // nearest drawn ideographs that lend an offset
  // Of the class's entries (ideographs, syllables), the least share a font
  // that lends draws.
  double min_share = 0.5;
};

// Per inventory entry, the designs it borrows (empty for every entry that
// is neither an ideograph that lacks a style nor a Hangul syllable).
std::vector<std::vector<BorrowedStyle>> borrow_styles(const StyleTransferInput& input,
                                                      const std::vector<ResolvedFont>& fonts);

// The mean features of clean renders of the entry in the fonts at em 30 and
// 40 (between the neighbours); empty when no font has the glyph.
std::vector<float> clean_mean_features(const std::vector<int32_t>& fonts, const InventoryEntry& e,
                                       const std::vector<char16_t>& neighbours, SampleMaker& maker,
                                       ocr::GaborFeatureExtractorInlinedByBlock& extractor, std::mt19937& random);

// The offsets a borrower gets from one lending font: per entry, the
// reference fonts' clean features and the lending font's (empty where it
// does not draw the entry, or where the entry has no render). Offset i is
// the i-th nearest entry's overall or, block by block, takes each block of
// the extractor's features from the i-th nearest entry by that block (twice)
// and the blocks around it, and the ratio feature from the i-th nearest
// overall; count offsets at most, none when the font draws nothing else.
std::vector<std::vector<float>> nearest_offsets(size_t borrower, const std::vector<std::vector<float>>& reference_mean,
                                                const std::vector<std::vector<float>>& lender_mean, int32_t count,
                                                bool block_by_block);

// The sample moved by the offset, each feature kept within what the
// extractor writes.
Features moved_sample(const Features& x, const std::vector<float>& offset);

// For each of the samples at[i] (of font font_of[i]), the shift from the
// mean of its font's samples to the mean of the fonts' means, each font
// counted once.
std::vector<std::vector<float>> shifts_to_common_mean(const std::vector<Features>& samples,
                                                      const std::vector<size_t>& at,
                                                      const std::vector<int32_t>& font_of);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_STYLE_TRANSFER_H_
