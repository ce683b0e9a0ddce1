// The single-character stage driven by a scripted recognizer: one page per
// way a start point can end (early stop, the first piece of a larger
// character, a cut, the latin and recovery readings, the one-atom fallback,
// a rejected blob), each checked for the blobs written and for the soundness
// of the blob graph; then the line and page drivers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/core/exceptions.h"
#include "tests/decision/single_char/stage_fixtures.h"
#include "tests/test_out_dir.h"

namespace {

using stage_test::Answer;
using stage_test::chain_text;
using stage_test::Script;
using stage_test::SpanRecognizer;
using stage_test::TestPage;

// A horizontal line 40 high (so the width estimate starts at 36); atoms
// fill rows 5 to 35, so every blob image is 30 rows high.
constexpr double kTop = 5;
constexpr double kBottom = 35;
Box atom(double x_min, double x_max) { return Box{x_max, kBottom, x_min, kTop}; }
Box line_box(double x_max) { return Box{x_max, 40, 0, 0}; }
std::pair<int, int> span(int width) { return {width, static_cast<int>(kBottom - kTop)}; }

// A line of one word of one atom, 30 pixels wide, and the page finished.
void add_one_atom_line(TestPage& page) {
  page.add_line(line_box(40));
  page.add_word();
  page.add_atom(atom(0, 30));
  page.finish();
}

struct Stage {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  SpanRecognizer main{script, "main"};
  SpanRecognizer latin{script, "latin"};
  SpanRecognizer recovery{script, "recovery"};
  ocr::BasicOCRResult result;
  ocr::SingleCharStageSettings settings;

  Stage() { settings.recognizer = &main; }
  void build(const TestPage& page) {
    try {
      ocr::EarlyStopOCRResultBuilder builder(result, page.text, settings);
      builder.build();
    } catch (const std::string& e) {
      FAIL() << e;
    }
  }
  int32_t first_blob_of_first_word() const {
    return result.words()[result.lines()[result.zones()[result.first_zone()].first_line].first_word].first_blob;
  }
};

TEST(EarlyStopBuilder, AGoodReadingStopsTheGrowthAndTheNextCharacterStartsAfterIt) {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(100));
  page.add_word();
  page.add_atom(atom(0, 30));
  page.add_atom(atom(36, 67));
  page.finish();
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"\u65E5", 0.9}, {u"\u76EE", 0.4}}};
  stage.script->answers[span(31)] = Answer{{{u"\u672C", 0.95}}};
  stage.build(page);

  // One try per character: the second atom lies beyond the first one's
  // extent limit, and 0.9 stops the growth.
  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 30x30/1", "main 31x30/1"}));
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+65E5:0", "U+76EE:0"}));
  const ocr::BasicBlob& first = stage.result.blobs()[head];
  EXPECT_TRUE(first.engine_flag);
  EXPECT_FALSE(stage.result.blobs()[first.first_alternate].engine_flag);
  // Both alternates of the first character lead to the second.
  EXPECT_EQ(first.next_blob, stage.result.blobs()[first.first_alternate].next_blob);
  EXPECT_EQ(chain_text(stage.result, first.next_blob), (std::vector<std::string>{"U+672C:0"}));
  EXPECT_EQ(first.coordinates, atom(0, 30));
  EXPECT_EQ(first.nb_pixels, 30 * 30);
  EXPECT_EQ(first.font_size, 10);
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
  // The recognizer was told the text direction.
  EXPECT_EQ(stage.main.options, (std::vector<uint32_t>{ocr_asian::kHorizontalText}));
}

