// An engine file that uses every component, in both forms: the small
// engine's resources, with a clustered dictionary, a table of look-alike
// characters and a dictionary of the outside single-character engine
// written beside them, loaded through the exports from the XML and the
// binary file alike; both read rendered pages of every script, into text,
// and the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "adapters/kov/kov_renormalized_engine.h"
#include "api/engine_loading.h"
#include "asian_ocr.h"
#include "decision/engine/decision_engine.h"
#include "features/feature_extractor_with_pca.h"
#include "features/gabor_block_extractor.h"
#include "foundation/core/exceptions.h"
#include "foundation/text/utf8.h"
#include "language_models/bigrams/bigrams.h"
#include "language_models/model/language_model.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "segmentation/fitted/fitted_segmentor.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"
#include "tests/test_out_dir.h"
#include "tests/tools/dictionary_builder/script_pages.h"
#include "tests/tools/dictionary_builder/small_engine/every_component_description.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/engine_resources.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tools/dictionary_writer/confusion_table_writer.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/kvolnumx_dictionary/kvolnumx_dictionary.h"
#include "tools/language_data/language_data_writers.h"

namespace {

namespace fs = std::filesystem;
using dictionary_builder::Script;

constexpr size_t kSmallInventory = 200;  // the small engine's inventory, as built by its fixture
// Bare file names, without a directory: SetUpTestSuite writes the files under them in the test's
// output directory, and description() puts the same names into the engine file, so a name has to
// change in both uses together.
constexpr const char* kClusteredFile = "every_component_clusters.bin";
constexpr const char* kConfusionFile = "korean_confusing_table.bin";
constexpr const char* kCorvaneFile = "kvolnumx_ja.dic";
constexpr const char* kFlatBigramFile = "every_component_bigrams.bin";

// ASIAN_SMALL_ENGINE is the path of the engine file itself, so its parent is the directory that
// holds the small engine's resources.
fs::path small_dir() { return fs::path(ASIAN_SMALL_ENGINE).parent_path(); }

// The characters of the small engine's dictionary, in code order.
std::vector<common::ExtendedUnicode> dictionary_characters() {
  ocr::FeatureTree tree;
  tree.load(small_dir() / dictionary_builder::kDictionaryFile);
  std::vector<common::ExtendedUnicode> out;
  // The keys of value_to_index are the characters. Their order in the container is not relied on;
  // the sort below fixes it by code, with the upright form before the rotated one of the same
  // code: (U+4E00, 0) comes before (U+4E00, 1). write_confusion_table pairs neighbours in this
  // order.
  for (const auto& entry : tree.value_to_index) out.push_back(entry.first);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.unicode != b.unicode ? a.unicode < b.unicode : a.is_rotated < b.is_rotated;
  });
  return out;
}

// One cluster of every character of the dictionary, projected onto ten
// dimensions that are always zero: the first pass hands every character on
// to the look-alike settler and the feature-based recognizer below it.
void write_clustered_dictionary(const fs::path& file, const std::vector<common::ExtendedUnicode>& characters) {
  // The tree is filled in memory as if it had been read from a file and then serialized. The
  // comparator comes first because it encodes the cluster's average just below.
  auto t = std::make_shared<ocr::FeatureTreeWithClustering>();
  t->clusterComparator = tiny_clustered::comparator();
  ocr::Cluster cluster;
  // The average is the zero vector, the same point to which the zero projection below sends any
  // input, so a character's features and the cluster's average coincide whatever the image shows.
  cluster.average.data.assign(tiny_clustered::kDims, 0);
  ocr::DiscretizedFeatures code;
  // The average is stored twice, as plain numbers and in the comparator's encoded form. Both have
  // to describe the same vector, so a change to the data needs the encoding run again.
  t->clusterComparator.encode(cluster.average.data, code);
  cluster.average.cache = code.cache;
  cluster.values = characters;
  // Runs after the values are assigned and before the cluster is copied into the tree; a later
  // change to the local cluster would not reach the tree's copy.
  cluster.update_all_rotated();
  t->all_clusters.push_back(cluster);
  const size_t inputs = ocr::GaborFeatureExtractorInlinedByBlock::kNbFeatures;
  // The projection is given in both an integer and a floating-point form, with equal shapes: one
  // row for each of the kDims outputs and one column for each Gabor feature. Changing the block
  // extractor's feature count changes the column count here through kNbFeatures.
  t->trans_pca_transform_stl.assign(tiny_clustered::kDims, std::vector<int32_t>(inputs, 0));
  t->pca_recenter_stl.assign(tiny_clustered::kDims, 0);
  t->pca_transform = ocr::PcaMatrix(tiny_clustered::kDims, inputs, 0.0);
  t->pca_recenter = ocr::PcaVector(tiny_clustered::kDims, 0.0);
  // Comes last, once the clusters, the projection and the recentring vector are all set, and
  // before the tree is turned into bytes.
  t->finish_reading();
  dictionary_writer::save(file, clustered_writer::dictionary_bytes(*t, dictionary_writer::Form::kBinary));
}

