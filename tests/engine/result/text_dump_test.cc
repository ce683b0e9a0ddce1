// Tests of the text dumps and the space rule.
#include "engine/result/text_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "foundation/text/utf8.h"
#include "result_builder.h"

namespace {

using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// Checks the plain text that the dump functions give for words, lines, zones and a whole page. The
// tests put a result together with ResultBuilder, adjust single fields or the space filter through
// result(), and compare the UTF-16 text, with UTF-8 used for the page file and for messages. Much
// of it concerns the rule that decides between two words whether a space is written, from the last
// character of one and the first of the next. The final test covers a word chain without an end.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(TextDumpTest, WordTextStopsAfterTheBlobLimit) {
  const std::u16string message = ocr::kBlobLimitMessage;
  // The limit message follows the 1001st blob, so exactly 1000 blobs stay unmarked, 1001 are all
  // shown and then marked, and the last of 1002 is dropped.
  const struct {
    int blobs;
    int shown;
    bool marked;
  } cases[] = {{1000, 1000, false}, {1001, 1001, true}, {1002, 1001, true}, {0, 0, false}};
  for (const auto& c : cases) {
    ResultBuilder b;
    const int32_t word = b.word(std::u16string(c.blobs, u'x'));
    const std::u16string expected = std::u16string(c.shown, u'x') + (c.marked ? message : u"");
    EXPECT_EQ(ocr::get_word_text(b.result(), word), expected) << c.blobs;
  }
}

TEST(TextDumpTest, LineTextSpaceRule) {
  // The filter removes the space only between two Asian characters, as "ab" before "漢" keeps its
  // space with the filter on. Brackets and closing punctuation suppress the space even with the
  // filter off.
  const struct {
    std::vector<std::u16string> words;
    bool filter;
    std::u16string expected;
  } cases[] = {
      {{u"漢", u"字"}, true, u"漢字"},
      {{u"漢", u"字"}, false, u"漢 字"},
      {{u"ab", u"cd"}, true, u"ab cd"},
      {{u"(", u"ab"}, false, u"(ab"},
      {{u"ab", u")"}, false, u"ab)"},
      {{u"ab", u","}, false, u"ab,"},
      {{u"「", u"かな"}, false, u"「かな"},
      {{u"かな", u"。"}, false, u"かな。"},
      {{u"ab", u"漢"}, true, u"ab 漢"},
      // Full-width forms are compared as their ASCII twins.
      {{u"ab", u"\uFF09"}, false, u"ab\uFF09"},
      {{u"ab", u"cd", u"ef"}, false, u"ab cd ef"},
  };
  for (const auto& c : cases) {
    ResultBuilder b;
    const int32_t line = b.line_of(c.words);
    b.result().set_filter_spaces_between_asian_chars(c.filter);
    EXPECT_EQ(ocr::get_line_text(b.result(), line), c.expected) << common::encode_utf8(c.expected);
  }
}

TEST(TextDumpTest, EmptyTextsHaveNoCharacterToCompare) {
  ResultBuilder b;
  // A first word without blobs, then an empty blob value, then a word.
  const int32_t empty_word = b.word(u"");
  // This word does have a blob, but the blob's text is empty, so it offers no character either.
  const int32_t empty_value = b.word_of_blobs({b.blob(u"")});
  const int32_t ab = b.word(u"ab");
  const int32_t line = b.line({empty_word, empty_value, ab});
  EXPECT_EQ(ocr::get_line_text(b.result(), line), u"ab") << "nothing written yet, so no leading space";
  // The empty word between "a" and "b" must not add a space of its own: the result has one space,
  // not two.
  EXPECT_EQ(ocr::get_line_text(b.result(), b.line_of({u"", u"a", u"", u"b"})), u"a b");
  EXPECT_TRUE(ocr::needs_space_after_word(b.result(), empty_word));
  EXPECT_TRUE(ocr::needs_space_after_word(b.result(), empty_value));
  EXPECT_TRUE(ocr::needs_space_after_word(b.result(), ab));
  // An identifier of -1, meaning no line, gives empty text instead of a failure.
  EXPECT_EQ(ocr::get_line_text(b.result(), -1), u"");
}

