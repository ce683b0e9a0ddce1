// The small engine the builder made for the tests, measured through the
// library's own engine loading on renders of a font it was not trained on:
// a few dozen characters of each script at em 32. The floors sit a little
// under the figures the engine reached when they were set, so a fall in
// recognition quality fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "decision/engine/decision_engine.h"
#include "decision/graph/decision_graph.h"
#include "decision/single_char/early_stop_builder.h"
#include "decision/wfst/distance_to_end.h"
#include "features/gabor_block_extractor.h"
#include "foundation/resources/ressources_manager.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/tools/dictionary_builder/small_engine/left_out_signs.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/calibration.h"
#include "tools/dictionary_builder/confusion_table.h"
#include "tools/dictionary_builder/engine_resources.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"
#include "tools/dictionary_builder/sample_maker.h"
#include "tools/same_proba_table/same_proba_table.h"

namespace dictionary_builder {
namespace {

FontEntry font(const char* package, const char* file) { return FontEntry{package, file, 0, ""}; }

TEST(SmallEngine, TopOneOnAnUnseenFontStaysAboveItsFloor) {
  LoadedEngine engine = load_engine_file(ASIAN_SMALL_ENGINE);
  const struct {
    Script script;
    FontEntry font;
    double floor;
  } cases[] = {
      {Script::kSimplifiedChinese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kTraditionalChinese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kJapanese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kKorean, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.85},
      {Script::kLatin, font("fonts-alee", "truetype/alee/Bandal.ttf"), 0.50},
  };
  for (const auto& c : cases) {
    MeasureConfig config;
    config.scripts = {c.script};
    config.fonts = {c.font};
    config.small_inventory = 200;
    config.chars_per_script = 40;
    const std::vector<MeasureRow> rows = measure(engine, config);
    ASSERT_EQ(rows.size(), 1u);
    std::cout << format_rows(rows);
    EXPECT_GE(rows[0].covered, 20u) << script_name(c.script);
    EXPECT_GE(rows[0].top1, c.floor) << script_name(c.script) << "\n" << format_rows(rows);
    EXPECT_GE(rows[0].top5, rows[0].top1);
    // Given the script's own characters, the engine loses only competitors.
    EXPECT_GE(rows[0].top1_script_set, rows[0].top1) << script_name(c.script);
  }
}

// The engine reads the same-probability table the builder wrote beside it:
// full- and half-width forms and the compatibility ideographs share a list,
// and every list holds its key.
TEST(SmallEngine, LoadsItsSameProbabilityTable) {
  LoadedEngine engine = load_engine_file(ASIAN_SMALL_ENGINE);
  const auto& table = engine.recognizer->same_proba();
  ASSERT_NE(table, nullptr);
  ASSERT_GT(table->same_proba_table.values.size(), 1000u);
  for (const ocr::SameProbaEntry& e : table->same_proba_table.values) {
    ASSERT_NE(std::find(e.list.begin(), e.list.end(), e.key), e.list.end()) << std::hex << e.key.unicode;
    ASSERT_GE(e.list.size(), 2u) << std::hex << e.key.unicode;
  }
  const struct {
    char16_t key, companion;
  } pairs[] = {{u'A', u'\uFF21'}, {u'\uFF10', u'0'}, {u'\uFE11', u'\u3001'}, {u'\uFF71', u'\u30A2'}};
  for (const auto& p : pairs) {
    const auto* list = table->find({static_cast<uint16_t>(p.key), 0});
    ASSERT_NE(list, nullptr) << std::hex << static_cast<int>(p.key);
    EXPECT_NE(std::find(list->begin(), list->end(), common::ExtendedUnicode{static_cast<uint16_t>(p.companion), 0}),
              list->end())
        << std::hex << static_cast<int>(p.key);
  }
  // Forms no text is written with are no companions: a compatibility
  // ideograph, a Kangxi radical.
  EXPECT_EQ(table->find({0xF900, 0}), nullptr);
  EXPECT_EQ(table->find({0x2F00, 0}), nullptr);
}

// A vertical presentation form is drawn as its character turned, and text
// holds the turned character: on renders of the forms that the small
// inventory holds with their character (the vertical parenthesis among
// them), read as in vertical text, the turned character comes first (or a
// turned form of its group, which shares its score), and the form scores
// below it.
TEST(SmallEngine, AVerticalFormReadsAsItsTurnedCharacterFirst) {
  LoadedEngine engine = load_engine_file(ASIAN_SMALL_ENGINE);
  const std::vector<char16_t> chars =
      make_inventory({Script::kSimplifiedChinese}, 200).by_script[static_cast<size_t>(Script::kSimplifiedChinese)];
  const auto in_inventory = [&](char16_t c) { return std::find(chars.begin(), chars.end(), c) != chars.end(); };
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  SampleMaker maker(fonts);
  std::mt19937 random(5);
  common::BasicImage image;
  size_t forms = 0, checked = 0;
  const std::vector<same_proba_table::GlyphPair> vertical_forms =
      same_proba_table::read_turned_vertical_forms(same_proba_table::kDefaultUnicodeData);
  for (const auto& [form, target] : vertical_forms) {
    if (!in_inventory(form) || !in_inventory(target)) continue;
    ++forms;
    const std::vector<common::ExtendedUnicode>* group = engine.recognizer->same_proba()->find({target, 1});
    for (int32_t f = 0; f < maker.nb_fonts(); ++f) {
      if (!maker.covers(f, form) || !maker.make(f, {form, 0}, chars, 40, Degradation::kNone, random, image)) continue;
      const ocr::SingleBlobResult* answer = engine.scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
      ASSERT_NE(answer, nullptr);
      const int32_t first = answer->get_first_alternative();
      ASSERT_GE(first, 0);
      const std::u16string value = answer->get_alternative_value(first);
      ASSERT_EQ(value.size(), 1u);
      const common::ExtendedUnicode read{value[0], static_cast<uint8_t>(answer->is_alternative_rotated(first) ? 1 : 0)};
      const bool turned_target = read == common::ExtendedUnicode{target, 1} ||
                                 (group != nullptr && std::find(group->begin(), group->end(), read) != group->end());
      EXPECT_TRUE(turned_target) << std::hex << static_cast<int>(form) << " in font " << f << " read as "
                                 << static_cast<int>(read.unicode) << (read.is_rotated != 0 ? " turned" : "");
      // The form itself, if listed, scores below: a tie would leave the
      // choice to the order of the alternatives.
      for (int32_t id = answer->get_next_alternative(first); id >= 0; id = answer->get_next_alternative(id)) {
        if (answer->get_alternative_value(id) == std::u16string(1, form) && !answer->is_alternative_rotated(id)) {
          EXPECT_LT(answer->get_alternative_global_proba(id), answer->get_alternative_global_proba(first))
              << std::hex << static_cast<int>(form) << " in font " << f;
        }
      }
      ++checked;
    }
  }
  EXPECT_GE(forms, 1u);
  EXPECT_GE(checked, 2u);
}

// The table of look-alikes lists no character drawn as one glyph with
// others (a look under one would decide for them all), and lists each
// Hangul syllable of a vowel group first with its group's look.
TEST(SmallEngine, ItsLookAlikeTableListsNoCharacterThatSharesItsGlyph) {
  const std::filesystem::path file = std::filesystem::path(ASIAN_SMALL_ENGINE_DIR) / kConfusionTableFile;
  ASSERT_TRUE(std::filesystem::exists(file));
  ocr::SimilarCharactersDifferentiation table;
  table.load(file);
  LoadedEngine engine = load_engine_file(ASIAN_SMALL_ENGINE);
  const auto& same_proba = engine.recognizer->same_proba();
  ASSERT_NE(same_proba, nullptr);
  const auto shares_its_glyph = [&](const common::ExtendedUnicode& c) {
    const auto* list = same_proba->find(c);
    return list != nullptr && list->size() > 1;
  };
  const Inventory inventory = make_inventory(std::vector<Script>(kScripts.begin(), kScripts.end()), 200);
  size_t grouped = 0;
  for (const std::vector<common::ExtendedUnicode>& group :
       hangul_vowel_groups(inventory.by_script[static_cast<size_t>(Script::kKorean)])) {
    for (const common::ExtendedUnicode& c : group) {
      const ocr::ConfusionList* list = table.find_confusing_characters(c);
      if (list == nullptr) continue;  // a look too weak to keep
      ++grouped;
      EXPECT_EQ(list->front().second.second.value_to_index.size(), group.size()) << std::hex << c.unicode;
    }
  }
  EXPECT_GT(grouped, 0u);
  for (const ocr::ConfusionEntry& e : table.list_confusing_chars.values) {
    EXPECT_FALSE(shares_its_glyph(e.key)) << std::hex << e.key.unicode;
    for (const auto& [other, look] : e.list) EXPECT_FALSE(shares_its_glyph(other)) << std::hex << other.unicode;
  }
}

// The engine file of each script's pages searches a dictionary of its own:
// every model of the main dictionary that it may answer with (its
// character, or one sharing its score, is in the engine's set), and those
// of the script's signs that it leaves out for Latin letters (in the script's
// set but not in the engine's), and no other; the rest of the engine is the
// main one's.
TEST(SmallEngine, EachScriptsEngineSearchesTheModelsItMayAnswerWith) {
  const std::filesystem::path dir(ASIAN_SMALL_ENGINE_DIR);
  ocr::FeatureTree main_dictionary;
  main_dictionary.load(dir / kDictionaryFile);
  const Inventory inventory = make_inventory(std::vector<Script>(kScripts.begin(), kScripts.end()), 200);
  for (Script script : kScripts) {
    SCOPED_TRACE(script_name(script));
    const LoadedEngine engine = load_engine_file(dir / language_engine_file(script));
    ASSERT_NE(engine.recognizer, nullptr);
    const CharacterSet& reads = engine.recognizer->charset();
    ASSERT_FALSE(reads.all_characters());
    const auto& same_proba = engine.recognizer->same_proba();
    ASSERT_NE(same_proba, nullptr);
    const std::set<char16_t> left_out = signs_left_out(inventory, script, reads);
    const auto answers = [&](const common::ExtendedUnicode& c) {
      if (reads.test(c) || left_out.count(c.unicode) != 0) return true;
      const auto* companions = same_proba->find(c);
      return companions != nullptr &&
             std::any_of(companions->begin(), companions->end(), [&](const auto& g) { return reads.test(g); });
    };
    ocr::FeatureTree own;
    own.load(dir / language_dictionary_file(script));
    std::vector<common::ExtendedUnicode> expected, found;
    for (const auto& m : *main_dictionary.all_accurate_elems) {
      if (answers(m.value)) expected.push_back(m.value);
    }
    for (const auto& m : *own.all_accurate_elems) found.push_back(m.value);
    EXPECT_EQ(found, expected);
    EXPECT_LT(found.size(), main_dictionary.all_accurate_elems->size());
    EXPECT_EQ(own.average_distance_good_element_to_dico, main_dictionary.average_distance_good_element_to_dico);
  }
}

// The signs' search reads pairs of the inventory's small Latin letters and
// digits, and of them beside marks, and the letters the inventory's signs
// are drawn with, through the engine of every script with that script's
// characters alone. On "mm", "m.", "(m" and "m)", and "IV" (no pair: its
// letters are capitals), the engine for Korean pages leaves out ㎜ and Ⅳ,
// which the Korean characters take "mm" and "IV" for; every sign left out
// is one of its script's characters, and the Latin engine leaves out none.
TEST(SmallEngine, TheSignsSearchLeavesOutTheSignsReadForLatinLetters) {
  const std::vector<Script> scripts(kScripts.begin(), kScripts.end());
  Inventory inventory = make_inventory(scripts, 200);
  inventory.by_script[static_cast<size_t>(Script::kLatin)] = {u'm', u'(', u')', u'I', u'V'};
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  BuildConfig config;
  config.nb_threads = 4;
  const std::vector<std::set<char16_t>> left_out = signs_read_for_latin_letters(
      ASIAN_SMALL_ENGINE, inventory, scripts, fonts, std::vector<bool>(fonts.size(), true), config);
  ASSERT_EQ(left_out.size(), kScripts.size());
  EXPECT_EQ(left_out[static_cast<size_t>(Script::kKorean)].count(u'\u339C'), 1u);
  EXPECT_EQ(left_out[static_cast<size_t>(Script::kKorean)].count(u'\u2163'), 1u);
  EXPECT_TRUE(left_out[static_cast<size_t>(Script::kLatin)].empty());
  for (Script script : scripts) {
    const CharacterSet of_the_script(script_character_set(inventory, script), false);
    for (char16_t sign : left_out[static_cast<size_t>(script)]) {
      EXPECT_TRUE(of_the_script.test(common::ExtendedUnicode{sign, 0}))
          << script_name(script) << " " << std::hex << static_cast<int>(sign);
    }
  }
}

// A row of separate dashes: every dash is one blob whose candidates are the
// bars that share its score. The distances that guide the search are worked
// out over every node of the first step's graph, where the states of the
// special characters hold the bar before and the weight of the pair: about
// a node for each pair of bars at each dash. The typographical model's
// states hold the two characters before; it is asked only where the search
// goes. In the first step it would multiply that graph by the bars again.
TEST(SmallEngine, ARowOfDashesKeepsTheGraphOfTheDistancesSmall) {
  LoadedEngine loaded = load_engine_file(ASIAN_SMALL_ENGINE);
  auto* engine = dynamic_cast<ocr::DecisionEngine*>(loaded.engine.get());
  ASSERT_NE(engine, nullptr);
  const std::u16string bars = u"-\u2010\u2013\u2014\u2015\u2500\u2501\u4E00\u30FC\uFF0D_\uFF3F";
  constexpr int32_t kDashes = 12;
  ocr::BasicOCRResult result;
  std::vector<ocr::testing::WordPlan> words;
  for (int32_t i = 0; i < kDashes; ++i) {
    ocr::testing::WordPlan dash;
    dash.positions.emplace_back();
    for (char16_t bar : bars) dash.positions.back().push_back({bar, 0.9, 1});
    dash.atom_pixels = {56};
    words.push_back(dash);
  }
  const int32_t line = ocr::testing::add_line(result, words);
  // Each dash 14 x 4 pixels, 22 pixels apart, on one line.
  int32_t dash = 0;
  for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w), ++dash) {
    for (int32_t b = result.words()[w].first_blob; b >= 0; b = result.blobs()[b].first_alternate) {
      result.blobs()[b].coordinates =
          Box{.x_max = 114.0 + 36 * dash, .y_max = 204, .x_min = 100.0 + 36 * dash, .y_min = 200};
    }
  }
  ASSERT_EQ(dash, kDashes);

