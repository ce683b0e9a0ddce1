// The builder's engine file read back by the library's loader: a decision
// engine reading one line at a time, with the nearest-neighbour segmentor
// on the power table, the recognizer bare or in its fitted wrapper, and the
// language models and word list of the resources it is given, and the
// renormalising general engine adapter as the Latin engine of the final pass
// when the description has one; the recognizer with clustering and the
// similar-characters stage around it when the description names their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adapters/kov/kov_renormalized_engine.h"
#include "api/engine_loading.h"
#include "decision/engine/decision_engine.h"
#include "decision/weights/decision_weight.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/model/language_model.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "features/feature_extractor_with_pca.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "tests/language_models/models/model_walk.h"
#include "tests/test_out_dir.h"
#include "language_models/font_metrics/font_metrics.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/engine_resources.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace dictionary_builder {
namespace {

// Writes the description as XML into the test's output directory and loads it back with that same
// directory as the only search directory. The cast yields null when the loader built some other
// kind of engine, so callers assert on the result before they look inside. Only the XML is saved
// here, so the tests compare the file names and settings the engine holds.
std::shared_ptr<ocr::DecisionEngine> load(const EngineDescription& d, const std::string& name) {
  const auto dir = test_support::test_out_dir("dictionary_builder_test_out/engine_description");
  dictionary_writer::save(dir / name, engine_description_xml(d));
  std::shared_ptr<ocr::OCREngine> engine;
  ocr::api::load_engine(engine, (dir / name).u16string(), {dir.u16string()});
  return std::dynamic_pointer_cast<ocr::DecisionEngine>(engine);
}

// The common starting point: two scripts, all three optional resources, and no fitted functions,
// clustering, confusion table or Latin engine. Tests change their own copy, so a stage or resource
// added here shifts the expectations of several of them at once.
EngineDescription description() {
  EngineDescription d;
  d.dictionaries = {"dictionary.bin"};
  d.scripts = {Script::kKorean, Script::kJapanese};
  d.same_proba_file = "same_proba.bin";
  d.resources.font_metrics_file = "font_metrics.bin";
  d.resources.bigram_file = "cjk_bigrams.bin";
  d.resources.korean_words_file = "korean_words.bin";
  // Both numbers have an exact binary form, so the test can compare them with plain equality after
  // their trip through the text.
  d.typographical.fit_a = 2.0;
  d.typographical.fit_b = -0.5;
  return d;
}

TEST(EngineDescription, TheFileIsADecisionEngineWithEveryPartItsResourcesAllow) {
  const auto engine = load(description(), "full.xml");
  ASSERT_NE(engine, nullptr);
  const ocr::DecisionEngineSettings& s = engine->settings();
  EXPECT_TRUE(s.one_line_at_a_time);
  EXPECT_EQ(s.font_metrics_file_name, "font_metrics.bin");
  EXPECT_EQ(s.korean_dictionary_file_name, "korean_words.bin");
  EXPECT_TRUE(s.debug_log_dir.empty());
  EXPECT_FALSE(s.print_decision_graph || s.print_segmented_text || s.print_result_as_text);

  // The raw pointers taken from the components own nothing; they stay valid because the engine
  // lives to the end of the test. A null from the cast means that another type fills the slot.
  const auto* segmentor = dynamic_cast<const ocr_asian::NearestNeighborSegmentor*>(engine->components().segmentor.get());
  ASSERT_NE(segmentor, nullptr);
  EXPECT_EQ(segmentor->settings().file_fast_invert_x_power_y, "fast_invert_x_power_y.bin");
  EXPECT_EQ(segmentor->settings().force_text_direction, 3u);

  // With no fitted functions, clustering or confusion table in the description, the feature-based
  // recognizer itself must fill the slot; any wrapper around it would make this cast fail.
  const auto* recognizer =
      dynamic_cast<const ocr::FeatureBasedSingleCharRecognizer*>(engine->components().recognizer.get());
  ASSERT_NE(recognizer, nullptr);
  ASSERT_EQ(recognizer->get_nb_languages(), 2);
  EXPECT_EQ(static_cast<const ocr::OCREngine*>(recognizer)->get_nth_language(0), common::KOREAN);
  // The description has no Latin engine, so both Latin slots stay empty and the reprocessing flag
  // stays off.
  EXPECT_EQ(engine->components().latinRecognizer_, nullptr);
  EXPECT_EQ(engine->components().latinRecognizerWithDecision_, nullptr);
  EXPECT_FALSE(s.kov_post_processing);
  EXPECT_EQ(engine->components().other_engine, nullptr);

  const auto& step1 = engine->components().language_models_step1;
  ASSERT_EQ(step1.size(), 1u);
  // The models sit in a template wrapper, so a cast to the exact instantiation tells which model a
  // list entry holds, and model() then gives its settings.
  const auto* special = dynamic_cast<const ocr::LanguageModelImpl<ocr::SpecialCharsModel>*>(step1[0].get());
  ASSERT_NE(special, nullptr);
  EXPECT_EQ(special->model().language, common::KOREAN);
  // The typographical model is asked only about the nodes the search
  // reaches: in the first step, the distance walk would visit every pair of
  // candidates of every two blobs.
  const auto& step2 = engine->components().language_models_step2;
  // The position matters as well as the count: the typographical model comes first and the bigrams
  // second, and the bigram test below reads index 1 on the same assumption.
  ASSERT_EQ(step2.size(), 2u);
  const auto* typographical = dynamic_cast<const ocr::LanguageModelImpl<ocr::TypographicalModel>*>(step2[0].get());
  ASSERT_NE(typographical, nullptr);
  EXPECT_EQ(typographical->model().font_metrics_file, "font_metrics.bin");
  EXPECT_EQ(typographical->model().fitFunction.a, 2.0);
  EXPECT_EQ(typographical->model().fitFunction.b, -0.5);
  const auto* bigrams = dynamic_cast<const ocr::LanguageModelImpl<ocr::BigramModel>*>(step2[1].get());
  ASSERT_NE(bigrams, nullptr);
  EXPECT_EQ(bigrams->model().bigram_file_name, "cjk_bigrams.bin");
}

// Pairs from a map, every other pair unseen.
class PairTable : public common::BigramsInterface {
 public:
  explicit PairTable(std::map<std::pair<char16_t, char16_t>, float> pairs) : pairs_(std::move(pairs)) {}
  // The last argument is ignored. A pair not in the map gives 0, which stands for never seen, and
  // the key is ordered: {서, 를} is found only when 서 comes first.
  float bigram_probability(char16_t previous, char16_t current, int) const override {
    const auto found = pairs_.find({previous, current});
    return found == pairs_.end() ? 0.0f : found->second;
  }
  float monogram_probability(char16_t) const override { return 0.0f; }
  // Both ends come from the same empty member vector, so a walk stops at once. A local vector
  // would leave the iterators dangling after the return.
  MonogramIterator monograms_begin() const override { return empty_.cbegin(); }
  MonogramIterator monograms_end() const override { return empty_.cend(); }
  void get_monograms(common::MonogramList&) const override {}

