// Deciding one line: the decision graph of a 40-character line with 5
// candidates per character, composed with a step-1 and a step-2 toy model,
// distances to the end on the intermediate graph, A* on the final graph and
// the best path mapped back to decision-graph edges.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "decision/wfst/composition.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/map_to_original.h"
#include "decision/wfst/shortest_path.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/toy_model.h"

namespace {

using ocr::testing::Candidate;
using ocr::testing::WordPlan;

constexpr int kWords = 8;
constexpr int kCharactersPerWord = 5;
constexpr int kCandidates = 5;

// The distribution includes both ends, so this draws one of 41 characters, 0x4E00 to 0x4E28. The
// small range makes the same pairs turn up in both the line and the models.
char16_t random_character(std::mt19937& random) {
  return static_cast<char16_t>(0x4E00 + std::uniform_int_distribution<int>(0, 40)(random));
}

// Each position: four one-atom candidates and, where there is room, one
// that covers two atoms.
std::vector<WordPlan> line_of_candidates(std::mt19937& random) {
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  std::uniform_int_distribution<int> pixels(40, 400);
  std::vector<WordPlan> words;
  for (int w = 0; w < kWords; ++w) {
    WordPlan word;
    for (int j = 0; j < kCharactersPerWord; ++j) {
      std::vector<Candidate> position;
      for (int c = 0; c < kCandidates; ++c) {
        // Only the fifth candidate can be wide, and only at the first four positions of a word. At
        // j = 4 it falls back to one atom, since a span of two would run past the word's last
        // atom.
        const bool wide = c == kCandidates - 1 && j + 1 < kCharactersPerWord;
        // Braces evaluate left to right, so the character is always drawn before its probability
        // and the seeded sequence stays the same.
        position.push_back(Candidate{random_character(random), proba(random), wide ? 2 : 1});
      }
      word.positions.push_back(position);
      word.atom_pixels.push_back(pixels(random));
    }
    words.push_back(word);
  }
  return words;
}

std::shared_ptr<ocr::testing::ToyLanguageModel> model(std::mt19937& random, const char* name) {
  ocr::testing::ToyModel toy(name, random_character(random), random_character(random));
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  // A pair drawn twice keeps the later value, so the table holds at most 400 of the 41 x 41 = 1681
  // possible pairs.
  for (int i = 0; i < 400; ++i) toy.probas[{random_character(random), random_character(random)}] = proba(random);
  return std::make_shared<ocr::testing::ToyLanguageModel>(std::move(toy));
}

void BM_DecideOneLine(benchmark::State& state) {
  // One seeded generator feeds the line, then step 1, then step 2. Reordering these calls changes
  // the data and makes timings incomparable with earlier runs.
  std::mt19937 random(7);
  ocr::BasicOCRResult result;
  const int32_t line = ocr::testing::add_line(result, line_of_candidates(random));
  const auto step1 = model(random, "step1");
  const auto step2 = model(random, "step2");
  size_t path_length = 0;
  for (auto _ : state) {
    // The graph is given the address of result, which is declared outside the loop and so outlives
    // it. Every graph and map is rebuilt in each iteration, so construction is part of the time.
    auto level0 = ocr::make_decision_graph_wfst(std::make_shared<ocr::DecisionGraph>(line, &result));
    auto map0 = std::make_shared<ocr::MapToOriginalDecisionGraph>(level0);
    auto intermediate = ocr::compose(level0, step1);
    // Each map takes the one before it, so an arc of the final graph is traced through the
    // intermediate graph down to level0.
    auto map1 = std::make_shared<ocr::MapToOriginalDecisionGraph>(intermediate, map0, 1);
    auto final_graph = ocr::compose(intermediate, step2);
    auto map2 = std::make_shared<ocr::MapToOriginalDecisionGraph>(final_graph, map1, 2);
    {
      // Distances are computed before step 2 is composed in; map2 links the final graph that is
      // searched to the graph they were computed on. The estimate and the search take raw
      // pointers, so distances and the maps must outlive both.
      const auto distances = ocr::compute_distances_to_end(*intermediate);
      const ocr::MappedDistanceToEnd estimate(distances.get(), map2.get());
      ocr::AStarShortestPath<> search(final_graph.get(), &estimate, nullptr);
      const auto found = search.run();
      const std::vector<ocr::ArcID> path = found->best_path();
      // Mapping every arc back is timed too, and DoNotOptimize stops the compiler from dropping
      // the lookups.
      for (const ocr::ArcID& arc : path) benchmark::DoNotOptimize(map2->original_edge(arc).id);
      path_length = path.size();
    }
  }
  state.counters["path_arcs"] = static_cast<double>(path_length);
}
BENCHMARK(BM_DecideOneLine)->Unit(benchmark::kMicrosecond);

}  // namespace
