// common::VeskSerializeReaderXml: the reader of the XML resource form.
//
// This is not a general XML parser. The file is positional: a record is one
// element whose children are its fields in the order its class reads them;
// element names are never compared and closing tags are not checked; of all
// attributes only version="N" is looked at. The first three lines of a file
// are skipped whatever they hold.
//
// Reading one element:
//   1. skip to "<", collect the start tag up to and including ">";
//   2. the version is the tag's version attribute (absent or negative: 0);
//   3. a leaf takes the bytes up to the next "<" as its text and converts it;
//      a compound element reads its children by this same procedure;
//   4. a compound element then skips to the "<" of its closing tag, and every
//      element ends by skipping to the next ">".
// The line counter shown in messages starts at 3 after the header, counts the
// newlines passed outside leaf texts and one more for every compound element
// closed: it is not the physical line of the file.
//
// Every skip stops at the end of the data with a failure, vectors grow as
// their items are read (a count that the data left cannot hold is refused at
// once), and records nest at most kMaxObjectNesting deep.
#ifndef SERIALIZATION_XML_READER_H_
#define SERIALIZATION_XML_READER_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/result/enum_names.h"
#include "foundation/core/box.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/loader_registry.h"
#include "serialization/reader_base.h"
#include "serialization/record.h"

namespace common {

template <class Buffer>
class VeskSerializeReaderXml : public SerializeReaderBase {
 public:
  using Self = VeskSerializeReaderXml<Buffer>;

  // Skips the three header lines; sets the line counter to 3.
  explicit VeskSerializeReaderXml(Buffer& buffer);

  Buffer& buffer() { return *buffer_; }
  vesk_serialization::LoaderRegistry<Self>& loaders() { return loaders_; }
  uint32_t line_number() const { return line_number_; }

  // Text layer.
  // Appends every byte up to and including delimiter (counting newlines),
  // then expect_char; the end of the data is a delimiter not met.
  void read_until_char(char delimiter, std::string& text);
  // Throws "error, expected " + the delimiter ("carriage return" for a
  // newline) unless found.
  void expect_char(bool found, char delimiter) const;
  // The value of the first ` version="` of the tag, 0xFFFFFFFF when none.
  uint32_t parse_version_attribute(const std::string& tag) const;
  // Steps 1-2: the start tag; returns the body version (0 when absent or
  // negative).
  uint32_t begin_element();
  // Step 4.
  void end_element();
  // Step 3 for a leaf: its raw text (entities not decoded).
  std::string read_leaf_text();

  // Leaf conversions; the text is entity-decoded first. A failure throws
  // "The utf8 string " + text + " , couldnt be casted line = " + line + the
  // conversion's message + " ".
  void text_to_int(int32_t& value, const std::string& text) const;
  void text_to_unsigned(uint32_t& value, const std::string& text) const;
  void text_to_double(double& value, const std::string& text) const;
  void text_to_float(float& value, const std::string& text) const;
  void text_to_int64(int64_t& value, const std::string& text) const;
  void text_to_bool(bool& value, const std::string& text) const;
  void text_to_string(std::string& value, const std::string& text) const;
  // The leaf text, entity-decoded and decoded from UTF-8.
  void read_wstring_text(std::u16string& value);

  // Values; the field name is not compared with the file.
  void read_int(const char* name, int32_t& value);
  void read_unsigned(const char* name, uint32_t& value);
  void read_double(const char* name, double& value);
  void read_bool(const char* name, bool& value);
  void read_string(const char* name, std::string& value);
  void read_wstring(const char* name, std::u16string& value);
  void read_path(const char* name, std::filesystem::path& value);
  void read_point(const char* name, double& x, double& y);
  void read_box(const char* name, Box& box);
  void read_id(const char* name, int32_t& id);
  void read_language(const char* name, LanguageTag& language);
  void read_zone_type(const char* name, int32_t& zone_type);
  void read_string_pair(const char* name, std::pair<std::string, std::string>& pair);

  void read(const char* name, int32_t& value) { read_int(name, value); }
  void read(const char* name, uint32_t& value) { read_unsigned(name, value); }
  void read(const char* name, double& value) { read_double(name, value); }
  void read(const char* name, bool& value) { read_bool(name, value); }
  void read(const char* name, std::string& value) { read_string(name, value); }
  void read(const char* name, std::u16string& value) { read_wstring(name, value); }
  void read(const char* name, std::filesystem::path& value) { read_path(name, value); }
  void read(const char* name, Box& value) { read_box(name, value); }
  void read(const char* name, LanguageTag& value) { read_language(name, value); }
  // A character leaf is UTF-8 text of which the first UTF-16 unit counts (0
  // for an empty text); floats and 64-bit integers by lexical_cast's rules.
  void read(const char* name, char16_t& value);
  void read(const char* name, float& value);
  void read(const char* name, int64_t& value);
  template <class A, class B>
  void read(const char* name, std::pair<A, B>& pair) {
    begin_element();
    read("first", pair.first);
    read("second", pair.second);
    end_element();
  }
  template <class T>
  void read(const char* name, std::vector<T>& items) {
    read_vector(name, items, [](Self& reader, T& item) { reader.read("item", item); });
  }
  template <class T>
  void read(const char* name, T& object) { read_body(name, object); }

  // A record: one element, its version attribute, then the fields of its
  // exact class over the children.
  template <class T>
  void read_body(const char* name, T& object) {
    NestingGuard guard(*this);
    const uint32_t version = begin_element();
    vesk_serialization::Record<T>::read(*this, object, version);
    end_element();
  }

