// common::ID<Kind>: the identifier of one record of a kind (a line, a word,
// a blob, an atom, a cluster node): one signed 32-bit index into the store of
// that kind, -1 for none.
//
// The kind is only a tag, so that an identifier of one kind of record cannot
// be passed where another kind is expected; the index itself means whatever
// its store says (a vector position, a pool identifier).
#ifndef FOUNDATION_CORE_ID_H_
#define FOUNDATION_CORE_ID_H_

#include <compare>
#include <cstdint>

namespace common {

template <class Kind>
class ID {
 public:
  static constexpr int32_t kNone = -1;

  constexpr ID() = default;
  constexpr explicit ID(int32_t index) : index_(index) {}

  static constexpr ID none() { return ID(); }

  constexpr int32_t get() const { return index_; }
  constexpr bool is_none() const { return index_ == kNone; }

  friend constexpr bool operator==(const ID&, const ID&) = default;
  friend constexpr auto operator<=>(const ID&, const ID&) = default;

 private:
  int32_t index_ = kNone;
};

}  // namespace common

#endif  // FOUNDATION_CORE_ID_H_