 private:
  std::map<std::pair<char16_t, char16_t>, float> pairs_;
  std::vector<common::MonogramRecord> empty_;
};

// A blob read 믈 at 0.97 and 를 at 0.79 after 서, where the pair 서를 has the
// conditional probability 0.022 and 서믈 was never seen: the fused weights
// of the two readings, the bigram model's weight fused into the reading's.
std::pair<double, double> fused_reads(const ocr::BigramModel& settings) {
  // The settings are const and belong to the loaded engine, so the table goes into a copy. The fit
  // and the probability bounds come along with it, and they are what this comparison is about.
  ocr::BigramModel model = settings;
  model.bigram_table = std::make_shared<PairTable>(std::map<std::pair<char16_t, char16_t>, float>{
      {{u'서', u'를'}, 0.022f}});
  language_models_test::Labels labels;
  // Fuses one reading with its bigram weight. Both calls use the same previous character and the
  // same weight of 100 for the reading, so the results differ only through the character and its
  // probability.
  const auto fused = [&](char16_t c, double proba) {
    const ocr::DecisionGraphLabelPointer label = labels.blob(std::u16string(1, c));
    const ocr::DecisionGraphWeight pair = model.arc_weight(ocr::BigramArc{label, u'서', 1.0});
    return ocr::fuse(ocr::AverageProba(ocr::DecisionGraphWeight{proba, 100}), ocr::AverageProba(pair)).proba;
  };
  // The seen pair's result comes first and the unseen one's second; the callers unpack them in
  // that order.
  return {fused(u'를', 0.79), fused(u'믈', 0.97)};
}

TEST(EngineDescription, TheBigramsCanOverturnACloseReadWhereTheModelsDefaultsCannot) {
  const auto engine = load(description(), "bigrams.xml");
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->components().language_models_step2.size(), 2u);
  const auto* bigrams =
      dynamic_cast<const ocr::LanguageModelImpl<ocr::BigramModel>*>(engine->components().language_models_step2[1].get());
  ASSERT_NE(bigrams, nullptr);
  // description() leaves the bigram settings alone, so the file must carry the defaults of
  // BigramSettings, and the loaded model must match them exactly.
  const BigramSettings chosen;
  EXPECT_EQ(bigrams->model().fit_proba_, (ocr::LogisticFunction{chosen.fit_a, chosen.fit_b}));
  EXPECT_EQ(bigrams->model().min_proba, chosen.min_proba);
  EXPECT_EQ(bigrams->model().max_proba, chosen.max_proba);

