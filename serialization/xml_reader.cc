// The text layer and the value reads of the XML resource form.
#include "serialization/xml_reader.h"

#include <cstdint>

#include <boost/lexical_cast.hpp>

#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "foundation/text/xml_text.h"
#include "serialization/enum_reads.h"

namespace common {
namespace {

constexpr const char* kBadCast = "bad lexical cast: source type value could not be interpreted as target";

// An optional sign, then "0"s, then a final "0" or "1"; "-" only before 0.
bool parse_bool(const std::string& text, bool& value) {
  if (text.empty()) return false;
  const char last = text.back();
  if (last != '0' && last != '1') return false;
  size_t start = 0;
  if (text[0] == '+' || text[0] == '-') {
    if (text[0] == '-' && last != '0') return false;
    start = 1;
  }
  if (start == text.size()) return false;
  for (size_t i = start; i + 1 < text.size(); ++i) {
    if (text[i] != '0') return false;
  }
  value = last == '1';
  return true;
}

}  // namespace

template <class Buffer>
VeskSerializeReaderXml<Buffer>::VeskSerializeReaderXml(Buffer& buffer) : buffer_(&buffer) {
  for (int i = 0; i < 3; ++i) skip_to('\n');
  line_number_ = 3;
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::skip_to(char c) {
  for (;;) {
    if (buffer_->at_end()) {
      throw std::string("error, the data ends before the expected ") +
          (c == '\n' ? std::string("carriage return") : std::string(1, c)) + " (line " +
          std::to_string(line_number_) + ")";
    }
    const char got = static_cast<char>(buffer_->take());
    if (got == '\n') ++line_number_;
    if (got == c) return;
  }
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_until_char(char delimiter, std::string& text) {
  bool found = false;
  while (!buffer_->at_end()) {
    const char got = static_cast<char>(buffer_->take());
    text.push_back(got);
    if (got == '\n') ++line_number_;
    if (got == delimiter) {
      found = true;
      break;
    }
  }
  expect_char(found, delimiter);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::expect_char(bool found, char delimiter) const {
  if (found) return;
  throw std::string("error, expected ") + (delimiter == '\n' ? std::string("carriage return") : std::string(1, delimiter));
}

template <class Buffer>
uint32_t VeskSerializeReaderXml<Buffer>::parse_version_attribute(const std::string& tag) const {
  static const std::string kPattern = " version=\"";
  const size_t at = tag.find(kPattern);
  if (at == std::string::npos) return 0xFFFFFFFFu;
  const size_t start = at + kPattern.size();
  const size_t end = tag.find('"', start);
  uint32_t version = 0;
  text_to_unsigned(version, tag.substr(start, end == std::string::npos ? std::string::npos : end - start));
  return version;
}

template <class Buffer>
uint32_t VeskSerializeReaderXml<Buffer>::begin_element() {
  skip_to('<');
  std::string tag;
  read_until_char('>', tag);
  if (tag.size() >= 2 && tag[tag.size() - 2] == '/') {
    throw "error, the element <" + tag + " closes itself, which resource files do not allow (line " +
        std::to_string(line_number_) + ")";
  }
  const int32_t version = static_cast<int32_t>(parse_version_attribute(tag));
  ++depth_;
  leaf_read_ = false;
  return version < 0 ? 0u : static_cast<uint32_t>(version);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::end_element() {
  --depth_;
  if (!leaf_read_) {
    skip_to('<');
    ++line_number_;
  }
  leaf_read_ = false;
  skip_to('>');
}

template <class Buffer>
std::string VeskSerializeReaderXml<Buffer>::read_leaf_text() {
  std::string text;
  for (;;) {
    if (buffer_->at_end()) {
      throw "error, the data ends inside the text of an element (line " + std::to_string(line_number_) + ")";
    }
    const char got = static_cast<char>(buffer_->take());
    if (got == '<') return text;
    text.push_back(got);
  }
}

template <class Buffer>
std::string VeskSerializeReaderXml<Buffer>::cast_error(const std::string& text, const char* what) const {
  return "The utf8 string " + text + " , couldnt be casted " + "line = " + std::to_string(line_number_) + what + " ";
}

template <class Buffer>
template <class T>
void VeskSerializeReaderXml<Buffer>::cast_text(T& value, const std::string& text) const {
  try {
    value = boost::lexical_cast<T>(unfilter_for_xml(text, 0));
  } catch (const boost::bad_lexical_cast& e) {
    throw cast_error(text, e.what());
  }
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_int(int32_t& value, const std::string& text) const {
  cast_text(value, text);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_unsigned(uint32_t& value, const std::string& text) const {
  cast_text(value, text);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_double(double& value, const std::string& text) const {
  cast_text(value, text);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_float(float& value, const std::string& text) const {
  cast_text(value, text);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_int64(int64_t& value, const std::string& text) const {
  cast_text(value, text);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_bool(bool& value, const std::string& text) const {
  if (!parse_bool(unfilter_for_xml(text, 0), value)) throw cast_error(text, kBadCast);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::text_to_string(std::string& value, const std::string& text) const {
  value = unfilter_for_xml(text, 0);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_wstring_text(std::u16string& value) {
  const std::string text = unfilter_for_xml(read_leaf_text(), 0);
  value.clear();
  decode_utf8(text, value);
  leaf_read_ = true;
}

#define ASIAN_XML_LEAF(convert)          \
  begin_element();                       \
  const std::string text = read_leaf_text(); \
  convert(value, text);                  \
  leaf_read_ = true;                     \
  end_element()

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_int(const char* name, int32_t& value) {
  ASIAN_XML_LEAF(text_to_int);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_unsigned(const char* name, uint32_t& value) {
  ASIAN_XML_LEAF(text_to_unsigned);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_index(const char* name, uint32_t& value) {
  begin_element();
  const std::string text = read_leaf_text();
  int64_t wide = 0;
  cast_text(wide, text);
  if (wide < INT32_MIN || wide > static_cast<int64_t>(UINT32_MAX)) {
    throw cast_error(text, kBadCast);
  }
  value = static_cast<uint32_t>(wide);
  leaf_read_ = true;
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_double(const char* name, double& value) {
  ASIAN_XML_LEAF(text_to_double);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read(const char* name, float& value) {
  ASIAN_XML_LEAF(text_to_float);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read(const char* name, int64_t& value) {
  ASIAN_XML_LEAF(text_to_int64);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read(const char* name, char16_t& value) {
  std::u16string text;
  read_wstring(name, text);
  value = text.empty() ? u'\0' : text[0];
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_bool(const char* name, bool& value) {
  ASIAN_XML_LEAF(text_to_bool);
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_string(const char* name, std::string& value) {
  ASIAN_XML_LEAF(text_to_string);
}

#undef ASIAN_XML_LEAF

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_wstring(const char* name, std::u16string& value) {
  begin_element();
  read_wstring_text(value);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_path(const char* name, std::filesystem::path& value) {
  begin_element();
  std::string utf8;
  read_string("path", utf8);
  value = utf16_to_path(decode_utf8(utf8));
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_point(const char* name, double& x, double& y) {
  begin_element();
  read_double("x", x);
  read_double("y", y);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_box(const char* name, Box& box) {
  begin_element();
  read_point("min", box.x_min, box.y_min);
  read_point("max", box.x_max, box.y_max);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_id(const char* name, int32_t& id) {
  begin_element();
  read_int("id", id);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_language(const char* name, LanguageTag& language) {
  begin_element();
  std::string text;
  read_string("tag", text);
  language_from_name(*language_names(), language, text);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_zone_type(const char* name, int32_t& zone_type) {
  begin_element();
  std::string text;
  read_string("tag", text);
  zone_type_from_name(*zone_type_names(), zone_type, text);
  end_element();
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::read_string_pair(const char* name, std::pair<std::string, std::string>& pair) {
  begin_element();
  read_string("first", pair.first);
  read_string("second", pair.second);
  end_element();
}

template <class Buffer>
std::shared_ptr<vesk_serialization::VirtualLoader<VeskSerializeReaderXml<Buffer>>>
VeskSerializeReaderXml<Buffer>::find_loader(const std::string& implementation, const std::string& base) const {
  auto loader = loaders_.find(implementation, base);
  if (!loader) {
    throw "Error line " + std::to_string(line_number_) + ". " +
        vesk_serialization::loader_not_registered_error(implementation, base);
  }
  return loader;
}

template <class Buffer>
void VeskSerializeReaderXml<Buffer>::check_count(uint32_t count) const {
  // Every item is an element of at least four bytes.
  if (count > buffer_->remaining() / 4) {
    throw "error, a count of " + std::to_string(count) + " items does not fit in the " +
        std::to_string(buffer_->remaining()) + " bytes left (line " + std::to_string(line_number_) + ")";
  }
}

template class VeskSerializeReaderXml<FileReadBuffer>;

}  // namespace common
