// The tables that the build generates from the packages' text: both forms
// hold the same content and answer like the languages they were drawn from.
// Skipped when the build had no source text to generate them from.
#include <gtest/gtest.h>

#include <filesystem>

#include "language_models/bigrams/bigrams.h"
#include "language_models/lexicon/lexicon.h"

namespace language_models_test {
namespace {

const std::filesystem::path kDataDir = std::filesystem::path(ASIAN_BINARY_DIR) / "data" / "language_models";

TEST(GeneratedData, BigramTablesInBothForms) {
  if (!std::filesystem::exists(kDataDir / "cjk_bigrams.bin")) GTEST_SKIP() << "no generated data";
  ocr::Bigrams bin, xml;
  ocr::load_bigrams(bin, kDataDir / "cjk_bigrams.bin");
  ocr::load_bigrams(xml, kDataDir / "cjk_bigrams.xml");
  EXPECT_EQ(bin.monogramsMap_.values, xml.monogramsMap_.values);
  EXPECT_EQ(bin.bigramsMap_.values, xml.bigramsMap_.values);
  EXPECT_EQ(bin.totalNbBigrams_, xml.totalNbBigrams_);
  EXPECT_TRUE(bin.skipSpaces_);
  // Common pairs of each language beat a pair the texts never hold.
  const float unseen = bin.bigram_probability(0x9F98, 0x9F98, 2);
  for (const char16_t* pair : {u"して", u"中国", u"입니", u"th"}) {
    EXPECT_GT(bin.bigram_probability(pair[0], pair[1], 2), unseen) << static_cast<int>(pair[0]);
  }
  EXPECT_GT(bin.monogram_probability(u'の'), bin.monogram_probability(u'ゑ'));
}

TEST(GeneratedData, KoreanWordsInBothForms) {
  if (!std::filesystem::exists(kDataDir / "korean_words.bin")) GTEST_SKIP() << "no generated data";
  ocr::Lexicon bin, xml;
  bin.load(kDataDir / "korean_words.bin");
  xml.load(kDataDir / "korean_words.xml");
  EXPECT_EQ(bin.wordsMap_.values, xml.wordsMap_.values);
  EXPECT_GT(bin.wordsMap_.size(), 1000u);
  EXPECT_TRUE(bin.contains(u"데비안"));
  EXPECT_TRUE(bin.contains(u"파일"));
  EXPECT_FALSE(bin.contains(u"ab"));
}

}  // namespace
}  // namespace language_models_test
