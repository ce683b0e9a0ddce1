// The measurement of font faces with FreeType, for the font metrics
// generator and the dictionary builder.
#include "tools/font_metrics/font_measure.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"
#include "tools/font_metrics/font_metrics_writer.h"

namespace font_metrics_tool {

namespace {

// Opens font faces with FreeType, measures each requested character and collects boxes, advances
// and kerning into one description a face. measure_faces owns the library and loops over the
// faces, describe sets the size and fills the tables, and measure reads one glyph, with a second
// load for its vertical form. All of them share the glyph slot of the face, which the next load
// overwrites.
int16_t pixels(FT_Pos value_26_6) {
  // The input counts 64ths of a pixel. Halves round away from zero: 96 gives 2 and -96 gives -2.
  const long rounded = std::lround(static_cast<double>(value_26_6) / 64.0);
  return static_cast<int16_t>(std::max(-32768L, std::min(32767L, rounded)));
}

ocr::GlyphBox make_box(FT_Pos x_min, FT_Pos y_min, FT_Pos width, FT_Pos height) {
  ocr::GlyphBox box;
  box.min = ocr::GlyphPoint{pixels(x_min), pixels(y_min)};
  // The far corner is rounded from the exact sum, not from two rounded parts, so the error does
  // not add up. With x_min 40 and width 40 it is 80 / 64, hence 1; rounding each part first would
  // give 2.
  box.max = ocr::GlyphPoint{pixels(x_min + width), pixels(y_min + height)};
  return box;
}

// Owns one open face and closes it on leaving scope. Copying is disabled because two owners would
// release the same face twice.
class FontFile {
 public:
  FontFile(FT_Library library, const std::string& path, FT_Long index) : path_(path) {
    if (FT_New_Face(library, path.c_str(), index, &face_) != 0) {
      face_ = nullptr;
      throw std::runtime_error("cannot open the font " + path + " (face " + std::to_string(index) + ")");
    }
  }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;
  ~FontFile() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }
  FT_Face face() const { return face_; }

 private:
  std::string path_;
  FT_Face face_ = nullptr;
};

bool load_outline(FT_Face face, char16_t c) {
  const FT_UInt index = FT_Get_Char_Index(face, c);
  // Index 0 is FreeType's answer for a character the face does not map; loading it would measure
  // the missing-glyph box instead.
  return index != 0 && FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) == 0;
}

// The metrics of one glyph, or false when the face does not map c.
bool measure(FT_Face face, char16_t c, ocr::GlyphMetrics& glyph) {
  if (!load_outline(face, c)) return false;
  // This refers to the face's glyph slot and is no copy. Everything needed from the upright glyph
  // must be read before the load of the vertical form below replaces it.
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  // y downwards: the ink's top lies bearing y above the baseline.
  glyph.horizontal_box = make_box(m.horiBearingX, -m.horiBearingY, m.width, m.height);
  glyph.size_full_char = pixels(m.horiAdvance);
  glyph.vertical_box = make_box(m.vertBearingX, m.vertBearingY, m.width, m.height);
  glyph.height_full_char = pixels(m.vertAdvance);
  glyph.vertical_box_already_rotated = false;
  const char16_t form = vertical_setting_form(c);
  // If the face lacks the vertical form, the vertical values already taken from the character's
  // own glyph stay in place.
  if (form != c && load_outline(face, form)) {
    // A bracket's vertical form already lies on its side.
    const FT_Glyph_Metrics& v = face->glyph->metrics;
    glyph.vertical_box = make_box(v.vertBearingX, v.vertBearingY, v.width, v.height);
    glyph.height_full_char = pixels(v.vertAdvance);
    glyph.vertical_box_already_rotated = common::is_rotated_in_vertical_text(c);
  }
  return true;
}

