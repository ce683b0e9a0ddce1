// The recognizer with clustering around a scripted sub-recognizer and the
// tiny clustered dictionary: what the first pass hands on (ranked, filtered,
// de-duplicated, restricted), the dimension count, resources through its
// manager, cloning, read, the debug files and the record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "features/records/extractor_records.h"
#include "foundation/core/exceptions.h"
#include "foundation/image/basic_image.h"
#include "recognizers/clustering/clustering_recognizer_records.h"
#include "recognizers/clustering/scrwc_ressource_manager.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "serialization/file_read_buffer.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"
#include "serialization/xml_reader.h"
#include "tests/features/pca_test_support.h"
#include "tests/foundation/resources/temp_dir.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"
#include "tests/recognizers/feature_vec_script.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using feature_vec_script::ScriptedFeatureVecRecognizer;
using feature_vec_script::set_index;

// Drives the recognizer with clustering through a small fixture that writes the tiny dictionary to
// disk, applies settings and loads it, so each test starts from a recognizer ready to run. A fixed
// extractor supplies the query vector, the first pass ranks the clusters against it, and the
// scripted sub-recognizer keeps the character list it is handed, which most tests then compare
// with costs worked out by hand. Fixture and recognizer share the extractor and sub-recognizer, so
// a test can alter either after loading. The last test leaves the fixture aside: it writes whole
// records and reads them back through two interfaces.
std::filesystem::path out_dir() { return test_support::test_out_dir("recognizers_clustering"); }

// A fixed raw vector whose inner vector size may differ from its length.
class RawExtractor : public features_testing::FixedExtractor {
 public:
  using FixedExtractor::FixedExtractor;
  // A negative value means that the length of the fixed vector is reported. Setting it changes the
  // reported size alone, not the vector, which lets a test make the two disagree.
  int32_t vector_size = -1;
  int32_t get_vector_size() const override {
    return vector_size < 0 ? FixedExtractor::get_vector_size() : vector_size;
  }
};

// Both hooks are plain function pointers, so the lambdas given to them can't capture. Keeping sub
// and raw here as shared pointers gives the tests access to the very objects the recognizer works
// with.
struct Rig {
  std::shared_ptr<ocr::SingleCharRecognizerWithClustering> recognizer =
      std::make_shared<ocr::SingleCharRecognizerWithClustering>();
  std::shared_ptr<ScriptedFeatureVecRecognizer> sub = std::make_shared<ScriptedFeatureVecRecognizer>();
  std::shared_ptr<RawExtractor> raw;
  std::filesystem::path directory;
  // The pixels don't influence the ranking, because the extractor returns the same vector for
  // whatever image it gets.
  common::BasicImage image{8, 8, common::kGreyImage, 300, 300};

  // The tiny dictionary (changed by `change`) written into the test's
  // directory and loaded.
  explicit Rig(void (*change)(ocr::FeatureTreeWithClustering&) = nullptr,
                 void (*settings)(ocr::SingleCharRecognizerWithClustering::Settings&) = nullptr) {
    directory = out_dir();
    auto t = tiny_clustered::dictionary();
    // The change comes after the dictionary has been completed and before it is written, so what
    // the recognizer loads from the file already contains it.
    if (change != nullptr) change(*t);
    dictionary_writer::save(directory / "clusters.bin", clustered_writer::dictionary_bytes(*t, dictionary_writer::Form::kBinary));
    const auto q = tiny_clustered::query();
    raw = std::make_shared<RawExtractor>(std::vector<double>(q.begin(), q.end()));
    ocr::SingleCharRecognizerWithClustering::Settings s;
    s.feature_dico = "clusters.bin";
    // The matrix container starts as null. Loading the resources fills it with the dictionary,
    // which the first test checks.
    s.extractor = std::make_shared<ocr::FeatureExtractorWithPCA>(raw, nullptr);
    s.sub_single_char_recognizer = sub;
    s.max_fast_distance = 1000;
    // With -1 the search isn't cut short: all four clusters of the tiny dictionary still get
    // ranked. Together with a distance bound of 1000 and a count of 100, the defaults let
    // everything through.
    s.max_nb_searched_clusters = -1;
    s.number_candidates_first_pass = 100;
    s.debug_log_dir = directory / "debug";
    // Runs after the defaults are in place, so a test can override any of them, even remove the
    // sub-recognizer.
    if (settings != nullptr) settings(s);
    // The settings must be applied before the resources are loaded, since they name the dictionary
    // file. That name is relative and is found through the directory passed in the next call.
    recognizer->apply_settings(std::move(s));
    static_cast<ocr::SingleCharRecognizer&>(*recognizer).init_ressources(std::vector<std::u16string>{directory.u16string()});
  }