  auto graph = std::make_shared<ocr::DecisionGraph>(line, &result);
  ocr::ComposedDecision composed = engine->compose_language_models(graph);
  const size_t nodes = ocr::compute_distances_to_end(*composed.intermediate_graph)->size();
  EXPECT_LT(nodes, 2 * kDashes * bars.size() * bars.size());
  // The search on the final graph still reads a bar at every dash.
  engine->decide_graph(*composed.final_graph, *composed.intermediate_graph, *graph, *composed.top_link, result);
  for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
    int32_t chosen = 0;
    for (int32_t b = result.words()[w].first_blob; b >= 0; b = result.blobs()[b].first_alternate) {
      if (result.blobs()[b].global_proba > 0) ++chosen;
    }
    EXPECT_EQ(chosen, 1);
  }
}

// The scorer's probability of the first alternative on renders like the
// held-out ones the fit saw (training fonts at sizes not trained on, clean
// or lightly degraded).
struct ScoredAnswer {
  double p = 0.0;
  bool right = false;
};

// The fit is of the feature-based recognizer's answers: the plain variant,
// whatever the engine file chose.
class SmallEngineCalibration : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine_ = new LoadedEngine(load_engine_file(std::filesystem::path(ASIAN_SMALL_ENGINE_DIR) / kPlainEngineFile));
  }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }

  static LoadedEngine* engine_;
};
LoadedEngine* SmallEngineCalibration::engine_ = nullptr;