// Each Korean syllable of the dictionary confused with the next, its one
// prototype naming the syllable itself: the zone is zoomed and measured
// for every such first candidate, and the candidate stays.
void write_confusion_table(const fs::path& file, const std::vector<common::ExtendedUnicode>& characters) {
  std::vector<common::ExtendedUnicode> syllables;
  for (const auto& c : characters) {
    // Rotated forms are skipped, so a syllable gives at most one entry. The list keeps the code
    // order of its input.
    if (c.is_rotated == 0 && dictionary_builder::is_hangul_syllable(c.unicode)) syllables.push_back(c);
  }
  std::vector<ocr::ConfusionEntry> entries;
  // Three syllables A, B, C give two entries, A with B and B with C; the last one has no successor
  // and so no entry. Writing the test as i + 1 < size() also keeps it correct for an empty list,
  // where size() - 1 would wrap around to a huge number.
  for (size_t i = 0; i + 1 < syllables.size(); ++i) {
    ocr::WeightedSingleCharacterProperties prototype;
    // The prototype has a zero average and a weight of 1 for each zone feature, so no feature
    // counts more than another. Both vectors take their length from the recognizer's
    // kZoneFeatures.
    prototype.average_.assign(ocr::SimilarCharactersFeatureBasedSingleCharRecognizer::kZoneFeatures, 0.0);
    prototype.weights_.assign(ocr::SimilarCharactersFeatureBasedSingleCharRecognizer::kZoneFeatures, 1.0);
    prototype.value = syllables[i];
    ocr::AccurateElementList zone;
    zone.all_accurate_elems.push_back(prototype);
    // The index list {0} points at the single prototype pushed above. The other syllable of the
    // pair has no prototype in this zone.
    zone.value_to_index[syllables[i]] = {0};
    // Reading the braces from the outside: the first candidate, then its list of confused
    // characters, here only the next syllable, each with a zoom centre (the middle of the box, 0.5
    // by 0.5) and the prototypes for that zone.
    entries.push_back({syllables[i], {{syllables[i + 1], {ocr::ZoomCentre{0.5, 0.5}, zone}}}});
  }
  dictionary_writer::save(file, confusion_writer::table_bytes(entries, 64, dictionary_writer::Form::kBinary));
}

// A bigram table for builds without the language data (whose small engine
// has none): every character of the dictionary equally likely, no pair
// known.
void write_flat_bigrams(const fs::path& file, const std::vector<common::ExtendedUnicode>& characters) {
  ocr::Bigrams b;
  std::vector<common::MonogramRecord> monograms;
  for (const auto& c : characters) {
    // Only upright forms are added, since the record holds just the character code and a rotated
    // twin would put the same code in twice. The probability equals averageProba below, so no
    // character stands out from the average.
    if (c.is_rotated == 0) monograms.emplace_back(static_cast<char16_t>(c.unicode), 1.0f / 1024);
  }
  language_data::fill_table(b.monogramsMap_, std::move(monograms), 257);
  // The three pair tables are filled from empty lists rather than left untouched, so the table
  // that is written has them present but without a pair.
  language_data::fill_table(b.bigramsMap_, {}, 1);
  language_data::fill_table(b.bigramsMapHorizontal_, {}, 1);
  language_data::fill_table(b.bigramsMapVertical_, {}, 1);
  b.averageProba = 1.0f / 1024;
  b.minimumRelativeProbability_ = 0.01f;
  resource_writer::BinaryWriter w;
  language_data::write_bigrams(w, b, 2);
  dictionary_writer::save(file, w.bytes());
}

