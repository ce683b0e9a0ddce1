// The statistics behind the generated tables, checked against counts done
// by hand on small texts, and the text extraction of each kind of source.
#include <gtest/gtest.h>

#include "tools/language_data/text_statistics.h"

namespace language_data {
namespace {

TEST(TextStatistics, TablesFromCountsByHand) {
  TextStatistics s;
  // Pairs: ab ab ba (space transparent), then the line break ends the chain.
  s.add_text(u"ab ab\n\uFF21\uFF22");  // full-width AB counts as AB
  s.add_text(u"ab");
  ASSERT_EQ(s.character_count(), 8);
  ASSERT_EQ(s.pair_count(), 5);  // ab, ba, ab, AB, ab
  const ocr::Bigrams b = s.build_bigrams(1);
  EXPECT_TRUE(b.skipSpaces_);
  EXPECT_EQ(b.totalNbBigrams_, 5);
  EXPECT_FLOAT_EQ(b.monogram_probability(u'a'), 3.0f / 8);
  EXPECT_FLOAT_EQ(b.monogram_probability(u'A'), 1.0f / 8);
  EXPECT_EQ(b.monogram_probability(0xFF21), 0.0f);
  // Conditional on the earlier character: a is followed by b 3 times of 3.
  EXPECT_FLOAT_EQ(b.bigram_probability(u'a', u'b', 2), 1.0f);
  EXPECT_FLOAT_EQ(b.bigram_probability(u'b', u'a', 2), 1.0f);
  EXPECT_FLOAT_EQ(b.bigram_probability(0xFF21, 0xFF22, 2), 1.0f);
  EXPECT_FLOAT_EQ(b.minimumRelativeProbability_, 1.0f);
  // b then A never happened: the monogram product, capped.
  EXPECT_FLOAT_EQ(b.bigram_probability(u'b', u'A', 2), 3.0f / 8 * 1.0f / 8);

  const ocr::Bigrams frequent = s.build_bigrams(2);
  EXPECT_EQ(frequent.bigramsMap_.size(), 1u);  // ab alone was seen twice or more
  EXPECT_FLOAT_EQ(frequent.averageProba, 1.0f);
}

TEST(TextStatistics, ConditionalValues) {
  TextStatistics s;
  s.add_text(u"xaxaxb");
  const ocr::Bigrams b = s.build_bigrams(1);
  EXPECT_FLOAT_EQ(b.bigram_probability(u'x', u'a', 2), 2.0f / 3);
  EXPECT_FLOAT_EQ(b.bigram_probability(u'x', u'b', 2), 1.0f / 3);
  EXPECT_FLOAT_EQ(b.minimumRelativeProbability_, 1.0f / 3);
  EXPECT_FLOAT_EQ(b.averageProba, (2.0f / 3 + 1.0f / 3 + 1.0f) / 3);
}

TEST(TextStatistics, RareFirstCharactersGiveNoPairs) {
  TextStatistics s;
  s.add_text(u"xaxaxb");  // x starts three pairs, a two
  s.add_text(u"yb");
  s.add_text(u"yb");  // y starts two, both before b
  const ocr::Bigrams b = s.build_bigrams(1, 3);
  EXPECT_FLOAT_EQ(b.bigram_probability(u'x', u'a', 2), 2.0f / 3);
  EXPECT_FLOAT_EQ(b.bigram_probability(u'x', u'b', 2), 1.0f / 3);
  EXPECT_EQ(b.bigramsMap_.size(), 2u);
  EXPECT_FLOAT_EQ(b.minimumRelativeProbability_, 1.0f / 3);
  // y b is left to the monograms, as a pair never seen.
  EXPECT_FLOAT_EQ(b.bigram_probability(u'y', u'b', 2), 0.2f * 0.3f);
  EXPECT_FLOAT_EQ(s.build_bigrams(1, 2).bigram_probability(u'y', u'b', 2), 1.0f);
}

TEST(TextStatistics, KoreanWordsAreHangulRuns) {
  TextStatistics s;
  s.add_text(u"학교에 갑니다. 학교에서 (학교에) abc학교에");
  const ocr::Lexicon twice = s.build_lexicon(2);
  EXPECT_TRUE(twice.contains(u"학교에"));
  EXPECT_FALSE(twice.contains(u"학교에서"));
  const ocr::Lexicon once = s.build_lexicon(1);
  EXPECT_TRUE(once.contains(u"학교에서"));
  EXPECT_TRUE(once.contains(u"갑니다"));
  EXPECT_FALSE(once.contains(u"abc학교에"));
  EXPECT_EQ(once.wordsMap_.size(), 3u);
}

TEST(TextStatistics, EmptyInputGivesEmptyTables) {
  const TextStatistics s;
  const ocr::Bigrams b = s.build_bigrams(1);
  EXPECT_TRUE(b.monogramsMap_.empty());
  EXPECT_EQ(b.monogramsMap_.sizePointersArray_, 0);
  EXPECT_EQ(b.bigram_probability(u'a', u'b', 2), 0.0f);
  EXPECT_FALSE(s.build_lexicon(1).contains(u""));
}

TEST(TextExtraction, RoffHtmlAndCatalogues) {
  struct Case {
    std::string in, out;
  };
  const Case roff[] = {
      {".TH LS 1\n", "LS 1\n"},
      {".\\\" a comment\ntext\n", "text\n"},
      {"\\fB\\-a\\fR, \\f(CW\\-\\-all\\fP\n", "-a, --all\n"},
      {"\\(em \\s+2big\\s0 \\&.\n", " big .\n"},
      {".B \"一覧\"\n", "一覧\n"},
  };
  for (const Case& c : roff) EXPECT_EQ(strip_roff(c.in), c.out) << c.in;
  EXPECT_EQ(strip_html("<p>中&amp;文<script>x<y</script>&#x4E00;&lt;</p>"), " 中&文  一< ");

  // A little-endian catalogue of two entries: the header and one translation.
  std::string mo(28, '\0');
  const auto put = [&mo](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) mo[at + i] = static_cast<char>(v >> (8 * i));
  };
  const std::string header = "Project-Id-Version: x\n";
  const std::string translation("파일\0파일들", sizeof("파일\0파일들") - 1);
  put(0, 0x950412DE);
  put(8, 2);
  put(16, 28);
  mo.resize(44);
  put(28, static_cast<uint32_t>(header.size()));
  put(32, 44);
  put(36, static_cast<uint32_t>(translation.size()));
  put(40, static_cast<uint32_t>(44 + header.size()));
  mo += header + translation;
  EXPECT_EQ(mo_translations(mo), "파일\n파일들\n");
  EXPECT_EQ(mo_translations(mo.substr(0, 40)), "");  // entries past the end are not read
  EXPECT_EQ(mo_translations("not a catalogue"), "");

  EXPECT_EQ(decode_lenient("a\xFF" "b"), u"a\nb");
  EXPECT_EQ(bucket_count_for(0), 1);
  EXPECT_EQ(bucket_count_for(8), 11);
  EXPECT_EQ(bucket_count_for(13), 13);
}

}  // namespace
}  // namespace language_data
