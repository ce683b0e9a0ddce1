// Stand-ins for the feature-based recognizer's tests: an extractor that
// hands out a fixed vector, a sub-recognizer that records what it is asked,
// and a recognizer loaded with tiny dictionaries written to files.
#ifndef TESTS_RECOGNIZERS_FEATURE_BASED_RECOGNIZER_FIXTURES_H_
#define TESTS_RECOGNIZERS_FEATURE_BASED_RECOGNIZER_FIXTURES_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/single_char_result.h"
#include "features/feature_extractor.h"
#include "foundation/image/basic_image.h"
#include "recognizers/feature_based/fbscr_ressource_manager.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace fixtures {

// Ignores the image, so distances depend only on the vector given and the dictionary. That is what
// lets tests state exact costs.
class FixedExtractor : public common::FeatureExtractor {
 public:
  explicit FixedExtractor(std::vector<int32_t> features) : features_(std::move(features)) {}
  std::shared_ptr<common::FeatureExtractor> clone(bool) const override {
    // A clone copies the counter and the recorded directory as they stand and then goes its own
    // way, so calls made on it do not show in the original.
    return std::make_shared<FixedExtractor>(*this);
  }
  int32_t get_nb_features() const override { return static_cast<int32_t>(features_.size()); }
  void compute_features(const common::Image&, std::vector<double>& out, uint8_t*) override {
    // The integers are widened to doubles, which is exact for 32-bit values, and the previous
    // content of out is replaced.
    out.assign(features_.begin(), features_.end());
  }
  void init_with_ressources(SearchPathIterator, SearchPathIterator, common::RessourcesManager&) override {
    ++inits;
  }
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>&) override { return {}; }
  void set_debug_directory(const std::u16string& d) override { debug_directory = d; }
  void set_print_debug(bool) override {}
  void set_debug_name(const std::string&) override {}
  std::string get_class_name() const override { return "FixedExtractor"; }

  std::vector<int32_t> features_;
  int inits = 0;
  std::u16string debug_directory;
};

