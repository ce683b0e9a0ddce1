// The Gabor filter bank of the plain Gabor extractor: filter records laid
// over a 64 x 64 normalised character image, and the response of one filter
// read off such an image by direct correlation.
//
// Layout of a bank: window centres x = step / 2, step / 2 + step, ... below
// 64 (outer), the same for y (inner); per centre the wavelengths
// max_wavelength, halved by integer division while above min_wavelength;
// per wavelength nb_angles angles accumulated from 0.0 by steps of
// 3.14159 / nb_angles. Record index = ((x index * y count + y index) *
// wavelength count + wavelength index) * nb_angles + angle index.
// A response sums pixel(Y, X) * K[r][c] over the kernel window centred on
// the filter; window parts outside the image contribute nothing.
#ifndef FEATURES_GABOR_FILTER_BANK_H_
#define FEATURES_GABOR_FILTER_BANK_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/gabor/gabor_kernel.h"

namespace ocr {

inline constexpr int32_t kFilterImageSide = 64;
inline constexpr int32_t kFilterImageSize = kFilterImageSide * kFilterImageSide;

// One filter of a bank. Copies share the kernels.
struct GaborFilter {
  double x = 0.0;  // image column of the window centre
  double y = 0.0;  // image row of the window centre
  std::shared_ptr<const common::GaborKernel> even_kernel;  // cosine
  std::shared_ptr<const common::GaborKernel> odd_kernel;   // minus sine
  // 1: one feature, the magnitude; 0: the magnitude and the phase.
  uint8_t magnitude_only = 1;
};

// Appends the bank's records to bank. A step of 0 or less, or a minimum
// wavelength below 0, would never end the layout loops and is refused with
// the std::string kFilterBankSettingsError (bank unchanged). Kernels whose
// half size trunc(sigma * nb_sigmas) exceeds kMaxFilterKernelHalfSize are
// more than twice as wide as the image, so their outer parts never touch
// it, and a bank of them would take memory by the gigabyte; they are
// refused with kFilterKernelSizeError (bank unchanged).
void build_filter_bank(std::vector<GaborFilter>& bank, int32_t step, int32_t max_wavelength,
                       int32_t min_wavelength, int32_t nb_angles, double sigma, double nb_sigmas);

// Response of one kernel of the filter over a 64 x 64 image, row by row
// (index 64 y + x). Summed exactly (128 bits) and saturated to the 32-bit range. An
// image of fewer than 4096 values throws kFilterImageSizeError.
int32_t filter_response(const GaborFilter& filter, const std::vector<int32_t>& image,
                        const common::GaborKernel& kernel);
// The same over an image of doubles.
double filter_response_real(const GaborFilter& filter, const std::vector<double>& image,
                            const common::GaborKernel& kernel);

inline constexpr const char* kFilterBankSettingsError =
    "build_filter_bank : the step must be above 0 and the minimum wavelength at least 0";
inline constexpr int32_t kMaxFilterKernelHalfSize = kFilterImageSide;
inline constexpr const char* kFilterKernelSizeError =
    "build_filter_bank : the kernel half size trunc(sigma * nb_sigmas) must not exceed 64";
inline constexpr const char* kFilterImageSizeError =
    "filter_response : the image must hold 64 x 64 values";

// Visits the image positions of the kernel window of a filter: fn(r, c,
// image index) for each kernel row r and column c whose image position lies
// inside the 64 x 64 image. The width is that of the kernel's first row;
// shorter rows are read only as far as they go.
template <class Fn>
void for_each_window_pixel(const GaborFilter& filter, const common::GaborKernel& kernel, Fn&& fn) {
  const int32_t rows = static_cast<int32_t>(kernel.size());
  if (rows == 0) return;
  const int32_t width = static_cast<int32_t>(kernel[0].size());
  const int32_t hy = rows / 2;
  const int32_t hx = width / 2;
  for (int32_t r = 0; r < rows; ++r) {
    const double ry = filter.y - hy + r;
    if (!(ry > -1.0 && ry < kFilterImageSide)) continue;  // trunc() must land in 0..63
    const int32_t Y = static_cast<int32_t>(ry);
    const int32_t row_width = std::min<int32_t>(width, static_cast<int32_t>(kernel[r].size()));
    for (int32_t c = 0; c < row_width; ++c) {
      const double cx = filter.x - hx + c;
      if (!(cx > -1.0 && cx < kFilterImageSide)) continue;
      const int32_t X = static_cast<int32_t>(cx);
      fn(r, c, kFilterImageSide * Y + X);
    }
  }
}

}  // namespace ocr

#endif  // FEATURES_GABOR_FILTER_BANK_H_