  // Runs one recognition and returns the list that reached the sub-recognizer. The result {-1}
  // means that no list was passed at all, which keeps that case apart from an empty list, as when
  // no cluster is found.
  std::vector<int> handed_on(bool allow_rotated = true, const std::vector<int>* preselection = nullptr) {
    recognizer->recognise(image, nullptr, nullptr, allow_rotated, preselection, nullptr);
    return sub->last_preselection.value_or(std::vector<int>{-1});
  }
};

// The indices by which the tests name characters. The one for c is the rotated form, because the
// tiny dictionary holds c only as a rotated character.
const int a = set_index('a'), b = set_index('b'), c_rotated = set_index('c', true), d = set_index('d');

TEST(ClusteringRecognizerTest, HandsOnTheCharactersOfTheRankedClustersAndTheRawFeatures) {
  Rig s;
  // The order is that of the fast costs: d 1, b 20, rotated c 30, a 40.
  EXPECT_EQ(s.handed_on(), (std::vector<int>{d, b, c_rotated, a}));
  EXPECT_EQ(s.sub->last_features, tiny_clustered::query()) << "the unprojected vector";
  EXPECT_EQ(s.sub->last_search_option, std::nullopt) << "inner vector size equal to the raw length";
  // Without rotated characters c drops out and the others keep their order.
  EXPECT_EQ(s.handed_on(false), (std::vector<int>{d, b, a}));
  EXPECT_EQ(s.recognizer->extractor()->get_matrix_container(), s.recognizer->feature_tree());
  EXPECT_EQ(s.sub->loads, 1);
  // The sub-recognizer is loaded with the manager it made itself, not with the one of the
  // clustering recognizer.
  EXPECT_EQ(s.sub->loaded_with, s.sub->manager.get());
}

TEST(ClusteringRecognizerTest, AccurateFirstPassAndMaximumFastDistance) {
  Rig accurate(nullptr, [](auto& s) { s.accurate_first_pass = true; });
  // Exact costs are d 1, a 4, b 4 and c 9. The tie between a and b falls in dictionary order,
  // where a comes first.
  EXPECT_EQ(accurate.handed_on(), (std::vector<int>{d, a, b, c_rotated}));
  // The cost of c is exactly 30 and it is left out, so the comparison is strict. The 20 of b
  // passes, the 40 of a doesn't.
  Rig bounded(nullptr, [](auto& s) { s.max_fast_distance = 30; });
  EXPECT_EQ(bounded.handed_on(), (std::vector<int>{d, b})) << "a cost must be below the bound";
}

TEST(ClusteringRecognizerTest, TheLastClusterIsTakenWholeOnceTheCountIsPassed) {
  Rig s(
      [](ocr::FeatureTreeWithClustering& t) {
        // Index 3 is the cluster of d, the cheapest at cost 1, so its eight characters are the
        // first to be collected.
        t.all_clusters[3].values = {{'1', 0}, {'2', 0}, {'3', 0}, {'4', 0}, {'5', 0}, {'6', 0}, {'7', 0}, {'8', 0}};
      },
      [](auto& s) { s.number_candidates_first_pass = 5; });
  const std::vector<int> got = s.handed_on();
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got.front(), set_index('1'));
  EXPECT_EQ(got.back(), set_index('8'));
}

TEST(ClusteringRecognizerTest, EachCharacterOnceAtItsFirstCluster) {
  // The cluster of a, at cost 40, now also holds b. As b was already taken from its own cluster at
  // cost 20, the second one is dropped and the order stays as it was.
  Rig s([](ocr::FeatureTreeWithClustering& t) { t.all_clusters[0].values.push_back({'b', 0}); });
  EXPECT_EQ(s.handed_on(), (std::vector<int>{d, b, c_rotated, a}));
  Rig one(
      [](ocr::FeatureTreeWithClustering& t) {
        // By rank the clusters offer z (d), z (b), rotated z (c) and z (a). Repeats go, but the
        // rotated z counts as a different character, so two entries remain. The second characters,
        // y and w, never appear.
        for (auto& cluster : t.all_clusters) cluster.values = {{'z', 0}, {'y', 0}};
        t.all_clusters[2].values = {{'z', 1}, {'w', 0}};
      },
      [](auto& s) { s.one_char_per_cluster = true; });
  EXPECT_EQ(one.handed_on(), (std::vector<int>{set_index('z'), set_index('z', true)}))
      << "the first character of each cluster, rotated or not";
}

