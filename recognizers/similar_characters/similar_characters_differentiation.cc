// Lookup, zoom, weighted distance and nearest prototype of the table of
// look-alike characters, and its loading.
#include "recognizers/similar_characters/similar_characters_differentiation.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "features/logistic_function_fit.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "recognizers/similar_characters/similar_characters_records.h"
#include "serialization/resource_loading.h"

namespace ocr {

// Measures how far a zone's features lie from stored prototypes, picks the nearest one, and cuts
// the zone out of the character image. The distance is a weighted sum of squares without a root,
// so it serves for ranking and for the bound, not as a length. A caller zooms first, extracts
// features from the copy, and then searches the prototypes with them.
double WeightedSingleCharacterProperties::distance(const std::vector<double>& x) const {
  if (average_.size() != x.size()) {
    std::cout << "averigeSize = " << average_.size() << " , otherSize = " << x.size() << std::endl;
  }
  // Only what all three vectors hold is compared.
  const size_t n = std::min({average_.size(), weights_.size(), x.size()});
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // The weight is applied before squaring: an average of 3, a feature of 1 and a weight of 0.5
    // add 1 to the sum, not 2.
    const double d = (average_[i] - x[i]) * weights_[i];
    sum += d * d;
    if (std::isnan(sum)) {
      std::cout << "weights_[" << i << "] = " << weights_[i] << '\n'
                << "average_[" << i << "] = " << average_[i] << '\n'
                << "otherAverage[i] = " << x[i] << '\n';
    }
  }
  return sum;
}

const WeightedSingleCharacterProperties* AccurateElementList::find_nearest(const std::vector<double>& x) const {
  const WeightedSingleCharacterProperties* best = nullptr;
  double best_distance = 0.0;
  for (const auto& prototype : all_accurate_elems) {
    const double d = prototype.distance(x);
    // Written as a negated comparison so that a distance that is not a number is rejected too; d >
    // kBound would let it through.
    if (!(d <= kBound)) continue;
    if (best == nullptr || d < best_distance) {
      best = &prototype;
      best_distance = d;
    }
  }
  return best;
}

namespace {

// One axis of a zoom: [round(size x low), round(size x high)), at least one
// pixel and inside the image.
std::pair<int32_t, int32_t> zoom_span(int32_t size, double centre) {
  const double low = centre - 0.3 > 0.0 ? centre - 0.3 : 0.0;  // NaN gives 0 and 1
  // A centre of 0.5 on 100 pixels gives [20, 80); a centre of 0.1 is cut at the edge and gives [0,
  // 40).
  const double high = centre + 0.3 < 1.0 ? centre + 0.3 : 1.0;
  const double scale = static_cast<double>(size);
  auto start = static_cast<int64_t>(round_half_away_from_zero(low * scale));
  auto end = static_cast<int64_t>(round_half_away_from_zero(high * scale));
  start = std::clamp<int64_t>(start, 0, size);
  end = std::clamp<int64_t>(end, 0, size);
  // Keeps the window from being empty. A centre of 1.5 on 100 pixels puts both bounds at 100, and
  // the window becomes [99, 100).
  if (end - start < 1 && size > 0) {
    end = std::min<int64_t>(start + 1, size);
    start = end - 1;
  }
  return {static_cast<int32_t>(start), static_cast<int32_t>(end)};
}

}  // namespace

ZoomWindow zoom_window(int32_t width, int32_t height, const ZoomCentre& centre) {
  // A negative size is treated as 0, which keeps the clamp range valid and gives the empty span
  // [0, 0).
  const auto [x_min, x_max] = zoom_span(std::max(width, 0), centre.x);
  const auto [y_min, y_max] = zoom_span(std::max(height, 0), centre.y);
  return ZoomWindow{x_min, x_max, y_min, y_max};
}

std::shared_ptr<common::Image> SimilarCharactersDifferentiation::zoom_image(const common::Image& image,
                                                                           const ZoomCentre& centre) {
  const ZoomWindow w = zoom_window(image.get_width(), image.get_height(), centre);
  const common::BoxedImage view(image, w.x_max, w.y_max, w.x_min, w.y_min);
  return std::make_shared<common::BasicImage>(view);
}

void SimilarCharactersDifferentiation::load(const std::filesystem::path& path) {
  try {
    common::load_object_from_file(*this, kRootName, path);
  } catch (...) {
    // Entries read before the failure are dropped, then the same exception goes on to the caller.
    list_confusing_chars.release();
    throw;
  }
}

}  // namespace ocr
