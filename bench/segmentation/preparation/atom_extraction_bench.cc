// Atoms of an A4 page at 300 dpi (2480 x 3508 bilevel) set with dense CJK
// text, two ways:
//   - rendered: Japanese prose (kanji, kana, punctuation) in IPA Gothic at
//     10.5 pt, 68 lines of 54 characters on a 44-pixel grid with a 48-pixel
//     line pitch, rendered in 1 bit by FreeType (3,672 characters);
//   - drawn: 70 lines of 54 glyph-like shapes in 44 x 44 cells, each of two
//     to five strokes, boxes and dots (3,780 glyphs).
// Measured: the page-mode extraction of the whole page, and the preparation
// of every line of it as a zone (rules removed, specks removed, strokes
// joined, atoms cut anew) through libprepro.so.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "platform/dynamic_library.h"
#include "segmentation/preparation/atom_extraction.h"
#include "segmentation/preparation/page_preparation.h"

namespace {

constexpr int kPageWidth = 2480;
constexpr int kPageHeight = 3508;
constexpr int kGlyphsPerLine = 54;
constexpr int kCell = 44;
constexpr int kLinePitch = 48;
constexpr int kMargin = 50;
constexpr int kRenderedLines = 68;
constexpr int kDrawnLines = 70;
constexpr const char* kFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// Prose cycled over the page; characters the font lacks are left out.
constexpr char32_t kText[] =
    U"日本語の文章は漢字と平仮名と片仮名を交ぜて書かれ、一つの行に多くの文字が詰まっている。"
    U"文字認識の装置はまず頁の画像から黒い画素の連なりを取り出し、それを原子と呼ぶ小さな単位にまとめる。"
    U"原子の多くは一つの文字の一部に過ぎず、偏や旁、点や払いがそれぞれ別の連結成分になることも珍しくない。"
    U"そこで領域ごとに画像を作り直し、罫線と小さな汚れを取り除いてから、縦に並んだ画の隙間を線で埋める。"
    U"東京の図書館では古い新聞や雑誌を電子化する作業が続いており、毎日数千頁が読み取られている。"
    U"速度と精度の両方が求められるため、処理の各段階はできるだけ無駄なく書かれなければならない。";

void fill_rect(common::BasicImage& page, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) page.set_pixel(x, y, 1);
  }
}

// One glyph in a 36 x 36 box at (x, y): a left radical (a stroke, or a
// stroke with a dot) or none, then a right part of stacked bars, a box or a
// cross, sometimes a dot above.
void draw_glyph(common::BasicImage& page, int x, int y, std::mt19937& random) {
  std::uniform_int_distribution<int> pick(0, 5);
  int left = x;
  const int radical = pick(random);
  if (radical <= 2) {
    fill_rect(page, x, y + 4, 4, 32);
    if (radical == 0) fill_rect(page, x + 6, y + 2, 3, 3);
    left = x + 12;
  }
  const int width = x + 36 - left;
  switch (pick(random) % 3) {
    case 0:
      for (int k = 0; k < 3; ++k) fill_rect(page, left, y + 6 + 11 * k, width, 3);
      fill_rect(page, left + width / 2 - 1, y + 6, 3, 25);
      break;
    case 1:
      fill_rect(page, left, y + 8, width, 3);
      fill_rect(page, left, y + 33, width, 3);
      fill_rect(page, left, y + 8, 3, 28);
      fill_rect(page, left + width - 3, y + 8, 3, 28);
      fill_rect(page, left + 6, y + 19, width - 12, 3);
      break;
    default:
      fill_rect(page, left, y + 18, width, 3);
      fill_rect(page, left + width / 2 - 1, y + 6, 3, 30);
      fill_rect(page, left + 2, y + 28, 4, 4);
      fill_rect(page, left + width - 6, y + 28, 4, 4);
      break;
  }
  if (pick(random) == 0) fill_rect(page, left + width / 2 - 2, y, 4, 3);
}

const common::BasicImage& drawn_page() {
  static const common::BasicImage page = [] {
    common::BasicImage p(kPageHeight, kPageWidth, common::kBilevelImage, 300, 300);
    std::mt19937 random(11);
    for (int line = 0; line < kDrawnLines; ++line) {
      for (int g = 0; g < kGlyphsPerLine; ++g) {
        draw_glyph(p, kMargin + g * kCell, kMargin + line * kLinePitch, random);
      }
    }
    return p;
  }();
  return page;
}

// A FreeType library and face, released on every path.
class Face {
 public:
  explicit Face(const char* path) {
    if (FT_Init_FreeType(&library_) != 0) throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(library_, path, 0, &face_) != 0) {
      FT_Done_FreeType(library_);
      throw std::runtime_error(std::string("cannot open the font ") + path);
    }
  }
  ~Face() {
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// ORs a 1-bit FreeType bitmap into the page with its top-left at (x, y).
void blit(common::BasicImage& page, const FT_Bitmap& bitmap, int x, int y) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* bits = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    for (unsigned col = 0; col < bitmap.width; ++col) {
      if ((bits[col / 8] & (0x80 >> (col % 8))) == 0) continue;
      const int px = x + static_cast<int>(col);
      const int py = y + static_cast<int>(row);
      if (px >= 0 && py >= 0 && px < kPageWidth && py < kPageHeight) page.set_pixel(px, py, 1);
    }
  }
}

