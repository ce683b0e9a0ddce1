// Ink moments through the per-byte tables, and the moment normalisation.
#include "foundation/normalize/moments.h"

#include <cmath>

#include "foundation/image/basic_image.h"
#include "foundation/image/bit_rows.h"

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
  const int64_t first_bit = offset;
  const int64_t end_bit = offset + width;
  for (int64_t k = first_bit >> 3; k <= (end_bit - 1) >> 3; ++k) {
    const int lo = k == (first_bit >> 3) ? static_cast<int>(first_bit & 7) : 0;
    const int hi = k == ((end_bit - 1) >> 3) ? static_cast<int>(((end_bit - 1) & 7) + 1) : 8;
    const uint8_t byte = row[k] & internal::byte_span_mask(lo, hi);
    if (byte == 0) continue;
    const int64_t n = internal::kBitCounts[byte];
    int64_t s = 0;  // sums of the bit positions X = 8k + i within the row
    int64_t q = 0;
    if (k < ImageStatsMappingTables::kPositions) {
      s = tables.sum(static_cast<int32_t>(k), byte);
      q = tables.sum_of_squares(static_cast<int32_t>(k), byte);
    } else {
      for (int i = 0; i < 8; ++i) {
        if (byte & (0x80 >> i)) {
          const int64_t x = 8 * k + i;
          s += x;
          q += x * x;
        }
      }
    }
    // x = X - offset.
    sums.count += n;
    sums.sum += s - offset * n;
    sums.sum_of_squares += q - 2 * offset * s + offset * offset * n;
  }
  return sums;
}

}  // namespace

void compute_ink_moments(const Image& image, double& mean_x, double& mean_y, double& sigma_x,
                         double& sigma_y,
                         const std::shared_ptr<const ImageStatsMappingTables>& tables) {
  mean_x = mean_y = sigma_x = sigma_y = 0.0;
  if (image.get_type() != kBilevelImage || image.get_width() <= 0 || image.get_height() <= 0) {
    return;
  }
  std::shared_ptr<const ImageStatsMappingTables> own;
  if (!tables) own = std::make_shared<ImageStatsMappingTables>();
  const ImageStatsMappingTables& lookup = tables ? *tables : *own;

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
  const GreyLevelImage grey(image);
  Image64_64 local(grey, x0, x1, y0, y1);
  target.swap_contents(local);
  return {sigma_x, sigma_y};
}

}  // namespace common
