// Removal of horizontal and vertical rules from bilevel pages.
//
// Method, for horizontal rules (vertical ones are the same on the transposed
// page): every black run of a row that is at least the minimum length long
// (gaps of up to two white pixels bridged, for broken rules) marks its black
// pixels as rule candidates. In each column, a vertical stretch of candidate
// pixels no thicker than the maximum thickness belongs to a rule; its pixels
// are cleared unless ink lies both just above and just below the stretch in
// that column, which is a stroke crossing the rule and is kept whole. Thicker stretches are solid areas, not rules, and are kept.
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

// A page of one byte a pixel (1 = ink), possibly transposed, for the passes.
struct Grid {
  int width = 0;
  int height = 0;
  Vector<uint8_t> cells;
  uint8_t& at(int x, int y) { return cells[static_cast<size_t>(y) * width + x]; }
};

void load_grid(const LineRemovalState& s, bool transpose, Grid& grid) {
  grid.width = transpose ? s.height : s.width;
  grid.height = transpose ? s.width : s.height;
  grid.cells.assign(static_cast<size_t>(grid.width) * grid.height, 0);
  for (int y = 0; y < s.height; ++y) {
    const unsigned char* row = s.bits + static_cast<int64_t>(y) * s.bytes_per_row;
    for (int x = 0; x < s.width; ++x) {
      if (get_bit(row, x)) grid.at(transpose ? y : x, transpose ? x : y) = 1;
    }
  }
}

void store_grid(const LineRemovalState& s, bool transpose, Grid& grid) {
  for (int y = 0; y < s.height; ++y) {
    unsigned char* row = s.bits + static_cast<int64_t>(y) * s.bytes_per_row;
    for (int x = 0; x < s.width; ++x) {
      if (grid.at(transpose ? y : x, transpose ? x : y) == 0) clear_bit(row, x);
    }
  }
}

// Marks (value 2) the ink of the long runs of each row.
void mark_long_runs(Grid& grid, int min_length) {
  for (int y = 0; y < grid.height; ++y) {
    int x = 0;
    while (x < grid.width) {
      if (grid.at(x, y) == 0) {
        ++x;
        continue;
      }
      const int begin = x;
      int last_ink = x;
      while (x < grid.width) {
        if (grid.at(x, y) != 0) {
          last_ink = x;
        } else if (x - last_ink > kBridgedGap) {
          break;
        }
        ++x;
      }
      if (last_ink + 1 - begin >= min_length) {
        for (int i = begin; i <= last_ink; ++i) {
          if (grid.at(i, y) != 0) grid.at(i, y) = 2;
        }
      }
      x = last_ink + 1;
    }
  }
}

bool ink_at(Grid& grid, int x, int y) { return y >= 0 && y < grid.height && grid.at(x, y) == 1; }

// Clears the thin candidate stretches of each column, keeping crossings;
// then turns the remaining candidates back into plain ink.
void clear_thin_stretches(Grid& grid, int max_thickness) {
  for (int x = 0; x < grid.width; ++x) {
    int y = 0;
    while (y < grid.height) {
      if (grid.at(x, y) != 2) {
        ++y;
        continue;
      }
      const int begin = y;
      while (y < grid.height && grid.at(x, y) == 2) ++y;
      const bool crossed = ink_at(grid, x, begin - 1) && ink_at(grid, x, y);
      if (y - begin <= max_thickness && !crossed) {
        for (int i = begin; i < y; ++i) grid.at(x, i) = 3;
      }
    }
  }
  for (uint8_t& cell : grid.cells) cell = cell == 3 ? 0 : (cell != 0 ? 1 : 0);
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
    Grid grid;
    load_grid(*s, vertical, grid);
    mark_long_runs(grid, min_length);
    clear_thin_stretches(grid, thickness);
    store_grid(*s, vertical, grid);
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
