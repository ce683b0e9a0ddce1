// The conversion of the outside engine's output buffer: the worked example,
// the structure of lines, words and alternate chains, the probability rules
// as a table of candidate lists, code conversion by language, the filters,
// and buffers whose counts lead past their end.
#include "adapters/corvane/corvane_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/adapters/corvane/output_buffer.h"

namespace {

using corvane_test::Entry;
using corvane_test::OutputBuffer;
using ocr::LogisticFunction;
using ocr::OCRResultFromCorvane;

// Codes of three ideographs, valid under JAPANESE, the default language in Settings.
constexpr uint16_t kA = 0x3021;  // U+4E9C
constexpr uint16_t kB = 0x3022;  // U+5516
constexpr uint16_t kC = 0x3023;  // U+5A03

// The defaults a test starts from before changing the one setting it is about. A logistic function
// {a, b} gives 1 / (exp(a * x + b) + 1), so {0, 0} is 0.5 for whatever distance.
struct Settings {
  common::LanguageTag language = common::JAPANESE;
  LogisticFunction first{0, 0};
  LogisticFunction penalty{0, 0};
  CharacterSet charset{true};
  int32_t direction = 2;
  bool skip_latin = false;
};

// The length is passed in 32-bit words. Callers pass the temporary from build() and read the
// result after it is gone, so the conversion must copy what it needs from the buffer.
OCRResultFromCorvane convert(const std::vector<uint32_t>& buffer, const Settings& s = Settings()) {
  return OCRResultFromCorvane(buffer.data(), buffer.size(), s.language, s.first, s.penalty, s.charset, s.direction,
                              s.skip_latin);
}

// The blobs of one character's alternate chain, head first.
std::vector<ocr::BasicBlob> chain(const OCRResultFromCorvane& r, int32_t head) {
  std::vector<ocr::BasicBlob> out;
  // Alternates are linked through first_alternate, from one blob to the next lower candidate; a
  // negative index ends the chain.
  for (int32_t b = head; b >= 0; b = r.blobs()[b].first_alternate) out.push_back(r.blobs()[b]);
  return out;
}

// Walks from the first zone to the head of the first character. It needs a buffer with at least
// one line, because without lines there is no zone to start from.
int32_t first_blob(const OCRResultFromCorvane& r) {
  const int32_t line = r.get_first_line(r.get_first_text_zone(0));
  return r.get_first_blob(r.get_first_word(line));
}

TEST(CorvaneResult, TheWorkedExample) {
  OutputBuffer out(2);
  out.add_line({Entry{5, 7, 20, 30, {{kA, 9000}, {kB, 8950}}}});
  const OCRResultFromCorvane r = convert(out.build());
  EXPECT_EQ(r.get_class_name(), "OCRResultFromCorvane");
  ASSERT_EQ(r.get_nb_zones(), 1);
  const int32_t zone = r.get_first_text_zone(0);
  EXPECT_EQ(r.zones()[zone].text_direction, 2);
  EXPECT_EQ(r.zones()[zone].coordinates, (Box{0, 0, 0, 0}));
  const std::vector<ocr::BasicBlob> c = chain(r, first_blob(r));
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[0].value, u"\u4E9C");
  EXPECT_NEAR(c[0].local_proba, 0.1, 1e-12);
  EXPECT_EQ(c[0].global_proba, 1.0);
  EXPECT_TRUE(c[0].engine_flag);
  // The distance is 10000 minus the library's score, so 9000 gives 1000 and the alternate's 8950
  // gives 1050.
  EXPECT_EQ(c[0].distance_to_model, 1000.0);
  // The entry holds left, top, width and height, while the box is right, bottom, left, top: 5 + 20
  // = 25 and 7 + 30 = 37.
  EXPECT_EQ(c[0].coordinates, (Box{25, 37, 5, 7}));
  EXPECT_EQ(c[0].font_size, 120);
  EXPECT_EQ(c[0].aux_size, 100);
  // The pixel count is the area of the box, 20 * 30, and not a count of ink.
  EXPECT_EQ(c[0].nb_pixels, 600);
  EXPECT_EQ(c[0].engine_kind, ocr::kEngineCorvane);
  EXPECT_EQ(c[1].value, u"\u5516");
  EXPECT_EQ(c[1].local_proba, 0.0);
  EXPECT_EQ(c[1].global_proba, 0.0);
  EXPECT_FALSE(c[1].engine_flag);
  EXPECT_EQ(c[1].distance_to_model, 1050.0);
  EXPECT_EQ(c[1].coordinates, c[0].coordinates);
}

