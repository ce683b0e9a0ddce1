// Templates, their distance, the nearest templates of a probe and the
// dictionary file's writer and bounded reader.
#include "platform/kvolnumx/templates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/kvolnumx/kvolnumx.h"

namespace kvolnumx {

namespace {

constexpr int kSamples = 4;  // sample points a cell side
constexpr size_t kHeaderBytes = sizeof(kMagic) + 4;
constexpr size_t kTemplateBytes = 4 + kGrid * kGrid;

void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The ink box inside rect; false without ink.
bool ink_box(const BitView& view, const Rect& rect, Rect& box) {
  // Starts inverted, with the minimum past the far edge and the maximum before the near one, so x1
  // < x0 below holds exactly when no pixel was black.
  int32_t x0 = rect.left + rect.width, y0 = rect.top + rect.height, x1 = rect.left - 1, y1 = rect.top - 1;
  for (int32_t y = rect.top; y < rect.top + rect.height; ++y) {
    for (int32_t x = rect.left; x < rect.left + rect.width; ++x) {
      if (!view.black(x, y)) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < x0) return false;
  box = Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return true;
}

}  // namespace

bool make_template(const BitView& view, const Rect& rect, Template& out) {
  Rect box;
  if (!ink_box(view, rect, box)) return false;
  // Ink 30 wide and 10 high gives 1000 * 10 / 40 = 250, a square 500; the result stays below 1000
  // because the width is at least 1.
  out.shape = static_cast<uint16_t>(1000 * box.height / (box.width + box.height));
  // The longer side spans the grid; the shorter one is centred.
  const double side = std::max(box.width, box.height);
  // The grid is a square around the ink, sampled at 64 x 64 points. Ink 32 wide and 64 high gives
  // step 1 and an x_origin 16 left of the box, so the ink falls in cells 4 to 11 of a grid row and
  // the others stay 0.
  const double step = side / (kGrid * kSamples);
  const double x_origin = box.left + (box.width - side) / 2.0;
  const double y_origin = box.top + (box.height - side) / 2.0;
  for (int gy = 0; gy < kGrid; ++gy) {
    for (int gx = 0; gx < kGrid; ++gx) {
      int count = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        const int32_t y = static_cast<int32_t>(y_origin + ((gy * kSamples + sy) + 0.5) * step);
        if (y < box.top || y >= box.top + box.height) continue;
        for (int sx = 0; sx < kSamples; ++sx) {
          const int32_t x = static_cast<int32_t>(x_origin + ((gx * kSamples + sx) + 0.5) * step);
          // The box test comes first: samples in the padding count as white, and black() checks no
          // bounds itself.
          if (x >= box.left && x < box.left + box.width && view.black(x, y)) ++count;
        }
      }
      out.cells[gy * kGrid + gx] = static_cast<uint8_t>(count * 255 / (kSamples * kSamples));
    }
  }
  return true;
}

namespace {

// The distance of a and b, or any value above bound once the distance is
// sure to exceed it (the cells are summed a quarter at a time).
int32_t bounded_distance(const Template& a, const Template& b, int32_t bound) {
  const int32_t shape = 2 * std::abs(int32_t{a.shape} - int32_t{b.shape});
  const int32_t cells = static_cast<int32_t>(a.cells.size());
  int32_t sum = 0;
  // Partial sums never shrink, so once one passes bound the remaining cells cannot bring it back.
  // A summed cell difference of 6400 costs 6400 * 40 / 256 = 1000, and shapes 500 and 450 add 100.
  // With bound at kMaxDistance, a total above 9999 comes back as 10000 and best_matches skips that
  // template.
  for (int32_t start = 0; start < cells; start += cells / 4) {
    for (int32_t k = start; k < start + cells / 4; ++k) sum += std::abs(int32_t{a.cells[k]} - int32_t{b.cells[k]});
    if (sum * 40 / cells + shape > bound) return kMaxDistance + 1;
  }
  return std::min(kMaxDistance, sum * 40 / cells + shape);
}

bool better(const Match& a, const Match& b) {
  return a.distance != b.distance ? a.distance < b.distance : a.code < b.code;
}

}  // namespace

int32_t template_distance(const Template& a, const Template& b) { return bounded_distance(a, b, kMaxDistance); }

std::vector<Match> best_matches(const Dictionary& dictionary, const Template& probe, size_t n) {
  // The best n distinct codes so far, best first; a template that cannot
  // enter them is abandoned early.
  std::vector<Match> best;
  if (n == 0) return best;
  for (const Template& t : dictionary.templates) {
    // Until n codes are held, bound stays at the maximum; afterwards a template must at least tie
    // with the last match, since a tie may still win by its lower code.
    const int32_t bound = best.size() == n ? best.back().distance : kMaxDistance;
    const int32_t d = bounded_distance(probe, t, bound);
    if (d > bound) continue;
    const Match m{t.code, d};
    const auto same = std::find_if(best.begin(), best.end(), [&](const Match& o) { return o.code == m.code; });
    if (same != best.end()) {
      // Several templates may share a code, and the nearest one stands for it. With n = 2 and
      // codes A at 300 and B at 500 held, a template of B at 400 replaces the old B, and bound
      // falls to 400 for the next template.
      if (!better(m, *same)) continue;
      best.erase(same);
    }
    best.insert(std::upper_bound(best.begin(), best.end(), m, better), m);
    if (best.size() > n) best.pop_back();
  }
  return best;
}

// Nothing is checked here: read_dictionary refuses a template with code 0 or a shape above 1000,
// and a code page outside those it lists, so the caller must not pass them.
std::string write_dictionary(const Dictionary& dictionary) {
  std::string out(kMagic, sizeof(kMagic));
  put_u16(out, dictionary.code_page);
  put_u16(out, kGrid);
  for (const Template& t : dictionary.templates) {
    put_u16(out, t.code);
    put_u16(out, t.shape);
    out.append(reinterpret_cast<const char*>(t.cells.data()), t.cells.size());
  }
  return out;
}

int32_t read_dictionary(const uint8_t* data, size_t size, Dictionary& out) {
  out = Dictionary{};
  if (data == nullptr || size < kHeaderBytes || std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
    return KVOLNUMX_ERROR_FORMAT;
  }
  const uint16_t code_page = get_u16(data + 8);
  if (code_page != 1 && code_page != 4 && code_page != 5 && code_page != 6) return KVOLNUMX_ERROR_FORMAT;
  if (get_u16(data + 10) != kGrid) return KVOLNUMX_ERROR_FORMAT;
  // Built aside and moved out at the end, so an error midway does not expose the templates read so
  // far.
  Dictionary read;
  read.code_page = code_page;
  for (size_t at = kHeaderBytes; at < size; at += kTemplateBytes) {
    // The loop condition at < size keeps this subtraction from wrapping. A file of 12 bytes is a
    // valid empty dictionary, 272 bytes hold one template, and 273 are refused for the lone last
    // byte.
    if (size - at < kTemplateBytes) return KVOLNUMX_ERROR_FORMAT;
    Template t;
    t.code = get_u16(data + at);
    t.shape = get_u16(data + at + 2);
    if (t.code == 0 || t.shape > 1000) return KVOLNUMX_ERROR_FORMAT;
    std::memcpy(t.cells.data(), data + at + 4, t.cells.size());
    read.templates.push_back(t);
  }
  out = std::move(read);
  return KVOLNUMX_OK;
}

}  // namespace kvolnumx
