// Tests and conversions of single UTF-16 units; comparisons and switches only.
#include "foundation/text/character_classes.h"

namespace common {
namespace {

constexpr bool in(char16_t c, char16_t low, char16_t high) { return c >= low && c <= high; }

}  // namespace

bool is_ascii_digit(char16_t c) { return in(c, u'0', u'9'); }

bool is_latin_alphanumeric(char16_t c) {
  return in(c, u'0', u'9') || in(c, u'A', u'Z') || in(c, u'a', u'z') || in(c, 0x00C0, 0x00DC) ||
         in(c, 0x00E0, 0x00FC) || in(c, 0x0152, 0x0153) || c == 0x00DF || c == 0x1E9E;
}

bool is_latin_charset_character(char16_t c) {
  if (in(c, 0x0020, 0x007E)) return true;
  switch (c) {
    case 0x00A2: case 0x00A3: case 0x00A5: case 0x00A7: case 0x00A9: case 0x00AB:
    case 0x00AE: case 0x00B0: case 0x00B5: case 0x00B7: case 0x00BB: case 0x20AC:
    case 0x2022: case 0x2122:
      return true;
    default:
      return false;
  }
}

bool is_cjk_ideograph(char16_t c) { return in(c, 0x4E00, 0x9FFF); }

bool is_cjk_ideograph_to_9faf(char16_t c) { return in(c, 0x4E00, 0x9FAF); }

bool is_hiragana(char16_t c) {
  return in(c, 0x3041, 0x3093) || c == 0x309C || c == 0x309E || c == 0x30FC || c == 0x30FD;
}

bool is_katakana(char16_t c) {
  return in(c, 0x30A1, 0x30F6) || in(c, 0x30FB, 0x30FD) || in(c, 0x31F0, 0x31FF) ||
         in(c, 0x32D0, 0x32FE) || in(c, 0xFF65, 0xFF9F);
}

bool is_full_width_alphanumeric(char16_t c) {
  return in(c, 0xFF10, 0xFF19) || in(c, 0xFF21, 0xFF3A) || in(c, 0xFF41, 0xFF5A);
}

bool is_full_width_symbol(char16_t c) {
  if (in(c, 0x2190, 0x2193)) return true;
  switch (c) {
    case 0x2103: case 0x21D2: case 0x21D4: case 0x25A0: case 0x25A1: case 0x25B2:
    case 0x25B3: case 0x25BC: case 0x25BD: case 0x25C6: case 0x25C7: case 0x25CE:
    case 0x25CF:
      return true;
    default:
      return false;
  }
}

bool is_vertical_presentation_form(char16_t c) {
  return in(c, 0xFE17, 0xFE48) && !in(c, 0xFE20, 0xFE29);
}

bool is_horizontal_bar_like(char16_t c) {
  return c == u'-' || c == u'_' || c == 0x2015 || c == 0x30FC || c == 0x4E00;
}

bool is_digit_or_cjk_numeral(char16_t c) {
  if (in(c, u'0', u'9') || in(c, 0x2460, 0x2473)) return true;
  switch (c) {
    case 0x3007: case 0x4E00: case 0x4E8C: case 0x4E09: case 0x56DB: case 0x4E94:
    case 0x516D: case 0x4E03: case 0x516B: case 0x4E5D:
      return true;
    default:
      return false;
  }
}

bool is_cjk_or_ascii_symbol(char16_t c) {
  if (in(c, 0x0021, 0x007E)) return !is_latin_alphanumeric(c);
  if (in(c, 0x3007, 0x3012) || in(c, 0x3014, 0x3017)) return true;
  switch (c) {
    case 0x3001: case 0x3002: case 0x3005: case 0x3036: case 0x2014: case 0x2015:
    case 0x2018: case 0x2019: case 0x201C: case 0x201D: case 0x2026: case 0x203B:
      return true;
    default:
      return false;
  }
}

bool is_punctuation(char16_t c) {
  if (in(c, 0x0021, 0x007E)) return !is_latin_alphanumeric(c);
  if (in(c, 0xFF01, 0xFF5E)) return !is_full_width_alphanumeric(c);
  return in(c, 0x3000, 0x303F) || in(c, 0x2010, 0x206F) || c == 0x30FB || c == 0x060C ||
         c == 0x061B || c == 0x061F;
}

bool can_open_word(char16_t c) {
  return c > 0x024F || is_latin_alphanumeric(c) || c == u'"' || c == u'\'' || c == u'(' ||
         c == u'<' || c == u'[' || c == u'{';
}

bool can_close_word(char16_t c) {
  return c > 0x024F || is_latin_alphanumeric(c) || c == u'"' || c == u'\'' || c == u')' ||
         c == u'>' || c == u']' || c == u'}';
}

bool is_rotated_in_vertical_text(char16_t c) {
  if (in(c, 0x3008, 0x3011) || in(c, 0x3014, 0x3017) || in(c, 0xFE59, 0xFE5A) ||
      in(c, 0xFF08, 0xFF09)) {
    return true;
  }
  switch (c) {
    case u'(': case u')': case u'[': case u']': case u'_': case u'{': case u'}':
    case 0x2013: case 0x2014: case 0x2025: case 0x2026: case 0x30FC: case 0xFF3B:
    case 0xFF3D: case 0xFF5B: case 0xFF5D:
      return true;
    default:
      return false;
  }
}

bool is_small_kana(char16_t c) {
  switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3061:
    case 0x3063: case 0x3083: case 0x3085: case 0x3087: case 0x308E: case 0x30A1:
    case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3:
    case 0x30E5: case 0x30E7: case 0x30EE:
      return true;
    default:
      return false;
  }
}

