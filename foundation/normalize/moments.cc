// Ink moments through the per-byte tables, and the moment normalisation.
//
// The normalisation writes straight into the caller's 64 x 64 image when it
// holds its buffer, so a character costs no allocation; otherwise (a target
// changed through its base, a source read from the target itself, a colour
// source) the grey copy is resampled into a new image that is handed over.
#include "foundation/normalize/moments.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/basic_image.h"
#include "foundation/image/bit_rows.h"
#include "foundation/normalize/window_resampling.h"

namespace common {
namespace {

struct RowSums {
  int64_t count = 0;
  int64_t sum = 0;
  int64_t sum_of_squares = 0;
};

// Sums over the black pixels of one row; x counted from the image's column
// 0, which lies `offset` bits into the row.
RowSums row_sums(const uint8_t* row, int64_t offset, int64_t width,
                 const ImageStatsMappingTables& tables) {
  RowSums sums;
  const int64_t first_byte = offset >> 3;
  const int64_t last_byte = (offset + width - 1) >> 3;
  // Only the first and last bytes hold bits outside the image's columns.
  const uint8_t first_mask = internal::byte_span_mask(static_cast<int>(offset & 7), 8);
  const uint8_t last_mask =
      internal::byte_span_mask(0, static_cast<int>(((offset + width - 1) & 7) + 1));
  // Sums of the bit positions X = 8k + i within the row; x = X - offset.
  int64_t n = 0, sx = 0, sxx = 0;
  for (int64_t k = first_byte; k <= last_byte; ++k) {
    uint8_t byte = row[k];
    if (k == first_byte) byte &= first_mask;
    if (k == last_byte) byte &= last_mask;
    if (byte == 0) continue;
    n += internal::kBitCounts[byte];
    if (k < ImageStatsMappingTables::kPositions) {
      sx += tables.sum(static_cast<int32_t>(k), byte);
      sxx += tables.sum_of_squares(static_cast<int32_t>(k), byte);
      continue;
    }
    for (int i = 0; i < 8; ++i) {
      if (byte & (0x80 >> i)) {
        const int64_t x = 8 * k + i;
        sx += x;
        sxx += x * x;
      }
    }
  }
  sums.count = n;
  sums.sum = sx - offset * n;
  sums.sum_of_squares = sxx - 2 * offset * sx + offset * offset * n;
  return sums;
}

// The tables for callers that pass none: built once, on first use.
const ImageStatsMappingTables& default_tables() {
  static const ImageStatsMappingTables tables;
  return tables;
}

// True when the bytes the resampling reads of the image may lie in the
// buffer (or when that cannot be told).
bool reads_from(const Image& image, const uint8_t* buffer, size_t size) {
  const int32_t height = image.get_height();
  const int32_t width = image.get_width();
  if (height <= 0 || width <= 0) return false;
  const uint8_t* first = image.get_row(0);
  const uint8_t* last = image.get_row(height - 1);
  if (first == nullptr || last == nullptr) return true;
  const int64_t row_bytes = image.get_type() == kBilevelImage
                                ? (static_cast<int64_t>(image.get_first_bit_offset()) + width + 7) / 8
                                : width;
  const uintptr_t low = std::min(reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last));
  const uintptr_t high = std::max(reinterpret_cast<uintptr_t>(first), reinterpret_cast<uintptr_t>(last)) +
                         static_cast<uintptr_t>(row_bytes);
  const uintptr_t begin = reinterpret_cast<uintptr_t>(buffer);
  return low < begin + size && high > begin;
}

// True when the target can take the pixels in place: it holds its own
// buffer and the fixed geometry, and the source is not read from it.
bool fills_in_place(const Image& image, const Image64_64& target) {
  constexpr int32_t kSide = Image64_64::kSide;
  const int32_t type = image.get_type();
  return (type == kBilevelImage || type == kGreyImage) && target.owns_buffer() &&
         target.get_data() != nullptr && target.get_buffer_size() == kSide * kSide &&
         target.get_height() == kSide && target.get_width() == kSide &&
         target.get_bytes_per_row() == kSide && target.get_type() == kGreyImage &&
         target.get_x_resolution() == 300 && target.get_y_resolution() == 300 &&
         !reads_from(image, target.get_data(), kSide * kSide);
}

}  // namespace

void compute_ink_moments(const Image& image, double& mean_x, double& mean_y, double& sigma_x,
                         double& sigma_y,
                         const std::shared_ptr<const ImageStatsMappingTables>& tables) {
  mean_x = mean_y = sigma_x = sigma_y = 0.0;
  if (image.get_type() != kBilevelImage || image.get_width() <= 0 || image.get_height() <= 0) {
    return;
  }
  const ImageStatsMappingTables& lookup = tables ? *tables : default_tables();

  const int64_t offset = image.get_first_bit_offset();
  int64_t n = 0, sx = 0, sxx = 0, sy = 0, syy = 0;
  for (int32_t y = 0; y < image.get_height(); ++y) {
    const uint8_t* row = image.get_row(y);
    if (row == nullptr) continue;
    const RowSums sums = row_sums(row, offset, image.get_width(), lookup);
    n += sums.count;
    sx += sums.sum;
    sxx += sums.sum_of_squares;
    sy += static_cast<int64_t>(y) * sums.count;
    syy += static_cast<int64_t>(y) * y * sums.count;
  }
  if (n <= 0) return;
  const double count = static_cast<double>(n);
  const double var_x = (static_cast<double>(sxx) - static_cast<double>(sx) * sx / count) / count;
  const double var_y = (static_cast<double>(syy) - static_cast<double>(sy) * sy / count) / count;
  if (var_x < 0.0 || var_y < 0.0) return;
  mean_x = sx / count;
  mean_y = sy / count;
  sigma_x = std::sqrt(var_x) + 0.25;
  sigma_y = std::sqrt(var_y) + 0.25;
}

std::pair<double, double> normalize_to_64x64(
    const Image& image, Image64_64& target,
    const std::shared_ptr<const ImageStatsMappingTables>& tables, uint8_t* border_flags) {
  double mean_x = 0.0, mean_y = 0.0, sigma_x = 0.0, sigma_y = 0.0;
  compute_ink_moments(image, mean_x, mean_y, sigma_x, sigma_y, tables);
  if (sigma_x > sigma_y) {
    sigma_y = std::sqrt(sigma_x * sigma_y);
  } else if (sigma_y > sigma_x) {
    sigma_x = std::sqrt(sigma_x * sigma_y);
  }
  const double x0 = mean_x - 2.25 * sigma_x + 0.5;
  const double x1 = mean_x + 2.25 * sigma_x + 0.5;
  const double y0 = mean_y - 2.25 * sigma_y + 0.5;
  const double y1 = mean_y + 2.25 * sigma_y + 0.5;
  if (border_flags != nullptr) {
    // (int) x1 < width - 1, compared without the conversion.
    if (std::trunc(x1) < image.get_width() - 1.0) border_flags[0] = 1;
    if (std::trunc(y1) < image.get_height() - 1.0) border_flags[1] = 1;
  }
  if (fills_in_place(image, target)) {
    // Read as the grey copy would be: black 0, white 255, a grey image's
    // padding up to its stride 0.
    internal::resample_window(image, internal::GreyRowEnd::kBlackToStride, x0, x1, y0, y1,
                              target.get_data());
  } else {
    const GreyLevelImage grey(image);
    Image64_64 local(grey, x0, x1, y0, y1);
    target.swap_contents(local);
  }
  return {sigma_x, sigma_y};
}

}  // namespace common
