// The reprocessing pass with a scripted Latin engine: which runs are re-read,
// the image each read gets, when a reading is kept, how it is merged into
// the line, the case corrections and the numbered dumps.
#include "decision/kov_reprocessing/kov_reprocessor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "decision/kov_reprocessing/result_merge.h"
#include "engine/result/result_appender.h"
#include "foundation/image/basic_image.h"
#include "foundation/text/utf8.h"
#include "tests/test_out_dir.h"

namespace {

using ocr::BasicOCRResult;

// The default for rotated lets most tests list four values and leave the fifth out.
struct Glyph {
  std::u16string value;
  double proba;
  double x0, x1;  // the glyph's columns; every glyph spans y 10 to 40
  bool rotated = false;
};

// One text zone with one line whose words hold the glyphs.
std::shared_ptr<BasicOCRResult> line_of(const std::vector<std::vector<Glyph>>& words, int32_t direction = 2) {
  // Parts are appended from the outside in, each under its parent's id and after its predecessor,
  // with -1 for the first. Glyph coordinates are taken as they are: page columns for an input
  // line, crop columns for an engine's answer.
  auto result = std::make_shared<BasicOCRResult>();
  ocr::ResultAppender add(*result);
  const int32_t zone = add.add_zone(ocr::BasicZone(-1, -1, -1, Box{1000, 100, 0, 0}, direction, 0), -1);
  const int32_t line = add.add_line(ocr::BasicLine(-1, -1, 1.0, Box{400, 50, 0, 0}, false, false, nullptr), zone, -1);
  int32_t previous_word = -1;
  for (const auto& word : words) {
    // The word starts with an empty box, although its blobs have theirs. An empty glyph list gives
    // a word without blobs.
    previous_word = add.add_word(ocr::BasicWord(-1, -1, -1, 1.0, 1.0, Box{}, false), line, previous_word);
    int32_t previous_blob = -1;
    for (const Glyph& g : word) {
      ocr::BasicBlob blob;
      blob.value = g.value;
      blob.local_proba = blob.global_proba = g.proba;
      blob.coordinates = Box{g.x1, 40, g.x0, 10};
      blob.is_rotated = g.rotated;
      previous_blob = add.add_blob(blob, previous_word, previous_blob);
    }
  }
  return result;
}

// A Latin engine that answers one prepared line of words and records the
// size of every image it is given.
class ScriptedLatinEngine : public ocr::OCREngine {
 public:
  // The given probability replaces that of each prepared glyph, which is why the tests write 0
  // there.
  explicit ScriptedLatinEngine(std::vector<std::vector<Glyph>> words, double proba = 0.8)
      : words_(std::move(words)), proba_(proba) {}
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override { return nullptr; }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<ocr::OCRResult> read(const common::Image& image, common::ProgressMonitor*,
                                       ocr::MetaData*) override {
    sizes.emplace_back(image.get_width(), image.get_height());
    // Kept so that a test can look at the pixels of a crop after the pass is over.
    images.emplace_back(image);
    // Works on a copy, so the prepared words serve again on the next read.
    auto words = words_;
    for (auto& w : words) {
      for (auto& g : w) g.proba = proba_;
    }
    return line_of(words);
  }
  int get_nb_languages() const override { return 1; }
  // One language, English, is what makes this a Latin engine to its caller.
  common::LanguageTag get_nth_language(int) const override { return common::ENGLISH; }
  void set_text_direction(int) override {}
  void set_print_debug_log(bool print) override { printing = print; }
  void set_debug_log_directory(const std::u16string& dir) override { directory = dir; }

  std::vector<std::pair<int32_t, int32_t>> sizes;
  std::vector<common::BasicImage> images;
  bool printing = false;
  std::u16string directory;

