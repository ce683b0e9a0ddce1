// A rendered line of each script read by the early-stop builder with the real
// feature-based recognizer over the dictionary of the small test engine: the
// best path of the blob graph (the decision graph searched without language
// models, so the recognizer's probabilities alone decide) must spell the
// rendered text. The characters are spread over the script's letters in the
// small inventory the engine was trained for; the fonts are training fonts.
// The line is segmented by the nearest-neighbour segmentor, told the text
// is horizontal.
//
// The recognizer is the one the small engine scores with: the builder's
// feature-based recognizer in the fitted wrapper whose two functions the
// builder fitted on held-out renders (the plain one gives every try a best
// probability of about 0, so no growing try would ever be kept).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/engine_loading.h"
#include "decision/graph/decision_graph.h"
#include "decision/single_char/early_stop_builder.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/map_to_original.h"
#include "decision/wfst/shortest_path.h"
#include "decision/wfst/wfst_adapters.h"
#include "features/gabor_block_extractor.h"
#include "foundation/text/utf8.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "tests/decision/single_char/stage_fixtures.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"

namespace {

using dictionary_builder::Script;

// The small engine as the builder wrote it.
struct SmallRecognizer {
  dictionary_builder::LoadedEngine engine;
  explicit SmallRecognizer(const std::filesystem::path& dir)
      : engine(dictionary_builder::load_engine_file(dir / dictionary_builder::kEngineFile)) {}

