// Removal of horizontal and vertical rules from bilevel pages.
//
// Method, for horizontal rules (vertical ones are the same on the transposed
// page): every black run of a row that is at least the minimum length long
// (gaps of up to two white pixels bridged, for broken rules) marks its black
// pixels as rule candidates. In each column, a vertical stretch of candidate
// pixels no thicker than the maximum thickness belongs to a rule; its pixels
// are cleared unless ink lies both just above and just below the stretch in
// that column, which is a stroke crossing the rule and is kept whole.
// Thicker stretches are solid areas, not rules, and are kept.
//
// The page is worked on as 64-bit words of 64 columns. Along rows, runs are
// found with leading-zero counts; across rows, the bridged ink is a few word
// operations per row, runs of at least the minimum length are found by
// eroding and dilating with windows of 1, 2, 4, ... rows, and the stretches
// of a row's candidates are followed downwards for a whole word at once.
// Only rows that lost ink are written back.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/prepro/bitmap.h"

namespace prepro {

namespace {

constexpr int kBridgedGap = 2;
constexpr int kDefaultMinLength = 300;
constexpr int kDefaultMaxThickness = 8;
constexpr uint32_t kStateMagic = 0x4c524d31;  // "LRM1"

struct LineRemovalState {
  unsigned char* bits;       // 0
  int32_t height;            // 8
  int32_t width;             // 12
  int32_t bytes_per_row;     // 16
  uint32_t magic;            // 20
  int32_t reserved0[3];      // 24
  int32_t horz_min_length;   // 36
  int32_t horz_max_thickness;
  int32_t reserved1[4];
  int32_t vert_min_length;
  int32_t vert_max_thickness;
  int32_t reserved2;
};

static_assert(offsetof(LineRemovalState, horz_min_length) == PREPRO_LRM_HORZ_MIN_LENGTH_OFFSET);
static_assert(offsetof(LineRemovalState, horz_max_thickness) == PREPRO_LRM_HORZ_MAX_THICKNESS_OFFSET);
static_assert(offsetof(LineRemovalState, vert_min_length) == PREPRO_LRM_VERT_MIN_LENGTH_OFFSET);
static_assert(offsetof(LineRemovalState, vert_max_thickness) == PREPRO_LRM_VERT_MAX_THICKNESS_OFFSET);

LineRemovalState* as_state(void* state) {
  auto* s = static_cast<LineRemovalState*>(state);
  return s != nullptr && s->magic == kStateMagic ? s : nullptr;
}

// The page as 64-bit words, column 0 of each word in its most significant
// bit, bits past the width 0: the passes work 64 columns at a time.
struct WordPage {
  int width = 0;
  int height = 0;
  int words = 0;  // per row
  Vector<uint64_t> bits;
  uint64_t* row(int y) { return bits.data() + static_cast<size_t>(y) * words; }
  const uint64_t* row(int y) const { return bits.data() + static_cast<size_t>(y) * words; }
  void reset(int w, int h) {
    width = w;
    height = h;
    words = (w + 63) / 64;
    bits.assign(static_cast<size_t>(words) * h, 0);
  }
};

void load_words(const LineRemovalState& s, WordPage& page) {
  page.reset(s.width, s.height);
  const int data_bytes = (s.width + 7) / 8;
  const int tail = s.width - 64 * (page.words - 1);
  const uint64_t last_mask = tail >= 64 ? ~uint64_t{0} : ~(~uint64_t{0} >> tail);
  for (int y = 0; y < s.height; ++y) {
    const unsigned char* in = s.bits + static_cast<int64_t>(y) * s.bytes_per_row;
    uint64_t* out = page.row(y);
    for (int w = 0; w < page.words; ++w) {
      const int first = 8 * w;
      uint64_t v = 0;
      if (first + 8 <= data_bytes) {
        std::memcpy(&v, in + first, 8);
        v = __builtin_bswap64(v);
      } else {
        for (int i = first; i < data_bytes; ++i) v |= static_cast<uint64_t>(in[i]) << (56 - 8 * (i - first));
      }
      out[w] = v;
    }
    out[page.words - 1] &= last_mask;
  }
}

// Writes back the rows that lost ink; bits past the width stay as they were.
void store_words(const LineRemovalState& s, const WordPage& page, const Vector<uint8_t>& changed) {
  const int whole = s.width / 8;
  const int rest = s.width % 8;
  for (int y = 0; y < s.height; ++y) {
    if (changed[static_cast<size_t>(y)] == 0) continue;
    unsigned char* out = s.bits + static_cast<int64_t>(y) * s.bytes_per_row;
    const uint64_t* in = page.row(y);
    auto byte_at = [in](int i) { return static_cast<unsigned char>(in[i >> 3] >> (56 - 8 * (i & 7))); };
    for (int i = 0; i < whole; ++i) out[i] = byte_at(i);
    if (rest != 0) {
      const auto keep = static_cast<unsigned char>(0xFFu >> rest);
      out[whole] = static_cast<unsigned char>((out[whole] & keep) | byte_at(whole));
    }
  }
}

// The first column at or after `from` whose bit is `value`, or `end`.
int next_column(const uint64_t* row, int words, int from, bool value, int end) {
  int w = from >> 6;
  if (w >= words) return end;
  const uint64_t flip = value ? 0 : ~uint64_t{0};
  uint64_t v = (row[w] ^ flip) & (~uint64_t{0} >> (from & 63));
  while (v == 0) {
    if (++w >= words) return end;
    v = row[w] ^ flip;
  }
  return std::min(64 * w + __builtin_clzll(v), end);
}

// Mask of columns [begin, end) within word w.
uint64_t span_mask(int w, int begin, int end) {
  const int lo = std::max(begin - 64 * w, 0);
  const int hi = std::min(end - 64 * w, 64);
  if (lo >= hi) return 0;
  const uint64_t from_lo = ~uint64_t{0} >> lo;
  return hi >= 64 ? from_lo : from_lo & ~(~uint64_t{0} >> hi);
}

// Set bits of a word (no counting instruction is assumed of the processor).
int popcount64(uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ull);
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Ink plus the white gaps of up to two pixels between ink, along a row (a
// run of this row is one bridged run of ink: it begins and ends on ink).
void bridge_row(const uint64_t* ink, int words, uint64_t* out) {
  for (int w = 0; w < words; ++w) {
    const uint64_t cur = ink[w];
    const uint64_t prev = w > 0 ? ink[w - 1] : 0;
    const uint64_t next = w + 1 < words ? ink[w + 1] : 0;
    const uint64_t left1 = (cur >> 1) | (prev << 63);
    const uint64_t left2 = (cur >> 2) | (prev << 62);
    const uint64_t right1 = (cur << 1) | (next >> 63);
    const uint64_t right2 = (cur << 2) | (next >> 62);
    out[w] = cur | (left1 & (right1 | right2)) | (left2 & right1);
  }
}

// Candidates of the horizontal pass: the ink of the bridged row runs at
// least min_length long. Answers whether there is any.
bool mark_row_runs(const WordPage& ink, int min_length, WordPage& marks, Vector<uint8_t>& marked) {
  if (min_length > ink.width) return false;
  Vector<uint64_t> bridged(static_cast<size_t>(ink.words));
  bool any = false;
  for (int y = 0; y < ink.height; ++y) {
    const uint64_t* row = ink.row(y);
    bridge_row(row, ink.words, bridged.data());
    // A row without enough ink, or (for lengths of 127 and more, which
    // always cover a whole word) without an all-black word, has no long run.
    int64_t filled = 0;
    bool full_word = false;
    for (uint64_t v : bridged) {
      filled += popcount64(v);
      full_word |= v == ~uint64_t{0};
    }
    if (filled < min_length || (min_length >= 127 && !full_word)) continue;
    uint64_t* out = marks.row(y);
    int x = 0;
    while (x < ink.width) {
      const int begin = next_column(bridged.data(), ink.words, x, true, ink.width);
      if (begin >= ink.width) break;
      const int end = next_column(bridged.data(), ink.words, begin, false, ink.width);
      if (end - begin >= min_length) {
        for (int w = begin >> 6; w <= (end - 1) >> 6; ++w) out[w] |= row[w] & span_mask(w, begin, end);
        marked[static_cast<size_t>(y)] = 1;
        any = true;
      }
      x = end;
    }
  }
  return any;
}

// Horizontal pass, second step: in every column, each vertical stretch of
// candidates no thicker than max_thickness is cleared unless plain ink lies
// just above and just below it. Stretches are followed from their first row
// for 64 columns at once; none needs following past max_thickness rows.
void clear_thin_column_stretches(WordPage& ink, const WordPage& marks, const Vector<uint8_t>& marked,
                                 int64_t max_thickness, Vector<uint8_t>& changed) {
  const int height = ink.height;
  for (int y = 0; y < height; ++y) {
    if (marked[static_cast<size_t>(y)] == 0) continue;
    const uint64_t* here = marks.row(y);
    const uint64_t* above_marks = y > 0 ? marks.row(y - 1) : nullptr;
    for (int w = 0; w < ink.words; ++w) {
      uint64_t alive = here[w] & ~(above_marks != nullptr ? above_marks[w] : 0);
      if (alive == 0) continue;
      const uint64_t above = y > 0 ? ink.row(y - 1)[w] : 0;  // not a candidate where a stretch starts
      for (int64_t k = 0; alive != 0 && k < max_thickness; ++k) {
        const int64_t below_row = y + k + 1;
        const uint64_t next = below_row < height ? marks.row(static_cast<int>(below_row))[w] : 0;
        const uint64_t ended = alive & ~next;  // stretches of rows y .. y + k
        if (ended != 0) {
          const uint64_t below = below_row < height ? ink.row(static_cast<int>(below_row))[w] : 0;
          const uint64_t cleared = ended & ~(above & below);
          if (cleared != 0) {
            for (int64_t r = y; r < below_row; ++r) {
              ink.row(static_cast<int>(r))[w] &= ~cleared;
              changed[static_cast<size_t>(r)] = 1;
            }
          }
        }
        alive &= next;
      }
    }
  }
}

// window[y] = rows[y] & rows[y + 1] & ... & rows[y + length - 1] (rows past
// the page white), by doubling: spans of 1, 2, 4, ... rows, combined along
// the binary digits of length. Answers whether any bit is left.
bool erode_down(WordPage& rows, int length, WordPage& window) {
  const int height = rows.height;
  const size_t words = static_cast<size_t>(rows.words);
  std::fill(window.bits.begin(), window.bits.end(), ~uint64_t{0});
  int offset = 0;
  for (int span = 1; span <= length; span <<= 1) {
    if (span > 1) {  // rows becomes the AND of spans of `span` rows
      const int half = span / 2;
      bool any = false;
      for (int y = 0; y < height; ++y) {
        uint64_t* r = rows.row(y);
        const uint64_t* s = y + half < height ? rows.row(y + half) : nullptr;
        for (size_t w = 0; w < words; ++w) {
          r[w] = s != nullptr ? r[w] & s[w] : 0;
          any |= r[w] != 0;
        }
      }
      if (!any) return false;
    }
    if ((length & span) == 0) continue;
    for (int y = 0; y < height; ++y) {
      uint64_t* out = window.row(y);
      const int64_t from = static_cast<int64_t>(y) + offset;
      const uint64_t* s = from < height ? rows.row(static_cast<int>(from)) : nullptr;
      for (size_t w = 0; w < words; ++w) out[w] = s != nullptr ? out[w] & s[w] : 0;
    }
    offset += span;
  }
  for (uint64_t v : window.bits) {
    if (v != 0) return true;
  }
  return false;
}

// covered[y] = starts[y] | starts[y - 1] | ... | starts[y - length + 1]:
// every row of a window found by erode_down (starts is used up).
void dilate_down(WordPage& starts, int length, WordPage& covered) {
  const int height = starts.height;
  const size_t words = static_cast<size_t>(starts.words);
  std::fill(covered.bits.begin(), covered.bits.end(), 0);
  int offset = 0;
  for (int span = 1; span <= length; span <<= 1) {
    if (span > 1) {
      const int half = span / 2;
      for (int y = height - 1; y >= half; --y) {
        uint64_t* r = starts.row(y);
        const uint64_t* s = starts.row(y - half);
        for (size_t w = 0; w < words; ++w) r[w] |= s[w];
      }
    }
    if ((length & span) == 0) continue;
    for (int64_t y = offset; y < height; ++y) {
      uint64_t* out = covered.row(static_cast<int>(y));
      const uint64_t* s = starts.row(static_cast<int>(y - offset));
      for (size_t w = 0; w < words; ++w) out[w] |= s[w];
    }
    offset += span;
  }
}

// Candidates of the vertical pass: the ink of the bridged column runs at
// least min_length long, 64 columns at a time. Answers whether there is any.
bool mark_column_runs(const WordPage& ink, int min_length, WordPage& marks, Vector<uint8_t>& marked) {
  const int height = ink.height;
  if (min_length > height) return false;
  const size_t words = static_cast<size_t>(ink.words);
  WordPage bridged;
  bridged.reset(ink.width, height);
  const Vector<uint64_t> white(words, 0);
  auto row_or_white = [&](int y) { return y >= 0 && y < height ? ink.row(y) : white.data(); };
  for (int y = 0; y < height; ++y) {
    const uint64_t* up2 = row_or_white(y - 2);
    const uint64_t* up1 = row_or_white(y - 1);
    const uint64_t* cur = ink.row(y);
    const uint64_t* down1 = row_or_white(y + 1);
    const uint64_t* down2 = row_or_white(y + 2);
    uint64_t* out = bridged.row(y);
    for (size_t w = 0; w < words; ++w) {
      out[w] = cur[w] | (up1[w] & (down1[w] | down2[w])) | (up2[w] & down1[w]);
    }
  }
  WordPage window;
  window.reset(ink.width, height);
  if (!erode_down(bridged, min_length, window)) return false;
  dilate_down(window, min_length, marks);
  bool any = false;
  for (int y = 0; y < height; ++y) {
    uint64_t* out = marks.row(y);
    const uint64_t* in = ink.row(y);
    uint64_t row_any = 0;
    for (size_t w = 0; w < words; ++w) {
      out[w] &= in[w];
      row_any |= out[w];
    }
    marked[static_cast<size_t>(y)] = row_any != 0;
    any |= row_any != 0;
  }
  return any;
}

// Vertical pass, second step: in every row, each run of candidates no wider
// than max_thickness is cleared unless plain ink lies just left and just
// right of it.
void clear_thin_row_stretches(WordPage& ink, const WordPage& marks, const Vector<uint8_t>& marked,
                              int64_t max_thickness, Vector<uint8_t>& changed) {
  auto ink_at = [&](const uint64_t* row, int x) {
    return x >= 0 && x < ink.width && ((row[x >> 6] >> (63 - (x & 63))) & 1) != 0;
  };
  for (int y = 0; y < ink.height; ++y) {
    if (marked[static_cast<size_t>(y)] == 0) continue;
    const uint64_t* row = marks.row(y);
    uint64_t* out = ink.row(y);
    int x = 0;
    while (x < ink.width) {
      const int begin = next_column(row, ink.words, x, true, ink.width);
      if (begin >= ink.width) break;
      const int end = next_column(row, ink.words, begin, false, ink.width);
      const bool crossed = ink_at(out, begin - 1) && ink_at(out, end);
      if (end - begin <= max_thickness && !crossed) {
        for (int w = begin >> 6; w <= (end - 1) >> 6; ++w) out[w] &= ~span_mask(w, begin, end);
        changed[static_cast<size_t>(y)] = 1;
      }
      x = end;
    }
  }
}

int remove_rules(void* state, int max_thickness, bool vertical) {
  LineRemovalState* s = as_state(state);
  if (s == nullptr) return PREPRO_ERROR_ARGUMENT;
  int min_length = vertical ? s->vert_min_length : s->horz_min_length;
  int thickness = vertical ? s->vert_max_thickness : s->horz_max_thickness;
  if (min_length <= 0) min_length = kDefaultMinLength;
  if (thickness <= 0) thickness = kDefaultMaxThickness;
  if (max_thickness > 0) thickness = std::min(thickness, max_thickness);
  try {
    if (s->width <= 0 || s->height <= 0) return PREPRO_OK;
    WordPage ink;
    load_words(*s, ink);
    WordPage marks;
    marks.reset(ink.width, ink.height);
    Vector<uint8_t> marked(static_cast<size_t>(ink.height), 0);
    Vector<uint8_t> changed(static_cast<size_t>(ink.height), 0);
    if (vertical) {
      if (!mark_column_runs(ink, min_length, marks, marked)) return PREPRO_OK;
      clear_thin_row_stretches(ink, marks, marked, thickness, changed);
    } else {
      if (!mark_row_runs(ink, min_length, marks, marked)) return PREPRO_OK;
      clear_thin_column_stretches(ink, marks, marked, thickness, changed);
    }
    store_words(*s, ink, changed);
    return PREPRO_OK;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  }
}

}  // namespace

}  // namespace prepro

extern "C" {

PREPRO_API void* lrm_init_mem(unsigned char* bits, uint16_t height, uint16_t width,
                              uint16_t bytes_per_row) {
  if (!prepro::valid_bilevel(bits, height, width, bytes_per_row)) return nullptr;
  auto* state = prepro::create<prepro::LineRemovalState>();
  if (state == nullptr) return nullptr;
  std::memset(state, 0, sizeof(*state));
  state->bits = bits;
  state->height = height;
  state->width = width;
  state->bytes_per_row = bytes_per_row;
  state->magic = prepro::kStateMagic;
  state->horz_min_length = state->vert_min_length = prepro::kDefaultMinLength;
  state->horz_max_thickness = state->vert_max_thickness = prepro::kDefaultMaxThickness;
  return state;
}

PREPRO_API int lrm_do_horz(void* state, int max_thickness) {
  return prepro::remove_rules(state, max_thickness, false);
}

PREPRO_API int lrm_do_vert(void* state, int max_thickness) {
  return prepro::remove_rules(state, max_thickness, true);
}

PREPRO_API int lrm_exit(void* state) {
  prepro::LineRemovalState* s = prepro::as_state(state);
  if (s == nullptr) return PREPRO_ERROR_ARGUMENT;
  s->magic = 0;
  prepro::destroy(s);
  return PREPRO_OK;
}

}  // extern "C"
