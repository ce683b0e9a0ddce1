// The seeded single-character stage, seeded by a scripted engine: lines that
// match, half-match and miss the other engine's lines, the line read of the
// fallback (and a seed it cannot place), the learnt line offset, and the
// reprocessing test as a table.
#include "decision/single_char/seeded_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/decision/single_char/stage_fixtures.h"
#include "tests/engine/result/result_builder.h"
#include "tests/test_out_dir.h"

namespace {

using stage_test::Answer;
using stage_test::chain_text;
using stage_test::Script;
using stage_test::SpanRecognizer;
using stage_test::TestPage;

// Atoms fill rows 5 to 35, so each horizontal span is 30 rows high and the scripted answers differ
// by width alone.
constexpr double kTop = 5;
constexpr double kBottom = 35;
// Box takes its maxima first: atom(0, 30) is Box{30, 35, 0, 5}. The maxima are exclusive, so this
// atom is 30 pixels wide.
Box atom(double x_min, double x_max) { return Box{x_max, kBottom, x_min, kTop}; }
// The key of a scripted answer is the image's width and height: span(31) is {31, 30}.
std::pair<int, int> span(int width) { return {width, static_cast<int>(kBottom - kTop)}; }

// An engine that answers every read with the next of its scripted results
// (the last one again when they run out) and notes the image sizes it got.
class ScriptedEngine : public ocr::OCREngine {
 public:
  // Handed out in order: the page read takes the first, and each later line read takes the next.
  std::vector<std::shared_ptr<ocr::OCRResult>> results;
  // One width and height per read, in call order. Its size also tells read() which result is due.
  std::vector<std::pair<int, int>> reads;

  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<ocr::OCRResult> read(const common::Image& page, common::ProgressMonitor*,
                                       ocr::MetaData* meta_data) override {
    // Noted before the index is worked out, so reads.size() is at least 1 below.
    reads.emplace_back(page.get_width(), page.get_height());
    if (meta_data != nullptr) meta_data->push_back(common::TimeResult{boost::posix_time::seconds(1), "read"});
    // This return also keeps the unsigned subtraction below from wrapping when there is no result.
    if (results.empty()) return std::make_shared<ocr::BasicOCRResult>();
    // With two results, the first read gives index 0, the second index 1, and a third index 1
    // again.
    const size_t k = std::min(reads.size(), results.size()) - 1;
    return results[k];
  }
  int get_nb_languages() const override { return 0; }
  common::LanguageTag get_nth_language(int) const override { return common::NOLANGUAGE; }
  void set_text_direction(int) override {}
};

// One character as the other engine reports it. The box is relative to the image that engine was
// given: the page for the first read, the line image for a line read.
struct SeedBlob {
  std::u16string value;
  double proba;
  Box box;
};

// A seed result of lines of words of blobs.
std::shared_ptr<ocr::BasicOCRResult> seed_result(
    const std::vector<std::pair<Box, std::vector<std::vector<SeedBlob>>>>& lines) {
  // Built from the bottom up, because each level is made from the ids of the one below: blobs,
  // words, lines, then the zone and the page.
  ocr::testing::ResultBuilder b;
  std::vector<int32_t> line_ids;
  for (const auto& [line_box, words] : lines) {
    std::vector<int32_t> word_ids;
    for (const auto& word : words) {
      std::vector<int32_t> blobs;
      for (const SeedBlob& s : word) blobs.push_back(b.blob(s.value, s.box, s.proba));
      word_ids.push_back(b.word_of_blobs(blobs));
    }
    // The line box is given, not computed from the blobs, so a test can make a line match or miss
    // while its characters stay in place.
    line_ids.push_back(b.line(word_ids, line_box));
  }
  b.page({b.zone(line_ids)});
  return std::make_shared<ocr::BasicOCRResult>(b.result());
}

// One line 0..100 x 0..40 of one word of two atoms, 0..30 and 36..67.
TestPage two_atom_page() {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(Box{100, 40, 0, 0});
  page.add_word();
  page.add_atom(atom(0, 30));
  // One pixel wider than the first atom, so that the two have separate scripted answers. The gap
  // of 6 pixels leaves the atoms clearly apart.
  page.add_atom(atom(36, 67));
  page.finish();
  return page;
}

// The boxes are exactly those of the two atoms. The values differ from the ones the scripted
// recognizer gives for the same spans, so a chain shows which engine wrote each blob: ":1" marks a
// seed, ":0" the main recognizer.
const std::vector<std::vector<SeedBlob>> kTwoCharacters = {
    {{u"\u65E5", 0.95, atom(0, 30)}, {u"\u672C", 0.9, atom(36, 67)}}};

// Everything one build needs. The script comes before the recognizer that is constructed from it,
// since members are initialised in the order they are declared.
struct Stage {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  SpanRecognizer main{script, "main"};
  ScriptedEngine other;
  ocr::BasicOCRResult result;
  ocr::MetaData metadata;
  ocr::SingleCharStageSettings settings;
  int32_t line_offset = 0;

