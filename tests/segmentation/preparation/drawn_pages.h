// Drawn pages for the page-preparation tests: glyphs of known pieces set in
// lines and columns, rules and specks, with the places of everything drawn,
// and the preprocessing library's table loaded from libprepro.so.
#ifndef TESTS_SEGMENTATION_PREPARATION_DRAWN_PAGES_H_
#define TESTS_SEGMENTATION_PREPARATION_DRAWN_PAGES_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "platform/dynamic_library.h"

namespace preparation_test {

inline const common::PreproFunctions* library() {
  static const common::PreproFunctions table = [] {
    common::PreproFunctions t;
    platform::LibraryHandle module = platform::open_library("prepro.dll");
    if (module == nullptr) throw std::string("libprepro.so not found: ") + platform::last_library_error();
    for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
      void* symbol = platform::find_symbol(module, common::kPreproFunctionNames[k]);
      std::memcpy(reinterpret_cast<unsigned char*>(&t) + k * sizeof(void*), &symbol, sizeof(void*));
    }
    return t;
  }();
  return &table;
}

inline void fill(common::Image& image, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) image.set_pixel(x, y, 1);
  }
}

inline Box box_of(int x, int y, int w, int h) {
  return Box{static_cast<double>(x + w), static_cast<double>(y + h), static_cast<double>(x), static_cast<double>(y)};
}

inline bool inside(const Box& inner, const Box& outer) {
  return inner.x_min >= outer.x_min && inner.y_min >= outer.y_min && inner.x_max <= outer.x_max &&
         inner.y_max <= outer.y_max;
}

// Glyphs 24 pixels high in cells 32 wide, each of known pieces:
//   0 three bars 20 x 3 stacked 7 rows apart (3 pieces, one character);
//   1 a dot 4 x 4 over a stroke 4 x 18, 2 rows apart (2 pieces, one);
//   2 a frame 20 x 24 of 2-pixel strokes (1 piece, one);
//   3 two strokes 4 x 24 side by side, 8 columns apart (2 pieces that no
//     joining of horizontal text brings together).
constexpr int kGlyphHeight = 24;
constexpr int kCell = 32;

struct Glyph {
  int kind;
  Box box;
};

inline int pieces_of(int kind) { return kind == 0 ? 3 : kind == 2 ? 1 : 2; }
// Atoms of the glyph once a horizontal zone is prepared.
inline int horizontal_atoms_of(int kind) { return kind == 3 ? 2 : 1; }

inline Glyph draw_glyph(common::Image& page, int kind, int x, int y) {
  switch (kind) {
    case 0:
      fill(page, x, y, 20, 3);
      fill(page, x, y + 10, 20, 3);
      fill(page, x, y + 21, 20, 3);
      return {kind, box_of(x, y, 20, 24)};
    case 1:
      fill(page, x + 8, y, 4, 4);
      fill(page, x + 8, y + 6, 4, 18);
      return {kind, box_of(x + 8, y, 4, 24)};
    case 2:
      fill(page, x, y, 20, 2);
      fill(page, x, y + 22, 20, 2);
      fill(page, x, y, 2, 24);
      fill(page, x + 18, y, 2, 24);
      return {kind, box_of(x, y, 20, 24)};
    default:
      fill(page, x + 2, y, 4, 24);
      fill(page, x + 14, y, 4, 24);
      return {kind, box_of(x + 2, y, 16, 24)};
  }
}

// One line of glyphs of the kinds first, first + 1, ... (mod 4).
inline std::vector<Glyph> draw_line(common::Image& page, int x, int y, int count, int first_kind) {
  std::vector<Glyph> glyphs;
  for (int k = 0; k < count; ++k) glyphs.push_back(draw_glyph(page, (first_kind + k) % 4, x + k * kCell, y));
  return glyphs;
}

}  // namespace preparation_test

#endif  // TESTS_SEGMENTATION_PREPARATION_DRAWN_PAGES_H_
