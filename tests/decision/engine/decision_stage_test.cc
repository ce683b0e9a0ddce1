// The decision stage: line and whole-result modes on hand-built results,
// the write-back of the best path (probabilities, merged words, re-sorted
// alternates), the composition with step-1 and step-2 models, the search
// log's names and the guard against merging a word the path never read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "foundation/core/progress.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/test_out_dir.h"

namespace {

using decision_fixtures::add_zone;
using decision_fixtures::line_words;
using decision_fixtures::make_model;
using decision_fixtures::plain_word;
using decision_fixtures::TestModel;
using decision_fixtures::word;
using decision_fixtures::word_text;
using ocr::BasicOCRResult;
using ocr::DecisionEngine;

class RecordingMonitor : public common::ProgressMonitor {
 public:
  void progress(double percent) override { values.push_back(percent); }
  std::vector<double> values;
};

// A line of one word whose first position proposes x (0.3) then a (0.8).
std::vector<ocr::testing::WordPlan> two_choice_line() {
  return {word({u"xa", u"b"}, {{0.3, 0.8}, {0.9}})};
}

TEST(DecisionStage, LineModeDecidesEachLineAndCountsIt) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {two_choice_line(), two_choice_line(), two_choice_line()});
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  RecordingMonitor monitor;
  engine.decide(result, &monitor);

  ASSERT_EQ(monitor.values.size(), 3u);
  EXPECT_DOUBLE_EQ(monitor.values[0], 0.0);
  EXPECT_DOUBLE_EQ(monitor.values[1], 100.0 / 3);
  EXPECT_DOUBLE_EQ(monitor.values[2], 200.0 / 3);
  EXPECT_EQ(engine.decided_lines(), 3u);
  for (int32_t line : lines) {
    // The chosen candidate comes first after the re-sort, with the path's
    // probability, like every blob of the path.
    const int32_t w = result.get_first_word(line);
    EXPECT_EQ(word_text(result, w), u"ab");
    const int32_t first = result.get_first_blob(w);
    const double p = result.get_blob_global_proba(first);
    EXPECT_GT(p, 0.0);
    EXPECT_EQ(result.get_blob_global_proba(result.get_next_blob(first)), p);
    const int32_t rejected = result.get_next_alternate_blob(first);
    ASSERT_GE(rejected, 0);
    EXPECT_EQ(result.get_blob_value(rejected), u"x");
    EXPECT_EQ(result.get_blob_global_proba(rejected), 0.0);
  }
}

TEST(DecisionStage, WholeModeDecidesOneGraphAndLeavesTheCountAlone) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"ab")}, {plain_word(u"cd")}});
  DecisionEngine engine;
  RecordingMonitor monitor;
  engine.decide(result, &monitor);
  EXPECT_TRUE(monitor.values.empty());
  EXPECT_EQ(engine.decided_lines(), 0u);
  // The line break gives both lines the path's probability, and the second
  // line's word is not merged into the first line's.
  const double p = result.get_line_proba(lines[0]);
  EXPECT_GT(p, 0.0);
  EXPECT_EQ(result.get_line_proba(lines[1]), p);
  EXPECT_EQ(line_words(result, lines[0]), u"ab");
  EXPECT_EQ(line_words(result, lines[1]), u"cd");
  EXPECT_EQ(result.get_blob_global_proba(result.get_first_blob(result.get_first_word(lines[1]))), p);
}

TEST(DecisionStage, LineModeWithoutPageZoneOrLinesDoesNothing) {
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  BasicOCRResult empty;
  RecordingMonitor monitor;
  engine.decide(empty, &monitor);
  EXPECT_TRUE(monitor.values.empty());
  EXPECT_EQ(engine.decided_lines(), 0u);
}

// A model that reads no space after the given letters (a space weighs
// nothing against the ink, so a model can only refuse it).
TestModel glue(const std::vector<char16_t>& letters) {
  TestModel model("glue");
  for (char16_t c : letters) model.forbidden.insert({c, u' '});
  return model;
}

TEST(DecisionStage, WordsReadWithoutTheirSpaceAreMergedFromTheRight) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"ab"), plain_word(u"cd"), plain_word(u"ef")}});
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  engine.components().language_models_step1.push_back(make_model(glue({u'b', u'd'})));
  engine.decide(result, nullptr);
  EXPECT_EQ(line_words(result, lines[0]), u"abcdef");
  const int32_t w = result.get_first_word(lines[0]);
  const double p = result.get_blob_global_proba(result.get_first_blob(w));
  EXPECT_GT(p, 0.0);
  for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
    EXPECT_EQ(result.get_blob_global_proba(b), p);
  }
}

TEST(DecisionStage, ASpaceOnThePathGivesBothWordsTheProbability) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"ab"), plain_word(u"cd")}});
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  TestModel spaces("spaces");
  spaces.forbidden.insert({u'b', u'c'});  // the path must take the space
  engine.components().language_models_step1.push_back(make_model(spaces));
  engine.decide(result, nullptr);
  EXPECT_EQ(line_words(result, lines[0]), u"ab|cd");
  const int32_t a = result.get_first_word(lines[0]);
  const double p = result.get_word_global_proba(a);
  EXPECT_GT(p, 0.0);
  EXPECT_EQ(result.get_word_global_proba(result.get_next_word(a)), p);
}

