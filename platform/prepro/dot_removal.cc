// Speck removal on bilevel pages.
//
// Method: connected components by runs. Each row is cut into runs of black
// pixels; a run joins every run of the row above that touches it, diagonals
// included (8-connectivity), through a union-find over the runs (path
// halving, no recursion). A component whose bounding box fits in a
// speck_size square is a speck and its runs are cleared, unless a keep
// distance d is given and some run of a larger component lies within d white
// pixels of one of its runs (checked on the rows up to d away).
#include <algorithm>
#include <new>

#include "platform/prepro/bitmap.h"

namespace prepro {

namespace {

struct Run {
  int y;
  int x_begin;  // first black column
  int x_end;    // one past the last
};

struct Box {
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // inclusive
};

class Components {
 public:
  explicit Components(size_t count) : parent_(count) {
    for (size_t i = 0; i < count; ++i) parent_[i] = static_cast<uint32_t>(i);
  }
  uint32_t find(uint32_t i) {
    while (parent_[i] != i) {
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void join(uint32_t a, uint32_t b) {
    a = find(a);
    b = find(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }

 private:
  Vector<uint32_t> parent_;
};

// Runs in row order; row_start[y] .. row_start[y + 1] are the runs of row y.
void collect_runs(const unsigned char* bits, int height, int width, int64_t bytes_per_row,
                  Vector<Run>& runs, Vector<size_t>& row_start) {
  row_start.assign(static_cast<size_t>(height) + 1, 0);
  for (int y = 0; y < height; ++y) {
    row_start[y] = runs.size();
    const unsigned char* row = bits + y * bytes_per_row;
    int x = 0;
    while (x < width) {
      if ((x & 7) == 0 && row[x >> 3] == 0) {
        x += 8;
        continue;
      }
      if (!get_bit(row, x)) {
        ++x;
        continue;
      }
      const int begin = x;
      while (x < width && get_bit(row, x)) ++x;
      runs.push_back(Run{y, begin, x});
    }
  }
  row_start[height] = runs.size();
}

void join_rows(const Vector<Run>& runs, const Vector<size_t>& row_start, int height, Components& sets) {
  for (int y = 1; y < height; ++y) {
    size_t above = row_start[y - 1];
    for (size_t i = row_start[y]; i < row_start[y + 1]; ++i) {
      while (above < row_start[y] && runs[above].x_end < runs[i].x_begin) ++above;
      for (size_t j = above; j < row_start[y] && runs[j].x_begin <= runs[i].x_end; ++j) {
        sets.join(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
      }
    }
  }
}

// True when a run of a non-speck component lies within distance of run.
bool near_large_component(const Run& run, int distance, int height, const Vector<Run>& runs,
                          const Vector<size_t>& row_start, const Vector<uint8_t>& is_speck,
                          Components& sets) {
  const int y_begin = std::max(run.y - distance - 1, 0);
  const int y_end = std::min(run.y + distance + 1, height - 1);
  for (int y = y_begin; y <= y_end; ++y) {
    for (size_t j = row_start[y]; j < row_start[y + 1]; ++j) {
      if (runs[j].x_end + distance < run.x_begin) continue;
      if (runs[j].x_begin > run.x_end + distance) break;
      if (!is_speck[sets.find(static_cast<uint32_t>(j))]) return true;
    }
  }
  return false;
}

int despeckle(unsigned char* bits, int height, int width, int bytes_per_row, int speck_size,
              int keep_distance) {
  if (!valid_bilevel(bits, height, width, bytes_per_row) || keep_distance < 0) return PREPRO_ERROR_ARGUMENT;
  if (speck_size <= 0 || height == 0 || width == 0) return PREPRO_OK;
  try {
    Vector<Run> runs;
    Vector<size_t> row_start;
    collect_runs(bits, height, width, bytes_per_row, runs, row_start);
    Components sets(runs.size());
    join_rows(runs, row_start, height, sets);
    Vector<Box> boxes(runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      Box& box = boxes[sets.find(static_cast<uint32_t>(i))];
      if (sets.find(static_cast<uint32_t>(i)) == i) box = Box{runs[i].x_begin, runs[i].y, runs[i].x_end - 1, runs[i].y};
      box.x_min = std::min(box.x_min, runs[i].x_begin);
      box.x_max = std::max(box.x_max, runs[i].x_end - 1);
      box.y_max = std::max(box.y_max, runs[i].y);  // roots come first, so y_min is set
    }
    Vector<uint8_t> is_speck(runs.size(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
      if (sets.find(static_cast<uint32_t>(i)) != i) continue;
      const Box& box = boxes[i];
      is_speck[i] = box.x_max - box.x_min < speck_size && box.y_max - box.y_min < speck_size;
    }
    Vector<uint8_t> kept(runs.size(), 0);
    if (keep_distance > 0) {
      for (size_t i = 0; i < runs.size(); ++i) {
        const uint32_t root = sets.find(static_cast<uint32_t>(i));
        if (!is_speck[root] || kept[root]) continue;
        if (near_large_component(runs[i], keep_distance, height, runs, row_start, is_speck, sets)) kept[root] = 1;
      }
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const uint32_t root = sets.find(static_cast<uint32_t>(i));
      if (!is_speck[root] || kept[root]) continue;
      unsigned char* row = bits + static_cast<int64_t>(runs[i].y) * bytes_per_row;
      for (int x = runs[i].x_begin; x < runs[i].x_end; ++x) clear_bit(row, x);
    }
    return PREPRO_OK;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  }
}

}  // namespace

}  // namespace prepro

extern "C" {

PREPRO_API int despeckl_mem(unsigned char* bits, int height, int width, int bytes_per_row,
                            int speck_size) {
  return prepro::despeckle(bits, height, width, bytes_per_row, speck_size, 0);
}

PREPRO_API int despeckl_c_mem(unsigned char* bits, int height, int width, int bytes_per_row,
                              int speck_size, int keep_distance) {
  return prepro::despeckle(bits, height, width, bytes_per_row, speck_size, keep_distance);
}

}  // extern "C"
