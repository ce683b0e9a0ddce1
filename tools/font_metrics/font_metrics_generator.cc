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
#include "tools/font_metrics/font_measure.h"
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

// Every face of every font file given.
ocr::AllFontMetrics measure_fonts(const Options& options) {
  std::vector<font_metrics_tool::FaceToMeasure> faces;
  for (const std::string& path : options.fonts) faces.push_back({path, 0, true});
  font_metrics_tool::MeasureSettings settings;
  settings.size = options.size;
  settings.resolution = options.resolution;
  settings.average_proba = options.average_proba;
  return font_metrics_tool::measure_faces(faces, options.characters, settings);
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