TEST(ClusteringRecognizerTest, CharacterSetAndPreselection) {
  Rig s;
  // Built with false, the set starts out without characters and allows just the two that are
  // added.
  CharacterSet set(false);
  set.add({'a', 0});
  set.add({'c', 1});
  s.recognizer->set_character_set(set);
  EXPECT_EQ(s.sub->character_set, set) << "passed on";
  // The set filters the ranked list without reordering it: c at 30 still precedes a at 40.
  EXPECT_EQ(s.handed_on(), (std::vector<int>{c_rotated, a}));
  // Lifts the restriction again, so that the next check sees the effect of the preselection alone.
  s.recognizer->set_character_set(CharacterSet(true));
  // Here z is in no cluster and -4 matches no character found, so both are dropped. The first pass
  // also found d and c, but these weren't asked for. The repeated a is kept twice.
  const std::vector<int> preselection{a, set_index('z'), b, a, -4};
  EXPECT_EQ(s.handed_on(true, &preselection), (std::vector<int>{a, b, a}))
      << "the preselection's order and repetitions, only what the first pass found";
}

TEST(ClusteringRecognizerTest, DimensionCountWhenTheInnerVectorIsShorter) {
  Rig s;
  // The raw vector keeps its ten values while the reported size becomes 8. This size, differing
  // from the raw length, reaches the sub-recognizer as its search option; when the two agree, no
  // option is passed.
  s.raw->vector_size = 8;
  s.handed_on();
  EXPECT_EQ(s.sub->last_search_option, 8);
}

TEST(ClusteringRecognizerTest, ReadCopiesTheSubRecognizersResult) {
  Rig s;
  // Two scripted candidates give the copy something to be compared with.
  s.sub->script({{'b', 3.0}, {'a', 5.0}});
  const auto result = s.recognizer->read(s.image, nullptr, nullptr);
  const auto* copy = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(result.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->candidates, s.sub->answer.candidates);
  // Equal candidates at another address: the caller owns a result separate from the
  // sub-recognizer's own answer.
  EXPECT_NE(copy, &s.sub->answer);
  // From here on the sub-recognizer answers with a result of another class, which read can't copy.
  // It throws a C string, hence the catch by const char*.
  s.sub->plain_answer = true;
  try {
    s.recognizer->read(s.image, nullptr, nullptr);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "can't cast ref to FeatureBasedSingleCharResult");
  }
}

TEST(ClusteringRecognizerTest, ResourcesThroughItsOwnManagerOnly) {
  Rig s;
  // The base manager has no place for a clustered dictionary, so the load must refuse it instead
  // of carrying on.
  common::RessourcesManager plain;
  const std::vector<std::u16string> dirs{s.directory.u16string()};
  try {
    s.recognizer->load_ressources(dirs.begin(), dirs.end(), plain);
    ADD_FAILURE();
  } catch (const char* e) {
    EXPECT_STREQ(e, "can't cast ref to SCRWCRessourceManager");
  }
  auto manager = std::dynamic_pointer_cast<ocr::SCRWCRessourceManager>(s.recognizer->create_ressources_manager());
  ASSERT_NE(manager, nullptr);
  // The manager made by the recognizer wraps the one of the sub-recognizer, so a single object
  // serves both loads.
  EXPECT_EQ(manager->sub_recognizer_ressources_manager(), s.sub->manager);
  s.recognizer->load_ressources(dirs.begin(), dirs.end(), *manager);
  const auto first = s.recognizer->feature_tree();
  // Loading twice through the same manager must yield the identical object, not merely an equal
  // one, as the pointers are compared.
  s.recognizer->load_ressources(dirs.begin(), dirs.end(), *manager);
  EXPECT_EQ(s.recognizer->feature_tree(), first) << "the same path gives the same dictionary";
}

