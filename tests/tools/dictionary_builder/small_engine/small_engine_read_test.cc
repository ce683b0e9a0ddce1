// Whole reads with the small engine the builder made, through the C
// exports only: a rendered page of each script within its character error
// rate ceiling (set above the rates measured when it was set, one set for
// the recognizer in its fitted wrapper and one for the plain recognizer),
// the same page as bilevel, grey and colour pixels and as a sub-rectangle
// of a larger page reading the same (the bilevel one within a character),
// and a read cancelled by its progress callback leaving the previous
// result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "asian_ocr.h"
#include "foundation/text/utf8.h"
#include "tests/tools/dictionary_builder/script_pages.h"
#include "tools/dictionary_builder/builder.h"

namespace {

using dictionary_builder::Script;
using script_pages::ScriptPage;

constexpr size_t kSmallInventory = 200;  // the small engine's inventory, as built by its fixture

class SmallEngineRead : public testing::Test {
 protected:
  void SetUp() override {
    if (!script_pages::fonts_available()) GTEST_SKIP() << "a page font is missing";
    const std::filesystem::path engine(ASIAN_SMALL_ENGINE);
    directory_ = engine.parent_path().string();
    open(engine.filename().string(), &engine_);
    result_ = asian_create_ocr_result();
  }
  void TearDown() override {
    if (result_ != nullptr) asian_delete_ocr_result(result_);
    if (engine_ != nullptr) asian_close(engine_);
  }

  // An engine file of the small engine's directory.
  void open(const std::string& file, EngineHandle** engine) {
    const char* dirs[] = {directory_.c_str()};
    ASSERT_EQ(asian_create_engine(engine, file.c_str(), dirs, dirs + 1, true, nullptr), ASIAN_OK)
        << asian_get_last_error(*engine);
  }

  int read(const common::BasicImage& image, const double* box = nullptr, asian_progress_callback callback = nullptr,
           void* callback_handle = nullptr, EngineHandle* engine = nullptr) {
    return asian_read(engine != nullptr ? engine : engine_, result_, const_cast<uint8_t*>(image.get_data()), image.get_width(),
                      image.get_height(), image.get_bytes_per_row(), image.get_type(), 300, 300, box, callback,
                      callback_handle, 0, 100);
  }

  // The text of the image as another engine file of the small engine's
  // directory reads it; empty, with a failure, when it does not.
  std::u16string read_text(const common::BasicImage& image, const std::string& file) {
    EngineHandle* engine = nullptr;
    open(file, &engine);
    std::u16string text;
    if (engine == nullptr) return text;
    const int code = read(image, nullptr, nullptr, nullptr, engine);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine);
    if (code == ASIAN_OK) text = script_pages::result_text(result_);
    asian_close(engine);
    return text;
  }

  // The text of the image as the engine file reads it; empty, with a
  // failure, when the read fails.
  std::u16string text_of(const common::BasicImage& image) {
    const int code = read(image);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine_);
    return code == ASIAN_OK ? script_pages::result_text(result_) : std::u16string();
  }

  std::string directory_;
  EngineHandle* engine_ = nullptr;
  ResultHandle* result_ = nullptr;
};

// The characters read otherwise than in a reference read, summed over reads.
struct Differences {
  double errors = 0.0;
  double characters = 0.0;
  void add(const std::u16string& reference, const std::u16string& text) {
    const double n = static_cast<double>(reference.size());
    errors += script_pages::character_error_rate(reference, text) * n;
    characters += n;
  }
};

// Whether the engine file's recognizer is in the fitted wrapper: its
// probabilities then tell a character from a fragment of one, which the plain
// recognizer's (about 0.95 for any reading) do not.
bool engine_is_calibrated() {
  std::ifstream in(ASIAN_SMALL_ENGINE);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.find("FittedSingleCharRecognizer2") != std::string::npos;
}

