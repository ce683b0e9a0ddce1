// The pair lookup that weighs every arc of the bigram model, and the loading
// of the generated tables in both forms (run from a build that generated
// them; the benchmarks say so and stop otherwise).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "language_models/bigrams/bigrams.h"
#include "language_models/lexicon/lexicon.h"

namespace {

const std::filesystem::path kDataDir = std::filesystem::path(ASIAN_BINARY_DIR) / "data" / "language_models";

// Japanese and Chinese running text, looked up pair by pair.
const std::u16string kText =
    u"ファイルの一覧を表示する。デフォルトでは現在のディレクトリの内容を表示する。"
    u"显示文件列表并按字母顺序排序。如果没有指定文件则列出当前目录的内容。"
    u"이 명령은 파일 목록을 보여 줍니다.";

void BM_BigramProbability(benchmark::State& state) {
  ocr::Bigrams bigrams;
  const std::filesystem::path path = kDataDir / "cjk_bigrams.bin";
  if (!std::filesystem::exists(path)) return state.SkipWithError("no generated bigram table");
  ocr::load_bigrams(bigrams, path);
  for (auto _ : state) {
    float sum = 0;
    for (size_t i = 1; i < kText.size(); ++i) sum += bigrams.bigram_probability(kText[i - 1], kText[i], 2);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kText.size() - 1));
}
BENCHMARK(BM_BigramProbability);

void BM_LoadBigrams(benchmark::State& state, const char* name) {
  const std::filesystem::path path = kDataDir / name;
  if (!std::filesystem::exists(path)) return state.SkipWithError("no generated bigram table");
  for (auto _ : state) {
    ocr::Bigrams bigrams;
    ocr::load_bigrams(bigrams, path);
    benchmark::DoNotOptimize(bigrams.bigramsMap_.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK_CAPTURE(BM_LoadBigrams, binary, "cjk_bigrams.bin")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadBigrams, xml, "cjk_bigrams.xml")->Unit(benchmark::kMillisecond);

void BM_LexiconContains(benchmark::State& state) {
  const std::filesystem::path path = kDataDir / "korean_words.bin";
  if (!std::filesystem::exists(path)) return state.SkipWithError("no generated word list");
  ocr::Lexicon lexicon;
  lexicon.load(path);
  const std::vector<std::u16string> words = {u"데비안", u"파일", u"패키지를", u"없는단어입니다"};
  for (auto _ : state) {
    int found = 0;
    for (const auto& word : words) found += lexicon.contains(word);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_LexiconContains);

}  // namespace