TEST_F(SmallEngineCalibration, TheEngineScoresThroughTheFittedWrapper) {
  const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(engine_->scorer.get());
  ASSERT_NE(fitted, nullptr);
  // A probability that falls as the local value (a distance) grows.
  EXPECT_GT(fitted->has_a_solution().a, 0.0);
  EXPECT_GT(fitted->is_best_solution().a, 0.0);
  EXPECT_LT(fitted->is_best_solution().b, 0.0);
  EXPECT_EQ(fitted->sub_recognizer().get(), static_cast<ocr::SingleCharRecognizer*>(engine_->recognizer));
}

// What the fit learnt from is what the wrapper maps at read time: the local
// values the calibration stage collects from a sample's features are those
// of the answer the engine gives on the sample's image, in the same order,
// and the wrapper's probabilities are the fitted functions of them.
TEST_F(SmallEngineCalibration, TheFitSawTheLocalValuesTheWrapperMaps) {
  const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(engine_->scorer.get());
  ASSERT_NE(fitted, nullptr);
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  SampleMaker maker(fonts);
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  const std::vector<std::u16string> dirs;
  common::RessourcesManager manager;
  extractor.init_with_ressources(dirs.begin(), dirs.end(), manager);
  const std::vector<char16_t> chars = make_inventory({Script::kJapanese}, 200).by_script[static_cast<size_t>(Script::kJapanese)];
  std::mt19937 random(3);
  common::BasicImage image;
  size_t checked = 0;
  for (size_t i = 0; i < chars.size() && checked < 40; i += 5) {
    const common::ExtendedUnicode c{static_cast<uint16_t>(chars[i]), 0};
    const int32_t font = static_cast<int32_t>(i % fonts.size());
    if (!maker.covers(font, chars[i]) || !maker.make(font, c, chars, 34, Degradation::kLight, random, image)) continue;
    LabelledSample sample;
    sample.truth = c;
    extractor.extract(image, sample.x, nullptr);
    const std::vector<HeldOutCandidates> collected = collect_held_out_candidates(*engine_->recognizer, {sample});
    ASSERT_EQ(collected.size(), 1u);
    const ocr::SingleBlobResult* answer = engine_->scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
    ASSERT_NE(answer, nullptr);
    std::vector<double> read_time;
    for (int32_t id = answer->get_first_alternative(); id >= 0; id = answer->get_next_alternative(id)) {
      read_time.push_back(answer->get_alternative_local_proba(id));
    }
    ASSERT_EQ(read_time.size(), collected[0].alternatives.size());
    ASSERT_FALSE(read_time.empty());
    for (size_t k = 0; k < read_time.size(); ++k) EXPECT_EQ(read_time[k], collected[0].alternatives[k].local_value);
    const double x0 = read_time[0];
    EXPECT_EQ(answer->get_alternative_global_proba(answer->get_first_alternative()),
              ocr::logistic_of(fitted->has_a_solution(), x0));
    ++checked;
  }
  EXPECT_GE(checked, 20u);
}

