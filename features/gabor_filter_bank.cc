// Layout of the Gabor filter bank and the direct responses.
#include "features/gabor_filter_bank.h"

#include <algorithm>
#include <limits>
#include <string>

namespace ocr {

// Lays Gabor filters out over the 64 x 64 image and measures how strongly an image answers to one
// of them. build_filter_bank checks its settings before the loops start, then makes a cosine and a
// sine kernel per record. Both response functions take their positions from for_each_window_pixel,
// which clips at the image border; they differ in arithmetic, integers for the features and
// doubles for the fit.
void build_filter_bank(std::vector<GaborFilter>& bank, int32_t step, int32_t max_wavelength,
                       int32_t min_wavelength, int32_t nb_angles, double sigma, double nb_sigmas) {
  if (step <= 0 || min_wavelength < 0) throw std::string(kFilterBankSettingsError);
  // Written so that NaN is refused as well; a negative product gives empty
  // kernels, which is harmless.
  if (!(sigma * nb_sigmas < kMaxFilterKernelHalfSize + 1.0)) throw std::string(kFilterKernelSizeError);
  // Records gather here first, so an exception while kernels are being made leaves the caller's
  // bank untouched.
  std::vector<GaborFilter> added;
  for (int32_t x = step / 2; x < kFilterImageSide; x += step) {
    for (int32_t y = step / 2; y < kFilterImageSide; y += step) {
      // From 16 with a minimum of 4 this yields 16 and 8. With a minimum of 0 the halving ends at
      // 0, which fails the test before 1.0 / wavelength could divide by it.
      for (int32_t wavelength = max_wavelength; wavelength > min_wavelength; wavelength /= 2) {
        const double frequency = 1.0 / wavelength;
        double angle = 0.0;
        for (int32_t a = 0; a < nb_angles; ++a) {
          auto even = std::make_shared<common::GaborKernel>();
          auto odd = std::make_shared<common::GaborKernel>();
          common::make_gabor_kernel_cos(*even, sigma, frequency, angle, nb_sigmas);
          common::make_gabor_kernel_sin(*odd, sigma, frequency, angle, nb_sigmas);
          added.push_back(GaborFilter{static_cast<double>(x), static_cast<double>(y), std::move(even),
                                      std::move(odd), 1});
          angle = angle + 3.14159 / nb_angles;
        }
      }
    }
  }
  bank.insert(bank.end(), added.begin(), added.end());
}

int32_t filter_response(const GaborFilter& filter, const std::vector<int32_t>& image,
                        const common::GaborKernel& kernel) {
  if (image.size() < static_cast<size_t>(kFilterImageSize)) throw std::string(kFilterImageSizeError);
  __int128 sum = 0;
  for_each_window_pixel(filter, kernel, [&](int32_t r, int32_t c, int32_t index) {
    sum += static_cast<int64_t>(image[index]) * kernel[r][c];
  });
  // Clamping has to precede the cast, which could not represent a larger sum.
  sum = std::clamp<__int128>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<int32_t>(sum);
}

double filter_response_real(const GaborFilter& filter, const std::vector<double>& image,
                            const common::GaborKernel& kernel) {
  if (image.size() < static_cast<size_t>(kFilterImageSize)) throw std::string(kFilterImageSizeError);
  // Not saturated: a clamped response would go flat and stop agreeing with the gradient the
  // recreator derives from it.
  double sum = 0.0;
  for_each_window_pixel(filter, kernel, [&](int32_t r, int32_t c, int32_t index) {
    sum += image[index] * static_cast<double>(kernel[r][c]);
  });
  return sum;
}

}  // namespace ocr
