// ocr::AllFontMetrics: the font metrics resource, the glyph boxes, advances
// and kerning of a set of fonts, and the distances that compare observed
// character boxes with them.
//
// Units: one integer unit per font description, x to the right, y downwards
// as in the page image; glyph boxes are relative to the glyph's origin (on
// the baseline in horizontal setting, on the centre line in vertical
// setting). A box of zero area marks a glyph without a usable box.
//
// Each description holds two read-only bucketed tables (common::
// StaticHashTable): its glyphs keyed by character (bucket c mod n) and its
// kerning keyed by (left, right) (bucket (left + right * 65599) mod n). The
// resource is loaded once (load_font_metrics) and then only read, so any
// number of threads may evaluate against it without a lock.
//
// Distances (font_metrics_evaluation.cc): 0.0 when two observed boxes look
// exactly as one of the fonts would set the two texts, growing as sizes,
// alignment and spacing disagree; kMaxFontDistance when no font can set them
// or the boxes are degenerate (never NaN). An evaluation needs the reference
// glyphs " ", "1", "M" and "_" in every description and throws the
// std::string "get: key not found in hash map" when one it needs is missing.
#ifndef LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_H_
#define LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/core/static_hash_table.h"
#include "foundation/text/extended_unicode.h"

namespace ocr {

class FontMetricsDebugLog;

// The largest single-precision float: the distance of a pair that no font
// can set, and the start of every minimum.
inline constexpr double kMaxFontDistance = 3.4028234663852886e38;
// The mode of a horizontal line; every other mode is a vertical one.
inline constexpr uint32_t kHorizontalMode = 2;

struct GlyphPoint {
  int16_t x = 0;
  int16_t y = 0;
  friend bool operator==(const GlyphPoint&, const GlyphPoint&) = default;
};

// The larger corner first, as a Box.
struct GlyphBox {
  GlyphPoint max;
  GlyphPoint min;
  friend bool operator==(const GlyphBox&, const GlyphBox&) = default;
};

struct GlyphMetrics {
  GlyphBox horizontal_box;
  GlyphBox vertical_box;
  // vertical_box already shows the glyph on its side; when false, a rotated
  // character's vertical box is turned by the evaluation.
  bool vertical_box_already_rotated = false;
  int16_t size_full_char = 0;    // advance along a horizontal line
  int16_t height_full_char = 0;  // advance along a vertical column
  friend bool operator==(const GlyphMetrics&, const GlyphMetrics&) = default;
};

// One record of a glyph table: the character, then its metrics.
struct GlyphEntry {
  char16_t first = 0;
  GlyphMetrics second;
  friend bool operator==(const GlyphEntry&, const GlyphEntry&) = default;
};

// A kerning key: the left character, then the right one.
struct CharacterPair {
  char16_t first = 0;
  char16_t second = 0;
  friend bool operator==(const CharacterPair&, const CharacterPair&) = default;
};

// One record of a kerning table: the pair, then the adjustment added to the
// expected gap between the two characters in horizontal setting.
struct PairEntry {
  CharacterPair first;
  int32_t second = 0;
  friend bool operator==(const PairEntry&, const PairEntry&) = default;
};

struct GlyphTableTraits {
  using Key = char16_t;
  static uint32_t hash(char16_t c) { return static_cast<uint16_t>(c); }
  static uint32_t record_hash(const GlyphEntry& e) { return hash(e.first); }
  static bool matches(const GlyphEntry& e, char16_t c) { return e.first == c; }
};

struct PairTableTraits {
  using Key = CharacterPair;
  static uint32_t hash(const CharacterPair& p) {
    return static_cast<uint32_t>(static_cast<uint16_t>(p.first)) +
           static_cast<uint32_t>(static_cast<uint16_t>(p.second)) * 0x1003Fu;
  }
  static uint32_t record_hash(const PairEntry& e) { return hash(e.first); }
  static bool matches(const PairEntry& e, const CharacterPair& p) { return e.first == p; }
};

using GlyphTable = common::StaticHashTable<GlyphEntry, GlyphTableTraits>;
using PairTable = common::StaticHashTable<PairEntry, PairTableTraits>;

// One font. Only name, features and kerning are used after loading.
struct FontDescription {
  std::u16string name;
  int32_t size = 0;
  int32_t resolution = 0;
  bool bold = false;
  bool italic = false;
  GlyphTable features;
  PairTable kerning;

