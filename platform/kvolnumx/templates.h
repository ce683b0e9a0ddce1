// The glyph templates of the outside single-character engine library and the
// file format of its dictionary.
//
// A template is the ink of one character scaled, aspect kept, into a grid of
// kGrid x kGrid cells centred in the grid (each cell the ink coverage, 0 to
// 255, sampled at 4 x 4 points) with the ink box's shape h / (w + h) in
// thousandths. The distance of two templates is 40 times the mean absolute
// cell difference plus twice the shape difference, at most 9999; the library
// scores a candidate 10000 minus it.
//
// Dictionary file: the 8 bytes "KVOLDIC1", then little-endian u16 code page
// (1 JIS X 0208 row and cell, 4 KSC, 5 GB, 6 BIG5) and u16 grid side (which
// must be kGrid), then templates until the end of the file, each u16 code,
// u16 shape and kGrid x kGrid cell bytes. No count is stored: the reader
// grows its list as it reads and refuses a file that ends inside a template.
#ifndef PLATFORM_KVOLNUMX_TEMPLATES_H_
#define PLATFORM_KVOLNUMX_TEMPLATES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvolnumx {

inline constexpr int kGrid = 16;
inline constexpr char kMagic[8] = {'K', 'V', 'O', 'L', 'D', 'I', 'C', '1'};
inline constexpr int kMaxDistance = 9999;

struct Template {
  uint16_t code = 0;
  uint16_t shape = 0;
  std::array<uint8_t, kGrid * kGrid> cells{};
};

struct Dictionary {
  uint16_t code_page = 0;
  std::vector<Template> templates;
};

// A read-only view on compact bilevel rows (1 = black, MSB first).
struct BitView {
  const uint8_t* rows = nullptr;
  size_t bytes_per_row = 0;
  int32_t width = 0;
  int32_t height = 0;
  bool black(int32_t x, int32_t y) const {
    return ((rows[static_cast<size_t>(y) * bytes_per_row + static_cast<size_t>(x >> 3)] >> (7 - (x & 7))) & 1) != 0;
  }
};

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The template of the ink inside the rectangle (which must lie in the
// view); false when the rectangle holds no ink.
bool make_template(const BitView& view, const Rect& rect, Template& out);
int32_t template_distance(const Template& a, const Template& b);

// One candidate of a recognition: a code and its distance.
struct Match {
  uint16_t code = 0;
  int32_t distance = kMaxDistance;
};
// The best n distinct codes, best first (ties by code).
std::vector<Match> best_matches(const Dictionary& dictionary, const Template& probe, size_t n);

// The file bytes of a dictionary.
std::string write_dictionary(const Dictionary& dictionary);
// 0, or the library's KVOLNUMX_ERROR_FORMAT when the bytes are not a whole
// dictionary of this format; out is then left empty.
int32_t read_dictionary(const uint8_t* data, size_t size, Dictionary& out);

}  // namespace kvolnumx

#endif  // PLATFORM_KVOLNUMX_TEMPLATES_H_
