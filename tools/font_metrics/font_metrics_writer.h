// Writing ocr::AllFontMetrics in the two resource forms that
// load_font_metrics reads, for the generator and the tests.
//
// The writer stores what it is given: it does not reorder a table. Callers
// that build tables use group_by_bucket first, so that each bucket's records
// stand together as the readers expect.
#ifndef TOOLS_FONT_METRICS_FONT_METRICS_WRITER_H_
#define TOOLS_FONT_METRICS_FONT_METRICS_WRITER_H_

#include <filesystem>
#include <string>

#include "language_models/font_metrics/font_metrics.h"
#include "tools/resource_writer/resource_writer.h"

namespace font_metrics_tool {

// The class versions written: a description with kerning, current glyphs.
inline constexpr uint32_t kDescriptionVersion = 3;
inline constexpr uint32_t kGlyphVersion = 4;

// Orders the records of a table by bucket, stably (records of one bucket
// keep their order; buckets follow the order of their first record).
void group_by_bucket(ocr::GlyphTable& table);
void group_by_bucket(ocr::PairTable& table);
// The bucket count the generator gives a table of n records: the smallest
// prime at least n (1 for an empty table).
int32_t bucket_count_for(size_t n);

// The record bodies (the root's version and its element are the caller's).
void write_font_metrics_body(resource_writer::BinaryWriter& out, const ocr::AllFontMetrics& metrics);
void write_font_metrics_body(resource_writer::XmlWriter& out, const ocr::AllFontMetrics& metrics);

// One description, with the version given (2 leaves out the kerning).
void write_description(resource_writer::BinaryWriter& out, const ocr::FontDescription& font, uint32_t version);
void write_description(resource_writer::XmlWriter& out, const ocr::FontDescription& font, uint32_t version);
// One glyph record, with the GlyphMetrics version given.
void write_glyph_entry(resource_writer::BinaryWriter& out, const ocr::GlyphEntry& entry, uint32_t version);
void write_glyph_entry(resource_writer::XmlWriter& out, const ocr::GlyphEntry& entry, uint32_t version);

// The whole file in either form, with the root "font_metrics".
std::string font_metrics_binary(const ocr::AllFontMetrics& metrics);
std::string font_metrics_xml(const ocr::AllFontMetrics& metrics);
// Saves in the form of the extension (".xml" or ".bin"); throws a
// std::string for any other extension or when the file cannot be written.
void save_font_metrics(const ocr::AllFontMetrics& metrics, const std::filesystem::path& path);

}  // namespace font_metrics_tool

#endif  // TOOLS_FONT_METRICS_FONT_METRICS_WRITER_H_
