// Binarisation of grey and colour pages.
//
// Method: a local threshold after Sauvola. For each pixel the mean m and the
// standard deviation s of the grey levels in a (2R + 1) x (2R + 1) window give
// the threshold t = m (1 + k (s / 128 - 1)); the pixel is ink when it is
// darker than t. Uneven lighting moves m and t together, so a dim corner is
// thresholded as well as a bright one. Inside ink wider than the window the
// local rule sees no contrast and would hollow the ink out; there a coarser
// view decides: the page is cut into 32 x 32 tiles, the paper level of a tile
// is a high percentile of its pixels, or, inside ink with no bare paper, the
// level of the nearest paper lowered by a quarter a tile of distance; a pixel
// is also ink when its window's mean is below half that level and the pixel
// itself below three quarters of it. Shadowed paper stays white because the
// paper level follows the light from tile to tile. Last, a pixel less than a
// minimum contrast below the paper level is never ink, which keeps faint
// noise off empty paper. The window sums are kept as running column sums, so the cost is a few
// operations a pixel whatever the window size.
// The local rule weighs the spread of the grey levels against a fixed scale
// (128), so on a faint page (a pale print or photocopy, pencil) it sees no
// text at all. A page whose darkest ink lies less than half the scale below
// its paper is first stretched: the paper becomes white and the ink black.
// A page whose ink is darker anywhere is thresholded as it is: the faint
// marks beside dark ink (show-through) stay paper. A minimum contrast set by
// the caller (bi_set_contrast) says how faint ink may be, and then no page is
// stretched.
// Thin strokes that blur or a light print leave grey (the tick of a Hangul
// vowel, the horizontals of a Ming face at small sizes) can fall short of
// that threshold. Across such a stroke the grey level rises again on both
// sides within kValleyReach pixels, where at the edge of a wide stroke it
// keeps falling inwards; a pixel at the bottom of such a valley is ink under
// a lower k, so the thin stroke is kept and wide strokes do not swell. On a
// grainy page every grain is a valley, and the specks would crowd the marks
// they resemble (the voiced-sound marks of kana): the valley's k rises to
// the page's as the grain grows. The grain is the median absolute difference
// of horizontally neighbouring grey levels: 0 on a clean render, whatever
// its blur, about 0.4 to 0.6 times the deviation of Gaussian noise on paper. A
// sensitivity set by the caller (bi_set_thresh) holds for valleys too.
// Fainter still, a hairline that the blur has spread over three pixels (the
// horizontals of a Myeongjo face in 8-point type) lies a few tens of grey
// levels below the paper, no darker than the grain around it. Such a line is
// sought as a line: the grey levels averaged over three pixels along it,
// the pixel at the bottom of a valley across it, the valley deeper than the
// least contrast and than four times the grain, and a pixel on each side
// along the line found so as well (a step to the next row or column
// allowed). Only the bottom row of the valley becomes ink, so the line is
// kept a pixel thin and does not swell; a lone grain has no such neighbours.
// A page grainier than kLineMaxGrain is left to the rules above: there the
// grain itself lines up often enough to draw lines, and they would cross
// the paper. So is a page with less grain than kLineMinGrain (a render, a
// clean scan): nothing hides its hairlines, and the search would only take
// pale marks on the paper (show-through, a pale print beside dark text) for
// lines. The caller's sensitivity turns the search off.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/prepro/bitmap.h"

