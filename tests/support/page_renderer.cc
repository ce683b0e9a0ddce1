// The FreeType page renderer of the tests.
#include "tests/support/page_renderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "foundation/image/image_algorithms.h"
#include "foundation/text/character_classes.h"
#include "tools/font_metrics/font_measure.h"

namespace test_support {
namespace {

// Owns the FreeType library handle. It must outlive every Face made from it, since
// FT_Done_FreeType also destroys the faces still open; copying is off so that the handle is
// released once.
class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("page renderer: FreeType does not start");
  }
  ~Library() { FT_Done_FreeType(library_); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

class Face {
 public:
  // If opening fails, the throw leaves the constructor before the object exists, so the destructor
  // does not run and FT_Done_Face is not called on a null face.
  Face(FT_Library library, const Font& font, double pixels) {
    if (FT_New_Face(library, font.path.c_str(), font.face_index, &face_) != 0) {
      throw std::runtime_error("page renderer: cannot open font " + font.path);
    }
    // A width of 0 means "same as the height". The glyph size is rounded to whole pixels here,
    // while render_page keeps its own em unrounded for the spacing.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(std::lround(pixels)));
  }
  ~Face() { FT_Done_Face(face_); }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

// Grey coverage of the page: 0 white paper, 255 full ink.
struct Coverage {
  // Values are stored row by row without padding. at() does not check its arguments, so callers
  // clip to the page first.
  int width, height;
  std::vector<uint8_t> values;
  uint8_t& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
};

// The first call replaces the box instead of extending it; otherwise the zeros of a new Box would
// pull the minima to the page's corner. Box takes its maxima first.
void unite(Box& box, bool& empty, double x0, double y0, double x1, double y1) {
  if (empty) {
    box = Box{x1, y1, x0, y0};
    empty = false;
    return;
  }
  box.x_max = std::max(box.x_max, x1);
  box.y_max = std::max(box.y_max, y1);
  box.x_min = std::min(box.x_min, x0);
  box.y_min = std::min(box.y_min, y0);
}

// Draws the loaded glyph bitmap with its top-left pixel at (left, top);
// grows the box by its inked pixels.
void draw_glyph(Coverage& page, const FT_Bitmap& bitmap, int left, int top, Box& box, bool& empty) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= page.height) continue;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      const int x = left + static_cast<int>(col);
      if (x < 0 || x >= page.width) continue;
      // Rows lie pitch bytes apart, which can be more than the bitmap's width.
      const uint8_t v = bitmap.buffer[row * bitmap.pitch + col];
      if (v == 0) continue;
      // Keeps the darker value where glyphs overlap, so a later glyph's pale edge cannot lighten
      // ink already drawn.
      page.at(x, y) = std::max(page.at(x, y), v);
      // 128 is also the limit at which render_page sets a black pixel, so on an unrotated page the
      // box fits the black pixels and ignores fainter edges.
      if (v >= 128) unite(box, empty, x, y, x + 1, y + 1);
    }
  }
}

// Draws the loaded glyph bitmap turned a quarter clockwise, its top-left
// pixel at (left, top); grows the box by its inked pixels.
void draw_turned_glyph(Coverage& page, const FT_Bitmap& bitmap, int left, int top, Box& box, bool& empty) {
  const int rows = static_cast<int>(bitmap.rows);
  for (unsigned col = 0; col < bitmap.width; ++col) {
    const int y = top + static_cast<int>(col);
    if (y < 0 || y >= page.height) continue;
    for (int row = 0; row < rows; ++row) {
      // The top row becomes the rightmost column: with 3 rows, row 0 lands at left + 2 and row 2
      // at left. Bitmap columns run down the page from top.
      const int x = left + rows - 1 - row;
      if (x < 0 || x >= page.width) continue;
      const uint8_t v = bitmap.buffer[row * bitmap.pitch + col];
      if (v == 0) continue;
      page.at(x, y) = std::max(page.at(x, y), v);
      if (v >= 128) unite(box, empty, x, y, x + 1, y + 1);
    }
  }
}

// Renders the character into the face's single glyph slot, replacing what was there, so the caller
// must use the bitmap before the next load. Index 0 means the font has no such glyph; that returns
// false, except for a space.
bool load(FT_Face face, char32_t c) {
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0 && c != U' ') return false;
  return FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
}

// Turns the coverage about the page centre, sampling the nearest pixel.
Coverage rotate(const Coverage& page, double degrees) {
  // The page keeps its size: ink turned past an edge is lost, and corners the old page does not
  // reach stay 0, white paper.
  Coverage out{page.width, page.height, std::vector<uint8_t>(page.values.size(), 0)};
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double cx = page.width / 2.0, cy = page.height / 2.0;
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Screen counter-clockwise with y downward: source = R(-a) applied.
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      // Goes from each target pixel back to its source, so no holes are left. At 90 degrees c is 0
      // and s is 1: a target 10 to the right of the centre takes the pixel 10 below it, so the
      // bottom moves to the right, counter-clockwise.
      const double sx = c * dx - s * dy + cx, sy = s * dx + c * dy + cy;
      const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
      if (ix < 0 || iy < 0 || ix >= page.width || iy >= page.height) continue;
      out.at(x, y) = page.values[static_cast<size_t>(iy) * page.width + ix];
    }
  }
  return out;
}

