// Reference-counted identifiers of pooled values: common::RefCountedID,
// common::VirtualRefCounter and common::RefCountedPool.
//
// A RefCountedPool<X> stores values of X in a common::Pool of {count, value}
// pairs. Every value stored takes a record of its own (nothing is looked up
// on insertion); the caller gets a RefCountedID<Tag>, an index plus the pool
// seen through VirtualRefCounter, which holds one reference to the record.
// Copying an identifier adds a reference, destroying one drops it, and the
// release that brings a count to zero frees the record: its index goes to the
// end of the free list (reused last-freed first) and its value is replaced by
// X(), which releases in turn any identifier the old value held (a cascade
// into inner pools).
//
// Identifiers compare and hash by the values of their records, so that hash
// maps keyed by identifiers treat two records of equal value as one key. The
// value's hash is X::hash() when X has one, else std::hash<X>; its equality
// is X's operator==.
//
// Conventions:
//  1. Every identifier into a pool must be gone before the pool is destroyed
//     or cleared: the pool does not know its identifiers, and clear() frees
//     every record whatever its count.
//  2. Indices are not checked on the counting paths; an identifier built by
//     hand from an index that is not a live record of its pool is a caller's
//     error.
//  3. Counts are plain integers: a pool and its identifiers serve one thread
//     at a time.
//  4. Identifiers of two different pools never compare equal, even when
//     their values would.
#ifndef FOUNDATION_CORE_REF_COUNTED_POOL_H_
#define FOUNDATION_CORE_REF_COUNTED_POOL_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "foundation/core/pool.h"

namespace common {

// The only door through which identifiers reach their pool.
class VirtualRefCounter {
 public:
  virtual void add_ref(int32_t index) = 0;
  // Frees the record when this was its last reference.
  virtual void release(int32_t index) = 0;
  virtual uint64_t hash(int32_t index) const = 0;
  virtual bool equals(int32_t left, int32_t right) const = 0;
  virtual ~VirtualRefCounter() = default;
};

// One reference to a pooled record, or the null identifier {-1, null}. Tag
// tells node identifiers from arc identifiers; it holds nothing.
template <class Tag>
class RefCountedID {
 public:
  RefCountedID() = default;
  // Takes a reference of its own (the caller's, if any, stays the caller's).
  RefCountedID(int32_t index, VirtualRefCounter* counter) : id(index), counter(counter) {
    if (counter != nullptr) counter->add_ref(id);
  }
  RefCountedID(const RefCountedID& other) : RefCountedID(other.id, other.counter) {}
  // A move hands the reference over; the source becomes null.
  RefCountedID(RefCountedID&& other) noexcept : id(other.id), counter(other.counter) {
    other.id = -1;
    other.counter = nullptr;
  }
  // The new reference is taken before the old one is given up, so assigning
  // an identifier to itself (or to another identifier of the same record
  // that holds its last reference) never frees a live record.
  RefCountedID& operator=(const RefCountedID& other) {
    if (other.counter != nullptr) other.counter->add_ref(other.id);
    VirtualRefCounter* old_counter = counter;
    const int32_t old_id = id;
    id = other.id;
    counter = other.counter;
    if (old_counter != nullptr) old_counter->release(old_id);
    return *this;
  }
  RefCountedID& operator=(RefCountedID&& other) noexcept {
    if (this == &other) return *this;
    VirtualRefCounter* old_counter = counter;
    const int32_t old_id = id;
    id = other.id;
    counter = other.counter;
    other.id = -1;
    other.counter = nullptr;
    if (old_counter != nullptr) old_counter->release(old_id);
    return *this;
  }
  ~RefCountedID() {
    if (counter != nullptr) counter->release(id);
  }

  bool is_null() const { return counter == nullptr; }

  // 0 for the null identifier, else the hash of the record's value.
  uint64_t hash() const { return counter == nullptr ? 0 : counter->hash(id); }

  // Two nulls are equal; a null and a non-null are not; identifiers of
  // different pools are not; otherwise same index, or equal values.
  friend bool operator==(const RefCountedID& left, const RefCountedID& right) {
    if (left.counter == nullptr || right.counter == nullptr) return left.counter == right.counter;
    if (left.counter != right.counter) return false;
    return left.id == right.id || left.counter->equals(left.id, right.id);
  }

  int32_t id = -1;
  // The pool that holds the record; not owned.
  VirtualRefCounter* counter = nullptr;
};

namespace internal {

template <class X>
uint64_t pooled_value_hash(const X& value) {
  if constexpr (requires { { value.hash() } -> std::convertible_to<uint64_t>; }) {
    return static_cast<uint64_t>(value.hash());
  } else {
    return static_cast<uint64_t>(std::hash<X>{}(value));
  }
}

}  // namespace internal

template <class X>
class RefCountedPool : public VirtualRefCounter {
 public:
  using Record = std::pair<int, X>;

  RefCountedPool() = default;
  // Identifiers name their pool by address: a pool is neither copied nor
  // moved.
  RefCountedPool(const RefCountedPool&) = delete;
  RefCountedPool& operator=(const RefCountedPool&) = delete;
  ~RefCountedPool() override = default;

  // Stores the value in a record of its own (the most recently freed index,
  // else a new one) and returns the only reference to it.
  template <class Tag>
  RefCountedID<Tag> add(X value) {
    auto& elements = pool_.elements();
    auto& free_ids = pool_.free_ids();
    int32_t index;
    if (!free_ids.empty()) {
      index = free_ids.back();
      free_ids.pop_back();
      elements[static_cast<size_t>(index)] = {Record(0, std::move(value)), true};
    } else {
      elements.emplace_back(Record(0, std::move(value)), true);
      index = static_cast<int32_t>(elements.size() - 1);
    }
    return RefCountedID<Tag>(index, this);
  }

  const X& get(int32_t index) const { return pool_[index].second; }

  void add_ref(int32_t index) override { ++pool_.elements()[static_cast<size_t>(index)].first.first; }

  void release(int32_t index) override {
    auto& element = pool_.elements()[static_cast<size_t>(index)];
    if (--element.first.first > 0) return;
    pool_.free_ids().push_back(index);
    element.second = false;
    element.first.first = 0;
    // The old value dies only after the record is reset, so the releases it
    // cascades into see this pool in a consistent state.
    [[maybe_unused]] X old = std::exchange(element.first.second, X());
  }

  uint64_t hash(int32_t index) const override { return internal::pooled_value_hash(get(index)); }
  bool equals(int32_t left, int32_t right) const override { return get(left) == get(right); }

  // Frees every record whatever its count (see convention 1); the next
  // values stored take the indices n-1, n-2, ...
  void clear() { pool_.clear(); }

  // Reference count of a record (0 when free).
  int ref_count(int32_t index) const { return pool_.elements()[static_cast<size_t>(index)].first.first; }
  bool is_live(int32_t index) const { return pool_.is_live(index); }
  // Records ever stored at once (the record vector never shrinks).
  size_t size() const { return pool_.size(); }
  int32_t live_count() const { return pool_.live_count(); }

 private:
  Pool<Record> pool_;
};

}  // namespace common

template <class Tag>
struct std::hash<common::RefCountedID<Tag>> {
  size_t operator()(const common::RefCountedID<Tag>& value) const { return static_cast<size_t>(value.hash()); }
};

#endif  // FOUNDATION_CORE_REF_COUNTED_POOL_H_
