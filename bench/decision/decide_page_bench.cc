// The decision stage of the engine on a page of 30 lines of 40 characters
// (5 candidates each), in line mode and in whole-result mode, with one
// step-1 and one step-2 toy model: graphs, composition, distances, search,
// write-back (merges included) and the re-sort of every line's alternates.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "tests/decision/engine/decision_fixtures.h"

namespace {

using decision_fixtures::TestModel;
using ocr::testing::Candidate;
using ocr::testing::WordPlan;

constexpr int kLines = 30;

char16_t random_character(std::mt19937& random) {
  return static_cast<char16_t>(0x4E00 + std::uniform_int_distribution<int>(0, 40)(random));
}

// Eight words of five positions give the 40 characters of a line.
std::vector<WordPlan> random_line(std::mt19937& random) {
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  std::uniform_int_distribution<int> pixels(40, 400);
  std::vector<WordPlan> words(8);
  for (WordPlan& word : words) {
    for (int j = 0; j < 5; ++j) {
      std::vector<Candidate> position;
      // The last candidate covers two atoms except at the word's last position, j = 4, where no
      // second atom is left.
      for (int c = 0; c < 5; ++c) position.push_back(Candidate{random_character(random), proba(random), c == 4 && j < 4 ? 2 : 1});
      word.positions.push_back(position);
      word.atom_pixels.push_back(pixels(random));
    }
  }
  return words;
}

TestModel random_model(std::mt19937& random, const char* name) {
  TestModel model(name, random_character(random), random_character(random));
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  // Repeated pairs overwrite each other, so 400 draws may leave fewer than 400 entries.
  for (int i = 0; i < 400; ++i) model.probas[{random_character(random), random_character(random)}] = proba(random);
  return model;
}

void BM_DecidePage(benchmark::State& state) {
  std::mt19937 random(11);
  std::vector<std::vector<WordPlan>> lines;
  // The page is drawn once, before timing, so every iteration and both modes decide the same
  // content.
  for (int i = 0; i < kLines; ++i) lines.push_back(random_line(random));
  ocr::DecisionEngine engine;
  engine.settings().one_line_at_a_time = state.range(0) != 0;
  // Model "one" is drawn before model "two" from the same generator; swapping the two lines would
  // change both.
  engine.components().language_models_step1.push_back(decision_fixtures::make_model(random_model(random, "one")));
  engine.components().language_models_step2.push_back(decision_fixtures::make_model(random_model(random, "two")));
  for (auto _ : state) {
    // Deciding writes into the result, so each iteration needs a fresh one. Filling it is kept off
    // the clock, but its destruction at the end of the loop body is timed.
    state.PauseTiming();
    ocr::BasicOCRResult result;
    decision_fixtures::add_zone(result, lines);
    state.ResumeTiming();
    engine.decide(result, nullptr);
    benchmark::DoNotOptimize(result.get_blob_global_proba(0));
  }
  // An item is a line, so the reported rate is lines per second: 30 for each iteration.
  state.SetItemsProcessed(state.iterations() * kLines);
}
// Argument 1 selects line mode and 0 whole-result mode.
BENCHMARK(BM_DecidePage)->Arg(1)->Arg(0)->ArgName("line_mode")->Unit(benchmark::kMillisecond);

}  // namespace
