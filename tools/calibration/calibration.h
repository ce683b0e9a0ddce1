// Fitting the two functions of the fitted single-character recognizer from
// held-out answers whose correct character is known.
//
// Input: one Answer per recognised sample image, its alternatives in the
// recognizer's own order, each with its local value (distance-like, smaller
// is better) and whether it is the correct character.
//
//   has_a_solution   p(x0) = 1 / (exp(a x0 + b) + 1), the chance that the
//                    first alternative is correct given its local value x0.
//                    Method: logistic regression by maximum likelihood,
//                    Newton's method (IRLS) with step halving on x0
//                    standardised to mean 0 and spread 1, with a small ridge
//                    penalty (options.ridge / 2 * slope^2, on the
//                    standardised slope only) so that separable data still
//                    has a finite optimum. Answers without alternatives and
//                    non-finite x0 are left out.
//   is_best_solution g(d) = a exp(b d), the chance that a later alternative
//                    is correct given its gap d = local value - x0. Method:
//                    least squares, sum (y - a exp(b d))^2 over the
//                    alternatives after the first whose gap is finite and not
//                    0 (the recognizer gives a gap of exactly 0 the factor 1
//                    and never evaluates g there). For a fixed b the best a
//                    is linear, so the sum is minimised over b alone: a scan
//                    of a grid of b scaled by the gaps' mean size, then
//                    golden-section search around the best grid point.
//                    With FitOptions::gaps_times_first the fitted model is
//                    h(x0) a exp(b d) instead, h the has_a_solution fit, so
//                    that the product the recognizer computes, its global
//                    probability of the alternative, is what matches the
//                    data; by default g alone is fitted to the rate.
//
// Fallbacks (every result is finite; FitInfo::fallback says which applied):
//   has_a_solution: no sample -> a = b = 0 (p = 0.5); one class only, or x0
//     constant -> a = 0 and b from the smoothed rate (k + 0.5) / (n + 1) of
//     correct first alternatives.
//   is_best_solution: no sample, or no correct one -> a = b = 0 (g = 0, the
//     recognizer's constructor values); one gap value only -> b = 0 and a
//     by least squares (the rate of correct ones, or that rate over h).
#ifndef TOOLS_CALIBRATION_CALIBRATION_H_
#define TOOLS_CALIBRATION_CALIBRATION_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/logistic_function.h"

namespace calibration {

struct Alternative {
  double local_value = 0.0;
  bool correct = false;
};

// The alternatives of one answer, in the recognizer's order.
using Answer = std::vector<Alternative>;

struct FitOptions {
  // Penalty on the standardised slope of the logistic regression.
  double ridge = 1e-2;
  int max_iterations = 200;
  // Fit is_best_solution as a factor of has_a_solution (see above).
  bool gaps_times_first = false;
};

// How one function was fitted.
struct FitInfo {
  std::size_t nb_samples = 0;   // samples used
  std::size_t nb_positive = 0;  // of which correct
  std::size_t nb_skipped = 0;   // left out (non-finite value, gap exactly 0)
  int iterations = 0;           // Newton steps, or golden-section steps
  bool converged = false;
  std::string fallback;         // empty when the regular fit applied
};

struct Calibration {
  ocr::LogisticFunction has_a_solution;
  ocr::LogisticFunction is_best_solution;
  FitInfo has_a_solution_info;
  FitInfo is_best_solution_info;
};

// Both functions from the same answers.
Calibration fit_calibration(const std::vector<Answer>& answers, const FitOptions& options = {});

// has_a_solution alone: "first alternative correct" against its local value.
ocr::LogisticFunction fit_has_a_solution(const std::vector<Answer>& answers, const FitOptions& options = {},
                                         FitInfo* info = nullptr);

// is_best_solution alone: "this later alternative correct" against its gap;
// with has_a_solution given, against h(x0) a exp(b d) (the options' flag is
// not looked at here).
ocr::LogisticFunction fit_is_best_solution(const std::vector<Answer>& answers, const FitOptions& options = {},
                                           FitInfo* info = nullptr,
                                           const ocr::LogisticFunction* has_a_solution = nullptr);

// The two regressions on plain samples (x[i], y[i]); x and y of one size.
ocr::LogisticFunction fit_logistic(const std::vector<double>& x, const std::vector<bool>& y,
                                   const FitOptions& options = {}, FitInfo* info = nullptr);
ocr::LogisticFunction fit_scaled_exponential(const std::vector<double>& d, const std::vector<bool>& y,
                                             const FitOptions& options = {}, FitInfo* info = nullptr);
// The same with a known factor per sample: y[i] against factors[i] a exp(b
// d[i]); samples whose factor is not positive and finite are left out.
ocr::LogisticFunction fit_scaled_exponential(const std::vector<double>& d, const std::vector<double>& factors,
                                             const std::vector<bool>& y, const FitOptions& options = {},
                                             FitInfo* info = nullptr);

}  // namespace calibration

#endif  // TOOLS_CALIBRATION_CALIBRATION_H_
