// Bit-span copy, fill and count over bilevel rows, and the byte tables of
// the bilevel scans.
#include "foundation/image/bit_rows.h"

#include <cstring>

namespace common::internal {
namespace {

inline void merge_byte(uint8_t& d, uint8_t v, uint8_t mask, BitOp op) {
  switch (op) {
    case BitOp::kCopy:
      d = static_cast<uint8_t>((d & ~mask) | (v & mask));
      break;
    case BitOp::kOr:
      d = static_cast<uint8_t>(d | (v & mask));
      break;
    case BitOp::kAnd:
      d = static_cast<uint8_t>(d & (v | ~mask));
      break;
  }
}

// Whole aligned bytes. Spans that lie apart in memory are combined 64 bytes
// at a time as eight 64-bit words (wide registers without relying on the
// compiler to prove the rows apart); overlapping ones and the tail a byte at
// a time, in order.
void combine_aligned_bytes(uint8_t* d, const uint8_t* s, int64_t n, BitOp op) {
  if (n <= 0) return;
  if (op == BitOp::kCopy) {
    if (d != s) std::memmove(d, s, static_cast<size_t>(n));
    return;
  }
  const auto da = reinterpret_cast<uintptr_t>(d);
  const auto sa = reinterpret_cast<uintptr_t>(s);
  const auto size = static_cast<uintptr_t>(n);
  int64_t i = 0;
  if (da + size <= sa || sa + size <= da) {
    for (; i + 64 <= n; i += 64) {
      uint64_t a[8];
      uint64_t b[8];
      std::memcpy(a, d + i, sizeof a);
      std::memcpy(b, s + i, sizeof b);
      for (int k = 0; k < 8; ++k) a[k] = op == BitOp::kOr ? (a[k] | b[k]) : (a[k] & b[k]);
      std::memcpy(d + i, a, sizeof a);
    }
  }
  if (op == BitOp::kOr) {
    for (; i < n; ++i) d[i] |= s[i];
  } else {
    for (; i < n; ++i) d[i] &= s[i];
  }
}

// Whole destination bytes 1 .. last - 1 of a span whose source is shifted
// by `shift` bits (non-zero): every one is built from two source bytes, all
// of which hold bits of the span.
// Spans that lie apart in memory go eight destination bytes at a time: a
// big-endian 64-bit load of the source bytes i .. i + 7 shifted into place,
// with the one byte beyond them that the shift brings in (byte i + 8 for a
// positive shift, i - 1 for a negative one; both within the span while
// i + 8 <= last). The rest, and overlapping spans, a byte at a time.
inline uint64_t load_be64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

template <BitOp kOp>
void combine_shifted_bytes(uint8_t* d, const uint8_t* s, int64_t last, int shift) {
  auto put = [d](int64_t i, uint32_t v) {
    const auto b = static_cast<uint8_t>(v);
    if constexpr (kOp == BitOp::kCopy) d[i] = b;
    if constexpr (kOp == BitOp::kOr) d[i] = static_cast<uint8_t>(d[i] | b);
    if constexpr (kOp == BitOp::kAnd) d[i] = static_cast<uint8_t>(d[i] & b);
  };
  auto put8 = [d](int64_t i, uint64_t v) {
    if constexpr (kOp == BitOp::kOr) v |= load_be64(d + i);
    if constexpr (kOp == BitOp::kAnd) v &= load_be64(d + i);
    v = __builtin_bswap64(v);
    std::memcpy(d + i, &v, 8);
  };
  // Destination bytes 0 .. last against source bytes -1 .. last + 1.
  const auto da = reinterpret_cast<uintptr_t>(d);
  const auto sa = reinterpret_cast<uintptr_t>(s);
  const auto size = static_cast<uintptr_t>(last + 1);
  const bool apart = da + size < sa || sa + size + 1 < da;
  int64_t i = 1;
  if (shift > 0) {
    const int back = 8 - shift;
    if (apart) {
      for (; i + 8 <= last; i += 8) {
        put8(i, (load_be64(s + i) << shift) | (static_cast<uint64_t>(s[i + 8]) >> back));
      }
    }
    for (; i < last; ++i) {
      put(i, (static_cast<uint32_t>(s[i]) << shift) | (static_cast<uint32_t>(s[i + 1]) >> back));
    }
  } else {
    const int right = -shift;
    const int left = 8 + shift;
    if (apart) {
      for (; i + 8 <= last; i += 8) {
        put8(i, (load_be64(s + i) >> right) | (static_cast<uint64_t>(s[i - 1]) << (64 - right)));
      }
    }
    for (; i < last; ++i) {
      put(i, (static_cast<uint32_t>(s[i]) >> right) | (static_cast<uint32_t>(s[i - 1]) << left));
    }
  }
}

}  // namespace

void combine_bits(uint8_t* dst, int64_t dst_bit, const uint8_t* src, int64_t src_bit,
                  int64_t count, BitOp op) {
  if (count <= 0) return;
  dst += dst_bit >> 3;
  src += src_bit >> 3;
  const int d0 = static_cast<int>(dst_bit & 7);
  const int s0 = static_cast<int>(src_bit & 7);
  const int64_t end = d0 + count;       // end bit of the span relative to dst
  const int64_t last = (end - 1) >> 3;  // index of the last destination byte
  const int shift = s0 - d0;            // source bit of destination bit b is b + shift

  if (shift == 0) {
    if (last == 0) {
      merge_byte(dst[0], src[0], byte_span_mask(d0, static_cast<int>(end)), op);
      return;
    }
    merge_byte(dst[0], src[0], byte_span_mask(d0, 8), op);
    combine_aligned_bytes(dst + 1, src + 1, last - 1, op);
    const int tail = static_cast<int>(end - 8 * last);
    merge_byte(dst[last], src[last], byte_span_mask(0, tail), op);
    return;
  }
  // Destination byte i takes source bits 8i + shift ..: from source bytes i
  // and i + 1 (shift > 0) or i - 1 and i (shift < 0). The first and last
  // bytes read only the source bytes that hold bits of the span.
  auto edge_byte = [&](int64_t i, int lo, int hi) {
    uint32_t v;
    if (shift > 0) {
      v = static_cast<uint32_t>(src[i]) << shift;
      if (hi - 1 + shift >= 8) v |= static_cast<uint32_t>(src[i + 1]) >> (8 - shift);
    } else {
      // The last byte's bits may all come from byte i - 1.
      v = hi - 1 + shift >= 0 ? static_cast<uint32_t>(src[i]) >> -shift : 0;
      if (lo + shift < 0) v |= static_cast<uint32_t>(src[i - 1]) << (8 + shift);
    }
    return static_cast<uint8_t>(v);
  };
  const int tail = static_cast<int>(end - 8 * last);
  if (last == 0) {
    merge_byte(dst[0], edge_byte(0, d0, tail), byte_span_mask(d0, tail), op);
    return;
  }
  merge_byte(dst[0], edge_byte(0, d0, 8), byte_span_mask(d0, 8), op);
  switch (op) {
    case BitOp::kCopy:
      combine_shifted_bytes<BitOp::kCopy>(dst, src, last, shift);
      break;
    case BitOp::kOr:
      combine_shifted_bytes<BitOp::kOr>(dst, src, last, shift);
      break;
    case BitOp::kAnd:
      combine_shifted_bytes<BitOp::kAnd>(dst, src, last, shift);
      break;
  }
  merge_byte(dst[last], edge_byte(last, 0, tail), byte_span_mask(0, tail), op);
}

void fill_bits(uint8_t* dst, int64_t dst_bit, int64_t count, bool value) {
  if (count <= 0) return;
  dst += dst_bit >> 3;
  const int d0 = static_cast<int>(dst_bit & 7);
  const int64_t end = d0 + count;
  const int64_t last = (end - 1) >> 3;
  const uint8_t fill = value ? 0xFF : 0x00;
  if (last == 0) {
    merge_byte(dst[0], fill, byte_span_mask(d0, static_cast<int>(end)), BitOp::kCopy);
    return;
  }
  merge_byte(dst[0], fill, byte_span_mask(d0, 8), BitOp::kCopy);
  if (last > 1) std::memset(dst + 1, fill, static_cast<size_t>(last - 1));
  merge_byte(dst[last], fill, byte_span_mask(0, static_cast<int>(end - 8 * last)), BitOp::kCopy);
}

int64_t count_bits(const uint8_t* row, int64_t bit, int64_t count) {
  if (count <= 0) return 0;
  row += bit >> 3;
  const int b0 = static_cast<int>(bit & 7);
  const int64_t end = b0 + count;
  const int64_t last = (end - 1) >> 3;
  if (last == 0) return kBitCounts[row[0] & byte_span_mask(b0, static_cast<int>(end))];
  int64_t n = kBitCounts[row[0] & byte_span_mask(b0, 8)];
  int64_t i = 1;
  for (; i + 8 <= last; i += 8) {
    uint64_t word;
    std::memcpy(&word, row + i, 8);
    n += popcount64(word);
  }
  for (; i < last; ++i) n += kBitCounts[row[i]];
  n += kBitCounts[row[last] & byte_span_mask(0, static_cast<int>(end - 8 * last))];
  return n;
}

}  // namespace common::internal
