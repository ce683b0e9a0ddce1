// Filling the per-byte moment tables.
#include "foundation/normalize/image_stats_tables.h"

namespace common {

ImageStatsMappingTables::ImageStatsMappingTables() {
  for (int32_t p = 0; p < kPositions; ++p) {
    const uint32_t x0 = static_cast<uint32_t>(8 * p);
    for (int32_t b = 0; b < 256; ++b) {
      uint32_t s = 0;
      // Eight squares below 800 * 800 total under 5,120,000, so 32 bits suffice.
      uint32_t q = 0;
      for (uint32_t k = 0; k < 8; ++k) {
        if (b & (0x80 >> k)) {
          s += x0 + k;
          q += (x0 + k) * (x0 + k);
        }
      }
      // With p = 1 and b = 0xA0, x is 8 and 10: entry 416 gets 18, and 164 for the squares.
      sums_[p * 256 + b] = s;
      sums_of_squares_[p * 256 + b] = q;
    }
  }
}

}  // namespace common
