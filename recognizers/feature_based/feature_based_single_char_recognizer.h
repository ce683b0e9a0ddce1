// ocr::FeatureBasedSingleCharRecognizer: one character image to ranked
// candidate characters, by a feature vector searched in one or more feature
// dictionaries. It is a single-character recognizer (also fed ready feature
// vectors) and, as a second interface, an engine that reads one character.
//
// Road of one character: the extractor computes the features; the search
// driver (search_dictionaries) searches every dictionary into one bounded
// result heap, merges the models into characters (same-probability
// companions, text-direction and character-set filters), rescales the
// distances by the dictionaries' reference distances and writes the
// candidates into the recognizer's result, or hands the characters found to
// the sub-recognizer for the final choice.
//
// Conventions:
//   1. A preselection entry is a character's set index: code unit x 2 +
//      rotated flag. The list handed to a sub-recognizer is of the same
//      form, ascending (by code, unrotated first).
//   2. A search option, when given, is the number of leading features the
//      accurate distance compares.
//   3. The answer of a recognise call is owned by the recognizer (or its
//      sub-recognizer) and valid until the next recognition; one recognizer
//      serves one thread at a time, clones share the loaded dictionaries.
//   4. Debug files go to debug_log_dir/<character number> only while
//      print_debug_log is set; failing to write one never fails a
//      recognition.
#ifndef RECOGNIZERS_FEATURE_BASED_FEATURE_BASED_SINGLE_CHAR_RECOGNIZER_H_
#define RECOGNIZERS_FEATURE_BASED_FEATURE_BASED_SINGLE_CHAR_RECOGNIZER_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/ocr_engine.h"
#include "engine/single_char_recognizer.h"
#include "engine/single_char_result.h"
#include "features/feature_extractor.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/same_proba.h"

namespace vesk_serialization {
template <class T>
struct Record;
}  // namespace vesk_serialization

namespace ocr {

namespace internal {

// The two interfaces answer the n-th language in two types; each side
// answers it from one shared code.
class FeatureVecRecognizerSide : public SingleCharRecognizerFromFeatureVec {
 public:
  int32_t get_nth_language(int n) const final { return language_code(n); }
  virtual int32_t language_code(int n) const = 0;
};

class EngineSide : public OCREngine {
 public:
  common::LanguageTag get_nth_language(int n) const final {
    return static_cast<common::LanguageTag>(language_code(n));
  }
  virtual int32_t language_code(int n) const = 0;
};

}  // namespace internal

// One entry of the distance summary (no search fills it yet).
struct DistanceLogRecord {
  common::ExtendedUnicode result;
  common::ExtendedUnicode alternate;
  double result_distance = 0.0;
  double alternate_distance = 0.0;
  double alternate_distance_from_result = 0.0;
  int32_t nb_iterations = 0;
  int32_t best_iteration = 0;
  double best_ratio = 0.0;
};

// Characters with their smallest distance, in the order first met.
class BestDistances {
 public:
  void clear() {
    entries_.clear();
    index_.clear();
  }
  void add(const common::ExtendedUnicode& c, double distance);
  const std::vector<std::pair<common::ExtendedUnicode, double>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<common::ExtendedUnicode, double>> entries_;
  std::unordered_map<common::ExtendedUnicode, size_t, ExtendedUnicodeHash> index_;
};

class FeatureBasedSingleCharRecognizer : public internal::FeatureVecRecognizerSide, public internal::EngineSide {
 public:
  static constexpr const char* kClassName = "FeatureBasedSingleCharRecognizer";

  FeatureBasedSingleCharRecognizer();
  ~FeatureBasedSingleCharRecognizer() override;

  // SingleCharRecognizer.
  const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                    MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                    unsigned char* extraction_flags) override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  int get_nb_languages() const override { return static_cast<int>(languages_.size()); }
  int32_t language_code(int n) const override;
  void set_option_value(uint32_t value) override;
  std::string get_class_name() const override { return kClassName; }
  void set_debug_log_dir(const std::u16string& directory) override;
  void set_print_debug_log(bool print) override { print_debug_log_ = print; }
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;

  // SingleCharRecognizerFromFeatureVec.
  std::shared_ptr<SingleCharRecognizerFromFeatureVec> clone_single_char_from_feature_vec(bool clone) override;
  const SingleBlobResult* recognise_from_features(const common::Image& image, const std::vector<int>& features,
                                                  common::ProgressMonitor* monitor, MetaData* meta_data,
                                                  const std::vector<int>* preselection,
                                                  const int* search_option) override;

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override;
  void set_debug_log_directory(const std::u16string& directory) override { set_debug_log_dir(directory); }
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  void set_text_direction(int direction) override;

