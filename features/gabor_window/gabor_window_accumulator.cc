// The run-based accumulation of one window, as a loop over the cut prefix
// sums. Each image row is first turned into a 64-bit mask of its paper pixels;
// the run entries and exits of a window row are then the bits where that
// mask changes, the entries taken before the exits (the additions are
// independent, so their order does not change the sums). The sums of one call are gathered in a
// local block of 24 and added to the caller's block once, at the end or
// before a refusal is thrown.
#include "features/gabor_window/gabor_window_accumulator.h"

#include "features/gabor_window/paper_bits.h"

#include <bit>
#include <stdexcept>

namespace ocr {
namespace {

using PartSums = std::array<int32_t, kGaborWindowParts>;

inline void subtract(PartSums& sums, const int32_t* values) {
  for (int i = 0; i < kGaborWindowParts; ++i) sums[i] -= values[i];
}

inline void add(PartSums& sums, const int32_t* values) {
  for (int i = 0; i < kGaborWindowParts; ++i) sums[i] += values[i];
}

// Adds in 32-bit two's complement: a block that already holds large values
// wraps instead of overflowing.
int32_t wrapping_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void add_into(GaborBlockResponses& responses, const PartSums& sums) {
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    GaborResponse& r = responses.filters[static_cast<size_t>(k)];
    r.even = wrapping_add(r.even, sums[static_cast<size_t>(2 * k)]);
    r.odd = wrapping_add(r.odd, sums[static_cast<size_t>(2 * k + 1)]);
  }
}

// The boundary whose values close an open run, or -1 for a minX that has none.
int closing_boundary(int32_t minX) {
  switch (minX) {
    case -10:
    case 2:
    case 14:
    case 26:
      return kGaborWindowSide;
    case 38:
      return kGaborWindowClippedBoundary;
    default:
      return -1;
  }
}

struct ScanRange {
  int first_row, row_end;  // window rows scanned: [first_row, row_end)
  int first_col, col_end;  // window columns scanned in each row
};

ScanRange scan_range(int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  return ScanRange{minY == -10 ? 10 : 0, maxY == 70 ? 26 : kGaborWindowSide,
                   minX == -10 ? 10 : 0, maxX == 70 ? 26 : kGaborWindowSide};
}

bool inside_image(int64_t first, int64_t last) {
  return first >= 0 && last < kGaborImageSide;
}

void check_window(std::span<const uint8_t> pixels, int32_t bytes_per_row, const ScanRange& range,
                  int32_t minX, int32_t minY) {
  const int64_t needed = static_cast<int64_t>(kGaborImageSide - 1) * bytes_per_row + kGaborImageSide;
  if (bytes_per_row < kGaborImageSide || static_cast<int64_t>(pixels.size()) < needed) {
    throw kGaborImageTooSmall;
  }
  if (!inside_image(static_cast<int64_t>(minY) + range.first_row,
                    static_cast<int64_t>(minY) + range.row_end - 1) ||
      !inside_image(static_cast<int64_t>(minX) + range.first_col,
                    static_cast<int64_t>(minX) + range.col_end - 1)) {
    throw kGaborWindowOutsideImage;
  }
}

}  // namespace

void close_run_at_row_end(int row, GaborBlockResponses& responses, int32_t minX) {
  if (row < 0 || row >= kGaborWindowSide) {
    throw std::out_of_range("Gabor window row out of range");
  }
  const int boundary = closing_boundary(minX);
  if (boundary < 0) throw kUnexpectedMinX;
  PartSums sums{};
  add(sums, GaborWindowTables::instance().parts(row, boundary));
  add_into(responses, sums);
}

void accumulate_gabor_block(std::span<const uint8_t> pixels, int32_t bytes_per_row,
                            GaborBlockResponses& responses, int32_t minX, int32_t maxX,
                            int32_t minY, int32_t maxY) {
  const ScanRange range = scan_range(minX, maxX, minY, maxY);
  check_window(pixels, bytes_per_row, range, minX, minY);
  const GaborWindowTables& tables = GaborWindowTables::instance();
  const int closing = closing_boundary(minX);
  const int width = range.col_end - range.first_col;  // 1 to 33 columns
  const int shift = minX + range.first_col;            // image column of the first one
  const uint64_t window_mask = (uint64_t{1} << width) - 1;

  PartSums sums{};
  for (int row = range.first_row; row < range.row_end; ++row) {
    const uint8_t* image_row = pixels.data() + (static_cast<int64_t>(minY) + row) * bytes_per_row;
    // Bit i: window column first_col + i is paper. A run enters where a bit
    // is set and the one before it clear (the flag starts clear), and exits
    // where a bit is clear and the one before it set.
    const uint64_t paper = (internal::paper_bits(image_row) >> shift) & window_mask;
    for (uint64_t entries = paper & ~(paper << 1); entries != 0; entries &= entries - 1) {
      subtract(sums, tables.parts(row, range.first_col + std::countr_zero(entries)));
    }
    for (uint64_t exits = ~paper & (paper << 1) & window_mask; exits != 0; exits &= exits - 1) {
      add(sums, tables.parts(row, range.first_col + std::countr_zero(exits)));
    }
    if ((paper >> (width - 1)) == 0) continue;  // no run open at the row end
    if (closing < 0) {
      add_into(responses, sums);
      throw kUnexpectedMinX;
    }
    add(sums, tables.parts(row, closing));
  }
  add_into(responses, sums);
}

void accumulate_gabor_block(const common::Image& image, GaborBlockResponses& responses,
                            int32_t minX, int32_t maxX, int32_t minY, int32_t maxY) {
  const uint8_t* row0 = image.get_row(0);
  const int32_t bytes_per_row = image.get_bytes_per_row();
  if (row0 == nullptr || image.get_type() != common::kGreyImage ||
      image.get_width() < kGaborImageSide || image.get_height() < kGaborImageSide ||
      bytes_per_row < kGaborImageSide) {
    throw kGaborImageTooSmall;
  }
  // Rows 0 to 63 each hold at least 64 bytes: the span ends after the 64th
  // byte of row 63.
  const size_t extent = static_cast<size_t>(kGaborImageSide - 1) * static_cast<size_t>(bytes_per_row) +
                        kGaborImageSide;
  accumulate_gabor_block(std::span<const uint8_t>(row0, extent), bytes_per_row, responses, minX,
                         maxX, minY, maxY);
}

}  // namespace ocr
