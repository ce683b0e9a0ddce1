// Filling the variant-character map from the built-in table.
#include "foundation/text/variant_characters.h"

namespace common {

// Rebuilds the map from the generated groups, storing the units after the first under the first; a
// group ends at a zero or at its full width.
void variant_characters_map_init(VariantCharactersMap& map) {
  map = VariantCharactersMap(8);
  for (size_t g = 0; g < internal::kVariantGroupCount; ++g) {
    const char16_t* group = internal::kVariantGroups[g];
    size_t length = 1;
    while (length < internal::kVariantGroupUnits && group[length] != 0) ++length;
    map[group[0]] = std::u16string(group + 1, group + length);
  }
}

// Swapping with a temporary releases the buckets too, which clear() need not do.
void variant_characters_map_destroy(VariantCharactersMap& map) { VariantCharactersMap().swap(map); }

}  // namespace common