namespace prepro {

namespace {

constexpr int kRadius = 20;
constexpr int kDefaultSensitivity = 87;  // k = 0.34
constexpr int kValleySensitivity = 64;   // k = 0.25, up to a grain of kCleanGrain
constexpr int kCleanGrain = 6;
constexpr int kGrainyGrain = 10;         // and the page's k from there
constexpr int kValleyReach = 3;
constexpr int kLineSensitivity = 13;     // k = 0.05
constexpr int kLineGrainContrast = 4;    // a line's valley depth, times the grain
constexpr int kLineMinGrain = 2;
constexpr int kLineMaxGrain = 8;
constexpr int kGrainRowStep = 4;
constexpr int kDefaultMinContrast = 16;
constexpr int kTile = 32;
constexpr int kPaperPercentile = 80;
constexpr float kPaperDecay = 0.75f;
constexpr float kWideInkRatio = 0.5f;
constexpr float kWideInkPixelRatio = 0.75f;
constexpr uint32_t kHandleMagic = 0x42494e31;  // "BIN1"
// The faint page: its paper level (the kPaperPercentile of all pixels) and
// its ink level (the darkest level that at least kInkPixels pixels, and one
// in kInkShare of them, reach or pass) lie less than kFaintRange apart, but
// kBlankRange or more (less is show-through or noise on blank paper).
constexpr int kFaintRange = 128;
constexpr int kBlankRange = 32;
constexpr int64_t kInkPixels = 200;
constexpr int64_t kInkShare = 2000;

struct Binarizer {
  uint32_t magic = kHandleMagic;
  prepro_row_callback_fn read_row = nullptr;
  ThresholdSettings settings;
};

Binarizer* as_binarizer(void* handle) {
  auto* binarizer = static_cast<Binarizer*>(handle);
  return binarizer != nullptr && binarizer->magic == kHandleMagic ? binarizer : nullptr;
}

// The paper level of each tile. A tile's own level is a high percentile of
// its grey levels, which is the paper's wherever text leaves some of it
// bare, and follows the light into a shadow. A tile inside a wide ink area
// has no bare paper; it takes the level of the paper around it, lowered by
// kPaperDecay for each tile of distance, so that a shadow, whose light falls
// gently from tile to tile, keeps its own level while the inside of an ink
// area, far darker than the paper at its edge, is still seen as ink.
struct PaperLevels {
  int tiles_x = 0;
  Vector<float> level;
  float at(int x, int y) const { return level[static_cast<size_t>(y / kTile) * tiles_x + x / kTile]; }
};

// The least level of a 256-level histogram that percent of its counts reach
// or pass (0 for an empty one).
template <class Count>
int percentile_level(const Count* histogram, int percent) {
  uint64_t count = 0;
  for (int v = 0; v < 256; ++v) count += histogram[v];
  const uint64_t wanted = (count * static_cast<uint64_t>(percent) + 99) / 100;
  uint64_t seen = 0;
  int v = 0;
  while (v < 255 && (seen += histogram[v]) < wanted) ++v;
  return v;
}

// The level below which kPaperPercentile of the tile's pixels lie, for the
// tiles of one band of rows.
void band_percentiles(const GreyPage& page, int ty, int tiles_x, Vector<uint32_t>& histograms, float* levels) {
  histograms.assign(static_cast<size_t>(tiles_x) * 256, 0);
  const int y_end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(ty + 1) * kTile, page.height));
  for (int y = ty * kTile; y < y_end; ++y) {
    const unsigned char* row = page.row(y);
    for (int x = 0; x < page.width; ++x) ++histograms[static_cast<size_t>(x / kTile) * 256 + row[x]];
  }
  for (int tx = 0; tx < tiles_x; ++tx) {
    levels[tx] = static_cast<float>(percentile_level(histograms.data() + static_cast<size_t>(tx) * 256, kPaperPercentile));
  }
}

void estimate_paper(const GreyPage& page, PaperLevels& paper) {
  const int tiles_x = static_cast<int>((static_cast<int64_t>(page.width) + kTile - 1) / kTile);
  const int tiles_y = static_cast<int>((static_cast<int64_t>(page.height) + kTile - 1) / kTile);
  paper.tiles_x = tiles_x;
  paper.level.assign(static_cast<size_t>(tiles_x) * tiles_y, 0.0f);
  Vector<uint32_t> histograms;
  for (int ty = 0; ty < tiles_y; ++ty) {
    band_percentiles(page, ty, tiles_x, histograms, paper.level.data() + static_cast<size_t>(ty) * tiles_x);
  }
  // level(t) = max over tiles s of own(s) * decay ^ (chessboard distance of
  // s and t): one pass forward over the tiles and one backward.
  auto lift = [&](int tx, int ty, int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= tiles_x || ny >= tiles_y) return;
    float& here = paper.level[static_cast<size_t>(ty) * tiles_x + tx];
    here = std::max(here, kPaperDecay * paper.level[static_cast<size_t>(ny) * tiles_x + nx]);
  };
  for (int ty = 0; ty < tiles_y; ++ty) {
    for (int tx = 0; tx < tiles_x; ++tx) {
      lift(tx, ty, tx - 1, ty);
      lift(tx, ty, tx - 1, ty - 1);
      lift(tx, ty, tx, ty - 1);
      lift(tx, ty, tx + 1, ty - 1);
    }
  }
  for (int ty = tiles_y - 1; ty >= 0; --ty) {
    for (int tx = tiles_x - 1; tx >= 0; --tx) {
      lift(tx, ty, tx + 1, ty);
      lift(tx, ty, tx + 1, ty + 1);
      lift(tx, ty, tx, ty + 1);
      lift(tx, ty, tx - 1, ty + 1);
    }
  }
}

