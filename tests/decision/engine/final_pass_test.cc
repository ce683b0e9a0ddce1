// The final pass: the drop-capital join, the Korean line ends against a word
// list, the look-alike kana and kanji correction, and which steps the
// recognizer's languages select.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "decision/engine/look_alike.h"
#include "language_models/lexicon/lexicon.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/engine_parts.h"
#include "tools/language_data/language_data_writers.h"

namespace {

using decision_fixtures::add_zone;
using decision_fixtures::line_words;
using decision_fixtures::plain_word;
using decision_fixtures::word;
using decision_fixtures::word_text;
using ocr::BasicOCRResult;
using ocr::DecisionEngine;

// A recognizer of the given languages, in order.
class LanguagesRecognizer : public engine_parts::FakeRecognizer {
 public:
  explicit LanguagesRecognizer(std::vector<int32_t> languages) : languages(std::move(languages)) {}
  int get_nb_languages() const override { return static_cast<int>(languages.size()); }
  int32_t get_nth_language(int n) const override { return languages.at(static_cast<size_t>(n)); }
  std::vector<int32_t> languages;
};

std::shared_ptr<ocr::Lexicon> lexicon_of(std::vector<std::u16string> words) {
  auto lexicon = std::make_shared<ocr::Lexicon>();
  language_data::fill_table(lexicon->wordsMap_, std::move(words), 5);
  return lexicon;
}

void set_word_box(BasicOCRResult& result, int32_t word, const Box& box) { result.words()[word].coordinates = box; }

// --- drop capitals ---

TEST(DropCapitals, AFlaggedLineTakesInTheNextLine) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"A")}, {plain_word(u"bc"), plain_word(u"de")}, {plain_word(u"fg")}});
  result.lines()[lines[0]].segmented_line_flag = true;
  set_word_box(result, result.get_first_word(lines[0]), Box{40, 80, 0, 0});
  const int32_t second_first = result.get_first_word(lines[1]);
  set_word_box(result, second_first, Box{90, 40, 50, 0});
  set_word_box(result, result.get_next_word(second_first), Box{140, 40, 100, 0});
  DecisionEngine engine;
  engine.join_drop_capital_lines(result);

  EXPECT_EQ(result.get_next_line(lines[0]), lines[2]);
  EXPECT_EQ(line_words(result, lines[0]), u"Abc|de");
  const int32_t joined = result.get_first_word(lines[0]);
  EXPECT_TRUE(result.is_blob_dropcap(result.get_first_blob(joined)));
  EXPECT_FALSE(result.is_blob_dropcap(result.get_next_blob(result.get_first_blob(joined))));
  const Box box = result.get_line_box(lines[0]);
  EXPECT_EQ(box.x_max, 140);
  EXPECT_EQ(box.y_max, 80);
  EXPECT_EQ(line_words(result, lines[2]), u"fg");
}

TEST(DropCapitals, TheLastLineAndLinesWithoutWordsAreNotJoined) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"ab")}, {plain_word(u"C")}});
  result.lines()[lines[1]].segmented_line_flag = true;  // last of its zone
  const int32_t empty = result.lines().add(ocr::BasicLine());
  result.set_next_line(lines[1], empty);
  const int32_t after = result.lines().add(ocr::BasicLine());
  result.set_next_line(empty, after);
  result.lines()[empty].segmented_line_flag = true;  // a flagged line without words
  DecisionEngine engine;
  engine.join_drop_capital_lines(result);
  // "C" is now followed by a line without words, which it does not absorb;
  // the empty flagged line has nothing to join.
  EXPECT_EQ(result.get_next_line(lines[0]), lines[1]);
  EXPECT_EQ(result.get_next_line(lines[1]), empty);
  EXPECT_EQ(result.get_next_line(empty), after);
  EXPECT_EQ(line_words(result, lines[1]), u"C");
  EXPECT_FALSE(result.is_blob_dropcap(result.get_first_blob(result.get_first_word(lines[1]))));
}

// --- Korean line ends ---

