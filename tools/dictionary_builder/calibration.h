// The calibration stage: the recognizer's answers on held-out samples, as
// the candidates a probability fitter learns from.
//
// For each held-out sample, every alternative the recognizer gives, with its
// distance, its local value (what the fitted wrapper maps to a probability
// at read time: the answer's get_alternative_local_proba, in the answer's
// order) and whether it is the sample's character or shares its glyph (a
// same-probability companion: the recognizer cannot tell them apart, so
// they come at one distance and the decision picks among them). A sample
// whose truth is kNoCharacter (two neighbours cut as one image) has no
// right alternative: it teaches the fit what a page's segmentation hands
// the recognizer when it joins two characters.
// fit_calibration hands them to the fitter of tools/calibration: a logistic
// regression of "first alternative correct" on its local value. The decay
// over the gap to the first is not fitted as the chance that a later
// alternative is right: that chance starts at about a third, so an
// alternative a hair behind the first would weigh a third of a tie (which
// the wrapper gives the factor 1), and the decision drops every
// alternative under a third of the first before its language models look.
// Only the ties would ever reach them: an o a hair behind the ring-shaped
// ㅇ and ° in a word of Latin letters stayed ㅇ. So the decay starts at 1,
// level with a tie, and falls as fast as the runner-up's chance of being
// right falls with its gap where the first is wrong (fit_runner_up_decay),
// over the held-out images as a page's segmentation hands them over,
// joined neighbours with no right answer among them.
#ifndef TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_
#define TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tools/calibration/calibration.h"
#include "tools/dictionary_builder/engine_description.h"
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
// rotated one; truth 0000 for an image that holds no character).
void write_candidates(const std::filesystem::path& path, const std::vector<HeldOutCandidates>& candidates);

struct CalibrationFit {
  std::optional<FittedFunctions> functions;  // none: too few answers to fit
  std::vector<std::string> lines;            // what was fitted, for the progress lines
};

// The two functions from the candidates; no fit without at least one
// correct and one wrong first alternative. When the runner-up decay has no
// fit of its own (no wrong first alternative with a right runner-up, one
// gap only) or does not fall, the decay is the fit over every later
// alternative.
CalibrationFit fit_calibration(const std::vector<HeldOutCandidates>& candidates);

// a exp(b d), fitted to whether the runner-up (the alternatives at the first
// local value after the first alternative's) holds the right character,
// over the candidates whose first alternative is wrong, d the runner-up's
// gap, up to kRunnerUpGapsOfMedian times the median gap. The decay matters
// near the first value, where the decision's filter keeps a runner-up; the
// few answers far behind (box-drawing signs and letters whose models lie
// far from any other, their runner-up right a quarter of the time at gaps
// beyond 80, against 2% from 20 to 80) would make the fit rise with the
// gap over all of them.
inline constexpr double kRunnerUpGapsOfMedian = 4.0;
ocr::LogisticFunction fit_runner_up_decay(const std::vector<HeldOutCandidates>& candidates,
                                          calibration::FitInfo* info);

// Reliability of the probabilities p = h(x0) of the first alternatives
// under the given functions: the answers in bins of p, each bin's mean p
// against its rate of correct ones.
struct ReliabilityBin {
  double low = 0.0, high = 0.0;
  size_t count = 0;
  double mean_probability = 0.0;
  double correct_rate = 0.0;
};
std::vector<ReliabilityBin> first_alternative_reliability(const std::vector<HeldOutCandidates>& candidates,
                                                          const FittedFunctions& functions, int nb_bins);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_CALIBRATION_H_
