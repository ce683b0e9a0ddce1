// Integer Gabor kernels: a cosine (even) or minus-sine (odd) carrier under a
// Gaussian envelope, scaled by 256 and truncated, so that the feature
// extractors can correlate in integer arithmetic.
//
// The envelope is not exp() but fast_exp, the bit-pattern approximation that
// writes a scaled and shifted exponent straight into the upper word of a
// double (Schraudolph). Every value of every kernel, and hence every stored
// table of the extractors, depends on that approximation, on the phase factor
// 6.283 and on truncation toward zero; change none of them.
#ifndef FOUNDATION_GABOR_GABOR_KERNEL_H_
#define FOUNDATION_GABOR_GABOR_KERNEL_H_

#include <cstdint>
#include <vector>

namespace common {

// A square kernel: n rows of n values. Element [i][j] is the filter value at
// row offset i - h and column offset j - h from the centre, n = 2h + 1.
using GaborKernel = std::vector<std::vector<int32_t>>;

// Approximation of exp(z). Below -100.0 the result is 0.0; otherwise it is the
// double whose upper 32 bits are trunc(z * 1512775.0 + 1072632447.0) and whose
// lower 32 bits are 0, so fast_exp(0.0) is 0.9710078239440918, not 1.
// Where the approximation leaves the range of doubles (z above about 709.78)
// the result is +infinity; a NaN argument gives NaN.
double fast_exp(double z);

// Refill kernel with the even filter: for row offset y and column offset x
// from -h to h, h = trunc(sigma * extent),
//   z = ((x*x) / sigma^2 + (y*y) / sigma^2) * -0.5     (squares as integers)
//   p = (x * sin(angle) * frequency + y * cos(angle) * frequency) * 6.283
//   K = trunc(cos(p) * fast_exp(z) * 256.0)
// The previous content of kernel is discarded. A negative sigma * extent whose
// magnitude is 1 or more gives an empty kernel (there is no index from -h to
// h); a half size that is not a number or exceeds kMaxGaborKernelHalfSize is
// refused with the std::string kGaborKernelSizeError. A value that is not a
// number (sigma 0, a non-finite angle or frequency) is stored as 0.
void make_gabor_kernel_cos(GaborKernel& kernel, double sigma, double frequency, double angle,
                           double extent);

// The same with the odd filter, K = trunc(-sin(p) * fast_exp(z) * 256.0).
void make_gabor_kernel_sin(GaborKernel& kernel, double sigma, double frequency, double angle,
                           double extent);

inline constexpr int32_t kMaxGaborKernelHalfSize = 4096;
inline constexpr const char* kGaborKernelSizeError =
    "Gabor kernel half size is not a number or is too large";

}  // namespace common

#endif  // FOUNDATION_GABOR_GABOR_KERNEL_H_
