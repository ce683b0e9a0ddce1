// libFuzzer target: one font metrics file, read in the binary and then in
// the XML form; whatever loads is looked up and evaluated once. Any outcome
// but a clean read or the readers' failure exceptions is a finding (the
// sanitizers report reads past the data, leaks and undefined behaviour).
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/exceptions.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_records.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/xml_reader.h"

namespace {

// Evaluates a pair of the first font's first glyph, so that whatever a file
// can hold also goes through the distances.
void evaluate(const ocr::AllFontMetrics& metrics) {
  if (metrics.font_descriptions.empty() || metrics.font_descriptions[0].features.values.empty()) return;
  const std::u16string text(1, metrics.font_descriptions[0].features.values[0].first);
  const Box first{110, 60, 100, 50}, second{121, 61, 111, 49};
  try {
    for (uint32_t mode : {1u, 2u}) {
      metrics.best_font_distance(text, false, first, text + text, mode == 1, second, mode, false, nullptr);
      metrics.robust_distance(text, true, first, text, false, second, mode, false, nullptr);
    }
    Box box;
    metrics.average_box(box, common::ExtendedUnicode{static_cast<uint16_t>(text[0]), 1});
  } catch (const std::string&) {
    // A missing reference glyph.
  }
}

template <class Reader>
void read_in(const uint8_t* data, size_t size) {
  common::FileReadBuffer buffer(data, size);
  ocr::AllFontMetrics metrics;
  try {
    Reader reader(buffer);
    reader.read_body("font_metrics", metrics);
  } catch (const std::string&) {
    return;
  } catch (const char*) {
    return;
  } catch (const common::BasicException&) {
    return;
  }
  evaluate(metrics);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  read_in<common::BinaryReader>(data, size);
  read_in<common::XmlReader>(data, size);
  return 0;
}
