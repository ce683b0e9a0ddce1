// common::ID: the typed index of a record of a common::Pool<T> (or of any
// store of one kind of record).
//
// The tag T only keeps indices of different kinds apart at compile time;
// nothing of T is stored. -1 names no record and is the default. Two IDs are
// equal when their indices are, and order as their indices; the hash is the
// index sign-extended to 64 bits, so the hash of -1 has every bit set.
#ifndef FOUNDATION_CORE_ID_H_
#define FOUNDATION_CORE_ID_H_

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace common {

template <class T>
struct ID {
  static constexpr int32_t kNone = -1;

  int32_t id = kNone;

  constexpr ID() = default;
  constexpr explicit ID(int32_t index) : id(index) {}

  static constexpr ID none() { return ID(); }
  constexpr int32_t get() const { return id; }
  constexpr bool is_none() const { return id == kNone; }

  constexpr uint64_t hash() const { return static_cast<uint64_t>(static_cast<int64_t>(id)); }
  friend constexpr bool operator==(const ID&, const ID&) = default;
  friend constexpr auto operator<=>(const ID&, const ID&) = default;
};

}  // namespace common

template <class T>
struct std::hash<common::ID<T>> {
  size_t operator()(const common::ID<T>& value) const noexcept { return static_cast<size_t>(value.hash()); }
};

#endif  // FOUNDATION_CORE_ID_H_