// The outside engine's Japanese dictionary: the small inventory's Japanese
// characters, from the training fonts at one size.
void write_corvane_dictionary(const fs::path& file) {
  // make_inventory sorts its characters into one list per script, indexed by the value of the
  // Script enumerator. The list is taken by value, because the inventory it comes from is a
  // temporary that ends with this statement.
  const std::vector<char16_t> characters =
      dictionary_builder::make_inventory({Script::kJapanese}, kSmallInventory)
          .by_script[static_cast<size_t>(Script::kJapanese)];
  const auto fonts = dictionary_builder::resolve_fonts(dictionary_builder::core_training_fonts(), "/usr/share/fonts");
  const kvolnumx::Dictionary dictionary = kvolnumx_dictionary::build_dictionary(
      kvolnumx_dictionary::code_page_of(Script::kJapanese), characters, fonts, {40});
  kvolnumx_dictionary::save_dictionary(dictionary, file.string());
}

// The description over the small engine's files and the files above; the
// fitted functions are those the builder fitted for the small engine.
every_component::Description description() {
  // Only names go into the description, not paths: some files lie in this directory and others in
  // the test's output directory, and the loader is given both to search.
  const fs::path dir = small_dir();
  every_component::Description d;
  dictionary_builder::EngineDescription& e = d.engine;
  e.dictionaries = {dictionary_builder::kDictionaryFile};
  e.same_proba_file = dictionary_builder::kSameProbaFile;
  e.scripts = {Script::kSimplifiedChinese, Script::kTraditionalChinese, Script::kJapanese, Script::kKorean,
               Script::kLatin};
  // Every character of the one cluster goes on to the next stage.
  dictionary_builder::ClusteringStage clustering;
  clustering.dictionary_file = kClusteredFile;
  clustering.number_candidates_first_pass = -1;
  clustering.accurate_first_pass = false;
  clustering.max_fast_distance = 1000000;
  e.clustering = clustering;
  e.confusing_table_file = kConfusionFile;
  d.corvane_dictionary = kCorvaneFile;
  e.resources.power_table_file = dictionary_builder::kPowerTableFile;
  e.resources.font_metrics_file = dictionary_builder::kFontMetricsFile;
  // This is the same test that SetUpTestSuite makes before it writes the flat table, so that file
  // is named here exactly when it has been written. The two conditions must stay alike.
  e.resources.bigram_file = fs::is_regular_file(dir / dictionary_builder::kBigramFile)
                                ? dictionary_builder::kBigramFile
                                : kFlatBigramFile;
  // The word list is optional: without it the field keeps its default and the engine file is
  // described without Korean words.
  if (fs::is_regular_file(dir / dictionary_builder::kKoreanWordsFile)) {
    e.resources.korean_words_file = dictionary_builder::kKoreanWordsFile;
  }
  // The small engine is loaded just to read its fitted parameters. The pointer taken from its
  // scorer is borrowed, so the loaded engine has to stay alive until the numbers are copied.
  const dictionary_builder::LoadedEngine small = dictionary_builder::load_engine_file(ASIAN_SMALL_ENGINE);
  // When the scorer is of another class, e.fitted keeps its default.
  if (const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(small.scorer.get())) {
    e.fitted = dictionary_builder::FittedFunctions{fitted->has_a_solution().a, fitted->has_a_solution().b,
                                                   fitted->is_best_solution().a, fitted->is_best_solution().b};
  }
  return d;
}

