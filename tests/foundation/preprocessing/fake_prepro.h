// A preprocessing table of recording fakes for the images' tests: every
// entry logs its name and integer arguments; the pixel entries do simple,
// checkable work (threshold at 128, copy of the top-left corner) and touch
// every byte the real library may touch, so a short buffer shows up under
// AddressSanitizer.
#ifndef TESTS_FOUNDATION_PREPROCESSING_FAKE_PREPRO_H_
#define TESTS_FOUNDATION_PREPROCESSING_FAKE_PREPRO_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/preprocessing/prepro_functions.h"

namespace fake_prepro {

// Stands in for the preprocessing library in tests: table() hands out a function table whose
// entries append a Call to the one global state and then do just enough work to be checked. A test
// puts the sizes and failures it wants into state before the code under test runs, and reads calls
// and rows_seen afterwards. reset() has to come between two runs, or the log and settings of the
// first carry over into the second. table_without() gives the same table with one entry nulled,
// for the checks of missing functions.
struct Call {
  std::string name;
  std::vector<int64_t> args;
};

// Holds both what the fakes record and what a test sets. A fresh State lets setup and init succeed
// and reports a turned page of 0 x 0.
struct State {
  std::vector<Call> calls;
  prepro_row_callback_fn read_row = nullptr;
  std::vector<std::vector<unsigned char>> rows_seen;  // rows pulled by bi_gradl_do
  int32_t new_height = 0, new_width = 0;              // reported turned size
  int horizontal_result = 0, vertical_result = 0;
  bool init_fails = false;
  bool setup_fails = false;
  // Given out by lrm_init_mem as the handle. No fake writes to it, so what field() reads back was
  // put there by the code under test.
  alignas(8) unsigned char lrm_record[72] = {};
};

inline State state;

inline void reset() { state = State(); }

inline std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const Call& c : state.calls) out.push_back(c.name);
  return out;
}

// Only the address matters: it is a non-null handle, and the fakes ignore the handle they are
// passed.
inline int handle_token = 0;

inline void* bi_setup(prepro_row_callback_fn read_row) {
  state.calls.push_back({"bi_setup", {}});
  // Kept here because bi_gradl_do receives the context but not the callback.
  state.read_row = read_row;
  return state.setup_fails ? nullptr : &handle_token;
}
inline int bi_set_thresh(void*, unsigned char v) { state.calls.push_back({"bi_set_thresh", {v}}); return 0; }
inline int bi_set_smooth(void*, unsigned char v) { state.calls.push_back({"bi_set_smooth", {v}}); return 0; }
inline int bi_set_contrast(void*, unsigned char v) { state.calls.push_back({"bi_set_contrast", {v}}); return 0; }

