// The table of look-alike characters of the similar-characters recognizer,
// from the confusions the plain recognizer makes on held-out renders of the
// training fonts.
//
// Confusions. Every held-out sample (and, for the Hangul syllables, a few
// more renders at the held-out sizes, since their look-alike pairs, the
// vowels o/u and ya/a, differ only in a short stroke) goes through the
// recognizer; a pair (truth, first answer) is stable when it comes back at
// least min_count times and in at least min_rate of the truth's renders.
// Characters drawn as one glyph with others (the dashes, the width forms)
// are left out: the recognizer answers any of them for that glyph.
//
// Second look. Each stable pair, each group of Hangul syllables a vowel
// stroke apart and each group of kana a mark apart, is rendered in the
// training fonts at the training and the held-out sizes; each of nine zoom
// centres (x and y of 0.3, 0.5 and 0.7)
// gives the zoomed crops' features (the first 160 of the block Gabor
// extractor's, as the recognizer reads them), one prototype per character
// (the mean, and as weights the inverse spread with a floor of a quarter of
// the pooled spread). A centre is judged across designs: each font's
// renders are read by the prototypes made without that font. The best
// centre is kept, with prototypes from every font; a look that reads less
// than min_zoom_accuracy of those renders right is left out. A character's
// group comes first in its list, then each kept pair it belongs to. A
// group's look names any character of the group; under each character, the
// distance to its own prototype counts own_distance_factor times, since the
// recognizer consults the look whenever it answers that character, mostly
// rightly.
#ifndef TOOLS_DICTIONARY_BUILDER_CONFUSION_TABLE_H_
#define TOOLS_DICTIONARY_BUILDER_CONFUSION_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/tuning.h"

namespace dictionary_builder {

struct ConfusionOptions {
  size_t min_count = 2;
  double min_rate = 0.3;
  double min_zoom_accuracy = 0.9;
  // In a group's look listed under one of its syllables, the distance to
  // that syllable's own prototype counts this many times.
  double own_distance_factor = 0.5;
  size_t max_pairs = 3000;  // the most frequent first
  std::vector<int32_t> training_sizes{16, 22, 30, 40, 56};
  std::vector<int32_t> held_out_sizes{26, 36};
};

struct ConfusedPair {
  common::ExtendedUnicode truth;
  common::ExtendedUnicode answer;
  size_t count = 0;     // renders of truth answered by answer
  size_t renders = 0;   // renders of truth
};

// The stable confusions of the recognizer on the samples, most frequent
// first; pairs of one glyph (same-probability companions) are not counted.
std::vector<ConfusedPair> find_confusions(ocr::FeatureBasedSingleCharRecognizer& recognizer,
                                          const std::vector<LabelledSample>& samples, const ConfusionOptions& options,
                                          int32_t nb_threads);

// The Hangul syllables of the list in groups that share the initial and
// the final and whose vowels differ by a short stroke (o, yo, u, yu, eu;
// a, ya, eo, yeo, i; ae, yae, e, ye; wa, wo; wae, we; oe, wi, ui), each
// group of two or more in code order: across designs those are the
// syllables read for one another, whether or not the training renders show
// it.
std::vector<std::vector<common::ExtendedUnicode>> hangul_vowel_groups(const std::vector<char16_t>& syllables);

// The kana of the list in groups of a letter of the h row and its voiced
// and half-voiced forms (ha, ba, pa; hi, bi, pi; ...), hiragana and
// katakana, each group of two or more in code order: small type and other
// designs draw the two marks alike, or the circle as a blot. A letter that
// shares its score with others in same_proba (the katakana ha and its
// half-width form) stays out, as from the confusions: a look listed under
// it would decide for them all.
std::vector<std::vector<common::ExtendedUnicode>> kana_mark_groups(const std::vector<char16_t>& kana,
                                                                   const ocr::SameProba* same_proba);

// The zoomed look at a pair or a group: its centre, its prototypes, and the
// share of the renders that the prototypes made without their font read
// right.
struct ZoomLook {
  ocr::ZoomCentre centre;
  ocr::AccurateElementList prototypes;
  double accuracy = 0.0;
  size_t nb_held_out = 0;
};

// The length of the zoomed features the recognizer compares.
inline constexpr size_t kZoomFeatures = 160;

// The entries of the table (each kept group under each of its characters,
// each kept pair under both characters), and the
// progress lines. fonts are the training fonts, validation the ones kept
// out of the models (their renders are not used for prototypes).
struct ConfusionTable {
  std::vector<ocr::ConfusionEntry> entries;
  std::vector<ConfusedPair> kept;
  size_t nb_groups = 0;  // groups kept
  std::vector<std::string> lines;
};
ConfusionTable build_confusion_table(const std::vector<ConfusedPair>& pairs,
                                     const std::vector<std::vector<common::ExtendedUnicode>>& groups,
                                     const std::vector<ResolvedFont>& fonts, const std::vector<bool>& validation,
                                     const Inventory& inventory, const ConfusionOptions& options, uint32_t seed,
                                     int32_t nb_threads);

// The zoomed crop's features, cut or padded to kZoomFeatures.
std::vector<double> zoom_features(common::FeatureExtractor& extractor, const common::Image& image,
                                  const ocr::ZoomCentre& centre);

// Prototypes from the features of each character's renders (one list per
// character, in the pair's order), and how many of other renders (listed
// the same way) the nearest prototype reads as their own character.
ocr::AccurateElementList make_prototypes(const std::vector<common::ExtendedUnicode>& characters,
                                         const std::vector<std::vector<std::vector<double>>>& features);
size_t read_right(const ocr::AccurateElementList& prototypes, const std::vector<common::ExtendedUnicode>& characters,
                  const std::vector<std::vector<std::vector<double>>>& features);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_CONFUSION_TABLE_H_
