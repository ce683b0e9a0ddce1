// Speck removal on bilevel pages.
//
// Method: connected components by runs. Each row is cut into runs of black
// pixels; a run joins every run of the row above that touches it, diagonals
// included (8-connectivity), through a union-find over the runs (path
// halving, no recursion). A component whose bounding box fits in a
// speck_size square is a speck and its runs are cleared, unless a keep
// distance d is given and some pixel of a larger component lies within d
// white pixels of it: the pixels of the larger components are grown by d + 1
// in every direction (a box dilation, one pass over the rows and one over
// the columns, so the cost does not grow with d) and a speck that touches
// the grown area stays.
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

// Within reach (chessboard distance) of a marked cell, along the cells
// first, first + step, ... of one row or column: a pass each way that keeps
// the nearest marked cell seen so far.
void dilate_line(uint8_t* cells, int64_t count, int64_t step, int64_t reach, Vector<uint8_t>& line) {
  line.resize(static_cast<size_t>(count));
  int64_t last = -reach - 1;
  for (int64_t i = 0; i < count; ++i) {
    if (cells[i * step] != 0) last = i;
    line[i] = i - last <= reach;
  }
  int64_t next = count + reach + 1;
  for (int64_t i = count - 1; i >= 0; --i) {
    if (cells[i * step] != 0) next = i;
    cells[i * step] = line[i] || next - i <= reach;
  }
}

// One byte a pixel: 1 within distance + 1 of a pixel of a component that is
// no speck (so with at most distance white pixels between), by a box
// dilation done as a row pass and a column pass; linear whatever distance.
void near_large_components(const Vector<Run>& runs, const Vector<uint8_t>& is_speck, Components& sets, int height,
                           int width, int distance, Vector<uint8_t>& near) {
  near.assign(static_cast<size_t>(height) * width, 0);
  for (size_t i = 0; i < runs.size(); ++i) {
    if (is_speck[sets.find(static_cast<uint32_t>(i))]) continue;
    uint8_t* row = near.data() + static_cast<size_t>(runs[i].y) * width;
    std::fill(row + runs[i].x_begin, row + runs[i].x_end, uint8_t{1});
  }
  const int64_t reach = std::min<int64_t>(distance, std::max(height, width)) + 1;
  Vector<uint8_t> line;
  for (int y = 0; y < height; ++y) dilate_line(near.data() + static_cast<size_t>(y) * width, width, 1, reach, line);
  for (int x = 0; x < width; ++x) dilate_line(near.data() + x, height, width, reach, line);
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
    const bool any_speck = std::find(is_speck.begin(), is_speck.end(), 1) != is_speck.end();
    if (keep_distance > 0 && any_speck) {
      Vector<uint8_t> near;
      near_large_components(runs, is_speck, sets, height, width, keep_distance, near);
      for (size_t i = 0; i < runs.size(); ++i) {
        const uint32_t root = sets.find(static_cast<uint32_t>(i));
        if (!is_speck[root] || kept[root]) continue;
        const uint8_t* row = near.data() + static_cast<size_t>(runs[i].y) * width;
        if (std::find(row + runs[i].x_begin, row + runs[i].x_end, 1) != row + runs[i].x_end) kept[root] = 1;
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
