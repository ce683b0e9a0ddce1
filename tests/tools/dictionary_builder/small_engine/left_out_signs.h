// The signs a build left out of the engine file for one script's pages, as
// that file shows them.
#ifndef TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_LEFT_OUT_SIGNS_H_
#define TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_LEFT_OUT_SIGNS_H_

#include <set>

#include "foundation/text/character_set.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/inventory.h"

namespace dictionary_builder {

// The characters of the inventory that the script's pages take
// (script_character_set with none left out) and that the engine reading
// `reads` does not: the signs the build left out for Latin letters.
inline std::set<char16_t> signs_left_out(const Inventory& inventory, Script script, const CharacterSet& reads) {
  const CharacterSet of_the_script(script_character_set(inventory, script), false);
  std::set<char16_t> signs;
  for (const InventoryEntry& e : inventory.entries) {
    const common::ExtendedUnicode upright{e.value.unicode, 0};
    if (of_the_script.test(upright) && !reads.test(upright)) signs.insert(e.value.unicode);
  }
  return signs;
}

}  // namespace dictionary_builder

#endif  // TESTS_TOOLS_DICTIONARY_BUILDER_SMALL_ENGINE_LEFT_OUT_SIGNS_H_