TEST(ClusteringRecognizerTest, CloneSharesTheDictionaryAndClonesItsParts) {
  Rig s;
  auto clone = std::dynamic_pointer_cast<ocr::SingleCharRecognizerWithClustering>(s.recognizer->clone(true));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->feature_tree(), s.recognizer->feature_tree());
  // The extractor is a new object, yet its matrices must still come from the shared dictionary.
  EXPECT_NE(clone->extractor(), s.recognizer->extractor());
  EXPECT_EQ(clone->extractor()->get_matrix_container(), s.recognizer->feature_tree());
  auto sub_clone = std::dynamic_pointer_cast<ScriptedFeatureVecRecognizer>(clone->sub_recognizer());
  ASSERT_NE(sub_clone, nullptr);
  // The flag given to clone has to travel on to the sub-recognizer.
  EXPECT_TRUE(sub_clone->cloned && sub_clone->clone_flag);
  // The clone recognises at once, without loading any resources of its own.
  clone->recognise(s.image, nullptr, nullptr, true, nullptr, nullptr);
  EXPECT_EQ(sub_clone->last_preselection, (std::vector<int>{d, b, c_rotated, a}));
}

TEST(ClusteringRecognizerTest, DefaultCharacterSetWithAndWithoutSubRecognizer) {
  Rig s;
  s.sub->default_set = CharacterSet(false);
  s.sub->default_set.add({'q', 0});
  EXPECT_EQ(s.recognizer->get_default_character_set(), s.sub->default_set);
  // Without a sub-recognizer the set is derived from the characters in the clusters, with c in its
  // rotated form. Loading has to succeed in this setup too.
  Rig bare(nullptr, [](auto& settings) { settings.sub_single_char_recognizer.reset(); });
  const CharacterSet set = bare.recognizer->get_default_character_set();
  EXPECT_FALSE(set.all_characters());
  EXPECT_TRUE(set.test({'a', 0}) && set.test({'c', 1}) && set.test({'d', 0}));
}

// Binary mode keeps line ends untouched for the exact comparisons. A file that can't be opened
// gives an empty string, so the comparison fails rather than the read.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ClusteringRecognizerTest, DebugFilesOfEachCharacter) {
  Rig s(nullptr, [](auto& settings) { settings.print_debug_log = true; });
  // Each recognition gets its own numbered folder, counted from 1, and the counter stands at 3
  // afterwards.
  for (int i = 0; i < 3; ++i) s.recognizer->recognise(s.image, nullptr, nullptr, true, nullptr, nullptr);
  const std::filesystem::path debug = s.directory / "debug";
  for (const char* n : {"1", "2", "3"}) {
    SCOPED_TRACE(n);
    for (const char* f : {"image.tiff", "outputFirstPass.txt", "fast0.txt", "fast1.txt", "fast2.txt"}) {
      EXPECT_TRUE(std::filesystem::exists(debug / n / f)) << f;
    }
    // Four clusters are ranked, but only the best three get an explanation file, numbered from 0.
    EXPECT_FALSE(std::filesystem::exists(debug / n / "fast3.txt"));
  }
  EXPECT_EQ(s.recognizer->current_char_index(), 3);
  EXPECT_EQ(file_text(debug / "1" / "outputFirstPass.txt"),
            "values =  d\n : 1\nvalues =  b\n : 20\nvalues =  rotated(c)\n : 30\nvalues =  a\n : 40\n");
  // Number 1 is the second in rank, which is b.
  const std::string fast = file_text(debug / "1" / "fast1.txt");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // check.
  EXPECT_EQ(fast.rfind("explaination for candidate : b\n\nvalue: b\n", 0), 0u) << fast;
}

TEST(ClusteringRecognizerTest, NoDebugFilesWithoutADebugDirectory) {
  // Told to log without a directory, the recognizer writes nothing, not
  // even into the working directory.
  Rig s(nullptr, [](auto& settings) {
    settings.print_debug_log = true;
    settings.debug_log_dir.clear();
  });
  const resources_test::TempDir work;
  {
    // A relative path would end up in this empty folder. The inner scope ends before the folder is
    // inspected.
    const resources_test::CurrentDirectory in_work(work.path());
    EXPECT_EQ(s.handed_on(), (std::vector<int>{d, b, c_rotated, a}));
  }
  EXPECT_TRUE(std::filesystem::is_empty(work.path()));
}

TEST(ClusteringRecognizerTest, NoClusterFoundHandsOnAnEmptyList) {
  Rig s(nullptr, [](auto& settings) {
    // Even the cheapest cluster, d at cost 1, isn't below 0, so nothing is found.
    settings.max_fast_distance = 0;
    settings.print_debug_log = true;
  });
  EXPECT_EQ(s.handed_on(), std::vector<int>{});
  // The first explanation file is written all the same and says that there were no candidates.
  EXPECT_EQ(file_text(s.directory / "debug" / "1" / "fast0.txt"), "no candidates found.\n\n");
}

