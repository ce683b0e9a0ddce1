// Readers over bytes held in memory, for the tests.
#ifndef TESTS_SERIALIZATION_READER_INPUTS_H_
#define TESTS_SERIALIZATION_READER_INPUTS_H_

#include <string>

#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/loader_catalogue.h"
#include "serialization/xml_reader.h"

namespace testing_classes {

struct BinaryInput {
  explicit BinaryInput(const std::string& bytes, bool with_loaders = true)
      : buffer(bytes.data(), bytes.size()), reader(buffer) {
    if (with_loaders) vesk_serialization::register_loaders(reader);
  }
  size_t consumed() const { return buffer.offset(); }
  common::FileReadBuffer buffer;
  common::BinaryReader reader;
};

// The three header lines are added in front of the body.
inline std::string xml_file(const std::string& body) { return "line one\nline two\nline three\n" + body; }

struct XmlInput {
  explicit XmlInput(const std::string& text, bool with_loaders = true)
      : buffer(text.data(), text.size()), reader(buffer) {
    if (with_loaders) vesk_serialization::register_loaders(reader);
  }
  common::FileReadBuffer buffer;
  common::XmlReader reader;
};

// The std::string thrown by f, or "" when nothing is thrown.
template <class F>
std::string thrown_text(F f) {
  try {
    f();
  } catch (const std::string& e) {
    return e;
  } catch (const char* e) {
    return std::string("C string: ") + e;
  }
  return "";
}

}  // namespace testing_classes

#endif  // TESTS_SERIALIZATION_READER_INPUTS_H_