ocr::FontDescription describe(FT_Face face, const MeasureSettings& options, const std::vector<char16_t>& characters,
                              const std::string& path) {
  // The height is in 64ths of a point, and a width of 0 means the same as the height. 24 points at
  // 300 dots an inch make 24 * 300 / 72 = 100 pixels to the em.
  if (FT_Set_Char_Size(face, 0, options.size * 64, options.resolution, options.resolution) != 0) {
    throw std::runtime_error("cannot set the size of the font " + path);
  }
  ocr::FontDescription font;
  std::string name = face->family_name != nullptr ? face->family_name : path;
  if (face->style_name != nullptr) name += std::string(" ") + face->style_name;
  font.name = common::decode_utf8(name);
  font.size = options.size;
  font.resolution = options.resolution;
  font.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  font.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  std::vector<char16_t> latin;
  for (char16_t c : characters) {
    ocr::GlyphEntry entry{c, {}};
    if (!measure(face, c, entry.second)) {
      // Other characters that the face does not map are just skipped, but without one of these
      // four the whole run stops.
      if (c == u' ' || c == u'1' || c == u'M' || c == u'_') {
        throw std::runtime_error("the font " + path + " (" + name + ") has no glyph for the reference character '" +
                                 common::encode_utf8_char(c) + "'");
      }
      continue;
    }
    font.features.values.push_back(entry);
    // Kerning is tried for each ordered pair of this list, so its cost grows with the square of
    // the length. The limit keeps large character sets out of it.
    if (c < 0x250) latin.push_back(c);
  }
  if (FT_HAS_KERNING(face)) {
    for (char16_t left : latin) {
      for (char16_t right : latin) {
        FT_Vector kern{};
        if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_UNFITTED,
                           &kern) != 0) {
          continue;
        }
        const int16_t value = pixels(kern.x);
        // Pairs that round to 0 are left out: a kern of 30 / 64 of a pixel adds no entry.
        if (value != 0) font.kerning.values.push_back(ocr::PairEntry{{left, right}, value});
      }
    }
  }
  // The bucket counts depend on the final number of entries and must be set before the grouping,
  // which receives nothing but the table.
  font.features.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.features.values.size());
  font.kerning.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.kerning.values.size());
  font_metrics_tool::group_by_bucket(font.features);
  font_metrics_tool::group_by_bucket(font.kerning);
  return font;
}

}  // namespace

char16_t vertical_setting_form(char16_t c) {
  switch (c) {
    case 0x3001: return 0xFE11;
    case 0x3002: return 0xFE12;
    case 0xFF0C: return 0xFE10;
    case 0xFE59: case 0xFE5A: return c;  // the small forms have none of their own
    default: return c < 0x80 ? c : common::to_vertical_form(c);
  }
}

std::vector<char16_t> character_list(const std::u16string& requested) {
  std::vector<char16_t> list = {u' ', u'1', u'M', u'_'};
  std::set<char16_t> seen(list.begin(), list.end());
  for (char16_t c : requested) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    // seen starts with the four reference characters, so a request for "AMA" adds only A after
    // them.
    if (seen.insert(c).second) list.push_back(c);
  }
  return list;
}


ocr::AllFontMetrics measure_faces(const std::vector<FaceToMeasure>& faces, const std::u16string& requested,
                                  const MeasureSettings& settings) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
  ocr::AllFontMetrics metrics;
  metrics.average_proba = settings.average_proba;
  const std::vector<char16_t> characters = character_list(requested);
  try {
    for (const FaceToMeasure& f : faces) {
      FT_Long last = f.face + 1;
      for (FT_Long index = f.face; index < last; ++index) {
        FontFile font(library, f.path, index);
        // The number of faces is known only once a face is open, so the loop starts with room for
        // one and then widens. For face 1 of a file with three, last goes from 2 to 3, and faces 1
        // and 2 are measured.
        if (f.all_faces) last = font.face()->num_faces;
        metrics.font_descriptions.push_back(describe(font.face(), settings, characters, f.path));
      }
    }
  } catch (...) {
    // The face object lives inside the loop body, so it has closed its face by the time control
    // gets here. The library must go after its faces, on this path as on the normal one.
    FT_Done_FreeType(library);
    throw;
  }
  FT_Done_FreeType(library);
  return metrics;
}

}  // namespace font_metrics_tool
