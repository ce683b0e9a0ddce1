// Codes through iconv, rendering and templates of the outside engine's
// dictionary.
#include "tools/kvolnumx_dictionary/kvolnumx_dictionary.h"

#include <iconv.h>

#include <fstream>
#include <memory>

#include "foundation/text/legacy_encodings.h"
#include "tools/dictionary_builder/glyph_renderer.h"

namespace kvolnumx_dictionary {

namespace {

// Any other number throws here, before a converter is opened.
const char* iconv_name(uint16_t code_page) {
  switch (code_page) {
    case 1: return "EUC-JP";
    case 4: return "CP949";
    case 5: return "GBK";
    case 6: return "BIG5";
    default: throw std::string("error, no code page ") + std::to_string(code_page);
  }
}

// Owns one iconv descriptor for its scope. It must not be copied, as both copies would close the
// same handle.
struct Converter {
  iconv_t handle;
  // The byte order is named in the encoding, so it has to match the way legacy_code_of lays out
  // its input bytes. When opening fails the constructor throws, and the destructor does not run on
  // the invalid handle.
  explicit Converter(uint16_t code_page) : handle(iconv_open(iconv_name(code_page), "UTF-16LE")) {
    if (handle == reinterpret_cast<iconv_t>(-1)) throw std::string("error, iconv cannot convert to ") + iconv_name(code_page);
  }
  ~Converter() { iconv_close(handle); }
};

}  // namespace

uint16_t code_page_of(dictionary_builder::Script script) {
  switch (script) {
    case dictionary_builder::Script::kJapanese: return 1;
    case dictionary_builder::Script::kKorean: return 4;
    case dictionary_builder::Script::kSimplifiedChinese: return 5;
    case dictionary_builder::Script::kTraditionalChinese: return 6;
    default: throw std::string("error, the outside engine has no code page for Latin");
  }
}

// Converts the single UTF-16 unit, accepts only a two-byte result, packs it into a code and checks
// that code by converting it back. Each call opens its own converter.
std::optional<uint16_t> legacy_code_of(uint16_t code_page, char16_t c) {
  Converter converter(code_page);
  // Low byte first, as UTF-16LE asks: U+4E00 becomes 00 4E.
  char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  size_t in_left = sizeof(in), out_left = sizeof(out);
  // Characters that the page lacks fail here, and so does half of a surrogate pair.
  if (iconv(converter.handle, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1)) return std::nullopt;
  // Drops single-byte results such as ASCII, and the three-byte forms of EUC-JP.
  if (sizeof(out) - out_left != 2) return std::nullopt;
  const auto b1 = static_cast<uint8_t>(out[0]), b2 = static_cast<uint8_t>(out[1]);
  // For page 1 the high bits are removed, which turns the EUC bytes B0 A1 into 0x3021; the other
  // pages keep both bytes, giving 0xB0A1.
  const uint16_t code = code_page == 1 ? static_cast<uint16_t>(((b1 & 0x7F) << 8) | (b2 & 0x7F))
                                       : static_cast<uint16_t>((b1 << 8) | b2);
  // Tests the unmasked bytes. Half-width katakana also take two bytes in EUC-JP but begin with 8E,
  // which the mask would have hidden.
  if (code_page == 1 && (b1 < 0xA1 || b2 < 0xA1)) return std::nullopt;
  try {
    if (common::legacy_code_to_unicode(code_page, code) != c) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  return code;
}

// The report's counts are added to, not reset, so one report can total several calls. A character
// that has a code but yields no template is counted neither as skipped nor under characters.
kvolnumx::Dictionary build_dictionary(uint16_t code_page, const std::vector<char16_t>& characters,
                                      const std::vector<dictionary_builder::ResolvedFont>& fonts,
                                      const std::vector<int32_t>& em_sizes, BuildReport* report) {
  BuildReport local;
  BuildReport& r = report != nullptr ? *report : local;
  kvolnumx::Dictionary dictionary;
  dictionary.code_page = code_page;
  dictionary_builder::GlyphRenderer renderer;
  std::vector<int32_t> faces;
  for (const auto& font : fonts) faces.push_back(renderer.open(font.path, font.entry.face));
  for (const char16_t c : characters) {
    const std::optional<uint16_t> code = legacy_code_of(code_page, c);
    if (!code) {
      ++r.skipped;
      continue;
    }
    size_t made = 0;
    for (const int32_t face : faces) {
      if (!renderer.covers(face, c)) continue;
      for (const int32_t em : em_sizes) {
        renderer.set_size(face, em);
        dictionary_builder::Glyph glyph;
        // Glyphs without ink, such as a space, have no box to make a template from.
        if (!renderer.render(face, c, glyph) || glyph.width <= 0 || glyph.height <= 0) continue;
        // Rows are padded to whole bytes: a width of 13 gives (13 + 7) / 8 = 2.
        const size_t stride = static_cast<size_t>((glyph.width + 7) / 8);
        std::vector<uint8_t> bits(stride * static_cast<size_t>(glyph.height), 0);
        for (int32_t y = 0; y < glyph.height; ++y) {
          for (int32_t x = 0; x < glyph.width; ++x) {
            // Coverage has one byte per pixel with no row padding, unlike the packed bits. The
            // leftmost pixel is the highest bit: x = 10 sets 0x20 in the row's second byte.
            if (glyph.coverage[static_cast<size_t>(y) * glyph.width + x] >= 128) {
              bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            }
          }
        }
        // The view only points into bits, which lives until the end of this pass.
        const kvolnumx::BitView view{bits.data(), stride, glyph.width, glyph.height};
        kvolnumx::Template t;
        if (!kvolnumx::make_template(view, kvolnumx::Rect{0, 0, glyph.width, glyph.height}, t)) continue;
        t.code = *code;
        dictionary.templates.push_back(t);
        ++made;
      }
    }
    if (made > 0) ++r.characters;
    r.templates += made;
  }
  return dictionary;
}

void save_dictionary(const kvolnumx::Dictionary& dictionary, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string bytes = kvolnumx::write_dictionary(dictionary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::string("error, cannot write the dictionary file ") + path;
}

}  // namespace kvolnumx_dictionary
