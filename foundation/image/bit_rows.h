// Helpers over bilevel rows addressed by a byte pointer and a bit offset
// (bit 0 = most significant bit of the first byte), shared by the image
// model, the image algorithms and the run-length images.
//
// combine_bits works a destination byte at a time: each destination byte is
// built from the one or two source bytes that straddle it, shifted into
// place, and merged through a mask of the bits that belong to the span, so
// bits outside the span (neighbouring pixels, row padding) are never touched
// and source bytes outside the span are never read.
#ifndef FOUNDATION_IMAGE_BIT_ROWS_H_
#define FOUNDATION_IMAGE_BIT_ROWS_H_

#include <array>
#include <cstdint>

namespace common::internal {

constexpr std::array<uint8_t, 256> make_bit_counts() {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    int n = 0;
    for (int k = 0; k < 8; ++k) n += (b >> k) & 1;
    t[b] = static_cast<uint8_t>(n);
  }
  return t;
}
// first = true: position of the leftmost set bit; false: of the rightmost.
constexpr std::array<int32_t, 256> make_black_pixel_positions(bool first) {
  std::array<int32_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = -1;
    for (int k = 0; k < 8; ++k) {
      const int pos = first ? k : 7 - k;
      if (b & (0x80 >> pos)) {
        t[b] = pos;
        break;
      }
    }
  }
  return t;
}

enum class BitOp { kCopy, kOr, kAnd };

// Merges `count` bits of src (from bit src_bit) into dst (from bit dst_bit).
// Bit offsets may be any non-negative value; the spans must not overlap in
// memory unless they are identical.
void combine_bits(uint8_t* dst, int64_t dst_bit, const uint8_t* src, int64_t src_bit,
                  int64_t count, BitOp op);

// Sets `count` bits of dst from bit dst_bit to 1 (value true) or 0.
void fill_bits(uint8_t* dst, int64_t dst_bit, int64_t count, bool value);

// Number of set bits among `count` bits from bit `bit`.
int64_t count_bits(const uint8_t* row, int64_t bit, int64_t count);

// Bits a row of `width` pixels needs, rounded up to bytes; never negative.
inline int64_t bilevel_row_data_bytes(int64_t width) { return width <= 0 ? 0 : (width + 7) / 8; }

// Number of set bits of each byte value.
inline constexpr std::array<uint8_t, 256> kBitCounts = make_bit_counts();
// Position (0 = most significant) of the first / last set bit; -1 for 0.
inline constexpr std::array<int32_t, 256> kFirstBlackPixel = make_black_pixel_positions(true);
inline constexpr std::array<int32_t, 256> kLastBlackPixel = make_black_pixel_positions(false);

// Set bits of a word, by halves, nibbles and bytes (the build targets no
// processor with a counting instruction, and the library call is slower).
inline int popcount64(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Mask of bits [lo, hi) of a byte, bit 0 = most significant.
inline uint8_t byte_span_mask(int lo, int hi) {
  return static_cast<uint8_t>((0xFFu >> lo) & (0xFFu << (8 - hi)));
}

// A coordinate truncated toward zero, clamped to the 32-bit range (NaN: 0).
inline int64_t truncate_coordinate(double v) {
  if (!(v == v)) return 0;
  if (v <= -2147483648.0) return -2147483648LL;
  if (v >= 2147483647.0) return 2147483647LL;
  return static_cast<int64_t>(v);
}

inline bool get_bit(const uint8_t* row, int64_t bit) {
  return (row[bit >> 3] >> (7 - (bit & 7))) & 1;
}
inline void set_bit(uint8_t* row, int64_t bit, bool value) {
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit & 7));
  if (value) {
    row[bit >> 3] |= mask;
  } else {
    row[bit >> 3] &= static_cast<uint8_t>(~mask);
  }
}

}  // namespace common::internal

#endif  // FOUNDATION_IMAGE_BIT_ROWS_H_
