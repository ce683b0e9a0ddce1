// Held-out candidates through the library's recognizer.
#include "tools/dictionary_builder/calibration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/logistic_function.h"
#include "tools/calibration/calibration.h"

#include "engine/single_char_result.h"
#include "foundation/image/basic_image.h"

namespace dictionary_builder {

// Turns held-out samples into ranked candidates marked right or wrong, then fits from them the
// functions that give an answer its probability. The recognizer yields one record per sample, in
// sample order, and these records are the input to all the later steps. They can be dumped as a
// table, reduced to value and correctness pairs for the main fit, and read again in full for the
// runner-up decay and the reliability bins. The fits and bins take the front alternative as the
// recognizer's answer, so the order of the alternatives must be kept.
std::vector<HeldOutCandidates> collect_held_out_candidates(ocr::FeatureBasedSingleCharRecognizer& recognizer,
                                                           const std::vector<LabelledSample>& held_out) {
  const common::BasicImage blank(8, 8, common::kGreyImage, 300, 300);
  std::vector<HeldOutCandidates> out;
  out.reserve(held_out.size());
  for (const LabelledSample& s : held_out) {
    // The cast gives null for a null answer or another result type. Such a sample still gets a
    // record, with no alternatives, so record i stays the answer to held_out[i].
    const auto* answer = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(
        recognizer.recognise_from_features(blank, s.x, nullptr, nullptr, nullptr, nullptr));
    HeldOutCandidates c;
    c.truth = s.truth;
    const std::vector<common::ExtendedUnicode>* companions =
        recognizer.same_proba() ? recognizer.same_proba()->find(s.truth) : nullptr;
    if (answer != nullptr) {
      for (size_t i = 0; i < answer->candidates.size(); ++i) {
        const ocr::CharacterCandidate& k = answer->candidates[i];
        CandidateAlternative a;
        // Only the first code unit of the candidate's text is kept, and an empty text becomes 0.
        a.value = {k.value.empty() ? uint16_t{0} : static_cast<uint16_t>(k.value[0]),
                   static_cast<uint8_t>(k.is_rotated ? 1 : 0)};
        a.distance = k.distance;
        a.local_value = answer->get_alternative_local_proba(static_cast<int32_t>(i));
        // A candidate that shares the truth's entry in the same-probability table counts as right
        // too. Without a table or an entry, only the truth itself does.
        a.correct = a.value == s.truth ||
                    (companions != nullptr && std::find(companions->begin(), companions->end(), a.value) !=
                                                  companions->end());
        c.alternatives.push_back(a);
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

void write_candidates(const std::filesystem::path& path, const std::vector<HeldOutCandidates>& candidates) {
  std::ofstream out(path);
  out << "sample\ttruth\trank\tvalue\tdistance\tlocal\tcorrect\n";
  auto code = [](const common::ExtendedUnicode& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X%s", c.unicode, c.is_rotated ? "r" : "");
    return std::string(text);
  };
  // A sample without alternatives writes no row, but its number is still used up, so the sample
  // column can have gaps.
  for (size_t i = 0; i < candidates.size(); ++i) {
    for (size_t r = 0; r < candidates[i].alternatives.size(); ++r) {
      const CandidateAlternative& a = candidates[i].alternatives[r];
      out << i << '\t' << code(candidates[i].truth) << '\t' << r << '\t' << code(a.value) << '\t' << a.distance
          << '\t' << a.local_value << '\t' << (a.correct ? 1 : 0) << '\n';
    }
  }
  if (!out) throw std::string("could not write ") + path.string();
}

namespace {

// Records without alternatives become empty answers rather than being dropped, so the fit still
// sees one answer per sample.
std::vector<calibration::Answer> answers_of(const std::vector<HeldOutCandidates>& candidates) {
  std::vector<calibration::Answer> answers;
  answers.reserve(candidates.size());
  for (const HeldOutCandidates& c : candidates) {
    calibration::Answer answer;
    for (const CandidateAlternative& a : c.alternatives) answer.push_back({a.local_value, a.correct});
    answers.push_back(std::move(answer));
  }
  return answers;
}

std::string describe(const char* name, const ocr::LogisticFunction& f, const calibration::FitInfo& info) {
  char text[256];
  std::snprintf(text, sizeof text, "%s: a = %.6g, b = %.6g (%zu samples, %zu correct%s%s)", name, f.a, f.b,
                info.nb_samples, info.nb_positive, info.fallback.empty() ? "" : "; ", info.fallback.c_str());
  return text;
}

}  // namespace

// Fits how the chance that the runner-up is right falls with its distance from the first value,
// given that the first alternative is wrong. Values 2.0 (wrong), 2.0, 3.5 (wrong), 3.5 (right)
// give one point: gap 1.5, right.
ocr::LogisticFunction fit_runner_up_decay(const std::vector<HeldOutCandidates>& candidates,
                                          calibration::FitInfo* info) {
  std::vector<double> gaps;
  std::vector<bool> right;
  for (const HeldOutCandidates& c : candidates) {
    if (c.alternatives.empty() || c.alternatives.front().correct) continue;
    const double x0 = c.alternatives.front().local_value;
    // The runner-up: the alternatives at the first value after x0 (tied
    // ones share it), right when one of them is.
    size_t i = 1;
    while (i < c.alternatives.size() && c.alternatives[i].local_value == x0) ++i;
    // An answer whose alternatives all tie with the first has no runner-up, and a non-finite value
    // would give a gap that cannot be fitted.
    if (i == c.alternatives.size() || !std::isfinite(c.alternatives[i].local_value)) continue;
    const double value = c.alternatives[i].local_value;
    bool any = false;
    for (; i < c.alternatives.size() && c.alternatives[i].local_value == value; ++i) any = any || c.alternatives[i].correct;
    gaps.push_back(value - x0);
    right.push_back(any);
  }
  if (!gaps.empty()) {
    // The median is taken on a copy because nth_element reorders its input, and gaps[i] must stay
    // paired with right[i]. For an even count it is the upper middle value: the third smallest of
    // four.
    std::vector<double> sorted = gaps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const double limit = kRunnerUpGapsOfMedian * sorted[sorted.size() / 2];
    size_t kept = 0;
    // Drops the outlying gaps in place. kept never passes i, so no pair is overwritten before it
    // is read; a gap equal to the limit stays.
    for (size_t i = 0; i < gaps.size(); ++i) {
      if (gaps[i] > limit) continue;
      gaps[kept] = gaps[i];
      right[kept] = right[i];
      ++kept;
    }
    gaps.resize(kept);
    right.resize(kept);
  }
  return calibration::fit_scaled_exponential(gaps, right, {}, info);
}

CalibrationFit fit_calibration(const std::vector<HeldOutCandidates>& candidates) {
  CalibrationFit fit;
  const std::vector<calibration::Answer> answers = answers_of(candidates);
  calibration::FitOptions options;
  // The wrapper multiplies the decay by the first alternative's
  // probability: fit the product to the data.
  options.gaps_times_first = true;
  const calibration::Calibration c = calibration::fit_calibration(answers, options);
  fit.lines.push_back(describe("has_a_solution", c.has_a_solution, c.has_a_solution_info));
  fit.lines.push_back(describe("is_best_solution", c.is_best_solution, c.is_best_solution_info));
  // Returns before functions is assigned, so the caller gets only the report lines.
  if (!c.has_a_solution_info.fallback.empty()) {
    fit.lines.push_back("no fit: the first alternatives are all right or all wrong");
    return fit;
  }
  FittedFunctions f;
  f.has_a_solution_a = c.has_a_solution.a;
  f.has_a_solution_b = c.has_a_solution.b;
  f.is_best_solution_a = c.is_best_solution.a;
  f.is_best_solution_b = c.is_best_solution.b;
  calibration::FitInfo runner_up_info;
  const ocr::LogisticFunction runner_up = fit_runner_up_decay(candidates, &runner_up_info);
  fit.lines.push_back(describe("runner-up decay", runner_up, runner_up_info));
  // The decay replaces the pair fitted above only when its own fit did not fall back and it falls
  // as the gap grows. Only the rate b is taken from it.
  if (runner_up_info.fallback.empty() && runner_up.b < 0.0) {
    f.is_best_solution_a = 1.0;
    f.is_best_solution_b = runner_up.b;
    fit.lines.push_back("is_best_solution: the runner-up decay from the factor 1 of a tie");
  }
  // These are the same candidates the functions were fitted on, so the bins show how well the fit
  // matches its own data, not new designs.
  for (const ReliabilityBin& bin : first_alternative_reliability(candidates, f, 5)) {
    char text[160];
    std::snprintf(text, sizeof text, "  p in [%.1f, %.1f): %zu answers, mean p %.3f, correct %.3f", bin.low, bin.high,
                  bin.count, bin.mean_probability, bin.correct_rate);
    fit.lines.push_back(text);
  }
  fit.functions = f;
  return fit;
}

// Sorts the first alternatives by predicted probability into equal bins and compares the mean
// prediction with the share that is right. Only the has_a_solution pair is used, and at least one
// bin is made.
std::vector<ReliabilityBin> first_alternative_reliability(const std::vector<HeldOutCandidates>& candidates,
                                                          const FittedFunctions& functions, int nb_bins) {
  std::vector<ReliabilityBin> bins(static_cast<size_t>(std::max(1, nb_bins)));
  for (size_t i = 0; i < bins.size(); ++i) {
    bins[i].low = static_cast<double>(i) / static_cast<double>(bins.size());
    bins[i].high = static_cast<double>(i + 1) / static_cast<double>(bins.size());
  }
  const ocr::LogisticFunction h{functions.has_a_solution_a, functions.has_a_solution_b};
  for (const HeldOutCandidates& c : candidates) {
    if (c.alternatives.empty()) continue;
    const double p = ocr::logistic_of(h, c.alternatives.front().local_value);
    // Must come before the conversion to an index, which is undefined for a NaN or infinite value.
    if (!std::isfinite(p)) continue;
    // With 5 bins, 0.5 gives 2.5 and so bin 2; 1.0 gives 5 and is held to bin 4, so the last bin
    // includes its upper end.
    const size_t i = std::min(bins.size() - 1, static_cast<size_t>(std::max(0.0, p) * static_cast<double>(bins.size())));
    ++bins[i].count;
    // Both fields hold sums until the loop below divides them by the count.
    bins[i].mean_probability += p;
    bins[i].correct_rate += c.alternatives.front().correct ? 1.0 : 0.0;
  }
  for (ReliabilityBin& b : bins) {
    // An empty bin is skipped, as 0 / 0 would put NaN in the report.
    if (b.count == 0) continue;
    b.mean_probability /= static_cast<double>(b.count);
    b.correct_rate /= static_cast<double>(b.count);
  }
  return bins;
}

}  // namespace dictionary_builder
