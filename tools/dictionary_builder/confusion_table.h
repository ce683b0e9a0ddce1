// The table of look-alike characters of the similar-characters recognizer,
// from the confusions the plain recognizer makes on held-out renders of the
// training fonts.
//
// Confusions. Every held-out sample (and, for the Hangul syllables, a few
// more renders at the held-out sizes, since their look-alike pairs, the
// vowels o/u and ya/a, differ only in a short stroke) goes through the
// recognizer; a pair (truth, first answer) is stable when it comes back at
// least min_count times and in at least min_rate of the truth's renders.
//
// Second look. For each stable pair, both characters are rendered in the
// training fonts at the training sizes; each of nine zoom centres (x and y
// of 0.3, 0.5 and 0.7) gives the zoomed crops' features (the first 160 of
// the block Gabor extractor's, as the recognizer reads them), one
// prototype per character (the mean, and as weights the inverse spread with
// a floor of a quarter of the pair's pooled spread). The centre whose
// prototypes tell the pair apart best on renders at the held-out sizes is
// kept; a pair the best centre does not tell apart in at least
// min_zoom_accuracy of those renders is left out. Each kept pair is listed
// under both of its characters.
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

// The prototypes of the pair at every centre, with the centre that tells
// the pair apart best; accuracy on the held-out renders.
struct PairLook {
  ocr::ZoomCentre centre;
  ocr::AccurateElementList prototypes;
  double accuracy = 0.0;
  size_t nb_held_out = 0;
};

// The length of the zoomed features the recognizer compares.
inline constexpr size_t kZoomFeatures = 160;

// The entries of the table (each kept pair under both characters), and the
// progress lines. fonts are the training fonts, validation the ones kept
// out of the models (their renders are not used for prototypes).
struct ConfusionTable {
  std::vector<ocr::ConfusionEntry> entries;
  std::vector<ConfusedPair> kept;
  std::vector<std::string> lines;
};
ConfusionTable build_confusion_table(const std::vector<ConfusedPair>& pairs, const std::vector<ResolvedFont>& fonts,
                                     const std::vector<bool>& validation, const Inventory& inventory,
                                     const ConfusionOptions& options, uint32_t seed, int32_t nb_threads);

// The zoomed crop's features, cut or padded to kZoomFeatures.
std::vector<double> zoom_features(common::FeatureExtractor& extractor, const common::Image& image,
                                  const ocr::ZoomCentre& centre);

// Prototypes from the features of each character's renders (one list per
// character, in the pair's order) and the nearest-prototype accuracy of
// other renders; exposed for the tests.
ocr::AccurateElementList make_prototypes(const std::vector<common::ExtendedUnicode>& characters,
                                         const std::vector<std::vector<std::vector<double>>>& features);
double prototype_accuracy(const ocr::AccurateElementList& prototypes,
                          const std::vector<common::ExtendedUnicode>& characters,
                          const std::vector<std::vector<std::vector<double>>>& features);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_CONFUSION_TABLE_H_