// The blob growing makes no blob under ocr::kMinBlobProbability: nearly
// every held-out character the engine reads right must score above it, or
// on a page a character the models fit loosely is read as its pieces. With
// every joined render in the fit, 0.8% of them scored under it.
TEST_F(SmallEngineCalibration, NearlyEveryHeldOutCharacterReadRightMakesABlob) {
  const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(engine_->scorer.get());
  ASSERT_NE(fitted, nullptr);
  std::ifstream in(std::filesystem::path(ASIAN_SMALL_ENGINE_DIR) / "calibration_candidates.tsv");
  ASSERT_TRUE(in) << "the small engine's calibration answers";
  std::string line;
  std::getline(in, line);  // the header
  size_t nb_right = 0, nb_under = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string sample, truth, rank, value, distance;
    double local = 0.0;
    int correct = 0;
    fields >> sample >> truth >> rank >> value >> distance >> local >> correct;
    if (rank != "0" || truth == "0000" || correct != 1) continue;
    ++nb_right;
    if (ocr::logistic_of(fitted->has_a_solution(), local) < ocr::kMinBlobProbability) ++nb_under;
  }
  ASSERT_GT(nb_right, 1000u);
  EXPECT_LT(static_cast<double>(nb_under), 0.005 * static_cast<double>(nb_right))
      << nb_under << " of " << nb_right << " right first answers under the blob floor";
}