// Answers with a result prepared by the test and records the arguments it is given, so hand-offs
// can be checked without a real second search.
class RecordingSubRecognizer : public ocr::SingleCharRecognizerFromFeatureVec {
 public:
  const ocr::SingleBlobResult* recognise(const common::Image&, common::ProgressMonitor*, ocr::MetaData*, bool,
                                         const std::vector<int>*, unsigned char*) override {
    // Leaves calls and restriction alone, so those two show only the route through
    // recognise_from_features.
    return &answer;
  }
  const ocr::SingleBlobResult* recognise_from_features(const common::Image&, const std::vector<int>&,
                                                       common::ProgressMonitor*, ocr::MetaData*,
                                                       const std::vector<int>* preselection, const int*) override {
    ++calls;
    // A list holding only -1 stands for "no preselection", which keeps it apart from an empty
    // list.
    restriction = preselection != nullptr ? *preselection : std::vector<int>{-1};
    return &answer;
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {
    ++loads;
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  std::shared_ptr<ocr::SingleCharRecognizerFromFeatureVec> clone_single_char_from_feature_vec(bool) override {
    // The copy has its own answer and counters; a test holding the original sees nothing of what
    // the clone receives.
    return std::make_shared<RecordingSubRecognizer>(*this);
  }
  int get_nb_languages() const override { return 0; }
  int32_t get_nth_language(int) const override { return 0; }
  void set_option_value(uint32_t value) override { option = value; }
  void set_character_set(const CharacterSet& set) override { characters = set; }

  // Returned by address, so the pointer stays valid only as long as this object, and changes made
  // by the test show through it.
  ocr::FeatureBasedSingleCharResult answer{3};
  std::vector<int> restriction;
  int calls = 0;
  int loads = 0;
  uint32_t option = 0;
  // Starts full, so a restricted set found here must have been passed on by the recognizer.
  CharacterSet characters{true};
};

// One directory a test: tests run in parallel processes.
inline std::filesystem::path test_dir() {
  const auto dir = std::filesystem::path(testing::TempDir()) / "feature_based" /
                   testing::UnitTest::GetInstance()->current_test_info()->name();
  // Creating a directory that already exists is not an error, so the helpers can call this
  // repeatedly. Files from earlier runs stay in place.
  std::filesystem::create_directories(dir);
  return dir;
}

// Saves the tree as name (binary form) in the test directory.
inline std::filesystem::path save_tree(std::unique_ptr<ocr::FeatureTree> tree, const std::string& name) {
  // The tree is consumed: it is freed on return and only the file remains. The name should end in
  // .bin to match the binary form written here.
  const auto path = test_dir() / name;
  dictionary_writer::save(path, dictionary_writer::feature_tree_bytes(*tree, dictionary_writer::Form::kBinary));
  return path;
}

inline std::filesystem::path save_same_proba(const std::vector<ocr::SameProbaEntry>& entries,
                                             const std::string& name) {
  const auto path = test_dir() / name;
  // The 11 buckets only spread the entries; lookups must give the same result for any valid count.
  dictionary_writer::save(path, dictionary_writer::same_proba_bytes(entries, 11, dictionary_writer::Form::kBinary));
  return path;
}

inline ocr::FeatureBasedSingleCharRecognizer::Settings settings(std::vector<std::filesystem::path> dictionaries) {
  ocr::FeatureBasedSingleCharRecognizer::Settings s;
  s.feature_dico = std::move(dictionaries);
  // Ten alternates exceed the models in these dictionaries, so nothing is cut unless a test lowers
  // the number. The fast pass keeps two, so a preselection of three goes through it and one of two
  // does not.
  s.nb_alternates = 10;
  s.nb_alternates_for_fast_pass = 2;
  // Copies of the settings share this extractor, since only the pointer is copied.
  s.extractor = std::make_shared<FixedExtractor>(tiny::query());
  return s;
}

// Loads the recognizer with its own new manager; returns the manager.
inline std::shared_ptr<common::RessourcesManager> load(ocr::FeatureBasedSingleCharRecognizer& r) {
  // The vector must outlive the load, which receives iterators into it.
  const std::vector<std::u16string> dirs{test_dir().u16string()};
  auto manager = static_cast<ocr::SingleCharRecognizer&>(r).create_ressources_manager();
  static_cast<ocr::SingleCharRecognizer&>(r).load_ressources(dirs.begin(), dirs.end(), *manager);
  // Callers may drop the manager: the tests go on recognising after it has been released.
  return manager;
}

inline const common::BasicImage& blank_image() {
  // Built once and shared by all calls; its pixels do not matter because the fixed extractor never
  // reads them.
  static const common::BasicImage image(8, 8, common::kGreyImage, 300, 300);
  return image;
}

// The candidates of the recognizer's answer as "value:distance" texts.
inline std::vector<std::string> candidates(const ocr::SingleBlobResult* answer) {
  std::vector<std::string> out;
  // The cast of a null pointer is null as well, so a missing answer gives the same readable text
  // instead of a crash.
  const auto* result = dynamic_cast<const ocr::BasicSingleCharResult*>(answer);
  if (result == nullptr) return {"not a single-character result"};
  for (const auto& c : result->candidates) {
    std::string text;
    // Each UTF-16 unit is cut down to one char, so only ASCII values come out readable.
    for (char16_t u : c.value) text += static_cast<char>(u);
    if (c.is_rotated) text = "r(" + text + ")";
    // std::to_string prints six decimals, hence expected texts such as "a:256.000000".
    out.push_back(text + ":" + std::to_string(c.distance));
  }
  return out;
}

}  // namespace fixtures

#endif  // TESTS_RECOGNIZERS_FEATURE_BASED_RECOGNIZER_FIXTURES_H_
