#include "tools/dictionary_builder/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dictionary_builder {
namespace {

CandidateAlternative alternative(double local_value, bool correct) {
  CandidateAlternative a;
  a.local_value = local_value;
  a.correct = correct;
  return a;
}

// Held-out answers at gaps 1..40 whose runner-up is right as often as
// rate(gap) says, out of 200 at each gap. Every answer's first alternative
// (x0 = 500) is wrong and has a tie; the runner-up comes as two tied
// alternatives with the right one second; a third value follows, always
// right, which no runner-up fit may look at.
std::vector<HeldOutCandidates> runner_up_answers(double rate0, double decay) {
  std::vector<HeldOutCandidates> out;
  for (int gap = 1; gap <= 40; ++gap) {
    const int right = static_cast<int>(std::lround(200 * rate0 * std::exp(decay * gap)));
    for (int i = 0; i < 200; ++i) {
      HeldOutCandidates c;
      c.alternatives = {alternative(500, false), alternative(500, false), alternative(500 + gap, false),
                        alternative(500 + gap, i < right), alternative(500 + gap + 50, true)};
      out.push_back(c);
    }
  }
  return out;
}

// As many answers whose first alternative is right, their runner-up never:
// the fit of the runner-up is of the answers the first got wrong alone.
void add_right_first_answers(std::vector<HeldOutCandidates>& answers) {
  for (int gap = 1; gap <= 40; ++gap) {
    for (int i = 0; i < 200; ++i) {
      HeldOutCandidates c;
      c.alternatives = {alternative(400 + i % 7, true), alternative(400 + i % 7 + gap, false)};
      answers.push_back(c);
    }
  }
}

TEST(RunnerUpDecay, FollowsTheRunnerUpOfTheWrongFirstAlternatives) {
  struct Case {
    double rate0, decay;
  };
  for (const Case& k : {Case{0.6, -0.05}, Case{0.9, -0.12}, Case{0.3, -0.02}}) {
    SCOPED_TRACE(testing::Message() << "rate0 " << k.rate0 << " decay " << k.decay);
    std::vector<HeldOutCandidates> answers = runner_up_answers(k.rate0, k.decay);
    add_right_first_answers(answers);
    calibration::FitInfo info;
    const ocr::LogisticFunction f = fit_runner_up_decay(answers, &info);
    EXPECT_TRUE(info.fallback.empty()) << info.fallback;
    EXPECT_EQ(info.nb_samples, 40u * 200u);
    EXPECT_NEAR(f.b, k.decay, 0.1 * std::abs(k.decay));
    EXPECT_NEAR(f.a, k.rate0, 0.1 * k.rate0);
  }
}

TEST(RunnerUpDecay, LeavesOutTheAnswersFarBehind) {
  // A few answers whose runner-up, always right, comes far behind: beyond
  // four times the median gap they are left out, and the decay is the one
  // near the first value.
  std::vector<HeldOutCandidates> answers = runner_up_answers(0.6, -0.05);
  for (int i = 0; i < 300; ++i) {
    HeldOutCandidates c;
    c.alternatives = {alternative(500, false), alternative(500 + 200 + i % 50, true)};
    answers.push_back(c);
  }
  calibration::FitInfo info;
  const ocr::LogisticFunction f = fit_runner_up_decay(answers, &info);
  EXPECT_EQ(info.nb_samples, 40u * 200u);
  EXPECT_NEAR(f.b, -0.05, 0.005);
}

TEST(RunnerUpDecay, TheWrapperDecayStartsLevelWithATie) {
  // First alternatives right and wrong at several local values, so that
  // has_a_solution has a fit.
  std::vector<HeldOutCandidates> answers = runner_up_answers(0.6, -0.05);
  add_right_first_answers(answers);
  const CalibrationFit fit = fit_calibration(answers);
  ASSERT_TRUE(fit.functions.has_value());
  EXPECT_EQ(fit.functions->is_best_solution_a, 1.0);
  EXPECT_NEAR(fit.functions->is_best_solution_b, -0.05, 0.005);

  // No runner-up is ever right: nothing to learn its decay from, and the
  // decay is the one over every later alternative.
  std::vector<HeldOutCandidates> never = runner_up_answers(0.0, -0.05);
  add_right_first_answers(never);
  const CalibrationFit plain = fit_calibration(never);
  ASSERT_TRUE(plain.functions.has_value());
  EXPECT_LT(plain.functions->is_best_solution_a, 1.0);
  EXPECT_GT(plain.functions->is_best_solution_a, 0.0);
}

}  // namespace
}  // namespace dictionary_builder