TEST(EarlyStopBuilder, APossibleFirstPieceKeepsGrowingWithFewerAtoms) {
  TestPage page(60, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(60));
  page.add_word();
  page.add_atom(atom(0, 30));
  page.add_atom(atom(31, 40));
  page.finish();
  Stage stage;
  stage.script->answers[span(40)] = Answer{{{u"\u304B", 0.9}}};  // both atoms
  stage.script->answers[span(30)] = Answer{{{u"\u304B", 0.95}}};
  stage.script->answers[span(9)] = Answer{{{u"\u309B", 0.9}}};
  stage.build(page);

  // U+304B may be the first piece of U+304C: after the two-atom try the
  // one-atom try is made, then the cut is asked for (the next atom begins
  // one pixel after) but finds no atom across its line.
  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 40x30/2", "main 30x30/1", "main 9x30/1"}));
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+304B:0", "U+304B:0"}));
  EXPECT_EQ(stage.result.blobs()[head].coordinates, atom(0, 30));
  const int32_t older = stage.result.blobs()[head].first_alternate;
  EXPECT_EQ(stage.result.blobs()[older].coordinates, atom(0, 40));
  EXPECT_EQ(stage.result.blobs()[older].next_blob, -1);
  EXPECT_EQ(chain_text(stage.result, stage.result.blobs()[head].next_blob), (std::vector<std::string>{"U+309B:0"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

// One atom holding two touching characters: blocks at x 0..34 and 37..79
// joined by a one-row bridge at x 35..36.
TestPage touching_pair_page() {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(100));
  page.add_word();
  page.add_atom(atom(0, 80), [](int x, int y) { return x < 35 || x >= 37 || y == 20; });
  page.finish();
  return page;
}

TEST(EarlyStopBuilder, APoorReadingOfTouchingCharactersIsCutWhereTheLeastInkCrosses) {
  const TestPage page = touching_pair_page();
  Stage stage;
  stage.script->answers[span(80)] = Answer{{{u"\u670B", 0.3}}};
  stage.script->answers[span(36)] = Answer{{{u"\u6708", 0.9}}};  // x 0..35
  stage.script->answers[span(44)] = Answer{{{u"\u6708", 0.92}}};  // x 36..79
  stage.build(page);

  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 80x30/1", "main 36x30/1", "main 44x30/1"}));
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+6708:0", "U+670B:0"}));
  const ocr::BasicBlob& cut = stage.result.blobs()[head];
  EXPECT_EQ(cut.coordinates, atom(0, 36));
  // The remainder begins at the first pixel after the cut.
  const ocr::BasicBlob& rest = stage.result.blobs()[cut.next_blob];
  EXPECT_EQ(rest.value, u"\u6708");
  EXPECT_EQ(rest.coordinates, atom(36, 80));
  EXPECT_EQ(rest.next_blob, -1);
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, TheLatinSearchAfterACutFallsBackOnTheCandidatesReadBeforeTheCut) {
  const TestPage page = touching_pair_page();
  Stage stage;
  stage.settings.latin_recognizer = &stage.latin;
  stage.script->answers[span(80)] = Answer{{{u"\u670B", 0.3}}};
  stage.script->answers[span(36)] = Answer{{{u"\u6708", 0.6}}};
  stage.script->answers[span(44)] = Answer{{{u"\u6708", 0.92}}};
  stage.script->own_answers["latin"][span(80)] = Answer{{{u"I", 0.0005}}};
  stage.build(page);

  // The latin recognizer is the same object for every span size; it reads
  // nothing on the whole atom, so the blob of the latin search carries the
  // last try's candidates (not the cut's, which the main recognizer's
  // result holds by then) with the latin span's box.
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+670B:2", "U+6708:0", "U+670B:0"}));
  EXPECT_EQ(stage.result.blobs()[head].coordinates, atom(0, 80));
  EXPECT_FALSE(stage.result.blobs()[head].is_side_to_side_half_width);
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, ANarrowLatinReadingIsReadAgainByTheLatinRecognizer) {
  TestPage page(40, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(40));
  page.add_word();
  page.add_atom(atom(0, 6));
  page.add_atom(atom(9, 19));
  page.finish();
  Stage stage;
  stage.settings.latin_recognizer = &stage.latin;
  stage.script->answers[span(6)] = Answer{{{u"l", 0.9}}};
  stage.script->answers[span(19)] = Answer{{{u"lb", 0.2}}};
  stage.script->answers[span(10)] = Answer{{{u"b", 0.9}}};
  stage.build(page);

  const int32_t head = stage.first_blob_of_first_word();
  // The two-atom try read poorly; "l" is latin-like, so 0.9 did not stop
  // the growth, and being narrow it was read again.
  EXPECT_EQ(stage.script->calls[0], "main 19x30/2");
  EXPECT_EQ(stage.script->calls[1], "main 6x30/1");
  EXPECT_EQ(stage.script->calls[2], "latin 6x30/1");
  EXPECT_EQ(chain_text(stage.result, head).front(), "l:2");
  EXPECT_EQ(chain_text(stage.result, head)[1], "l:0");
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, ThePoorReadingOfAStartPointIsReadByTheRecoveryEngine) {
  TestPage page(40, 40, ocr_asian::kHorizontalText);
  add_one_atom_line(page);
  Stage stage;
  stage.settings.recovery_engine = &stage.recovery;
  stage.script->answers[span(30)] = Answer{{{u"\u53E3", 0.2}}};
  stage.build(page);

  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 30x30/1", "recovery 30x30/1"}));
  // The recovery engine shares the script: it reads the same 0.2, below the
  // recovery limit, and still writes its blob.
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+53E3:2", "U+53E3:0"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, AReadingBelowOneTenthLeavesOnlyTheOneAtomFallbackBlob) {
  TestPage page(80, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(80));
  page.add_word();
  page.add_atom(atom(0, 30));
  page.add_atom(atom(40, 70));
  page.finish();
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"\u5DE5", 0.05}, {u"\u571F", 0.02}, {u"x", 0.001}}};
  stage.build(page);

  const int32_t head = stage.first_blob_of_first_word();
  // Both atoms: nothing written by the tries, the fallback holds the
  // reading (engine kind 5), dropping the alternative below 0.01.
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+5DE5:5", "U+571F:5"}));
  const ocr::BasicBlob& fallback = stage.result.blobs()[head];
  EXPECT_TRUE(fallback.engine_flag);
  EXPECT_EQ(chain_text(stage.result, fallback.next_blob), (std::vector<std::string>{"U+5DE5:5", "U+571F:5"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, AlternativesThatShareTheFirstsScoreAreKeptHoweverLowItIs) {
  // A broken ring read below 0.01: O, the ideographic full stop and o share
  // one score, and all three stay for the language models to choose from.
  // The next alternative, lower and below 0.01, is dropped.
  TestPage page(40, 40, ocr_asian::kHorizontalText);
  add_one_atom_line(page);
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"O", 0.005}, {u"\u3002", 0.005}, {u"o", 0.005}, {u"x", 0.004}}};
  stage.build(page);

  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"O:5", "U+3002:5", "o:5"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, AStartPointLeftWithoutBlobGetsARejectedBlobUpToTheNextOne) {
  TestPage page(80, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(80));
  page.add_word();
  page.add_atom(atom(0, 30));
  page.add_atom(atom(40, 71));
  page.finish();
  Stage stage;  // the first atom reads nothing at all
  stage.script->answers[span(31)] = Answer{{{u"\u4E8C", 0.9}}};
  stage.build(page);

  const int32_t head = stage.first_blob_of_first_word();
  const ocr::BasicBlob& rejected = stage.result.blobs()[head];
  EXPECT_EQ(rejected.value, u"");
  EXPECT_EQ(rejected.engine_kind, ocr::kEngineUnset);
  EXPECT_EQ(rejected.font_size, 0);
  EXPECT_EQ(rejected.coordinates, atom(0, 30));
  EXPECT_EQ(chain_text(stage.result, rejected.next_blob), (std::vector<std::string>{"U+4E8C:0"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, ChainsStopAtWordEndsAndEveryWordStartsAtItsFirstAtom) {
  TestPage page(120, 40, ocr_asian::kHorizontalText);
  page.add_line(line_box(120));
  // Added right to left: the words are ordered by their centres.
  page.add_word();
  page.add_atom(atom(70, 100));
  page.add_word();
  page.add_atom(atom(0, 31));
  page.add_atom(atom(33, 62));
  page.finish();
  Stage stage;
  stage.script->answers[span(31)] = Answer{{{u"\u4E00", 0.95}}};
  stage.script->answers[span(29)] = Answer{{{u"\u4E8C", 0.95}}};
  stage.script->answers[span(30)] = Answer{{{u"\u4E09", 0.95}}};
  stage.build(page);

  const auto& result = stage.result;
  const int32_t line = result.zones()[result.first_zone()].first_line;
  const int32_t w0 = result.lines()[line].first_word;
  const int32_t w1 = result.words()[w0].next_word;
  ASSERT_GE(w1, 0);
  EXPECT_EQ(result.words()[w1].next_word, -1);
  EXPECT_EQ(result.words()[w0].coordinates, (Box{62, kBottom, 0, kTop}));
  const int32_t second = result.blobs()[result.words()[w0].first_blob].next_blob;
  EXPECT_EQ(chain_text(result, second), (std::vector<std::string>{"U+4E8C:0"}));
  EXPECT_EQ(result.blobs()[second].next_blob, -1);  // the word ends there
  EXPECT_EQ(chain_text(result, result.words()[w1].first_blob), (std::vector<std::string>{"U+4E09:0"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(EarlyStopBuilder, VerticalLinesGrowDownwardsAndAllowSmallerGaps) {
  // A gap of 31 rows: above 0.8 x 36 (vertical), below 36 (horizontal).
  TestPage page(40, 100, ocr_asian::kVerticalText);
  page.add_line(Box{40, 100, 0, 0});
  page.add_word();
  page.add_atom(Box{35, 10, 5, 0});
  page.add_atom(Box{35, 45, 5, 40});
  page.finish();
  Stage stage;
  stage.script->answers[{30, 10}] = Answer{{{u"\u4E8C", 0.95}}};
  stage.script->answers[{30, 5}] = Answer{{{u"\u4E09", 0.9}}};
  stage.build(page);

  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 30x10/1", "main 30x5/1"}));
  EXPECT_EQ(stage.main.vertical, (std::vector<bool>{true, true}));
  EXPECT_EQ(stage.main.options, (std::vector<uint32_t>{ocr_asian::kVerticalText}));
  const int32_t head = stage.first_blob_of_first_word();
  EXPECT_EQ(stage.result.blobs()[head].coordinates, (Box{35, 10, 5, 0}));
  const int32_t next = stage.result.blobs()[head].next_blob;
  EXPECT_EQ(chain_text(stage.result, next), (std::vector<std::string>{"U+4E09:0"}));
  EXPECT_EQ(stage.result.blobs()[next].next_blob, -1);
  EXPECT_EQ(stage.result.zones()[stage.result.first_zone()].text_direction, 1);
}

TEST(EarlyStopBuilder, LinesAreLinkedInPageOrderUnderOneTextZone) {
  TestPage page(60, 130, ocr_asian::kHorizontalText);
  for (int l = 0; l < 3; ++l) {
    page.add_line(Box{60, 40.0 * (l + 1), 0, 40.0 * l});
    if (l == 1) continue;  // a line without atoms
    page.add_word();
    page.add_atom(Box{30, 40.0 * l + 35, 0, 40.0 * l + 5});
  }
  page.finish();
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"\u4E00", 0.95}}};
  common::TestProgressMonitor monitor;
  stage.settings.progress_monitor = &monitor;
  stage.build(page);

  const auto& result = stage.result;
  EXPECT_EQ(result.get_page_box(0), (Box{60, 130, 0, 0}));
  ASSERT_EQ(result.zones().live_count(), 1);
  const ocr::BasicZone& zone = result.zones()[result.first_zone()];
  EXPECT_EQ(zone.text_direction, 2);
  std::vector<Box> boxes;
  std::vector<int32_t> first_words;
  for (int32_t l = zone.first_line; l >= 0; l = result.lines()[l].next_line) {
    boxes.push_back(result.lines()[l].coordinates);
    first_words.push_back(result.lines()[l].first_word);
    EXPECT_EQ(result.lines()[l].next_line_in_page, result.lines()[l].next_line);
  }
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], (Box{60, 80, 0, 40}));
  EXPECT_GE(first_words[0], 0);
  EXPECT_EQ(first_words[1], -1);
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
  // 0, the recognizers' window, then the finished lines before each line is
  // added (the last built first), then 100.
  std::vector<double> reported;
  for (const auto& record : monitor.records()) reported.push_back(record.second);
  EXPECT_EQ(reported, (std::vector<double>{0.0, 0.0, 0.0, 100.0 / 3, 200.0 / 3, 100.0}));
}

TEST(EarlyStopBuilder, APageWithoutLinesGetsItsBoxAndNoZone) {
  TestPage page(50, 20, ocr_asian::kHorizontalText);
  page.finish();
  Stage stage;
  stage.build(page);
  EXPECT_EQ(stage.result.get_page_box(0), (Box{50, 20, 0, 0}));
  EXPECT_EQ(stage.result.first_zone(), -1);
}

TEST(EarlyStopBuilder, DebugFilesAreWrittenPerSegmentedLineOnlyWhenAsked) {
  TestPage page(40, 40, ocr_asian::kHorizontalText);
  add_one_atom_line(page);
  const std::filesystem::path dir = test_support::test_out_dir("single_char_stage");
  {
    Stage stage;
    stage.settings.debug_directory = ocr::early_stop_debug_directory(dir / "off");
    stage.build(page);
    EXPECT_FALSE(std::filesystem::exists(dir / "off"));
  }
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"\u4E00", 0.95}}};
  stage.settings.debug_directory = ocr::early_stop_debug_directory(dir / "on");
  stage.settings.print_debug_images = true;
  stage.build(page);
  const std::filesystem::path line_dir = dir / "on" / "EarlyStopOCRResultBuilder" / "0";
  std::ifstream log(line_dir / "debug.log");
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first, "starting line : 0");
  const std::string rest((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(rest.find("here is the list of sorted atoms: \n"), std::string::npos);
  EXPECT_NE(rest.find("0 :  local bounding box: [(0,0) ; (30,30)] is begining of word\n"), std::string::npos);
  EXPECT_NE(rest.find("creating blob (and alternates) of id=0\n"), std::string::npos);
  EXPECT_NE(rest.find("got a good proba, breaking...\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(line_dir / "blob_1.tiff"));
}

// Cancels at the first report between the start and the end.
class CancellingMonitor : public common::ProgressMonitor {
 public:
  void progress(double percent) override {
    if (percent > 0.0 && percent < 100.0) throw common::ProgressMonitorStop();
  }
};

TEST(EarlyStopBuilder, ACancelledBuildKeepsTheLinesWrittenAndAddsNoZone) {
  TestPage page(60, 80, ocr_asian::kHorizontalText);
  for (int l = 0; l < 2; ++l) {
    page.add_line(Box{60, 40.0 * (l + 1), 0, 40.0 * l});
    page.add_word();
    page.add_atom(Box{30, 40.0 * l + 35, 0, 40.0 * l + 5});
  }
  page.finish();
  Stage stage;
  stage.script->answers[span(30)] = Answer{{{u"\u4E00", 0.95}}};
  CancellingMonitor monitor;
  stage.settings.progress_monitor = &monitor;
  ocr::EarlyStopOCRResultBuilder builder(stage.result, page.text, stage.settings);
  EXPECT_THROW(builder.build(), common::ProgressMonitorStop);
  // The last line was finished (reported at 0), the first cancelled before
  // its line record was added.
  EXPECT_EQ(stage.result.lines().live_count(), 1);
  EXPECT_EQ(stage.result.first_zone(), -1);
}

TEST(EarlyStopBuilder, ThePageLanguageIsTheFirstAsianLanguageElseTheLast) {
  auto script = std::make_shared<Script>();
  SpanRecognizer r(script, "r");
  EXPECT_EQ(ocr::page_language(r), common::NOLANGUAGE);
  r.languages = {common::ENGLISH, common::FRENCH};
  EXPECT_EQ(ocr::page_language(r), common::FRENCH);
  r.languages = {common::ENGLISH, common::KOREAN, common::JAPANESE};
  EXPECT_EQ(ocr::page_language(r), common::KOREAN);
}

TEST(EarlyStopBuilder, ABuilderWithoutRecognizerIsRefused) {
  TestPage page(10, 10, ocr_asian::kHorizontalText);
  page.finish();
  ocr::BasicOCRResult result;
  ocr::SingleCharStageSettings settings;
  EXPECT_THROW(ocr::EarlyStopOCRResultBuilder(result, page.text, settings), std::string);
}

}  // namespace