struct SortedColumn {
  unsigned char low, middle, high;
};

inline SortedColumn sort3(unsigned char a, unsigned char b, unsigned char c) {
  if (a > b) std::swap(a, b);
  if (b > c) std::swap(b, c);
  if (a > b) std::swap(a, b);
  return SortedColumn{a, b, c};
}

inline unsigned char median3(unsigned char a, unsigned char b, unsigned char c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Stretches a faint page's grey levels so that its paper level becomes 255
// and its ink level 0; any other page is left as it is.
void stretch_faint_page(GreyPage& page) {
  uint64_t histogram[256] = {};
  for (const unsigned char v : page.pixels) ++histogram[v];
  const int64_t total = static_cast<int64_t>(page.pixels.size());
  const int64_t ink_count = std::max(kInkPixels, total / kInkShare);
  int ink = 255, paper = 255;
  int64_t seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += static_cast<int64_t>(histogram[v]);
    if (ink == 255 && seen >= ink_count) ink = v;
    if (seen * 100 >= total * kPaperPercentile) {
      paper = v;
      break;
    }
  }
  const int range = paper - ink;
  if (range < kBlankRange || range >= kFaintRange) return;
  unsigned char map[256];
  for (int v = 0; v < 256; ++v) {
    map[v] = static_cast<unsigned char>(std::clamp(255 - (paper - v) * 255 / range, 0, 255));
  }
  for (unsigned char& v : page.pixels) v = map[v];
}

// 3 x 3 median: takes the noise out of paper and ink without widening the
// strokes (a straight edge keeps its place). Each column of three is sorted
// once; the median of the nine is the median of the largest low, the middle
// middle and the smallest high of three neighbouring columns.
void smooth_3x3(GreyPage& page) {
  const int w = page.width, h = page.height;
  Vector<unsigned char> smoothed(page.pixels.size());
  Vector<SortedColumn> columns(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    const unsigned char* above = page.row(std::max(y - 1, 0));
    const unsigned char* row = page.row(y);
    const unsigned char* below = page.row(std::min(y + 1, h - 1));
    for (int x = 0; x < w; ++x) columns[x] = sort3(above[x], row[x], below[x]);
    unsigned char* out = smoothed.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x) {
      const SortedColumn& l = columns[std::max(x - 1, 0)];
      const SortedColumn& c = columns[x];
      const SortedColumn& r = columns[std::min(x + 1, w - 1)];
      out[x] = median3(std::max({l.low, c.low, r.low}), median3(l.middle, c.middle, r.middle),
                       std::min({l.high, c.high, r.high}));
    }
  }
  page.pixels.swap(smoothed);
}

// The median absolute difference of horizontally neighbouring grey levels,
// on every kGrainRowStep-th row.
int median_grain(const GreyPage& page) {
  uint64_t histogram[256] = {};
  for (int y = 0; y < page.height; y += kGrainRowStep) {
    const unsigned char* row = page.row(y);
    for (int x = 1; x < page.width; ++x) ++histogram[std::abs(row[x] - row[x - 1])];
  }
  return percentile_level(histogram, 50);
}

// The sensitivity (k times 256) of valleys on a page of that grain.
int valley_sensitivity(int page_grain) {
  const int grain = std::clamp(page_grain, kCleanGrain, kGrainyGrain);
  return kValleySensitivity + ((kDefaultSensitivity - kValleySensitivity) * (grain - kCleanGrain) +
                               (kGrainyGrain - kCleanGrain) / 2) /
                                  (kGrainyGrain - kCleanGrain);
}

// Adds (sign +1) or removes (-1) row y from the column sums.
void update_columns(const GreyPage& page, int y, int sign, Vector<uint32_t>& sums,
                    Vector<uint32_t>& squares) {
  const unsigned char* row = page.row(y);
  for (int x = 0; x < page.width; ++x) {
    const uint32_t p = row[x];
    sums[x] += sign > 0 ? p : -p;
    squares[x] += sign > 0 ? p * p : -(p * p);
  }
}