// Step 1 forbids a, so x is chosen; a step-2 model alone changes the
// choice as well, the step-1 distances serving only as the estimate.
TEST(DecisionStage, BothModelStepsTakePartInTheChoice) {
  for (const bool in_step2 : {false, true}) {
    BasicOCRResult result;
    const auto lines = add_zone(result, {two_choice_line()});
    DecisionEngine engine;
    engine.settings().one_line_at_a_time = true;
    auto forbid = make_model(TestModel("forbid", u'a', u'b'));
    (in_step2 ? engine.components().language_models_step2 : engine.components().language_models_step1)
        .push_back(forbid);
    engine.decide(result, nullptr);
    EXPECT_EQ(line_words(result, lines[0]), u"xb") << "step " << (in_step2 ? 2 : 1);
  }
}

TEST(DecisionStage, ALineWithoutWordsGetsTheEmptyPath) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {two_choice_line()});
  const int32_t empty = result.lines().add(ocr::BasicLine());
  result.set_next_line(lines[0], empty);
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  engine.decide(result, nullptr);
  EXPECT_EQ(engine.decided_lines(), 2u);
  EXPECT_EQ(result.get_line_proba(empty), 0.0);
  EXPECT_GT(result.get_blob_global_proba(result.get_first_blob(result.get_first_word(lines[0]))), 0.0);
}

// Word A is followed by B, whose alternate B' is what the path reads right
// after A without a space. B' does not follow A along the word chain, so
// nothing is merged: merging would pull B, which the path never read, into
// A.
TEST(DecisionStage, AWordTheChainDoesNotReachIsNotMerged) {
  BasicOCRResult result;
  const auto lines = add_zone(result, {{plain_word(u"ab"), word({u"c"}, {{0.2}})}});
  const int32_t a = result.get_first_word(lines[0]);
  const int32_t b = result.get_next_word(a);
  ocr::BasicBlob blob;
  blob.value = u"z";
  blob.local_proba = 0.95;
  blob.nb_pixels = 10;
  const int32_t z = result.blobs().add(blob);
  ocr::BasicWord alternate;
  alternate.first_blob = z;
  alternate.local_proba = 1.0;
  const int32_t b_alt = result.words().add(alternate);
  result.words()[b].first_alternate = b_alt;
  result.words()[b].local_proba = 0.1;

  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  engine.components().language_models_step1.push_back(make_model(glue({u'b'})));
  engine.decide(result, nullptr);
  const double p = result.get_blob_global_proba(z);
  ASSERT_GT(p, 0.0) << "the path should read the alternate word";
  EXPECT_EQ(result.get_blob_global_proba(result.get_first_blob(a)), p);
  // A still ends where it did and is followed by a word of its own.
  EXPECT_EQ(word_text(result, a), u"ab");
  EXPECT_GE(result.get_next_word(a), 0);
}

TEST(DecisionStage, SearchLogsAreNumberedByDecidedLinesAndNeedADebugDirectory) {
  const auto dir = test_support::test_out_dir("decision_stage");
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  engine.settings().print_shortest_path_log = true;
  {
    BasicOCRResult result;
    add_zone(result, {two_choice_line()});
    engine.decide(result, nullptr);  // no debug directory: nothing written
  }
  EXPECT_FALSE(std::filesystem::exists("shortest_path_log_file.txt"));
  engine.settings().debug_log_dir = dir;
  for (int read = 0; read < 2; ++read) {
    BasicOCRResult result;
    add_zone(result, {two_choice_line(), two_choice_line()});
    engine.decide(result, nullptr);
  }
  // The first decision counted one line already.
  EXPECT_FALSE(std::filesystem::exists(dir / "shortest_path_log_file.txt"));
  for (const char* name : {"shortest_path_log_file_1.txt", "shortest_path_log_file_2.txt",
                           "shortest_path_log_file_3.txt", "shortest_path_log_file_4.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
    EXPECT_GT(std::filesystem::file_size(dir / name), 0u) << name;
  }
  DecisionEngine fresh;
  fresh.settings().debug_log_dir = dir;
  EXPECT_EQ(fresh.decision_debug_path("original_decision_graph.dot"), dir / "original_decision_graph.dot");
  fresh.decided_lines() = 3;
  EXPECT_EQ(fresh.decision_debug_path("original_decision_graph.dot"), dir / "original_decision_graph_3.dot");
}

TEST(DecisionStage, GraphDumpsOfEachLineParseAndNeedADebugDirectory) {
  const auto dir = test_support::test_out_dir("decision_stage");
  DecisionEngine engine;
  engine.settings().one_line_at_a_time = true;
  engine.settings().print_decision_graph = true;
  engine.components().language_models_step1.push_back(make_model(TestModel("spaces")));
  {
    BasicOCRResult result;
    add_zone(result, {two_choice_line()});
    engine.decide(result, nullptr);  // no debug directory: nothing written
  }
  EXPECT_FALSE(std::filesystem::exists("original_decision_graph_1.dot"));
  engine.decided_lines() = 0;
  engine.settings().debug_log_dir = dir;
  BasicOCRResult result;
  add_zone(result, {two_choice_line(), two_choice_line()});
  engine.decide(result, nullptr);
  for (const char* name : {"original_decision_graph.dot", "lower_bound_decision_graph.dot",
                           "visited_decision_graph.dot", "original_decision_graph_1.dot",
                           "lower_bound_decision_graph_1.dot", "visited_decision_graph_1.dot"}) {
    const auto path = dir / name;
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    const std::string command = "dot -Tsvg -o /dev/null '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
  }
  // The best path (a, then b) is drawn in the final graph's dump.
  std::ifstream visited(dir / "visited_decision_graph.dot");
  const std::string text((std::istreambuf_iterator<char>(visited)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("red"), std::string::npos);
}

}  // namespace
