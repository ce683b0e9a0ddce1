// Deciding one line with each language model: a 40-character line of
// Chinese candidates (5 per character) composed with one model, distances
// to the end and A* on the composed graph. The bigram model reads the
// generated table (it says so and stops when the build has none); the
// typographical model measures against a small square font, so its figure
// shows the cost of the pair memo and the arc bookkeeping rather than of a
// full font list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "decision/wfst/composition.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/shortest_path.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/combination/single_char_combination_model.h"
#include "language_models/model/language_model.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/language_models/font_metrics/test_fonts.h"

namespace {

using ocr::testing::Candidate;
using ocr::testing::WordPlan;

const std::filesystem::path kDataDir = std::filesystem::path(ASIAN_BINARY_DIR) / "data" / "language_models";
constexpr char16_t kFirst = 0x4E00;
constexpr int kSpread = 40;

std::vector<WordPlan> line_of_candidates(std::mt19937& random) {
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  std::uniform_int_distribution<int> pixels(40, 400), character(0, kSpread);
  std::vector<WordPlan> words;
  for (int w = 0; w < 8; ++w) {
    WordPlan word;
    for (int j = 0; j < 5; ++j) {
      std::vector<Candidate> position;
      for (int c = 0; c < 5; ++c) {
        const bool wide = c == 4 && j + 1 < 5;
        position.push_back(Candidate{static_cast<char16_t>(kFirst + character(random)), proba(random), wide ? 2 : 1});
      }
      word.positions.push_back(position);
      word.atom_pixels.push_back(pixels(random));
    }
    words.push_back(word);
  }
  return words;
}

// Gives every blob of the result a box along the line, 20 pixels a character.
void place_blobs(ocr::BasicOCRResult& result) {
  for (int32_t i = 0; i < static_cast<int32_t>(result.blobs().size()); ++i) {
    const double x = 22.0 * (i % 40);
    result.blobs()[i].coordinates = Box{x + 20, 20, x, 0};
  }
}

void decide(benchmark::State& state, const std::shared_ptr<ocr::LanguageModel>& model) {
  std::mt19937 random(7);
  ocr::BasicOCRResult result;
  const int32_t line = ocr::testing::add_line(result, line_of_candidates(random));
  place_blobs(result);
  model->set_mode(2);
  for (auto _ : state) {
    auto level0 = ocr::make_decision_graph_wfst(std::make_shared<ocr::DecisionGraph>(line, &result));
    auto composed = ocr::compose(level0, model);
    composed->reset();
    const auto distances = ocr::compute_distances_to_end(*composed);
    ocr::AStarShortestPath<> search(composed.get(), distances.get(), nullptr);
    const auto found = search.run();
    benchmark::DoNotOptimize(found->get_best_weight().proba);
  }
}

void BM_DecideWithSpecialChars(benchmark::State& state) {
  decide(state, std::make_shared<ocr::LanguageModelImpl<ocr::SpecialCharsModel>>(
                    std::make_shared<ocr::SpecialCharsModel>()));
}
BENCHMARK(BM_DecideWithSpecialChars);

void BM_DecideWithCombination(benchmark::State& state) {
  decide(state, std::make_shared<ocr::LanguageModelImpl<ocr::SingleCharCombinationModel>>(
                    std::make_shared<ocr::SingleCharCombinationModel>()));
}
BENCHMARK(BM_DecideWithCombination);

void BM_DecideWithBigrams(benchmark::State& state) {
  const std::filesystem::path path = kDataDir / "cjk_bigrams.bin";
  if (!std::filesystem::exists(path)) return state.SkipWithError("no generated bigram table");
  auto table = std::make_shared<ocr::Bigrams>();
  ocr::load_bigrams(*table, path);
  auto model = std::make_shared<ocr::BigramModel>();
  model->bigram_table = table;
  decide(state, std::make_shared<ocr::LanguageModelImpl<ocr::BigramModel>>(model));
}
BENCHMARK(BM_DecideWithBigrams);

void BM_DecideWithTypography(benchmark::State& state) {
  std::u16string characters;
  for (int i = 0; i <= kSpread; ++i) characters.push_back(static_cast<char16_t>(kFirst + i));
  auto model = std::make_shared<ocr::TypographicalModel>();
  model->font_metrics = std::make_shared<ocr::AllFontMetrics>(
      font_metrics_test::metrics_of({font_metrics_test::square_font(u"Square", characters)}));
  model->fitFunction = {1.0, 0.0};
  decide(state, std::make_shared<ocr::LanguageModelImpl<ocr::TypographicalModel>>(model));
}
BENCHMARK(BM_DecideWithTypography);

}  // namespace
