// The Gabor window accumulator: the raw responses of the twelve window
// filters over one 33 x 33 window of a binarised 64 x 64 character image.
//
// Method. Nothing is multiplied. Each window row is scanned for runs of paper
// pixels (byte 255; every other byte counts as ink). Where a run begins the
// cut row prefix sums S'(row, c) of all 24 filter parts are subtracted, where
// it ends S'(row, c) of the first column after it is added, so each run adds
// S'(row, end) - S'(row, start). A run still open at the end of a row is
// closed by close_run_at_row_end with the row total S'(row, 33), or with
// S'(row, 26) in the rightmost windows, whose columns 26 to 32 lie beyond
// the image.
//
// The window positions are those of the block driver: minX and minY each one
// of -10, 2, 14, 26 and 38, maxX = minX + 32, maxY = minY + 32. Window rows
// and columns outside the image are skipped by four tests only: rows 0-9 when
// minY is -10, columns 0-9 when minX is -10, columns 26-32 when maxX is 70,
// rows 26-32 when maxY is 70. A position whose remaining window leaves the
// image is refused before any pixel is read.
#ifndef FEATURES_GABOR_WINDOW_GABOR_WINDOW_ACCUMULATOR_H_
#define FEATURES_GABOR_WINDOW_GABOR_WINDOW_ACCUMULATOR_H_

#include <cstdint>
#include <span>

#include "features/gabor_window/gabor_window_tables.h"
#include "foundation/image/image.h"

namespace ocr {

// Side of the character image that the accumulator reads.
inline constexpr int32_t kGaborImageSide = 64;

// Thrown (as the C string itself) by close_run_at_row_end for a minX that is
// none of the five window positions.
inline constexpr const char* kUnexpectedMinX =
    "minX value non expected in generation of inlined code";
// Thrown (as the C string) when the window, less its skipped rows and
// columns, is not inside the 64 x 64 image.
inline constexpr const char* kGaborWindowOutsideImage =
    "Gabor window position outside the 64 x 64 character image";
// Thrown (as the C string) when the pixel buffer cannot hold 64 rows of 64
// bytes at the given bytes per row.
inline constexpr const char* kGaborImageTooSmall =
    "character image buffer too small for its 64 x 64 pixels";

// Adds the responses of the window (minX..maxX, minY..maxY) into responses.
// pixels starts at image pixel (0, 0); image row y starts y * bytes_per_row
// bytes further. Only bytes equal to 255 count. The block is added to, never
// cleared. Throws kGaborImageTooSmall or kGaborWindowOutsideImage before
// reading anything; lets kUnexpectedMinX through from close_run_at_row_end,
// the block then holding what was added until that row end.
void accumulate_gabor_block(std::span<const uint8_t> pixels, int32_t bytes_per_row,
                            GaborBlockResponses& responses, int32_t minX, int32_t maxX,
                            int32_t minY, int32_t maxY);

// The same over an image: asks it for get_row(0), then get_bytes_per_row(),
// once each, and reads its 64 x 64 top-left pixels directly. The image must
// be 8-bit grey with at least 64 rows of 64 pixels (a common::Image64_64 is
// exactly that) and a row address, else kGaborImageTooSmall.
void accumulate_gabor_block(const common::Image& image, GaborBlockResponses& responses,
                            int32_t minX, int32_t maxX, int32_t minY, int32_t maxY);

// Closes a run still open at the end of window row `row` (0 to 32): adds
// S'(row, 33) to the 24 sums when minX is -10, 2, 14 or 26, S'(row, 26) when
// it is 38; for any other minX it adds nothing and throws kUnexpectedMinX.
// A row outside 0-32 throws std::out_of_range.
void close_run_at_row_end(int row, GaborBlockResponses& responses, int32_t minX);

}  // namespace ocr

#endif  // FEATURES_GABOR_WINDOW_GABOR_WINDOW_ACCUMULATOR_H_
