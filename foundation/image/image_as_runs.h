// common::ImageAsRuns: a bilevel image held as one list of black runs per
// row, convertible to and from a bilevel common::BasicImage, and
// scan_row_runs, which finds the runs of one bilevel row.
//
// A run is a pair (first, last) of columns, both inclusive. Rows built from
// an image hold disjoint runs in increasing column order.
//
// scan_row_runs takes the row 64 columns at a time as one word (most
// significant bit first, columns outside the row cleared) and finds run
// starts and ends within it by leading-zero counts of the word and of its
// complement; a run open at a word's end goes on into the next. No byte past
// the row's last column is read.
#ifndef FOUNDATION_IMAGE_IMAGE_AS_RUNS_H_
#define FOUNDATION_IMAGE_IMAGE_AS_RUNS_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace common {

// (first, last) columns of a black run, last inclusive.
using Run = std::pair<int32_t, int32_t>;
using RunList = std::vector<Run>;
// A run and the row it lies on.
using RowRun = std::pair<const Run*, int32_t>;

// Appends the maximal black runs of one bilevel row to `runs`. Column x is
// bit offset + x from the most significant bit of row[0]. Runs end at width - 1
// at the latest; set bits at or past the width never start one.
void scan_row_runs(RunList& runs, const uint8_t* row, int64_t offset, int32_t width);

class ImageAsRuns {
 public:
  // The runs of every row of a bilevel image (its first-bit offset honoured).
  explicit ImageAsRuns(const Image& image);
  // `height` empty rows.
  ImageAsRuns(int32_t width, int32_t height);

  int32_t get_width() const { return width_; }
  int32_t get_height() const { return height_; }
  // One run list per row, row 0 first; runs may be edited in place.
  std::vector<RunList>& get_rows() { return rows_; }
  const std::vector<RunList>& get_rows() const { return rows_; }

  // Appends each run moved by (dx, dy), both truncated toward zero, then sorts
  // every row by first column (then last). Throws a std::string, adding
  // nothing, when a moved run would lie on a row outside the image.
  void add_runs_shifted(const std::vector<RowRun>& runs, double dx, double dy);
  // A new white bilevel image (300 dpi) of the same size with every run
  // painted black; the parts of runs outside the width are not painted.
  std::shared_ptr<BasicImage> to_image() const;

 private:
  std::vector<RunList> rows_;
  int32_t width_ = 0;
  int32_t height_ = 0;
};

}  // namespace common

#endif  // FOUNDATION_IMAGE_IMAGE_AS_RUNS_H_