  // One element holding the unsigned leaf "size_vect" and then that many
  // item elements, each read by read_item(reader, item) into a vector that
  // grows as they come. The least size of an item is that of an element,
  // whatever min_item_bytes (binary) says.
  template <class T, class ItemReader>
  void read_vector(const char* name, std::vector<T>& items, ItemReader read_item, size_t min_item_bytes = 4) {
    begin_element();
    uint32_t count = 0;
    read_unsigned("size_vect", count);
    check_count(count);
    read_counted_items(items, count, buffer_->remaining(), [&](T& item) { read_item(*this, item); });
    end_element();
  }

  // The 32-bit key of a reference record. Writers have stored it both as a
  // signed and as an unsigned number, so "-1" and "4294967295" are the same
  // key; text outside both ranges fails with the conversion message.
  void read_index(const char* name, uint32_t& index);

  // Shared-pointer record: the bool "is_allocated" (false: null, nothing
  // more), the key "shared_pointer_index" and, for a key not seen yet, the
  // body element "shared_pointer_value". The key is entered once the body is
  // complete.
  template <class Impl>
  void read_shared_pointer(std::shared_ptr<Impl>& pointer, uint32_t version) {
    bool allocated = false;
    read_bool("is_allocated", allocated);
    if (!allocated) {
      pointer.reset();
      return;
    }
    uint32_t index = 0;
    read_index("shared_pointer_index", index);
    pointer = resolve_shared_pointer<Impl>(index, [this](Impl& object) { read_body("shared_pointer_value", object); });
  }

  // The pair element "classNames" and, when both names are non-empty, a
  // shared-pointer record of the class the registry gives. With an empty name
  // the member keeps its value; on a failure it is left as it was.
  template <class Base>
  void read_polymorphic(std::shared_ptr<Base>& member, uint32_t version) {
    std::pair<std::string, std::string> names;
    read_string_pair("classNames", names);
    if (names.first.empty() || names.second.empty()) return;
    auto& loader = typed_loader<Base>(names.first, names.second);
    std::shared_ptr<Base> object = member;
    loader.load_shared_pointer(*this, object, version);
    member = std::move(object);
  }
  // The member's element around read_polymorphic (with its version).
  template <class Base>
  void read_polymorphic_element(const char* name, std::shared_ptr<Base>& member) {
    const uint32_t version = begin_element();
    read_polymorphic(member, version);
    end_element();
  }
  template <class Impl>
  void read_shared_pointer_element(const char* name, std::shared_ptr<Impl>& member) {
    const uint32_t version = begin_element();
    read_shared_pointer(member, version);
    end_element();
  }
  // One element holding "size_vect" and that many "virtual_item" members.
  template <class Base>
  void read_polymorphic_vector(const char* name, std::vector<std::shared_ptr<Base>>& members) {
    begin_element();
    uint32_t count = 0;
    read_unsigned("size_vect", count);
    check_count(count);
    read_kept_members(members, count, buffer_->remaining(), [this](std::shared_ptr<Base>& member) {
      read_polymorphic_element("virtual_item", member);
    });
    end_element();
  }

  // The root element (its name not compared), "classNames" and, when both
  // names are non-empty, a pointer record; then the root's closing tag.
  template <class Base>
  void read_root_object(const char* name, Base*& root) {
    root = nullptr;
    const uint32_t version = begin_element();
    std::pair<std::string, std::string> names;
    read_string_pair("classNames", names);
    if (!names.first.empty() && !names.second.empty()) {
      Base* object = nullptr;
      typed_loader<Base>(names.first, names.second).load_pointer(*this, object, version);
      std::unique_ptr<Base> guard(object);
      end_element();
      root = guard.release();
      return;
    }
    end_element();
  }

  // The loader of a pair; throws "Error line " + line + ". " + the registry-
  // miss text.
  std::shared_ptr<vesk_serialization::VirtualLoader<Self>> find_loader(const std::string& implementation,
                                                                       const std::string& base) const;

 private:
  // Only the root read may take an owning raw pointer (through its loader's
  // load_pointer): a member read this way with a repeated index would get a
  // second owner.
  template <class Base, class Impl, class Reader>
  friend class vesk_serialization::LoaderImpl;

  // Pointer record: as read_shared_pointer with "pointer_index" and
  // "pointer_value", in the raw table.
  template <class Impl>
  void read_pointer(Impl*& pointer, uint32_t version) {
    bool allocated = false;
    read_bool("is_allocated", allocated);
    if (!allocated) {
      pointer = nullptr;
      return;
    }
    uint32_t index = 0;
    read_index("pointer_index", index);
    pointer = resolve_raw_pointer<Impl>(index, [this](Impl& object) { read_body("pointer_value", object); });
  }

  template <class Base>
  vesk_serialization::BaseLoader<Base, Self>& typed_loader(const std::string& implementation,
                                                           const std::string& base) {
    auto loader = find_loader(implementation, base);
    auto* typed = dynamic_cast<vesk_serialization::BaseLoader<Base, Self>*>(loader.get());
    if (typed == nullptr) {
      throw "Error line " + std::to_string(line_number_) + ". " +
          vesk_serialization::loader_wrong_interface_error(implementation, base);
    }
    return *typed;
  }

  // Consumes up to and including c, counting newlines.
  void skip_to(char c);
  void check_count(uint32_t count) const;
  std::string cast_error(const std::string& text, const char* what) const;
  // The entity-decoded text by lexical_cast's rules, or the cast message.
  template <class T>
  void cast_text(T& value, const std::string& text) const;

  Buffer* buffer_;
  vesk_serialization::LoaderRegistry<Self> loaders_;
  uint32_t line_number_ = 0;
  uint32_t depth_ = 0;
  bool leaf_read_ = false;
};

extern template class VeskSerializeReaderXml<FileReadBuffer>;
using XmlReader = VeskSerializeReaderXml<FileReadBuffer>;

}  // namespace common

#endif  // SERIALIZATION_XML_READER_H_