 private:
  std::vector<std::vector<Glyph>> words_;
  double proba_;
};

// The text of the first line of the first text zone; the words come out joined by single spaces.
std::u16string text_of(const BasicOCRResult& r) {
  return ocr::line_text(r, r.get_first_line(r.get_first_text_zone(r.get_first_page())));
}

const common::BasicImage& page_image() {
  // Built on the first call and shared by the tests, so it must stay unchanged. The height comes
  // first: 100 rows, 1000 columns, all white.
  static const common::BasicImage page = [] {
    common::BasicImage p(100, 1000, 2, 300, 300);
    p.fill_white();
    return p;
  }();
  return page;
}

// A run over columns 100 to 140, five glyphs with the same confidence, so their mean is that
// value.
std::vector<Glyph> hello(double proba) {
  return {{u"H", proba, 100, 110}, {u"e", proba, 110, 120}, {u"l", proba, 120, 125},
          {u"l", proba, 125, 130}, {u"o", proba, 130, 140}};
}

TEST(KovReprocessor, AConfidentLatinReadingReplacesTheRunAndIsPlacedOnThePage) {
  auto result = line_of({{{u"中", 0.9, 0, 30}, {u"文", 0.9, 30, 60}}, hello(0.3), {{u"字", 0.9, 200, 230}}});
  auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"H", 0, 0, 10},
                                                                                       {u"e", 0, 10, 20},
                                                                                       {u"l", 0, 20, 25},
                                                                                       {u"l", 0, 25, 30},
                                                                                       {u"o", 0, 30, 40}}});
  // The empty directory, false and the null counter leave the dumps out.
  ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
  EXPECT_EQ(text_of(*result), u"中文 Hello 字");
  // The run's columns, the line's full height.
  ASSERT_EQ(engine->sizes.size(), 1u);
  // Width is 140 - 100 = 40, from the run's glyphs; height is 50, from the line's box and not from
  // the glyphs' rows 10 to 40.
  EXPECT_EQ(engine->sizes[0], std::make_pair(40, 50));
  const int32_t line = result->get_first_line(result->get_first_text_zone(0));
  // The reading takes the run's place in the chain, so it is the second word.
  const int32_t latin = result->get_next_word(result->get_first_word(line));
  // The engine's columns 0 to 40 are moved by the crop's left edge, 100. The rows stay, as the
  // line begins at row 0.
  EXPECT_EQ(result->get_word_box(latin), (Box{140, 40, 100, 10}));
  EXPECT_DOUBLE_EQ(result->get_blob_local_proba(result->get_first_blob(latin)), 0.8);
  // Word boxes are exact afterwards.
  EXPECT_EQ(result->get_word_box(result->get_first_word(line)), (Box{60, 40, 0, 10}));
}

TEST(KovReprocessor, TheRunIsKeptUnlessItWasClearlyMoreConfident) {
  struct Case {
    double run, latin;
    bool replaced;
  };
  // Against a reading at 0.5, a run at 0.6 still gives way and one at 0.61 stays. A reading at 0.0
  // is dropped although the run has just 0.3.
  for (const Case c : {Case{0.6, 0.5, true}, Case{0.61, 0.5, false}, Case{0.3, 0.0, false}}) {
    SCOPED_TRACE(c.run);
    auto result = line_of({{{u"中", 0.9, 0, 30}}, hello(c.run), {{u"字", 0.9, 200, 230}}});
    auto engine = std::make_shared<ScriptedLatinEngine>(
        std::vector<std::vector<Glyph>>{{{u"W", 0, 0, 10}, {u"o", 0, 10, 20}}}, c.latin);
    ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
    // The engine is asked in all three cases; what varies is whether its answer is used.
    EXPECT_EQ(engine->sizes.size(), 1u);
    EXPECT_EQ(text_of(*result), c.replaced ? u"中 Wo 字" : u"中 Hello 字");
  }
}

TEST(KovReprocessor, AReadingWhoseFirstWordHasNoBlobChangesNothing) {
  // The run has confidence 0 and the reading 0.8, so confidence alone would favour the reading.
  // The empty first word is what keeps the run.
  auto result = line_of({{{u"中", 0.9, 0, 30}}, hello(0.0), {{u"字", 0.9, 200, 230}}});
  // A first word without blobs, then a word: the mean is that of "x".
  auto engine =
      std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{}, {{u"x", 0, 0, 10}}});
  ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
  EXPECT_EQ(engine->sizes.size(), 1u);
  EXPECT_EQ(text_of(*result), u"中 Hello 字");
}

