// The fewest bytes one value of a kind takes in the binary form, so that a
// stored count can be checked against the data left before a vector is sized.
#ifndef SERIALIZATION_VALUE_SIZES_H_
#define SERIALIZATION_VALUE_SIZES_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/result/enum_names.h"
#include "foundation/core/box.h"

namespace common::internal {

template <class T>
struct BinaryMinSize {
  static constexpr size_t value = 4;  // a record: at least its version
};
template <> struct BinaryMinSize<bool> { static constexpr size_t value = 1; };
template <> struct BinaryMinSize<int32_t> { static constexpr size_t value = 4; };
template <> struct BinaryMinSize<uint32_t> { static constexpr size_t value = 4; };
template <> struct BinaryMinSize<double> { static constexpr size_t value = 8; };
template <> struct BinaryMinSize<char16_t> { static constexpr size_t value = 2; };
template <> struct BinaryMinSize<float> { static constexpr size_t value = 4; };
template <> struct BinaryMinSize<int64_t> { static constexpr size_t value = 8; };
template <> struct BinaryMinSize<std::string> { static constexpr size_t value = 2; };
template <> struct BinaryMinSize<std::u16string> { static constexpr size_t value = 2; };
template <> struct BinaryMinSize<std::filesystem::path> { static constexpr size_t value = 2; };
template <> struct BinaryMinSize<LanguageTag> { static constexpr size_t value = 6; };
template <> struct BinaryMinSize<Box> { static constexpr size_t value = 44; };
template <class A, class B>
struct BinaryMinSize<std::pair<A, B>> {
  static constexpr size_t value = BinaryMinSize<A>::value + BinaryMinSize<B>::value;
};
template <class T>
struct BinaryMinSize<std::vector<T>> { static constexpr size_t value = 4; };

template <class T>
constexpr size_t binary_min_size() { return BinaryMinSize<T>::value; }

}  // namespace common::internal

#endif  // SERIALIZATION_VALUE_SIZES_H_