// Everything a host sees of a blob and its alternates, line by line: value,
// box, local and global probability.
std::string result_dump(ResultHandle* result) {
  std::string out;
  const auto blob_text = [&](int b) {
    // The buffers start at zero, so a value that a call does not fill in prints as empty or as 0
    // and not as leftover memory, which could differ between two dumps of equal results.
    char16_t value[16] = {};
    asian_get_blob_value(result, b, value, 16);
    double box[4] = {};
    asian_get_bbox_blob(result, b, box);
    double local = 0.0, global = 0.0;
    asian_get_blob_local_proba(result, b, &local);
    asian_get_blob_global_proba(result, b, &global);
    std::string text = common::encode_utf8(value);
    // std::to_string prints six decimals, so the comparison of dumps works at that precision:
    // 0.1234567 becomes 0.123457, and smaller differences do not show.
    for (const double v : box) text += " " + std::to_string(v);
    return text + " " + std::to_string(local) + " " + std::to_string(global);
  };
  // Each level is walked by index, and a negative index ends it, which also covers a level with
  // nothing in it.
  for (int page = asian_get_first_page(result); page >= 0; page = asian_get_next_page(result, page)) {
    for (int zone = asian_get_first_text_zone(result, page); zone >= 0;
         zone = asian_get_next_text_zone(result, zone)) {
      for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
        for (int w = asian_get_first_word(result, line); w >= 0; w = asian_get_next_word(result, w)) {
          for (int b = asian_get_first_blob(result, w); b >= 0; b = asian_get_next_blob(result, b)) {
            out += blob_text(b);
            // The alternates form a chain: the first is asked for from the blob itself, each
            // further one from the alternate before it. They are joined with " | " on the blob's
            // own line.
            for (int a = asian_get_next_alternate_blob(result, b); a >= 0; a = asian_get_next_alternate_blob(result, a)) {
              out += " | " + blob_text(a);
            }
            out += '\n';
          }
        }
        // Marks the end of a text line, so that the same blobs split differently into lines give
        // different dumps. Word boundaries are not marked.
        out += "--\n";
      }
    }
  }
  return out;
}

template <class T>
std::string name_of(const std::shared_ptr<T>& p) {
  // A missing component gives "-" and keeps its place in the list, so the names after it do not
  // shift in the comparison.
  return p == nullptr ? "-" : p->get_class_name();
}

// The classes of the loaded engine, member by member, down to the
// recognizers' sub-members.
std::vector<std::string> component_classes(const ocr::OCREngine& engine) {
  std::vector<std::string> out{engine.get_class_name()};
  const auto* decision = dynamic_cast<const ocr::DecisionEngine*>(&engine);
  // An engine of another class yields its own name alone, which then shows up as a mismatch with
  // the expected list.
  if (decision == nullptr) return out;
  const ocr::DecisionEngineComponents& c = decision->components();
  out.push_back(name_of(c.recognizer));
  // The inner members are listed only if the outer one has the class expected here. A wrong class
  // therefore shortens the list as well as changing a name; the first differing entry is the one
  // to look at.
  if (const auto* fitted = dynamic_cast<const ocr::FittedSingleCharRecognizer2*>(c.recognizer.get())) {
    out.push_back(name_of(fitted->sub_recognizer()));
    if (const auto* clustering =
            dynamic_cast<const ocr::SingleCharRecognizerWithClustering*>(fitted->sub_recognizer().get())) {
      out.push_back(name_of(clustering->extractor()));
      if (clustering->extractor() != nullptr) out.push_back(name_of(clustering->extractor()->get_sub_extractor()));
      out.push_back(name_of(clustering->sub_recognizer()));
      if (const auto* similar = dynamic_cast<const ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(
              clustering->sub_recognizer().get())) {
        out.push_back(similar->extractor() == nullptr ? "-" : similar->extractor()->get_class_name());
        out.push_back(name_of(similar->sub_recognizer()));
      }
    }
  }
  out.push_back(name_of(c.latinRecognizer_));
  out.push_back(name_of(c.latinRecognizerWithDecision_));
  // The name of the renormalized engine is already in the list; this adds the recognizer inside
  // it.
  if (const auto* renormalized =
          dynamic_cast<const ocr::RenormalizedOCREngineFromKOV*>(c.latinRecognizerWithDecision_.get())) {
    out.push_back(name_of(renormalized->subSingleCharRecongizer));
  }
  out.push_back(name_of(c.other_engine));
  out.push_back(name_of(c.recovery_engine));
  out.push_back(name_of(c.segmentor));
  if (const auto* fitted = dynamic_cast<const ocr::FittedSegmentor*>(c.segmentor.get())) {
    out.push_back(name_of(fitted->sub_segmentor()));
  }
  // The models of the two steps follow one another with no mark between them, step 1 first.
  for (const auto& m : c.language_models_step1) out.push_back(name_of(m));
  for (const auto& m : c.language_models_step2) out.push_back(name_of(m));
  return out;
}

