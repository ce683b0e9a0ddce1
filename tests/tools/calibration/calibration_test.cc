// The calibration fits on synthetic samples drawn from known functions, on
// separable and degenerate data, and the split of answers into the two
// fits' samples.
#include "tools/calibration/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using calibration::Alternative;
using calibration::Answer;
using calibration::FitInfo;
using ocr::LogisticFunction;

// Draws labelled samples from a function with known parameters, fits them, and checks that the
// parameters or the curve come back within a tolerance. Each draw seeds its own generator with a
// constant, so a test sees the same data on every run. The plain fits are tested first, on ample
// data and then on data that determines no curve; the later tests build whole answers and use the
// plain fits as the reference for the answer-level ones. A FitInfo filled by a fit shows whether
// it converged, fell back or skipped samples.
struct Samples {
  // x[i] and y[i] form one sample, so whatever is added to one vector must be added to the other
  // at the same index.
  std::vector<double> x;
  std::vector<bool> y;
};

// Labels x true with the probability f gives it. Each sample takes two draws from the one
// generator, x and then the label, so changing that order changes the whole data set. The standard
// leaves the distributions' algorithms to the library, so the values may differ between platforms
// and the tolerances have to absorb that.
Samples draw_logistic(const LogisticFunction& f, double low, double high, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Samples s;
  for (int i = 0; i < n; ++i) {
    const double x = value(random);
    s.x.push_back(x);
    // unit draws from [0, 1), so with the strict comparison a probability of 0 never gives true
    // and a probability of 1 always does.
    s.y.push_back(unit(random) < ocr::logistic_of(f, x));
  }
  return s;
}

Samples draw_exponential(const LogisticFunction& f, double low, double high, int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(low, high);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Samples s;
  for (int i = 0; i < n; ++i) {
    const double d = value(random);
    s.x.push_back(d);
    s.y.push_back(unit(random) < ocr::scaled_exponential_of(f, d));
  }
  return s;
}

bool finite(const LogisticFunction& f) { return std::isfinite(f.a) && std::isfinite(f.b); }

// low and high bound both the values drawn and the points where the fitted curve is compared with
// the true one, so the fit is not judged by extrapolation.
struct RecoveryCase {
  const char* name;
  LogisticFunction truth;
  double low;
  double high;
};

TEST(Calibration, LogisticRegressionRecoversKnownParameters) {
  // The curves cross one half at -b/a, here 5, 2.5 and 4. Each crossing lies inside its range, so
  // both labels occur often enough to fix the slope and the offset.
  const std::vector<RecoveryCase> cases = {
      {"falling at 5", {0.8, -4.0}, 0.0, 10.0},
      {"rising", {-1.2, 3.0}, -2.0, 8.0},
      {"steep and off centre", {2.5, -10.0}, 2.0, 6.0},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Samples s = draw_logistic(c.truth, c.low, c.high, 20000, 11);
    FitInfo info;
    const LogisticFunction fit = calibration::fit_logistic(s.x, s.y, {}, &info);
    EXPECT_TRUE(info.converged);
    EXPECT_TRUE(info.fallback.empty()) << info.fallback;
    EXPECT_EQ(info.nb_samples, 20000u);
    EXPECT_NEAR(fit.a, c.truth.a, 0.08 * std::abs(c.truth.a));
    // The constant 0.05 adds slack to the relative tolerance: for b = -4 the allowed error is 0.32
    // + 0.05 = 0.37.
    EXPECT_NEAR(fit.b, c.truth.b, 0.08 * std::abs(c.truth.b) + 0.05);
    // Parameters can each be slightly off while the curve stays close, so the probabilities are
    // compared too, in steps of an eighth of the range.
    for (double x = c.low; x <= c.high; x += (c.high - c.low) / 8) {
      EXPECT_NEAR(ocr::logistic_of(fit, x), ocr::logistic_of(c.truth, x), 0.02) << x;
    }
  }
}

TEST(Calibration, ScaledExponentialRecoversKnownParameters) {
  const std::vector<RecoveryCase> cases = {
      {"slow decay", {0.6, -0.9}, 0.01, 5.0},
      {"fast decay", {0.3, -2.5}, 0.0, 3.0},
      {"large gaps", {0.9, -0.004}, 10.0, 900.0},
  };
  for (const RecoveryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Samples s = draw_exponential(c.truth, c.low, c.high, 20000, 5);
    FitInfo info;
    const LogisticFunction fit = calibration::fit_scaled_exponential(s.x, s.y, {}, &info);
    EXPECT_TRUE(info.converged);
    EXPECT_TRUE(info.fallback.empty()) << info.fallback;
    // No absolute value is taken here, unlike for b, so a case added with a negative a would get a
    // negative tolerance and fail.
    EXPECT_NEAR(fit.a, c.truth.a, 0.08 * c.truth.a);
    EXPECT_NEAR(fit.b, c.truth.b, 0.1 * std::abs(c.truth.b));
    for (double d = c.low; d <= c.high; d += (c.high - c.low) / 8) {
      EXPECT_NEAR(ocr::scaled_exponential_of(fit, d), ocr::scaled_exponential_of(c.truth, d), 0.02) << d;
    }
  }
}

