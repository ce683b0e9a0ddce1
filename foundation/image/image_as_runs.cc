// Run-length images: scanning bilevel rows into runs, shifting runs between
// run-length images and painting them back into a bilevel image.
#include "foundation/image/image_as_runs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/image/bit_rows.h"

namespace common {
namespace {

// The first bit at or after `bit` (and before `end`) whose value is `value`,
// or `end`. Bits are counted from the most significant bit of row[0]. The
// partial first byte is masked; then whole 64-bit words are tested while all
// of their bytes hold columns before `end`, so no byte past the row's last
// column is read; the last few bytes go one at a time.
int64_t next_bit(const uint8_t* row, int64_t bit, int64_t end, bool value) {
  const uint8_t flip = value ? 0x00 : 0xFF;
  const uint64_t flip_word = value ? 0 : ~uint64_t{0};
  const int64_t end_byte = (end + 7) >> 3;  // bytes that hold columns before end
  while (bit < end) {
    const int64_t i = bit >> 3;
    const uint8_t v = static_cast<uint8_t>((row[i] ^ flip) & (0xFFu >> (bit & 7)));
    if (v != 0) return std::min<int64_t>(8 * i + internal::kFirstBlackPixel[v], end);
    int64_t j = i + 1;
    for (; j + 8 <= end_byte; j += 8) {
      uint64_t word;
      std::memcpy(&word, row + j, 8);
      word = __builtin_bswap64(word) ^ flip_word;  // column order: most significant first
      if (word != 0) return std::min<int64_t>(8 * j + __builtin_clzll(word), end);
    }
    bit = 8 * j;
  }
  return end;
}

}  // namespace

void scan_row_runs(RunList& runs, const uint8_t* row, int64_t offset, int32_t width) {
  if (row == nullptr || width <= 0 || offset < 0) return;
  row += offset >> 3;
  const int64_t start = offset & 7;
  const int64_t end = start + width;
  int64_t bit = start;
  while (bit < end) {
    const int64_t first = next_bit(row, bit, end, true);
    if (first >= end) break;
    const int64_t stop = next_bit(row, first, end, false);
    runs.emplace_back(static_cast<int32_t>(first - start), static_cast<int32_t>(stop - 1 - start));
    bit = stop;
  }
}

ImageAsRuns::ImageAsRuns(const Image& image)
    : width_(std::max(image.get_width(), 0)), height_(std::max(image.get_height(), 0)) {
  rows_.resize(static_cast<size_t>(height_));
  const int64_t offset = image.get_first_bit_offset();
  // Each row is scanned into one scratch list and copied at its final size:
  // one allocation a row instead of one per doubling.
  RunList scratch;
  scratch.reserve(64);
  for (int32_t y = 0; y < height_; ++y) {
    scratch.clear();
    scan_row_runs(scratch, image.get_row(y), offset, width_);
    if (!scratch.empty()) rows_[static_cast<size_t>(y)].assign(scratch.begin(), scratch.end());
  }
}

ImageAsRuns::ImageAsRuns(int32_t width, int32_t height) : width_(width), height_(height) {
  if (width < 0 || height < 0) {
    throw std::string("invalid run-length image size: width ") + std::to_string(width) +
        ", height " + std::to_string(height);
  }
  rows_.resize(static_cast<size_t>(height));
  for (RunList& row : rows_) row.reserve(10);
}

void ImageAsRuns::add_runs_shifted(const std::vector<RowRun>& runs, double dx, double dy) {
  const int64_t shift_x = internal::truncate_coordinate(dx);
  for (const RowRun& entry : runs) {
    const int64_t row = internal::truncate_coordinate(entry.second + dy);
    if (entry.first == nullptr || row < 0 || row >= height_) {
      throw std::string("run on row ") + std::to_string(row) + " outside the " +
          std::to_string(height_) + " rows of the run-length image";
    }
  }
  auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  for (const RowRun& entry : runs) {
    const auto row = static_cast<size_t>(internal::truncate_coordinate(entry.second + dy));
    rows_[row].emplace_back(clamp(entry.first->first + shift_x), clamp(entry.first->second + shift_x));
  }
  for (RunList& row : rows_) {
    if (!std::is_sorted(row.begin(), row.end())) std::sort(row.begin(), row.end());
  }
}

std::shared_ptr<BasicImage> ImageAsRuns::to_image() const {
  auto image = std::make_shared<BasicImage>(height_, width_, kBilevelImage, 300, 300);
  for (int32_t y = 0; y < height_; ++y) {
    uint8_t* out = image->get_row(y);
    if (out == nullptr) continue;
    for (const Run& run : rows_[static_cast<size_t>(y)]) {
      const int64_t first = std::max<int64_t>(run.first, 0);
      const int64_t last = std::min<int64_t>(run.second, static_cast<int64_t>(width_) - 1);
      if (last >= first) internal::fill_bits(out, first, last - first + 1, true);
    }
  }
  return image;
}

}  // namespace common
