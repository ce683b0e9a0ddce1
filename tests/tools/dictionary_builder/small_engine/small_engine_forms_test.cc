// The small engine the builder made, in both forms: its description is
// rebuilt from what the engine directory holds (its character set from the
// signs found again as the build found them) and checked to write the
// builder's XML file byte for byte, then written in the binary form beside
// it; the two files load through the exports and read rendered pages of
// every script alike. The same for the engine file for Korean pages, with
// its order of languages, its character set and its dictionary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "asian_ocr.h"
#include "decision/engine/decision_engine.h"
#include "foundation/text/utf8.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "tests/test_out_dir.h"
#include "tests/tools/dictionary_builder/small_engine/left_out_signs.h"
#include "tests/tools/dictionary_builder/script_pages.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/engine_resources.h"
#include "tools/dictionary_builder/measure.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace dictionary_builder;

constexpr size_t kSmallInventory = 200;  // the small engine's inventory, as built by its fixture

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The description the builder wrote the engine file from: its fixed names,
// the default scripts and counts, the resources the directory holds, the
// recognizer variant the build chose (it weighs speed, so a loaded machine
// may choose another) and the fitted functions of the engine's recognizer.
EngineDescription rebuilt_description(const fs::path& engine_file) {
  const fs::path dir = engine_file.parent_path();
  const BuildConfig defaults;
  EngineDescription d;
  d.dictionaries = {kDictionaryFile};
  d.same_proba_file = kSameProbaFile;
  d.scripts = defaults.scripts;
  d.nb_alternates = defaults.nb_alternates;
  d.resources.power_table_file = kPowerTableFile;
  d.resources.font_metrics_file = kFontMetricsFile;
  if (fs::is_regular_file(dir / kBigramFile)) d.resources.bigram_file = kBigramFile;
  if (fs::is_regular_file(dir / kKoreanWordsFile)) d.resources.korean_words_file = kKoreanWordsFile;
  const LoadedEngine engine = load_engine_file(engine_file);
  const ocr::SingleCharRecognizer* recognizer = engine.scorer.get();
  if (const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(recognizer)) {
    d.fitted = FittedFunctions{fitted->has_a_solution().a, fitted->has_a_solution().b,
                               fitted->is_best_solution().a, fitted->is_best_solution().b};
    recognizer = fitted->sub_recognizer().get();
  }
  const ocr::SingleCharRecognizerFromFeatureVec* second_stage = nullptr;
  if (const auto* clustering = dynamic_cast<const ocr::SingleCharRecognizerWithClustering*>(recognizer)) {
    ClusteringStage stage;
    stage.dictionary_file = kClusteredDictionaryFile;
    stage.number_candidates_first_pass = defaults.candidates_first_pass;
    d.clustering = stage;
    d.nb_alternates_for_fast_pass = defaults.clustering_fast_pass;
    second_stage = clustering->sub_recognizer().get();
  }
  if (dynamic_cast<const ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(recognizer) != nullptr ||
      dynamic_cast<const ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(second_stage) != nullptr) {
    d.confusing_table_file = kConfusionTableFile;
  }
  if (const auto* decision = dynamic_cast<const ocr::DecisionEngine*>(engine.engine.get());
      decision != nullptr && decision->components().latinRecognizerWithDecision_ != nullptr) {
    d.latin_engine = LatinEngineSettings{};
  }
  return d;
}

// The signs the build left out of each script's engine for the Latin letters
// they are read for, as the engine files of the scripts' pages show them
// (the search that found them runs in the build alone: it is slow).
std::vector<std::set<char16_t>> signs_left_out(const std::vector<Script>& scripts) {
  const Inventory inventory = make_inventory(scripts, kSmallInventory);
  const fs::path dir = fs::path(ASIAN_SMALL_ENGINE).parent_path();
  std::vector<std::set<char16_t>> left_out(inventory.by_script.size());
  for (Script script : scripts) {
    const LoadedEngine engine = load_engine_file(dir / language_engine_file(script));
    if (engine.recognizer == nullptr) {
      ADD_FAILURE() << "no recognizer in " << language_engine_file(script);
      continue;
    }
    left_out[static_cast<size_t>(script)] = signs_left_out(inventory, script, engine.recognizer->charset());
  }
  return left_out;
}

class SmallEngineForms : public testing::Test {
 protected:
  void TearDown() override {
    for (EngineHandle* engine : engines_) asian_close(engine);
    if (result_ != nullptr) asian_delete_ocr_result(result_);
  }

