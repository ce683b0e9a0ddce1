// Rebuilding a character picture from Gabor features: the 64 x 64 image of
// doubles whose filter responses best match the features, found with the
// bounded minimiser, stretched onto 0..255.
//
// Error of an image x: for each filter with target t (magnitude m and
// phase p of the features, scaled by n * n * 25 for kernels of n rows) and
// response z = a + i b, (|z|^2 - |t|^2)^2 for a magnitude-only filter and
// |z - t|^2 otherwise, summed over the filters. The gradient is exact:
// 2 (2 Ke a + 2 Ko b) (|z|^2 - |t|^2) at each window pixel, respectively
// 2 Ke (a - t.re) + 2 Ko (b - t.im).
#ifndef FEATURES_GABOR_IMAGE_RECREATOR_H_
#define FEATURES_GABOR_IMAGE_RECREATOR_H_

#include <memory>
#include <utility>
#include <vector>

#include "features/gabor_filter_bank.h"
#include "features/logistic_function_fit.h"
#include "foundation/gabor/fitting.h"
#include "foundation/image/image.h"

namespace ocr {

class GaborImageRecreator : public common::Function {
 public:
  // One target (real, imaginary) per filter. Fewer targets than filters
  // throws kRecreatorTargetsError, a filter without kernels
  // kRecreationNoFilters.
  GaborImageRecreator(std::vector<std::pair<double, double>> targets, std::vector<GaborFilter> filters);

  // point: 4096 values, row by row; shorter points throw kFilterImageSizeError.
  double value(const std::vector<double>& point) const override;
  std::vector<double> gradient(const std::vector<double>& point) const override;

 private:
  std::vector<std::pair<double, double>> targets;
  std::vector<GaborFilter> filters;
};

// The settings recreate_image fits with: count 35, step 0.01 (2000
// iterations, 35 halvings, tolerances 0.01 and 0.001).
common::LogisticFitSettings standard_recreation_settings();

// The targets of a feature vector for a bank: per filter, m = the next
// feature, phase = the one after it unless the filter is magnitude-only.
// An empty bank throws kRecreationNoFilters; a vector shorter than the bank
// consumes throws kRecreationTooFewFeatures.
std::vector<std::pair<double, double>> recreation_targets(const std::vector<GaborFilter>& filters,
                                                          const std::vector<double>& features);

// Fits from a flat image of 100.0 inside (-100000, 100000) and returns one
// 64 x 64 grey image of the result (all 0 when the fit gives a flat image).
// The fit's failure (kFitNoConvergence) passes through.
std::vector<std::shared_ptr<common::Image>> recreate_gabor_image(const std::vector<GaborFilter>& filters,
                                                                 const std::vector<double>& features,
                                                                 const common::LogisticFitSettings& settings);

inline constexpr const char* kRecreatorTargetsError = "GaborImageRecreator : fewer targets than filters";
inline constexpr const char* kRecreationNoFilters = "recreate_image : the extractor has no filters";
inline constexpr const char* kRecreationTooFewFeatures =
    "recreate_image : the feature vector is shorter than the filters need";

}  // namespace ocr

#endif  // FEATURES_GABOR_IMAGE_RECREATOR_H_