struct RowRule {
  float k;
  float valley_k;
  // The k of the faint lines (0: none sought) and the depth of their valleys.
  float line_k;
  float line_contrast;
  float min_contrast;
  const PaperLevels* paper;
  int rows_in_window;
};

// A pixel's marks before its neighbours' are known: ink by the rules that
// need none of them, and the bottom of a faint line's valley across a
// horizontal line (lighter above and below) or a vertical one (lighter left
// and right).
enum : unsigned char { kInkMark = 1, kAcrossRowsMark = 2, kAcrossColumnsMark = 4 };

// The marks of a faint line through pixel x of the middle row of column
// (rows y - kValleyReach .. y + kValleyReach): the bottom of a valley at
// least contrast deep across the row or the column, darker than threshold,
// with the grey levels taken as the mean of three along the line, which
// takes a third of the grain's variance out and none of the line's.
unsigned char faint_line_marks(const unsigned char* const* column, int x, int w, float threshold, float contrast) {
  const auto along_row = [&](int r, int at) {  // r: -kValleyReach .. kValleyReach
    const unsigned char* c = column[r + kValleyReach];
    return static_cast<float>(c[std::max(at - 1, 0)] + c[at] + c[std::min(at + 1, w - 1)]) / 3.0f;
  };
  const auto along_column = [&](int at) {
    at = std::clamp(at, 0, w - 1);
    return static_cast<float>(column[kValleyReach - 1][at] + column[kValleyReach][at] + column[kValleyReach + 1][at]) / 3.0f;
  };
  unsigned char marks = 0;
  const float h = along_row(0, x);
  if (h < threshold && h <= along_row(-1, x) && h <= along_row(1, x)) {
    bool above = false, below = false;
    for (int d = 1; d <= kValleyReach; ++d) {
      above = above || along_row(-d, x) >= h + contrast;
      below = below || along_row(d, x) >= h + contrast;
    }
    if (above && below) marks |= kAcrossRowsMark;
  }
  const float v = along_column(x);
  if (v < threshold && v <= along_column(x - 1) && v <= along_column(x + 1)) {
    bool before = false, after = false;
    for (int d = 1; d <= kValleyReach; ++d) {
      before = before || along_column(x - d) >= v + contrast;
      after = after || along_column(x + d) >= v + contrast;
    }
    if (before && after) marks |= kAcrossColumnsMark;
  }
  return marks;
}

void mark_row(const GreyPage& page, int y, const Vector<uint32_t>& sums, const Vector<uint32_t>& squares,
              const RowRule& rule, unsigned char* marks) {
  const int w = page.width;
  const unsigned char* row = page.row(y);
  const unsigned char* column[2 * kValleyReach + 1];  // rows y - kValleyReach .. y + kValleyReach
  for (int d = -kValleyReach; d <= kValleyReach; ++d) {
    column[d + kValleyReach] = page.row(std::clamp(y + d, 0, page.height - 1));
  }
  uint32_t s = 0, q = 0;
  for (int x = 0; x <= std::min(kRadius, w - 1); ++x) {
    s += sums[x];
    q += squares[x];
  }
  for (int x = 0; x < w; ++x) {
    if (x > 0) {
      if (x + kRadius < w) {
        s += sums[x + kRadius];
        q += squares[x + kRadius];
      }
      if (x - kRadius - 1 >= 0) {
        s -= sums[x - kRadius - 1];
        q -= squares[x - kRadius - 1];
      }
    }
    const int columns = std::min(x + kRadius, w - 1) - std::max(x - kRadius, 0) + 1;
    const float n = static_cast<float>(columns * rule.rows_in_window);
    const float mean = static_cast<float>(s) / n;
    const float variance = std::max(static_cast<float>(q) / n - mean * mean, 0.0f);
    const float deviation = std::sqrt(variance);
    const float spread = deviation / 128.0f - 1.0f;
    const float paper = rule.paper->at(x, y);
    marks[x] = 0;
    if (paper - row[x] < rule.min_contrast) continue;
    if (row[x] < mean * (1.0f + rule.k * spread) ||
        (mean < kWideInkRatio * paper && row[x] < kWideInkPixelRatio * paper)) {
      marks[x] = kInkMark;
      continue;
    }
    if (row[x] < mean * (1.0f + rule.valley_k * spread)) {
      // Lighter by the least contrast on both sides, across the row or the column.
      const int rim = row[x] + static_cast<int>(rule.min_contrast);
      bool before = false, after = false, above = false, below = false;
      for (int d = 1; d <= kValleyReach; ++d) {
        before = before || row[std::max(x - d, 0)] >= rim;
        after = after || row[std::min(x + d, w - 1)] >= rim;
        above = above || column[kValleyReach - d][x] >= rim;
        below = below || column[kValleyReach + d][x] >= rim;
      }
      if ((before && after) || (above && below)) {
        marks[x] = kInkMark;
        continue;
      }
    }
    if (rule.line_k > 0.0f) marks[x] = faint_line_marks(column, x, w, mean * (1.0f + rule.line_k * spread), rule.line_contrast);
  }
}

