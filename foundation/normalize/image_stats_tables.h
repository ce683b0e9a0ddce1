// common::ImageStatsMappingTables: per-byte sums that give the first and
// second moments of the ink of bilevel rows with one look-up per byte.
//
// For byte position p (0..99, so the first 800 pixels of a row) and byte
// value b, entry p * 256 + b of sums_ is the sum of x = 8p + k over the set
// bits of b (k = 0 for the most significant bit), and the same entry of
// sums_of_squares_ the sum of x * x. Built once by the constructor, never
// changed, shared by pointer between the users that normalise many images.
#ifndef FOUNDATION_NORMALIZE_IMAGE_STATS_TABLES_H_
#define FOUNDATION_NORMALIZE_IMAGE_STATS_TABLES_H_

#include <array>
#include <cstdint>

namespace common {

class ImageStatsMappingTables {
 public:
  static constexpr int32_t kPositions = 100;
  static constexpr int32_t kEntries = kPositions * 256;

  ImageStatsMappingTables();

  uint32_t sum(int32_t position, uint8_t byte) const { return sums_[position * 256 + byte]; }
  uint32_t sum_of_squares(int32_t position, uint8_t byte) const {
    return sums_of_squares_[position * 256 + byte];
  }

  std::array<uint32_t, kEntries> sums_;
  std::array<uint32_t, kEntries> sums_of_squares_;
};

}  // namespace common

#endif  // FOUNDATION_NORMALIZE_IMAGE_STATS_TABLES_H_