Box rotate_box(const Box& box, double degrees, double width, double height) {
  const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
  const double cx = width / 2.0, cy = height / 2.0;
  Box out;
  bool empty = true;
  for (const double x : {box.x_min, box.x_max}) {
    for (const double y : {box.y_min, box.y_max}) {
      const double dx = x - cx, dy = y - cy;
      // The inverse of the mapping in rotate, because here a source point is carried forward: at
      // 90 degrees a point 10 below the centre goes to 10 right of it. The two must change
      // together, or boxes and ink drift apart.
      const double rx = c * dx + s * dy + cx, ry = -s * dx + c * dy + cy;
      // Rounds outward so that the whole-pixel box still contains the turned corners.
      unite(out, empty, std::floor(rx), std::floor(ry), std::ceil(rx), std::ceil(ry));
    }
  }
  return out;
}

}  // namespace

Font cjk_font() { return {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}; }
Font korean_font() { return {"/usr/share/fonts/truetype/nanum/NanumGothic.ttf", 0}; }
Font latin_font() { return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0}; }
bool font_available(const Font& font) { return std::filesystem::is_regular_file(font.path); }

// Draws all lines into one coverage map, turns it if asked, and derives both images from it at the
// end, so the grey and the 1-bit page agree.
RenderedPage render_page(const std::vector<TextLine>& lines, const PageLayout& layout) {
  const int width = static_cast<int>(std::lround(layout.width_inches * layout.dpi));
  const int height = static_cast<int>(std::lround(layout.height_inches * layout.dpi));
  // The product is taken in double because width times height could overflow an int before the
  // limit is tested.
  if (width <= 0 || height <= 0 || static_cast<double>(width) * height > 2e8) {
    throw std::runtime_error("page renderer: page size out of range");
  }
  // With the default layout the page is 2481 by 3507 pixels, em is 12 * 300 / 72 = 50, margin 240
  // and step 80.
  const double em = layout.point_size * layout.dpi / 72.0;
  const double margin = layout.margin_inches * layout.dpi;
  const double step = em * layout.line_spacing;
  Coverage page{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0)};
  // Declared before the loop so that each line's Face is destroyed while the library is still
  // open.
  Library library;
  RenderedPage result;
  for (size_t i = 0; i < lines.size(); ++i) {
    Face face(library.get(), lines[i].font, em);
    FT_Face f = face.get();
    Box box;
    bool empty = true;
    if (!layout.vertical) {
      double pen_x = margin;
      // The baseline lies 0.88 em below the top of the line: 240 + 44 = 284 for the first line of
      // the default layout.
      const double baseline = margin + static_cast<double>(i) * step + em * 0.88;
      for (const char32_t c : lines[i].text) {
        // A character that cannot be loaded is skipped without moving the pen, so it leaves no
        // gap.
        if (!load(f, c)) continue;
        const FT_GlyphSlot g = f->glyph;
        draw_glyph(page, g->bitmap, static_cast<int>(std::lround(pen_x)) + g->bitmap_left,
                   static_cast<int>(std::lround(baseline)) - g->bitmap_top, box, empty);
        // FreeType gives advances in 1/64 pixel. The pen stays a double and is rounded only for
        // drawing, so rounding errors do not add up along the line.
        pen_x += g->advance.x / 64.0;
      }
    } else {
      // Column i's centre, from the right margin; glyphs one em apart. As
      // in vertical type, a character with a vertical form that the font
      // draws is set in it (the commas and the full stop in the top-right
      // corner, brackets on their side); without one, brackets,
      // dashes and the long vowel mark turn a quarter clockwise with their
      // cell (as tall as the glyph's advance, centred in its em), and the
      // comma and full stop move to the opposite corner of their cell.
      const double centre_x = width - margin - em / 2.0 - static_cast<double>(i) * step;
      double top = margin;
      for (const char32_t c : lines[i].text) {
        // The lookup takes a 16-bit character, so anything above U+FFFF is given no form instead
        // of being cut down to another character.
        const char16_t form = c <= 0xFFFF ? font_metrics_tool::vertical_setting_form(static_cast<char16_t>(c)) : 0;
        const bool has_form = form != 0 && form != c;
        const bool own_form = has_form && load(f, form);
        // The order matters: a successful load of the form leaves it in the slot, and the plain
        // character must not then be loaded over it. It is loaded only when there is no form or
        // the font lacks it.
        if (!own_form && !load(f, c)) continue;
        const FT_GlyphSlot g = f->glyph;
        const double advance = g->advance.x / 64.0;
        const double left = centre_x - advance / 2.0;
        const int ink_top = static_cast<int>(std::lround(top + em * 0.88)) - g->bitmap_top;
        const double ink_down = ink_top - top;  // from the top of the cell
        const int rows = static_cast<int>(g->bitmap.rows);
        // With centre 2216 and em 50 the right edge is 2241. Ink starting 10 below the cell's top
        // and 20 rows high gets a left of 2241 - 10 - 20 = 2211, which ends 10 short of that edge.
        if (!own_form && c <= 0xFFFF && common::is_rotated_in_vertical_text(static_cast<char16_t>(c))) {
          // The cell's top edge becomes its right edge.
          const int turned_left = static_cast<int>(std::lround(centre_x + em / 2.0 - ink_down)) - rows;
          const int cell_top = static_cast<int>(std::lround(top + (em - advance) / 2.0));
          draw_turned_glyph(page, g->bitmap, turned_left, cell_top + g->bitmap_left, box, empty);
        } else if (!own_form && has_form) {
          // A comma or full stop: the ink mirrored through the centre of its
          // cell.
          const int cell_right = static_cast<int>(std::lround(left + advance));
          // The bitmap is moved, not flipped. In a cell of 50, ink 5 from the left and 10 wide
          // goes to 50 - 5 - 10 = 35; ink 38 down and 8 high goes to 50 - 38 - 8 = 4 from the top.
          draw_glyph(page, g->bitmap, cell_right - g->bitmap_left - static_cast<int>(g->bitmap.width),
                     static_cast<int>(std::lround(top + em - ink_down)) - rows, box, empty);
        } else {
          draw_glyph(page, g->bitmap, static_cast<int>(std::lround(left)) + g->bitmap_left, ink_top, box, empty);
        }
        // Columns advance by a full em whatever the glyph's own advance; a character skipped above
        // takes no cell.
        top += em;
      }
    }
    // Pushed even when nothing was drawn, so that line_boxes keeps the same indexes as lines.
    result.line_boxes.push_back(box);
  }
  if (layout.rotation_degrees != 0.0) {
    page = rotate(page, layout.rotation_degrees);
    for (Box& b : result.line_boxes) {
      // A zero box means a line without ink. Turning it would produce a real-looking box, so it
      // stays as it is.
      if (!(b == Box{})) b = rotate_box(b, layout.rotation_degrees, width, height);
    }
  }
  const int dpi = static_cast<int>(std::lround(layout.dpi));
  result.binarized.reset(height, width, common::kBilevelImage, dpi, dpi);
  result.grey.reset(height, width, common::kGreyImage, dpi, dpi);
  for (int y = 0; y < height; ++y) {
    uint8_t* grey_row = result.grey.get_row(y);
    for (int x = 0; x < width; ++x) {
      const uint8_t v = page.at(x, y);
      // Coverage counts ink upwards, while the grey image has 0 as black, so the value is
      // inverted.
      grey_row[x] = static_cast<uint8_t>(255 - v);
      if (v >= 128) result.binarized.set_pixel(x, y, 1);
    }
  }
  return result;
}