TEST(CorvaneResult, LinesWordsAndChainsAreLinked) {
  OutputBuffer out(2);
  out.add_line({Entry{0, 0, 10, 12, {{kA, 9000}, {kB, 8000}}}, Entry{12, 2, 10, 12, {{kC, 9000}}}});
  out.add_line({Entry{0, 30, 10, 10, {{kB, 9000}}}});
  const OCRResultFromCorvane r = convert(out.build());
  const int32_t line0 = r.get_first_line(r.get_first_text_zone(0));
  const int32_t line1 = r.get_next_line(line0);
  ASSERT_GE(line1, 0);
  EXPECT_EQ(r.get_next_line(line1), -1);
  EXPECT_EQ(r.lines()[line0].next_line_in_page, line1);
  // The line's box is the union of its characters: the second one ends at 12 + 10 = 22 and 2 + 12
  // = 14, and the first one starts at 0, 0.
  EXPECT_EQ(r.get_line_box(line0), (Box{22, 14, 0, 0}));
  const int32_t word0 = r.get_first_word(line0);
  EXPECT_EQ(r.get_word_box(word0), (Box{22, 14, 0, 0}));
  // The characters of a line form a single word, so there is no next one.
  EXPECT_EQ(r.get_next_word(word0), -1);
  // Every alternate of the first character leads to the second's head.
  const std::vector<ocr::BasicBlob> first = chain(r, r.get_first_blob(word0));
  ASSERT_EQ(first.size(), 2u);
  // Alternates share their successor, so a walk along the text can leave the first character from
  // either of its candidates.
  EXPECT_EQ(first[0].next_blob, first[1].next_blob);
  EXPECT_EQ(r.blobs()[first[0].next_blob].value, u"\u5A03");
  EXPECT_EQ(r.blobs()[first[0].next_blob].next_blob, -1);
}

TEST(CorvaneResult, EmptyPartsAndEmptyBlobs) {
  {
    OutputBuffer out(2);
    const OCRResultFromCorvane r = convert(out.build());
    EXPECT_EQ(r.get_nb_zones(), 0) << "no line, no zone";
    EXPECT_EQ(r.get_first_text_zone(0), -1);
  }
  {
    OutputBuffer out(2);
    out.add_line({});
    const OCRResultFromCorvane r = convert(out.build());
    const int32_t line = r.get_first_line(r.get_first_text_zone(0));
    // A line without characters still gets its zone, line and word; only the blob is missing, and
    // the box stays zero.
    EXPECT_EQ(r.get_first_blob(r.get_first_word(line)), -1);
    EXPECT_EQ(r.get_line_box(line), (Box{0, 0, 0, 0}));
  }
  for (const uint16_t slots : {uint16_t{0}, uint16_t{3}}) {
    SCOPED_TRACE(slots);
    OutputBuffer out(slots);
    out.add_line({Entry{1, 2, 4, 5, {}}});  // no slots, or only empty ones
    const OCRResultFromCorvane r = convert(out.build());
    const std::vector<ocr::BasicBlob> c = chain(r, first_blob(r));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_TRUE(c[0].value.empty());
    // An empty blob counts as score 0, hence the full distance of 10000. It keeps its place and
    // its area of 4 * 5 = 20 pixels, so the character's position is not lost.
    EXPECT_EQ(c[0].distance_to_model, 10000.0);
    EXPECT_EQ(c[0].local_proba, 0.0);
    EXPECT_EQ(c[0].font_size, 0);
    EXPECT_EQ(c[0].nb_pixels, 20);
    EXPECT_EQ(c[0].coordinates, (Box{5, 7, 1, 2}));
    EXPECT_FALSE(c[0].engine_flag);
  }
}

