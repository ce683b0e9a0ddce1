// font_metrics_generator: measures fonts with FreeType and writes the font
// metrics resource that the typographical model reads.
//
// Each font file gives one description (each face of a collection one more):
// for every character of the list that the face maps, the ink box and the
// advance in horizontal setting (origin on the baseline) and in vertical
// setting (origin on the vertical centre line; FreeType makes up vertical
// metrics for fonts that carry none), in whole pixels at the chosen size and
// resolution, y downwards. The reference characters that the evaluation needs
// (space, "1", "M", "_") are always measured; a face without one of them is
// refused. Kerning comes from the fonts' kerning tables, for the pairs of
// Latin characters of the list (CJK faces set full-width cells).
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/text/utf8.h"
#include "language_models/font_metrics/font_metrics.h"
#include "tools/font_metrics/font_metrics_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: font_metrics_generator [options] FONT...\n"
    "Measures the glyphs of the given font files (TrueType, OpenType or collections)\n"
    "and writes a font metrics resource.\n"
    "  --chars TEXT        characters to measure (UTF-8); may be repeated\n"
    "  --chars-file FILE   characters to measure, read from a UTF-8 file (line ends ignored)\n"
    "  --output FILE       file to write, .xml or .bin; may be repeated (required)\n"
    "  --size POINTS       font size, default 24\n"
    "  --resolution DPI    resolution, default 300\n"
    "  --average-proba P   the resource's average probability (above 0), default 1.0\n"
    "  --help              this text\n"
    "Space, \"1\", \"M\" and \"_\" are always measured.\n";

struct Options {
  std::vector<std::string> fonts;
  std::u16string characters;
  std::vector<std::filesystem::path> outputs;
  int size = 24;
  int resolution = 300;
  double average_proba = 1.0;
};

struct UsageError {
  std::string message;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError{"cannot read the character file " + path};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

int parse_int(const std::string& option, const std::string& text, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return static_cast<int>(value);
}

// The characters of a UTF-8 text, without line ends.
std::u16string characters_of(const std::string& utf8) {
  std::u16string units;
  try {
    common::decode_utf8(utf8, units);
  } catch (const std::string& e) {
    throw UsageError{"the character list is not UTF-8: " + e};
  }
  std::u16string kept;
  for (char16_t c : units) {
    if (c != u'\n' && c != u'\r') kept.push_back(c);
  }
  return kept;
}

Options parse_options(int argc, char** argv, bool& help) {
  Options options;
  const auto value_of = [&](int& i, const std::string& option) {
    if (i + 1 >= argc) throw UsageError{option + " needs a value"};
    return std::string(argv[++i]);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      return options;
    } else if (arg == "--chars") {
      options.characters += characters_of(value_of(i, arg));
    } else if (arg == "--chars-file") {
      options.characters += characters_of(read_file(value_of(i, arg)));
    } else if (arg == "--output") {
      options.outputs.emplace_back(value_of(i, arg));
    } else if (arg == "--size") {
      options.size = parse_int(arg, value_of(i, arg), 1, 1000);
    } else if (arg == "--resolution") {
      options.resolution = parse_int(arg, value_of(i, arg), 1, 4800);
    } else if (arg == "--average-proba") {
      const std::string text = value_of(i, arg);
      char* end = nullptr;
      options.average_proba = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0' || !(options.average_proba > 0.0) || !std::isfinite(options.average_proba)) {
        throw UsageError{"--average-proba takes a number above 0"};
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg + " (see --help)"};
    } else {
      options.fonts.push_back(arg);
    }
  }
  if (options.fonts.empty()) throw UsageError{"no font file given (see --help)"};
  if (options.outputs.empty()) throw UsageError{"no --output given (see --help)"};
  for (const auto& output : options.outputs) {
    const std::string extension = output.extension().string();
    if (extension != ".xml" && extension != ".bin") {
      throw UsageError{"the output " + output.string() + " must end in .xml or .bin"};
    }
  }
  for (const auto& font : options.fonts) {
    if (!std::filesystem::is_regular_file(font)) throw UsageError{"font file not found: " + font};
  }
  return options;
}

