// Page reading of the outside single-character engine library: the ink of a
// page cut into characters laid out in lines, and the output buffer written
// from them.
//
// Method: the 8-connected components of the area (an iterative fill with an
// explicit stack) give boxes; specks of fewer than 3 pixels are dropped. The
// boxes are taken tallest first (widest first for columns) and each joins
// the first line it lies across by at least half of the smaller extent, or
// starts one; lines go top to bottom (columns right to left). Along a line
// the boxes are merged into characters while they overlap along the line, or
// while the merged character stays within 1.1 times the line's extent across
// and the gap is at most 0.3 of it, so the strokes of one ideograph join and
// neighbouring ideographs do not.
#ifndef PLATFORM_KVOLNUMX_PAGE_H_
#define PLATFORM_KVOLNUMX_PAGE_H_

#include <cstdint>
#include <vector>

#include "platform/kvolnumx/templates.h"

namespace kvolnumx {

// Character boxes line by line, in page coordinates.
std::vector<std::vector<Rect>> find_lines(const BitView& view, const Rect& area, bool vertical);

struct PageCharacter {
  Rect box;
  std::vector<Match> matches;
};

// Writes the lines into the buffer (layout of Olvu_ore_recognition); lines
// that do not fit whole are left out. False when not even the header fits.
bool write_page(const std::vector<std::vector<PageCharacter>>& lines, uint32_t* buffer, uint64_t words);

}  // namespace kvolnumx

#endif  // PLATFORM_KVOLNUMX_PAGE_H_
