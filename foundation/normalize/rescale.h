// Changing an image's scale: a bilevel image stretched or squeezed to a new
// width row by row, and grey or bilevel images resampled to a new size with
// separable cubic (Catmull-Rom) interpolation.
//
// Cubic method: each pass maps target sample 0 to source position `start`
// and the last target sample to `end - 1` (corner aligned) and blends the
// four source pixels around each position; pixels beyond the source's edges
// count as white (255), so borders fade to the background, never to ink.
// The interior is read straight from the row bytes; only samples near the
// edges go through the bounds test.
#ifndef FOUNDATION_NORMALIZE_RESCALE_H_
#define FOUNDATION_NORMALIZE_RESCALE_H_

#include <cstdint>
#include <memory>

#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace common {

// Bit 7 - ((x + offset) mod 8) of byte (x + offset) / 8 of a bilevel row.
inline uint32_t get_bit(const uint8_t* row, int32_t x, int32_t offset) {
  const int64_t bit = static_cast<int64_t>(x) + offset;
  return (row[bit >> 3] >> (7 - (bit & 7))) & 1u;
}

// The bilevel source (a BasicImage or a BoxedImage) resampled to new_width
// columns into the target, which becomes (source height, new_width, type 1,
// 300 x 300 dpi). A target pixel is black when the sample at its position
// is black and so is the next pixel, unless the position falls on a pixel.
void rescale_width(const Image& source, BasicImage& target, int32_t new_width);

// A grey source resampled to the new size (same resolution), or a bilevel
// one through its grey form and back at threshold 128 (300 x 300 dpi).
std::shared_ptr<BasicImage> rescale_image(const Image& source, int32_t new_width,
                                          int32_t new_height);

// One cubic pass along the rows (or the columns) of a grey source into a
// grey target of the same height (or width); source positions start to
// end - 1 are spread over the target's width (or height).
void resample_rows_cubic(const Image& source, Image& target, double start, double end);
void resample_columns_cubic(const Image& source, Image& target, double start, double end);

}  // namespace common

#endif  // FOUNDATION_NORMALIZE_RESCALE_H_
