// Tests and conversions of single UTF-16 units used all over recognition:
// digits, Latin letters, kana, ideographs, full-width forms, punctuation,
// brackets that turn in vertical text and characters that look alike.
//
// Every function is a plain, stateless function of one unit (or of one
// string) made of comparisons only: recognizers and language models call
// them for every candidate. Ranges in the comments are inclusive.
#ifndef FOUNDATION_TEXT_CHARACTER_CLASSES_H_
#define FOUNDATION_TEXT_CHARACTER_CLASSES_H_

#include <string>

namespace common {

// Tests of one unit.
bool is_ascii_digit(char16_t c);
// ASCII letters and digits, the Latin-1 letters U+00C0..00DC, U+00E0..00FC,
// the ligatures U+0152..0153 and both sharp s (U+00DF, U+1E9E).
bool is_latin_alphanumeric(char16_t c);
// Printable ASCII and the few Latin-1 and general symbols of Latin pages.
bool is_latin_charset_character(char16_t c);
bool is_cjk_ideograph(char16_t c);          // U+4E00..9FFF
bool is_cjk_ideograph_to_9faf(char16_t c);  // U+4E00..9FAF
bool is_hiragana(char16_t c);
bool is_katakana(char16_t c);               // full- and half-width
bool is_full_width_alphanumeric(char16_t c);
bool is_full_width_symbol(char16_t c);
bool is_vertical_presentation_form(char16_t c);
bool is_horizontal_bar_like(char16_t c);
bool is_digit_or_cjk_numeral(char16_t c);
bool is_cjk_or_ascii_symbol(char16_t c);
bool is_punctuation(char16_t c);
bool can_open_word(char16_t c);
bool can_close_word(char16_t c);
bool is_rotated_in_vertical_text(char16_t c);
bool is_small_kana(char16_t c);
bool has_small_kana_form(char16_t c);
bool has_look_alike_character(char16_t c);

// Tests of a string; all are true for the empty string.
bool is_latin_string(const std::u16string& s);  // every unit below U+0250
bool is_latin_word(const std::u16string& s);    // letters of is_latin_alphanumeric only
bool is_number_string(const std::u16string& s); // '0'..'9' only

// Width class: 0 ideograph, kana or Hangul syllable; 1 Latin and Latin
// punctuation; 2 circled numbers; 3 full-width symbols; 4 anything else.
int character_width_class(char16_t c);
// Vertical writing class: 0 ASCII, 1 full-width forms and the few CJK marks
// that keep their shape, 2 vertical presentation forms, 3 anything else.
int vertical_writing_class(char16_t c);

// Conversions; a unit not listed by a conversion comes back unchanged.
char16_t to_full_width(char16_t c);
char16_t to_half_width(char16_t c);
char16_t full_width_alphanumeric_to_ascii(char16_t c);
// The character that c is most easily mistaken for (small and large kana,
// katakana and ideographs of the same shape).
char16_t look_alike_character(char16_t c);
// Vertical or top/bottom presentation forms to the ordinary full-width form.
char16_t vertical_to_horizontal_form(char16_t c);
// Ordinary brackets, dashes and ellipses to their vertical presentation form.
char16_t to_vertical_form(char16_t c);

}  // namespace common

#endif  // FOUNDATION_TEXT_CHARACTER_CLASSES_H_
