// Direct-correlation Gabor features.
#include "features/gabor_feature_extractor.h"

#include <cmath>
#include <optional>

#include "features/gabor_image_recreator.h"
#include "foundation/image/basic_image.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/moments.h"

namespace ocr {

// Turns a character image into a vector of filter magnitudes, and such a vector back into a
// picture. The constructor fills the bank once; compute_features and recreate_image both walk it
// in the same order, so a vector only fits an extractor built with the same settings. Extraction
// reduces the input to a binarised 64 x 64 image, correlates it with both kernels of each filter,
// then scales the vector as a whole.
GaborFeatureExtractor::GaborFeatureExtractor(int32_t stepSize, int32_t maxWavelength, int32_t minWavelength,
                                             int32_t nbAngles, double radius)
    : mapping_tables(std::make_shared<common::ImageStatsMappingTables>()),
      stepSize(stepSize),
      maxWavelength(maxWavelength),
      minWavelength(minWavelength),
      nbAngles(nbAngles),
      radius(radius) {
  build_filter_bank(filters, stepSize, maxWavelength, minWavelength, nbAngles, radius, 3.0);
}

// The index 64 y + x is the one for_each_window_pixel hands out, so both layouts must change
// together.
std::vector<int32_t> image_64_pixels(const common::Image& image) {
  std::vector<int32_t> pixels(kFilterImageSize);
  for (int32_t y = 0; y < kFilterImageSide; ++y) {
    for (int32_t x = 0; x < kFilterImageSide; ++x) {
      pixels[kFilterImageSide * y + x] = static_cast<int32_t>(image.get_pixel(x, y));
    }
  }
  return pixels;
}

void GaborFeatureExtractor::compute_features(const common::Image& image, std::vector<double>& features,
                                             uint8_t* window_flags) {
  std::optional<common::BasicImage> binarised;
  if (image.get_type() == common::kGreyImage) {
    binarised.emplace(image);
    binarised->binarize(128);
  }
  if (image.get_type() == common::kColourImage) throw kPlainRgbRefused;
  // The reference may point into the optional, which therefore has to outlive the last use of
  // source.
  const common::Image& source = binarised ? static_cast<const common::Image&>(*binarised) : image;

  common::Image64_64 normalized;
  common::normalize_to_64x64(source, normalized, mapping_tables, window_flags);
  normalized.binarize(128);
  const std::vector<int32_t> pixels = image_64_pixels(normalized);

  features.clear();
  for (const GaborFilter& filter : filters) {
    const double a = filter_response(filter, pixels, *filter.even_kernel);
    const double b = filter_response(filter, pixels, *filter.odd_kernel);
    features.push_back(std::hypot(a, b));
    if (filter.magnitude_only == 0) features.push_back(std::atan2(b, a));
  }
  double sum = 0.0;
  for (double v : features) sum += std::fabs(v);
  // An empty bank or all-zero responses skip the division by zero. Otherwise magnitudes 10 and 30
  // give the factor 2 * 50 / 40 = 2.5 and become 25 and 75.
  if (sum != 0.0) {
    const double factor = static_cast<double>(static_cast<int64_t>(features.size()) * 50) / sum;
    for (double& v : features) {
      v *= factor;
      if (v > 255.0) v = 255.0;
    }
  }
}

std::vector<std::shared_ptr<common::Image>> GaborFeatureExtractor::recreate_image(
    const std::vector<double>& features) {
  return recreate_gabor_image(filters, features, standard_recreation_settings());
}

}  // namespace ocr