// The engine files are written once for the suite, since building the dictionaries and loading the
// small engine is shared work, while each test opens its own engines and its own result. Setup
// problems are kept in static fields and reported by SetUp for each test.
class EveryComponentEngine : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Leaves both static pointers null, which SetUp takes as the sign to skip.
    if (!script_pages::fonts_available()) return;
    const fs::path dir = test_support::test_out_dir("every_component_engine");
    try {
      const std::vector<common::ExtendedUnicode> characters = dictionary_characters();
      write_clustered_dictionary(dir / kClusteredFile, characters);
      write_confusion_table(dir / kConfusionFile, characters);
      write_corvane_dictionary(dir / kCorvaneFile);
      if (!fs::is_regular_file(small_dir() / dictionary_builder::kBigramFile)) {
        write_flat_bigrams(dir / kFlatBigramFile, characters);
      }
      const every_component::Description d = description();
      dictionary_writer::save(dir / "every_component.xml", every_component::engine_file_xml(d));
      dictionary_writer::save(dir / "every_component.bin", every_component::engine_file_binary(d));
    } catch (const std::string& text) {
      // The message is stored instead of reported here, so that each test fails with the reason.
      // Exceptions of types other than the two caught are not turned into a message.
      setup_error_ = new std::string(text);
      return;
    } catch (const common::BasicException& e) {
      setup_error_ = new std::string(e.message());
      return;
    }
    // Set last, so a non-null out_dir_ means that the resources and both engine files have been
    // written.
    out_dir_ = new fs::path(dir);
  }
  static void TearDownTestSuite() {
    delete out_dir_;
    // Resetting the pointers matters when the tests are repeated in one process: an error or a
    // directory of the earlier round must not be taken for the new one's.
    out_dir_ = nullptr;
    delete setup_error_;
    setup_error_ = nullptr;
  }

  void SetUp() override {
    // The error has to be tested before the directory: out_dir_ is null after a failed setup too,
    // and with the checks swapped that failure would be reported as a skip for a missing font.
    if (setup_error_ != nullptr) GTEST_FAIL() << "the engine's files were not written: " << *setup_error_;
    if (out_dir_ == nullptr) GTEST_SKIP() << "a page font is missing";
  }

  void TearDown() override {
    // Runs after a failed assertion as well, so the tests can leave early without closing anything
    // themselves.
    for (EngineHandle* engine : engines_) asian_close(engine);
    if (result_ != nullptr) asian_delete_ocr_result(result_);
  }

  // The same two directories in the same order as in create(), for the loader that takes UTF-16
  // paths.
  static std::vector<std::u16string> directories() { return {small_dir().u16string(), out_dir_->u16string()}; }

  EngineHandle* create(const fs::path& file) {
    // The strings are named locals because dirs holds pointers into them, which have to stay valid
    // throughout the call. The list is passed as a begin and end pair, dirs + 2 being one past the
    // last entry.
    const std::string small = small_dir().string();
    const std::string own = out_dir_->string();
    const char* dirs[] = {small.c_str(), own.c_str()};
    EngineHandle* engine = nullptr;
    const int code = asian_create_engine(&engine, file.string().c_str(), dirs, dirs + 2, true, nullptr);
    // Recorded before the code is checked: the handle is still needed for the error text when
    // creation fails, and TearDown closes it in either case.
    engines_.push_back(engine);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine);
    return code == ASIAN_OK ? engine : nullptr;
  }

  // The text of the reading, and the dump of every blob.
  std::pair<std::u16string, std::string> read(EngineHandle* engine, const common::BasicImage& image) {
    // One result object is created on the first read and reused by later ones, whichever engine
    // reads. The text and the dump are returned as strings of their own, so they stay valid when
    // the next read goes into the same object.
    if (result_ == nullptr) result_ = asian_create_ocr_result();
    const int code = asian_read(engine, result_, const_cast<uint8_t*>(image.get_data()), image.get_width(),
                                image.get_height(), image.get_bytes_per_row(), image.get_type(), 300, 300, nullptr,
                                nullptr, nullptr, 0, 100);
    EXPECT_EQ(code, ASIAN_OK) << asian_get_last_error(engine);
    return {script_pages::result_text(result_), result_dump(result_)};
  }

  // After the suite's setup at most one of these two is set: the directory on success, the error
  // on failure, and neither when a font is missing.
  static fs::path* out_dir_;
  static std::string* setup_error_;
  std::vector<EngineHandle*> engines_;
  ResultHandle* result_ = nullptr;
};

