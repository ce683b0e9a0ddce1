// The two forms of a font metrics file, written by one template per record.
#include "tools/font_metrics/font_metrics_writer.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "foundation/text/utf8.h"
#include "foundation/text/xml_text.h"

namespace font_metrics_tool {
namespace {

using resource_writer::BinaryWriter;
using resource_writer::XmlWriter;

// The values that the generic writers have no operation for.
void write_int16(BinaryWriter& out, const char* name, int16_t value) { out.put_u16(static_cast<uint16_t>(value)); }
// The XML form keeps the sign as decimal text, while the binary overload stores the two's
// complement bits: -3 is "-3" here and 0xFFFD there.
void write_int16(XmlWriter& out, const char* name, int16_t value) { out.leaf(name, std::to_string(value)); }
void write_char(BinaryWriter& out, const char* name, char16_t value) { out.put_u16(static_cast<uint16_t>(value)); }
// The code unit is turned into UTF-8 and then passed through the XML filter, so this form holds
// text where the binary one holds the 16-bit value.
void write_char(XmlWriter& out, const char* name, char16_t value) {
  out.leaf(name, common::filter_for_xml(common::encode_utf8_char(value), 0));
}

// The binary overload of write_int16 drops the name, so in that form only the order of the calls
// tells x from y; the two lines must not be swapped.
template <class Writer>
void write_point(Writer& out, const char* name, const ocr::GlyphPoint& point) {
  out.begin_object(name, 0);
  write_int16(out, "x", point.x);
  write_int16(out, "y", point.y);
  out.end_object(name);
}

template <class Writer>
void write_glyph_box(Writer& out, const char* name, const ocr::GlyphBox& box) {
  out.begin_object(name, 0);
  write_point(out, "min", box.min);
  write_point(out, "max", box.max);
  out.end_object(name);
}

// The version goes into the header of "second" only; the fields written do not depend on it.
template <class Writer>
void write_glyph(Writer& out, const ocr::GlyphEntry& entry, uint32_t version) {
  out.begin_pair("item");
  write_char(out, "first", entry.first);
  out.begin_object("second", version);
  write_glyph_box(out, "horizontal_box", entry.second.horizontal_box);
  write_glyph_box(out, "vertical_box", entry.second.vertical_box);
  write_int16(out, "size_full_char", entry.second.size_full_char);
  write_int16(out, "height_full_char", entry.second.height_full_char);
  out.write_bool("vertical_box_already_rotated", entry.second.vertical_box_already_rotated);
  out.end_object("second");
  out.end_pair("item");
}

// The key is itself a pair, so "first" occurs at two levels: the outer one encloses both
// characters, and the outer "second" is the kerning value.
template <class Writer>
void write_pair(Writer& out, const ocr::PairEntry& entry) {
  out.begin_pair("item");
  out.begin_pair("first");
  write_char(out, "first", entry.first.first);
  write_char(out, "second", entry.first.second);
  out.end_pair("first");
  out.write_int("second", entry.second);
  out.end_pair("item");
}

// Only the bucket count and the records are stored, in the order they stand. Nothing marks where a
// bucket begins, so the grouping must be done before this call. The callback lets glyph and
// kerning tables share the layout.
template <class Writer, class Table, class WriteRecord>
void write_table(Writer& out, const char* name, const Table& table, WriteRecord write_record) {
  out.begin_object(name, 0);
  out.write_int("sizePointersArray_", table.sizePointersArray_);
  out.begin_vector("values", static_cast<uint32_t>(table.values.size()));
  for (const auto& record : table.values) write_record(record);
  out.end_vector("values");
  out.end_object(name);
}

template <class Writer>
void write_font(Writer& out, const ocr::FontDescription& font, uint32_t version) {
  out.begin_object("item", version);
  out.write_wstring("name", font.name);
  out.write_int("size", font.size);
  out.write_int("resolution", font.resolution);
  out.write_bool("bold", font.bold);
  out.write_bool("italic", font.italic);
  write_table(out, "features", font.features,
              [&](const ocr::GlyphEntry& e) { write_glyph(out, e, kGlyphVersion); });
  // Kerning is the last field, so a version 2 description simply stops after the glyph table.
  if (version >= 3) {
    write_table(out, "kerning", font.kerning, [&](const ocr::PairEntry& e) { write_pair(out, e); });
  }
  out.end_object("item");
}

template <class Writer>
void write_body(Writer& out, const ocr::AllFontMetrics& metrics) {
  out.begin_vector("font_descriptions", static_cast<uint32_t>(metrics.font_descriptions.size()));
  for (const auto& font : metrics.font_descriptions) write_font(out, font, kDescriptionVersion);
  out.end_vector("font_descriptions");
  out.write_double("average_proba", metrics.average_proba);
}

// Trial division up to the square root. The bound includes equality, so that a square such as 49
// is caught at d = 7.
bool is_prime(size_t n) {
  if (n < 2) return false;
  for (size_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

// Stable order by the rank of each record's bucket in order of appearance.
template <class Record, class Traits>
void group_table(common::StaticHashTable<Record, Traits>& table) {
  // A count of zero would divide by zero below, and a negative one would turn into a huge unsigned
  // count. Such tables, and empty ones, are left untouched.
  if (table.values.empty() || table.sizePointersArray_ <= 0) return;
  const auto buckets = static_cast<uint32_t>(table.sizePointersArray_);
  // Maps each bucket to its rank; UINT32_MAX marks a bucket that has had no record yet.
  std::vector<uint32_t> order(buckets, UINT32_MAX);
  uint32_t next = 0;
  std::vector<std::pair<uint32_t, size_t>> keys;
  for (size_t i = 0; i < table.values.size(); ++i) {
    // With 5 buckets, the hashes 7, 3, 12, 8 fall in buckets 2, 3, 2, 3 and get ranks 0, 1, 0, 1,
    // so the records end up as 7, 12, 3, 8.
    const uint32_t b = Traits::record_hash(table.values[i]) % buckets;
    if (order[b] == UINT32_MAX) order[b] = next++;
    keys.emplace_back(order[b], i);
  }
  // Compares ranks only; the order inside a bucket rests on the sort being stable.
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Record> grouped;
  grouped.reserve(keys.size());
  for (const auto& key : keys) grouped.push_back(table.values[key.second]);
  table.values.swap(grouped);
  // Must follow the swap, so that it works on the grouped order.
  table.prepare_after_read();
}

}  // namespace

void group_by_bucket(ocr::GlyphTable& table) { group_table(table); }
void group_by_bucket(ocr::PairTable& table) { group_table(table); }

// Counts upwards until a prime is met: 8 records try 8, 9 and 10 and get 11 buckets, while 7 stay
// at 7. The result is at least 1, which group_table needs for its modulo.
int32_t bucket_count_for(size_t n) {
  size_t candidate = std::max<size_t>(n, 1);
  // 1 is not prime, so without this line a table of one record would get 2 buckets.
  if (candidate == 1) return 1;
  while (!is_prime(candidate)) ++candidate;
  return static_cast<int32_t>(candidate);
}

void write_font_metrics_body(BinaryWriter& out, const ocr::AllFontMetrics& metrics) { write_body(out, metrics); }
void write_font_metrics_body(XmlWriter& out, const ocr::AllFontMetrics& metrics) { write_body(out, metrics); }

// The version governs the description alone; the glyph records inside are still written with
// kGlyphVersion.
void write_description(BinaryWriter& out, const ocr::FontDescription& font, uint32_t version) {
  write_font(out, font, version);
}
void write_description(XmlWriter& out, const ocr::FontDescription& font, uint32_t version) {
  write_font(out, font, version);
}
void write_glyph_entry(BinaryWriter& out, const ocr::GlyphEntry& entry, uint32_t version) {
  write_glyph(out, entry, version);
}
void write_glyph_entry(XmlWriter& out, const ocr::GlyphEntry& entry, uint32_t version) {
  write_glyph(out, entry, version);
}

std::string font_metrics_binary(const ocr::AllFontMetrics& metrics) {
  BinaryWriter out;
  out.begin_object("font_metrics", 0);
  write_body(out, metrics);
  out.end_object("font_metrics");
  return out.bytes();
}

std::string font_metrics_xml(const ocr::AllFontMetrics& metrics) {
  XmlWriter out;
  out.begin_object("font_metrics", 0);
  write_body(out, metrics);
  out.end_object("font_metrics");
  return out.bytes();
}

// The extension is compared exactly, so ".XML" is refused. The whole content is built in memory
// before the file is opened, so a wrong extension or a failure while building leaves an existing
// file as it was.
void save_font_metrics(const ocr::AllFontMetrics& metrics, const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  std::string bytes;
  if (extension == ".bin") {
    bytes = font_metrics_binary(metrics);
  } else if (extension == ".xml") {
    bytes = font_metrics_xml(metrics);
  } else {
    throw std::string("the output " + path.string() + " must end in .xml or .bin");
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the test below also sees errors that appear only then, as well
  // as a failed open or write.
  out.close();
  if (!out) throw std::string("could not write " + path.string());
}

}  // namespace font_metrics_tool
