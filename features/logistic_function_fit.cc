// Conjugate-gradient minimiser with a step-halving line search.
#include "features/logistic_function_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace ocr {
namespace {

// Each pass of the fit takes the gradient, mixes in the previous direction, derives a first step
// from the function value and leaves the rest to the line search, whose result is the next point.
// The small vector helpers take their length from their first argument, so the second must be at
// least as long. Failures are thrown as std::string, not as a std::exception. The rounding at the
// end is independent of the fit.
double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// a + h d.
std::vector<double> along(const std::vector<double>& a, double h, const std::vector<double>& d) {
  std::vector<double> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] + h * d[i];
  return out;
}

// Every coordinate of a within tolerance / 100 times the scale of a from b.
bool settled(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  if (a.size() != b.size()) return false;
  // The limit is relative: for tolerance 1 and a = {3, -5} the scale is 5 and the limit 0.05. At
  // the origin it is 0, so only an equal point passes.
  const double limit = tolerance / 100.0 * point_scale(a);
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::fabs(a[i] - b[i]) > limit) return false;
  }
  return true;
}

bool outside(const std::vector<double>& x, const FitBounds& bounds) {
  const size_t count = std::min(x.size(), bounds.size());
  for (size_t i = 0; i < count; ++i) {
    if (x[i] < bounds[i].first || x[i] > bounds[i].second) return true;
  }
  return false;
}

std::vector<double> checked_gradient(const common::Function& function, const std::vector<double>& x) {
  std::vector<double> g = function.gradient(x);
  // dot and along compare no lengths, so a gradient of another size could make them read past the
  // end of a vector.
  if (g.size() != x.size()) throw std::string(kFitGradientSizeError);
  return g;
}

double box_diameter(const FitBounds& bounds, size_t n) {
  // Without one pair per variable the cap on the first step is in effect lifted.
  if (bounds.size() != n) return std::numeric_limits<double>::max();
  double sum = 0.0;
  for (const auto& [lower, upper] : bounds) sum += (upper - lower) * (upper - lower);
  return std::sqrt(sum);
}

}  // namespace

double point_scale(const std::vector<double>& point) {
  if (point.empty()) return 0.0;
  const auto [low, high] = std::minmax_element(point.begin(), point.end());
  return std::max(*high, -*low);
}

std::vector<double> logistic_function_fit(const common::LogisticFitSettings& settings,
                                          const common::Function& function,
                                          const std::vector<double>& start, const FitBounds& bounds) {
  const size_t n = start.size();
  std::vector<double> x = start;
  std::vector<double> x_prev = start;
  std::vector<double> previous_direction(n, 0.0), previous_search(n, 0.0), direction(n, 0.0);
  const double diameter = box_diameter(bounds, n);
  int64_t k = 0;
  for (int32_t t = 0; t < settings.max_iterations; ++t) {
    if (t > 0) {
      // Tested at the top of the next pass, so a point reached in the last allowed pass ends in
      // the throw below.
      if (x.empty() || settled(x, x_prev, settings.tolerance)) return x;
      // The point is returned as it stands, not moved back onto the bound it crossed.
      if (outside(x, bounds)) return x;
    }
    x_prev = x;
    const std::vector<double> g = checked_gradient(function, x);
    std::vector<double> search;
    if (k == 0) {
      direction = g;
      search = g;
    } else {
      // The divisor cannot be 0, because a pass with a zero search vector returns before the next
      // one starts.
      const double beta = dot(g, g) / dot(previous_search, previous_search);
      direction = along(g, beta, previous_direction);
      // The step is negative, so a direction with a negative product with g would lead uphill.
      search = (dot(direction, g) >= 0.0 || n == 0) ? direction : g;
      // Restart from the plain gradient every n iterations.
      if (k == static_cast<int64_t>(n) - 1) k = -1;
    }
    ++k;
    // The conjugate direction is kept even when the plain gradient was searched instead.
    previous_direction = direction;
    previous_search = search;
    const double f = function.value(x);
    const double length = std::sqrt(dot(search, search));
    if (length == 0.0) return x;
    // For f = 8, length 2 and diameter 10 the step is -2, which puts the trial 4 away from x.
    const double step = -std::min(diameter, f / length) / length;
    const std::vector<double> trial = along(x, step, search);
    x = logistic_fit_line_search(settings, x, search, trial, function, step, n);
  }
  throw std::string(kFitNoConvergence);
}

std::vector<double> logistic_fit_line_search(const common::LogisticFitSettings& settings,
                                             std::vector<double> base, std::vector<double> direction,
                                             const std::vector<double>& trial,
                                             const common::Function& function, double step, size_t n) {
  double best_value = function.value(base);
  std::vector<double> best = base;
  const double trial_value = function.value(trial);
  if (trial_value < best_value) {
    best_value = trial_value;
    best = trial;
  }
  std::vector<double> m(n, 0.0), predecessor(n, 0.0);
  // With no halvings m stays the zero vector, which is no trial point; hence the max_halvings test
  // before the final return of m.
  double fm = best_value;
  for (int32_t r = 0; r < settings.max_halvings; ++r) {
    // Halved before use, since the caller's trial already covers the full step: from -2 the loop
    // tries -1, then -0.5.
    step /= 2.0;
    predecessor = m;
    const double fa = function.value(base);
    m = along(base, step, direction);
    fm = function.value(m);
    // In the first round predecessor is only the zero vector, so there is nothing to compare with.
    if (r > 0 && (m.empty() || settled(m, predecessor, settings.line_search_tolerance))) {
      return fm <= best_value ? m : best;
    }
    if (fm < best_value) {
      best_value = fm;
      best = m;
    }
    if (fm < fa) {
      std::vector<double> gm = checked_gradient(function, m);
      // A product of 0 or more means the function does not rise further along the search at m, so
      // the search goes on from there; otherwise the base stays and the next half step falls short
      // of m.
      if (dot(gm, direction) >= 0.0) {
        base = m;
        direction = std::move(gm);
      }
    }
  }
  // Out of halvings (or none allowed): never hand back a point worse than
  // one already seen.
  if (settings.max_halvings > 0 && fm <= best_value) return m;
  return best;
}

double round_half_away_from_zero(double x) {
  const double shifted = x > 0.0 ? x + 0.5 : x - 0.5;
  if (std::isnan(shifted)) return 0.0;
  const double t = std::trunc(shifted);
  // The ends are compared before the cast, as converting a double outside the int32_t range is
  // undefined.
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return static_cast<double>(std::numeric_limits<int32_t>::min());
  }
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return static_cast<double>(std::numeric_limits<int32_t>::max());
  }
  return static_cast<double>(static_cast<int32_t>(t));
}

}  // namespace ocr
