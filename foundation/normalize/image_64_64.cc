// The 64 x 64 character image and its fixed-point window resampling.
#include "foundation/normalize/image_64_64.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace common {
namespace {

constexpr int32_t kSide = Image64_64::kSide;
constexpr uint8_t kWhite = 255;

// floor(position / 64) for a position in sixty-fourths, kept far enough
// inside the int range that every index near it stays representable;
// positions that far out only ever sample white.
int32_t source_index(double position) {
  constexpr double kLimit = 1.0e9;
  double index = std::floor(position / 64.0);
  if (!(index > -kLimit)) index = -kLimit;  // also NaN
  if (index > kLimit) index = kLimit;
  return static_cast<int32_t>(index);
}

// Fraction in sixty-fourths (0..63) of a position whose index is `index`.
int32_t fraction_of(double position, int32_t index) {
  const double fraction = position - 64.0 * index;
  if (!(fraction >= 0.0)) return 0;
  return fraction >= 63.0 ? 63 : static_cast<int32_t>(fraction);
}

struct ColumnWeights {
  int32_t index[kSide];
  int32_t fraction[kSide];
};

ColumnWeights column_weights(double x_min, double x_max) {
  ColumnWeights weights;
  const double step = x_max - x_min - 1.0;
  for (int32_t i = 0; i < kSide; ++i) {
    const double position = 64.0 * x_min + (i + 0.5) * step;
    weights.index[i] = source_index(position);
    weights.fraction[i] = fraction_of(position, weights.index[i]);
  }
  return weights;
}

// The grey form of the source that the resampling reads bytes from: the
// source itself when it is a grey BasicImage, otherwise a copy.
const BasicImage& grey_source(const Image& source, std::unique_ptr<BasicImage>& holder) {
  const int32_t type = source.get_type();
  if (type != kGreyImage && type != kBilevelImage) {
    throw "Image format not managed yet in 64 x 64 images";
  }
  const auto* basic = dynamic_cast<const BasicImage*>(&source);
  if (type == kGreyImage && basic != nullptr) return *basic;
  if (type == kGreyImage) {
    holder = std::make_unique<BasicImage>(source);
    return *holder;
  }
  std::unique_ptr<BasicImage> compact;
  if (basic == nullptr) {
    compact = std::make_unique<BasicImage>(source);
    basic = compact.get();
  }
  holder = std::make_unique<BasicImage>();
  holder->expand_bilevel_to_grey(*basic);
  return *holder;
}

inline uint32_t sample(const uint8_t* row, int32_t x, int32_t row_bytes) {
  return (x >= 0 && x < row_bytes) ? row[x] : kWhite;
}

}  // namespace

Image64_64::Image64_64() try : BasicImage(kSide, kSide, kGreyImage, 300, 300) {
} catch (const char*) {
  throw "error while copy-constructing image, could not allocate enough memory";
}

Image64_64::Image64_64(const Image& source, double x_min, double x_max, double y_min,
                       double y_max)
    : Image64_64() {
  std::unique_ptr<BasicImage> holder;
  const BasicImage& grey = grey_source(source, holder);
  const int32_t row_bytes = grey.get_bytes_per_row();
  const int32_t height = grey.get_height();
  const uint8_t* data = grey.get_data();
  const ColumnWeights columns = column_weights(x_min, x_max);
  // Stands in for every source row outside the image.
  std::vector<uint8_t> white_row;

  const double step_y = y_max - y_min - 1.0;
  double position_y = 64.0 * y_min + 0.5 * step_y;
  for (int32_t j = 0; j < kSide; ++j, position_y += step_y) {
    uint8_t* target = get_data() + j * kSide;
    const int32_t iy = source_index(position_y);
    if (iy < -1 || iy >= height || data == nullptr) {
      std::memset(target, kWhite, kSide);
      continue;
    }
    const uint32_t fy = static_cast<uint32_t>(fraction_of(position_y, iy));
    const uint32_t gy = 64 - fy;
    auto row_at = [&](int32_t y) -> const uint8_t* {
      if (y >= 0 && y < height) return data + static_cast<int64_t>(y) * row_bytes;
      if (white_row.empty()) white_row.assign(static_cast<size_t>(std::max(row_bytes, 1)), kWhite);
      return white_row.data();
    };
    const uint8_t* upper = row_at(iy);
    const uint8_t* lower = row_at(iy + 1);
    for (int32_t i = 0; i < kSide; ++i) {
      const int32_t ix = columns.index[i];
      const uint32_t fx = static_cast<uint32_t>(columns.fraction[i]);
      const uint32_t gx = 64 - fx;
      const uint32_t top = gx * sample(upper, ix, row_bytes) + fx * sample(upper, ix + 1, row_bytes);
      const uint32_t bottom =
          gx * sample(lower, ix, row_bytes) + fx * sample(lower, ix + 1, row_bytes);
      target[i] = static_cast<uint8_t>((top * gy + bottom * fy) >> 12);
    }
  }
}

Image64_64::~Image64_64() = default;

void Image64_64::Swap(Image&) { throw "can not swap BasicImage and Image64_64"; }

void Image64_64::binarize(uint8_t threshold) {
  uint8_t* pixels = get_data();
  for (int32_t k = 0; k < kSide * kSide; ++k) pixels[k] = pixels[k] < threshold ? 0 : kWhite;
}

void Image64_64::resize_as(const Image& model) {
  if (model.get_height() != kSide || model.get_width() != kSide ||
      model.get_type() != kGreyImage) {
    throw "can not resize Image64_64";
  }
}

void Image64_64::resize(int32_t a, int32_t b, int32_t type) {
  if (a != kSide || b != kSide || type != kGreyImage) throw "can not resize Image64_64";
}

void Image64_64::swap_contents(Image64_64& other) { BasicImage::Swap(other); }

}  // namespace common