// Writes a row's ink from its marks and those of the rows above and below
// (null past the page): a faint line's pixel is ink where a pixel on each
// side along the line, in this row or the next one over, bears the mark of
// its direction too.
void settle_row(const unsigned char* above, const unsigned char* marks, const unsigned char* below, int w,
                unsigned char* out) {
  const auto has = [&](const unsigned char* row, int x, unsigned char mark) {
    return row != nullptr && x >= 0 && x < w && (row[x] & mark) != 0;
  };
  for (int x = 0; x < w; ++x) {
    const unsigned char m = marks[x];
    bool ink = (m & kInkMark) != 0;
    if (!ink && (m & kAcrossRowsMark) != 0) {
      const auto beside = [&](int side) {
        return has(above, side, kAcrossRowsMark) || has(marks, side, kAcrossRowsMark) || has(below, side, kAcrossRowsMark);
      };
      ink = beside(x - 1) && beside(x + 1);
    }
    if (!ink && (m & kAcrossColumnsMark) != 0) {
      const auto along = [&](const unsigned char* row) {
        return has(row, x - 1, kAcrossColumnsMark) || has(row, x, kAcrossColumnsMark) || has(row, x + 1, kAcrossColumnsMark);
      };
      ink = along(above) && along(below);
    }
    if (ink) set_bit(out, x);
  }
}

}  // namespace

int read_grey_page(prepro_row_callback_fn read_row, void* context, int channels, int width,
                   int x_begin, int x_end, int y_begin, int y_end, GreyPage& page) {
  page.width = x_end - x_begin;
  page.height = y_end - y_begin;
  page.pixels.assign(static_cast<size_t>(page.width) * page.height, 255);
  if (page.pixels.empty()) return PREPRO_OK;
  Vector<unsigned char> buffer(static_cast<size_t>(width) * channels);
  for (int y = 0; y < y_end; ++y) {
    if (read_row(context, y == 0 ? 0 : 1, buffer.data()) != 0) return PREPRO_ERROR_ROW;
    if (y < y_begin) continue;
    unsigned char* out = page.row(y - y_begin);
    if (channels == 1) {
      std::memcpy(out, buffer.data() + x_begin, static_cast<size_t>(page.width));
      continue;
    }
    for (int x = 0; x < page.width; ++x) {
      const unsigned char* rgb = buffer.data() + 3 * static_cast<size_t>(x + x_begin);
      out[x] = static_cast<unsigned char>((299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000);
    }
  }
  return PREPRO_OK;
}

void threshold_page(GreyPage& page, const ThresholdSettings& settings, unsigned char* out,
                    int64_t bytes_per_row) {
  const int w = page.width, h = page.height;
  if (w == 0 || h == 0) return;  // no byte to write (out may be null)
  for (int y = 0; y < h; ++y) std::memset(out + y * bytes_per_row, 0, static_cast<size_t>(bytes_per_row));
  if (settings.smoothing != 0) smooth_3x3(page);
  if (settings.contrast == 0) stretch_faint_page(page);
  RowRule rule;
  rule.k = static_cast<float>(settings.sensitivity != 0 ? settings.sensitivity : kDefaultSensitivity) / 256.0f;
  const int grain = median_grain(page);
  rule.valley_k = settings.sensitivity != 0 ? rule.k : static_cast<float>(valley_sensitivity(grain)) / 256.0f;
  rule.min_contrast = static_cast<float>(settings.contrast != 0 ? settings.contrast : kDefaultMinContrast);
  rule.line_k = settings.sensitivity == 0 && kLineMinGrain <= grain && grain <= kLineMaxGrain
                    ? kLineSensitivity / 256.0f
                    : 0.0f;
  rule.line_contrast = std::max(rule.min_contrast, static_cast<float>(kLineGrainContrast * grain));
  PaperLevels paper;
  estimate_paper(page, paper);
  rule.paper = &paper;
  Vector<uint32_t> sums(static_cast<size_t>(w), 0), squares(static_cast<size_t>(w), 0);
  for (int y = 0; y < std::min(kRadius, h); ++y) update_columns(page, y, +1, sums, squares);
  // Each row is settled once the marks of the row below it are known.
  Vector<unsigned char> marks(static_cast<size_t>(w) * 3);
  const auto marks_of = [&](int y) { return marks.data() + static_cast<size_t>(y % 3) * w; };
  for (int y = 0; y < h; ++y) {
    if (y + kRadius < h) update_columns(page, y + kRadius, +1, sums, squares);
    if (y - kRadius - 1 >= 0) update_columns(page, y - kRadius - 1, -1, sums, squares);
    rule.rows_in_window = std::min(y + kRadius, h - 1) - std::max(y - kRadius, 0) + 1;
    mark_row(page, y, sums, squares, rule, marks_of(y));
    if (y > 0) settle_row(y > 1 ? marks_of(y - 2) : nullptr, marks_of(y - 1), marks_of(y), w, out + (y - 1) * bytes_per_row);
  }
  settle_row(h > 1 ? marks_of(h - 2) : nullptr, marks_of(h - 1), nullptr, w, out + (h - 1) * bytes_per_row);
}

}  // namespace prepro