// When one threshold splits the classes perfectly, the likelihood keeps improving as the slope
// grows, so an unrestrained fit has no finite answer. Both directions are tried, to catch a wrong
// sign of the slope.
TEST(Calibration, SeparableSamplesGiveAFiniteSteepFunctionOnTheRightSide) {
  for (bool correct_below : {true, false}) {
    SCOPED_TRACE(correct_below);
    Samples s;
    for (int i = 0; i < 200; ++i) {
      const double x = i * 0.05;  // 0 .. 10, the classes split at 5
      s.x.push_back(x);
      // i = 99 gives 4.95 and i = 100 gives 5.0, so each class has 100 samples and the probes at 4
      // and 6 lie well inside their own class.
      s.y.push_back((x < 5.0) == correct_below);
    }
    const LogisticFunction fit = calibration::fit_logistic(s.x, s.y);
    ASSERT_TRUE(finite(fit));
    const double below = ocr::logistic_of(fit, 4.0);
    const double above = ocr::logistic_of(fit, 6.0);
    EXPECT_GT(correct_below ? below : above, 0.99);
    EXPECT_LT(correct_below ? above : below, 0.01);
  }
}

TEST(Calibration, DegenerateSamplesTakeTheDocumentedFallbacks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Samples samples;
    // The expected values equal (correct + 0.5) / (samples + 1) over the finite samples: nine of
    // nine gives 9.5 / 10, three of four gives 3.5 / 5, and no samples give 0.5.
    double expected_probability;  // at any x
  };
  const std::vector<Case> cases = {
      {"empty", {{}, {}}, 0.5},
      {"only non-finite values", {{nan, inf, -inf}, {true, false, true}}, 0.5},
      {"all correct", {{1, 2, 3, 4, 5, 6, 7, 8, 9}, std::vector<bool>(9, true)}, 9.5 / 10.0},
      {"none correct", {{1, 2, 3}, std::vector<bool>(3, false)}, 0.5 / 4.0},
      {"one value", {{2, 2, 2, 2}, {true, false, true, true}}, 3.5 / 5.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitInfo info;
    const LogisticFunction fit = calibration::fit_logistic(c.samples.x, c.samples.y, {}, &info);
    ASSERT_TRUE(finite(fit));
    EXPECT_FALSE(info.fallback.empty());
    // With a slope of exactly 0 the function is constant, which is why one arbitrary point, 123,
    // is enough to check the probability.
    EXPECT_EQ(fit.a, 0.0);
    EXPECT_NEAR(ocr::logistic_of(fit, 123.0), c.expected_probability, 1e-12);
  }
}

