// The hashes that the language models' node and arc records are built
// from: 64-bit FNV-1a over the bytes of a double or of a UTF-16 text (each
// unit low byte first), and the double pair of the box hashes. A zero of
// either sign hashes as +0.0, since the two compare equal.
#ifndef LANGUAGE_MODELS_MODEL_MODEL_HASHING_H_
#define LANGUAGE_MODELS_MODEL_MODEL_HASHING_H_

#include <bit>
#include <cstdint>
#include <string>

namespace ocr::internal {

inline constexpr uint64_t kFnvOffsetBasis = 14695981039346656037ull;
inline constexpr uint64_t kFnvPrime = 1099511628211ull;
inline constexpr uint64_t kRecordHashFactor = 65599;

inline uint64_t fnv1a_double(double x) {
  const uint64_t bits = std::bit_cast<uint64_t>(x == 0.0 ? 0.0 : x);
  uint64_t h = kFnvOffsetBasis;
  for (int i = 0; i < 8; ++i) {
    h ^= (bits >> (8 * i)) & 0xFF;
    h *= kFnvPrime;
  }
  return h;
}

inline uint64_t fnv1a_text(const std::u16string& text) {
  uint64_t h = kFnvOffsetBasis;
  for (const char16_t unit : text) {
    h ^= static_cast<uint64_t>(unit & 0xFF);
    h *= kFnvPrime;
    h ^= static_cast<uint64_t>(unit >> 8);
    h *= kFnvPrime;
  }
  return h;
}

// H(y) * 65599 + H(x), modulo 2^64.
inline uint64_t hash_double_pair(double x, double y) { return fnv1a_double(y) * kRecordHashFactor + fnv1a_double(x); }

}  // namespace ocr::internal

#endif  // LANGUAGE_MODELS_MODEL_MODEL_HASHING_H_