// The head's probability under a sure first fit (p starts near 1).
struct ProbaCase {
  const char* what;
  std::vector<std::pair<uint16_t, uint16_t>> candidates;
  double head_proba;
};

TEST(CorvaneResult, TheAdjustmentPassAsATable) {
  // The value is computed and not written as 1, because exp(-20) is about 2e-9 and the comparison
  // below allows only 1e-9.
  const double sure = 1.0 / (std::exp(-20.0) + 1.0);
  // A second candidate costs the head 0.1 for each threshold it has come within: one at 350
  // behind, three at 150. A third at 140 behind crosses no new threshold, so the loss stays at
  // 0.3. With a second only 10 behind, the head is cut to 0.82 and the pass stops; the third at
  // 350 would otherwise have taken it to 0.72.
  const std::vector<ProbaCase> cases = {
      {"alone", {{kA, 9000}}, sure},
      {"a second 350 behind takes one step", {{kA, 9000}, {kB, 8650}}, sure - 0.1},
      {"a second 150 behind takes three", {{kA, 9000}, {kB, 8850}}, sure - 0.3},
      {"each threshold counts once", {{kA, 9000}, {kB, 8850}, {kC, 8860}}, sure - 0.3},
      {"a close second caps and ends the pass", {{kA, 9000}, {kB, 8990}, {kC, 8650}}, 0.82},
      {"a full-width digit first caps", {{0x2330, 9000}}, 0.2},
      {"a punctuation mark caps", {{0x2122, 9000}}, 0.82},
  };
  for (const ProbaCase& c : cases) {
    SCOPED_TRACE(c.what);
    OutputBuffer out(3);
    out.add_line({Entry{0, 0, 10, 10, c.candidates}});
    Settings s;
    // With a slope of 0 the first fit does not depend on the distance, so the results differ only
    // through the rules under test.
    s.first = LogisticFunction{0, -20};
    s.penalty = LogisticFunction{1, 0};
    const OCRResultFromCorvane r = convert(out.build(), s);
    EXPECT_NEAR(r.blobs()[first_blob(r)].local_proba, c.head_proba, 1e-9);
  }
}

