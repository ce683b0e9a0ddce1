// common::SerializeReaderBase: the part both resource readers share, the two
// per-file tables through which an object that a file references several
// times is read once.
//
// A reference record carries a 32-bit index; the first record of an index is
// followed by the object's body, later ones are only the index. The tables map
// an index to the object read for it, kept as its concrete class: raw
// pointers (the root object of a file; not owned) and shared pointers (every
// member; one ownership per entry). An index is entered only once its body is
// complete. The tables live exactly as long as the reader, that is for the
// reading of one file.
#ifndef SERIALIZATION_READER_BASE_H_
#define SERIALIZATION_READER_BASE_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace common {

// Records may hold records up to this depth; deeper nesting is refused so
// that a crafted file cannot exhaust the stack.
inline constexpr int kMaxObjectNesting = 200;
std::string nesting_too_deep_error();

namespace internal {

// The text thrown when a file uses one index for objects of two classes.
std::string index_reused_error(const char* table, uint32_t index);

}  // namespace internal

class SerializeReaderBase {
 public:
  SerializeReaderBase();
  SerializeReaderBase(const SerializeReaderBase&) = delete;
  SerializeReaderBase& operator=(const SerializeReaderBase&) = delete;

  // The object entered for index, or null when none was. Throws a std::string
  // when the index holds an object of another class than Impl.
  template <class Impl>
  Impl* find_raw_pointer(uint32_t index) const {
    auto it = pointers_.find(index);
    if (it == pointers_.end()) return nullptr;
    if (*it->second.type != typeid(Impl)) throw internal::index_reused_error("pointer", index);
    return static_cast<Impl*>(it->second.object);
  }

  // A copy of the shared pointer entered for index (one more owner), or an
  // empty one. Throws like find_raw_pointer.
  template <class Impl>
  std::shared_ptr<Impl> find_shared_pointer(uint32_t index) const {
    auto it = shared_pointers_.find(index);
    if (it == shared_pointers_.end()) return nullptr;
    if (*it->second.type != typeid(Impl)) throw internal::index_reused_error("shared pointer", index);
    return std::static_pointer_cast<Impl>(it->second.object);
  }

  // Enter or replace the object of an index.
  template <class Impl>
  void enter_raw_pointer(uint32_t index, Impl* object) {
    pointers_[index] = RawEntry{object, &typeid(Impl)};
  }
  template <class Impl>
  void enter_shared_pointer(uint32_t index, const std::shared_ptr<Impl>& object) {
    shared_pointers_[index] = SharedEntry{object, &typeid(Impl)};
  }

  size_t raw_pointer_count() const { return pointers_.size(); }
  size_t shared_pointer_count() const { return shared_pointers_.size(); }

 protected:
  ~SerializeReaderBase() = default;

  // The object of a pointer record once its flag and index are read: the one
  // entered for the index, or a new Impl whose body read_body(object) reads,
  // entered only once that body is complete. A new object goes to the caller.
  template <class Impl, class BodyReader>
  Impl* resolve_raw_pointer(uint32_t index, BodyReader read_body) {
    if (Impl* known = find_raw_pointer<Impl>(index)) return known;
    auto object = std::make_unique<Impl>();
    read_body(*object);
    enter_raw_pointer(index, object.get());
    return object.release();
  }
  // The same for a shared-pointer record, with the shared table.
  template <class Impl, class BodyReader>
  std::shared_ptr<Impl> resolve_shared_pointer(uint32_t index, BodyReader read_body) {
    if (auto known = find_shared_pointer<Impl>(index)) return known;
    auto object = std::make_shared<Impl>();
    read_body(*object);
    enter_shared_pointer(index, object);
    return object;
  }

  // The count items of a vector, each made just before read_item(item)
  // reads it, never sized from the stored count first: a count larger than
  // the data holds then fails at the end of the data with memory committed
  // only for the items actually present (an item in memory may be many
  // times its stored size). The first reservation is bounded by twice the
  // bytes left, which spares most records a regrowth and costs at most twice
  // the file's size.
  template <class T, class ItemReader>
  static void read_counted_items(std::vector<T>& items, uint32_t count, size_t bytes_left, ItemReader read_item) {
    items.clear();
    items.reserve(std::min<size_t>(count, 2 * bytes_left / sizeof(T)));
    for (uint32_t i = 0; i < count; ++i) {
      if constexpr (std::is_same_v<T, bool>) {
        bool item = false;
        read_item(item);
        items.push_back(item);
      } else {
        read_item(items.emplace_back());
      }
    }
  }

  // The same for the members of a polymorphic vector, where an entry the
  // file names by an empty pair keeps its value: entries beyond count are
  // dropped, kept ones go to read_member as they stand, new ones start empty
  // and are added as they are read.
  template <class T, class MemberReader>
  static void read_kept_members(std::vector<T>& members, uint32_t count, size_t bytes_left,
                                MemberReader read_member) {
    if (members.size() > count) members.resize(count);
    members.reserve(std::min<size_t>(count, members.size() + 2 * bytes_left / sizeof(T)));
    for (uint32_t i = 0; i < count; ++i) {
      if (i == members.size()) members.emplace_back();
      read_member(members[i]);
    }
  }

  // Held while a record body is read; throws nesting_too_deep_error() past
  // kMaxObjectNesting bodies inside one another.
  class NestingGuard {
   public:
    explicit NestingGuard(SerializeReaderBase& reader) : depth_(reader.nesting_depth_) {
      if (depth_ >= kMaxObjectNesting) throw nesting_too_deep_error();
      ++depth_;
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    ~NestingGuard() { --depth_; }

   private:
    int& depth_;
  };

 private:
  struct RawEntry {
    void* object;
    const std::type_info* type;
  };
  struct SharedEntry {
    std::shared_ptr<void> object;
    const std::type_info* type;
  };

  std::unordered_map<uint32_t, RawEntry> pointers_;
  std::unordered_map<uint32_t, SharedEntry> shared_pointers_;
  int nesting_depth_ = 0;
};

}  // namespace common

#endif  // SERIALIZATION_READER_BASE_H_
