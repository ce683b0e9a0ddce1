// common::VeskSerializeReaderBinary: the reader of the binary resource form.
//
// The form is a positional little-endian stream with no names, tags or
// padding: a record is a 32-bit version followed by its fields in the order
// its class reads them. Kinds of value:
//   int, unsigned   4 bytes          double   8 bytes (IEEE 754 binary64)
//   float           4 bytes (binary32)  int64  8 bytes
//   character       2 bytes, one UTF-16 unit
//   bool            1 byte, nonzero is true
//   string          u16 byte count, then the bytes
//   wide string     u16 unit count, then 2 bytes a UTF-16 unit
//   path            a string holding UTF-8
//   identifier      4 version bytes (not used), then an int
//   box             4 version bytes, then the points min and max (each 4
//                   version bytes and two doubles): 44 bytes
//   enumeration     4 version bytes, then the enumerator's name as a string
//   vector          u32 count, then the items
//   record          u32 version, then the fields (Record<T>::read)
//   references      see read_pointer, read_shared_pointer, read_polymorphic
// Every length is checked against the bytes that remain before anything is
// allocated, vectors grow as their items are read, and every read stops at
// the end of the data.
//
// A class makes itself readable by a specialisation of
// vesk_serialization::Record (serialization/record.h), usually one template
// for both readers.
#ifndef SERIALIZATION_BINARY_READER_H_
#define SERIALIZATION_BINARY_READER_H_

#include <bit>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/result/enum_names.h"
#include "foundation/core/box.h"
#include "serialization/file_read_buffer.h"
#include "serialization/loader_registry.h"
#include "serialization/reader_base.h"
#include "serialization/record.h"
#include "serialization/value_sizes.h"

namespace common {

template <class Buffer>
class VeskSerializeReaderBinary : public SerializeReaderBase {
 public:
  using Self = VeskSerializeReaderBinary<Buffer>;

  explicit VeskSerializeReaderBinary(Buffer& buffer) : buffer_(&buffer) {}

  Buffer& buffer() { return *buffer_; }
  vesk_serialization::LoaderRegistry<Self>& loaders() { return loaders_; }

  // Raw little-endian numbers.
  uint8_t read_u8() { return buffer_->take(); }
  uint16_t read_u16();
  uint32_t read_u32();
  int32_t read_i32() { return static_cast<int32_t>(read_u32()); }
  void skip(size_t count) { buffer_->take(count); }

  // Values; the field name is not used by this form.
  void read_int(const char* name, int32_t& value) { value = read_i32(); }
  void read_unsigned(const char* name, uint32_t& value) { value = read_u32(); }
  void read_double(const char* name, double& value);
  void read_bool(const char* name, bool& value) { value = read_u8() != 0; }
  void read_string(const char* name, std::string& value);
  void read_wstring(const char* name, std::u16string& value);
  void read_path(const char* name, std::filesystem::path& value);
  void read_point(const char* name, double& x, double& y);
  void read_box(const char* name, Box& box);
  void read_id(const char* name, int32_t& id);
  void read_language(const char* name, LanguageTag& language);
  void read_zone_type(const char* name, int32_t& zone_type);
  void read_string_pair(const char* name, std::pair<std::string, std::string>& pair);

  // The same by the destination's type, for vector items and pairs.
  void read(const char* name, int32_t& value) { read_int(name, value); }
  void read(const char* name, uint32_t& value) { read_unsigned(name, value); }
  void read(const char* name, double& value) { read_double(name, value); }
  void read(const char* name, bool& value) { read_bool(name, value); }
  void read(const char* name, std::string& value) { read_string(name, value); }
  void read(const char* name, std::u16string& value) { read_wstring(name, value); }
  void read(const char* name, std::filesystem::path& value) { read_path(name, value); }
  void read(const char* name, Box& value) { read_box(name, value); }
  void read(const char* name, LanguageTag& value) { read_language(name, value); }
  // The value kinds of the data tables: a UTF-16 unit (2 bytes), a single-
  // precision float (4 bytes) and a signed 64-bit integer (8 bytes).
  void read(const char* name, char16_t& value) { value = static_cast<char16_t>(read_u16()); }
  void read(const char* name, float& value) { value = std::bit_cast<float>(read_u32()); }
  void read(const char* name, int64_t& value) {
    const uint64_t low = read_u32();
    value = static_cast<int64_t>(low | (static_cast<uint64_t>(read_u32()) << 32));
  }
  template <class A, class B>
  void read(const char* name, std::pair<A, B>& pair) {
    read("first", pair.first);
    read("second", pair.second);
  }
  template <class T>
  void read(const char* name, std::vector<T>& items) {
    read_vector(name, items, [](Self& reader, T& item) { reader.read("item", item); },
                internal::binary_min_size<T>());
  }
  template <class T>
  void read(const char* name, T& object) { read_body(name, object); }

