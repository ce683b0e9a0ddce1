// Character statistics of running text, turned into the bigram tables and
// the Korean word list, and the extraction of plain text from the files that
// carry it (manual pages, HTML pages, plain text).
//
// Counting follows how the tables are read: every character is first brought
// to the form that a lookup folds it to (vertical presentation forms to
// their horizontal form, full-width ASCII to ASCII), spaces and tabs are
// transparent between the two characters of a pair (the tables are written
// with skipSpaces_ set), and a line break ends the chain. Control
// characters, surrogates, U+FFFD and U+FEFF are not counted and break the
// chain.
//
// The tables hold: a monogram probability, count(c) / all counted
// characters; a pair value, the conditional probability count(c1 c2) /
// count(c1 followed by anything), for pairs seen at least min_pair_count
// times, of a c1 followed by something at least min_start_count times (the
// Cyrillic Р, seen twice in the sources and both times before a C, would
// otherwise say that C always follows it, and "PC" would read as "РC");
// minimumRelativeProbability_, the smallest pair value kept, so that
// a pair the table does not hold never weighs more than the rarest pair it
// does; averageProba, the mean of the kept values; totalNbBigrams_, the pairs
// counted. The direction tables stay empty (the sources are horizontal).
//
// A Korean word is a maximal run of Hangul syllables (U+AC00..D7A3); words
// seen at least min_word_count times are kept.
#ifndef TOOLS_LANGUAGE_DATA_TEXT_STATISTICS_H_
#define TOOLS_LANGUAGE_DATA_TEXT_STATISTICS_H_

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

#include "language_models/bigrams/bigrams.h"
#include "language_models/lexicon/lexicon.h"

namespace language_data {

class TextStatistics {
 public:
  void add_text(const std::u16string& text);

  ocr::Bigrams build_bigrams(int64_t min_pair_count, int64_t min_start_count = 1) const;
  ocr::Lexicon build_lexicon(int64_t min_word_count) const;

  int64_t character_count() const { return characters_; }
  int64_t pair_count() const { return pairs_; }
  size_t distinct_words() const { return words_.size(); }

 private:
  void end_word(std::u16string& word);

  std::map<char16_t, int64_t> monograms_;
  std::map<std::pair<char16_t, char16_t>, int64_t> bigrams_;
  std::map<char16_t, int64_t> pair_starts_;
  std::unordered_map<std::u16string, int64_t> words_;
  int64_t characters_ = 0;
  int64_t pairs_ = 0;
};

// The smallest prime not below n (at least 1 bucket for any table).
int32_t bucket_count_for(size_t n);

// Plain text of a manual page: request lines keep their arguments, comment
// lines and font, size and special-character escapes are dropped.
std::string strip_roff(const std::string& roff);
// Plain text of an HTML page: tags and the content of script and style
// elements are dropped, the common entities and numeric references decoded.
std::string strip_html(const std::string& html);
// The translations of a gettext message catalogue (".mo"), one a line, the
// catalogue's own header entry left out; empty for a file that is not one.
std::string mo_translations(const std::string& mo);
// UTF-8 to UTF-16, a malformed byte becoming a line break (it ends a chain).
std::u16string decode_lenient(const std::string& utf8);

}  // namespace language_data

#endif  // TOOLS_LANGUAGE_DATA_TEXT_STATISTICS_H_
