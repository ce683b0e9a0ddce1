// Measuring font faces with FreeType into font metrics descriptions: for
// every listed character a face maps, the ink box and the advance in
// horizontal setting (origin on the baseline) and in vertical setting
// (origin on the vertical centre line; FreeType makes up vertical metrics
// for fonts that carry none), in whole pixels at the chosen size and
// resolution, y downwards, and the kerning of the Latin pairs. The vertical
// metrics of a character that vertical text sets in another glyph (see
// vertical_setting_form) are those of that glyph, when the face maps it.
#ifndef TOOLS_FONT_METRICS_FONT_MEASURE_H_
#define TOOLS_FONT_METRICS_FONT_MEASURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "language_models/font_metrics/font_metrics.h"

namespace font_metrics_tool {

struct FaceToMeasure {
  std::string path;
  int32_t face = 0;    // index in a collection
  bool all_faces = false;  // every face of the file from this one on
};

struct MeasureSettings {
  int32_t size = 24;  // points
  int32_t resolution = 300;
  double average_proba = 1.0;
};

// The characters to measure, once each, the reference characters that the
// evaluation needs (space, "1", "M", "_") first; units of surrogate pairs
// are left out (the resource holds BMP characters).
std::vector<char16_t> character_list(const std::u16string& requested);

// The character whose glyph vertical text sets in place of c: the vertical
// presentation form of the full-width comma and full stops and of the
// brackets, dashes and ellipses outside ASCII (ASCII turns with the Latin
// text around it), or c itself.
char16_t vertical_setting_form(char16_t c);

// One description a face; throws a std::runtime_error for a font that does
// not open or a face without one of the reference characters.
ocr::AllFontMetrics measure_faces(const std::vector<FaceToMeasure>& faces, const std::u16string& characters,
                                  const MeasureSettings& settings);

}  // namespace font_metrics_tool

#endif  // TOOLS_FONT_METRICS_FONT_MEASURE_H_