bool has_small_kana_form(char16_t c) {
  switch (c) {
    case 0x3042: case 0x3044: case 0x3046: case 0x3048: case 0x304A: case 0x3062:
    case 0x3064: case 0x3084: case 0x3086: case 0x3088: case 0x308F: case 0x30A2:
    case 0x30A4: case 0x30A6: case 0x30A8: case 0x30AA: case 0x30C4: case 0x30E4:
    case 0x30E6: case 0x30E8: case 0x30EF:
      return true;
    default:
      return false;
  }
}

bool has_look_alike_character(char16_t c) {
  if (is_small_kana(c) || has_small_kana_form(c)) return true;
  switch (c) {
    case 0x30F5: case 0x30F6: case 0x25A1: case 0x30AA: case 0x30AB: case 0x30B1:
    case 0x30ED: case 0x529B: case 0x53E3: case 0x624D:
      return true;
    default:
      return false;
  }
}

bool is_latin_string(const std::u16string& s) {
  for (char16_t c : s) {
    if (c >= 0x0250) return false;
  }
  return true;
}

bool is_latin_word(const std::u16string& s) {
  for (char16_t c : s) {
    if (!is_latin_alphanumeric(c) || is_ascii_digit(c)) return false;
  }
  return true;
}

bool is_number_string(const std::u16string& s) {
  for (char16_t c : s) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

int character_width_class(char16_t c) {
  if (c < 0x0250) return 1;
  if (in(c, 0x2012, 0x2015) || in(c, 0x2018, 0x201F) || c == 0x2022 || in(c, 0x2032, 0x2036) ||
      c == 0x2039 || c == 0x203A) {
    return 1;
  }
  if (in(c, 0x4E00, 0x9FFF) || is_katakana(c) || is_hiragana(c) || in(c, 0xAC00, 0xD7A3)) return 0;
  if (in(c, 0x2460, 0x2473)) return 2;
  if (is_full_width_symbol(c)) return 3;
  return 4;
}

int vertical_writing_class(char16_t c) {
  if (in(c, 0xFF01, 0xFF5E)) return 1;
  if (in(c, 0x3000, 0x303F)) {
    return (c == 0x3003 || in(c, 0x3014, 0x3015) || in(c, 0x301C, 0x301E)) ? 1 : 3;
  }
  if (in(c, 0x0021, 0x007E)) return 0;
  if (in(c, 0xFE10, 0xFE44) || c == 0xE0FC) return 2;
  return 3;
}

char16_t to_full_width(char16_t c) {
  return in(c, 0x0021, 0x007E) ? static_cast<char16_t>(c + 0xFEE0) : c;
}

char16_t to_half_width(char16_t c) {
  if (in(c, 0xFF01, 0xFF5E)) return static_cast<char16_t>(c - 0xFEE0);
  switch (c) {
    case 0x2018: case 0x2019: return u'\'';
    case 0x201C: case 0x201D: return u'"';
    case 0x3000: return u' ';
    default: return c;
  }
}

char16_t full_width_alphanumeric_to_ascii(char16_t c) {
  return is_full_width_alphanumeric(c) ? static_cast<char16_t>(c - 0xFEE0) : c;
}

char16_t look_alike_character(char16_t c) {
  // The order matters: U+30AA has a small form and so gives U+30A9.
  if (is_small_kana(c)) return static_cast<char16_t>(c + 1);
  if (has_small_kana_form(c)) return static_cast<char16_t>(c - 1);
  switch (c) {
    case 0x30F5: return 0x30AB;
    case 0x30AB: return 0x30F5;
    case 0x30F6: return 0x30B1;
    case 0x30B1: return 0x30F6;
    case 0x529B: return 0x30F5;
    case 0x53E3: return 0x30ED;
    case 0x30ED: return 0x53E3;
    case 0x624D: return 0x30AA;
    default: return c;
  }
}

char16_t vertical_to_horizontal_form(char16_t c) {
  switch (c) {
    case 0xFE17: return 0x3016;
    case 0xFE18: return 0x3017;
    case 0xFE19: return 0x2026;
    case 0xFE30: return 0x2025;
    case 0xFE31: return 0x2014;
    case 0xFE32: return 0x2013;
    case 0xFE33: return u'_';
    case 0xFE35: return 0xFF08;
    case 0xFE36: return 0xFF09;
    case 0xFE37: return 0xFF5B;
    case 0xFE38: return 0xFF5D;
    case 0xFE39: return 0x3014;
    case 0xFE3A: return 0x3015;
    case 0xFE3B: return 0x3010;
    case 0xFE3C: return 0x3011;
    case 0xFE3D: return 0x300A;
    case 0xFE3E: return 0x300B;
    case 0xFE3F: return 0x3008;
    case 0xFE40: return 0x3009;
    case 0xFE41: return 0x300C;
    case 0xFE42: return 0x300D;
    case 0xFE43: return 0x300E;
    case 0xFE44: return 0x300F;
    case 0xFE47: return 0xFF3B;
    case 0xFE48: return 0xFF3D;
    case 0x23B4: return 0xFF3B;
    case 0x23B5: return 0xFF3D;
    case 0x23DC: return 0xFF08;
    case 0x23DD: return 0xFF09;
    case 0x23DE: return 0xFF5B;
    case 0x23DF: return 0xFF5D;
    case 0x23E0: return 0x3014;
    case 0x23E1: return 0x3015;
    case 0xE0FC: return 0x30FC;
    default: return c;
  }
}

char16_t to_vertical_form(char16_t c) {
  switch (c) {
    case u'(': case 0xFF08: case 0xFE59: return 0xFE35;
    case u')': case 0xFF09: case 0xFE5A: return 0xFE36;
    case u'[': case 0xFF3B: return 0xFE47;
    case u']': case 0xFF3D: return 0xFE48;
    case u'{': case 0xFF5B: return 0xFE37;
    case u'}': case 0xFF5D: return 0xFE38;
    case u'_': return 0xFE33;
    case 0x2013: return 0xFE32;
    case 0x2014: return 0xFE31;
    case 0x2025: return 0xFE30;
    case 0x2026: return 0xFE19;
    case 0x3016: return 0xFE17;
    case 0x3017: return 0xFE18;
    case 0x3008: return 0xFE3F;
    case 0x3009: return 0xFE40;
    case 0x300A: return 0xFE3D;
    case 0x300B: return 0xFE3E;
    case 0x300C: return 0xFE41;
    case 0x300D: return 0xFE42;
    case 0x300E: return 0xFE43;
    case 0x300F: return 0xFE44;
    case 0x3010: return 0xFE3B;
    case 0x3011: return 0xFE3C;
    case 0x3014: return 0xFE39;
    case 0x3015: return 0xFE3A;
    default: return c;
  }
}

}  // namespace common