TEST(KoreanLineEnds, JoinedHalvesAreLookedUpExactly) {
  DecisionEngine engine;
  EXPECT_FALSE(engine.is_korean_word_across_lines(u"대한", u"민국"));  // no list
  engine.set_lexicon(lexicon_of({u"대한민국", u"학교에서요"}));
  struct Case {
    std::u16string a, b;
    bool joined;
  };
  for (const Case& c : std::vector<Case>{
           {u"대한", u"민국", true},
           {u"x대한", u"민국.", true},   // only the Hangul edges count
           {u"대한", u"민", false},      // a prefix of a word is no word
           {u"학교", u"에서", false},    // nor is the start of a longer one
           {u"대한1", u"민국", false},   // a digit at the end of the line
           {u"대한", u"abc", false},     // Latin at the start of the next
           {u"", u"민국", false},
           {u"대한", u"", false},
       }) {
    EXPECT_EQ(engine.is_korean_word_across_lines(c.a, c.b), c.joined)
        << common::encode_utf8(c.a) << " / " << common::encode_utf8(c.b);
  }
}

TEST(KoreanLineEnds, EveryLineButTheLastOfItsZoneIsMarked) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"우리"), plain_word(u"대한")}, {plain_word(u"민국"), plain_word(u"만세")},
                                       {plain_word(u"끝")}});
  result.lines()[lines[1]].last_character_terminates_a_word = true;  // to be cleared
  result.lines()[lines[2]].last_character_terminates_a_word = true;  // the last keeps it
  DecisionEngine engine;
  engine.set_lexicon(lexicon_of({u"대한민국"}));
  engine.mark_korean_line_ends(result);
  EXPECT_TRUE(result.get_last_character_terminates_a_word(lines[0]));
  EXPECT_FALSE(result.get_last_character_terminates_a_word(lines[1]));
  EXPECT_TRUE(result.get_last_character_terminates_a_word(lines[2]));
}

// --- language steps of the pass ---

struct LanguageCase {
  std::vector<int32_t> languages;
  bool korean_step;
  bool look_alike_step;
};

class FinalPassLanguages : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(FinalPassLanguages, TheRecognizerLanguagesChooseTheSteps) {
  const LanguageCase& c = GetParam();
  BasicOCRResult result;
  // Korean: the two halves make a listed word. Japanese: the kanji for
  // two between katakana, with the katakana NI as an alternate.
  const auto lines = add_zone(result, {{plain_word(u"대한")}, {plain_word(u"민국")},
                                       {word({u"ソ", u"\u4E8C\u30CB", u"ー"}, {{0.9}, {0.6, 0.4}, {0.9}})}});
  const int32_t middle = result.get_next_blob(result.get_first_blob(result.get_first_word(lines[2])));
  result.set_blob_global_proba(middle, 0.6);
  result.set_blob_global_proba(result.get_next_alternate_blob(middle), 0.4);
  DecisionEngine engine;
  engine.components().recognizer = std::make_shared<LanguagesRecognizer>(c.languages);
  engine.set_lexicon(lexicon_of({u"대한민국"}));
  engine.final_pass(result, 2);
  EXPECT_EQ(result.get_last_character_terminates_a_word(lines[0]), c.korean_step);
  EXPECT_EQ(word_text(result, result.get_first_word(lines[2])), c.look_alike_step ? u"ソニー" : u"ソ\u4E8Cー");
}

INSTANTIATE_TEST_SUITE_P(Languages, FinalPassLanguages,
                         ::testing::Values(LanguageCase{{common::JAPANESE}, false, true},
                                           LanguageCase{{common::ENGLISH, common::KOREAN}, true, false},
                                           LanguageCase{{common::KOREAN, common::JAPANESE}, true, false},
                                           LanguageCase{{common::JAPANESE, common::KOREAN}, true, true}));

TEST(FinalPass, WithoutAWordListTheKoreanStepIsSkipped) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"대한")}, {plain_word(u"민국")}});
  result.lines()[lines[0]].last_character_terminates_a_word = true;
  DecisionEngine engine;
  engine.components().recognizer = std::make_shared<LanguagesRecognizer>(std::vector<int32_t>{common::KOREAN});
  engine.final_pass(result, 2);
  EXPECT_TRUE(result.get_last_character_terminates_a_word(lines[0]));
}

TEST(FinalPass, ARecognizerWithoutAPageLanguageIsRefused) {
  BasicOCRResult result;
  add_zone(result, {{plain_word(u"ab")}});
  DecisionEngine engine;
  engine.components().recognizer = std::make_shared<LanguagesRecognizer>(std::vector<int32_t>{common::ENGLISH});
  try {
    engine.final_pass(result, 2);
    ADD_FAILURE() << "no exception";
  } catch (const std::string& text) {
    EXPECT_EQ(text, DecisionEngine::kNoPageLanguage);
  }
}

// --- look-alike correction ---