  EngineHandle* create(const fs::path& file, const std::string& directory) {
    const char* dirs[] = {directory.c_str()};
    EngineHandle* engine = nullptr;
    const int code = asian_create_engine(&engine, file.string().c_str(), dirs, dirs + 1, true, nullptr);
    engines_.push_back(engine);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine);
    return code == ASIAN_OK ? engine : nullptr;
  }

  std::u16string read(EngineHandle* engine, const common::BasicImage& image) {
    if (result_ == nullptr) result_ = asian_create_ocr_result();
    const int code = asian_read(engine, result_, const_cast<uint8_t*>(image.get_data()), image.get_width(),
                                image.get_height(), image.get_bytes_per_row(), image.get_type(), 300, 300, nullptr,
                                nullptr, nullptr, 0, 100);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine);
    return script_pages::result_text(result_);
  }

  // Checks that the description writes the builder's XML file, writes its
  // binary form under binary_name, and creates an engine from each (null
  // when one fails), both reading the XML file's directory.
  std::pair<EngineHandle*, EngineHandle*> both_forms(const EngineDescription& description, const fs::path& xml_file,
                                                     const std::string& binary_name) {
    EXPECT_EQ(engine_description_xml(description), file_text(xml_file))
        << "the rebuilt description does not write the builder's file";
    binary_file_ = test_support::test_out_dir("small_engine_forms") / binary_name;
    dictionary_writer::save(binary_file_, engine_description_binary(description));
    const std::string directory = xml_file.parent_path().string();
    return {create(xml_file, directory), create(binary_file_, directory)};
  }

  std::vector<EngineHandle*> engines_;
  ResultHandle* result_ = nullptr;
  fs::path binary_file_;
};

TEST_F(SmallEngineForms, BothFormsOfTheSmallEngineReadPagesAlike) {
  if (!script_pages::fonts_available()) GTEST_SKIP() << "a page font is missing";
  const fs::path xml_file(ASIAN_SMALL_ENGINE);
  EngineDescription description = rebuilt_description(xml_file);
  // Every character but the signs left out of any script's engine, and the
  // forms drawn as ASCII letters and digits.
  description.character_set = inventory_character_set(make_inventory(description.scripts, kSmallInventory),
                                                      signs_of_every_script(signs_left_out(description.scripts)));
  const auto [from_xml, from_binary] = both_forms(description, xml_file, "default_engine.bin");
  ASSERT_NE(from_xml, nullptr);
  ASSERT_NE(from_binary, nullptr);
  for (const script_pages::PageFont& font : script_pages::page_fonts()) {
    SCOPED_TRACE(font.file);
    const script_pages::ScriptPage page = script_pages::make_page(font, kSmallInventory, 2, 8, 21);
    const std::u16string xml_read = read(from_xml, page.page.grey);
    // The page is read into characters, so the comparison is over real text
    // (how well it is read is the accuracy tests' business).
    const auto characters = [](const std::u16string& text) {
      return text.size() - static_cast<size_t>(std::count(text.begin(), text.end(), u'\n'));
    };
    EXPECT_GE(2 * characters(xml_read), characters(page.truth)) << common::encode_utf8(xml_read);
    EXPECT_EQ(read(from_binary, page.page.grey), xml_read);
  }
}

TEST_F(SmallEngineForms, BothFormsOfTheEngineForKoreanPagesReadAlike) {
  if (!script_pages::fonts_available()) GTEST_SKIP() << "a page font is missing";
  const fs::path xml_file = fs::path(ASIAN_SMALL_ENGINE).parent_path() / language_engine_file(Script::kKorean);
  EngineDescription description = rebuilt_description(ASIAN_SMALL_ENGINE);
  description.scripts = with_script_first(description.scripts, Script::kKorean);
  description.dictionaries = {language_dictionary_file(Script::kKorean)};
  // Without the signs the engine reads for Latin letters.
  const std::vector<std::set<char16_t>> left_out = signs_left_out(description.scripts);
  description.character_set = script_character_set(make_inventory(description.scripts, kSmallInventory),
                                                    Script::kKorean, left_out[static_cast<size_t>(Script::kKorean)]);
  const auto [from_xml, from_binary] = both_forms(description, xml_file, "default_engine_ko.bin");
  ASSERT_NE(from_xml, nullptr);
  ASSERT_NE(from_binary, nullptr);
  EXPECT_EQ(asian_get_nth_language(from_binary, 0), asian_get_nth_language(from_xml, 0));
  // The recognizer of each form reads the same characters, not all of them.
  const LoadedEngine xml_engine = load_engine_file(xml_file);
  const LoadedEngine binary_engine = load_engine_file(binary_file_, xml_file.parent_path());
  ASSERT_NE(xml_engine.recognizer, nullptr);
  ASSERT_NE(binary_engine.recognizer, nullptr);
  EXPECT_FALSE(xml_engine.recognizer->charset().all_characters());
  EXPECT_TRUE(xml_engine.recognizer->charset() == binary_engine.recognizer->charset());
  const auto korean = std::find_if(script_pages::page_fonts().begin(), script_pages::page_fonts().end(),
                                   [](const script_pages::PageFont& f) { return f.script == Script::kKorean; });
  ASSERT_NE(korean, script_pages::page_fonts().end());
  const script_pages::ScriptPage page = script_pages::make_page(*korean, kSmallInventory, 2, 8, 22);
  const std::u16string xml_read = read(from_xml, page.page.grey);
  EXPECT_FALSE(xml_read.empty());
  EXPECT_EQ(read(from_binary, page.page.grey), xml_read);
}

}  // namespace