  // On the reading alone 를 loses, 0.79 against 0.97. With the written settings, the pair seen at
  // 0.022 against one at 0 must be enough to turn that round.
  const auto [seen, unseen] = fused_reads(bigrams->model());
  EXPECT_GT(seen, unseen);
  // The same table and readings with a default-constructed model keep 믈 ahead, so the reversal
  // above is due to the settings in the file and not to the bigram data alone.
  const auto [seen_by_defaults, unseen_by_defaults] = fused_reads(ocr::BigramModel{});
  EXPECT_LT(seen_by_defaults, unseen_by_defaults);
}

TEST(EngineDescription, WhatHasNoDataIsLeftOut) {
  EngineDescription d = description();
  // An empty name stands for a missing resource. The typographical fit is still set here, but
  // without font metrics it does not bring the model in; with the bigrams gone too, the second
  // step has no models.
  d.resources.font_metrics_file.clear();
  d.resources.bigram_file.clear();
  d.resources.korean_words_file.clear();
  const auto engine = load(d, "bare.xml");
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->components().language_models_step1.size(), 1u);  // the special characters alone
  EXPECT_TRUE(engine->components().language_models_step2.empty());
  EXPECT_TRUE(engine->settings().korean_dictionary_file_name.empty());
}

TEST(EngineDescription, FittedFunctionsPutTheRecognizerInTheWrapper) {
  EngineDescription d = description();
  // The first two values come back as a and b of has_a_solution; the recognizer that stood bare
  // before is now reached through sub_recognizer().
  d.fitted = FittedFunctions{0.5, -3.0, 0.25, 0.1};
  const auto engine = load(d, "fitted.xml");
  ASSERT_NE(engine, nullptr);
  const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(engine->components().recognizer.get());
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->has_a_solution().a, 0.5);
  EXPECT_EQ(fitted->has_a_solution().b, -3.0);
  const auto* inner = dynamic_cast<const ocr::FeatureBasedSingleCharRecognizer*>(fitted->sub_recognizer().get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->get_nb_languages(), 2);
}

TEST(EngineDescription, ClusteringAndSimilarStagesWrapTheFeatureBasedRecognizerInTheirOrder) {
  for (const bool fitted : {false, true}) {
    for (const bool clustering : {false, true}) {
      for (const bool similar : {false, true}) {
        // The three digits give the flags in loop order: 101 is fitted and similar without
        // clustering.
        SCOPED_TRACE(std::to_string(fitted) + std::to_string(clustering) + std::to_string(similar));
        // A fresh description each round keeps a stage switched on in one combination from
        // lingering in the next.
        EngineDescription d = description();
        if (fitted) d.fitted = FittedFunctions{0.5, -3.0, 0.25, 0.1};
        if (clustering) {
          ClusteringStage c;
          c.dictionary_file = kClusteredDictionaryFile;
          c.number_candidates_first_pass = 123;
          d.clustering = c;
        }
        if (similar) d.confusing_table_file = kConfusionTableFile;
        const auto engine = load(d, "chain.xml");
        ASSERT_NE(engine, nullptr);
        // A cursor that owns nothing, moved inward one wrapper at a time while the engine keeps
        // the chain alive. The order from outside is fitted, clustering, similar characters,
        // feature-based; two stages swapped, or one missing, fail the cast at that step.
        ocr::SingleCharRecognizer* r = engine->components().recognizer.get();
        if (fitted) {
          auto* w = dynamic_cast<ocr::FittedSingleCharRecognizer2*>(r);
          ASSERT_NE(w, nullptr);
          r = w->sub_recognizer().get();
        }
        if (clustering) {
          auto* c = dynamic_cast<ocr::SingleCharRecognizerWithClustering*>(r);
          ASSERT_NE(c, nullptr);
          EXPECT_EQ(c->get_nb_languages(), 2);
          r = c->sub_recognizer().get();
        }
        if (similar) {
          auto* s = dynamic_cast<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(r);
          ASSERT_NE(s, nullptr);
          EXPECT_NE(s->extractor(), nullptr);
          r = s->sub_recognizer().get();
        }
        // Once each requested stage is peeled off, only the feature-based recognizer may remain.
        // For 000 this is the engine's recognizer itself, and a wrapper that was not asked for
        // would be caught here.
        auto* inner = dynamic_cast<ocr::FeatureBasedSingleCharRecognizer*>(r);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->get_nb_languages(), 2);
      }
    }
  }
}

}  // namespace
}  // namespace dictionary_builder

