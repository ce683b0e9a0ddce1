// Small helpers over the library's buffers: argument checks, bit access of
// bilevel rows, and the grey page shared by binarisation and skew measuring.
#ifndef PLATFORM_PREPRO_BITMAP_H_
#define PLATFORM_PREPRO_BITMAP_H_

#include <cstdint>

#include "platform/prepro/memory.h"
#include "platform/prepro/prepro.h"

namespace prepro {

inline bool valid_side(int side) { return side >= 0 && side <= PREPRO_MAX_SIDE; }

inline bool valid_bilevel(const unsigned char* bits, int height, int width, int bytes_per_row) {
  if (!valid_side(height) || !valid_side(width) || bytes_per_row < 0) return false;
  if (static_cast<int64_t>(bytes_per_row) * 8 < width) return false;
  return bits != nullptr || static_cast<int64_t>(height) * bytes_per_row == 0;
}

inline bool get_bit(const unsigned char* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void set_bit(unsigned char* row, int x) {
  row[x >> 3] = static_cast<unsigned char>(row[x >> 3] | (0x80 >> (x & 7)));
}
inline void clear_bit(unsigned char* row, int x) {
  row[x >> 3] = static_cast<unsigned char>(row[x >> 3] & ~(0x80 >> (x & 7)));
}

// Bytes a row of a bilevel image of this width, padded to 32 bits.
inline int64_t padded_bytes_per_row(int width) { return 4 * ((static_cast<int64_t>(width) + 31) / 32); }

// A grey page held by the library: width * height bytes, row after row.
struct GreyPage {
  int width = 0;
  int height = 0;
  Vector<unsigned char> pixels;
  unsigned char* row(int y) { return pixels.data() + static_cast<int64_t>(y) * width; }
  const unsigned char* row(int y) const { return pixels.data() + static_cast<int64_t>(y) * width; }
};

// Reads rows 0 .. y_end - 1 through the callback and keeps rows y_begin ..
// y_end - 1, columns x_begin .. x_end - 1, as grey (colour by luma). Throws
// std::bad_alloc; returns PREPRO_ERROR_ROW when the callback fails.
int read_grey_page(prepro_row_callback_fn read_row, void* context, int channels, int width,
                   int x_begin, int x_end, int y_begin, int y_end, GreyPage& page);

// Settings of the local threshold (see binarize.cc).
struct ThresholdSettings {
  int sensitivity = 0;  // 0: default
  int smoothing = 0;
  int contrast = 0;     // 0: default
};

// Writes the bilevel form of page into out (page.height rows of
// bytes_per_row bytes, fully written). Throws std::bad_alloc.
void threshold_page(GreyPage& page, const ThresholdSettings& settings, unsigned char* out,
                    int64_t bytes_per_row);

}  // namespace prepro

#endif  // PLATFORM_PREPRO_BITMAP_H_
