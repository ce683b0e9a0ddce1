// The bounded minimiser used to rebuild images from features, and the
// rounding of the similar-characters recognizer.
//
// Method: conjugate gradients (Fletcher-Reeves beta = |g|^2 / |g_prev|^2),
// restarted from the plain gradient every n iterations and whenever the
// conjugate direction points against the gradient, with a step-halving line
// search. The first trial step is min(box diameter, f / |s|) / |s| against
// the search vector s; the line search halves it up to max_halvings times,
// keeps the best point seen, and follows the gradient at a trial point that
// improved on its base. The fit converges when no coordinate moves by more
// than tolerance / 100 times the scale of the point (the larger of its
// largest coordinate and minus its smallest); it stops, without failing,
// when a coordinate leaves its bounds or the search vector vanishes.
#ifndef FEATURES_LOGISTIC_FUNCTION_FIT_H_
#define FEATURES_LOGISTIC_FUNCTION_FIT_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "foundation/gabor/fitting.h"

namespace common {

// A differentiable function of a vector of doubles.
class Function {
 public:
  virtual ~Function() = default;
  virtual double value(const std::vector<double>& point) const = 0;
  // A vector of the point's length.
  virtual std::vector<double> gradient(const std::vector<double>& point) const = 0;
};

}  // namespace common

namespace ocr {

using FitBounds = std::vector<std::pair<double, double>>;  // (lower, upper) per variable

// Minimises function from start inside bounds (one pair per variable; a
// coordinate without a pair is not bounded). Returns the point reached.
// Throws the text kFitNoConvergence when max_iterations are used up, and
// kFitGradientSizeError when the function's gradient has another length
// than the point.
std::vector<double> logistic_function_fit(const common::LogisticFitSettings& settings,
                                          const common::Function& function,
                                          const std::vector<double>& start, const FitBounds& bounds);

// One line search from base along -direction (the caller's step is
// negative); base and direction are working copies. Returns the point
// reached: the last trial point when the trials have settled and it is the
// best seen, otherwise the best point seen (the base itself when
// max_halvings is 0).
std::vector<double> logistic_fit_line_search(const common::LogisticFitSettings& settings,
                                             std::vector<double> base, std::vector<double> direction,
                                             const std::vector<double>& trial,
                                             const common::Function& function, double step, size_t n);

// x + 0.5 truncated when x > 0, x - 0.5 truncated otherwise, through a
// 32-bit integer (saturated at its ends; NaN gives 0).
double round_half_away_from_zero(double x);

// The larger of the largest coordinate and minus the smallest; 0 when empty.
double point_scale(const std::vector<double>& point);

inline constexpr const char* kFitNoConvergence = "error, logistic function fit dit not reach convergence";
inline constexpr const char* kFitGradientSizeError =
    "logistic function fit : the gradient has not the length of the point";

}  // namespace ocr

#endif  // FEATURES_LOGISTIC_FUNCTION_FIT_H_
