// The dictionary of the outside single-character engine library, built from
// the training fonts: one glyph template per (character, font, size), the
// character given by its code in the code page of the dictionary.
//
// Codes come from glibc's iconv (EUC-JP for JIS X 0208 row and cell, CP949
// for KSC, GBK for GB, BIG5), and a code is kept only when the library's own
// legacy tables turn it back into the same character, so that the engine and
// its readers agree on every code the dictionary holds. Glyphs are rendered
// by the dictionary builder's FreeType renderer, binarised at half coverage
// and reduced to templates by the library's own template maker.
#ifndef TOOLS_KVOLNUMX_DICTIONARY_KVOLNUMX_DICTIONARY_H_
#define TOOLS_KVOLNUMX_DICTIONARY_KVOLNUMX_DICTIONARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/kvolnumx/templates.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"

namespace kvolnumx_dictionary {

// The code page of a script: 1 (JIS) for Japanese, 4 (KSC) for Korean, 5
// (GB) for simplified and 6 (BIG5) for traditional Chinese; Latin throws a
// std::string.
uint16_t code_page_of(dictionary_builder::Script script);

// The code of c in the code page, or none when the page has no such
// character (or the library's tables read the code otherwise).
std::optional<uint16_t> legacy_code_of(uint16_t code_page, char16_t c);

struct BuildReport {
  size_t characters = 0;  // characters with at least one template
  size_t skipped = 0;     // characters without a code in the page
  size_t templates = 0;
};

// The dictionary of the characters, rendered from each font that covers
// them at each em size.
kvolnumx::Dictionary build_dictionary(uint16_t code_page, const std::vector<char16_t>& characters,
                                      const std::vector<dictionary_builder::ResolvedFont>& fonts,
                                      const std::vector<int32_t>& em_sizes, BuildReport* report = nullptr);

// Writes the file; throws a std::string naming it when it cannot be written.
void save_dictionary(const kvolnumx::Dictionary& dictionary, const std::string& path);

}  // namespace kvolnumx_dictionary

#endif  // TOOLS_KVOLNUMX_DICTIONARY_KVOLNUMX_DICTIONARY_H_
