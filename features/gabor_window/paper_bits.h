// The paper pixels (bytes equal to 255) of one 64-pixel image row as a 64-bit
// mask, bit x for pixel x: the accumulator finds the run boundaries of a
// window row as the bits where this mask changes. Inline, since the
// accumulator calls it once per window row.
//
// Where the build has SSE2 the bytes are compared with 255 in 16-byte
// vectors. The word form: a byte is 255 where its complement is 0. For x the
// complement, ((x & 0x7F..) + 0x7F..) | x has the high bit of a byte clear
// exactly when that byte is 0 (no carry crosses a byte, unlike the usual
// x - 0x01.. test), and a multiplication gathers the eight marks into one
// byte: bit 8i times 2^(56 - 7i) lands on bit 56 + i, and no two partial
// products share a bit.
#ifndef FEATURES_GABOR_WINDOW_PAPER_BITS_H_
#define FEATURES_GABOR_WINDOW_PAPER_BITS_H_

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ocr {
namespace internal {

// paper_bits_portable: the word form; paper_bits: the fastest form this build
// has. Both read the 64 bytes at row.
inline constexpr int kPaperRowBytes = 64;

inline uint64_t paper_bits_portable(const uint8_t* row) {
  if constexpr (std::endian::native != std::endian::little) {
    uint64_t bits = 0;
    for (int x = 0; x < kPaperRowBytes; ++x) bits |= uint64_t{row[x] == 255} << x;
    return bits;
  }
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  constexpr uint64_t kGather = 0x0102040810204080ull;
  uint64_t bits = 0;
  for (int word = 0; word < kPaperRowBytes / 8; ++word) {
    uint64_t v;
    std::memcpy(&v, row + 8 * word, sizeof v);
    const uint64_t x = ~v;
    const uint64_t zero_bytes = ~(((x & kLow7) + kLow7) | x) & kHigh;
    bits |= (((zero_bytes >> 7) * kGather) >> 56) << (8 * word);
  }
  return bits;
}

inline uint64_t paper_bits(const uint8_t* row) {
#if defined(__SSE2__)
  const __m128i paper = _mm_set1_epi8(static_cast<char>(0xFF));
  uint64_t bits = 0;
  for (int chunk = 0; chunk < kPaperRowBytes / 16; ++chunk) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16 * chunk));
    const uint32_t mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, paper)));
    bits |= static_cast<uint64_t>(mask) << (16 * chunk);
  }
  return bits;
#else
  return paper_bits_portable(row);
#endif
}

}  // namespace internal
}  // namespace ocr

#endif  // FEATURES_GABOR_WINDOW_PAPER_BITS_H_
