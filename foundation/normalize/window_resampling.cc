// The fixed-point window resampling of 64 x 64 character images.
#include "foundation/normalize/window_resampling.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "foundation/image/basic_image.h"

namespace common::internal {
namespace {

constexpr int32_t kSide = 64;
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
uint32_t fraction_of(double position, int32_t index) {
  const double fraction = position - 64.0 * index;
  if (!(fraction >= 0.0)) return 0;
  return fraction >= 63.0 ? 63 : static_cast<uint32_t>(fraction);
}

struct Columns {
  int32_t index[kSide];
  uint32_t fraction[kSide];
};

Columns column_weights(double x_min, double x_max) {
  Columns columns;
  const double step = x_max - x_min - 1.0;
  for (int32_t i = 0; i < kSide; ++i) {
    const double position = 64.0 * x_min + (i + 0.5) * step;
    columns.index[i] = source_index(position);
    columns.fraction[i] = fraction_of(position, columns.index[i]);
  }
  return columns;
}

// Where the left (index[i]) and right (index[i] + 1) samples of each target
// column fall in a source row, settled once per image: the byte each reads
// and, for a bilevel row, the bit that counts; for a grey row, the bits of
// the byte that count and what is or'ed in (0 for padding, 255 outside).
struct Taps {
  int32_t at[kSide];
  uint8_t keep[kSide];
  uint8_t fill[kSide];
};

// One source row blended horizontally at the 64 target columns:
// blended[i] = (64 - fx) S(index[i], y) + fx S(index[i] + 1, y), at most
// 64 x 255, so 16 bits hold it.
class RowBlender {
 public:
  RowBlender(const Image& source, GreyRowEnd row_end, const Columns& columns) : source_(source) {
    const int64_t width = std::max(source.get_width(), 0);
    const int64_t stride = std::max(source.get_bytes_per_row(), 0);
    bilevel_ = source.get_type() == kBilevelImage;
    int64_t data_end = width;  // columns read from the row
    int64_t pad_end = width;   // columns below this that are not read are 0
    if (!bilevel_ && row_end == GreyRowEnd::kPixelsToStride) data_end = pad_end = stride;
    if (!bilevel_ && row_end == GreyRowEnd::kBlackToStride) pad_end = std::max(stride, width);
    const int64_t offset = bilevel_ ? source.get_first_bit_offset() : 0;
    // A row the source cannot give (a buffer released) reads as the grey
    // form would have it: a buffer read as it stands gives nothing (white);
    // a copy has 0 bytes there, and so has the grey form of a bilevel image
    // when it is expanded in place (a BasicImage), not from a compact copy.
    missing_row_is_zero_ = bilevel_ ? dynamic_cast<const BasicImage*>(&source) != nullptr
                                    : row_end != GreyRowEnd::kPixelsToStride;
    for (int32_t i = 0; i < kSide; ++i) {
      right_weight_[i] = static_cast<uint16_t>(columns.fraction[i]);
      left_weight_[i] = static_cast<uint16_t>(64 - columns.fraction[i]);
      for (Taps* taps : {&left_, &right_}) {
        const int64_t x = static_cast<int64_t>(columns.index[i]) + (taps == &right_ ? 1 : 0);
        const bool pixel = x >= 0 && x < data_end;
        const int64_t bit = pixel ? x + offset : 0;
        // A clear bilevel mask reads white, like a clear bit.
        taps->at[i] = static_cast<int32_t>(bilevel_ ? bit >> 3 : bit);
        taps->keep[i] = !pixel ? 0 : bilevel_ ? static_cast<uint8_t>(0x80u >> (bit & 7)) : kWhite;
        taps->fill[i] = pixel || (x >= 0 && x < pad_end) ? 0 : kWhite;
      }
    }
  }

  int32_t height() const { return source_.get_height(); }

  void blend(int32_t y, uint16_t* __restrict blended) const {
    const uint8_t* row = (y >= 0 && y < height()) ? source_.get_row(y) : nullptr;
    uint8_t left[kSide];
    uint8_t right[kSide];
    if (row == nullptr) {
      // Outside the source every sample is white; a row the source cannot
      // give is 0 up to the end of its padding, or white.
      const bool zero = y >= 0 && y < height() && missing_row_is_zero_;
      for (int32_t i = 0; i < kSide; ++i) {
        left[i] = zero ? left_.fill[i] : kWhite;
        right[i] = zero ? right_.fill[i] : kWhite;
      }
    } else if (bilevel_) {
      for (int32_t i = 0; i < kSide; ++i) {
        left[i] = (row[left_.at[i]] & left_.keep[i]) != 0 ? 0 : kWhite;
        right[i] = (row[right_.at[i]] & right_.keep[i]) != 0 ? 0 : kWhite;
      }
    } else {
      for (int32_t i = 0; i < kSide; ++i) {
        left[i] = (row[left_.at[i]] & left_.keep[i]) | left_.fill[i];
        right[i] = (row[right_.at[i]] & right_.keep[i]) | right_.fill[i];
      }
    }
    for (int32_t i = 0; i < kSide; ++i) {
      blended[i] = static_cast<uint16_t>(left_weight_[i] * left[i] + right_weight_[i] * right[i]);
    }
  }

 private:
  const Image& source_;
  bool bilevel_ = false;
  bool missing_row_is_zero_ = false;
  Taps left_;
  Taps right_;
  uint16_t left_weight_[kSide];   // 64 - fx
  uint16_t right_weight_[kSide];  // fx
};

}  // namespace

void resample_window(const Image& source, GreyRowEnd row_end, double x_min, double x_max,
                     double y_min, double y_max, uint8_t* out) {
  const Columns columns = column_weights(x_min, x_max);
  const RowBlender blender(source, row_end, columns);
  // The two source rows blended last, with their row numbers.
  uint16_t blended[2][kSide];  // at most 64 x 255
  int32_t blended_row[2] = {INT32_MIN, INT32_MIN};
  // The slot holding source row y, blending it into the slot that does not
  // hold `keep` when neither has it.
  auto slot_of = [&](int32_t y, int32_t keep) -> int {
    if (blended_row[0] == y) return 0;
    if (blended_row[1] == y) return 1;
    const int slot = blended_row[0] == keep ? 1 : 0;
    blender.blend(y, blended[slot]);
    blended_row[slot] = y;
    return slot;
  };

  const int32_t height = blender.height();
  const double step_y = y_max - y_min - 1.0;
  double position_y = 64.0 * y_min + 0.5 * step_y;
  for (int32_t j = 0; j < kSide; ++j, position_y += step_y) {
    uint8_t* __restrict target = out + j * kSide;
    const int32_t iy = source_index(position_y);
    if (iy < -1 || iy >= height) {  // both rows outside the source
      std::memset(target, kWhite, kSide);
      continue;
    }
    const uint32_t fy = fraction_of(position_y, iy);
    const uint32_t gy = 64 - fy;
    const uint16_t* __restrict top = blended[slot_of(iy, iy + 1)];
    const uint16_t* __restrict bottom = blended[slot_of(iy + 1, iy)];
    // Every term is non-negative and the sum below 2^20: the division by
    // 4096 is a shift, and the result a byte.
    for (int32_t i = 0; i < kSide; ++i) {
      target[i] = static_cast<uint8_t>((top[i] * gy + bottom[i] * fy) >> 12);
    }
  }
}

}  // namespace common::internal
