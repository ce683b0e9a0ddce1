// Character statistics for the bigram tables and the Korean word list, and
// plain text from manual pages and HTML.
#include "tools/language_data/text_statistics.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"
#include "tools/language_data/language_data_writers.h"

namespace language_data {
namespace {

// Counts characters, neighbouring pairs and Hangul runs in UTF-16 text and turns the counts into
// hash tables; the free functions reduce manual pages, HTML and message catalogues to text worth
// counting. Their byte strings have to pass through decode_lenient before add_text can take them.
// Repeated add_text calls add to the same counts, and the build functions leave those unchanged,
// so one object can yield tables for several thresholds. The line breaks that the extractors emit
// matter, since add_text starts a new chain after each.
bool is_hangul_syllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

bool is_counted(char16_t c) {
  // A space (0x20) fails this first test too, so add_text has to handle spaces before it asks, or
  // they would break the chain.
  if (c < 0x21 || (c >= 0x7F && c <= 0x9F)) return false;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFD && c != 0xFEFF;
}

// The form a lookup of the tables folds c to.
char16_t folded(char16_t c) {
  // The second step looks at the result of the first, so a vertical form that maps to a full-width
  // character can still be narrowed.
  if (common::is_vertical_presentation_form(c)) c = common::vertical_to_horizontal_form(c);
  if (common::vertical_writing_class(c) == 1) c = common::to_half_width(c);
  return c;
}

bool is_prime(uint64_t n) {
  if (n < 2) return false;
  // Trial division up to the square root; the 64-bit d keeps d * d from overflowing for any
  // int32_t bucket count.
  for (uint64_t d = 2; d * d <= n; ++d) {
    if (n % d == 0) return false;
  }
  return true;
}

}  // namespace

// An empty run is ignored, so add_text can call this at every boundary without checking; clearing
// the buffer readies it for the next run.
void TextStatistics::end_word(std::u16string& word) {
  if (!word.empty()) ++words_[word];
  word.clear();
}

void TextStatistics::add_text(const std::u16string& text) {
  // 0 means that no character precedes; it cannot be mistaken for a counted one, as is_counted
  // rejects 0. Being local, it also keeps pairs from spanning two calls.
  char16_t previous = 0;
  std::u16string word;
  for (char16_t raw : text) {
    // previous is left alone here: a space ends a Korean word but not the pair chain, so "A B"
    // still counts the pair AB.
    if (raw == u' ' || raw == u'\t' || raw == 0x3000) {
      end_word(word);
      continue;
    }
    const char16_t c = folded(raw);
    if (!is_counted(c)) {
      end_word(word);
      previous = 0;
      continue;
    }
    ++monograms_[c];
    ++characters_;
    // Both counts rise together, so a pair never outnumbers the starts of its first character.
    // "ABAC" gives A two starts, and AB and AC one each.
    if (previous != 0) {
      ++bigrams_[{previous, c}];
      ++pair_starts_[previous];
      ++pairs_;
    }
    previous = c;
    if (is_hangul_syllable(c)) {
      word.push_back(c);
    } else {
      end_word(word);
    }
  }
  end_word(word);
}

// Only pairs are filtered by the thresholds; each counted character gets a monogram record, and
// totalNbBigrams_ includes the pairs left out.
ocr::Bigrams TextStatistics::build_bigrams(int64_t min_pair_count, int64_t min_start_count) const {
  ocr::Bigrams b;
  b.skipSpaces_ = true;
  b.totalNbBigrams_ = pairs_;
  std::vector<common::MonogramRecord> monograms;
  for (const auto& [c, count] : monograms_) {
    monograms.emplace_back(c, static_cast<float>(static_cast<double>(count) / static_cast<double>(characters_)));
  }
  std::vector<common::BigramRecord> pairs;
  double sum = 0.0;
  // No value exceeds 1, so this start never hides a smaller one. Kept values 0.5 and 0.25 give a
  // minimum of 0.25 and an average of 0.375.
  float smallest = 1.0f;
  for (const auto& [key, count] : bigrams_) {
    const int64_t starts = pair_starts_.at(key.first);
    if (count < min_pair_count || starts < min_start_count) continue;
    const float value = static_cast<float>(static_cast<double>(count) / static_cast<double>(starts));
    pairs.emplace_back(key, value);
    sum += value;
    smallest = std::min(smallest, value);
  }
  b.minimumRelativeProbability_ = pairs.empty() ? 0.0f : smallest;
  b.averageProba = pairs.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(pairs.size()));
  // The sizes are read before the vectors are moved: inside the fill_table call, the move could
  // happen first and leave size() at 0.
  const int32_t monogram_buckets = monograms.empty() ? 0 : bucket_count_for(monograms.size());
  const int32_t pair_buckets = pairs.empty() ? 0 : bucket_count_for(pairs.size());
  fill_table(b.monogramsMap_, std::move(monograms), monogram_buckets);
  fill_table(b.bigramsMap_, std::move(pairs), pair_buckets);
  return b;
}

// fill_table sorts stably by bucket, so words sharing a bucket stay in the order sorted here.
ocr::Lexicon TextStatistics::build_lexicon(int64_t min_word_count) const {
  std::vector<std::u16string> words;
  for (const auto& [word, count] : words_) {
    if (count >= min_word_count) words.push_back(word);
  }
  std::sort(words.begin(), words.end());  // a stable file whatever the map's order
  ocr::Lexicon lexicon;
  const int32_t buckets = words.empty() ? 0 : bucket_count_for(words.size());
  fill_table(lexicon.wordsMap_, std::move(words), buckets);
  return lexicon;
}

