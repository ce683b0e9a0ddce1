// Error function of the image recreation and the recreation itself.
#include "features/gabor_image_recreator.h"

#include <cmath>
#include <string>

#include "foundation/image/basic_image.h"

namespace ocr {

// Recovers an image from features by minimising an error over its 4096 pixels.
// recreate_gabor_image turns the features into one complex target per filter, wraps targets and
// filters in a GaborImageRecreator and passes that to the fit as the function to minimise. value
// and gradient describe the same error, so a change to one formula needs the matching change in
// the other. The constructor checks the target count and the kernels up front, which lets both
// methods index and dereference without testing again.
GaborImageRecreator::GaborImageRecreator(std::vector<std::pair<double, double>> targets,
                                         std::vector<GaborFilter> filters)
    : targets(std::move(targets)), filters(std::move(filters)) {
  // The parameters share the members' names and have been moved from by now, so this-> is needed
  // to reach the filled vectors.
  if (this->targets.size() < this->filters.size()) throw std::string(kRecreatorTargetsError);
  for (const GaborFilter& filter : this->filters) {
    if (!filter.even_kernel || !filter.odd_kernel) throw std::string(kRecreationNoFilters);
  }
}

double GaborImageRecreator::value(const std::vector<double>& point) const {
  double total = 0.0;
  for (size_t f = 0; f < filters.size(); ++f) {
    const GaborFilter& filter = filters[f];
    const double tr = targets[f].first;
    const double ti = targets[f].second;
    const double a = filter_response_real(filter, point, *filter.even_kernel);
    const double b = filter_response_real(filter, point, *filter.odd_kernel);
    double e;
    if (filter.magnitude_only != 0) {
      const double z = std::hypot(a, b);
      const double t = std::hypot(tr, ti);
      // Only the squared magnitudes are compared, so the phase of the response is free. With a =
      // 3, b = 4 and the target (0, 4) the error is (25 - 16)^2 = 81.
      e = (z * z - t * t) * (z * z - t * t);
    } else {
      const double d = std::hypot(a - tr, b - ti);
      e = d * d;
    }
    total += e;
  }
  return total;
}

std::vector<double> GaborImageRecreator::gradient(const std::vector<double>& point) const {
  std::vector<double> total(point.size(), 0.0);
  for (size_t f = 0; f < filters.size(); ++f) {
    const GaborFilter& filter = filters[f];
    const common::GaborKernel& even = *filter.even_kernel;
    const common::GaborKernel& odd = *filter.odd_kernel;
    const double tr = targets[f].first;
    const double ti = targets[f].second;
    // These calls throw on a point shorter than 4096 values, before the loops below write to
    // total, which has the size of the point.
    const double a = filter_response_real(filter, point, even);
    const double b = filter_response_real(filter, point, odd);
    if (filter.magnitude_only != 0) {
      const double z = std::hypot(a, b);
      const double t = std::hypot(tr, ti);
      const double d = z * z - t * t;
      for_each_window_pixel(filter, even, [&](int32_t r, int32_t c, int32_t index) {
        const double ke = 2.0 * even[r][c];
        // The loop follows the even kernel's shape, so a position the odd kernel lacks counts as 0
        // instead of being read out of bounds.
        const double ko = (static_cast<size_t>(r) < odd.size() && static_cast<size_t>(c) < odd[r].size())
                              ? 2.0 * odd[r][c]
                              : 0.0;
        // Adding the bracket to itself supplies the factor 2 from the outer square. With a = 3, b
        // = 4, d = 9 and kernel values 1 (even) and 0 (odd) the pixel gets (6 + 6) * 9 = 108.
        total[index] += (ke * a + ko * b + (ke * a + ko * b)) * d;
      });
    } else {
      // Here the real and imaginary errors separate, so each kernel is walked over its own window.
      for_each_window_pixel(filter, even, [&](int32_t r, int32_t c, int32_t index) {
        total[index] += 2.0 * even[r][c] * (a - tr);
      });
      for_each_window_pixel(filter, odd, [&](int32_t r, int32_t c, int32_t index) {
        total[index] += 2.0 * odd[r][c] * (b - ti);
      });
    }
  }
  return total;
}

common::LogisticFitSettings standard_recreation_settings() {
  common::LogisticFitSettings settings;
  common::logistic_fit_params_init(settings, 35, 0.01);
  return settings;
}

std::vector<std::pair<double, double>> recreation_targets(const std::vector<GaborFilter>& filters,
                                                          const std::vector<double>& features) {
  if (filters.empty() || !filters[0].even_kernel) throw std::string(kRecreationNoFilters);
  const double n = static_cast<double>(filters[0].even_kernel->size());
  // The first filter's row count sets the scale for the whole bank: 13 rows give 169 * 25 = 4225.
  const double scale = n * n * 25.0;
  std::vector<std::pair<double, double>> targets;
  targets.reserve(filters.size());
  size_t p = 0;
  for (const GaborFilter& filter : filters) {
    const size_t needed = filter.magnitude_only == 0 ? 2 : 1;
    // Tested before either read, so the phase below is within the vector too.
    if (p + needed > features.size()) throw std::string(kRecreationTooFewFeatures);
    const double m = features[p];
    double phase = 0.0;
    if (filter.magnitude_only == 0) {
      ++p;
      phase = features[p];
    }
    // A magnitude-only filter keeps phase 0, which puts its target on the real axis: m = 2 at
    // scale 4225 gives (8450, 0).
    targets.emplace_back(std::cos(phase) * m * scale, scale * (std::sin(phase) * m));
    ++p;
  }
  return targets;
}

std::vector<std::shared_ptr<common::Image>> recreate_gabor_image(const std::vector<GaborFilter>& filters,
                                                                 const std::vector<double>& features,
                                                                 const common::LogisticFitSettings& settings) {
  const GaborImageRecreator recreator(recreation_targets(filters, features), filters);
  // The start must not be all zero: each response would then be 0, and with it the gradient of
  // every magnitude-only filter, leaving the fit no direction to move in.
  const std::vector<double> start(kFilterImageSize, 100.0);
  const FitBounds bounds(kFilterImageSize, {-100000.0, 100000.0});
  const std::vector<double> fitted = logistic_function_fit(settings, recreator, start, bounds);
  std::vector<std::shared_ptr<common::Image>> images;
  images.push_back(std::make_shared<common::BasicImage>(kFilterImageSide, kFilterImageSide, fitted));
  return images;
}

}  // namespace ocr
