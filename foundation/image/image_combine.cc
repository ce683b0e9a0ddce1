// Combining images at an offset (OR, AND, plain copy) and drawing lines.
//
// The overlap of the placed source with the destination is found first;
// each of its rows is then merged as one bit span (bilevel) or one byte span
// (same-type grey, colour, four-byte images) through combine_bits / memmove,
// so bits outside the overlap, row padding included, are never touched.
// Images of different types fall back to per-pixel get/set.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/image/bit_rows.h"
#include "foundation/image/image_algorithms.h"

namespace common {
namespace {

struct Overlap {
  int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // destination columns and rows, exclusive ends
  int64_t ox = 0, oy = 0;                  // source pixel (X - ox, Y - oy)
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Overlap find_overlap(const Image& destination, const Image& source, double x, double y) {
  Overlap o;
  o.ox = internal::truncate_coordinate(x);
  o.oy = internal::truncate_coordinate(y);
  o.x0 = std::max<int64_t>(o.ox, 0);
  o.y0 = std::max<int64_t>(o.oy, 0);
  o.x1 = std::min<int64_t>(o.ox + source.get_width(), destination.get_width());
  o.y1 = std::min<int64_t>(o.oy + source.get_height(), destination.get_height());
  return o;
}

void combine_bilevel(Image& destination, const Image& source, double x, double y,
                     internal::BitOp op) {
  const Overlap o = find_overlap(destination, source, x, y);
  if (o.empty()) return;
  const int64_t dst_off = destination.get_first_bit_offset();
  const int64_t src_off = source.get_first_bit_offset();
  for (int64_t row = o.y0; row < o.y1; ++row) {
    uint8_t* d = destination.get_row(static_cast<int32_t>(row));
    const uint8_t* s = source.get_row(static_cast<int32_t>(row - o.oy));
    if (d == nullptr || s == nullptr) continue;
    internal::combine_bits(d, dst_off + o.x0, s, src_off + (o.x0 - o.ox), o.x1 - o.x0, op);
  }
}

}  // namespace

void paste_bilevel_image(Image& destination, const Image& source, double x, double y) {
  combine_bilevel(destination, source, x, y, internal::BitOp::kOr);
}

void and_bilevel_image(Image& destination, const Image& source, double x, double y) {
  combine_bilevel(destination, source, x, y, internal::BitOp::kAnd);
}

void paste_image(Image& destination, const Image& source, double x, double y) {
  const Overlap o = find_overlap(destination, source, x, y);
  if (o.empty()) return;
  const int32_t type = destination.get_type();
  uint32_t bytes = 0;
  if (type == source.get_type() && type == kBilevelImage) {
    combine_bilevel(destination, source, x, y, internal::BitOp::kCopy);
    return;
  }
  if (type == source.get_type() && destination.get_bytes_per_pixel(bytes)) {
    for (int64_t row = o.y0; row < o.y1; ++row) {
      uint8_t* d = destination.get_row(static_cast<int32_t>(row));
      const uint8_t* s = source.get_row(static_cast<int32_t>(row - o.oy));
      if (d == nullptr || s == nullptr) continue;
      std::memmove(d + o.x0 * bytes, s + (o.x0 - o.ox) * bytes,
                   static_cast<size_t>((o.x1 - o.x0) * bytes));
    }
    return;
  }
  for (int64_t row = o.y0; row < o.y1; ++row) {
    for (int64_t col = o.x0; col < o.x1; ++col) {
      destination.set_pixel(static_cast<int32_t>(col), static_cast<int32_t>(row),
                            source.get_pixel(static_cast<int32_t>(col - o.ox),
                                             static_cast<int32_t>(row - o.oy)));
    }
  }
}

void draw_line(Image& image, double x0d, double y0d, double x1d, double y1d, uint32_t value) {
  const int64_t x0 = internal::truncate_coordinate(x0d);
  const int64_t y0 = internal::truncate_coordinate(y0d);
  const int64_t x1 = internal::truncate_coordinate(x1d);
  const int64_t y1 = internal::truncate_coordinate(y1d);
  // Differences of the truncated ends: differences of the doubles could
  // disagree with them (0.6 to 1.4) and the walk would never reach the end.
  const int64_t dx = std::llabs(x1 - x0);
  const int64_t dy = std::llabs(y1 - y0);
  const int64_t sx = x1 > x0 ? 1 : -1;
  const int64_t sy = y1 > y0 ? 1 : -1;
  const int64_t width = image.get_width();
  const int64_t height = image.get_height();
  int64_t err = dx - dy;
  int64_t x = x0;
  int64_t y = y0;
  for (;;) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      image.set_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), value);
    }
    if (x == x1 && y == y1) break;
    const int64_t e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace common
