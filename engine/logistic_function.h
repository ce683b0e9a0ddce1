// ocr::LogisticFunction: two doubles that turn a distance or a score into a
// probability. The same record serves as an exponential decay.
#ifndef ENGINE_LOGISTIC_FUNCTION_H_
#define ENGINE_LOGISTIC_FUNCTION_H_

#include <cmath>

namespace ocr {

struct LogisticFunction {
  double a = 0.0;
  double b = 0.0;

  friend bool operator==(const LogisticFunction&, const LogisticFunction&) = default;
};

// 1 / (exp(a x + b) + 1).
inline double logistic_of(const LogisticFunction& f, double x) {
  const double t = x * f.a + f.b;
  return 1.0 / (std::exp(t) + 1.0);
}

// a exp(b x).
inline double scaled_exponential_of(const LogisticFunction& f, double x) {
  return std::exp(x * f.b) * f.a;
}

}  // namespace ocr

#endif  // ENGINE_LOGISTIC_FUNCTION_H_