  Stage() {
    // The settings point at members of this same object, so a Stage has to stay where it was made
    // and outlive the builder.
    settings.recognizer = &main;
    settings.metadata = &metadata;
    script->answers[span(30)] = Answer{{{u"\u76EE", 0.9}}};
    script->answers[span(31)] = Answer{{{u"\u6728", 0.9}}};
  }
  // The stage reports errors by throwing std::string, which is turned into a test failure here.
  // FAIL returns from this function only, so the calling test carries on with its checks.
  void build(const TestPage& page, bool fast_combination) {
    try {
      ocr::SeededEarlyStopOCRResultBuilder builder(result, page.text, &other, settings, fast_combination);
      builder.build();
      // Fetched here because the builder is gone once the try block ends.
      line_offset = builder.line_offset();
    } catch (const std::string& e) {
      FAIL() << e;
    }
  }
  // Follows the line links n times from the zone's first line. The result must have a zone with
  // more than n lines, and the line reached must have a word.
  int32_t first_blob_of_line(int n) const {
    int32_t line = result.zones()[result.first_zone()].first_line;
    for (int i = 0; i < n; ++i) line = result.lines()[line].next_line;
    return result.words()[result.lines()[line].first_word].first_blob;
  }
};

TEST(SeededBuilder, AMatchedLineIsSeededAndFastCombinationSkipsTheRecognizer) {
  const TestPage page = two_atom_page();
  Stage stage;
  // The seed line's rows 2 to 38 and the page line's 0 to 40 each lie within the other's widened
  // band, which makes a match.
  stage.other.results = {seed_result({{Box{100, 38, 0, 2}, kTwoCharacters}})};
  stage.build(page, true);

  EXPECT_EQ(stage.other.reads, (std::vector<std::pair<int, int>>{{100, 40}}));  // the page, once
  // Both seeds pass the reprocessing test: they score above 0.7, sit on the atom edges, are 6
  // pixels apart and are not latin.
  EXPECT_TRUE(stage.script->calls.empty());
  const int32_t head = stage.first_blob_of_line(0);
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+65E5:1"}));
  const ocr::BasicBlob& first = stage.result.blobs()[head];
  EXPECT_TRUE(first.engine_flag);
  EXPECT_EQ(first.coordinates, atom(0, 30));
  EXPECT_EQ(first.nb_pixels, 30 * 30);
  // The seed's own score is kept unchanged; compare the latin seed below, which is capped.
  EXPECT_EQ(first.local_proba, 0.95);
  EXPECT_EQ(chain_text(stage.result, first.next_blob), (std::vector<std::string>{"U+672C:1"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
  ASSERT_EQ(stage.metadata.size(), 1u);
  // The scripted engine names its entry plain "read", so the longer name is given by the stage.
  EXPECT_EQ(stage.metadata[0].name, "read_corvane");
}

TEST(SeededBuilder, WithoutFastCombinationTheSeedIsOneMoreAlternative) {
  const TestPage page = two_atom_page();
  Stage stage;
  stage.other.results = {seed_result({{Box{100, 38, 0, 2}, kTwoCharacters}})};
  stage.build(page, false);

  // The start points were pushed in seed order, so the last is grown first.
  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 31x30/1", "main 30x30/1"}));
  const int32_t head = stage.first_blob_of_line(0);
  // Newer blobs go to the head of the chain. The seed was written before the recognizer ran, so it
  // comes last.
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+76EE:0", "U+65E5:1"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(SeededBuilder, ALatinSeedIsCappedAndAnIdeographUpdatesNothingWithoutMetrics) {
  const TestPage page = two_atom_page();
  Stage stage;
  stage.other.results = {
      seed_result({{Box{100, 38, 0, 2}, {{{u"A", 0.95, atom(0, 30)}, {u"\u672C", 0.9, atom(36, 67)}}}}})};
  stage.build(page, false);
  const int32_t head = stage.first_blob_of_line(0);
  const std::vector<std::string> chain = chain_text(stage.result, head);
  // Checked first, because the walk below takes the last alternate to be the seed.
  ASSERT_EQ(chain.back(), "A:1");
  // Follows the alternates to the end of the chain, where the oldest blob, the seeded one, is
  // found.
  int32_t seeded = head;
  while (stage.result.blobs()[seeded].first_alternate >= 0) seeded = stage.result.blobs()[seeded].first_alternate;
  // The seed came in with 0.95. The ideograph seeded at 0.95 in the first test kept its score, so
  // the cap depends on the character being latin.
  EXPECT_EQ(stage.result.blobs()[seeded].local_proba, 0.7);
}

// The seed line lies within the builder's line band, but not the other way
// round: no match, and the other engine reads the line alone, its boxes
// relative to the line image.
TEST(SeededBuilder, AHalfMatchedLineIsReadAgainByTheOtherEngine) {
  const TestPage page = two_atom_page();
  Stage stage;
  // The atoms cover page rows 5 to 35, which are rows 0 to 30 of the line image. The columns agree
  // because the first atom begins at x 0.
  const auto line_read = seed_result(
      {{Box{67, 30, 0, 0}, {{{u"\u65E5", 0.95, Box{30, 30, 0, 0}}, {u"\u672C", 0.9, Box{67, 30, 36, 0}}}}}});
  // The seed line's rows 2 to 20 fit the page line's band of -8 to 49.6. Its own band is only 2 -
  // 0.2 * 18 = -1.6 to 20 + 0.2 * 21.6 = 24.32, and the page line reaches 40.
  stage.other.results = {seed_result({{Box{100, 20, 0, 2}, kTwoCharacters}}), line_read};
  stage.build(page, true);

  // The line image is the atoms' box, 67 by 30.
  EXPECT_EQ(stage.other.reads, (std::vector<std::pair<int, int>>{{100, 40}, {67, 30}}));
  const int32_t head = stage.first_blob_of_line(0);
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+65E5:1"}));
  // The line read gave rows 0 to 30; the blob is back in page coordinates, at rows 5 to 35.
  EXPECT_EQ(stage.result.blobs()[head].coordinates, atom(0, 30));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
  // Line reads keep their timings to themselves.
  EXPECT_EQ(stage.metadata.size(), 1u);
}

TEST(SeededBuilder, AMissedLineWhoseLineReadFindsNothingIsBuiltAlone) {
  const TestPage page = two_atom_page();
  Stage stage;
  // Rows 100 to 140 are far outside the page line's band, so neither direction of the overlap test
  // holds.
  stage.other.results = {seed_result({{Box{100, 140, 0, 100}, kTwoCharacters}}),
                         std::make_shared<ocr::BasicOCRResult>()};
  stage.build(page, true);
  EXPECT_EQ(stage.other.reads.size(), 2u);
  // Fast combination has no seed to rely on here, so both atoms are read. The order is the reading
  // order, since the second start point is only reached from the end of the first character.
  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 30x30/1", "main 31x30/1"}));
  EXPECT_EQ(chain_text(stage.result, stage.first_blob_of_line(0)), (std::vector<std::string>{"U+76EE:0"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

// A character placed beyond the line's last atom: on the page's seed the
// line is read again; in the line read itself the word beginnings are added
// and the page read goes on.
TEST(SeededBuilder, ASeedBeyondTheLineFallsBackInsteadOfFailing) {
  const TestPage page = two_atom_page();
  Stage stage;
  const std::vector<std::vector<SeedBlob>> beyond = {
      {{u"\u65E5", 0.95, atom(0, 30)}, {u"\u672C", 0.9, atom(500, 530)}}};
  // The line boxes match, so the fallback is caused only by the character at x 500: the last atom
  // ends at 67 and no start point can be found for it.
  stage.other.results = {seed_result({{Box{100, 38, 0, 2}, beyond}}),
                         seed_result({{Box{67, 30, 0, 0}, {{{u"\u65E5", 0.95, Box{30, 30, 0, 0}},
                                                            {u"\u672C", 0.9, Box{530, 30, 500, 0}}}}}})};
  stage.build(page, true);
  EXPECT_EQ(stage.other.reads.size(), 2u);
  // The first atom is read too, although a seed was placed on it.
  EXPECT_EQ(stage.script->calls, (std::vector<std::string>{"main 30x30/1", "main 31x30/1"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(SeededBuilder, TheLineOffsetLearntOnALineIsTriedFirstOnTheLineBefore) {
  // Two builder lines at y 0..40 and 50..90; the seed page holds a line
  // above them, so builder line k is seed line k + 1.
  TestPage page(100, 90, ocr_asian::kHorizontalText);
  // The lines are built from the last to the first, so the one at 50 is where the offset is
  // learnt.
  for (double top : {0.0, 50.0}) {
    page.add_line(Box{100, top + 40, 0, top});
    page.add_word();
    page.add_atom(Box{30, top + 35, 0, top + 5});
    page.add_atom(Box{67, top + 35, 36, top + 5});
  }
  page.finish();
  Stage stage;
  // A seed line whose boxes coincide with the page's atoms when top is that of a page line.
  const auto row = [](double top) {
    return std::vector<std::vector<SeedBlob>>{{{u"\u65E5", 0.95, Box{30, top + 35, 0, top + 5}},
                                               {u"\u672C", 0.9, Box{67, top + 35, 36, top + 5}}}};
  };
  stage.other.results = {
      seed_result({{Box{100, -20, 0, -60}, row(-60)}, {Box{100, 40, 0, 0}, row(0)}, {Box{100, 90, 0, 50}, row(50)}})};
  stage.build(page, true);
  EXPECT_EQ(stage.line_offset, 1);
  // Only the page read: neither line had to be read again.
  EXPECT_EQ(stage.other.reads.size(), 1u);
  EXPECT_TRUE(stage.script->calls.empty());
  EXPECT_EQ(chain_text(stage.result, stage.first_blob_of_line(0)), (std::vector<std::string>{"U+65E5:1"}));
  EXPECT_EQ(chain_text(stage.result, stage.first_blob_of_line(1)), (std::vector<std::string>{"U+65E5:1"}));
}

// Looks through the whole blob pool, not just one chain, so a blob that was written but never
// linked is found as well.
bool holds_value(const ocr::BasicOCRResult& result, const std::u16string& value) {
  for (size_t b = 0; b < result.blobs().size(); ++b) {
    // Slots that are no longer live are passed over before their value is looked at.
    if (result.blobs().is_live(static_cast<int32_t>(b)) && result.blobs()[static_cast<int32_t>(b)].value == value) {
      return true;
    }
  }
  return false;
}

TEST(SeededBuilder, ASeedEndingWhereItBeginsGetsNoBlob) {
  const TestPage page = two_atom_page();
  Stage stage;
  // The second seed begins after atom 0 and before atom 1, like the third:
  // both land on atom 1's start point.
  stage.other.results = {seed_result({{Box{100, 38, 0, 2},
                                       {{{u"\u65E5", 0.95, atom(0, 30)},
                                         {u"\u4E8C", 0.95, atom(33, 36)},
                                         {u"\u672C", 0.9, atom(36, 67)}}}}})};
  stage.build(page, true);
  EXPECT_FALSE(holds_value(stage.result, u"\u4E8C"));
  const int32_t head = stage.first_blob_of_line(0);
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+65E5:1"}));
  // The first character leads directly to the third, with no trace of the skipped seed between
  // them.
  EXPECT_EQ(chain_text(stage.result, stage.result.blobs()[head].next_blob), (std::vector<std::string>{"U+672C:1"}));
  EXPECT_TRUE(stage_test::blob_graph_is_sound(stage.result, page.text));
}

TEST(SeededBuilder, InVerticalTextOnlyTheLastOfASideBySideStackCounts) {
  TestPage page(40, 100, ocr_asian::kVerticalText);
  page.add_line(Box{40, 100, 0, 0});
  page.add_word();
  page.add_atom(Box{35, 30, 5, 0});
  page.add_atom(Box{35, 67, 5, 36});
  page.finish();
  Stage stage;
  // The first three boxes share rows 0 to 30 and differ only in x. Along a vertical line they all
  // begin at atom 0, so the first two end where they begin and only the third reaches on to atom
  // 1.
  stage.other.results = {seed_result({{Box{38, 100, 2, 0},
                                       {{{u"\u4E00", 0.95, Box{15, 30, 5, 0}},
                                         {u"\u4E8C", 0.95, Box{25, 30, 15, 0}},
                                         {u"\u4E09", 0.95, Box{35, 30, 25, 0}},
                                         {u"\u672C", 0.9, Box{35, 67, 5, 36}}}}}})};
  stage.build(page, true);
  EXPECT_FALSE(holds_value(stage.result, u"\u4E00"));
  EXPECT_FALSE(holds_value(stage.result, u"\u4E8C"));
  const int32_t head = stage.first_blob_of_line(0);
  EXPECT_EQ(chain_text(stage.result, head), (std::vector<std::string>{"U+4E09:1"}));
  EXPECT_EQ(chain_text(stage.result, stage.result.blobs()[head].next_blob), (std::vector<std::string>{"U+672C:1"}));
  // The kept seed covers just a third of the atom's width, yet no reading is asked for: its rows,
  // 0 to 30, are those of the atom.
  EXPECT_TRUE(stage.script->calls.empty());
}

TEST(SeededBuilder, DebugFilesOfASeededLineAndOfALineRead) {
  const TestPage page = two_atom_page();
  Stage stage;
  const std::filesystem::path dir = test_support::test_out_dir("seeded_builder");
  stage.settings.debug_directory = dir;
  stage.settings.print_debug_images = true;
  // The half-matching line from the earlier test, used again because it forces a line read and so
  // produces the line image as well as the seeded blobs.
  stage.other.results = {seed_result({{Box{100, 20, 0, 2}, kTwoCharacters}}),
                         seed_result({{Box{67, 30, 0, 0},
                                       {{{u"\u65E5", 0.95, Box{30, 30, 0, 0}}, {u"\u672C", 0.9, Box{67, 30, 36, 0}}}}}})};
  stage.build(page, true);
  // Each line has its own directory, named after its id in the segmented text.
  const std::filesystem::path line_dir = dir / std::to_string(page.text.get_first_line().id);
  EXPECT_TRUE(std::filesystem::exists(line_dir / "line_given_to_other_recognize.tiff"));
  EXPECT_TRUE(std::filesystem::exists(line_dir / "blob(seeded)_1.tiff"));
  std::ifstream in(line_dir / "debug.log");
  std::stringstream log;
  log << in.rdbuf();
  // The log is UTF-8; the six bytes are the two characters of the line read.
  EXPECT_NE(log.str().find("local result for line: \xE6\x97\xA5\xE6\x9C\xAC\n"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("creating seeded blob (from other engine): 1\n"), std::string::npos);
  EXPECT_NE(log.str().find("skipping reporcessing of seeded blob (from other engine): 2\n"), std::string::npos);
}

TEST(SeededBuilder, LinesOverlapTwentyPercentBelowAndTwentyFourAbove) {
  const TestPage page = two_atom_page();
  Stage stage;
  ocr::SeededEarlyStopOCRResultBuilder builder(stage.result, page.text, &stage.other, stage.settings, true);
  // The band 0..40: lo = -8, hi = 40 + 0.2 * 48 = 49.6, both strict.
  const Box band{100, 40, 0, 0};
  // The last case, a box of 10 rows, shows that this is a containment test and not a measure of
  // shared height. It is therefore not symmetric, which is what lets a line match by half.
  const struct {
    double y_min, y_max;
    bool inside;
  } cases[] = {{0, 40, true}, {-7.9, 49.5, true}, {-8, 40, false}, {0, 49.6, false}, {10, 20, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(builder.lines_overlap(band, Box{100, c.y_max, 0, c.y_min}), c.inside) << c.y_min << ".." << c.y_max;
  }
}

// Opens the line preparation to the tests of the reprocessing rule.
class LineProbe : public ocr::SeededEarlyStopOCRResultBuilder {
 public:
  using SeededEarlyStopOCRResultBuilder::SeededEarlyStopOCRResultBuilder;
  // Brings the builder to the state its line methods expect, for the first line only and without
  // building it. The atoms are collected word by word and must all be there before they are
  // sorted.
  void prepare() {
    const ocr_asian::LineId line = segmented_text_->get_first_line();
    for (ocr_asian::WordId w = segmented_text_->get_first_word(line); w.id >= 0; w = segmented_text_->get_next_word(w)) {
      collect_word_atoms(w);
    }
    sort_line_atoms();
    char_width_estimate_ = 36.0;
    char_width_samples_ = 1;
  }
};

// One row of the table: a blob with its optional surroundings. An empty optional means that
// neighbour does not exist. The number in the name is the rule that the row exercises.
struct ReprocessingCase {
  const char* name;
  SeedBlob blob;
  std::optional<SeedBlob> alternate;
  std::optional<double> previous;  // probability of the blob before
  std::optional<SeedBlob> next;
  bool expected;
};

TEST(SeededBuilder, NeedsReprocessing) {
  const TestPage page = two_atom_page();
  const SeedBlob good{u"\u65E5", 0.95, atom(0, 30)};
  const SeedBlob next_good{u"\u672C", 0.9, atom(36, 67)};
  // Each row departs from the clear reading in one respect. In the first rule, 0.7 rounded to
  // single precision is about 0.69999999, just under the double 0.7, so it counts as too low. In
  // the sixth, 31 - 30 = 1 pixel is too close and 32 - 30 = 2 is enough.
  const ReprocessingCase cases[] = {
      {"a clear reading on the atom edges", good, {}, 0.9, next_good, false},
      {"1: 0.7 is below 0.7 in single precision", {u"\u65E5", 0.7, atom(0, 30)}, {}, {}, {}, true},
      {"2: an alternate at 0.1 is ambiguous", good, SeedBlob{u"\u76EE", 0.1, atom(0, 30)}, {}, {}, true},
      {"2: an alternate at 0.09 is not", good, SeedBlob{u"\u76EE", 0.09, atom(0, 30)}, {}, {}, false},
      {"3: a previous reading at 0.19", good, {}, 0.19, {}, true},
      {"3: a previous reading at 0.2 is not too low", good, {}, 0.2, {}, false},
      {"4: a next reading at 0.19", good, {}, {}, SeedBlob{u"\u672C", 0.19, atom(36, 67)}, true},
      {"5: bad first pixel", {u"\u65E5", 0.95, atom(1, 30)}, {}, {}, {}, true},
      {"5: bad last pixel", {u"\u65E5", 0.95, atom(0, 31)}, {}, {}, {}, true},
      {"6: too close to the next blob", good, {}, {}, SeedBlob{u"\u672C", 0.9, atom(31, 67)}, true},
      {"6: two pixels apart is far enough", good, {}, {}, SeedBlob{u"\u672C", 0.9, atom(32, 67)}, false},
      {"7: a latin reading", {u"A", 0.95, atom(0, 30)}, {}, {}, {}, true},
      {"7: a latin alternate", good, SeedBlob{u"l", 0.05, atom(0, 30)}, {}, {}, true},
      {"7: a full-width form", {u"\uFF21", 0.95, atom(0, 30)}, {}, {}, {}, true},
      {"7: an ellipsis", {u"\u2026", 0.95, atom(0, 30)}, {}, {}, {}, true},
      {"7: two units are not one character", {u"AB", 0.95, atom(0, 30)}, {}, {}, {}, false},
  };
  for (const ReprocessingCase& c : cases) {
    ocr::testing::ResultBuilder b;
    std::vector<int32_t> blobs;
    // Stays -1 when the blob is the first of its word.
    int32_t previous = -1;
    // The box ends at x 0, left of the tested blob, so that only the probability of the previous
    // reading can matter.
    if (c.previous) blobs.push_back(previous = b.blob(u"\u4E00", Box{0, 35, -10, 5}, *c.previous));
    const int32_t blob = b.blob(c.blob.value, c.blob.box, c.blob.proba);
    blobs.push_back(blob);
    if (c.next) blobs.push_back(b.blob(c.next->value, c.next->box, c.next->proba));
    if (c.alternate) b.blob_alternates(blob, {b.blob(c.alternate->value, c.alternate->box, c.alternate->proba)});
    // Links the blobs in order. The next blob is found through these links, while the previous one
    // has to be passed to the call, as the links lead forward only.
    b.word_of_blobs(blobs);

    Stage stage;
    LineProbe probe(stage.result, page.text, &stage.other, stage.settings, true);
    probe.prepare();
    // Start point 0 is the beginning of the first atom; the row with a bad first pixel has its box
    // begin at 1 instead.
    EXPECT_EQ(probe.needs_reprocessing(b.result(), previous, blob, ocr::StartPoint(0)), c.expected) << c.name;
  }
}

TEST(SeededBuilder, StartPointsOfSeedBoxes) {
  const TestPage page = two_atom_page();
  Stage stage;
  LineProbe probe(stage.result, page.text, &stage.other, stage.settings, true);
  probe.prepare();
  // The atom chosen is the first that ends after x_min. Since ends are exclusive, 29 still belongs
  // to atom 0 and 30 goes to atom 1. A first pixel is set only when x_min falls inside the atom,
  // not in the gap before it or on its edge.
  const struct {
    double x_min;
    int32_t atom;
    bool has_first_pixel;
  } cases[] = {{0, 0, false}, {10, 0, true}, {29, 0, true}, {30, 1, false}, {36, 1, false}, {50, 1, true}};
  for (const auto& c : cases) {
    const ocr::SeedAnchor anchor = probe.find_corresponding_start_point(Box{c.x_min + 5, 35, c.x_min, 5});
    EXPECT_EQ(anchor.start.atom, c.atom) << c.x_min;
    EXPECT_EQ(anchor.start.has_first_pixel, c.has_first_pixel) << c.x_min;
    if (c.has_first_pixel) {
      // Counted along the line and not from the atom's edge: for 50, inside the atom that begins
      // at 36, it is 50 and not 14.
      EXPECT_EQ(anchor.start.first_pixel, static_cast<int32_t>(c.x_min));
    }
    // A start inside atom 0, such as 10 or 29, still counts as beginning the word.
    EXPECT_TRUE(anchor.begins_word == (c.atom == 0)) << c.x_min;
  }
  try {
    // The last atom ends at 67, exclusive, so 67 is the smallest x_min with no atom left. The seed
    // at x 500 in the fallback test meets the same condition.
    probe.find_corresponding_start_point(Box{80, 35, 67, 5});
    ADD_FAILURE() << "no atom ends after 67";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "error in SeededEarlyStopOCRResultBuilder::find_corresponding_start_point, start point not found");
  }
}

}  // namespace