const common::BasicImage& rendered_page() {
  static const common::BasicImage page = [] {
    common::BasicImage p(kPageHeight, kPageWidth, common::kBilevelImage, 300, 300);
    const Face face(kFont);
    // 10.5 pt at 300 dpi: an em of 43.75 pixels.
    if (FT_Set_Char_Size(face.get(), 0, 21 * 32, 300, 300) != 0) throw std::runtime_error("cannot size the font");
    const int ascent = static_cast<int>(face.get()->size->metrics.ascender >> 6);
    std::u32string text;
    for (char32_t c : std::u32string(kText)) {
      if (FT_Get_Char_Index(face.get(), c) != 0) text.push_back(c);
    }
    size_t next = 0;
    for (int line = 0; line < kRenderedLines; ++line) {
      const int baseline = kMargin + line * kLinePitch + ascent;
      for (int g = 0; g < kGlyphsPerLine; ++g) {
        const char32_t c = text[next++ % text.size()];
        if (FT_Load_Char(face.get(), c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
        const FT_GlyphSlot slot = face.get()->glyph;
        if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) throw std::runtime_error("no 1-bit rendering");
        blit(p, slot->bitmap, kMargin + g * kCell + slot->bitmap_left, baseline - slot->bitmap_top);
      }
    }
    return p;
  }();
  return page;
}

const common::BasicImage& page_of(int64_t kind) { return kind == 0 ? rendered_page() : drawn_page(); }
const char* name_of(int64_t kind) { return kind == 0 ? "rendered" : "drawn"; }
int lines_of(int64_t kind) { return kind == 0 ? kRenderedLines : kDrawnLines; }

const common::PreproFunctions* library() {
  static const common::PreproFunctions table = [] {
    common::PreproFunctions t;
    platform::LibraryHandle module = platform::open_library("prepro.dll");
    if (module == nullptr) throw std::runtime_error("libprepro.so not found: " + platform::last_library_error());
    for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
      void* symbol = platform::find_symbol(module, common::kPreproFunctionNames[k]);
      std::memcpy(reinterpret_cast<unsigned char*>(&t) + k * sizeof(void*), &symbol, sizeof(void*));
    }
    return t;
  }();
  return &table;
}

void extract_page(const common::BasicImage& page, ocr_asian::AtomPool& pool, std::vector<int32_t>& ids) {
  ocr_asian::AtomExtraction e;
  e.ink_image_ = &page;
  e.component_image_ = &page;
  e.atoms_ = &pool;
  e.atom_ids_ = &ids;
  ocr_asian::extract_atoms(e, true);
}

// As the segmentor does: the pool is cleared for every page and keeps its
// records. Argument: 0 rendered, 1 drawn.
void BM_PageAtomExtraction(benchmark::State& state) {
  const common::BasicImage& page = page_of(state.range(0));
  ocr_asian::AtomPool pool;
  std::vector<int32_t> ids;
  for (auto _ : state) {
    pool.clear();
    ids.clear();
    extract_page(page, pool, ids);
    benchmark::DoNotOptimize(ids.data());
  }
  state.SetLabel(name_of(state.range(0)));
  state.counters["atoms"] = static_cast<double>(ids.size());
  state.counters["characters"] = lines_of(state.range(0)) * kGlyphsPerLine;
}
BENCHMARK(BM_PageAtomExtraction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every line of the page as a zone; the atoms of each line are those whose
// centre lies in its band.
void BM_PrepareEveryLine(benchmark::State& state) {
  const int line_count = lines_of(state.range(0));
  ocr_asian::AtomPool page_atoms;
  std::vector<int32_t> ids;
  extract_page(page_of(state.range(0)), page_atoms, ids);
  std::vector<std::vector<int32_t>> lines(line_count);
  for (int32_t id : ids) {
    const Box& box = page_atoms[id].box;
    const int line = (static_cast<int>((box.y_min + box.y_max) / 2) - kMargin) / kLinePitch;
    if (line >= 0 && line < line_count) lines[line].push_back(id);
  }
  ocr_asian::AtomPool zone_atoms;
  size_t made = 0;
  for (auto _ : state) {
    zone_atoms.clear();
    made = 0;
    for (const auto& line : lines) {
      if (line.empty()) continue;
      std::vector<int32_t> out;
      ocr_asian::PagePreparation p(zone_atoms, page_atoms, out, line, ocr_asian::kHorizontalLines, library(), true,
                                   5);
      p.prepare();
      made += out.size();
    }
    benchmark::DoNotOptimize(made);
  }
  state.SetLabel(name_of(state.range(0)));
  state.counters["zone_atoms"] = static_cast<double>(made);
}
BENCHMARK(BM_PrepareEveryLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