TEST_F(SmallEngineRead, EveryScriptReadsWithinItsErrorCeiling) {
  // Measured on these pages: calibrated 0.05, 0.18, 0.18, 0.16, 0.41 and
  // 0.16 in columns (Latin 0.59 without the final pass's re-reading of its
  // Latin runs by the general engine; full-width forms read for ASCII ones
  // are not re-read); plain 0.77, 0.77, 0.82, 0.52, 0.93 and 0.64, without
  // the re-reading (and on the benchmark's pages, calibrated, 0.20, 0.19,
  // 0.14, 0.30, 0.53, and 0.64 for Latin without the re-reading).
  const bool calibrated = engine_is_calibrated();
  const struct {
    Script script;
    bool vertical;
    double calibrated;
    double plain;
  } ceilings[] = {
      {Script::kSimplifiedChinese, false, 0.30, 0.90}, {Script::kTraditionalChinese, false, 0.35, 0.90},
      {Script::kJapanese, false, 0.35, 0.92},          {Script::kKorean, false, 0.40, 0.70},
      {Script::kLatin, false, 0.55, 0.98},             {Script::kJapanese, true, 0.35, 0.95},
  };
  for (const auto& c : ceilings) {
    const double ceiling = calibrated ? c.calibrated : c.plain;
    const auto font = std::find_if(script_pages::page_fonts().begin(), script_pages::page_fonts().end(),
                                   [&](const script_pages::PageFont& p) { return p.script == c.script; });
    ASSERT_NE(font, script_pages::page_fonts().end());
    const ScriptPage page = script_pages::make_page(*font, kSmallInventory, 4, 10, 11, c.vertical);
    ASSERT_EQ(read(page.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
    const std::u16string text = script_pages::result_text(result_);
    const double cer = script_pages::character_error_rate(page.truth, text);
    std::cout << dictionary_builder::script_name(c.script) << (c.vertical ? " vertical" : "") << ": CER " << cer << "\n  truth:\n"
              << common::encode_utf8(page.truth) << "  read:\n"
              << common::encode_utf8(text);
    EXPECT_LE(cer, ceiling) << dictionary_builder::script_name(c.script) << (c.vertical ? " vertical" : "")
                            << (calibrated ? " (calibrated)" : " (plain)");
  }
}

TEST_F(SmallEngineRead, EveryPixelFormatAndASubRectangleReadTheSame) {
  const ScriptPage page = script_pages::make_page(script_pages::page_fonts()[2], kSmallInventory, 3, 8, 5);
  // Grey and colour pixels of the bilevel page, so that every form holds
  // the same page and no binarisation tells them apart.
  const common::GreyLevelImage grey(page.page.binarized);
  common::BasicImage colour(grey.get_height(), grey.get_width(), common::kColourImage, 300, 300);
  for (int32_t y = 0; y < grey.get_height(); ++y) {
    for (int32_t x = 0; x < grey.get_width(); ++x) std::fill_n(colour.get_row(y) + 3 * x, 3, grey.get_row(y)[x]);
  }
  std::vector<std::u16string> texts;
  for (const common::BasicImage* image : {&page.page.binarized, static_cast<const common::BasicImage*>(&grey),
                                          static_cast<const common::BasicImage*>(&colour)}) {
    ASSERT_EQ(read(*image), ASIAN_OK) << asian_get_last_error(engine_);
    texts.push_back(script_pages::result_text(result_));
  }
  const int32_t dx = 70;
  const int32_t dy = 45;
  common::BasicImage large(grey.get_height() + 2 * dy, grey.get_width() + 2 * dx, common::kGreyImage, 300, 300);
  for (int32_t y = 0; y < large.get_height(); ++y) std::fill_n(large.get_row(y), large.get_width(), 255);
  // Ink outside the box must not reach the read.
  for (int32_t y = 5; y < 25; ++y) std::fill_n(large.get_row(y) + 5, 20, 0);
  for (int32_t y = 0; y < grey.get_height(); ++y) std::copy_n(grey.get_row(y), grey.get_width(), large.get_row(y + dy) + dx);
  const double box[4] = {static_cast<double>(dx), static_cast<double>(dx + grey.get_width()), static_cast<double>(dy),
                         static_cast<double>(dy + grey.get_height())};
  ASSERT_EQ(read(large, box), ASIAN_OK) << asian_get_last_error(engine_);
  texts.push_back(script_pages::result_text(result_));
  EXPECT_EQ(std::count(texts[1].begin(), texts[1].end(), u'\n'), 3) << common::encode_utf8(texts[1]);
  EXPECT_GE(texts[1].size(), page.truth.size() / 2) << common::encode_utf8(texts[1]);
  // A page measured askew is turned (this one measures a quarter of a
  // degree): a bilevel page by its nearest pixels, a grey or colour one with
  // interpolation before its binarisation, so the bilevel read may differ
  // from the others by a character at a near tie. The grey, colour and
  // sub-rectangle reads hold the same pixels and read the same.
  for (size_t i = 1; i < texts.size(); ++i) {
    EXPECT_EQ(common::encode_utf8(texts[i]), common::encode_utf8(texts[1])) << "read " << i;
  }
  EXPECT_LE(script_pages::character_error_rate(texts[1], texts[0]) * static_cast<double>(texts[1].size()), 1.0)
      << common::encode_utf8(texts[0]) << common::encode_utf8(texts[1]);
  // Boxes read back are in the large page's pixels.
  const int line = asian_get_first_line(result_, asian_get_first_text_zone(result_, asian_get_first_page(result_)));
  ASSERT_GE(line, 0);
  double line_box[4] = {};
  ASSERT_EQ(asian_get_bbox_line(result_, line, line_box), ASIAN_OK);
  EXPECT_GE(line_box[0], dx);
  EXPECT_GE(line_box[2], dy);
}

// Specks of dirt on the page (a dusty scan) are cleaned away before the
// read: the pages read nearly as they do clean. Specks in a zone of their
// own, past the end of a line, stay. The engine reads the specks as stops,
// dots or ideographs once its speck removal is off.
TEST_F(SmallEngineRead, SpecksOfDirtAreCleanedAwayBeforeTheRead) {
  Differences cleaned, as_is;
  for (const size_t font : {0, 2, 3}) {
    const script_pages::PageFont& page_font = script_pages::page_fonts()[font];
    const ScriptPage page = script_pages::make_page(page_font, kSmallInventory, 4, 10, 17);
    common::BasicImage dirty(page.page.grey);
    script_pages::scatter_specks(dirty, 120, 3);
    const std::u16string clean = text_of(page.page.grey);
    const std::u16string cleaned_text = text_of(dirty);
    ASSERT_EQ(asian_set_despeckle_parameters(engine_, 0, 0), ASIAN_OK) << asian_get_last_error(engine_);
    const std::u16string as_is_text = text_of(dirty);
    cleaned.add(clean, cleaned_text);
    as_is.add(clean, as_is_text);
    std::cout << dictionary_builder::script_name(page_font.script) << ", clean:\n"
              << common::encode_utf8(clean) << "cleaned of its specks:\n"
              << common::encode_utf8(cleaned_text) << "with its specks:\n"
              << common::encode_utf8(as_is_text);
    // Back to the engine file's own speck removal.
    asian_close(engine_);
    engine_ = nullptr;
    open(std::filesystem::path(ASIAN_SMALL_ENGINE).filename().string(), &engine_);
  }
  // Measured: 3 and 19 characters of 135 read otherwise than clean.
  EXPECT_LE(cleaned.errors, 0.04 * cleaned.characters);
  EXPECT_GE(as_is.errors, 3 * cleaned.errors + 0.05 * cleaned.characters);
}

// Specks scattered over the blank beside a block of short lines are no
// block of their own beside it: the page gives its lines and no more.
TEST_F(SmallEngineRead, SpecksBesideABlockMakeNoColumn) {
  const ScriptPage page = script_pages::make_page(script_pages::page_fonts()[4], kSmallInventory, 10, 20, 101);
  common::BasicImage dirty(page.page.grey);
  script_pages::scatter_specks(dirty, 300, 8);
  const std::u16string text = text_of(dirty);
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 10) << common::encode_utf8(text);
}

// A page scanned askew is turned straight before the read, and reads as
// the straight page does. Its lines are long enough that, left askew, each
// would climb or fall by more than the distance between lines.
TEST_F(SmallEngineRead, APageScannedAskewReadsAsTheStraightPage) {
  Differences askew;
  for (const size_t font : {0, 2, 3}) {
    const script_pages::PageFont& page_font = script_pages::page_fonts()[font];
    const std::u16string straight = text_of(script_pages::make_page(page_font, kSmallInventory, 3, 36, 23).page.grey);
    for (const double degrees : {-3.0, 2.5}) {
      const ScriptPage page = script_pages::make_page(page_font, kSmallInventory, 3, 36, 23, false,
                                                      "/usr/share/fonts", false, degrees);
      const std::u16string text = text_of(page.page.grey);
      askew.add(straight, text);
      std::cout << dictionary_builder::script_name(page_font.script) << " turned by " << degrees << ":\n"
                << common::encode_utf8(text);
    }
  }
  // Measured: 23 characters of 662 read otherwise than on the straight page
  // (the turn resamples the glyphs), 229 with the page left askew.
  EXPECT_LE(askew.errors, 0.06 * askew.characters);
}

// A page printed pale, every stroke 45 grey levels below the paper, reads
// as the page printed black.
TEST_F(SmallEngineRead, APalePageReadsAsTheBlackPage) {
  Differences pale;
  for (const size_t font : {0, 2, 3}) {
    const ScriptPage page = script_pages::make_page(script_pages::page_fonts()[font], kSmallInventory, 4, 10, 29);
    common::BasicImage faded(page.page.grey);
    script_pages::fade(faded, 170, 215);
    const std::u16string text = text_of(faded);
    pale.add(text_of(page.page.grey), text);
    std::cout << common::encode_utf8(text);
  }
  EXPECT_LE(pale.errors, 0.03 * pale.characters);
}

// The engine file with Korean first reads Korean punctuation as Korean text
// sets it, in ASCII after Hangul; the engine of every script, under the
// Chinese usage of its first language, reads no ASCII mark there (the full
// engine reads the full-width forms, which the small inventory lacks).
TEST_F(SmallEngineRead, TheKoreanEngineReadsAsciiPunctuationAfterHangul) {
  std::vector<char16_t> syllables = dictionary_builder::make_inventory({Script::kKorean}, kSmallInventory)
                                        .by_script[static_cast<size_t>(Script::kKorean)];
  syllables.erase(std::remove_if(syllables.begin(), syllables.end(),
                                 [](char16_t c) { return !dictionary_builder::is_hangul_syllable(c); }),
                  syllables.end());
  ASSERT_GE(syllables.size(), 28u);
  // The marks inside the lines: the small engine loses most full stops at
  // the end of a line, whatever the language.
  std::vector<std::u32string> lines;
  for (size_t l = 0; l < 4; ++l) {
    std::u32string line;
    for (size_t i = 0; i < 7; ++i) {
      line.push_back(syllables[7 * l + i]);
      if (i == 2) line += U", ";
      if (i == 4) line += U". ";
    }
    lines.push_back(line);
  }
  const ScriptPage page = script_pages::make_text_page(script_pages::page_fonts()[3], lines);
  const auto full_width_marks = [](const std::u16string& text) {
    return std::count_if(text.begin(), text.end(), [](char16_t c) { return c == u'\uFF0E' || c == u'\uFF0C'; });
  };
  const auto ascii_marks = [](const std::u16string& text) {
    return std::count_if(text.begin(), text.end(), [](char16_t c) { return c == u'.' || c == u','; });
  };
  ASSERT_EQ(ascii_marks(page.truth), 8);

  const std::u16string text = read_text(page.page.grey, dictionary_builder::language_engine_file(Script::kKorean));
  EXPECT_EQ(full_width_marks(text), 0) << common::encode_utf8(text);

  ASSERT_EQ(read(page.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
  const std::u16string every_script = script_pages::result_text(result_);
  EXPECT_EQ(ascii_marks(every_script), 0) << common::encode_utf8(every_script);
  // The small engine loses some of the small marks either way (most of the
  // full stops); the Korean engine reads as many.
  EXPECT_GE(ascii_marks(text), full_width_marks(every_script) + ascii_marks(every_script))
      << common::encode_utf8(text) << common::encode_utf8(every_script);
  EXPECT_GE(ascii_marks(text), 3) << common::encode_utf8(text);
}

// The engine file for Latin pages reads ASCII alone: no full-width form, no
// Greek or Cyrillic twin and no sign drawn like two letters, which would
// also stop the re-reading of the word by the general OCR engine; and it
// reads the Latin pages at least as well as the engine of every script. The
// lone letters of the second page are the CJK recognizer's own answers,
// since the general engine re-reads runs of two or more.
TEST_F(SmallEngineRead, TheLatinEngineReadsLatinPagesInAscii) {
  const script_pages::PageFont& font = script_pages::page_fonts()[4];
  ASSERT_EQ(font.script, Script::kLatin);
  const ScriptPage pages[] = {
      script_pages::make_text_page(font, {U"Please install all the tools.", U"Hello, call 555-0123 at ten.",
                                          U"The cell was full (see page 12)."}),
      script_pages::make_text_page(font, {U"a b c d e f g h i j k l m", U"n o p q r s t u v w x y z",
                                          U"A B C D E F G H I J K L M", U"1 2 3 4 5 6 7 8 9 0 ( ) ."}),
      script_pages::make_page(font, kSmallInventory, 4, 10, 11),
  };
  for (const ScriptPage& page : pages) {
    const std::u16string text = read_text(page.page.grey, dictionary_builder::language_engine_file(Script::kLatin));
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(read(page.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
    const std::u16string every_script = script_pages::result_text(result_);
    const double cer = script_pages::character_error_rate(page.truth, text);
    const double every_script_cer = script_pages::character_error_rate(page.truth, every_script);
    std::cout << "Latin engine: CER " << cer << ", engine of every script: " << every_script_cer << "\n  truth:\n"
              << common::encode_utf8(page.truth) << "  read:\n"
              << common::encode_utf8(text) << "  every script:\n"
              << common::encode_utf8(every_script);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u'\n' || (c >= 0x21 && c <= 0x7E); }))
        << common::encode_utf8(text);
    EXPECT_LE(cer, every_script_cer);
  }
}

// A sign drawn like two Latin letters (㏄ for cc): an engine that reads it
// takes it for the letters, and on a page the growing of the blob stops at
// it and never tries them alone. The engine file for Korean pages, which
// the search found it for, and the engine of every script leave it out and
// read the letters.
TEST_F(SmallEngineRead, TheEnginesReadTheLettersOfASignDrawnLikeThem) {
  const ScriptPage page = script_pages::make_text_page(script_pages::page_fonts()[3],
                                                       {U"10 cc 20 cc", U"accent accord", U"occur succeed"});
  const auto count = [](const std::u16string& text, char16_t c) { return std::count(text.begin(), text.end(), c); };
  ASSERT_EQ(read(page.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
  const std::u16string every_script = script_pages::result_text(result_);
  const std::u16string text = read_text(page.page.grey, dictionary_builder::language_engine_file(Script::kKorean));
  std::cout << "every script:\n" << common::encode_utf8(every_script) << "Korean:\n" << common::encode_utf8(text);
  for (const std::u16string& reading : {every_script, text}) {
    EXPECT_EQ(count(reading, u'\u33C4'), 0) << common::encode_utf8(reading);
    EXPECT_GE(count(reading, u'c') + count(reading, u'C'), 12) << common::encode_utf8(reading);
  }
}

struct Cancel {
  int calls = 0;
  int cancel_at = 0;
  int last_value = -1;
};

int cancel_after(void* handle, int, int value, int) {
  auto* c = static_cast<Cancel*>(handle);
  c->last_value = value;
  return ++c->calls >= c->cancel_at ? -1 : 0;
}

TEST_F(SmallEngineRead, ACancelledReadFailsAndKeepsThePreviousResult) {
  const ScriptPage first = script_pages::make_page(script_pages::page_fonts()[0], kSmallInventory, 2, 8, 3);
  const ScriptPage second = script_pages::make_page(script_pages::page_fonts()[3], kSmallInventory, 3, 8, 4);
  ASSERT_EQ(read(first.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
  const std::u16string before = script_pages::result_text(result_);
  ASSERT_FALSE(before.empty());
  // How many calls a whole read makes, then a cancellation half-way.
  Cancel count{0, 1 << 30, -1};
  ASSERT_EQ(read(second.page.grey, nullptr, &cancel_after, &count), ASIAN_OK);
  ASSERT_GT(count.calls, 4);
  ASSERT_EQ(read(first.page.grey), ASIAN_OK);
  Cancel cancel{0, count.calls / 2, -1};
  EXPECT_EQ(read(second.page.grey, nullptr, &cancel_after, &cancel), ASIAN_ERROR_READ);
  EXPECT_EQ(cancel.calls, count.calls / 2);
  EXPECT_GT(cancel.last_value, 0);
  EXPECT_LT(cancel.last_value, 100);
  EXPECT_NE(std::string(asian_get_last_error(engine_)).find("canceled"), std::string::npos)
      << asian_get_last_error(engine_);
  EXPECT_EQ(common::encode_utf8(script_pages::result_text(result_)), common::encode_utf8(before));
  // The engine reads again after the cancellation.
  ASSERT_EQ(read(second.page.grey), ASIAN_OK) << asian_get_last_error(engine_);
}

}  // namespace