  // The glyph of a character, or null.
  const GlyphMetrics* find_glyph(char16_t c) const;
  // The kerning of (left, right), or null.
  const int32_t* find_kerning(char16_t left, char16_t right) const;
  // The glyph of a reference character; throws "get: key not found in hash
  // map" when the font lacks it.
  const GlyphMetrics& require_glyph(char16_t c) const;

  // The box of a text set in this font from its origin, and the pen after
  // it (the sum of the advances). False when a character is missing or, in
  // vertical mode, the first character's box is empty.
  bool string_box(const std::u16string& text, uint32_t mode, bool rotated, Box& box, double& pen) const;
  // A vertical box turned a quarter turn (uses "_" and "M").
  Box rotate_box(const Box& box) const;
  // The spacing term between the previous text (font box a, observed box
  // o1, pen) and the current text (font box b, observed box o2); the
  // expected gap is handed back.
  double spacing_distance(const std::u16string& previous, const Box& a, const Box& o1, double previous_pen,
                          const std::u16string& current, const Box& b, const Box& o2, uint32_t mode,
                          bool spacing, double& expected_gap) const;
  // The full distance of the pair in this font (sizes, alignment, spacing).
  double pair_distance(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                       const std::u16string& current, bool current_rotated, const Box& current_box,
                       uint32_t mode, bool spacing, FontMetricsDebugLog* log) const;
  // The reduced distance (sizes and alignment only).
  double shape_distance(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                        const std::u16string& current, bool current_rotated, const Box& current_box,
                        uint32_t mode, bool spacing, FontMetricsDebugLog* log) const;
};

class AllFontMetrics {
 public:
  AllFontMetrics() = default;

  std::vector<FontDescription> font_descriptions;
  // The typographical model divides its probabilities by it; always > 0.
  double average_proba = 1.0;

  // The smallest pair_distance over the fonts; kMaxFontDistance when none
  // can set the pair. The log (may be null) gets the drawing "distance".
  double best_font_distance(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                            const std::u16string& current, bool current_rotated, const Box& current_box,
                            uint32_t mode, bool spacing, FontMetricsDebugLog* log) const;
  // Half the smallest shape_distance plus half the mean of the smaller half
  // of them; with fewer than two fonts, the smallest.
  double robust_distance(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                         const std::u16string& current, bool current_rotated, const Box& current_box,
                         uint32_t mode, bool spacing, FontMetricsDebugLog* log) const;
  // The mean vertical box of a character over the fonts that can set it;
  // four zeros when none can.
  Box& average_box(Box& out, const common::ExtendedUnicode& character) const;

  // The names the language model and the line builders call these by.
  double distance(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                  const std::u16string& current, bool current_rotated, const Box& current_box, uint32_t mode,
                  bool spacing, FontMetricsDebugLog* log) const {
    return best_font_distance(previous, previous_rotated, previous_box, current, current_rotated, current_box,
                              mode, spacing, log);
  }
  Box average_box(char16_t character, bool rotated) const {
    Box out;
    return average_box(out, common::ExtendedUnicode{static_cast<uint16_t>(character), rotated ? uint8_t{1} : uint8_t{0}});
  }
};

// Fills target from a font metrics file (".xml" or ".bin") whose root
// element is root_name (not compared with the file). Throws
// common::BasicException -15000 (extension), -15001 (missing file) or -15002
// (anything wrong in the content, with the reason); the file buffer's own
// texts pass unchanged. On a failure target is left as it was.
void load_font_metrics_file(AllFontMetrics& target, const std::string& root_name, const std::filesystem::path& path);
// The same with the root name "font_metrics".
void load_font_metrics(AllFontMetrics& target, const std::filesystem::path& path);

}  // namespace ocr

#endif  // LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_H_
