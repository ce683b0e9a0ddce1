// Pixel-level operations on images: combining bilevel images at an offset
// (OR, AND) and copying any image into another, drawing lines, the extent and
// count of the ink, per-column ink profiles, quarter-turn rotations and the
// search for the best row or column at which to cut a blob.
//
// Black is a set bit in a bilevel image and 0 in a grey image. Offsets and
// points are doubles truncated toward zero. Bilevel operations honour the
// first-bit offset of their images, so they work on views, and they never
// read or write bits past an image's width. They work a row at a time on
// bytes (through the tables of bit_rows.h), not through per-pixel calls.
// Binarisation and colour-to-grey conversion are members of BasicImage.
#ifndef FOUNDATION_IMAGE_IMAGE_ALGORITHMS_H_
#define FOUNDATION_IMAGE_IMAGE_ALGORITHMS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace common {

// ORs the bilevel source into the bilevel destination with the source's
// pixel (0, 0) at (x, y), clipped to both images.
void paste_bilevel_image(Image& destination, const Image& source, double x, double y);
// ANDs the destination with the source placed at (x, y): inside the placed
// source a destination pixel stays black only where the source is black;
// outside it nothing changes.
void and_bilevel_image(Image& destination, const Image& source, double x, double y);
// The name other stages use for and_bilevel_image.
inline void paste_bilevel_image_shifted(Image& destination, const Image& source, double x,
                                        double y) {
  and_bilevel_image(destination, source, x, y);
}
// Copies source pixel values (as they are) into the destination at (x, y),
// clipped to both images.
void paste_image(Image& destination, const Image& source, double x, double y);

// Bresenham line from (x0, y0) to (x1, y1), both ends included, clipped to
// the image.
void draw_line(Image& image, double x0, double y0, double x1, double y1, uint32_t value);

// Box of the black pixels (maxima exclusive); false, box untouched, when there
// are none.
bool find_black_bounding_box(const Image& image, Box& box);
// x_min and x_max only (x_max exclusive); always true. Without ink: x_min =
// width, x_max = 0.
bool find_black_x_extent(const Image& image, Box& box);
// y_min and y_max only (y_max exclusive); false when there is no ink.
bool find_black_y_extent(const Image& image, Box& box);

// Bilevel: set bits within the width; grey: pixels equal to 0; others: 0.
int32_t count_black_pixels(const Image& image);
// `counts` becomes width entries: the black pixels of each column.
void count_black_pixels_per_column(const Image& image, std::vector<int32_t>& counts);

// New images turned a quarter turn: pixel (x, y) goes to (H - 1 - y, x)
// clockwise, to (y, W - 1 - x) counter-clockwise. Same type and resolutions.
std::shared_ptr<BasicImage> rotate_image_clockwise(const Image& image);
std::shared_ptr<BasicImage> rotate_image_counterclockwise(const Image& image);

// The row r (cut between r and r + 1) near y, within `radius`, where the
// least ink crosses (bilevel: fewest columns black in both rows; grey: the
// brightest pair of rows). Scans from min(y + radius, height - 2) upward and
// stops at the first row at or above max(y - radius, 0) that is worse than
// the best so far; ties go to the row nearer y. Returns y when no row is
// examined or the type is neither bilevel nor grey. With `profile`, it is
// made the blob beside the measures drawn as lines (width 2 x width).
int32_t find_cut_row(const Image& blob, int32_t y, int32_t radius, BasicImage* profile = nullptr);
// The same over columns; the profile is the blob above its measures.
int32_t find_cut_column(const Image& blob, int32_t x, int32_t radius,
                        BasicImage* profile = nullptr);

}  // namespace common

#endif  // FOUNDATION_IMAGE_IMAGE_ALGORITHMS_H_