using prepro::Binarizer;

extern "C" {

PREPRO_API void* bi_setup(prepro_row_callback_fn read_row) {
  if (read_row == nullptr) return nullptr;
  Binarizer* binarizer = prepro::create<Binarizer>();
  if (binarizer != nullptr) binarizer->read_row = read_row;
  return binarizer;
}

PREPRO_API int bi_set_thresh(void* handle, unsigned char threshold) {
  Binarizer* binarizer = prepro::as_binarizer(handle);
  if (binarizer == nullptr) return PREPRO_ERROR_ARGUMENT;
  binarizer->settings.sensitivity = threshold;
  return PREPRO_OK;
}

PREPRO_API int bi_set_smooth(void* handle, unsigned char smoothing) {
  Binarizer* binarizer = prepro::as_binarizer(handle);
  if (binarizer == nullptr) return PREPRO_ERROR_ARGUMENT;
  binarizer->settings.smoothing = smoothing;
  return PREPRO_OK;
}

PREPRO_API int bi_set_contrast(void* handle, unsigned char contrast) {
  Binarizer* binarizer = prepro::as_binarizer(handle);
  if (binarizer == nullptr) return PREPRO_ERROR_ARGUMENT;
  binarizer->settings.contrast = contrast;
  return PREPRO_OK;
}

PREPRO_API int bi_gradl_do(void* handle, void* context, int channels, int width, int x_begin,
                           int x_end, int y_begin, int y_end, unsigned char* out) {
  Binarizer* binarizer = prepro::as_binarizer(handle);
  if (binarizer == nullptr || (channels != 1 && channels != 3)) return PREPRO_ERROR_ARGUMENT;
  if (!prepro::valid_side(width) || !prepro::valid_side(y_end) || x_begin < 0 || x_begin > x_end ||
      x_end > width || y_begin < 0 || y_begin > y_end) {
    return PREPRO_ERROR_ARGUMENT;
  }
  if (out == nullptr && x_begin < x_end && y_begin < y_end) return PREPRO_ERROR_ARGUMENT;
  try {
    prepro::GreyPage page;
    const int read = prepro::read_grey_page(binarizer->read_row, context, channels, width, x_begin,
                                            x_end, y_begin, y_end, page);
    if (read != PREPRO_OK) return read;
    prepro::threshold_page(page, binarizer->settings, out, prepro::padded_bytes_per_row(page.width));
    return PREPRO_OK;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  } catch (...) {
    return PREPRO_ERROR_ARGUMENT;
  }
}

PREPRO_API int bi_upset(void* handle) {
  Binarizer* binarizer = prepro::as_binarizer(handle);
  if (binarizer == nullptr) return PREPRO_ERROR_ARGUMENT;
  binarizer->magic = 0;
  prepro::destroy(binarizer);
  return PREPRO_OK;
}

}  // extern "C"
