// The search for the best row or column at which to cut a blob image.
//
// Each candidate cut between line k and line k + 1 (rows for find_cut_row,
// columns for find_cut_column) is measured: bilevel blobs by the number of
// places where both lines are black (fewer is better), grey blobs by the sum
// of the brighter of the two pixels (more is better). Candidates are scanned
// from min(k0 + radius, size - 2) toward 0; ties go to the candidate nearer
// k0, and the scan stops at the first candidate at or below max(k0 - radius,
// 0) that is worse than the best so far, so it may run past the window as
// long as the measure keeps at least as good.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/image/bit_rows.h"
#include "foundation/image/image_algorithms.h"

namespace common {
namespace {

// Keeps the best candidate; returns false when the scan must stop.
struct CutSearch {
  int64_t target;
  int64_t low;
  bool smaller_is_better;
  int64_t best;
  int64_t best_measure;

  bool offer(int64_t k, int64_t measure) {
    const bool better = smaller_is_better ? measure < best_measure : measure > best_measure;
    if (better) {
      best = k;
      best_measure = measure;
    } else if (measure == best_measure) {
      if (std::llabs(k - target) < std::llabs(best - target)) best = k;
    } else if (k <= low) {
      return false;
    }
    return true;
  }
};

// Row pointers of an image, fetched once.
std::vector<const uint8_t*> rows_of(const Image& image) {
  std::vector<const uint8_t*> rows(static_cast<size_t>(std::max(image.get_height(), 0)));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = image.get_row(static_cast<int32_t>(y));
  return rows;
}

// Places where rows a and b are both black.
int64_t bilevel_row_pair(const uint8_t* a, const uint8_t* b, int64_t offset, int64_t width,
                         std::vector<uint8_t>& scratch) {
  if (a == nullptr || b == nullptr || width <= 0) return 0;
  scratch.assign(static_cast<size_t>(internal::bilevel_row_data_bytes(width)), 0);
  internal::combine_bits(scratch.data(), 0, a, offset, width, internal::BitOp::kCopy);
  internal::combine_bits(scratch.data(), 0, b, offset, width, internal::BitOp::kAnd);
  return internal::count_bits(scratch.data(), 0, width);
}

int64_t grey_row_pair(const uint8_t* a, const uint8_t* b, int64_t width) {
  if (a == nullptr || b == nullptr) return 0;
  int64_t sum = 0;
  for (int64_t x = 0; x < width; ++x) sum += std::max(a[x], b[x]);
  return sum;
}

int64_t bilevel_column_pair(const std::vector<const uint8_t*>& rows, int64_t offset, int64_t col) {
  int64_t count = 0;
  for (const uint8_t* row : rows) {
    if (row != nullptr && internal::get_bit(row, offset + col) && internal::get_bit(row, offset + col + 1)) {
      ++count;
    }
  }
  return count;
}

int64_t grey_column_pair(const std::vector<const uint8_t*>& rows, int64_t col) {
  int64_t sum = 0;
  for (const uint8_t* row : rows) {
    if (row != nullptr) sum += std::max(row[col], row[col + 1]);
  }
  return sum;
}

// The profile starts as the blob on white, in an image `rows_factor` times as
// high and `columns_factor` times as wide.
void start_profile(BasicImage& profile, const Image& blob, int32_t rows_factor, int32_t columns_factor) {
  const int64_t height = static_cast<int64_t>(blob.get_height()) * rows_factor;
  const int64_t width = static_cast<int64_t>(blob.get_width()) * columns_factor;
  if (height > INT32_MAX || width > INT32_MAX) throw std::string("cut profile too large");
  profile.reset(static_cast<int32_t>(height), static_cast<int32_t>(width), blob.get_type(),
                blob.get_x_resolution(), blob.get_y_resolution());
  profile.fill_white();
  paste_image(profile, blob, 0, 0);
}

}  // namespace

int32_t find_cut_row(const Image& blob, int32_t y, int32_t radius, BasicImage* profile) {
  const int32_t type = blob.get_type();
  const int64_t h = blob.get_height();
  const int64_t w = blob.get_width();
  if (profile != nullptr) start_profile(*profile, blob, 1, 2);
  if (type != kBilevelImage && type != kGreyImage) return y;
  const bool bilevel = type == kBilevelImage;
  CutSearch search{y, std::max<int64_t>(static_cast<int64_t>(y) - radius, 0), bilevel, y,
                   bilevel ? w + 1 : 0};
  const std::vector<const uint8_t*> rows = rows_of(blob);
  const int64_t offset = bilevel ? blob.get_first_bit_offset() : 0;
  std::vector<uint8_t> scratch;
  for (int64_t row = std::min<int64_t>(static_cast<int64_t>(y) + radius, h - 2); row >= 0; --row) {
    if (row + 1 >= h) continue;  // a window below the image
    const uint8_t* a = rows[static_cast<size_t>(row)];
    const uint8_t* b = rows[static_cast<size_t>(row + 1)];
    const int64_t measure = bilevel ? bilevel_row_pair(a, b, offset, w, scratch) : grey_row_pair(a, b, w);
    if (bilevel && profile != nullptr) draw_line(*profile, w, row, w + measure, row, 1);
    if (!search.offer(row, measure)) break;
  }
  return static_cast<int32_t>(search.best);
}

int32_t find_cut_column(const Image& blob, int32_t x, int32_t radius, BasicImage* profile) {
  const int32_t type = blob.get_type();
  const int64_t h = blob.get_height();
  const int64_t w = blob.get_width();
  if (profile != nullptr) start_profile(*profile, blob, 2, 1);
  if (type != kBilevelImage && type != kGreyImage) return x;
  const bool bilevel = type == kBilevelImage;
  CutSearch search{x, std::max<int64_t>(static_cast<int64_t>(x) - radius, 0), bilevel, x,
                   bilevel ? h + 1 : 0};
  const std::vector<const uint8_t*> rows = rows_of(blob);
  const int64_t offset = bilevel ? blob.get_first_bit_offset() : 0;
  auto measure_of = [&](int64_t col) {
    return bilevel ? bilevel_column_pair(rows, offset, col) : grey_column_pair(rows, col);
  };
  for (int64_t col = std::min<int64_t>(static_cast<int64_t>(x) + radius, w - 2); col >= 0; --col) {
    if (col + 1 >= w) continue;
    const int64_t measure = measure_of(col);
    if (bilevel && profile != nullptr) draw_line(*profile, col, h, col, h + measure, 1);
    if (search.offer(col, measure)) continue;
    if (profile != nullptr && bilevel) {
      // Mark the choice, then finish the profile of the columns not examined.
      draw_line(*profile, search.best, h + 5 + search.best_measure, search.best, 2 * h - 1, 1);
      for (int64_t rest = col - 1; rest >= 0; --rest) {
        draw_line(*profile, rest, h, rest, h + measure_of(rest), 1);
      }
    }
    break;
  }
  return static_cast<int32_t>(search.best);
}

}  // namespace common