  // The characters that share one glyph (full- and half-width forms, the
  // compatibility ideographs) share one score, so without language models
  // either may win the path: each stands for the first of its group.
  std::u16string glyphs(const std::u16string& text) const {
    const std::shared_ptr<ocr::SameProba>& table = engine.recognizer->same_proba();
    std::u16string out;
    for (char16_t c : text) {
      const auto* group = table ? table->find(common::ExtendedUnicode{c, 0}) : nullptr;
      out += group != nullptr && !group->empty() ? static_cast<char16_t>(group->front().unicode) : c;
    }
    return out;
  }
};

// The values of the blobs on the best path of one line's decision graph,
// searched without language models.
std::u16string best_path_text(const ocr::BasicOCRResult& result, int32_t line) {
  auto graph = std::make_shared<ocr::DecisionGraph>(line, &result);
  std::shared_ptr<ocr::ExplicitGraph> wfst = ocr::make_decision_graph_wfst(graph);
  ocr::MapToOriginalDecisionGraph link(wfst);
  const std::shared_ptr<ocr::SimpleDistanceToEndMap> distances = ocr::compute_distances_to_end(*wfst);
  const ocr::MappedDistanceToEnd heuristic(distances.get(), &link);
  std::shared_ptr<ocr::ShortestPathResult<>> path;
  {
    ocr::AStarShortestPath<> search(wfst.get(), &heuristic, nullptr);
    path = search.run();
  }
  std::vector<const std::u16string*> values;  // from the end
  ocr::NodeID node = path->get_best_node();
  ocr::NodeID parent = path->get_parent(node);
  for (size_t steps = 0, limit = path->node_data().size(); !(node == parent) && steps < limit; ++steps) {
    const ocr::ArcID arc = path->get_parent_arc(node);
    if (arc.is_null()) break;
    const int32_t edge = link.original_edge(arc).id;
    if (graph->label_type(edge) == ocr::kBlobLabel) values.push_back(&result.blobs()[graph->first_id(edge)].value);
    node = parent;
    parent = path->get_parent(node);
  }
  // The identifiers go before the graphs that pooled them.
  node = ocr::NodeID();
  parent = ocr::NodeID();
  path.reset();
  std::u16string text;
  for (auto it = values.rbegin(); it != values.rend(); ++it) text += **it;
  return text;
}

// Levenshtein distance over code units.
size_t edit_distance(const std::u16string& a, const std::u16string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

bool is_letter_of(Script script, char16_t c) {
  const bool han = c >= 0x4E00 && c <= 0x9FFF;
  switch (script) {
    case Script::kSimplifiedChinese:
    case Script::kTraditionalChinese:
      return han;
    case Script::kJapanese:
      return han || (c >= 0x3041 && c <= 0x30FA);
    case Script::kKorean:
      return c >= 0xAC00 && c <= 0xD7A3;
    case Script::kLatin:
      return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
  }
  return false;
}

// n characters spread over the script's letters (kana, syllables,
// ideographs or alphanumerics) in the small inventory.
std::u16string line_of(const dictionary_builder::Inventory& inventory, Script script, size_t n) {
  std::u16string letters;
  for (char16_t c : inventory.by_script[static_cast<size_t>(script)]) {
    if (is_letter_of(script, c)) letters += c;
  }
  std::u16string text;
  for (size_t i = 0; i < n && i < letters.size(); ++i) text += letters[i * letters.size() / n];
  return text;
}

constexpr size_t kLength = 24;  // characters per line

struct Case {
  Script script;
  test_support::Font font;
  // The character error rate allowed (0: the exact text).
  double tolerance;
};

TEST(RenderedLines, TheBestPathOfEachScriptsLineIsTheRenderedText) {
  const std::filesystem::path dir = ASIAN_SMALL_ENGINE_DIR;
  ASSERT_TRUE(std::filesystem::is_regular_file(dir / dictionary_builder::kDictionaryFile))
      << "no small engine in " << dir << ": run the test dictionary_builder.BuildSmallEngine first";
  const std::string noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  const Case cases[] = {
      // U+4E28 is drawn as a plain vertical stroke: alone in its word, it
      // reads as '|' (the same glyph), and nothing but a language model
      // could tell the two apart.
      {Script::kSimplifiedChinese, {noto, 2}, 1.0 / kLength},
      {Script::kTraditionalChinese, {noto, 3}, 0.0},
      {Script::kJapanese, {noto, 0}, 0.0},
      {Script::kKorean, test_support::korean_font(), 0.0},
      // Without the latin recognizer and language models: c, s, u and x
      // read as C, S, U and X (the recognizer sees size-normalised glyphs,
      // where the cases are one shape), and I as the box-drawing stroke
      // U+2503, which is drawn the same.
      {Script::kLatin, test_support::latin_font(), 5.0 / kLength},
  };
  for (const Case& c : cases) {
    if (!test_support::font_available(c.font)) GTEST_SKIP() << "missing font " << c.font.path;
  }
  std::unique_ptr<SmallRecognizer> small;
  try {
    small = std::make_unique<SmallRecognizer>(dir);
  } catch (const std::string& e) {
    FAIL() << e;
  }
  const dictionary_builder::Inventory inventory = dictionary_builder::make_inventory(
      {dictionary_builder::kScripts.begin(), dictionary_builder::kScripts.end()}, 200);
  const common::LanguageTag language = ocr::page_language(*small->engine.scorer);
  auto segmentor = segment_test::make_segmentor();
  segmentor->set_text_direction(ocr_asian::kHorizontalText);

  for (const Case& c : cases) {
    const std::u16string expected = small->glyphs(line_of(inventory, c.script, kLength));
    SCOPED_TRACE(std::string(dictionary_builder::script_name(c.script)) + " " + common::encode_utf8(expected));
    ASSERT_EQ(expected.size(), kLength);
    test_support::PageLayout layout;
    layout.width_inches = 1.0 + 0.35 * kLength;
    layout.height_inches = 1.0;
    layout.margin_inches = 0.3;
    const std::u32string text32(expected.begin(), expected.end());  // all in the basic plane
    const test_support::RenderedPage rendered = test_support::render_page({{text32, c.font}}, layout);

    const auto start = std::chrono::steady_clock::now();
    const ocr_asian::SegmentedText* text =
        segmentor->segment(&rendered.grey, rendered.binarized, language, nullptr, nullptr);
    ASSERT_NE(text, nullptr);
    ocr::BasicOCRResult result;
    ocr::SingleCharStageSettings settings;
    settings.recognizer = small->engine.scorer.get();
    settings.language = language;
    settings.prepro_functions = segmentor->prepro_functions();
    try {
      ocr::EarlyStopOCRResultBuilder builder(result, *text, settings);
      builder.build();
    } catch (const std::string& e) {
      FAIL() << e;
    }
    EXPECT_TRUE(stage_test::blob_graph_is_sound(result, segmentor->segmented_text(), true));
    result.filter_all_alternates();
    result.collect_all_other_engine_kinds();
    const int32_t line = result.get_first_line(result.get_first_text_zone(result.get_first_page()));
    ASSERT_GE(line, 0);
    EXPECT_EQ(result.get_next_line(line), -1) << "the rendered line is one line";
    const std::u16string read = small->glyphs(best_path_text(result, line));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double error_rate = static_cast<double>(edit_distance(read, expected)) / expected.size();
    std::cout << dictionary_builder::script_name(c.script) << ": rendered " << common::encode_utf8(expected)
              << ", read " << common::encode_utf8(read) << ", character error rate " << error_rate << " ("
              << seconds << " s)\n";
    if (c.tolerance == 0.0) {
      EXPECT_EQ(read, expected);
    } else {
      EXPECT_LE(error_rate, c.tolerance + 1e-9) << common::encode_utf8(read);
    }
  }
}

}  // namespace
