// Writers of the two resource forms, for tests and for the tools that produce
// resource files (the library itself only reads them).
//
// Both writers have the same operations, so one template can write a class's
// record in either form; they emit what the readers of serialization/ take:
//   binary  little-endian, positional, no names (names are ignored);
//   XML     three header lines, then one element per value, named as given,
//           indented one level per element; leaf texts are entity-escaped.
// A record is begin_object(name, version) ... end_object(); a reference is
// write_reference / write_null_reference followed, for a first occurrence, by
// the body as begin_object("pointer_value" or "shared_pointer_value").
#ifndef TOOLS_RESOURCE_WRITER_RESOURCE_WRITER_H_
#define TOOLS_RESOURCE_WRITER_RESOURCE_WRITER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/core/box.h"

namespace resource_writer {

enum class ReferenceKind { kPointer, kShared };

class BinaryWriter {
 public:
  const std::string& bytes() const { return bytes_; }
  void save(const std::filesystem::path& path) const;

  void put_u8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }
  void put_u16(uint16_t value);
  void put_u32(uint32_t value);
  void put_bytes(const std::string& bytes) { bytes_ += bytes; }

  void write_int(const char* name, int32_t value) { put_u32(static_cast<uint32_t>(value)); }
  void write_unsigned(const char* name, uint32_t value) { put_u32(value); }
  void write_double(const char* name, double value);
  void write_bool(const char* name, bool value) { put_u8(value ? 1 : 0); }
  // Strings longer than 65535 bytes (units) are refused with a std::string.
  void write_string(const char* name, const std::string& value);
  void write_wstring(const char* name, const std::u16string& value);
  void write_path(const char* name, const std::string& utf8) { write_string(name, utf8); }
  void write_point(const char* name, double x, double y);
  void write_box(const char* name, const Box& box);
  void write_id(const char* name, int32_t id);
  // An enumeration by name (language or zone type).
  void write_enum(const char* name, const std::string& enumerator);
  void write_string_pair(const char* name, const std::string& first, const std::string& second);

  void begin_object(const char* name, uint32_t version) { put_u32(version); }
  void end_object(const char* name) {}
  void begin_pair(const char* name) {}
  void end_pair(const char* name) {}
  void begin_vector(const char* name, uint32_t count) { put_u32(count); }
  void end_vector(const char* name) {}
  // The element around a member (XML only).
  void begin_member(const char* name, int64_t version = -1) {}
  void end_member(const char* name) {}

  void write_null_reference(ReferenceKind kind) { put_u8(0); }
  void write_reference(ReferenceKind kind, uint32_t index);
  void write_class_names(const std::string& implementation, const std::string& base);
  void begin_polymorphic_vector(const char* name, uint32_t count);
  void end_polymorphic_vector(const char* name) {}
  // The root of a file (XML: the root element).
  void begin_root(const char* name, int64_t version = -1) {}
  void end_root(const char* name) {}

 private:
  std::string bytes_;
};

class XmlWriter {
 public:
  // Starts with three header lines.
  XmlWriter();

  const std::string& bytes() const { return text_; }
  void save(const std::filesystem::path& path) const;

  void write_int(const char* name, int32_t value) { leaf(name, std::to_string(value)); }
  void write_unsigned(const char* name, uint32_t value) { leaf(name, std::to_string(value)); }
  // Seventeen significant digits, so that the value reads back exactly.
  void write_double(const char* name, double value);
  void write_bool(const char* name, bool value) { leaf(name, value ? "1" : "0"); }
  void write_string(const char* name, const std::string& value);
  void write_wstring(const char* name, const std::u16string& value);
  void write_path(const char* name, const std::string& utf8);
  void write_point(const char* name, double x, double y);
  void write_box(const char* name, const Box& box);
  void write_id(const char* name, int32_t id);
  void write_enum(const char* name, const std::string& enumerator);
  void write_string_pair(const char* name, const std::string& first, const std::string& second);

  void begin_object(const char* name, uint32_t version);
  void end_object(const char* name) { close(name); }
  void begin_pair(const char* name) { open(name, -1); }
  void end_pair(const char* name) { close(name); }
  void begin_vector(const char* name, uint32_t count);
  void end_vector(const char* name) { close(name); }
  void begin_member(const char* name, int64_t version = -1) { open(name, version); }
  void end_member(const char* name) { close(name); }

  void write_null_reference(ReferenceKind kind) { write_bool("is_allocated", false); }
  void write_reference(ReferenceKind kind, uint32_t index);
  void write_class_names(const std::string& implementation, const std::string& base) {
    write_string_pair("classNames", implementation, base);
  }
  void begin_polymorphic_vector(const char* name, uint32_t count) { begin_vector(name, count); }
  void end_polymorphic_vector(const char* name) { close(name); }
  void begin_root(const char* name, int64_t version = -1) { open(name, version); }
  void end_root(const char* name) { close(name); }

  // Raw element pieces, for files that tests want slightly off the norm.
  void open(const char* name, int64_t version);
  void close(const char* name);
  void leaf(const char* name, const std::string& escaped_text);

 private:
  void indent();

  std::string text_;
  int depth_ = 0;
};

// Pieces that many records hold, in either form: a logistic function's
// record (version 0, the doubles "a" and "b") and a member that holds no
// object (an empty class-name pair).
template <class W>
void write_logistic(W& w, const char* name, double a, double b) {
  w.begin_object(name, 0);
  w.write_double("a", a);
  w.write_double("b", b);
  w.end_object(name);
}

template <class W>
void write_absent(W& w, const char* member) {
  w.begin_member(member);
  w.write_class_names("", "");
  w.end_member(member);
}

}  // namespace resource_writer

#endif  // TOOLS_RESOURCE_WRITER_RESOURCE_WRITER_H_