TEST(TextDumpTest, NeedsSpaceAfterWordComparesLastAndFirstCharacters) {
  ResultBuilder b;
  const int32_t w1 = b.word(u"a(");
  const int32_t w2 = b.word(u"b");
  const int32_t w3 = b.word(u"c");
  b.line({w1, w2, w3});
  // The "(" at the end of w1 counts, not its first character "a", so no space goes before "b".
  EXPECT_FALSE(ocr::needs_space_after_word(b.result(), w1));
  EXPECT_TRUE(ocr::needs_space_after_word(b.result(), w2));
  // w3 has no next word to compare with, and the answer is then true.
  EXPECT_TRUE(ocr::needs_space_after_word(b.result(), w3));
}

TEST(TextDumpTest, ZoneTextByType) {
  ResultBuilder b;
  const int32_t text = b.zone({b.line_of({u"ab", u"cd"}), b.line_of({u"ef"})});
  const int32_t graphic = b.zone({b.line_of({u"zz"})}, OCRResult::ZONE_GRAPHIC);
  const int32_t barcode = b.zone({}, OCRResult::ZONE_BARCODE);
  const int32_t l1 = b.line_of({u"r1a"});
  const int32_t l2 = b.line_of({u"r1b"});
  const int32_t l3 = b.line_of({u"r2"});
  const int32_t r1 = b.row({b.cell({l1}, 0, 0), b.cell({l2}, 0, 1)});
  const int32_t r2 = b.row({b.cell({l3}, 1, 0)});
  const int32_t table = b.table({r1, r2});
  // The builder's row() links cells only, so the chain of lines along each row is set by hand
  // here: l1 then l2 for the first row, l3 alone for the second.
  b.result().rows()[r1].first_line = l1;
  b.result().rows()[r2].first_line = l3;
  b.result().lines()[l1].next_line_in_row = l2;
  const ocr::BasicOCRResult& r = b.result();
  EXPECT_EQ(ocr::get_zone_text(r, text), u"ab cd\nef\n");
  EXPECT_EQ(ocr::get_zone_text(r, graphic), u"");
  EXPECT_EQ(ocr::get_zone_text(r, barcode), u"");
  // In a table each line is followed by a space, the last one in a row included, and each row ends
  // with a line break.
  EXPECT_EQ(ocr::get_zone_text(r, table), u"r1a r1b \nr2 \n");
}

// A page of three zones against its expected text.
TEST(TextDumpTest, PageTextMatchesTheExpectedFile) {
  ResultBuilder b;
  const int32_t first = b.zone({b.line_of({u"Hello", u"world."}), b.line_of({u"漢", u"字"})});
  const int32_t graphic = b.zone({}, OCRResult::ZONE_GRAPHIC);
  const int32_t l1 = b.line_of({u"cell"});
  const int32_t row = b.row({b.cell({l1}, 0, 0)});
  const int32_t table = b.table({row});
  b.result().rows()[row].first_line = l1;
  b.page({first, graphic, table});
  b.result().set_filter_spaces_between_asian_chars(true);
  const std::string text = common::encode_utf8(ocr::get_page_text(b.result(), 0));
  // The comparison is byte for byte, line breaks included. A file that cannot be opened reads as
  // empty text, so the test then fails instead of passing unnoticed.
  EXPECT_EQ(text, read_file(std::string(ASIAN_TEST_DATA_DIR) + "/page_text.txt"));
}

// A result from outside whose word chain comes back on itself.
class LoopingResult : public ocr::BasicOCRResult {
 public:
  // The stored links stay a plain chain from word 0 to word 1; only this getter leads from 1 back
  // to 0, so the walk meets the loop through the virtual call.
  int32_t get_next_word(int32_t word) const override { return word == 1 ? 0 : BasicOCRResult::get_next_word(word); }
};

TEST(TextDumpTest, ALoopingChainEndsTheWalk) {
  LoopingResult r;
  ocr::BasicBlob a, c;
  a.value = u"a";
  c.value = u"c";
  r.blobs().add(a);
  r.blobs().add(c);
  r.words().add(ocr::BasicWord(1, 0, -1, 0, 0, Box{}, false));
  r.words().add(ocr::BasicWord(-1, 1, -1, 0, 0, Box{}, false));
  r.lines().add(ocr::BasicLine(-1, 0, 0, Box{}, false, false, nullptr));
  // Each word is written once, and the walk stops when word 0 comes up again.
  EXPECT_EQ(ocr::get_line_text(r, 0), u"a c");
}

}  // namespace