fs::path* EveryComponentEngine::out_dir_ = nullptr;
std::string* EveryComponentEngine::setup_error_ = nullptr;

TEST_F(EveryComponentEngine, BothFormsBuildEveryComponentInItsPlace) {
  // The order is that of component_classes. The recognizer chain runs from the fitted recognizer
  // down to the first FeatureBasedSingleCharRecognizer; then come the two Latin members, with
  // CorvaneSingleCharRecognizer as the inner recognizer of the renormalized one, the other engine,
  // the recovery engine (the second FeatureBasedSingleCharRecognizer), the segmentor with its
  // inner one, and the four language models.
  const std::vector<std::string> expected{
      "DecisionEngine",
      "FittedSingleCharRecognizer2",
      "SingleCharRecognizerWithClustering",
      "FeatureExtractorWithPCA",
      "GaborFeatureExtractorInlinedByBlock",
      "SimilarCharactersFeatureBasedSingleCharRecognizer",
      "GaborFeatureExtractorInlinedByBlock",
      "FeatureBasedSingleCharRecognizer",
      "OCREngineFromKOV",
      "RenormalizedOCREngineFromKOV",
      "CorvaneSingleCharRecognizer",
      "OCREngineFromCorvane",
      "FeatureBasedSingleCharRecognizer",
      "FittedSegmentor",
      "NearestNeighborSegmentor",
      "LanguageModelImpl(SpecialCharsModel)",
      "LanguageModelImpl(TypographicalModel)",
      "LanguageModelImpl(BigramModel)",
      "LanguageModelImpl(SingleCharCombinationModel)",
  };
  for (const char* name : {"every_component.xml", "every_component.bin"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<ocr::OCREngine> engine;
    // The classes are registered before the load. This test uses the loader directly, not the
    // handle from create(), because it needs the C++ object to look into.
    ocr::api::register_resource_classes();
    ocr::api::load_engine(engine, (*out_dir_ / name).u16string(), directories());
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(component_classes(*engine), expected);
  }
}

TEST_F(EveryComponentEngine, BothFormsReadPagesOfEveryScriptAlike) {
  // Both engines stay open side by side and read the same image in turn, so a difference can only
  // come from the engines and not from the page.
  EngineHandle* from_xml = create(*out_dir_ / "every_component.xml");
  EngineHandle* from_binary = create(*out_dir_ / "every_component.bin");
  ASSERT_NE(from_xml, nullptr);
  ASSERT_NE(from_binary, nullptr);
  for (const script_pages::PageFont& font : script_pages::page_fonts()) {
    SCOPED_TRACE(font.file);
    const script_pages::ScriptPage page = script_pages::make_page(font, kSmallInventory, 2, 8, 21);
    const auto [xml_text, xml_dump] = read(from_xml, page.page.grey);
    // Line breaks are not counted as characters: "ab\nc\n" has five units, two of them breaks,
    // which leaves 3. Without this check two empty readings would pass as alike.
    const size_t characters = xml_text.size() - static_cast<size_t>(std::count(xml_text.begin(), xml_text.end(), u'\n'));
    EXPECT_GT(characters, 0u) << "nothing read";
    // Comparing the dumps covers more than the text: boxes, both probabilities and the alternates
    // have to agree too.
    EXPECT_EQ(read(from_binary, page.page.grey).second, xml_dump);
  }
}

}  // namespace
