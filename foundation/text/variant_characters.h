// The table of variant characters: for a character, the other characters
// that stand for it (traditional, simplified and other variant forms of an
// ideograph). The table is built into the program; its owner fills a map from
// it once and then only reads it.
#ifndef FOUNDATION_TEXT_VARIANT_CHARACTERS_H_
#define FOUNDATION_TEXT_VARIANT_CHARACTERS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace common {

// FNV-1a (64-bit) over the two bytes of a unit, low byte first.
struct VariantKeyHash {
  size_t operator()(char16_t key) const noexcept {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned byte : {static_cast<unsigned>(key & 0xFF), static_cast<unsigned>(key >> 8)}) {
      hash ^= byte;
      hash *= 1099511628211ull;
    }
    return static_cast<size_t>(hash);
  }
};

// One unit to the string of its variants.
using VariantCharactersMap = std::unordered_map<char16_t, std::u16string, VariantKeyHash>;

// Replaces the contents of map by the built-in table, group by group in table
// order; a key met again takes the later group's variants.
void variant_characters_map_init(VariantCharactersMap& map);

// Empties map and frees its memory.
void variant_characters_map_destroy(VariantCharactersMap& map);

namespace internal {

inline constexpr size_t kVariantGroupUnits = 12;

// The built-in table (generated at build time): key first, then its
// variants, zero-terminated.
extern const char16_t kVariantGroups[][kVariantGroupUnits];
extern const size_t kVariantGroupCount;

}  // namespace internal
}  // namespace common

#endif  // FOUNDATION_TEXT_VARIANT_CHARACTERS_H_
