// Tests of the fit settings initialiser and of squared_norm.
#include "foundation/gabor/fitting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace common {
namespace {

TEST(LogisticFitParamsTest, FillsTheFourFieldsFromCountAndStep) {
  LogisticFitSettings settings;
  logistic_fit_params_init(settings, 35, 0.01);
  // The expected iteration counts equal 20 / step cut to an integer: 20 / 0.01 is 2000, and 20 /
  // 0.3 is 66.66..., which gives 66.
  EXPECT_EQ(settings.max_iterations, 2000);
  EXPECT_EQ(settings.max_halvings, 35);
  EXPECT_EQ(settings.tolerance, 0.01);
  EXPECT_EQ(settings.line_search_tolerance, 0.01 / 10.0);

  logistic_fit_params_init(settings, 3, 0.3);  // 66.66... truncated
  EXPECT_EQ(settings.max_iterations, 66);
  logistic_fit_params_init(settings, 3, -0.3);  // toward zero
  EXPECT_EQ(settings.max_iterations, -66);
}

TEST(LogisticFitParamsTest, StepsWithoutAnIterationCountAreRefused) {
  // Both zeros and NaN give no finite quotient, and 1e-300 gives one far beyond the range of int.
  for (double step : {0.0, -0.0, 1e-300, std::numeric_limits<double>::quiet_NaN()}) {
    // Recognisable starting values, so the checks after the catch can show that a refused step
    // left these fields alone.
    LogisticFitSettings settings{7, 8, 9.0, 10.0};
    try {
      logistic_fit_params_init(settings, 35, step);
      FAIL() << step;
    } catch (const std::string& text) {
      EXPECT_EQ(text, "logistic fit step gives no valid number of iterations");
    }
    EXPECT_EQ(settings.max_iterations, 7);
    EXPECT_EQ(settings.max_halvings, 8);
  }
}

TEST(SquaredNormTest, SumsTheSquares) {
  EXPECT_EQ(squared_norm({}), 0.0);
  // Exact comparison works because these squares and sums are exactly representable in binary,
  // such as 4 + 0.25 + 1 = 5.25.
  EXPECT_EQ(squared_norm({3.0, 4.0}), 25.0);
  EXPECT_EQ(squared_norm({-2.0, 0.5, 1.0}), 5.25);
}

}  // namespace
}  // namespace common
