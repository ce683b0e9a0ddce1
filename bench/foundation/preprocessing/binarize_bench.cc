// Binarising an A4 page scanned at 300 dpi in grey (2480 x 3508) through the
// preprocessing library, without and with smoothing, deskewing the bilevel
// result, despeckling it with specks sprinkled over it, over keep distances
// from none to the page's size, and removing rules from it, with and without
// a table ruled over the text, horizontal, vertical and both passes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

#include "foundation/preprocessing/preprocessing_images.h"
#include "platform/dynamic_library.h"
#include "tests/platform/prepro/test_pages.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

const common::PreproFunctions* library() {
  static const common::PreproFunctions table = [] {
    common::PreproFunctions t;
    platform::LibraryHandle module = platform::open_library("prepro.dll");
    if (module == nullptr) throw std::runtime_error("libprepro.so not found");
    for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
      void* symbol = platform::find_symbol(module, common::kPreproFunctionNames[k]);
      std::memcpy(reinterpret_cast<unsigned char*>(&t) + k * sizeof(void*), &symbol, sizeof(void*));
    }
    return t;
  }();
  return &table;
}

const common::BasicImage& a4_grey_page() {
  static const common::BasicImage page = [] {
    const prepro_test::InkPage ink = prepro_test::text_page(kWidth, kHeight);
    const std::vector<uint8_t> grey = prepro_test::grey_scan(ink, 0.6, 6);
    common::BasicImage image(kHeight, kWidth, common::kGreyImage, 300, 300);
    std::memcpy(image.get_data(), grey.data(), grey.size());
    return image;
  }();
  return page;
}

void BM_BinarizeA4Grey(benchmark::State& state) {
  const common::BasicImage& page = a4_grey_page();
  const auto smoothing = static_cast<uint8_t>(state.range(0));
  for (auto _ : state) {
    ocr::BinarizedImage binarized(page, library(), 0, 0, smoothing);
    benchmark::DoNotOptimize(binarized.get_data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth) * kHeight);
}
BENCHMARK(BM_BinarizeA4Grey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DeskewA4Bilevel(benchmark::State& state) {
  const ocr::BinarizedImage binarized(a4_grey_page(), library(), 0, 0, 0);
  for (auto _ : state) {
    ocr::DeskewedImage deskewed(binarized, library());
    benchmark::DoNotOptimize(deskewed.get_data());
  }
}
BENCHMARK(BM_DeskewA4Bilevel)->Unit(benchmark::kMillisecond);

void BM_DespeckleA4Bilevel(benchmark::State& state) {
  common::BasicImage page = ocr::BinarizedImage(a4_grey_page(), library(), 0, 0, 0);
  for (int y = 2; y < kHeight; y += 9) {
    for (int x = 2 + y % 5; x < kWidth; x += 11) page.set_pixel(x, y, 1);
  }
  const auto keep_distance = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    ocr::DespeckledImage despeckled(page, library(), 3, keep_distance);
    benchmark::DoNotOptimize(despeckled.get_data());
  }
}
BENCHMARK(BM_DespeckleA4Bilevel)->Arg(0)->Arg(2)->Arg(200)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Arg 0: 0 plain text page, 1 with a table ruled over it; arg 1: 1
// horizontal pass, 2 vertical, 3 both.
void BM_RemoveRulesA4Bilevel(benchmark::State& state) {
  common::BasicImage page = ocr::BinarizedImage(a4_grey_page(), library(), 0, 0, 0);
  if (state.range(0) != 0) {
    for (int y = 150; y < kHeight - 150; y += 420) {
      for (int x = 100; x < kWidth - 100; ++x) {
        for (int t = 0; t < 4; ++t) page.set_pixel(x, y + t, 1);
      }
    }
    for (int x = 100; x < kWidth - 100; x += 600) {
      for (int y = 150; y < kHeight - 150; ++y) {
        for (int t = 0; t < 3; ++t) page.set_pixel(x + t, y, 1);
      }
    }
  }
  const bool horizontal = (state.range(1) & 1) != 0;
  const bool vertical = (state.range(1) & 2) != 0;
  for (auto _ : state) {
    ocr::LineRemovalImage cleaned(page, library(), horizontal, vertical, 300);
    benchmark::DoNotOptimize(cleaned.get_data());
  }
}
BENCHMARK(BM_RemoveRulesA4Bilevel)->ArgsProduct({{0, 1}, {1, 2, 3}})->Unit(benchmark::kMillisecond);

}  // namespace
