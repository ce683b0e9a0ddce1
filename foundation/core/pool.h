// common::Pool: records addressed by 32-bit identifiers, with a free list.
//
// A record's identifier is its index in the element vector, so identifiers
// stay valid when the storage grows. Freed identifiers are kept on a stack:
// add() reuses the most recently freed one first. After clear() the free list
// holds 0, 1, ..., n-1, so records are reused from the highest identifier
// down. Every access checks that the identifier lies inside the vector;
// is_live() tells whether it also names a record in use.
//
// A reference returned by operator[] (or by for_each_live) points into the
// element vector: it dies at the next add(), which may grow the storage. Take
// the identifier across an add(), not the reference; write
// `pool[prev].next = pool.add(r)` (the add is done first) rather than keeping
// `T& prev = pool[p]` over the add.
#ifndef FOUNDATION_CORE_POOL_H_
#define FOUNDATION_CORE_POOL_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace common {

// Thrown (as a std::string) by a pool access with an identifier outside the
// pool.
std::string pool_identifier_error(int64_t id, size_t size);
// Thrown (as a std::string) by remove() of an identifier that names no live
// record.
std::string pool_remove_error(int64_t id, size_t size);

template <class T>
class Pool {
 public:
  // A record and its in-use flag.
  using Element = std::pair<T, bool>;

  Pool() = default;
  Pool(const Pool&) = default;
  Pool& operator=(const Pool&) = default;
  // A moved-from pool is empty.
  Pool(Pool&& other) noexcept
      : elements_(std::exchange(other.elements_, {})), free_ids_(std::exchange(other.free_ids_, {})) {}
  Pool& operator=(Pool&& other) noexcept {
    if (this != &other) {
      elements_ = std::exchange(other.elements_, {});
      free_ids_ = std::exchange(other.free_ids_, {});
    }
    return *this;
  }
  virtual ~Pool() = default;

  // Stores a copy of the record; returns its identifier.
  int32_t add(const T& record) {
    while (!free_ids_.empty()) {
      const int32_t id = free_ids_.back();
      free_ids_.pop_back();
      // A free list read from outside may name an entry that does not exist
      // or is alive; such an entry is skipped rather than overwritten.
      if (id < 0 || static_cast<size_t>(id) >= elements_.size() || elements_[id].second) continue;
      elements_[id].first = record;
      elements_[id].second = true;
      return id;
    }
    elements_.emplace_back(record, true);
    return static_cast<int32_t>(elements_.size() - 1);
  }

  // Frees one live record: its identifier goes on the free list (so the next
  // add() takes it), its in-use flag is cleared and its record reset, which
  // releases what the record held. An identifier outside the pool or of a
  // record that is not live throws a std::string; the pool is then unchanged.
  void remove(int32_t id) {
    if (!is_live(id)) throw pool_remove_error(id, elements_.size());
    free_ids_.push_back(id);
    elements_[id].second = false;
    elements_[id].first = T();
  }

  // Calls visit(id, record) for every live record in increasing identifier
  // order. visit must not add to or remove from the pool.
  template <class Visit>
  void for_each_live(Visit&& visit) {
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (elements_[i].second) visit(static_cast<int32_t>(i), elements_[i].first);
    }
  }
  template <class Visit>
  void for_each_live(Visit&& visit) const {
    for (size_t i = 0; i < elements_.size(); ++i) {
      if (elements_[i].second) visit(static_cast<int32_t>(i), elements_[i].first);
    }
  }

  // Frees every element and resets every record; the storage is kept.
  virtual void clear() {
    free_ids_.clear();
    free_ids_.reserve(elements_.size());
    for (size_t i = 0; i < elements_.size(); ++i) {
      free_ids_.push_back(static_cast<int32_t>(i));
      elements_[i].second = false;
      elements_[i].first = T();
    }
  }

  // Element access; the identifier must lie inside the pool (else a
  // std::string is thrown). The in-use flag is not looked at.
  T& operator[](int32_t id) { return elements_[checked(id)].first; }
  const T& operator[](int32_t id) const { return elements_[checked(id)].first; }

  bool contains(int32_t id) const { return id >= 0 && static_cast<size_t>(id) < elements_.size(); }
  bool is_live(int32_t id) const { return contains(id) && elements_[id].second; }

  // Number of elements, alive or not.
  size_t size() const { return elements_.size(); }
  // Number of live records: the element count minus the free-list length.
  int32_t live_count() const {
    return static_cast<int32_t>(elements_.size()) - static_cast<int32_t>(free_ids_.size());
  }

  // The stored form: the elements and the free list, for readers and writers.
  std::vector<Element>& elements() { return elements_; }
  const std::vector<Element>& elements() const { return elements_; }
  std::vector<int32_t>& free_ids() { return free_ids_; }
  const std::vector<int32_t>& free_ids() const { return free_ids_; }

 private:
  size_t checked(int32_t id) const {
    if (!contains(id)) throw pool_identifier_error(id, elements_.size());
    return static_cast<size_t>(id);
  }

  std::vector<Element> elements_;
  std::vector<int32_t> free_ids_;
};

}  // namespace common

#endif  // FOUNDATION_CORE_POOL_H_