// The record as an engine file holds it: the root's class names, then the
// pointer record of the recognizer.
template <class W>
std::string record(uint32_t version, const char* base = "SingleCharRecognizer") {
  // One sequence of calls serves both writers, so the XML and binary records hold the same fields
  // in the same order.
  W w;
  w.begin_root("engine");
  w.write_class_names("SingleCharRecognizerWithClustering", base);
  w.write_reference(resource_writer::ReferenceKind::kPointer, 1);
  w.begin_object("pointer_value", version);
  w.write_path("feature_dico", "clusters.xml");
  w.begin_vector("languages", 1);
  w.write_enum("item", "KOREAN");
  w.end_vector("languages");
  w.write_int("nb_alternates", 7);
  w.write_bool("print_debug_log", false);
  w.write_int("current_char_index", 4);
  w.write_path("debug_log_dir", "dbg");
  w.begin_member("extractor");  // a fixed class: no class names
  w.write_reference(resource_writer::ReferenceKind::kShared, 1);
  w.begin_object("shared_pointer_value", 0);
  w.begin_member("sub_extractor");
  w.write_class_names("", "");
  w.end_member("sub_extractor");
  w.end_object("shared_pointer_value");
  w.end_member("extractor");
  w.write_bool("accurate_mode", true);
  w.begin_member("sub_single_char_recognizer");
  w.write_class_names("", "");
  w.end_member("sub_single_char_recognizer");
  w.write_int("number_candidates_first_pass", 12);
  w.write_bool("accurate_first_pass", true);
  w.write_int("max_fast_distance", 3000);
  w.write_int("max_nb_searched_clusters", 40);
  w.write_bool("one_char_per_cluster", true);
  // Version 1 ends before the character set. A reader must leave the set at all characters then,
  // while version 2 limits it to a and b.
  if (version >= 2) {
    w.begin_object("character_set", 0);
    w.write_wstring("values", u"ab");
    w.write_bool("is_full", false);
    w.end_object("character_set");
  }
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

TEST(ClusteringRecognizerRecordTest, FixedClassExtractorAndCharacterSetFromVersionTwoInBothForms) {
  // The class is registered once for each interface, since the test reads the record as a
  // recognizer and as an engine.
  vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, ocr::SingleCharRecognizerWithClustering>();
  vesk_serialization::add_resource_class<ocr::OCREngine, ocr::SingleCharRecognizerWithClustering>();
  for (const common::ResourceForm form : {common::ResourceForm::kBinary, common::ResourceForm::kXml}) {
    for (uint32_t version : {1u, 2u}) {
      SCOPED_TRACE(std::to_string(version) + (form == common::ResourceForm::kXml ? " xml" : " binary"));
      const std::string bytes = form == common::ResourceForm::kXml ? record<resource_writer::XmlWriter>(version)
                                                                   : record<resource_writer::BinaryWriter>(version);
      common::FileReadBuffer buffer(bytes.data(), bytes.size());
      const auto root = common::read_resource_root<ocr::SingleCharRecognizer>(buffer, form, "engine");
      const auto* r = dynamic_cast<const ocr::SingleCharRecognizerWithClustering*>(root.get());
      ASSERT_NE(r, nullptr);
      if (form == common::ResourceForm::kBinary) {
        // Nothing may be left over, which shows that the reader consumed exactly the fields that
        // version has. This is checked for the binary form only.
        EXPECT_TRUE(buffer.at_end());
      }
      // The same record under the engine interface.
      const std::string as_engine = form == common::ResourceForm::kXml
                                        ? record<resource_writer::XmlWriter>(version, "OCREngine")
                                        : record<resource_writer::BinaryWriter>(version, "OCREngine");
      common::FileReadBuffer engine_buffer(as_engine.data(), as_engine.size());
      const auto engine = common::read_resource_root<ocr::OCREngine>(engine_buffer, form, "engine");
      const auto* e = dynamic_cast<const ocr::SingleCharRecognizerWithClustering*>(engine.get());
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->current_char_index(), 4);
      EXPECT_EQ(e->character_set().all_characters(), version < 2);
      ASSERT_NE(r->extractor(), nullptr);
      EXPECT_EQ(r->get_nb_languages(), 1);
      EXPECT_EQ(r->sub_recognizer(), nullptr);
      EXPECT_EQ(r->current_char_index(), 4);
      EXPECT_EQ(r->character_set().all_characters(), version < 2);
      if (version >= 2) {
        EXPECT_TRUE(r->character_set().test({'a', 0}));
      }
    }
  }
}

}  // namespace
