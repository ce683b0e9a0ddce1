// Width rescaling of bilevel images and the separable cubic resampling.
#include "foundation/normalize/rescale.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/bit_rows.h"
#include "foundation/image/boxed_image.h"

namespace common {
namespace {

constexpr int32_t kWhite = 255;

void require_grey(const Image& image) {
  if (image.get_type() != kGreyImage) throw "cubic resampling works on grey images only";
}

// The Catmull-Rom blend of four samples at t in [0, 1), truncated toward
// zero and clamped to a byte.
inline uint8_t catmull_rom(int32_t p0, int32_t p1, int32_t p2, int32_t p3, double t) {
  const double value = 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                              (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
  const int32_t v = static_cast<int32_t>(value);
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Sample positions of a pass: n targets spread from start to end - 1.
double pass_scale(double start, double end, int32_t n) {
  return n > 1 ? (end - start - 1.0) / (n - 1) : 0.0;
}

// Keeps a position within [-3, length + 2]: beyond that every one of the
// four samples is outside the source and the blend is white whatever t is.
double clamp_position(double x, int32_t length) {
  if (!(x >= -3.0)) return -3.0;  // also NaN
  return std::min(x, length + 2.0);
}

// One cubic sample along a line of `length` pixels reached with `stride`.
inline uint8_t cubic_sample(const uint8_t* line, int64_t stride, int32_t length, double x) {
  x = clamp_position(x, length);
  const double floor_x = std::floor(x);
  const int32_t k = static_cast<int32_t>(floor_x);
  const double t = x - floor_x;
  if (k >= 1 && k + 2 <= length - 1) {
    const uint8_t* p = line + (k - 1) * stride;
    return catmull_rom(p[0], p[stride], p[2 * stride], p[3 * stride], t);
  }
  auto at = [&](int32_t i) -> int32_t {
    return (i >= 0 && i < length) ? line[i * stride] : kWhite;
  };
  return catmull_rom(at(k - 1), at(k), at(k + 1), at(k + 2), t);
}

}  // namespace

void rescale_width(const Image& source, BasicImage& target, int32_t new_width) {
  if (dynamic_cast<const BasicImage*>(&source) == nullptr &&
      dynamic_cast<const BoxedImage*>(&source) == nullptr) {
    throw "Can not cast input image to BasicImage or BoxedImage";
  }
  if (source.get_type() != kBilevelImage) throw "rescale_width works on bilevel images only";
  if (new_width < 0) throw "rescale_width needs a width of at least 0";
  const int32_t height = source.get_height();
  const int32_t width = source.get_width();
  target.reset(height, new_width, kBilevelImage, 300, 300);
  if (width <= 0 || new_width == 0) return;
  const double step = static_cast<double>(width) / new_width;
  const int32_t offset = source.get_first_bit_offset();
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = source.get_row(y);
    uint8_t* out = target.get_row(y);
    double x = 0.0;
    for (int32_t i = 0; i < new_width; ++i, x += step) {
      const int32_t k = std::min(static_cast<int32_t>(std::floor(x)), width - 1);
      const double f = x - k;
      const uint32_t a = get_bit(row, k, offset);
      bool black = a != 0;
      if (k + 1 < width) {
        const uint32_t b = get_bit(row, k + 1, offset);
        black = static_cast<int32_t>(a * (1.0 - f) + b * f) != 0;
      }
      internal::set_bit(out, i, black);
    }
  }
}

std::shared_ptr<BasicImage> rescale_image(const Image& source, int32_t new_width,
                                          int32_t new_height) {
  if (new_width < 0 || new_height < 0) throw "rescale_image needs a size of at least 0";
  if (source.get_type() == kBilevelImage) {
    const BasicImage compact(source);
    BasicImage grey;
    grey.expand_bilevel_to_grey(compact);
    std::shared_ptr<BasicImage> result = rescale_image(grey, new_width, new_height);
    result->binarize(128);
    return result;
  }
  if (source.get_type() != kGreyImage) throw "rescale_image works on bilevel and grey images only";
  auto result = std::make_shared<BasicImage>(new_height, new_width, kGreyImage,
                                             source.get_x_resolution(), source.get_y_resolution());
  BasicImage rows(source.get_height(), new_width, kGreyImage, source.get_x_resolution(),
                  source.get_y_resolution());
  resample_rows_cubic(source, rows, 0.0, source.get_width());
  resample_columns_cubic(rows, *result, 0.0, source.get_height());
  return result;
}

void resample_rows_cubic(const Image& source, Image& target, double start, double end) {
  require_grey(source);
  require_grey(target);
  if (target.get_height() != source.get_height()) throw "cubic row pass needs equal heights";
  const int32_t n = target.get_width();
  const double scale = pass_scale(start, end, n);
  for (int32_t y = 0; y < target.get_height(); ++y) {
    const uint8_t* line = source.get_row(y);
    uint8_t* out = target.get_row(y);
    for (int32_t i = 0; i < n; ++i) {
      out[i] = cubic_sample(line, 1, source.get_width(), i * scale + start);
    }
  }
}

void resample_columns_cubic(const Image& source, Image& target, double start, double end) {
  require_grey(source);
  require_grey(target);
  if (target.get_width() != source.get_width()) throw "cubic column pass needs equal widths";
  const int32_t n = target.get_height();
  const double scale = pass_scale(start, end, n);
  if (source.get_height() <= 0) {
    for (int32_t j = 0; j < n; ++j) std::fill_n(target.get_row(j), target.get_width(), kWhite);
    return;
  }
  const uint8_t* column = source.get_row(0);
  const int64_t stride = source.get_bytes_per_row();
  for (int32_t j = 0; j < n; ++j) {
    uint8_t* out = target.get_row(j);
    const double y = j * scale + start;
    for (int32_t x = 0; x < target.get_width(); ++x) {
      out[x] = cubic_sample(column + x, stride, source.get_height(), y);
    }
  }
}

}  // namespace common