// One word of three blobs p c n; c's alternates follow it with decreasing
// global probabilities. Returns the middle blob.
int32_t three_blob_word(BasicOCRResult& result, char16_t p, const std::u16string& middle, char16_t n) {
  std::vector<double> probas;
  for (size_t i = 0; i < middle.size(); ++i) probas.push_back(0.6 - 0.1 * static_cast<double>(i));
  const auto lines = add_zone(result, {{word({std::u16string(1, p), middle, std::u16string(1, n)}, {{0.9}, probas, {0.9}})}});
  const int32_t w = result.get_first_word(lines[0]);
  const int32_t blob = result.get_next_blob(result.get_first_blob(w));
  int32_t b = blob;
  for (double proba : probas) {
    result.set_blob_global_proba(b, proba);
    b = result.get_next_alternate_blob(b);
  }
  return w;
}

std::u16string corrected(char16_t p, const std::u16string& middle, char16_t n) {
  BasicOCRResult result;
  const int32_t w = three_blob_word(result, p, middle, n);
  ocr::correct_look_alike_characters(result);
  return word_text(result, w);
}

TEST(LookAlike, TheNeighboursChooseBetweenThePairs) {
  struct Case {
    char16_t p;
    std::u16string middle;  // the chosen value, then its alternates
    char16_t n;
    std::u16string expected;
  };
  for (const Case& c : std::vector<Case>{
           {u'ソ', u"\u4E8C\u30CB", u'ー', u"ソニー"},   // kanji two between katakana
           {u'ソ', u"\u4E8C\u4E09", u'ー', u"ソ\u4E8Cー"},  // without NI among the alternates
           {u'3', u"\u30AB\u529B", u'月', u"3カ月"},     // KA after a digit stays
           {u'3', u"\u529B\u30AB", u'月', u"3カ月"},     // power after a digit becomes KA
           {u'日', u"\u30C8\u535C", u'本', u"日\u535C本"},  // katakana TO between kanji
           {u'日', u"\u30C8\u535C", u'ー', u"日トー"},     // before a long-vowel bar it stays
           {u'あ', u"\u308A\u30EA", u'ア', u"あリア"},     // hiragana RI before katakana
           {u'日', u"\u5DE5\u30A8", u'本', u"日\u5DE5本"},  // nothing to change
       }) {
    EXPECT_EQ(corrected(c.p, c.middle, c.n), c.expected) << common::encode_utf8(c.middle);
  }
}

TEST(LookAlike, ProbabilitiesAreExchangedTheAlternateRoundedToFloat) {
  BasicOCRResult result;
  const int32_t w = three_blob_word(result, u'ソ', u"\u4E8C\u30CB", u'ー');
  const int32_t two = result.get_next_blob(result.get_first_blob(w));
  const int32_t ni = result.get_next_alternate_blob(two);
  result.set_blob_global_proba(two, 0.7);
  result.set_blob_global_proba(ni, 0.1);
  EXPECT_TRUE(ocr::correct_look_alike_blob(result, result.get_first_blob(w), two));
  EXPECT_EQ(result.get_blob_global_proba(ni), 0.7);
  EXPECT_EQ(result.get_blob_global_proba(two), static_cast<double>(0.1f));
  EXPECT_EQ(result.get_blob_value(two), u"\u4E8C");  // values are never rewritten
}

TEST(LookAlike, EdgesShortWordsAndLongValuesAreLeftAlone) {
  BasicOCRResult result;
  const int32_t w = three_blob_word(result, u'ソ', u"\u4E8C\u30CB", u'ー');
  const int32_t first = result.get_first_blob(w);
  const int32_t two = result.get_next_blob(first);
  const int32_t last = result.get_next_blob(two);
  EXPECT_FALSE(ocr::correct_look_alike_blob(result, -1, first));  // first blob of a word
  EXPECT_FALSE(ocr::correct_look_alike_blob(result, two, last));  // last blob of a word
  result.blobs()[first].value = u"ソソ";  // a neighbour of two code units
  EXPECT_FALSE(ocr::correct_look_alike_blob(result, first, two));
  ocr::correct_look_alike_characters(result);
  EXPECT_EQ(word_text(result, w), u"ソソ\u4E8Cー");

  BasicOCRResult pair;
  const auto lines = add_zone(pair, {{word({u"ソ", u"\u4E8C\u30CB"}, {{0.9}, {0.6, 0.4}})}});
  ocr::correct_look_alike_characters(pair);
  EXPECT_EQ(word_text(pair, pair.get_first_word(lines[0])), u"ソ\u4E8C");
}

}  // namespace