namespace dictionary_builder {
namespace {

// The resource files of an engine directory: the power table and the font
// metrics always, the language data only where the build made it.
TEST(EngineResources, LanguageDataIsCopiedWhenThereAndLeftOutOtherwise) {
  std::vector<ResolvedFont> fonts;
  // Font lookup reports a missing font by throwing a string. The test is then skipped with that
  // message, since the result depends on what the machine has installed.
  try {
    fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  } catch (const std::string& missing) {
    GTEST_SKIP() << missing;
  }
  const Inventory inventory = make_inventory({Script::kJapanese}, 20);
  const auto root = test_support::test_out_dir("dictionary_builder_test_out/engine_resources");
  const auto data = root / "data";
  std::filesystem::create_directories(data);
  // Only the bigram file is put into the data directory, so one call shows both cases: the bigrams
  // are copied and the Korean words left out. Its content is a plain word, as the test looks only
  // at whether the file arrives.
  dictionary_writer::save(data / kBigramFile, "bigrams");
  std::vector<std::string> said;
  // Both calls below add to the same list, so the count at the end covers the two together.
  const auto progress = [&](const std::string& line) { said.push_back(line); };

  const EngineResources with = write_engine_resources(root / "with", fonts, inventory, data, progress);
  EXPECT_EQ(with.bigram_file, kBigramFile);
  EXPECT_TRUE(with.korean_words_file.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "with" / kBigramFile));
  EXPECT_TRUE(std::filesystem::is_regular_file(root / "with" / kPowerTableFile));
  EXPECT_FALSE(std::filesystem::exists(root / "with" / "fast_invert_x_power_y.xml"));
  // An assertion, because the metrics file is loaded next.
  ASSERT_EQ(with.font_metrics_file, kFontMetricsFile);
  ocr::AllFontMetrics metrics;
  ocr::load_font_metrics_file(metrics, "font_metrics", root / "with" / kFontMetricsFile);
  EXPECT_EQ(metrics.font_descriptions.size(), metrics_faces(fonts, kMaxMetricsFaces).size());
  // A face need not have a glyph for each character of the inventory, so half is enough: 40
  // entries would ask for at least 20 features.
  EXPECT_GE(metrics.font_descriptions.front().features.size(), inventory.entries.size() / 2);

  // The directory "none" is not created here: a data directory that does not exist counts as no
  // data and is no error.
  const EngineResources without = write_engine_resources(root / "without", fonts, inventory, root / "none", progress);
  EXPECT_TRUE(without.bigram_file.empty());
  EXPECT_TRUE(without.korean_words_file.empty());
  // Exactly one such line over both calls: the second reports the absence, and the first, which
  // had the table, must not.
  EXPECT_EQ(std::count_if(said.begin(), said.end(),
                          [](const std::string& s) { return s.find("no bigram table") != std::string::npos; }),
            1);
}

TEST(EngineResources, OneFaceAStyle) {
  // With a limit of two, a is taken for gothic, b is passed over as a second gothic, c is taken
  // for mincho, and d is cut off by the limit although its style is new.
  const std::vector<ResolvedFont> fonts{{{"p", "a", 0, "gothic"}, "a"}, {{"p", "b", 0, "gothic"}, "b"},
                                        {{"p", "c", 0, "mincho"}, "c"}, {{"p", "d", 0, "kai"}, "d"}};
  const std::vector<ResolvedFont> faces = metrics_faces(fonts, 2);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0].path, "a");
  EXPECT_EQ(faces[1].path, "c");
}

