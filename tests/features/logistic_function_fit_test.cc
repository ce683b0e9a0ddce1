// The bounded conjugate-gradient minimiser and round_half_away_from_zero.
#include "features/logistic_function_fit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// sum w_i (x_i - c_i)^2, with a count of the calls.
class Quadratic : public common::Function {
 public:
  Quadratic(std::vector<double> centre, std::vector<double> weights)
      : centre_(std::move(centre)), weights_(std::move(weights)) {}
  double value(const std::vector<double>& x) const override {
    ++values;
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i) sum += weights_[i] * (x[i] - centre_[i]) * (x[i] - centre_[i]);
    return sum;
  }
  std::vector<double> gradient(const std::vector<double>& x) const override {
    ++gradients;
    std::vector<double> g(x.size());
    for (size_t i = 0; i < x.size(); ++i) g[i] = 2.0 * weights_[i] * (x[i] - centre_[i]);
    return g;
  }
  mutable int values = 0;
  mutable int gradients = 0;

 private:
  std::vector<double> centre_, weights_;
};

common::LogisticFitSettings settings(int32_t iterations, int32_t halvings, double tolerance) {
  common::LogisticFitSettings s;
  s.max_iterations = iterations;
  s.max_halvings = halvings;
  s.tolerance = tolerance;
  s.line_search_tolerance = tolerance / 10;
  return s;
}

TEST(LogisticFunctionFit, DescendsAQuadraticTowardsItsMinimum) {
  const Quadratic f({1.0, -2.0, 3.0}, {1.0, 4.0, 0.5});
  const std::vector<double> start{10.0, 10.0, 10.0};
  const ocr::FitBounds bounds(3, {-100.0, 100.0});
  const std::vector<double> x = ocr::logistic_function_fit(settings(2000, 35, 0.01), f, start, bounds);
  EXPECT_LT(f.value(x), 1e-3 * f.value(start));
  EXPECT_EQ(start, (std::vector<double>{10.0, 10.0, 10.0}));  // the caller's start is not changed
}

TEST(LogisticFunctionFit, ZeroGradientAtTheStartReturnsTheStart) {
  const Quadratic f({2.0, 2.0}, {1.0, 1.0});
  const std::vector<double> start{2.0, 2.0};
  EXPECT_EQ(ocr::logistic_function_fit(settings(10, 5, 0.01), f, start, ocr::FitBounds(2, {-5.0, 5.0})), start);
  EXPECT_EQ(f.gradients, 1);
}

TEST(LogisticFunctionFit, NoIterationsFailWithTheConvergenceMessage) {
  const Quadratic f({1.0}, {1.0});
  try {
    ocr::logistic_function_fit(settings(0, 5, 0.01), f, {3.0}, ocr::FitBounds(1, {-5.0, 5.0}));
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "error, logistic function fit dit not reach convergence");
  }
}

TEST(LogisticFunctionFit, LeavingTheBoxStopsWithThePointOutside) {
  // The minimum lies beyond the upper bound; the first long step crosses it.
  const Quadratic f({50.0}, {1.0});
  const std::vector<double> x = ocr::logistic_function_fit(settings(100, 3, 0.001), f, {0.0}, ocr::FitBounds(1, {-1.0, 1.0}));
  ASSERT_EQ(x.size(), 1u);
  EXPECT_GT(x[0], 1.0);
}

TEST(LogisticFunctionFit, BadGradientLengthIsRefused) {
  class Broken : public common::Function {
    double value(const std::vector<double>&) const override { return 1.0; }
    std::vector<double> gradient(const std::vector<double>&) const override { return {1.0}; }
  } broken;
  EXPECT_THROW(ocr::logistic_function_fit(settings(5, 5, 0.01), broken, {1.0, 2.0}, {}), std::string);
}

TEST(LineSearch, WithoutHalvingsTheBestPointSeenIsKept) {
  const Quadratic f({0.0, 0.0}, {1.0, 1.0});
  const std::vector<double> base{1.0, 1.0};
  const std::vector<double> direction{1.0, 1.0};
  // The trial point is worse than the base: the base comes back, not zeros.
  EXPECT_EQ(ocr::logistic_fit_line_search(settings(1, 0, 0.01), base, direction, {5.0, 5.0}, f, 4.0, 2), base);
  // A better trial point comes back.
  const std::vector<double> better{0.5, 0.5};
  EXPECT_EQ(ocr::logistic_fit_line_search(settings(1, 0, 0.01), base, direction, better, f, -0.5, 2), better);
}

TEST(LineSearch, HalvingsNeverReturnAWorsePointThanSeen) {
  // f = x^2 from 4 along direction 8 with step -0.5: the trial is 0, the
  // halvings try 4 - 0.25 * 8 = 2, then 2 - 0.125 * 4 = 1.5 (following the
  // gradient at 2); the minimum 0 seen first is what comes back.
  const Quadratic f({0.0}, {1.0});
  const std::vector<double> x = ocr::logistic_fit_line_search(settings(1, 2, 0.01), {4.0}, {8.0}, {0.0}, f, -0.5, 1);
  EXPECT_EQ(x, std::vector<double>{0.0});
}

// Records the points the fit evaluates.
class Recording : public Quadratic {
 public:
  using Quadratic::Quadratic;
  double value(const std::vector<double>& x) const override {
    points.push_back(x);
    return Quadratic::value(x);
  }
  mutable std::vector<std::vector<double>> points;
};

double distance(const std::vector<double>& a, const std::vector<double>& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1]);
}

TEST(LogisticFunctionFit, FirstStepIsTheSmallerOfDiameterAndValueOverGradient) {
  // f = x^2 + y^2 from (3, 4): f = 25, |g| = 10, so f / |g| = 2.5. A box of
  // diameter 1 cuts the step down to 1. The line search halves it first.
  struct Case {
    double half_width;
    double expected_step;
  };
  for (const Case& c : {Case{100.0, 2.5}, Case{0.5 / std::sqrt(2.0), 1.0}}) {
    SCOPED_TRACE(c.expected_step);
    const Recording f({0.0, 0.0}, {1.0, 1.0});
    const std::vector<double> start{3.0, 4.0};
    EXPECT_THROW(ocr::logistic_function_fit(settings(1, 1, 0.01), f, start,
                                            ocr::FitBounds(2, {-c.half_width, c.half_width})),
                 std::string);
    // value(x), then the line search: value(base), value(trial), value(base), value(m).
    ASSERT_GE(f.points.size(), 5u);
    EXPECT_NEAR(distance(f.points[2], start), c.expected_step, 1e-12);
    EXPECT_NEAR(distance(f.points[4], start), c.expected_step / 2, 1e-12);
    // Against the gradient: towards the origin.
    EXPECT_LT(f.points[4][0], 3.0);
    EXPECT_LT(f.points[4][1], 4.0);
  }
}

TEST(RoundHalfAwayFromZero, Table) {
  const std::pair<double, double> cases[] = {{2.5, 3.0},  {-2.5, -3.0}, {0.0, 0.0},   {0.5, 1.0},
                                             {-0.5, -1.0}, {-1.7, -2.0}, {1.49, 1.0}, {1e300, 2147483647.0},
                                             {-1e300, -2147483648.0}, {std::nan(""), 0.0}};
  for (const auto& [x, expected] : cases) EXPECT_EQ(ocr::round_half_away_from_zero(x), expected) << x;
}

}  // namespace