inline int bi_gradl_do(void*, void* context, int channels, int width, int x0, int x1, int y0, int y1,
                       unsigned char* out) {
  state.calls.push_back({"bi_gradl_do", {channels, width, x0, x1, y0, y1}});
  // Rows are padded to whole 32-bit words: 37 pixels give 4 * (68 / 32) = 8 bytes.
  const int bytes_per_row = 4 * ((x1 - x0 + 31) / 32);
  std::vector<unsigned char> row(static_cast<size_t>(width) * channels);
  // Rows run from 0 to y1 and all width pixels are thresholded, so the fake suits whole-page
  // calls, with x0 and y0 at 0 and x1 equal to width.
  for (int y = 0; y < y1; ++y) {
    if (state.read_row(context, y == 0 ? 0 : 1, row.data()) != 0) return -3;
    state.rows_seen.push_back(row);
    std::memset(out + static_cast<size_t>(y) * bytes_per_row, 0, static_cast<size_t>(bytes_per_row));
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel sits in the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
      if (row[static_cast<size_t>(x) * channels] < 128) out[y * bytes_per_row + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  return 0;
}
inline int bi_upset(void*) { state.calls.push_back({"bi_upset", {}}); return 0; }

inline bool bit(const unsigned char* bits, int bytes_per_row, int x, int y) {
  return (bits[static_cast<size_t>(y) * bytes_per_row + x / 8] >> (7 - x % 8)) & 1;
}

// Leaves the marker values 1 and 2 in a and b; a caller that passes them on correctly makes them
// the first arguments logged by skrotbmp_mem.
inline int skbitmap_mem(const unsigned char* bits, int h, int w, int bpr, int32_t* a, int32_t* b, int32_t* nh,
                        int32_t* nw) {
  state.calls.push_back({"skbitmap_mem", {h, w, bpr}});
  // volatile keeps this otherwise unused load from being optimised away. The index is h * bpr - 1,
  // so neither h nor bpr may be zero.
  volatile unsigned char last = bits[static_cast<size_t>(h) * bpr - 1];
  (void)last;
  *a = 1;
  *b = 2;
  *nh = state.new_height;
  *nw = state.new_width;
  return 0;
}

// Draws the top-left corner of the source into the new page.
inline int skrotbmp_mem(int32_t a, int32_t b, const unsigned char* bits, int h, int w, int bpr, unsigned char* out,
                        int nh, int nw, int nbpr, int flags) {
  state.calls.push_back({"skrotbmp_mem", {a, b, h, w, bpr, nh, nw, nbpr, flags}});
  for (int y = 0; y < nh; ++y) {
    // Clears the padding too, so all nh * nbpr bytes are written and pixels outside the source
    // stay paper.
    std::memset(out + static_cast<size_t>(y) * nbpr, 0, static_cast<size_t>(nbpr));
    for (int x = 0; x < nw; ++x) {
      if (x < w && y < h && bit(bits, bpr, x, y)) out[y * nbpr + x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    }
  }
  return 0;
}

// Pulls every row through the callback and discards the pixels. The 3 and 4 left in p and q are
// markers to be found again in the calls of skrotdim and skrotimg_bg_mem.
inline int sk_color_mem(prepro_row_callback_fn read_row, void* context, int channels, int h, int w, int32_t* p,
                        int32_t* q) {
  state.calls.push_back({"sk_color_mem", {channels, h, w}});
  std::vector<unsigned char> row(static_cast<size_t>(w) * channels);
  for (int y = 0; y < h; ++y) {
    if (read_row(context, y == 0 ? 0 : 1, row.data()) != 0) return -3;
  }
  *p = 3;
  *q = 4;
  return 0;
}

inline int skrotdim(int32_t p, int32_t q, int h, int w, int32_t* nh, int32_t* nw) {
  state.calls.push_back({"skrotdim", {p, q, h, w}});
  *nh = state.new_height;
  *nw = state.new_width;
  return 0;
}

// Reads the whole source from the buffer, then writes the new page: the
// source's top-left corner on the background.
inline int skrotimg_bg_mem(int32_t p, int32_t q, int channels, unsigned char* pixels, int h, int w,
                           const unsigned char* background, int nh, int nw, int flags) {
  // background[1] is read even for one channel, so the background needs at least two bytes.
  state.calls.push_back({"skrotimg_bg_mem", {p, q, channels, h, w, background[0], background[1],
                                             background[channels - 1], nh, nw, flags}});
  // Source and result share one buffer, so the source is copied first. Turning a 40-pixel grey row
  // into a 50-pixel one would otherwise overwrite the first 10 pixels of the next source row
  // before they are read.
  const std::vector<unsigned char> source(pixels, pixels + static_cast<size_t>(h) * w * channels);
  for (int y = 0; y < nh; ++y) {
    for (int x = 0; x < nw; ++x) {
      for (int c = 0; c < channels; ++c) {
        const bool inside = x < w && y < h;
        pixels[(static_cast<size_t>(y) * nw + x) * channels + c] =
            inside ? source[(static_cast<size_t>(y) * w + x) * channels + c] : background[c];
      }
    }
  }
  return 0;
}

inline int despeckl_mem(unsigned char*, int h, int w, int bpr, int size) {
  state.calls.push_back({"despeckl_mem", {h, w, bpr, size}});
  return 0;
}
inline int despeckl_c_mem(unsigned char*, int h, int w, int bpr, int size, int mode) {
  state.calls.push_back({"despeckl_c_mem", {h, w, bpr, size, mode}});
  return 0;
}

// memcpy reads the value from the byte array without alignment or aliasing trouble; the offset may
// be at most 68 in the 72-byte record.
inline int32_t field(std::size_t offset) {
  int32_t value = 0;
  std::memcpy(&value, state.lrm_record + offset, sizeof(value));
  return value;
}

// The sizes are 16 bits wide, so a caller's 65536 would arrive here as 0.
inline void* lrm_init_mem(unsigned char*, uint16_t h, uint16_t w, uint16_t bpr) {
  state.calls.push_back({"lrm_init_mem", {h, w, bpr}});
  return state.init_fails ? nullptr : state.lrm_record;
}
inline int lrm_do_horz(void*, int m) {
  // The limits are read at the moment of the call, so the log shows whether they were set before
  // the pass began.
  state.calls.push_back({"lrm_do_horz", {m, field(PREPRO_LRM_HORZ_MIN_LENGTH_OFFSET), field(PREPRO_LRM_HORZ_MAX_THICKNESS_OFFSET)}});
  return state.horizontal_result;
}
inline int lrm_do_vert(void*, int m) {
  state.calls.push_back({"lrm_do_vert", {m, field(PREPRO_LRM_VERT_MIN_LENGTH_OFFSET), field(PREPRO_LRM_VERT_MAX_THICKNESS_OFFSET)}});
  return state.vertical_result;
}
inline int lrm_exit(void*) { state.calls.push_back({"lrm_exit", {}}); return 0; }

inline common::PreproFunctions table() {
  common::PreproFunctions t;
  t.bi_setup = bi_setup;
  t.bi_set_thresh = bi_set_thresh;
  t.bi_set_smooth = bi_set_smooth;
  t.bi_set_contrast = bi_set_contrast;
  t.bi_gradl_do = bi_gradl_do;
  t.bi_upset = bi_upset;
  t.skbitmap_mem = skbitmap_mem;
  t.skrotbmp_mem = skrotbmp_mem;
  t.despeckl_c_mem = despeckl_c_mem;
  t.despeckl_mem = despeckl_mem;
  t.lrm_init_mem = lrm_init_mem;
  t.lrm_do_horz = lrm_do_horz;
  t.lrm_do_vert = lrm_do_vert;
  t.lrm_exit = lrm_exit;
  t.sk_color_mem = sk_color_mem;
  t.skrotdim = skrotdim;
  t.skrotimg_bg_mem = skrotimg_bg_mem;
  return t;
}

// The table with the entry of that name cleared.
inline common::PreproFunctions table_without(const std::string& name) {
  common::PreproFunctions t = table();
  for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
    if (name == common::kPreproFunctionNames[k]) {
      // Treats the table as an array of pointers in the order of kPreproFunctionNames. A name that
      // matches none leaves the table complete.
      std::memset(reinterpret_cast<unsigned char*>(&t) + k * sizeof(void*), 0, sizeof(void*));
    }
  }
  return t;
}

}  // namespace fake_prepro

#endif  // TESTS_FOUNDATION_PREPROCESSING_FAKE_PREPRO_H_
