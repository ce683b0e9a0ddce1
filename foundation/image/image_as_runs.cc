// Run-length images: scanning bilevel rows into runs, shifting runs between
// run-length images and painting them back into a bilevel image.
#include "foundation/image/image_as_runs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/image/bit_rows.h"

namespace common {
namespace {

// Bytes j .. j + 7 of a row as one word, most significant first; bytes at
// or past `end_byte` are not read and count as 0.
uint64_t load_chunk(const uint8_t* row, int64_t j, int64_t end_byte) {
  uint64_t word = 0;
  if (j + 8 <= end_byte) {
    std::memcpy(&word, row + j, 8);
    return __builtin_bswap64(word);
  }
  for (int64_t k = j; k < end_byte; ++k) word |= static_cast<uint64_t>(row[k]) << (56 - 8 * (k - j));
  return word;
}

}  // namespace

// The row goes 64 columns at a time: each word, with the bits before the
// first column and from the width on cleared, gives its run starts and ends
// by leading-zero counts of the word (looking for a start) or of its
// complement (looking for an end); a run open at the end of a word goes on
// into the next.
void scan_row_runs(RunList& runs, const uint8_t* row, int64_t offset, int32_t width) {
  if (row == nullptr || width <= 0 || offset < 0) return;
  row += offset >> 3;
  const int64_t start = offset & 7;
  const int64_t end = start + width;
  const int64_t end_byte = (end + 7) >> 3;
  bool in_run = false;
  int64_t run_first = 0;
  for (int64_t j = 0; j < end_byte; j += 8) {
    uint64_t word = load_chunk(row, j, end_byte);
    const int64_t base = 8 * j;
    if (j == 0) word &= ~uint64_t{0} >> start;
    if (end - base < 64) word &= ~(~uint64_t{0} >> (end - base));
    int pos = 0;  // next bit of the word to look at, 0 = most significant
    for (;;) {
      if (!in_run) {
        const uint64_t rest = pos < 64 ? word << pos : 0;
        if (rest == 0) break;
        pos += __builtin_clzll(rest);
        in_run = true;
        run_first = base + pos;
      } else {
        const uint64_t rest = pos < 64 ? ~word << pos : 0;
        if (rest == 0) break;  // the run goes on into the next word
        pos += __builtin_clzll(rest);
        in_run = false;
        runs.emplace_back(static_cast<int32_t>(run_first - start), static_cast<int32_t>(base + pos - 1 - start));
      }
    }
  }
  if (in_run) runs.emplace_back(static_cast<int32_t>(run_first - start), static_cast<int32_t>(end - 1 - start));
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
