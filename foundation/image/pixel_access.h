// Reading and writing one pixel of a row, shared by the image kinds and the
// transforms so that the value rules live in one place: type 1 gives 1 for
// black and 0 for white (any non-zero value writes black), type 2 the byte,
// type 3 (R << 16) | (G << 8) | B; other types read 0 and write nothing.
#ifndef FOUNDATION_IMAGE_PIXEL_ACCESS_H_
#define FOUNDATION_IMAGE_PIXEL_ACCESS_H_

#include <cstdint>

#include "foundation/image/bit_rows.h"
#include "foundation/image/image.h"

namespace common::internal {

// Pixel x of a row; for bilevel rows column 0 lies `bit_offset` bits in.
inline uint32_t read_pixel(const uint8_t* row, int64_t bit_offset, int32_t type, int64_t x) {
  switch (type) {
    case kBilevelImage:
      return get_bit(row, bit_offset + x) ? 1u : 0u;
    case kGreyImage:
      return row[x];
    case kColourImage: {
      const uint8_t* p = row + 3 * x;
      return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    }
    default:
      return 0;
  }
}

inline void write_pixel(uint8_t* row, int64_t bit_offset, int32_t type, int64_t x, uint32_t value) {
  switch (type) {
    case kBilevelImage:
      set_bit(row, bit_offset + x, value != 0);
      break;
    case kGreyImage:
      row[x] = static_cast<uint8_t>(value);
      break;
    case kColourImage: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(value >> 16);
      p[1] = static_cast<uint8_t>(value >> 8);
      p[2] = static_cast<uint8_t>(value);
      break;
    }
    default:
      break;
  }
}

}  // namespace common::internal

#endif  // FOUNDATION_IMAGE_PIXEL_ACCESS_H_
