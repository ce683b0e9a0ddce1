// The fonts of the builder: the training fonts (the only ones samples are
// rendered from) and the unseen fonts the measurement uses, by Debian
// package, file below the fonts directory and face, with the style they
// bring (Song/Ming/Mincho, Hei/Gothic, Kai, rounded, hand-drawn, Latin).
#ifndef TOOLS_DICTIONARY_BUILDER_FONTS_H_
#define TOOLS_DICTIONARY_BUILDER_FONTS_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dictionary_builder {

struct FontEntry {
  const char* package;
  const char* file;  // below the fonts directory
  int32_t face;
  const char* style;
};

// Spread over styles rather than over the weights of one design.
const std::vector<FontEntry>& training_fonts();
// The training fonts of the core packages only (those the test suite
// installs): Noto Sans and Serif CJK, WenQuanYi Zen Hei, IPA Gothic and
// Mincho, Nanum, cwTeX Kai and DejaVu.
std::vector<FontEntry> core_training_fonts();
bool is_core_package(const char* package);
// Measuring only: never rendered for training or tuning.
const std::vector<FontEntry>& unseen_fonts();

// The entries of `from` whose font file has one of these names (every face
// of a collection). Throws a std::string naming the first name that no
// entry has, and what `from` is (`described`).
std::vector<FontEntry> fonts_named(const std::vector<std::string>& names, const std::vector<FontEntry>& from,
                                   const std::string& described);

struct ResolvedFont {
  FontEntry entry;
  std::string path;
};

// The fonts with their paths; throws a std::string naming the first missing
// file and its package.
std::vector<ResolvedFont> resolve_fonts(const std::vector<FontEntry>& fonts, const std::filesystem::path& dir);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_FONTS_H_
