// CharacterSet: bit operations and the text form.
#include "foundation/text/character_set.h"

#include <stdexcept>
#include <string_view>

namespace {

constexpr std::u16string_view kRotatedOpen = u"rotated(";

size_t bit_index(const common::ExtendedUnicode& character) {
  return static_cast<size_t>(character.unicode) * 2 + (character.is_rotated != 0 ? 1 : 0);
}

}  // namespace

CharacterSet::CharacterSet(bool all_characters) : all_characters_(all_characters) {}

CharacterSet::CharacterSet(const std::u16string& text, bool add_rotated) : all_characters_(false) {
  assign_from_text(text, add_rotated);
}

CharacterSet CharacterSet::operator&(const CharacterSet& other) const {
  // A full set stands for every character whatever its bits: intersected
  // with a set that is not full, it keeps that set's members.
  if (all_characters_ && !other.all_characters_) return other;
  if (other.all_characters_ && !all_characters_) return *this;
  CharacterSet result(all_characters_ && other.all_characters_);
  for (size_t w = 0; w < kWordCount; ++w) result.bits_[w] = bits_[w] & other.bits_[w];
  return result;
}

CharacterSet CharacterSet::operator|(const CharacterSet& other) const {
  CharacterSet result(all_characters_ || other.all_characters_);
  for (size_t w = 0; w < kWordCount; ++w) result.bits_[w] = bits_[w] | other.bits_[w];
  return result;
}

void CharacterSet::throw_out_of_range() { throw std::out_of_range("invalid bitset<N> position"); }

void CharacterSet::set_bit(size_t index) {
  if (index >= kBitCount) throw_out_of_range();
  bits_[index / 64] |= uint64_t{1} << (index % 64);
}

void CharacterSet::add(const common::ExtendedUnicode& character) { set_bit(bit_index(character)); }

void CharacterSet::clear(bool all_characters) {
  bits_.fill(0);
  all_characters_ = all_characters;
}

void CharacterSet::assign_from_text(const std::u16string& text, bool add_rotated) {
  clear(text.empty());
  parse(text, add_rotated);
  add({u' ', 0});
}

void CharacterSet::parse(const std::u16string& text, bool add_rotated) {
  const std::u16string_view view(text);
  bool line_start = true;
  size_t i = 0;
  while (i < view.size()) {
    char16_t c = view[i];
    if (line_start && c == u'/' && i + 1 < view.size() && view[i + 1] == u'/') {
      const size_t end = view.find(u'\n', i);
      if (end == std::u16string_view::npos) return;
      i = end;  // the line feed itself sets line_start again
      continue;
    }
    if (c == u'\r' || c == u'\n') {
      line_start = true;
      ++i;
      continue;
    }
    line_start = false;
    if (c == u' ' || c == u'\t') {
      ++i;
      continue;
    }
    if (c == u'r' && view.substr(i, kRotatedOpen.size()) == kRotatedOpen) {
      const size_t x = i + kRotatedOpen.size();
      if (x + 1 >= view.size() || view[x + 1] != u')') throw kMissingParenthesisError;
      c = view[x];
      add({c, 1});
      i = x + 1;  // the closing parenthesis is skipped below
    }
    add({c, 0});
    if (add_rotated) add({c, 1});
    ++i;
  }
}

std::u16string CharacterSet::to_text(bool merge_rotated, bool single_line) const {
  std::u16string out;
  if (all_characters_) return out;
  // A line feed ends a block of 8 codes that held a member; it is written
  // only when a later member follows, so the last line has none.
  bool member_on_line = false;
  bool break_due = false;
  for (size_t i = 0; i < kBitCount; ++i) {
    if (!single_line && i % 16 == 0 && member_on_line) {
      break_due = true;
      member_on_line = false;
    }
    if (!bit(i)) continue;
    if (break_due) {
      out.push_back(u'\n');
      break_due = false;
    }
    const char16_t c = static_cast<char16_t>(i / 2);
    const bool rotated = i % 2 == 1;
    if (!rotated) {
      out.push_back(c);
    } else if (!merge_rotated) {
      out.append(kRotatedOpen);
      out.push_back(c);
      out.push_back(u')');
    } else if (!bit(i - 1)) {
      out.push_back(c);
    }
    member_on_line = true;
  }
  return out;
}
