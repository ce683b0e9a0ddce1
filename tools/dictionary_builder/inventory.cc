// The legacy pages walked through the library's own conversion tables.
#include "tools/dictionary_builder/inventory.h"

#include <algorithm>
#include <map>
#include <set>

#include "foundation/text/character_classes.h"
#include "foundation/text/legacy_encodings.h"

namespace dictionary_builder {

namespace {

constexpr uint32_t kJis = 1;
constexpr uint32_t kKsc = 4;
constexpr uint32_t kGb = 5;
constexpr uint32_t kBig5 = 6;

// The CJK compatibility ideographs: the KSC page encodes some Hanja once
// for each of their readings, and the repeats map to these, drawn like the
// unified ideograph of the first reading. Models of them would tie with
// that ideograph's, and normalisation replaces them by it, so they are left
// out. Twelve code points of the block are unified ideographs themselves.
bool is_compatibility_ideograph(char16_t u) {
  if (u < 0xF900 || u > 0xFAFF) return false;
  for (char16_t unified : {0xFA0E, 0xFA0F, 0xFA11, 0xFA13, 0xFA14, 0xFA1F, 0xFA21, 0xFA23, 0xFA24, 0xFA27, 0xFA28,
                           0xFA29}) {
    if (u == unified) return false;
  }
  return true;
}

// The blanks of the pages: the ideographic space and the Hangul filler
// (the KSC fill code, which starts a syllable spelt out in letters). Fonts
// draw them empty, or with a stray point that a model would then read in
// every speck of dirt.
bool is_blank(char16_t u) { return u == 0x3000 || u == 0x3164; }

// Adds the mapped codes lead x trail of one table; unmapped and private-use
// codes, the blanks and the compatibility ideographs are passed over.
void add_codes(uint32_t encoding, int lead_first, int lead_last, const std::vector<std::pair<int, int>>& trails,
               std::set<char16_t>& out) {
  for (int lead = lead_first; lead <= lead_last; ++lead) {
    for (const auto& [first, last] : trails) {
      for (int trail = first; trail <= last; ++trail) {
        char16_t u = 0;
        try {
          u = common::legacy_code_to_unicode(encoding, static_cast<uint16_t>(lead << 8 | trail));
        } catch (...) {
          continue;
        }
        if (u == 0 || is_blank(u) || (u >= 0xE000 && u <= 0xF8FF) || (u >= 0xD800 && u <= 0xDFFF)) continue;
        if (is_compatibility_ideograph(u)) continue;
        out.insert(u);
      }
    }
  }
}

void add_ascii(std::set<char16_t>& out) {
  for (char16_t c = 0x21; c <= 0x7E; ++c) out.insert(c);
}

}  // namespace

const char* script_name(Script script) {
  switch (script) {
    case Script::kSimplifiedChinese: return "zh-hans";
    case Script::kTraditionalChinese: return "zh-hant";
    case Script::kJapanese: return "ja";
    case Script::kKorean: return "ko";
    case Script::kLatin: return "latin";
  }
  return "?";
}

Script script_from_name(const std::string& name) {
  for (Script s : kScripts) {
    if (name == script_name(s)) return s;
  }
  throw std::string("unknown script \"" + name + "\" (zh-hans, zh-hant, ja, ko or latin)");
}

std::vector<char16_t> script_characters(Script script) {
  std::set<char16_t> set;
  switch (script) {
    case Script::kJapanese:
      add_codes(kJis, 0x21, 0x74, {{0x21, 0x7E}}, set);
      add_ascii(set);
      break;
    case Script::kKorean:
      add_codes(kKsc, 0xA1, 0xFE, {{0xA1, 0xFE}}, set);
      add_ascii(set);
      break;
    case Script::kSimplifiedChinese:
      add_codes(kGb, 0xA1, 0xF7, {{0xA1, 0xFE}}, set);
      add_ascii(set);
      break;
    case Script::kTraditionalChinese:
      // Symbols (0xA1-0xA3), level 1 (0xA4-0xC6) and level 2 (0xC9-0xF9).
      add_codes(kBig5, 0xA1, 0xA3, {{0x40, 0x7E}, {0xA1, 0xFE}}, set);
      add_codes(kBig5, 0xA4, 0xC6, {{0x40, 0x7E}, {0xA1, 0xFE}}, set);
      add_codes(kBig5, 0xC9, 0xF9, {{0x40, 0x7E}, {0xA1, 0xFE}}, set);
      add_ascii(set);
      break;
    case Script::kLatin:
      add_ascii(set);
      break;
  }
  return {set.begin(), set.end()};
}

std::vector<char16_t> spread_subset(const std::vector<char16_t>& characters, size_t n) {
  if (n == 0 || characters.size() <= n) return characters;
  std::vector<char16_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) out.push_back(characters[i * characters.size() / n]);
  return out;
}

Inventory make_inventory(const std::vector<Script>& scripts, size_t small_per_script) {
  Inventory inventory;
  std::map<std::pair<uint16_t, uint8_t>, uint32_t> bits;
  for (Script s : scripts) {
    std::vector<char16_t> chars = script_characters(s);
    if (small_per_script > 0) {
      // Every script keeps its digits and a few Latin letters besides the spread.
      std::vector<char16_t> kept = spread_subset(chars, small_per_script);
      for (char16_t c : std::u16string(u"0123456789AaBbEeKkMmRrSsXx(),.")) kept.push_back(c);
      std::sort(kept.begin(), kept.end());
      kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
      chars = kept;
    }
    inventory.by_script[static_cast<size_t>(s)] = chars;
    for (char16_t c : chars) {
      bits[{c, 0}] |= script_bit(s);
      if (common::is_rotated_in_vertical_text(c)) bits[{c, 1}] |= script_bit(s);
    }
  }
  for (const auto& [key, scripts_bits] : bits) {
    inventory.entries.push_back({common::ExtendedUnicode{key.first, key.second}, scripts_bits});
  }
  return inventory;
}

}  // namespace dictionary_builder
