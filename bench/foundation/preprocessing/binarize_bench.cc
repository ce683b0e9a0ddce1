// Binarising an A4 page scanned at 300 dpi in grey (2480 x 3508) through the
// preprocessing library, without and with smoothing, and deskewing the
// bilevel result.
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

}  // namespace
