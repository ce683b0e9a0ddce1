// The calibration stage: the recognizer's answers on held-out samples, as
// the candidates a probability fitter learns from.
//
// For each held-out sample, every alternative the recognizer gives, with its
// distance, its local value (what a fitted wrapper maps to a probability)
// and whether it is the sample's character. fit_calibration hands them to a
// fitter of (a, b) pairs; while none is wired in it reports that no fit was
// made, and the engine keeps the plain recognizer.
#ifndef TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_
#define TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_

#include <filesystem>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tools/dictionary_builder/tuning.h"

namespace dictionary_builder {

struct CandidateAlternative {
  common::ExtendedUnicode value;
  double distance = 0.0;
  double local_value = 0.0;
  bool correct = false;
};

struct HeldOutCandidates {
  common::ExtendedUnicode truth;
  std::vector<CandidateAlternative> alternatives;  // in the recognizer's order
};

std::vector<HeldOutCandidates> collect_held_out_candidates(ocr::FeatureBasedSingleCharRecognizer& recognizer,
                                                           const std::vector<LabelledSample>& held_out);

// One line per alternative: sample number, truth, rank, value, distance,
// local value, 1 when correct (code points in hexadecimal, "r" after a
// rotated one).
void write_candidates(const std::filesystem::path& path, const std::vector<HeldOutCandidates>& candidates);

// True when a fit was made and the engine wraps the recognizer in it.
bool fit_calibration(const std::vector<HeldOutCandidates>& candidates);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_