TEST(KovReprocessor, ASingleLatinBlobAmongOthersIsNotReread) {
  auto result = line_of({{{u"中", 0.9, 0, 30}, {u"A", 0.3, 30, 40}, {u"文", 0.9, 40, 70}}});
  auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"B", 0, 0, 10}}});
  ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
  // One Latin blob between others makes no run, even at a confidence as low as 0.3.
  EXPECT_TRUE(engine->sizes.empty());
  // The only classified blob of a line is read alone at the line's end.
  auto alone = line_of({{{u"A", 0.3, 30, 40}}});
  ocr::reprocess_with_kov_direction2(alone, engine, &page_image(), u"", false, nullptr);
  // Still 1 in total, because the engine is shared with the first line and was not asked there.
  EXPECT_EQ(engine->sizes.size(), 1u);
  EXPECT_EQ(text_of(*alone), u"B");
}

TEST(KovReprocessor, ALineBeyondThePageIsCroppedInsideIt) {
  auto result = line_of({hello(0.3)});
  // The box reaches from row -20 to row 150, while the page has rows 0 to 99.
  result->lines()[result->get_first_line(result->get_first_text_zone(0))].coordinates = Box{400, 150, 0, -20};
  auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"H", 0, 0, 10}}});
  ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
  ASSERT_EQ(engine->sizes.size(), 1u);
  // The crop is cut down to the page's 100 rows instead of the box's 170.
  EXPECT_EQ(engine->sizes[0].second, 100);
}

// On a grainy page a few marks and the grain beside them can make a line of
// their own whose box reaches over another line's characters. A line is
// re-read without the ink of the blobs of larger lines, so those characters
// are not read a second time, and with that of smaller ones, which are often
// marks of its own.
TEST(KovReprocessor, ALineIsRereadWithoutTheBlobsOfTheLargerLinesOverIt) {
  auto result = std::make_shared<BasicOCRResult>();
  ocr::ResultAppender add(*result);
  const int32_t zone = add.add_zone(ocr::BasicZone(-1, -1, -1, Box{1000, 100, 0, 0}, 2, 0), -1);
  // A page of its own, since the marks are painted into it and the shared one must stay white.
  common::BasicImage page(100, 1000, 2, 300, 300);
  page.fill_white();
  struct Mark {
    std::u16string value;
    double proba;
    Box box;
  };
  // Adds a line of one word and paints each mark as a solid black box on the page, so the crops
  // can be checked for the ink of a given blob.
  const auto add_line = [&](int32_t previous, const Box& line_box, const std::vector<Mark>& marks) {
    const int32_t line = add.add_line(ocr::BasicLine(-1, -1, 1.0, line_box, false, false, nullptr), zone, previous);
    const int32_t word = add.add_word(ocr::BasicWord(-1, -1, -1, 1.0, 1.0, Box{}, false), line, -1);
    int32_t previous_blob = -1;
    for (const Mark& m : marks) {
      ocr::BasicBlob blob;
      blob.value = m.value;
      blob.local_proba = blob.global_proba = m.proba;
      blob.coordinates = m.box;
      previous_blob = add.add_blob(blob, word, previous_blob);
      // Both ends are included: a box from 110 to 111 paints two columns.
      for (int32_t y = static_cast<int32_t>(m.box.y_min); y <= m.box.y_max; ++y) {
        for (int32_t x = static_cast<int32_t>(m.box.x_min); x <= m.box.x_max; ++x) page.set_pixel(x, y, 0);
      }
    }
    return line;
  };
  // Two letters on rows 10 to 40, a gap between them.
  const int32_t letters =
      add_line(-1, Box{130, 40, 100, 10}, {{u"H", 0.3, Box{108, 40, 100, 10}}, {u"i", 0.3, Box{130, 40, 114, 10}}});
  // A parenthesis before them and a speck in their gap, with a box over the letters.
  add_line(letters, Box{111, 45, 90, 5}, {{u"(", 0.3, Box{94, 45, 90, 5}}, {u".", 0.05, Box{111, 21, 110, 20}}});
  auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"x", 0, 0, 10}}});
  ocr::reprocess_with_kov_direction2(result, engine, &page, u"", false, nullptr);
  // One crop per line, in line order. The letters' box is 30 by 30, an area of 900; the other is
  // 21 by 40, an area of 840, so the letters' line is the larger one.
  ASSERT_EQ(engine->images.size(), 2u);
  // The letters' line (its crop begins at column 100, row 10) keeps the speck.
  EXPECT_EQ(engine->images[0].get_pixel(104 - 100, 25 - 10), 0u);
  // This is the speck, at column 10 and row 10 of the crop. It belongs to the smaller line and is
  // left in.
  EXPECT_EQ(engine->images[0].get_pixel(110 - 100, 20 - 10), 0u);
  // The other line (column 90, row 5) keeps its parenthesis and its speck and
  // loses the letter.
  EXPECT_EQ(engine->images[1].get_pixel(92 - 90, 25 - 5), 0u);
  EXPECT_EQ(engine->images[1].get_pixel(110 - 90, 20 - 5), 0u);
  // Column 104, row 25 lies inside the "H" and inside this line's box. In the letters' crop the
  // same page pixel is black; here it must be white.
  EXPECT_EQ(engine->images[1].get_pixel(104 - 90, 25 - 5), 255u);
}