TEST(Calibration, DegenerateGapsTakeTheDocumentedFallbacks) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Samples samples;
    // A single gap value gives the plain rate with no decay: one correct of four is 0.25, not the
    // smoothed 1.5 / 5 that the logistic fallback would give.
    LogisticFunction expected;
  };
  const std::vector<Case> cases = {
      {"empty", {{}, {}}, {0.0, 0.0}},
      {"only zero or non-finite gaps", {{0.0, 0.0, nan}, {true, false, true}}, {0.0, 0.0}},
      {"none correct", {{0.5, 1.0, 2.0}, {false, false, false}}, {0.0, 0.0}},
      {"one gap value", {{1.5, 1.5, 1.5, 1.5}, {true, false, false, false}}, {0.25, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitInfo info;
    const LogisticFunction fit = calibration::fit_scaled_exponential(c.samples.x, c.samples.y, {}, &info);
    EXPECT_EQ(fit, c.expected);
    EXPECT_FALSE(info.fallback.empty());
  }
}

TEST(Calibration, NonFiniteSamplesAreLeftOutOfTheFit) {
  Samples s = draw_logistic({0.8, -4.0}, 0.0, 10.0, 2000, 3);
  const LogisticFunction clean = calibration::fit_logistic(s.x, s.y);
  // The bad value goes in near the front with its label at the same index. If a fit dropped the
  // value but kept the label, the later pairs would shift and the parameters would differ from the
  // clean ones.
  s.x.insert(s.x.begin() + 7, std::numeric_limits<double>::quiet_NaN());
  s.y.insert(s.y.begin() + 7, true);
  s.x.push_back(std::numeric_limits<double>::infinity());
  s.y.push_back(false);
  FitInfo info;
  const LogisticFunction fit = calibration::fit_logistic(s.x, s.y, {}, &info);
  EXPECT_EQ(info.nb_skipped, 2u);
  EXPECT_DOUBLE_EQ(fit.a, clean.a);
  EXPECT_DOUBLE_EQ(fit.b, clean.b);
}

TEST(Calibration, AnswersFeedTheFirstAlternativesToOneFitAndTheGapsOfTheOthersToTheOther) {
  // First alternatives from one function of x0, later ones from another of
  // their gap; the answer-level fits must equal the plain ones on exactly
  // those samples.
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const LogisticFunction has{1.0, -3.0};
  const LogisticFunction best{0.5, -1.5};
  std::vector<Answer> answers(1);  // an empty answer is left out
  Samples first, gaps;
  for (int i = 0; i < 3000; ++i) {
    const double x0 = 6.0 * unit(random);
    Answer answer{{x0, unit(random) < ocr::logistic_of(has, x0)}};
    first.x.push_back(x0);
    first.y.push_back(answer[0].correct);
    for (int j = 0; j < 3; ++j) {
      const double d = 4.0 * unit(random);
      answer.push_back({x0 + d, unit(random) < ocr::scaled_exponential_of(best, d)});
      // The gap is taken back from the stored value instead of using d, because x0 + d is rounded
      // and subtracting x0 need not return d exactly. The comparison with the plain fit below is
      // exact, so the inputs must match to the last bit.
      gaps.x.push_back(answer.back().local_value - x0);
      gaps.y.push_back(answer.back().correct);
    }
    answers.push_back(answer);
  }
  const calibration::Calibration c = calibration::fit_calibration(answers);
  // Equality holds only if the samples reach the fits unchanged: 3000 first alternatives, and 3 ×
  // 3000 = 9000 gaps. The empty answer adds to neither count.
  EXPECT_EQ(c.has_a_solution, calibration::fit_logistic(first.x, first.y));
  EXPECT_EQ(c.is_best_solution, calibration::fit_scaled_exponential(gaps.x, gaps.y));
  EXPECT_EQ(c.has_a_solution_info.nb_samples, 3000u);
  EXPECT_EQ(c.is_best_solution_info.nb_samples, 9000u);
  EXPECT_NEAR(c.has_a_solution.a, has.a, 0.2);
  EXPECT_NEAR(c.is_best_solution.b, best.b, 0.3);
}

TEST(Calibration, GapsFittedAsAFactorOfTheFirstMatchTheProductTheRecognizerComputes) {
  // Later alternatives correct with probability h(x0) g(d): fitted as a
  // factor of h, g comes back; fitted alone, the decay is lower by about
  // the mean of h.
  std::mt19937 random(23);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const LogisticFunction has{1.2, -4.0};
  const LogisticFunction best{0.7, -1.1};
  std::vector<Answer> answers;
  double h_sum = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double x0 = 6.0 * unit(random);
    const double h = ocr::logistic_of(has, x0);
    h_sum += h;
    Answer answer{{x0, unit(random) < h}};
    // The offset of 0.05 keeps the gaps clear of zero, so no later alternative ties with the first
    // and drops out of the fit.
    const double d = 0.05 + 3.0 * unit(random);
    answer.push_back({x0 + d, unit(random) < h * ocr::scaled_exponential_of(best, d)});
    answers.push_back(answer);
  }
  calibration::FitOptions options;
  options.gaps_times_first = true;
  const calibration::Calibration scaled = calibration::fit_calibration(answers, options);
  EXPECT_TRUE(scaled.is_best_solution_info.converged);
  EXPECT_NEAR(scaled.has_a_solution.a, has.a, 0.1 * has.a);
  EXPECT_NEAR(scaled.is_best_solution.a, best.a, 0.1 * best.a);
  EXPECT_NEAR(scaled.is_best_solution.b, best.b, 0.15 * std::abs(best.b));
  // The same answers without the option: the fit sees only the product of h and g, and x0 is drawn
  // independently of d, so the scale comes out as best.a times the mean of h.
  const calibration::Calibration alone = calibration::fit_calibration(answers);
  EXPECT_NEAR(alone.is_best_solution.a, best.a * h_sum / 20000.0, 0.1 * best.a);
  // A factor that is not positive leaves its sample out.
  FitInfo info;
  // This overload takes the factors as its second argument. Those of 0 and -1 are skipped, which
  // leaves one sample.
  calibration::fit_scaled_exponential({1.0, 2.0, 3.0}, {0.5, 0.0, -1.0}, {true, true, false}, {}, &info);
  EXPECT_EQ(info.nb_skipped, 2u);
}

TEST(Calibration, AlternativesTiedWithTheFirstAreNotGapSamples) {
  // The recognizer gives a gap of exactly 0 the factor 1, so the fit never
  // sees one.
  const std::vector<Answer> answers = {{{2.0, false}, {2.0, true}, {3.0, true}, {4.0, false}},
                                       {{1.0, true}, {1.5, false}}};
  FitInfo info;
  calibration::fit_is_best_solution(answers, {}, &info);
  EXPECT_EQ(info.nb_samples, 3u);
  EXPECT_EQ(info.nb_positive, 1u);
  EXPECT_EQ(info.nb_skipped, 1u);
  // With no answers at all, both functions must still come back as plain zeros.
  const calibration::Calibration empty = calibration::fit_calibration({});
  EXPECT_EQ(empty.has_a_solution, (LogisticFunction{0.0, 0.0}));
  EXPECT_EQ(empty.is_best_solution, (LogisticFunction{0.0, 0.0}));
}

}  // namespace
