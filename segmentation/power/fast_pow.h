// fast_pow: x to the power y with a few multiplications and no logarithm or
// exponential, a few percent off the exact power.
//
// Method: the whole part e of y is done by repeated squaring; the fractional
// part f comes from the exponent bits of x: with h the upper 32 bits of x's
// IEEE 754 form, the double whose upper bits are (h - M) f + M (M =
// 1072632447, 0x3FEF127F) and whose lower bits are 0 approximates x^f. The
// factor is not exact even for f = 0: it is then 0.9710078239440918, so a
// whole power comes out about 3 % low. The power-function table of the
// segmentation and the typographical model share this function.
//
// Domain: x > 0, 0 <= y < 2^31 (x = 0 gives a tiny positive number for y < 1).
// Outside it the result stays finite-time and defined: a negative y gives
// 1 / fast_pow(x, -y), a y of 2^31 or more (or NaN) the exact std::pow.
#ifndef SEGMENTATION_POWER_FAST_POW_H_
#define SEGMENTATION_POWER_FAST_POW_H_

#include <bit>
#include <cmath>
#include <cstdint>

namespace common {

inline constexpr uint32_t kFastPowMagic = 1072632447u;  // 0x3FEF127F

// The factor fast_pow applies for an exponent's fractional part f.
inline double fast_pow_fraction_factor(double x, double f) {
  const uint32_t h = static_cast<uint32_t>(std::bit_cast<uint64_t>(x) >> 32);
  const int32_t t = static_cast<int32_t>(h - kFastPowMagic);
  double v = static_cast<double>(t) * f + static_cast<double>(kFastPowMagic);
  // Only a negative x near zero can push v past the int32 range.
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  const uint32_t upper = static_cast<uint32_t>(static_cast<int32_t>(v));
  return std::bit_cast<double>(static_cast<uint64_t>(upper) << 32);
}

inline double fast_pow(double x, double y) {
  constexpr double kLimit = 2147483648.0;  // 2^31
  if (!(y >= 0.0)) {
    if (y < 0.0 && y > -kLimit) return 1.0 / fast_pow(x, -y);
    return std::pow(x, y);
  }
  if (y >= kLimit) return std::pow(x, y);
  const int32_t e = static_cast<int32_t>(y);
  const double q = fast_pow_fraction_factor(x, y - e);
  double r = 1.0;
  double b = x;
  for (int32_t k = e; k != 0; k >>= 1) {
    if (k & 1) r *= b;
    b *= b;
  }
  return r * q;
}

}  // namespace common

#endif  // SEGMENTATION_POWER_FAST_POW_H_
