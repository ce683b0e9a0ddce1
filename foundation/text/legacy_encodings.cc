// Table lookups of legacy Asian codes, and the remapping of the JIS codes of
// characters that turn in vertical text.
#include "foundation/text/legacy_encodings.h"

#include <string>

#include "foundation/text/character_classes.h"

namespace common {
namespace {

// Turns a 16-bit legacy code into a unit by two table steps: the lead byte picks a page, the trail
// byte picks the unit in it. legacy_to_extended_unicode chooses the table by encoding number and
// supplies the failure to throw when a lead byte has no page. Vertical JIS first replaces some
// codes by their horizontal counterparts, then converts the unit found. legacy_code_to_unicode
// takes the same path and drops the flag.
struct TwoLevelTable {
  const uint8_t* index;
  const char16_t (*pages)[256];
};

// Throws the failure when the lead byte has no page.
template <typename Fail>
char16_t look_up(const TwoLevelTable& table, uint16_t code, Fail fail) {
  // The index holds page numbers counted from 1, which leaves 0 free for "no page": entry 1 means
  // pages[0].
  const uint8_t page = table.index[code >> 8];
  // The callback must throw; if it returned, the next line would index pages[-1].
  if (page == 0) fail();
  return table.pages[page - 1][code & 0xFF];
}

char16_t look_up_jis(uint16_t code) {
  return look_up({internal::kJisIndex, internal::kJisPages}, code, [code] {
    // Throws a std::string with the code in decimal, so 0x2248 is reported as 8776.
    throw "error caracter conversion from JIS to unicode failed. original code was: " +
        std::to_string(code);
  });
}

// The message is a template argument, so each instantiation is a plain function that look_up can
// call without arguments. The thrown pointer stays valid because the arrays below have static
// storage.
template <const char* kMessage>
[[noreturn]] void fail_with() {
  throw kMessage;
}

constexpr char kSjisError[] = "error caracter conversion from SJIS to unicode failed";
constexpr char kKscError[] = "error caracter conversion from KSC to unicode failed";
constexpr char kGbError[] = "error caracter conversion from BG to unicode failed";
constexpr char kBig5Error[] = "error caracter conversion from BIG5 to unicode failed";

// The JIS codes whose vertical forms are looked up through their horizontal
// counterparts; 0 when the code is not remapped.
uint16_t vertical_remap(uint16_t code) {
  switch (code) {
    case 0x2248: return 0x213C;
    case 0x2252: return 0x213E;
    case 0x2253: return 0x2141;
    case 0x225A: return 0x2144;
    case 0x225B: return 0x2145;
    case 0x226E: return 0x214A;
    case 0x226F: return 0x214B;
    case 0x2270: return 0x214C;
    case 0x2271: return 0x214D;
    case 0x227A: return 0x214E;
    case 0x227B: return 0x214F;
    case 0x227C: return 0x2150;
    case 0x227D: return 0x2151;
    case 0x235B: return 0x2152;
    case 0x235C: return 0x2153;
    case 0x235D: return 0x2154;
    case 0x235E: return 0x2155;
    case 0x235F: return 0x2156;
    case 0x2360: return 0x2157;
    case 0x237B: return 0x2158;
    case 0x237C: return 0x2159;
    case 0x237D: return 0x215A;
    case 0x237E: return 0x215B;
    default: return 0;
  }
}

// A remapped code is looked up under its new value, so a failure names that value: 0x2248 would be
// reported as 0x213C, in decimal 8508.
ExtendedUnicode vertical_jis(uint16_t code) {
  const uint16_t remapped = vertical_remap(code);
  if (remapped == 0) return {look_up_jis(code), 0};
  const char16_t unit = look_up_jis(remapped);
  // The long vowel mark is expressed by the rotated flag instead of a presentation form. Other
  // remapped units go through to_vertical_form, which returns units it does not list unchanged.
  if (unit == 0x30FC) return {unit, 1};
  return {to_vertical_form(unit), 0};
}

}  // namespace

ExtendedUnicode legacy_to_extended_unicode(uint32_t encoding, uint16_t code) {
  switch (encoding) {
    case 0:
      return {code, 0};
    case 1:
      return {look_up_jis(code), 0};
    case 2:
      return {look_up({internal::kSjisIndex, internal::kSjisPages}, code, fail_with<kSjisError>), 0};
    case 3:
      return vertical_jis(code);
    case 4:
      return {look_up({internal::kKscIndex, internal::kKscPages}, code, fail_with<kKscError>), 0};
    case 5:
      return {look_up({internal::kGbIndex, internal::kGbPages}, code, fail_with<kGbError>), 0};
    case 6:
      return {look_up({internal::kBig5Index, internal::kBig5Pages}, code, fail_with<kBig5Error>), 0};
    case 7:
      // Only the low byte counts, so the index stays within the 256 entries: 0x0141 reads entry
      // 0x41.
      return {internal::kArabicSingleByte[code & 0xFF], 0};
    default:
      return {0, 0};
  }
}

char16_t legacy_code_to_unicode(uint32_t encoding, uint16_t code) {
  return legacy_to_extended_unicode(encoding, code).unicode;
}

}  // namespace common
