// The fixed-point window resampling behind common::Image64_64, shared by its
// window constructor and by the moment normalisation, which writes straight
// into a caller's 64 x 64 image.
//
// Method: positions are in sixty-fourths of a source pixel. The 64 column
// positions, their source columns and weights are computed once; for every
// target row the two source rows it blends are read once, only at the 128
// columns the row needs, and kept while the next target rows blend the same
// rows; the blend itself is integer arithmetic. Bilevel sources are read bit
// by bit (black 0, white 255) from their first-bit offset, so no grey copy is
// made. Nothing is allocated.
#ifndef FOUNDATION_NORMALIZE_WINDOW_RESAMPLING_H_
#define FOUNDATION_NORMALIZE_WINDOW_RESAMPLING_H_

#include <cstdint>

#include "foundation/image/image.h"

namespace common::internal {

// What the bytes of a grey source's rows hold past its width. A bilevel
// source reads white past its width whatever is asked.
enum class GreyRowEnd {
  kPixelsToStride,  // every byte up to the stride is a pixel (the buffer as it stands)
  kWhiteAfterWidth,  // nothing past the width (a compact copy)
  kBlackToStride,    // 0 from the width up to the stride (a copy that keeps the stride)
};

// Fills the 64 x 64 bytes at `out` (row j at out + 64 j) from the window
// [x_min, x_max) x [y_min, y_max) of a grey or bilevel source; every
// position outside the source reads white. `out` must not lie in the
// source's rows.
void resample_window(const Image& source, GreyRowEnd row_end, double x_min, double x_max,
                     double y_min, double y_max, uint8_t* out);

}  // namespace common::internal

#endif  // FOUNDATION_NORMALIZE_WINDOW_RESAMPLING_H_