RenderedPage join_pages(const RenderedPage& a, const RenderedPage& b, bool below) {
  // Only one offset is non-zero, and the size follows from it: two default pages side by side give
  // 4962 by 3507, one below the other 2481 by 7014.
  const int32_t dx = below ? 0 : a.grey.get_width(), dy = below ? a.grey.get_height() : 0;
  const int32_t width = std::max(a.grey.get_width(), dx + b.grey.get_width());
  const int32_t height = std::max(a.grey.get_height(), dy + b.grey.get_height());
  const int32_t dpi_x = a.grey.get_x_resolution(), dpi_y = a.grey.get_y_resolution();
  RenderedPage out;
  out.binarized.reset(height, width, common::kBilevelImage, dpi_x, dpi_y);
  out.grey.reset(height, width, common::kGreyImage, dpi_x, dpi_y);
  // Pages of different sizes leave an area that neither covers, so the grey image is made white
  // before the copies.
  for (int32_t y = 0; y < height; ++y) std::fill_n(out.grey.get_row(y), width, uint8_t{255});
  for (const auto& [from, x0, y0] : {std::tuple{&a, 0, 0}, std::tuple{&b, dx, dy}}) {
    for (int32_t y = 0; y < from->grey.get_height(); ++y) {
      std::copy_n(from->grey.get_row(y), from->grey.get_width(), out.grey.get_row(y0 + y) + x0);
    }
    common::paste_bilevel_image(out.binarized, from->binarized, x0, y0);
  }
  out.line_boxes = a.line_boxes;
  for (const Box& box : b.line_boxes) {
    out.line_boxes.push_back(Box{box.x_max + dx, box.y_max + dy, box.x_min + dx, box.y_min + dy});
  }
  return out;
}

}  // namespace test_support