TEST(KovReprocessor, CaseFollowsTheRunAndTheSignsKeepTheirForm) {
  // The run is all lower case, so the capitals of the reading are to be lowered.
  std::vector<Glyph> lower = {{u"h", 0.3, 100, 110}, {u"i", 0.3, 110, 120}};
  auto result = line_of({{{u"中", 0.9, 0, 30}}, lower, {{u"字", 0.9, 200, 230}}});
  auto engine = std::make_shared<ScriptedLatinEngine>(
      std::vector<std::vector<Glyph>>{{{u"H", 0, 0, 10}, {u"\u00C9", 0, 10, 20}, {u"\u00D7", 0, 20, 30}}});
  ocr::reprocess_with_kov_direction2(result, engine, &page_image(), u"", false, nullptr);
  // U+00C9 becomes U+00E9, 0x20 higher. U+00D7 sits among the Latin-1 capitals but is the
  // multiplication sign; the same step would turn it into the division sign U+00F7, so it has to
  // be left out.
  EXPECT_EQ(text_of(*result), u"中 h\u00E9\u00D7 字");

  auto two_words = line_of({{{u"a", 0.9, 0, 10}, {u"\u00F7", 0.9, 10, 20}}, {{u"b", 0.9, 30, 40}}});
  ocr::to_upper_case_if_all_lower(*two_words);
  EXPECT_EQ(text_of(*two_words), u"a\u00F7 b");  // the space stops it
  auto one_word = line_of({{{u"a", 0.9, 0, 10}, {u"\u00F7", 0.9, 10, 20}, {u"\u00DF", 0.9, 20, 30}}});
  ocr::to_upper_case_if_all_lower(*one_word);
  // The division sign neither stops the change nor is changed itself. U+00DF has its capital far
  // away at U+1E9E; the usual step of 0x20 down would give U+00BF, an inverted question mark.
  EXPECT_EQ(text_of(*one_word), u"A\u00F7\u1E9E");
}