  // A record: its u32 version, then the fields of its exact class.
  template <class T>
  void read_body(const char* name, T& object) {
    const uint32_t version = read_u32();
    NestingGuard guard(*this);
    vesk_serialization::Record<T>::read(*this, object, version);
  }

  // A u32 count, then that many items, each read by read_item(reader, item)
  // into a vector that grows as they come. min_item_bytes is the least an
  // item takes, to refuse impossible counts at once.
  template <class T, class ItemReader>
  void read_vector(const char* name, std::vector<T>& items, ItemReader read_item, size_t min_item_bytes = 1) {
    const uint32_t count = read_u32();
    check_count(count, min_item_bytes);
    read_counted_items(items, count, buffer_->remaining(), [&](T& item) { read_item(*this, item); });
  }

  // Shared-pointer record: as read_pointer, with the shared table.
  template <class Impl>
  void read_shared_pointer(std::shared_ptr<Impl>& pointer, uint32_t version) {
    if (read_u8() == 0) {
      pointer.reset();
      return;
    }
    const uint32_t index = read_u32();
    pointer = resolve_shared_pointer<Impl>(index, [this](Impl& object) { read_body("shared_pointer_value", object); });
  }

  // The two class names, then, when both are non-empty, a shared-pointer
  // record of the class the registry gives for them. With an empty name the
  // member keeps its value. On a failure the member is left as it was.
  template <class Base>
  void read_polymorphic(std::shared_ptr<Base>& member, uint32_t version) {
    std::string implementation, base;
    read_string("first", implementation);
    read_string("second", base);
    if (implementation.empty() || base.empty()) return;
    auto& loader = typed_loader<Base>(implementation, base);
    std::shared_ptr<Base> object = member;
    loader.load_shared_pointer(*this, object, version);
    member = std::move(object);
  }
  template <class Base>
  void read_polymorphic_element(const char* name, std::shared_ptr<Base>& member) {
    read_polymorphic(member, 0);
  }
  // A member of a fixed class: its shared-pointer record alone.
  template <class Impl>
  void read_shared_pointer_element(const char* name, std::shared_ptr<Impl>& member) {
    read_shared_pointer(member, 0);
  }
  // 4 bytes not interpreted, a u32 count, then that many polymorphic
  // references. Entries beyond the count are dropped, new ones are empty.
  template <class Base>
  void read_polymorphic_vector(const char* name, std::vector<std::shared_ptr<Base>>& members) {
    skip(4);
    const uint32_t count = read_u32();
    check_count(count, 4);
    read_kept_members(members, count, buffer_->remaining(), [this](std::shared_ptr<Base>& member) {
      read_polymorphic(member, 0);
    });
  }

  // The root of a file read through a raw pointer: the class names and, when
  // both are non-empty, a pointer record. The caller owns the result.
  template <class Base>
  void read_root_object(const char* name, Base*& root) {
    std::string implementation, base;
    read_string("first", implementation);
    read_string("second", base);
    root = nullptr;
    if (implementation.empty() || base.empty()) return;
    typed_loader<Base>(implementation, base).load_pointer(*this, root, 0);
  }

  // The loader of a pair; throws the registry-miss text.
  std::shared_ptr<vesk_serialization::VirtualLoader<Self>> find_loader(const std::string& implementation,
                                                                       const std::string& base) const;

 private:
  // Only the root read may take an owning raw pointer (through its loader's
  // load_pointer): a member read this way with a repeated index would get a
  // second owner.
  template <class Base, class Impl, class Reader>
  friend class vesk_serialization::LoaderImpl;

  // Pointer record: u8 is_allocated (0: null, nothing more), u32 index, then,
  // for an index not seen yet, the body of Impl. The object is entered under
  // its index once its body is complete.
  template <class Impl>
  void read_pointer(Impl*& pointer, uint32_t version) {
    if (read_u8() == 0) {
      pointer = nullptr;
      return;
    }
    const uint32_t index = read_u32();
    pointer = resolve_raw_pointer<Impl>(index, [this](Impl& object) { read_body("pointer_value", object); });
  }

  template <class Base>
  vesk_serialization::BaseLoader<Base, Self>& typed_loader(const std::string& implementation,
                                                           const std::string& base) {
    auto loader = find_loader(implementation, base);
    auto* typed = dynamic_cast<vesk_serialization::BaseLoader<Base, Self>*>(loader.get());
    if (typed == nullptr) throw vesk_serialization::loader_wrong_interface_error(implementation, base);
    return *typed;  // the registry keeps the loader alive
  }

  void check_count(uint32_t count, size_t min_item_bytes) const;

  Buffer* buffer_;
  vesk_serialization::LoaderRegistry<Self> loaders_;
};

extern template class VeskSerializeReaderBinary<FileReadBuffer>;
using BinaryReader = VeskSerializeReaderBinary<FileReadBuffer>;

}  // namespace common

#endif  // SERIALIZATION_BINARY_READER_H_
