// Tests of the paper mask of an image row, in both of its forms.
#include "features/gabor_window/paper_bits.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>

namespace ocr::internal {
namespace {

uint64_t plain_bits(const std::array<uint8_t, 64>& row) {
  uint64_t bits = 0;
  for (int x = 0; x < 64; ++x) bits |= uint64_t{row[x] == 255} << x;
  return bits;
}

TEST(PaperBitsTest, MarksExactlyTheBytesEqualTo255) {
  // Bytes next to 255 and 0 that a borrowing zero-byte test would confuse.
  const uint8_t values[] = {0, 1, 127, 128, 254, 255};
  std::mt19937 random(3);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int trial = 0; trial < 2000; ++trial) {
    std::array<uint8_t, 64> row;
    for (uint8_t& b : row) b = values[pick(random)];
    ASSERT_EQ(paper_bits(row.data()), plain_bits(row)) << trial;
    ASSERT_EQ(paper_bits_portable(row.data()), plain_bits(row)) << trial;
  }
  std::array<uint8_t, 64> row;
  row.fill(255);
  EXPECT_EQ(paper_bits_portable(row.data()), ~uint64_t{0});
  EXPECT_EQ(paper_bits(row.data()), ~uint64_t{0});
  row.fill(254);
  row[63] = 255;
  EXPECT_EQ(paper_bits_portable(row.data()), uint64_t{1} << 63);
  EXPECT_EQ(paper_bits(row.data()), uint64_t{1} << 63);
}

}  // namespace
}  // namespace ocr::internal