TEST(KovReprocessor, VerticalRunsNeedAStrongRotatedBlob) {
  // A line of text direction 1 that carries its own image in segmented_line. The calls below pass
  // no page image, so the crop has to come from there.
  const auto vertical_line = [](double proba, bool rotated) {
    auto result = line_of({{{u"中", 0.9, 0, 30}, {u"A", proba, 30, 40, rotated}, {u"B", proba, 40, 50, rotated},
                            {u"文", 0.9, 50, 80}}},
                          1);
    auto image = std::make_shared<common::BasicImage>(50, 400, 2, 300, 300);
    image->fill_white();
    result->lines()[result->get_first_line(result->get_first_text_zone(0))].segmented_line = image;
    return result;
  };
  auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"AB", 0, 0, 10}}});
  // Rotated, but 0.5 is not strong enough; the next line is strong but upright. Neither may reach
  // the engine, which the three cases share.
  auto weak = vertical_line(0.5, true);
  ocr::reprocess_with_kov(weak, engine, nullptr, u"", false, nullptr);
  EXPECT_TRUE(engine->sizes.empty());
  auto upright = vertical_line(0.9, false);
  ocr::reprocess_with_kov(upright, engine, nullptr, u"", false, nullptr);
  EXPECT_TRUE(engine->sizes.empty());
  auto strong = vertical_line(0.9, true);
  ocr::reprocess_with_kov(strong, engine, nullptr, u"", false, nullptr);
  // The first two cases left the list empty, so the one entry belongs to the strong, rotated run.
  ASSERT_EQ(engine->sizes.size(), 1u);
  // The whole line width, turned: the run's 20 rows become columns.
  EXPECT_EQ(engine->sizes[0], std::make_pair(30, 400));
  // The four blobs began as one word. The accepted reading becomes a word of its own and splits
  // the rest, hence the two spaces.
  EXPECT_EQ(text_of(*strong), u"中 AB 文");
}

TEST(KovReprocessor, AcceptedRunsAreDumpedUnderTheRunningNumber) {
  const auto dir = test_support::test_out_dir("decision_kov_reprocessing");
  // Lives outside the loop and is passed by address, so the second pass goes on numbering where
  // the first one stopped.
  uint32_t counter = 0;
  for (int read = 0; read < 2; ++read) {
    // Two runs at 0.3 with a character between them, so each pass has two readings to accept. The
    // line is built anew because the pass changes it in place.
    auto result = line_of({{{u"中", 0.9, 0, 30}}, hello(0.3), {{u"字", 0.9, 200, 230}},
                           {{u"x", 0.3, 240, 250}, {u"y", 0.3, 250, 260}}});
    auto engine = std::make_shared<ScriptedLatinEngine>(std::vector<std::vector<Glyph>>{{{u"Hi", 0, 0, 10}}});
    ocr::reprocess_with_kov_direction2(result, engine, &page_image(), common::decode_utf8(dir.string()), true,
                                       &counter);
    // With dumps on, the engine is also told to print its own log, into a folder beside the
    // numbered ones.
    EXPECT_TRUE(engine->printing);
    EXPECT_EQ(engine->directory, common::decode_utf8((dir / "KOV_reprocessing_logs").string()));
  }
  // Two passes with two accepted runs each: 2 * 2 = 4, so the folders are 0 to 3.
  EXPECT_EQ(counter, 4u);
  for (const char* n : {"0", "1", "2", "3"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / "KOV_reprocessing" / n / "image.png")) << n;
    EXPECT_TRUE(std::filesystem::exists(dir / "KOV_reprocessing" / n / "result.txt")) << n;
  }
}

TEST(ResultMerge, CutWordAtBlobAndWordBoxes) {
  auto result = line_of({{{u"a", 0.9, 0, 10}, {u"b", 0.9, 10, 20}, {u"c", 0.9, 20, 30}}});
  const int32_t word = result->get_first_word(result->get_first_line(0));
  const int32_t a = result->get_first_blob(word);
  const int32_t b = result->get_next_blob(a);
  // Cutting at a blob takes it and what follows out of the word: after the cut at "b", "a" is the
  // last blob and "c" is gone as well.
  ocr::cut_word_at_blob(*result, b, word);
  EXPECT_EQ(result->get_next_blob(a), -1);
  // Cutting at the first blob has no predecessor to unlink, so the word's own first link must
  // become -1.
  ocr::cut_word_at_blob(*result, a, word);
  EXPECT_EQ(result->get_first_blob(word), -1);
  ocr::recompute_word_boxes(*result);
  // With no blobs left to span, the word's box is the empty one.
  EXPECT_EQ(result->get_word_box(word), Box{});
}

}  // namespace