// The characters to measure, once each, reference characters first; units
// of surrogate pairs are left out (the resource holds BMP characters).
std::vector<char16_t> character_list(const std::u16string& requested) {
  std::vector<char16_t> list = {u' ', u'1', u'M', u'_'};
  std::set<char16_t> seen(list.begin(), list.end());
  for (char16_t c : requested) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (seen.insert(c).second) list.push_back(c);
  }
  return list;
}

int16_t pixels(FT_Pos value_26_6) {
  const long rounded = std::lround(static_cast<double>(value_26_6) / 64.0);
  return static_cast<int16_t>(std::max(-32768L, std::min(32767L, rounded)));
}

ocr::GlyphBox make_box(FT_Pos x_min, FT_Pos y_min, FT_Pos width, FT_Pos height) {
  ocr::GlyphBox box;
  box.min = ocr::GlyphPoint{pixels(x_min), pixels(y_min)};
  box.max = ocr::GlyphPoint{pixels(x_min + width), pixels(y_min + height)};
  return box;
}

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

// The metrics of one glyph, or false when the face does not map c.
bool measure(FT_Face face, char16_t c, ocr::GlyphMetrics& glyph) {
  const FT_UInt index = FT_Get_Char_Index(face, c);
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  // y downwards: the ink's top lies bearing y above the baseline.
  glyph.horizontal_box = make_box(m.horiBearingX, -m.horiBearingY, m.width, m.height);
  glyph.size_full_char = pixels(m.horiAdvance);
  glyph.vertical_box = make_box(m.vertBearingX, m.vertBearingY, m.width, m.height);
  glyph.height_full_char = pixels(m.vertAdvance);
  glyph.vertical_box_already_rotated = false;
  return true;
}

ocr::FontDescription describe(FT_Face face, const Options& options, const std::vector<char16_t>& characters,
                              const std::string& path) {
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
      if (c == u' ' || c == u'1' || c == u'M' || c == u'_') {
        throw std::runtime_error("the font " + path + " (" + name + ") has no glyph for the reference character '" +
                                 common::encode_utf8_char(c) + "'");
      }
      continue;
    }
    font.features.values.push_back(entry);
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
        if (value != 0) font.kerning.values.push_back(ocr::PairEntry{{left, right}, value});
      }
    }
  }
  font.features.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.features.values.size());
  font.kerning.sizePointersArray_ = font_metrics_tool::bucket_count_for(font.kerning.values.size());
  font_metrics_tool::group_by_bucket(font.features);
  font_metrics_tool::group_by_bucket(font.kerning);
  return font;
}

ocr::AllFontMetrics measure_fonts(const Options& options) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start FreeType");
  ocr::AllFontMetrics metrics;
  metrics.average_proba = options.average_proba;
  const std::vector<char16_t> characters = character_list(options.characters);
  try {
    for (const std::string& path : options.fonts) {
      FT_Long faces = 1;
      for (FT_Long index = 0; index < faces; ++index) {
        FontFile font(library, path, index);
        faces = font.face()->num_faces;
        metrics.font_descriptions.push_back(describe(font.face(), options, characters, path));
      }
    }
  } catch (...) {
    FT_Done_FreeType(library);
    throw;
  }
  FT_Done_FreeType(library);
  return metrics;
}

}  // namespace

int main(int argc, char** argv) {
  bool help = false;
  Options options;
  try {
    options = parse_options(argc, argv, help);
  } catch (const UsageError& e) {
    std::cerr << "font_metrics_generator: error: " << e.message << "\n";
    return 2;
  }
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    const ocr::AllFontMetrics metrics = measure_fonts(options);
    for (const auto& output : options.outputs) font_metrics_tool::save_font_metrics(metrics, output);
    size_t glyphs = 0;
    for (const auto& font : metrics.font_descriptions) glyphs += font.features.size();
    std::cout << "font_metrics_generator: " << metrics.font_descriptions.size() << " descriptions, " << glyphs
              << " glyphs\n";
  } catch (const std::exception& e) {
    std::cerr << "font_metrics_generator: error: " << e.what() << "\n";
    return 1;
  } catch (const std::string& e) {
    std::cerr << "font_metrics_generator: error: " << e << "\n";
    return 1;
  }
  return 0;
}
