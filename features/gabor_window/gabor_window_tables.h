// The cut row prefix sums of the twelve integer Gabor filters of the fast
// Gabor feature extractor over its 33 x 33 window, and the response types
// that the window accumulator adds them into.
//
// The filters are those of the extractor's default settings: sigma 8.0, an
// extent of 2 sigmas (half size 16), wavelengths 22 and 11 (filters 0-5 and
// 6-11) and six angles each, accumulated from 0.0 by steps of 3.14159 / 6.
// For each filter, part (even = cosine, odd = minus sine) and window row, the
// table holds the running sums S(row, c) of the kernel row over the columns
// before boundary c (0 to 33), each stored as 0 where its magnitude is below
// 31. The running sum goes on from the uncut value; only the stored values
// are cut. The accumulator adds and subtracts these values at the ends of
// runs of paper pixels, so a pixel's weight is S'(row, c + 1) - S'(row, c),
// which differs from its kernel value wherever a neighbouring sum was cut.
//
// The values are computed once, on first use, from the kernel builders; they
// never follow the settings an extractor is read with.
#ifndef FEATURES_GABOR_WINDOW_GABOR_WINDOW_TABLES_H_
#define FEATURES_GABOR_WINDOW_GABOR_WINDOW_TABLES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/gabor/gabor_kernel.h"

namespace ocr {

inline constexpr int kGaborWindowFilters = 12;
inline constexpr int kGaborWindowParts = 2 * kGaborWindowFilters;  // even and odd of each filter
inline constexpr int kGaborWindowSide = 33;                        // rows and columns
inline constexpr int kGaborWindowBoundaries = kGaborWindowSide + 1;
// Boundary of the clipped row total: the rightmost windows end at window
// column 25, the image's last column.
inline constexpr int kGaborWindowClippedBoundary = 26;
// Number of stored values: 12 x 2 x 33 x 34.
inline constexpr int kGaborWindowTableSize =
    kGaborWindowParts * kGaborWindowSide * kGaborWindowBoundaries;
// Stored sums of smaller magnitude are 0.
inline constexpr int32_t kGaborWindowCutThreshold = 31;

// The sums of one filter over one window: even (cosine) part first.
struct GaborResponse {
  int32_t even = 0;
  int32_t odd = 0;
};

// The 12 responses of one window, in filter order. 25 of them in a row make
// the 300 values of one character.
struct GaborBlockResponses {
  std::array<GaborResponse, kGaborWindowFilters> filters{};
};

enum class GaborPart { kEven = 0, kOdd = 1 };

// The settings of one filter of the bank.
struct GaborWindowFilter {
  int32_t wavelength;
  double frequency;  // 1.0 / wavelength
  double angle;      // radians
};

// The table of S' values. Read only once built; any number of threads may
// read it.
class GaborWindowTables {
 public:
  // The one table, built on the first call (thread-safe).
  static const GaborWindowTables& instance();

  // S'(row, boundary) of one filter part; throws std::out_of_range for an
  // index outside row 0-32, boundary 0-33, filter 0-11.
  int32_t at(int row, int boundary, int filter, GaborPart part) const;

  // The 24 values of one row and boundary, filter 0 even, filter 0 odd,
  // filter 1 even...; row and boundary must be in range (not checked).
  const int32_t* parts(int row, int boundary) const {
    return &values_[(static_cast<std::size_t>(row) * kGaborWindowBoundaries + boundary) *
                    kGaborWindowParts];
  }

  // The settings of filter 0 to 11 (not checked).
  static const GaborWindowFilter& filter(int index);

  // The raw kernel of one filter part, 33 rows of 33 values.
  static common::GaborKernel kernel(int filter, GaborPart part);

 private:
  GaborWindowTables();

  // Row outermost, then boundary, then filter part: the accumulator reads
  // the 24 values of one row and boundary together.
  std::array<int32_t, kGaborWindowTableSize> values_{};
};

}  // namespace ocr

#endif  // FEATURES_GABOR_WINDOW_GABOR_WINDOW_TABLES_H_