  // Extraction, then the search with the given rotation flag and neither
  // preselection nor feature limit.
  const SingleBlobResult* recognise_variant(const common::Image& image, common::ProgressMonitor* monitor,
                                            MetaData* meta_data, bool accept_rotated,
                                            unsigned char* extraction_flags);
  // The search driver.
  virtual const SingleBlobResult* search_dictionaries(const common::Image& image, const std::vector<int32_t>& x,
                                                      common::ProgressMonitor* monitor, MetaData* meta_data,
                                                      const std::vector<common::ExtendedUnicode>* restriction,
                                                      const int32_t* nb_dims, bool accept_rotated);

  // Settings (what the record fills) and state, for the record, the tests
  // and the engine that holds the recognizer.
  struct Settings {
    std::vector<std::filesystem::path> feature_dico;
    std::vector<common::LanguageTag> languages;
    int32_t nb_alternates = 0;
    int32_t nb_alternates_for_fast_pass = 0;
    bool accurate_mode = false;
    bool print_debug_log = false;
    int32_t current_char_index = 0;
    std::filesystem::path debug_log_dir;
    double max_exp_factor = 0.0;
    std::filesystem::path same_proba_file;
    std::shared_ptr<common::FeatureExtractor> extractor;
    std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_recognizer;
    CharacterSet charset{true};
  };
  void apply_settings(Settings settings);

  const FeatureBasedSingleCharResult& result() const { return result_; }
  const std::vector<std::shared_ptr<FeatureTree>>& dictionaries() const { return dictionaries_; }
  const std::shared_ptr<SameProba>& same_proba() const { return same_proba_; }
  const BestDistances& best_distances() const { return best_distances_; }
  bool ressources_loaded() const { return ressources_loaded_; }
  int32_t current_char_index() const { return current_char_index_; }
  int32_t text_direction() const { return text_direction_; }
  const CharacterSet& charset() const { return charset_; }
  const std::vector<std::pair<double, double>>& local_distances_log() const { return local_distances_log_; }
  const std::vector<std::pair<double, double>>& fast_accurate_distances_log() const {
    return fast_accurate_distances_log_;
  }

  // The distance summary written at destruction while print_debug_log is set.
  std::string distance_summary() const;
  void write_distance_summary() const;

 private:
  std::shared_ptr<FeatureBasedSingleCharRecognizer> make_clone(bool clone) const;
  common::FeatureExtractor& extractor() const;
  std::vector<int32_t> extract(const common::Image& image, unsigned char* extraction_flags);
  std::filesystem::path character_debug_dir() const;
  void search_one(const FeatureTree& tree, const std::vector<int32_t>& x,
                  const std::vector<common::ExtendedUnicode>* restriction, const int32_t* nb_dims,
                  bool accept_rotated, ResultHeap& heap, SearchOutValues& out) const;
  bool passes_filters(const common::ExtendedUnicode& c) const;
  void write_debug_matches(const ResultHeap& heap, const std::vector<int32_t>& x) const;
  void write_debug_candidates() const;
  void write_debug_features(const std::vector<int32_t>& x) const;

  std::vector<DistanceLogRecord> distance_log_;
  std::vector<std::pair<double, double>> local_distances_log_;
  std::vector<std::pair<double, double>> fast_accurate_distances_log_;
  int32_t nb_alternates_ = 0;
  int32_t nb_alternates_for_fast_pass_ = 0;
  bool accurate_mode_ = false;
  BestDistances best_distances_;
  FeatureBasedSingleCharResult result_;
  std::vector<std::shared_ptr<FeatureTree>> dictionaries_;
  std::vector<std::filesystem::path> feature_dico_;
  std::shared_ptr<SameProba> same_proba_;
  std::filesystem::path same_proba_file_;
  CharacterSet charset_{true};
  std::vector<common::LanguageTag> languages_;
  std::shared_ptr<common::FeatureExtractor> extractor_;
  bool print_debug_log_ = false;
  int32_t current_char_index_ = 0;
  std::filesystem::path debug_log_dir_;
  // Debug files go only to a debug directory, never to the working one.
  bool writes_debug_files() const { return print_debug_log_ && !debug_log_dir_.empty(); }
  double max_exp_factor_ = 0.0;
  std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_recognizer_;
  int32_t text_direction_ = 3;
  bool ressources_loaded_ = false;
};

}  // namespace ocr

#endif  // RECOGNIZERS_FEATURE_BASED_FEATURE_BASED_SINGLE_CHAR_RECOGNIZER_H_
