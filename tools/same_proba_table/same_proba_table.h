// The same-probability table built from the Unicode character database
// (UnicodeData.txt of Debian's unicode-data): each character grouped with
// the characters that share its glyph, so that the recognizer gives them all
// one score. The dictionary builder joins in the pairs of characters that
// its fonts draw alike although the database does not relate them
// (join_pairs).
//
// Method: every decomposition of the file that maps one character of the
// Basic Multilingual Plane onto one other is an edge of a graph of
// characters (code unit and rotated flag); the groups are the graph's
// connected components, and every member of a group of two or more is a key
// whose list is the whole group (the key included), in character order. The
// edges:
//   width    <wide>, <narrow>: full- and half-width forms;
//   compat   <compat>, <small>, <noBreak>, except the forms drawn
//            differently from their target (kDrawnDifferently);
//   vertical <vertical>: a vertical presentation form of a character that
//            stays upright in vertical text (commas, stops, marks) is that
//            character, placed for vertical text.
// The vertical form of a character that turns in vertical text
// (is_rotated_in_vertical_text: brackets, dashes, ellipses) is drawn as the
// character turned by 90 degrees, but text holds the turned character, not
// the form: the form borrows the turned character's group one way (as a
// lent pair, see LentPair), so a reading of the turned bracket never brings
// the form with it.
// Width and compat edges join the rotated forms as well: a full-width 'A'
// read turned is the turned 'A'. Spaces, controls, surrogates, private-use
// and unassigned code points never enter a group (there is no glyph to
// recognise). Other compatibility tags (<font>, <circle>, <super>, <sub>,
// <square>, <fraction>, the Arabic positional forms) name different designs
// and are left out, and so are the radicals and the conjoining jamo, which
// are drawn like characters but never written for them, and the canonical
// singletons (the CJK compatibility ideographs, the ohm, kelvin and angstrom
// signs): normalisation replaces each by its target, so no text holds them.
// A member of a group ties with the others, and the decision search takes
// the last of equal alternatives, which would be the form text never uses.
//
// The file is written through tools/dictionary_writer in either form, its
// entries in bucket order, with a prime bucket count near the entry count.
#ifndef TOOLS_SAME_PROBA_TABLE_SAME_PROBA_TABLE_H_
#define TOOLS_SAME_PROBA_TABLE_SAME_PROBA_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "recognizers/dictionary/same_proba.h"

namespace same_proba_table {

inline constexpr const char* kDefaultUnicodeData = "/usr/share/unicode/UnicodeData.txt";

using Group = std::vector<common::ExtendedUnicode>;

// The groups of the database text, each in character order, ordered by
// their first character. Throws std::runtime_error naming the line of a
// malformed record.
std::vector<Group> read_variant_groups(std::istream& unicode_data);
// The same from a file; a file that cannot be opened is a runtime_error
// naming it.
std::vector<Group> read_variant_groups(const std::filesystem::path& unicode_data);

// The name of every character of the Basic Multilingual Plane that the
// database names (not the ranges, nor the controls, whose names are in
// angle brackets). Malformed records and files fail as the groups' reader.
std::map<char16_t, std::string> read_character_names(std::istream& unicode_data);
std::map<char16_t, std::string> read_character_names(const std::filesystem::path& unicode_data);

// The characters of the Basic Multilingual Plane whose compatibility
// decomposition is two or more ASCII letters, digits and full stops, a
// letter or digit among them (㎈ as "cal", ㏂ as "a.m.", № as "No"; not
// the ellipsis), each with that text. Malformed records and files fail as
// the groups' reader.
std::map<char16_t, std::u16string> read_letter_decompositions(std::istream& unicode_data);
std::map<char16_t, std::u16string> read_letter_decompositions(const std::filesystem::path& unicode_data);

// Two characters drawn with one glyph that the database does not relate:
// a Latin capital A and the Greek and Cyrillic ones look alike in most
// fonts, and only the text around them tells them apart.
using GlyphPair = std::pair<char16_t, char16_t>;

// The groups with every pair joined in: the groups of its two characters
// become one, the upright and the turned forms alike (as width edges join
// them); a pair of characters of no group makes a group of its own.
std::vector<Group> join_pairs(const std::vector<Group>& groups, const std::vector<GlyphPair>& pairs);

// A character whose list also holds another character's group, one way:
// the Cyrillic Р that reads as well as the Latin P lends P its score, but
// P lends it none, so the look-alike never reads better than the letter.
// The first character borrows the group of the second (upright and turned
// forms alike).
using LentPair = std::pair<char16_t, char16_t>;

// The vertical presentation forms of the characters that turn in vertical
// text, each with its character: (U+FE35, '('), (U+FE41, U+300C), ... in
// form order. Failures are those of read_variant_groups.
std::vector<GlyphPair> read_turned_vertical_forms(std::istream& unicode_data);
std::vector<GlyphPair> read_turned_vertical_forms(const std::filesystem::path& unicode_data);

// One entry per member of every group, and one for every borrower that is
// in no group, unordered; a borrower's list is its group and the groups it
// borrows, in character order. An upright vertical form of turned_forms
// borrows the group of its character turned.
std::vector<ocr::SameProbaEntry> unordered_entries(const std::vector<Group>& groups,
                                                   const std::vector<LentPair>& lent = {},
                                                   const std::vector<GlyphPair>& turned_forms = {});
// The entries in the bucket order of the given bucket count (> 0).
std::vector<ocr::SameProbaEntry> in_bucket_order(std::vector<ocr::SameProbaEntry> entries, int32_t buckets);
// One entry per member of every group, in the bucket order of the given
// bucket count (> 0).
std::vector<ocr::SameProbaEntry> table_entries(const std::vector<Group>& groups, int32_t buckets);

// The smallest prime at least nb_entries (at least 1).
int32_t bucket_count_for(std::size_t nb_entries);

struct TableSummary {
  std::size_t nb_groups = 0;
  std::size_t nb_entries = 0;
  int32_t buckets = 0;
};

// Reads the database, joins the pairs drawn alike in, lends the groups of
// the lent pairs and of the turned characters to their vertical forms, and
// writes the table
// to every output path, each in the form of its extension (".bin" or
// ".xml", exactly). Paths are checked before anything is read or written;
// failures are std::runtime_error with the path in the message.
TableSummary write_same_proba_table(const std::filesystem::path& unicode_data,
                                    const std::vector<std::filesystem::path>& outputs,
                                    const std::vector<GlyphPair>& drawn_alike = {},
                                    const std::vector<LentPair>& lent = {});

}  // namespace same_proba_table

#endif  // TOOLS_SAME_PROBA_TABLE_SAME_PROBA_TABLE_H_
