// The preprocessing images: kinds of common::BasicImage whose constructors
// compute a cleaned page through the preprocessing library's function table
// (common::PreproFunctions):
//   ocr::BinarizedImage    grey or colour page to bilevel, 300 x 300 dpi;
//   ocr::DeskewedImage     the page turned to remove its skew, 300 x 300 dpi;
//   ocr::DespeckledImage   a bilevel page without small specks;
//   ocr::LineRemovalImage  a bilevel page without horizontal/vertical rules.
// Each is complete when its constructor returns and is then an ordinary
// BasicImage. Every entry a constructor needs is checked before the first
// call into the library: a missing one throws the std::string
// "preprocessing function <name> is missing". Pixel types the library cannot
// take throw a plain text naming the image kind.
#ifndef FOUNDATION_PREPROCESSING_PREPROCESSING_IMAGES_H_
#define FOUNDATION_PREPROCESSING_PREPROCESSING_IMAGES_H_

#include <cstdint>

#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"

namespace ocr {

class BinarizedImage : public common::BasicImage {
 public:
  // Bilevel, grey and colour sources (a bilevel one is read as black 0 and
  // white 255); the three settings go to the library unchanged.
  BinarizedImage(const common::Image& source, const common::PreproFunctions* functions,
                 uint8_t contrast, uint8_t threshold, uint8_t smoothing);
  ~BinarizedImage() override;
};

class DeskewedImage : public common::BasicImage {
 public:
  // Bilevel, grey and colour sources; the result keeps the source's type.
  DeskewedImage(const common::Image& source, const common::PreproFunctions* functions);
  ~DeskewedImage() override;

 private:
  void deskew_bilevel(const common::PreproFunctions* functions);
  void deskew_pixels(const common::Image& source, const common::PreproFunctions* functions);
};

class DespeckledImage : public common::BasicImage {
 public:
  // Bilevel sources. mode 0 removes every speck up to speck_size; another
  // mode is handed to the library's second despeckling function.
  DespeckledImage(const common::Image& source, const common::PreproFunctions* functions,
                  int32_t speck_size, int32_t mode);
  ~DespeckledImage() override;
};

class LineRemovalImage : public common::BasicImage {
 public:
  // The most rows, columns and bytes per row of a source.
  static constexpr int32_t kMaxSide = 65535;
  // Bilevel sources of at most kMaxSide rows, columns and bytes per row; rules
  // at least 3 r long and at most max(r / 5, 8) thick are removed.
  LineRemovalImage(const common::Image& source, const common::PreproFunctions* functions,
                   bool remove_horizontal, bool remove_vertical, int32_t resolution);
  ~LineRemovalImage() override;
};

namespace internal {

// What the library's row callback reads: rows of the source, counted from 0.
struct RowContext {
  const common::Image* source = nullptr;
  int32_t row = 0;
};

// The row callback: next == 0 restarts at row 0, otherwise moves one row on;
// copies width bytes (3 x width for colour; a bilevel row expanded to one
// byte a pixel, 0 black, 255 white) into buffer and answers 0, or answers -1
// without writing at or past the last row.
int read_source_row(void* context, int next, unsigned char* buffer);

// Rule parameters for a resolution r: length 3 r, thickness max(r / 5, 8).
int32_t rule_min_length(int32_t resolution);
int32_t rule_max_thickness(int32_t resolution);

}  // namespace internal

}  // namespace ocr

#endif  // FOUNDATION_PREPROCESSING_PREPROCESSING_IMAGES_H_