// 0 and 1 both give 1, which the loop accepts though it is not prime; 8 gives 11. The result is
// narrowed, so n must fit int32_t.
int32_t bucket_count_for(size_t n) {
  uint64_t candidate = std::max<uint64_t>(n, 1);
  while (!is_prime(candidate) && candidate > 1) ++candidate;
  return static_cast<int32_t>(candidate);
}

std::string strip_roff(const std::string& roff) {
  std::string out;
  size_t start = 0;
  while (start < roff.size()) {
    size_t end = roff.find('\n', start);
    if (end == std::string::npos) end = roff.size();
    std::string line = roff.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
      if (line.compare(0, 3, ".\\\"") == 0 || line.compare(0, 3, "'\\\"") == 0) continue;
      const size_t space = line.find(' ');
      // The request name goes and its arguments stay: ".B word" leaves "word". A request without
      // arguments still yields an empty line, unlike a comment line.
      line = space == std::string::npos ? std::string() : line.substr(space + 1);
    }
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"') continue;
      if (line[i] != '\\') {
        out.push_back(line[i]);
        continue;
      }
      if (++i >= line.size()) break;
      const char e = line[i];
      if (e == '-' || e == 'e' || e == '\\') {
        out.push_back(e == '-' ? '-' : '\\');
      } else if (e == '"') {
        break;  // comment to the end of the line
      } else if (e == 'f' || e == 's' || e == '*' || e == 'n') {
        // \fB, \f(XX, \f[XX], \s+2, \*(XX: the argument goes too.
        if (i + 1 < line.size() && line[i + 1] == '(') {
          // i stops on the last character of the argument, as the loop's own ++i steps past it:
          // for \f(XX it moves from f to the second X.
          i += 3;
        } else if (i + 1 < line.size() && line[i + 1] == '[') {
          const size_t close = line.find(']', i);
          i = close == std::string::npos ? line.size() : close;
        } else {
          if (e == 's' && i + 1 < line.size() && (line[i + 1] == '+' || line[i + 1] == '-')) ++i;
          ++i;
        }
      } else if (e == '(') {
        i += 2;  // a special character: dropped
      } else if (e == ' ' || e == '~') {
        out.push_back(' ');
      }
      // \& \c \/ \, \| \^ and the rest print nothing.
    }
    out.push_back('\n');
  }
  return out;
}

std::string strip_html(const std::string& html) {
  std::string out;
  size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      const size_t close = html.find('>', i);
      if (close == std::string::npos) break;
      // Seven characters are enough to recognise both names below, even with the bracket or space
      // cut off.
      std::string tag = html.substr(i + 1, std::min<size_t>(close - i - 1, 7));
      std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char t) { return std::tolower(t); });
      i = close + 1;
      for (const char* skipped : {"script", "style"}) {
        if (tag.rfind(skipped, 0) == 0) {
          const size_t end = html.find(std::string("</") + skipped, i);
          // i is left on the closing tag, which the next pass drops like any other tag.
          i = end == std::string::npos ? html.size() : end;
        }
      }
      out.push_back(' ');
      continue;
    }
    if (c == '&') {
      const size_t semi = html.find(';', i);
      // A distant or absent semicolon means a plain ampersand, which is copied as it is. A short
      // name that is not known yields nothing.
      if (semi != std::string::npos && semi - i <= 10) {
        const std::string name = html.substr(i + 1, semi - i - 1);
        i = semi + 1;
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name == "nbsp") out += ' ';
        else if (!name.empty() && name[0] == '#') {
          const long code = name.size() > 1 && (name[1] == 'x' || name[1] == 'X')
                                ? std::strtol(name.c_str() + 2, nullptr, 16)
                                : std::strtol(name.c_str() + 1, nullptr, 10);
          if (code > 0 && code <= 0xFFFF) out += common::encode_utf8_char(static_cast<char16_t>(code));
        }
        continue;
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::string mo_translations(const std::string& mo) {
  const auto u32_at = [&mo](size_t offset, bool swapped, uint32_t& value) {
    // Testing the offset first keeps the unsigned subtraction from wrapping.
    if (offset > mo.size() || mo.size() - offset < 4) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(mo.data() + offset);
    value = swapped ? (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3])
                    : (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0]);
    return true;
  };
  uint32_t magic = 0, count = 0, table = 0;
  if (!u32_at(0, false, magic)) return {};
  // Words are first read as little-endian; a big-endian catalogue then shows its magic number
  // reversed, and later reads swap.
  const bool swapped = magic == 0xDE120495u;
  if (!swapped && magic != 0x950412DEu) return {};
  if (!u32_at(8, swapped, count) || !u32_at(16, swapped, table)) return {};
  std::string out;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0, offset = 0;
    // An entry is a length and an offset, four bytes each. An entry out of bounds ends the loop,
    // but the texts gathered so far are returned.
    const size_t entry = size_t{table} + 8 * size_t{i};
    if (!u32_at(entry, swapped, length) || !u32_at(entry + 4, swapped, offset)) break;
    if (offset > mo.size() || mo.size() - offset < length) break;
    std::string text = mo.substr(offset, length);
    if (text.rfind("Project-Id-Version:", 0) == 0) continue;  // the header entry
    std::replace(text.begin(), text.end(), '\0', '\n');      // plural forms
    out += text;
    out.push_back('\n');
  }
  return out;
}

std::u16string decode_lenient(const std::string& utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    char16_t unit = 0;
    // The limit stops the decoder from reading beyond the end of the string. A result of 0 must
    // still advance one byte, or the loop would never finish.
    const int used = common::decode_utf8_char(bytes + i, unit, static_cast<int>(std::min<size_t>(utf8.size() - i, 4)));
    if (used == 0) {
      out.push_back(u'\n');
      ++i;
    } else {
      out.push_back(unit);
      i += static_cast<size_t>(used);
    }
  }
  return out;
}

}  // namespace language_data
