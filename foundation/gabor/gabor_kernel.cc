// Integer Gabor kernel builders and the bit-pattern exponential.
//
// Each kernel value is a handful of double operations, each rounded by itself;
// the order of the products below is the order the stored tables were made
// with, and this file is compiled without floating-point contraction.
#include "foundation/gabor/gabor_kernel.h"

#include <bit>
#include <cmath>
#include <string>

namespace common {
namespace {

// The upper word of the largest finite double's exponent field, 0x7FF00000:
// from there on the bit pattern would be an infinity or a NaN.
constexpr double kFastExpInfinityWord = 2146435072.0;

enum class Carrier { kCosine, kMinusSine };

// trunc of a double that is known to lie within the range of int32_t.
int32_t truncate_to_int32(double value) { return static_cast<int32_t>(value); }

// A kernel value: its magnitude is below 256 unless the arguments make it NaN
// (sigma 0 at the centre, a non-finite angle or frequency), which gives 0.
int32_t kernel_value(double value) { return std::isnan(value) ? 0 : truncate_to_int32(value); }

void make_gabor_kernel(GaborKernel& kernel, double sigma, double frequency, double angle,
                       double extent, Carrier carrier) {
  const double half = sigma * extent;
  if (std::isnan(half) || half > kMaxGaborKernelHalfSize || half < -kMaxGaborKernelHalfSize) {
    throw std::string(kGaborKernelSizeError);
  }
  const int32_t first = truncate_to_int32(-half);
  const int32_t last = truncate_to_int32(half);
  kernel.clear();
  if (last < first) return;
  const size_t n = static_cast<size_t>(last - first + 1);
  kernel.assign(n, std::vector<int32_t>(n, 0));

  const double sa = std::sin(angle) * frequency;
  const double ca = std::cos(angle) * frequency;
  const double s2 = sigma * sigma;
  for (int32_t y = first; y <= last; ++y) {
    std::vector<int32_t>& row = kernel[static_cast<size_t>(y - first)];
    const double yy = static_cast<double>(y * y) / s2;
    const double y_phase = y * ca;
    for (int32_t x = first; x <= last; ++x) {
      const double z = (static_cast<double>(x * x) / s2 + yy) * -0.5;
      if (z < -100.0) continue;  // the envelope is 0 there
      const double e = fast_exp(z);
      const double p = (x * sa + y_phase) * 6.283;
      const double carrier_value = carrier == Carrier::kCosine ? std::cos(p) : -std::sin(p);
      row[static_cast<size_t>(x - first)] = kernel_value((carrier_value * e) * 256.0);
    }
  }
}

}  // namespace

double fast_exp(double z) {
  if (std::isnan(z)) return z;
  if (z < -100.0) return 0.0;
  const double word = z * 1512775.0 + 1072632447.0;
  if (word >= kFastExpInfinityWord) return HUGE_VAL;
  const uint32_t upper = static_cast<uint32_t>(truncate_to_int32(word));
  return std::bit_cast<double>(static_cast<uint64_t>(upper) << 32);
}

void make_gabor_kernel_cos(GaborKernel& kernel, double sigma, double frequency, double angle,
                           double extent) {
  make_gabor_kernel(kernel, sigma, frequency, angle, extent, Carrier::kCosine);
}

void make_gabor_kernel_sin(GaborKernel& kernel, double sigma, double frequency, double angle,
                           double extent) {
  make_gabor_kernel(kernel, sigma, frequency, angle, extent, Carrier::kMinusSine);
}

}  // namespace common