TEST(CorvaneResult, CodesConvertByLanguage) {
  // The same code gives another character in another language, as 0xB0A1 does. The full-width
  // digit 0x2330 becomes a plain 0. A language without a table gives a string of one null
  // character, which has length 1 and so must be built by count and not from a literal.
  struct Case {
    common::LanguageTag language;
    uint16_t code;
    std::u16string value;
  } cases[] = {
      {common::JAPANESE, 0x2321, u"\u2160"}, {common::JAPANESE, 0x2750, u"\u246E"},
      {common::JAPANESE, 0x2330, u"0"},      {common::JAPANESE, kA, u"\u4E9C"},
      {common::KOREAN, 0xB0A1, u"\uAC00"},   {common::SCHINESE, 0xB0A1, u"\u554A"},
      {common::TCHINESE, 0xA440, u"\u4E00"}, {common::ENGLISH, kA, std::u16string(1, u'\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    OutputBuffer out(1);
    out.add_line({Entry{0, 0, 10, 10, {{c.code, 9000}}}});
    Settings s;
    s.language = c.language;
    const OCRResultFromCorvane r = convert(out.build(), s);
    EXPECT_EQ(r.blobs()[first_blob(r)].value, c.value);
  }
  OutputBuffer out(1);
  // The first byte 0x01 belongs to no page of the table. Such a code must stop the conversion with
  // a text, unlike a language without a table, which passes.
  out.add_line({Entry{0, 0, 10, 10, {{0x0121, 9000}}}});
  try {
    convert(out.build());
    ADD_FAILURE() << "a code of no table page converts";
  } catch (const std::string& e) {
    EXPECT_EQ(e.rfind("error caracter conversion from JIS to unicode failed", 0), 0u) << e;
  }
}

TEST(CorvaneResult, LatinFilterPunctuationAndTheCharacterSet) {
  {
    OutputBuffer out(3);
    // The Latin letter stands between two ideographs, so its removal has to join the chain again
    // around the gap.
    out.add_line({Entry{0, 0, 10, 10, {{kA, 9000}, {0x2341, 8800}, {kB, 8500}}}});
    Settings s;
    s.skip_latin = true;
    const OCRResultFromCorvane r = convert(out.build(), s);
    const std::vector<ocr::BasicBlob> kept = chain(r, first_blob(r));
    ASSERT_EQ(kept.size(), 2u) << "the full-width A gives no blob";
    EXPECT_EQ(kept[0].value, u"\u4E9C");
    EXPECT_EQ(kept[1].value, u"\u5516");
  }
  // Direction 1 marks both punctuation marks as rotated, direction 2 leaves them upright; the text
  // itself is the same in both.
  for (const int32_t direction : {1, 2}) {
    OutputBuffer out(2);
    out.add_line({Entry{0, 0, 10, 10, {{0x214B, 9000}, {0x2122, 8000}}}});  // U+FF09, U+3001
    Settings s;
    s.direction = direction;
    const OCRResultFromCorvane r = convert(out.build(), s);
    const std::vector<ocr::BasicBlob> c = chain(r, first_blob(r));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].value, u"\uFF09") << "a full-width mark stays full-width";
    EXPECT_EQ(c[1].value, u"\u3001");
    EXPECT_EQ(c[0].is_rotated, direction == 1);
    EXPECT_EQ(c[1].is_rotated, direction == 1);
  }
  {
    OutputBuffer out(2);
    out.add_line({Entry{0, 0, 10, 10, {{kA, 9000}, {kB, 8000}}}});
    Settings s;
    // The set allows only the second candidate, so U+5516 becomes the head of the chain.
    s.charset = CharacterSet(u"\u5516", false);
    const OCRResultFromCorvane r = convert(out.build(), s);
    const std::vector<ocr::BasicBlob> c = chain(r, first_blob(r));
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].value, u"\u5516");
    // Moving up does not turn it into a first candidate: the global probability stays 0, as for
    // the second rank in the worked example, and is not raised to 1.
    EXPECT_EQ(c[0].global_proba, 0.0) << "the blob keeps its rank's fields";
  }
}

TEST(CorvaneResult, CountsThatLeadPastTheBufferAreRefused) {
  OutputBuffer fits(8, 64);  // 256 bytes: header, one line record, one entry of 56 bytes
  fits.add_line({Entry{0, 0, 10, 10, {{kA, 9000}}}});
  EXPECT_NO_THROW(convert(fits.build()));
  // A value of -1 marks a count that the case leaves alone. Four entries of 56 bytes take 224 of
  // the 256 bytes, and the header and the line record do not fit into the other 32. Five words are
  // 20 bytes, less than the header alone.
  const struct {
    const char* what;
    int lines;
    int entries;
    uint16_t slots;
    size_t words;
  } cases[] = {
      {"line records past the end", 20, -1, 8, 64},
      {"entries past the end", -1, 4, 8, 64},
      {"slots past the end", -1, -1, 60000, 64},
      {"no room for the header", -1, -1, 8, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OutputBuffer out(c.slots, c.words);
    out.add_line({Entry{0, 0, 10, 10, {{kA, 9000}}}});
    try {
      convert(out.build(c.lines, c.entries));
      ADD_FAILURE() << "read past the buffer";
    } catch (const std::string& e) {
      // The four cases give the same fixed text, so a failure for some other reason, such as a
      // code that does not convert, would not pass here.
      EXPECT_EQ(e, OCRResultFromCorvane::kOverflowText);
    }
  }
}

}  // namespace
