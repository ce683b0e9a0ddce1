// The fit settings initialiser and the squared norm.
#include "foundation/gabor/fitting.h"

#include <cmath>
#include <string>

namespace common {

void logistic_fit_params_init(LogisticFitSettings& settings, int32_t count, double step) {
  const double iterations = 20.0 / step;
  // Written so that NaN fails the test as well.
  if (!(iterations > -2147483649.0 && iterations < 2147483648.0)) {
    throw std::string(kLogisticFitStepError);
  }
  settings.max_iterations = static_cast<int32_t>(iterations);
  settings.max_halvings = count;
  settings.tolerance = step;
  settings.line_search_tolerance = step / 10.0;
}

double squared_norm(const std::vector<double>& values) {
  double sum = 0.0;
  for (double v : values) sum += v * v;
  return sum;
}

}  // namespace common
