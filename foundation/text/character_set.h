// CharacterSet: which characters recognition may produce.
//
// A set holds one bit per UTF-16 code unit and orientation (bit index =
// unit * 2 + rotated) and an all-characters flag. With the flag set the set
// stands for every character, whatever its bits say; callers test the flag
// before the bits.
//
// Text form (parse / to_text): every unit of the text is a member, except
// blanks, tabs, carriage returns and line feeds; a line whose first two units
// are "//" is a comment; "rotated(X)" names X in both orientations.
#ifndef FOUNDATION_TEXT_CHARACTER_SET_H_
#define FOUNDATION_TEXT_CHARACTER_SET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/text/extended_unicode.h"

class CharacterSet {
 public:
  static constexpr size_t kBitCount = 0x20000;
  static constexpr size_t kWordCount = kBitCount / 64;

  // The thrown text of a "rotated(" group that is not closed.
  static constexpr const char* kMissingParenthesisError =
      "error in CharacterSet, wrong missing closing parenthesis after rotated keyword";

  // No members; with all_characters true, the full set.
  explicit CharacterSet(bool all_characters = true);
  // The set of a text: as assign_from_text.
  CharacterSet(const std::u16string& text, bool add_rotated);

  CharacterSet(const CharacterSet&) = default;
  CharacterSet& operator=(const CharacterSet&) = default;

  // Bits and flags combined with AND / OR.
  CharacterSet operator&(const CharacterSet& other) const;
  CharacterSet operator|(const CharacterSet& other) const;
  friend bool operator==(const CharacterSet&, const CharacterSet&) = default;

  // Adds one character (a nonzero is_rotated counts as rotated).
  void add(const common::ExtendedUnicode& character);
  // Whether the bit of one character is set; the all-characters flag is not
  // looked at.
  bool test(const common::ExtendedUnicode& character) const {
    return bit(static_cast<size_t>(character.unicode) * 2 + (character.is_rotated != 0 ? 1 : 0));
  }

  // Clears every bit; the flag takes the given value.
  void clear(bool all_characters);
  // Clears the set, sets the flag when the text is empty, parses the text
  // and adds the space (unrotated) whatever the text held. Throws
  // kMissingParenthesisError (as const char*) on a bad group.
  void assign_from_text(const std::u16string& text, bool add_rotated);
  // Adds the members of a text without clearing first; with add_rotated
  // every plain member is added in both orientations.
  void parse(const std::u16string& text, bool add_rotated);
  // The members in ascending code order, plain before rotated. merge_rotated
  // writes every code once without the group syntax; without single_line the
  // members of each aligned block of 8 codes share a line. Empty for a set
  // with the all-characters flag.
  std::u16string to_text(bool merge_rotated, bool single_line) const;

  bool all_characters() const { return all_characters_; }
  void set_all_characters(bool value) { all_characters_ = value; }

  // Throws std::out_of_range "invalid bitset<N> position".
  [[noreturn]] static void throw_out_of_range();

 private:
  void set_bit(size_t index);
  bool bit(size_t index) const { return (bits_[index / 64] >> (index % 64)) & 1u; }

  std::array<uint64_t, kWordCount> bits_{};
  bool all_characters_;
};

#endif  // FOUNDATION_TEXT_CHARACTER_SET_H_
