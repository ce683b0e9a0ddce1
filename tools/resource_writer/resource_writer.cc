// The binary and XML resource writers.
#include "tools/resource_writer/resource_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "foundation/text/utf8.h"
#include "foundation/text/xml_text.h"

namespace resource_writer {
namespace {

// Collects a sequence of write calls in memory, as packed little-endian bytes or as indented XML,
// and touches the disk only in save. Composite values are built from the simpler writes, so the
// order of calls is the layout of the binary form, while open and close keep the depth that
// indents the XML. Refused strings and failed writes are thrown as std::string.
void save_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed and ignores the write, so this test also catches a
  // missing directory.
  if (!out) throw "could not write the resource file " + path.string();
}

std::string double_text(double value) {
  // Spelled out here because the C library's text for these values varies; a NaN loses its sign.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The longest finite text has 24 characters (sign, 17 digits, point, e-308); 0.1 becomes
  // 0.10000000000000001.
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

void BinaryWriter::save(const std::filesystem::path& path) const { save_bytes(path, bytes_); }

void BinaryWriter::put_u16(uint16_t value) {
  put_u8(static_cast<uint8_t>(value));
  put_u8(static_cast<uint8_t>(value >> 8));
}

void BinaryWriter::put_u32(uint32_t value) {
  // Shifts instead of a memory copy keep the order independent of the host: 300 gives 2C 01 00 00.
  for (int i = 0; i < 4; ++i) put_u8(static_cast<uint8_t>(value >> (8 * i)));
}

void BinaryWriter::write_double(const char* name, double value) {
  uint64_t bits = 0;
  // Copies the bit pattern, so -0.0 and NaN survive; 1.0 ends up as six zero bytes, then F0 3F.
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) put_u8(static_cast<uint8_t>(bits >> (8 * i)));
}

void BinaryWriter::write_string(const char* name, const std::string& value) {
  // Checked before anything is appended, since the 16-bit length would wrap: 65536 bytes would be
  // announced as 0.
  if (value.size() > 0xFFFF) throw std::string("a string of the binary form holds at most 65535 bytes");
  put_u16(static_cast<uint16_t>(value.size()));
  bytes_ += value;
}

void BinaryWriter::write_wstring(const char* name, const std::u16string& value) {
  // Counts UTF-16 units, so a character outside the basic plane takes two.
  if (value.size() > 0xFFFF) throw std::string("a wide string of the binary form holds at most 65535 units");
  put_u16(static_cast<uint16_t>(value.size()));
  for (char16_t unit : value) put_u16(static_cast<uint16_t>(unit));
}

void BinaryWriter::write_point(const char* name, double x, double y) {
  // Fills the four bytes where begin_object puts a version; a point is thus 4 + 8 + 8 = 20 bytes.
  put_u32(0);
  write_double("x", x);
  write_double("y", y);
}

void BinaryWriter::write_box(const char* name, const Box& box) {
  // The box has its own zero besides those of its two points: 4 + 20 + 20 = 44 bytes.
  put_u32(0);
  write_point("min", box.x_min, box.y_min);
  write_point("max", box.x_max, box.y_max);
}

void BinaryWriter::write_id(const char* name, int32_t id) {
  put_u32(0);
  write_int("id", id);
}

void BinaryWriter::write_enum(const char* name, const std::string& enumerator) {
  put_u32(0);
  write_string("tag", enumerator);
}

void BinaryWriter::write_string_pair(const char* name, const std::string& first, const std::string& second) {
  // Unlike a point or an id, a pair has no leading zero.
  write_string("first", first);
  write_string("second", second);
}

void BinaryWriter::write_reference(ReferenceKind kind, uint32_t index) {
  // The 1 is the counterpart of write_null_reference's 0; the kind is not stored in this form.
  put_u8(1);
  put_u32(index);
}

void BinaryWriter::write_class_names(const std::string& implementation, const std::string& base) {
  write_string("first", implementation);
  write_string("second", base);
}

void BinaryWriter::begin_polymorphic_vector(const char* name, uint32_t count) {
  // An extra zero precedes the count here, which begin_vector does not write.
  put_u32(0);
  put_u32(count);
}

XmlWriter::XmlWriter() {
  text_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- resource file -->\n<!-- positional: element order matters, names do not -->\n";
}

void XmlWriter::save(const std::filesystem::path& path) const { save_bytes(path, text_); }

// depth_ must not be negative, as the cast would turn it into a huge count.
void XmlWriter::indent() { text_.append(static_cast<size_t>(2 * depth_), ' '); }

void XmlWriter::open(const char* name, int64_t version) {
  indent();
  text_ += "<";
  text_ += name;
  // A negative version means no attribute, while 0 is written; the 64-bit type leaves room for -1
  // beside all uint32_t versions.
  if (version >= 0) text_ += " version=\"" + std::to_string(version) + "\"";
  text_ += ">\n";
  ++depth_;
}

void XmlWriter::close(const char* name) {
  // Lowered before indenting, so that the closing tag lines up with its opening tag.
  --depth_;
  indent();
  text_ += "</";
  text_ += name;
  text_ += ">\n";
}

// The text must already be escaped, and the name is written as it is.
void XmlWriter::leaf(const char* name, const std::string& escaped_text) {
  indent();
  text_ += "<";
  text_ += name;
  text_ += ">" + escaped_text + "</";
  text_ += name;
  text_ += ">\n";
}

void XmlWriter::write_double(const char* name, double value) { leaf(name, double_text(value)); }

void XmlWriter::write_string(const char* name, const std::string& value) {
  leaf(name, common::filter_for_xml(value, 0));
}

void XmlWriter::write_wstring(const char* name, const std::u16string& value) {
  write_string(name, common::encode_utf8(value));
}

void XmlWriter::write_path(const char* name, const std::string& utf8) {
  // The path gets an element of its own around the string, where the binary form has the bare
  // string.
  open(name, -1);
  write_string("path", utf8);
  close(name);
}

void XmlWriter::write_point(const char* name, double x, double y) {
  open(name, -1);
  write_double("x", x);
  write_double("y", y);
  close(name);
}

void XmlWriter::write_box(const char* name, const Box& box) {
  open(name, -1);
  write_point("min", box.x_min, box.y_min);
  write_point("max", box.x_max, box.y_max);
  close(name);
}

void XmlWriter::write_id(const char* name, int32_t id) {
  open(name, -1);
  write_int("id", id);
  close(name);
}

void XmlWriter::write_enum(const char* name, const std::string& enumerator) {
  open(name, 0);
  write_string("tag", enumerator);
  close(name);
}

void XmlWriter::write_string_pair(const char* name, const std::string& first, const std::string& second) {
  open(name, -1);
  write_string("first", first);
  write_string("second", second);
  close(name);
}

void XmlWriter::begin_object(const char* name, uint32_t version) { open(name, version); }

void XmlWriter::begin_vector(const char* name, uint32_t count) {
  open(name, -1);
  // The count is the first child element, and nothing here compares it with the items that follow.
  write_unsigned("size_vect", count);
}

void XmlWriter::write_reference(ReferenceKind kind, uint32_t index) {
  write_bool("is_allocated", true);
  // Here the element name carries the kind.
  write_int(kind == ReferenceKind::kPointer ? "pointer_index" : "shared_pointer_index", static_cast<int32_t>(index));
}

}  // namespace resource_writer
