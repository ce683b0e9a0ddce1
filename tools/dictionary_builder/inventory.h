// The characters the dictionaries are trained for, by script.
//
// The full inventory is every character of the legacy pages: JIS X 0208
// (Japanese), the KS X 1001 page with its Hangul syllables and Hanja
// (Korean), GB 2312 (simplified Chinese), Big5 levels 1 and 2 (traditional
// Chinese, with Big5's symbol rows), and for Latin the printable ASCII
// characters; each CJK script also carries ASCII, which its pages' full-width
// forms stand beside. A character that turns in vertical text gets a second,
// rotated entry. The small inventory keeps about `small_per_script`
// characters of each script, spread evenly over its pages (symbols, kana or
// jamo and ideographs alike), for the tests.
#ifndef TOOLS_DICTIONARY_BUILDER_INVENTORY_H_
#define TOOLS_DICTIONARY_BUILDER_INVENTORY_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/extended_unicode.h"

namespace dictionary_builder {

enum class Script { kSimplifiedChinese, kTraditionalChinese, kJapanese, kKorean, kLatin };
inline constexpr std::array<Script, 5> kScripts{Script::kSimplifiedChinese, Script::kTraditionalChinese,
                                               Script::kJapanese, Script::kKorean, Script::kLatin};
const char* script_name(Script script);
// "zh-hans", "zh-hant", "ja", "ko", "latin"; throws a std::string otherwise.
Script script_from_name(const std::string& name);

// The characters of one script's pages, in code order, each once, without
// rotated forms.
std::vector<char16_t> script_characters(Script script);

// A spread subset of about n characters of the list (all when it is shorter),
// in the list's order.
std::vector<char16_t> spread_subset(const std::vector<char16_t>& characters, size_t n);

struct InventoryEntry {
  common::ExtendedUnicode value;  // the model's character (rotated flag included)
  uint32_t scripts = 0;           // bit per Script whose inventory holds it
};

struct Inventory {
  std::vector<InventoryEntry> entries;  // each value once
  // The unrotated characters of each script (neighbours in rendered lines).
  std::array<std::vector<char16_t>, 5> by_script;
};

// small_per_script 0: the full inventory.
Inventory make_inventory(const std::vector<Script>& scripts, size_t small_per_script);

inline uint32_t script_bit(Script s) { return 1u << static_cast<uint32_t>(s); }

// The neighbours an entry is rendered between: its first script's
// characters.
inline const std::vector<char16_t>& script_neighbours(const Inventory& inventory, const InventoryEntry& e) {
  for (Script s : kScripts) {
    if (e.scripts & script_bit(s)) return inventory.by_script[static_cast<size_t>(s)];
  }
  return inventory.by_script[static_cast<size_t>(Script::kLatin)];
}

// A precomposed Hangul syllable.
inline bool is_hangul_syllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// A Hanja (a unified or a compatibility ideograph).
inline bool is_hanja(char16_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_INVENTORY_H_
