// The value reads of the binary resource form.
#include "serialization/binary_reader.h"

#include <cstring>

#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "serialization/enum_reads.h"

namespace common {

template <class Buffer>
uint16_t VeskSerializeReaderBinary<Buffer>::read_u16() {
  // The low byte comes first: 0x34 0x12 reads as 0x1234.
  const uint8_t* b = buffer_->take(2);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

template <class Buffer>
uint32_t VeskSerializeReaderBinary<Buffer>::read_u32() {
  const uint8_t* b = buffer_->take(4);
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would shift into the sign bit.
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_double(const char* name, double& value) {
  const uint8_t* b = buffer_->take(8);
  uint64_t bits = 0;
  // Going from the last byte to the first leaves b[7] in the top eight bits, whatever the byte
  // order of the host.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  std::memcpy(&value, &bits, sizeof value);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_string(const char* name, std::string& value) {
  const uint16_t count = read_u16();
  const uint8_t* bytes = buffer_->take(count);
  // The explicit length keeps zero bytes inside the string.
  value.assign(reinterpret_cast<const char*>(bytes), count);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_wstring(const char* name, std::u16string& value) {
  const uint16_t count = read_u16();
  // The count is in UTF-16 units, so 3 units take 6 bytes. Taking them before the resize leaves
  // value untouched if take throws.
  const uint8_t* bytes = buffer_->take(2 * static_cast<size_t>(count));
  value.resize(count);
  for (size_t i = 0; i < count; ++i) {
    value[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_path(const char* name, std::filesystem::path& value) {
  std::string utf8;
  read_string(name, utf8);
  value = utf16_to_path(decode_utf8(utf8));
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_point(const char* name, double& x, double& y) {
  skip(4);
  read_double("x", x);
  read_double("y", y);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_box(const char* name, Box& box) {
  // Four bytes here plus 20 for each point make the 44 of a box. The file holds min before max, so
  // these two reads must keep their order.
  skip(4);
  read_point("min", box.x_min, box.y_min);
  read_point("max", box.x_max, box.y_max);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_id(const char* name, int32_t& id) {
  skip(4);
  id = read_i32();
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_language(const char* name, LanguageTag& language) {
  skip(4);
  std::string text;
  read_string("tag", text);
  language_from_name(*language_names(), language, text);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_zone_type(const char* name, int32_t& zone_type) {
  skip(4);
  std::string text;
  read_string("tag", text);
  zone_type_from_name(*zone_type_names(), zone_type, text);
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::read_string_pair(const char* name,
                                                         std::pair<std::string, std::string>& pair) {
  // No version bytes come before a pair, unlike a point or box: ("ab", "c") takes 4 + 3 = 7 bytes.
  read_string("first", pair.first);
  read_string("second", pair.second);
}

template <class Buffer>
std::shared_ptr<vesk_serialization::VirtualLoader<VeskSerializeReaderBinary<Buffer>>>
VeskSerializeReaderBinary<Buffer>::find_loader(const std::string& implementation, const std::string& base) const {
  auto loader = loaders_.find(implementation, base);
  // Throwing here means callers never receive a null loader.
  if (!loader) throw vesk_serialization::loader_not_registered_error(implementation, base);
  return loader;
}

template <class Buffer>
void VeskSerializeReaderBinary<Buffer>::check_count(uint32_t count, size_t min_item_bytes) const {
  // A minimum of zero would divide by zero below.
  if (min_item_bytes == 0) min_item_bytes = 1;
  // Dividing avoids the overflow that count times size could meet. With 10 bytes left and 4 per
  // item, 2 items pass and 3 are refused.
  if (count > buffer_->remaining() / min_item_bytes) {
    throw "error, a count of " + std::to_string(count) + " items does not fit in the " +
        std::to_string(buffer_->remaining()) + " bytes left at offset " + std::to_string(buffer_->offset());
  }
}

// The member bodies above are visible only in this source, so a reader over another buffer type
// needs its own instantiation here.
template class VeskSerializeReaderBinary<FileReadBuffer>;

}  // namespace common
