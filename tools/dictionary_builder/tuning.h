// Search settings tuned on held-out samples, and the dictionary-level
// accuracy used to judge them.
//
// The reference is the exhaustive accurate search. nb_intermediate_elems is
// the smallest of 8 .. 256 whose two-step search keeps the reference's top-1
// and top-5 (within a tenth of a percent); the ratio filter is kept when it
// costs no more than that; the good-match threshold is the largest held-out
// best cost under which the answers are right 97% of the time, halved until
// the early stop loses at most 0.2% top-1 (the walk over similar models
// mends most wrong early answers), and the fast threshold that opens early
// checks is the 90% quantile of the fast costs of the right answers under it.
#ifndef TOOLS_DICTIONARY_BUILDER_TUNING_H_
#define TOOLS_DICTIONARY_BUILDER_TUNING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "recognizers/dictionary/feature_tree.h"
#include "tools/dictionary_builder/model_builder.h"

namespace dictionary_builder {

struct LabelledSample {
  common::ExtendedUnicode truth;
  Features x;
};

// The truth of an image that holds no character (two neighbours joined).
inline const common::ExtendedUnicode kNoCharacter{0, 0};

struct Accuracy {
  double top1 = 0.0;
  double top5 = 0.0;
  size_t count = 0;
};

enum class SearchKind { kExhaustive, kTwoStep };

// Top-1 and top-5 over distinct characters of the dictionary's answer.
Accuracy dictionary_accuracy(const ocr::FeatureTree& tree, const std::vector<LabelledSample>& samples,
                             SearchKind kind, int32_t nb_threads);

struct TuningReport {
  Accuracy reference;  // exhaustive accurate search
  Accuracy chosen;     // the two-step search with the chosen settings
  std::vector<std::string> lines;  // one per decision, for the build log
};

// Tunes the settings in place on the tree and returns them.
SearchSettings tune_search_settings(ocr::FeatureTree& tree, const std::vector<LabelledSample>& held_out,
                                    int32_t nb_threads, TuningReport& report);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_TUNING_H_
