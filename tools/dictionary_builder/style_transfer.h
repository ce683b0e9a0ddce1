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
// font draws, each give an offset in feature space, the font's clean
// features of that ideograph minus the reference fonts'. Its training
// samples from the reference fonts, each moved by one of the offsets in
// turn, stand in for the renders the font cannot make.
//
// Validated by keeping the Kai and Fangsong fonts out of a quarter of their
// ideographs: an average of the offsets blurs the design, so each nearest
// ideograph lends its own (the more of them, the better up to about four),
// and fonts that draw one standard's ideographs alone (the Japanese rounded
// and hand-drawn ones) lend nothing, since their nearest drawn ideographs
// are far and cost designs held out whole some reads.
//
// Hangul syllables lack no style, since every font that draws Hangul draws
// them all; there every font lends every syllable the offsets of the
// syllables nearest to it, beside its own render: the font's design as it
// shifts between syllables like it. Held-out Hangul designs read better for
// it.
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
  // Added to a reference font's sample: one for each of the nearest
  // ideographs the font draws, the nearest first.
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

// The sample moved by the offset, each feature kept within what the
// extractor writes.
Features moved_sample(const Features& x, const std::vector<float>& offset);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_STYLE_TRANSFER_H_
