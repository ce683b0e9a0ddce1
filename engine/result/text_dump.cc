// Text dumps of any result and the space rule between two words.
//
// The space rule: no space between two Asian characters when the result
// filters them; none after an opening bracket or quote or an ideographic
// comma or full stop; none before a closing bracket or quote, a comma, a
// full stop or an ideographic comma or full stop; a space otherwise. An
// empty text has no character to compare, so the rule falls through to a
// space.
#include "engine/result/text_dump.h"

#include <algorithm>
#include <iterator>

#include "engine/result/chain_walk.h"
#include "foundation/text/character_classes.h"

namespace ocr {
namespace {

constexpr int kMaxBlobsShown = 1000;

bool is_asian_character(char16_t c) {
  return common::is_cjk_ideograph(c) || common::is_katakana(c) || common::is_hiragana(c) ||
         (common::is_cjk_or_ascii_symbol(c) && !common::is_latin_charset_character(c));
}

// Characters after which no space is written.
constexpr char16_t kNoSpaceAfter[] = {
    0x0027, 0x0028, 0x2018, 0x2019, 0x201C, 0x3001, 0x3002, 0x300A, 0x300C,
    0x300E, 0x3010, 0x3014, 0x3016, 0xFF07, 0xFF08, 0xFF0C, 0xFF0E,
};
// Characters before which no space is written.
constexpr char16_t kNoSpaceBefore[] = {
    0x0027, 0x0029, 0x002C, 0x002E, 0x2019, 0x201D, 0x3001, 0x3002, 0x300B,
    0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0xFF07, 0xFF09, 0xFF0C, 0xFF0E,
};

template <size_t N>
bool is_one_of(char16_t c, const char16_t (&set)[N]) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// Appends the word's text (with the blob limit) to out.
void append_word_text(const OCRResult& result, int32_t word, std::u16string& out) {
  int count = 0;
  for (int32_t blob = result.get_first_blob(word); blob >= 0; blob = result.get_next_blob(blob)) {
    out += result.get_blob_value(blob);
    if (count >= kMaxBlobsShown) {
      out += kBlobLimitMessage;
      return;
    }
    ++count;
  }
}

template <class Next>
std::vector<int32_t> chain(int32_t start, Next&& next) {
  return internal::collect_chain(start, std::forward<Next>(next));
}

}  // namespace

bool needs_space_between(const OCRResult& result, char16_t last, char16_t first) {
  if (result.get_filter_spaces_between_asian_chars() && is_asian_character(last) &&
      is_asian_character(first)) {
    return false;
  }
  if (is_one_of(common::full_width_alphanumeric_to_ascii(last), kNoSpaceAfter)) return false;
  if (is_one_of(common::full_width_alphanumeric_to_ascii(first), kNoSpaceBefore)) return false;
  return true;
}

bool needs_space_after_word(const OCRResult& result, int32_t word) {
  const int32_t next = result.get_next_word(word);
  if (next < 0) return true;
  const int32_t next_first_blob = result.get_first_blob(next);
  if (next_first_blob < 0) return true;
  const std::u16string& first_value = result.get_blob_value(next_first_blob);
  const int32_t first_blob = result.get_first_blob(word);
  if (first_blob < 0) return true;
  const std::vector<int32_t> blobs = chain(first_blob, [&](int32_t b) { return result.get_next_blob(b); });
  const std::u16string& last_value = result.get_blob_value(blobs.back());
  if (first_value.empty() || last_value.empty()) return true;
  return needs_space_between(result, last_value.back(), first_value.front());
}

std::u16string get_word_text(const OCRResult& result, int32_t word) {
  std::u16string text;
  append_word_text(result, word, text);
  return text;
}

std::u16string get_line_text(const OCRResult& result, int32_t line) {
  std::u16string text;
  if (line < 0) return text;
  bool first_word = true;
  std::u16string word_text;
  for (int32_t word : chain(result.get_first_word(line), [&](int32_t w) { return result.get_next_word(w); })) {
    word_text.clear();
    append_word_text(result, word, word_text);
    // Nothing written yet (the words before were empty): no space to lead
    // the line.
    if (!first_word && !word_text.empty() && !text.empty() &&
        needs_space_between(result, text.back(), word_text.front())) {
      text += u' ';
    }
    text += word_text;
    first_word = false;
  }
  return text;
}

std::u16string get_zone_lines_text(const OCRResult& result, int32_t zone) {
  std::u16string text;
  for (int32_t line : chain(result.get_first_line(zone), [&](int32_t l) { return result.get_next_line(l); })) {
    text += get_line_text(result, line);
    text += u'\n';
  }
  return text;
}

std::u16string get_table_text(const OCRResult& result, int32_t zone) {
  std::u16string text;
  for (int32_t row : chain(result.get_first_row(zone), [&](int32_t r) { return result.get_next_row(r); })) {
    for (int32_t line :
         chain(result.get_row_first_line(row), [&](int32_t l) { return result.get_next_line_in_row(l); })) {
      text += get_line_text(result, line);
      text += u' ';
    }
    text += u'\n';
  }
  return text;
}

std::u16string get_zone_text(const OCRResult& result, int32_t zone) {
  switch (result.get_zone_type(zone)) {
    case OCRResult::ZONE_TEXT: return get_zone_lines_text(result, zone);
    case OCRResult::ZONE_TABLE: return get_table_text(result, zone);
    default: return std::u16string();
  }
}

std::u16string get_page_text(const OCRResult& result, int32_t page) {
  std::u16string text;
  bool first_zone = true;
  for (int32_t zone : chain(result.get_first_zone(page), [&](int32_t z) { return result.get_next_zone(z); })) {
    if (!first_zone) text += kZoneSeparator;
    text += get_zone_text(result, zone);
    first_zone = false;
  }
  return text;
}

}  // namespace ocr
