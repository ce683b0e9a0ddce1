// Speed of one character through the feature-based recognizer: block Gabor
// features, then the two-step search of a synthetic dictionary of 7,000 or
// 20,000 models (written to a file and loaded as an engine would), the
// candidates merged and ranked. Also the dictionary search alone, on a query
// near a model and on one far from all. Reported per character.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "features/gabor_block_extractor.h"
#include "foundation/image/basic_image.h"
#include "recognizers/feature_based/fbscr_ressource_manager.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/dictionary_writer/synthetic_dictionary.h"

namespace {

common::BasicImage character() {
  common::BasicImage image(52, 48, common::kBilevelImage, 300, 300);
  auto ink = [&](int x, int y) {
    if (x >= 0 && x < 48 && y >= 0 && y < 52) image.set_pixel(x, y, 1);
  };
  for (int y = 4; y < 48; ++y) {
    for (int w = 0; w < 4; ++w) ink(22 + w, y);
  }
  for (int x = 4; x < 44; ++x) {
    for (int w = 0; w < 4; ++w) ink(x, 14 + w);
  }
  for (int t = 0; t < 36; ++t) {
    for (int w = 0; w < 4; ++w) ink(6 + t + w, 8 + t);
  }
  return image;
}

dictionary_writer::SyntheticShape spec_of(int64_t models) {
  dictionary_writer::SyntheticShape shape;
  shape.nb_models = static_cast<int32_t>(models);
  shape.nb_characters = static_cast<int32_t>(models / 2);
  return shape;
}

void BM_RecogniseCharacter(benchmark::State& state) {
  const auto tree = dictionary_writer::make_synthetic_dictionary(spec_of(state.range(0)));
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "asian_bench_feature_dictionary";
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / ("synthetic_" + std::to_string(state.range(0)) + ".bin");
  dictionary_writer::save(file, dictionary_writer::feature_tree_bytes(*tree, dictionary_writer::Form::kBinary));

  ocr::FeatureBasedSingleCharRecognizer recognizer;
  ocr::FeatureBasedSingleCharRecognizer::Settings settings;
  settings.feature_dico = {file};
  settings.nb_alternates = 10;
  settings.nb_alternates_for_fast_pass = 50;
  settings.extractor = std::make_shared<ocr::GaborFeatureExtractorInlinedByBlock>();
  recognizer.apply_settings(settings);
  const std::vector<std::u16string> dirs{dir.u16string()};
  auto manager = recognizer.create_ressources_manager();
  recognizer.load_ressources(dirs.begin(), dirs.end(), *manager);

  const common::BasicImage image = character();
  for (auto _ : state) {
    const ocr::SingleBlobResult* result = recognizer.recognise(image, nullptr, nullptr, true, nullptr, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  std::filesystem::remove(file);
}
BENCHMARK(BM_RecogniseCharacter)->Arg(7000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The dictionary search alone; range(1) = 1 draws the query near a model;
// range(2) = 1 sums the full pass one model at a time, in place of its
// fastest form (byte codes, or eight models at once).
void BM_TwoStepSearch(benchmark::State& state) {
  const auto tree = dictionary_writer::make_synthetic_dictionary(spec_of(state.range(0)));
  if (state.range(2) == 1) tree->set_full_pass(ocr::FeatureTree::FullPass::kOneModelAtATime);
  std::vector<int32_t> x = dictionary_writer::synthetic_query(*tree, 123, 40, 5);
  if (state.range(1) == 0) {
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<int32_t>((i * 389) % 1021);
  }
  for (auto _ : state) {
    ocr::ResultHeap heap(10);
    ocr::SearchOutValues out;
    tree->search(x, heap, out, nullptr, true);
    benchmark::DoNotOptimize(heap.size());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TwoStepSearch)
    ->Args({7000, 1, 0})
    ->Args({7000, 0, 0})
    ->Args({20000, 1, 0})
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 1})
    ->Args({20000, 0, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
