// Two small numeric helpers of the feature extractors' fitting step: the
// settings of the bounded logistic fit and the squared length of a vector.
#ifndef FOUNDATION_GABOR_FITTING_H_
#define FOUNDATION_GABOR_FITTING_H_

#include <cstdint>
#include <vector>

namespace common {

// Settings of the conjugate-gradient fit, in their stored field order.
struct LogisticFitSettings {
  int32_t max_iterations = 0;        // conjugate-gradient iterations allowed
  int32_t max_halvings = 0;          // step halvings of one line search
  double tolerance = 0.0;            // convergence tolerance, percent of the scale
  double line_search_tolerance = 0.0;  // the same for the line search
};

// Sets max_iterations = trunc(20 / step), max_halvings = count,
// tolerance = step and line_search_tolerance = step / 10. A step for which
// 20 / step is not a number or leaves the range of int32_t (0 among them) is
// refused with the std::string kLogisticFitStepError, settings unchanged.
void logistic_fit_params_init(LogisticFitSettings& settings, int32_t count, double step);

inline constexpr const char* kLogisticFitStepError =
    "logistic fit step gives no valid number of iterations";

// The sum of the squares of the elements, 0 for an empty vector.
double squared_norm(const std::vector<double>& values);

}  // namespace common

#endif  // FOUNDATION_GABOR_FITTING_H_