// Settings apart from the defaults, so that a field written under the wrong
// name or left out shows.
TEST(EngineDescription, ALatinEngineIsTheRenormalisingAdapterAndTurnsOnReprocessing) {
  EngineDescription d = description();
  LatinEngineSettings latin;
  // Unlike halves and quarters, values such as 0.07 have no exact binary form, so the equality
  // checks below also require the XML to carry enough digits to restore the same double.
  latin.has_solution_a = 0.07;
  latin.has_solution_b = -3.5;
  latin.is_best_solution_a = 0.9;
  latin.is_best_solution_b = -0.04;
  latin.max_renormalized_proba = 0.25;
  for (const bool reprocess : {true, false}) {
    latin.reprocess = reprocess;
    // Assigned again each round, after the flag has changed, because the description holds its own
    // copy of the settings.
    d.latin_engine = latin;
    const auto engine = load(d, reprocess ? "latin.xml" : "latin_no_pass.xml");
    ASSERT_NE(engine, nullptr);
    // The flag decides only whether the final pass runs; the adapter is expected in its slot in
    // both rounds.
    EXPECT_EQ(engine->settings().kov_post_processing, reprocess);
    EXPECT_EQ(engine->components().latinRecognizer_, nullptr);
    const auto* kov =
        dynamic_cast<const ocr::RenormalizedOCREngineFromKOV*>(engine->components().latinRecognizerWithDecision_.get());
    ASSERT_NE(kov, nullptr);
    EXPECT_TRUE(kov->load_english_decision);
    EXPECT_FALSE(kov->load_asian_engine || kov->load_mervo_engine || kov->print_debug_log);
    EXPECT_TRUE(kov->same_proba_file.empty());
    EXPECT_TRUE(kov->debug_log_dir.empty());
    EXPECT_EQ(kov->subSingleCharRecongizer, nullptr);
    EXPECT_EQ(kov->has_solution, (ocr::LogisticFunction{0.07, -3.5}));
    EXPECT_EQ(kov->is_best_solution, (ocr::LogisticFunction{0.9, -0.04}));
    EXPECT_EQ(kov->max_renormalized_proba, 0.25);
  }
}

TEST(EngineResources, TheLatinEngineDataIsCopiedWholeOrNotAtAll) {
  const auto root = test_support::test_out_dir("dictionary_builder_test_out/latin_engine_data");
  const auto data = root / "data";
  std::filesystem::create_directories(data);
  // Each file holds its own name as content, which is enough for a test of copying.
  for (const char* name : kLatinEngineFiles) dictionary_writer::save(data / name, name);
  std::vector<std::string> said;
  const auto progress = [&](const std::string& line) { said.push_back(line); };

  ASSERT_TRUE(copy_latin_engine_data(root / "with", data, progress));
  for (const char* name : kLatinEngineFiles) EXPECT_TRUE(std::filesystem::is_regular_file(root / "with" / name)) << name;
  EXPECT_TRUE(said.empty());

  // One missing file is enough to refuse the whole set.
  std::filesystem::remove(data / "nop.vlex");
  // Created beforehand because is_empty throws on a path that does not exist.
  std::filesystem::create_directories(root / "without");
  EXPECT_FALSE(copy_latin_engine_data(root / "without", data, progress));
  // None of the files that were present may be left behind, so a failed copy cannot pass for a
  // complete set.
  EXPECT_TRUE(std::filesystem::is_empty(root / "without"));
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("nop.vlex"), std::string::npos) << said[0];
  // An empty directory name is also answered with false and not with an exception.
  EXPECT_FALSE(copy_latin_engine_data(root / "without", "", progress));
}

// The builder's own copy of the library's data files is whole.
TEST(EngineResources, TheBuildersLatinEngineDataIsThere) {
  // This looks at the real data directory, given by a macro, and not at a scratch copy. EXPECT
  // lets the loop go on, so one run names each missing file.
  for (const char* name : kLatinEngineFiles) {
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(ASIAN_LATIN_ENGINE_DATA_DIR) / name)) << name;
  }
}

}  // namespace
}  // namespace dictionary_builder
