// Speed of the Gabor window accumulator: the 25 windows of one binarised
// 64 x 64 character, as the block driver runs them. Reported per character.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "features/gabor_window/gabor_window_accumulator.h"

namespace {

constexpr int kSide = ocr::kGaborImageSide;

// A character-like image: paper with a few strokes of ink, three to five
// pixels wide, horizontal, vertical and slanted.
std::vector<uint8_t> stroke_image() {
  std::vector<uint8_t> image(kSide * kSide, 255);
  auto ink = [&](int x, int y) {
    if (x >= 0 && x < kSide && y >= 0 && y < kSide) image[static_cast<size_t>(y * kSide + x)] = 0;
  };
  for (int y = 8; y < 56; ++y) {
    for (int w = 0; w < 4; ++w) ink(30 + w, y);           // vertical stroke
  }
  for (int x = 6; x < 58; ++x) {
    for (int w = 0; w < 4; ++w) ink(x, 20 + w);           // horizontal strokes
    for (int w = 0; w < 3; ++w) ink(x, 44 + w);
  }
  for (int t = 0; t < 40; ++t) {
    for (int w = 0; w < 5; ++w) ink(10 + t + w, 10 + t);  // slanted stroke
  }
  return image;
}

std::vector<uint8_t> noise_image() {
  std::mt19937 random(5);
  std::bernoulli_distribution paper(0.5);
  std::vector<uint8_t> image(kSide * kSide);
  for (uint8_t& p : image) p = paper(random) ? 255 : 0;
  return image;
}

void run_character(benchmark::State& state, const std::vector<uint8_t>& image) {
  ocr::GaborBlockResponses blocks[25];
  for (auto _ : state) {
    for (ocr::GaborBlockResponses& b : blocks) b = ocr::GaborBlockResponses{};
    int block = 0;
    for (int i = 0; i < 5; ++i) {
      const int32_t x = 22 + 12 * i;
      for (int j = 0; j < 5; ++j) {
        const int32_t y = 22 + 12 * j;
        ocr::accumulate_gabor_block(image, kSide, blocks[block++], x - 32, x, y - 32, y);
      }
    }
    benchmark::DoNotOptimize(blocks);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("time is per character (25 windows)");
}

void BM_CharacterStrokes(benchmark::State& state) { run_character(state, stroke_image()); }
void BM_CharacterNoise(benchmark::State& state) { run_character(state, noise_image()); }
void BM_CharacterAllPaper(benchmark::State& state) {
  run_character(state, std::vector<uint8_t>(kSide * kSide, 255));
}

BENCHMARK(BM_CharacterStrokes);
BENCHMARK(BM_CharacterNoise);
BENCHMARK(BM_CharacterAllPaper);

}  // namespace