// Calibrated, not flat: on renders like the held-out ones, the answers'
// mean probability is close to their rate of right ones, in each bin of
// probability with enough answers as well as overall, and the probabilities
// spread; on an unseen font a right first alternative scores higher on
// average than a wrong one. (A raw score gives about 0.97 to anything.)
// The renders are mixed as the fit's are: characters, and a character
// joined with its right neighbour (never right) for every six of them,
// as a page's segmentation hands both to the recognizer.
TEST_F(SmallEngineCalibration, FirstAlternativeProbabilitiesMatchTheirRateOfRightAnswers) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  SampleMaker maker(fonts);
  std::mt19937 random(11);
  common::BasicImage image;
  std::vector<ScoredAnswer> answers;
  size_t nb_characters = 0, nb_joined = 0;
  for (Script script : kScripts) {
    const std::vector<char16_t> chars = make_inventory({script}, 200).by_script[static_cast<size_t>(script)];
    for (size_t i = 0; i < chars.size(); ++i) {
      const common::ExtendedUnicode c{static_cast<uint16_t>(chars[i]), 0};
      for (int32_t f = static_cast<int32_t>(i % 3); f < maker.nb_fonts(); f += 4) {
        // Two in three lightly degraded, as the held-out samples.
        const Degradation d = (i + static_cast<size_t>(f)) % 3 != 1 ? Degradation::kLight : Degradation::kTraining;
        if (!maker.covers(f, chars[i]) || !maker.make(f, c, chars, 26 + 10 * (f % 2), d, random, image)) continue;
        const ocr::SingleBlobResult* answer =
            engine_->scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
        const int32_t first = answer == nullptr ? -1 : answer->get_first_alternative();
        if (first < 0) continue;
        // A character that shares its glyph with the truth (a full-width
        // form, say) is as right as the glyph can tell.
        const std::u16string& v = answer->get_alternative_value(first);
        const common::ExtendedUnicode got{static_cast<uint16_t>(v.empty() ? 0 : v[0]),
                                          static_cast<uint8_t>(answer->is_alternative_rotated(first) ? 1 : 0)};
        const auto* companions = engine_->recognizer->same_proba()->find(c);
        const bool right = v.size() == 1 && (got == c || (companions != nullptr &&
                                                          std::find(companions->begin(), companions->end(), got) !=
                                                              companions->end()));
        answers.push_back({answer->get_best_proba(), right});
        ++nb_characters;
      }
      for (int32_t f = static_cast<int32_t>(i % 4); 6 * nb_joined < nb_characters && f < maker.nb_fonts(); f += 4) {
        const Degradation d = nb_joined % 2 == 0 ? Degradation::kLight : Degradation::kTraining;
        if (!maker.covers(f, chars[i]) || !maker.make_pair(f, c, chars, 26 + 10 * (f % 2), d, random, image)) continue;
        const ocr::SingleBlobResult* answer =
            engine_->scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
        if (answer == nullptr || answer->get_first_alternative() < 0) continue;
        answers.push_back({answer->get_best_proba(), false});
        ++nb_joined;
      }
    }
  }
  ASSERT_GT(answers.size(), 1500u);
  ASSERT_GT(nb_joined, 300u);
  struct Bin {
    double low, high;
    size_t n = 0;
    double p = 0.0, right = 0.0;
  };
  std::vector<Bin> bins{{0.0, 0.8}, {0.8, 0.95}, {0.95, 1.01}};
  double p_low = 1.0, p_high = 0.0, p_all = 0.0, right_all = 0.0;
  for (const ScoredAnswer& a : answers) {
    for (Bin& b : bins) {
      if (a.p >= b.low && a.p < b.high) {
        ++b.n;
        b.p += a.p;
        b.right += a.right ? 1.0 : 0.0;
      }
    }
    p_low = std::min(p_low, a.p);
    p_high = std::max(p_high, a.p);
    p_all += a.p;
    right_all += a.right ? 1.0 : 0.0;
  }
  const double n = static_cast<double>(answers.size());
  std::cout << answers.size() << " answers: mean p " << p_all / n << ", right " << right_all / n << ", p from "
            << p_low << " to " << p_high << "\n";
  EXPECT_NEAR(p_all / n, right_all / n, 0.03);
  EXPECT_GT(p_high - p_low, 0.3);
  for (const Bin& b : bins) {
    if (b.n == 0) continue;
    std::cout << "p in [" << b.low << ", " << b.high << "): " << b.n << " answers, mean p " << b.p / b.n
              << ", right " << b.right / b.n << "\n";
    // The fit has two parameters, so a bin's mean may stray from its rate
    // of right answers; how far depends on which characters the small
    // inventory draws (up to 0.13 seen in the middle bin).
    if (b.n >= 40) {
      EXPECT_NEAR(b.p / b.n, b.right / b.n, 0.15) << "bin from " << b.low;
    }
  }

  // Unseen fonts, every script pooled: the wrong first alternatives are
  // too few in any one script to compare.
  MeasureConfig config;
  config.small_inventory = 200;
  config.chars_per_script = 100;
  double right_sum = 0.0, wrong_sum = 0.0;
  size_t nb_right = 0, nb_wrong = 0;
  const FontEntry droid{"fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf", 0, ""};
  const FontEntry bandal{"fonts-alee", "truetype/alee/Bandal.ttf", 0, ""};
  for (Script script : kScripts) {
    config.scripts = {script};
    config.fonts = {script == Script::kLatin ? bandal : droid};
    for (const MeasureRow& row : measure(*engine_, config)) {
      const size_t right = row.covered - row.nb_wrong;
      right_sum += row.mean_proba_right * static_cast<double>(right);
      wrong_sum += row.mean_proba_wrong * static_cast<double>(row.nb_wrong);
      nb_right += right;
      nb_wrong += row.nb_wrong;
    }
  }
  ASSERT_GE(nb_wrong, 10u);
  ASSERT_GE(nb_right, 100u);
  std::cout << "unseen fonts: mean p of " << nb_right << " right first alternatives " << right_sum / nb_right
            << ", of " << nb_wrong << " wrong ones " << wrong_sum / nb_wrong << "\n";
  EXPECT_GT(right_sum / nb_right, wrong_sum / nb_wrong + 0.05);
}

// Every recognizer variant the build measured is there and reads clean
// renders of the training fonts about as well as the plain one; the engine
// file holds one of them in the fitted wrapper.
TEST(SmallEngineVariants, EveryVariantReadsAboutAsWellAsThePlainOne) {
  const std::filesystem::path dir = ASIAN_SMALL_ENGINE_DIR;
  MeasureConfig config;
  config.font_set = FontSet::kTraining;
  config.fonts = core_training_fonts();
  config.chars_per_script = 40;
  config.small_inventory = 200;
  const auto mean_top1 = [&](const char* file) {
    LoadedEngine engine = load_engine_file(dir / file);
    double top1 = 0.0;
    const std::vector<MeasureRow> rows = measure(engine, config);
    for (const MeasureRow& r : rows) top1 += r.top1 / static_cast<double>(rows.size());
    return top1;
  };
  const double plain = mean_top1(kPlainEngineFile);
  EXPECT_GT(plain, 0.9);
  ASSERT_TRUE(std::filesystem::exists(dir / kClusteredDictionaryFile));
  for (const char* file : {kSimilarEngineFile, kClusteringEngineFile, kClusteringSimilarEngineFile}) {
    if (!std::filesystem::exists(dir / file)) {
      // Only the similar-characters variants, and only without a table.
      EXPECT_FALSE(std::filesystem::exists(dir / kConfusionTableFile)) << file;
      continue;
    }
    EXPECT_GE(mean_top1(file), plain - 0.03) << file;
  }

  LoadedEngine chosen = load_engine_file(ASIAN_SMALL_ENGINE);
  const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(chosen.scorer.get());
  ASSERT_NE(fitted, nullptr);
  const ocr::SingleCharRecognizer* inner = fitted->sub_recognizer().get();
  if (const auto* c = dynamic_cast<const ocr::SingleCharRecognizerWithClustering*>(inner)) {
    inner = c->sub_recognizer().get();
  }
  if (const auto* s = dynamic_cast<const ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(inner)) {
    ASSERT_NE(s->similar_characters(), nullptr);
    inner = s->sub_recognizer().get();
  }
  EXPECT_EQ(inner, static_cast<const ocr::SingleCharRecognizer*>(chosen.recognizer));
}

}  // namespace
}  // namespace dictionary_builder
