// ocr::SimilarCharactersFeatureBasedSingleCharRecognizer: a recognizer that
// wraps another one and settles the characters it confuses. The
// sub-recognizer ranks the candidates; the first is looked up in the table
// of look-alike characters, and for each listed confusion (allowed by the
// character set) a zone of the image is zoomed, its features extracted
// (160 values) and compared with the zone's prototypes. The first entry,
// in list order, whose nearest prototype names another character decides:
// that character, and its same-probability companions, join the
// sub-recognizer's candidates at 0.8 times the first distance, and the list
// is sorted again. An entry without prototypes, or whose prototypes are all
// too far, decides nothing. It is also an engine that reads one character.
//
// Conventions as the feature-based recognizer's: preselections are set
// indices; the answer is owned by the recognizer until its next
// recognition; one recognizer serves one thread at a time; debug files go
// to debug_log_dir/<character number> only while print_debug_log is set,
// and one that cannot be written never fails a recognition.
#ifndef RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_H_
#define RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/single_char_result.h"
#include "features/feature_extractor.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/same_proba.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"

namespace ocr {

class SimilarCharactersFeatureBasedSingleCharRecognizer : public internal::FeatureVecRecognizerSide,
                                                          public internal::EngineSide {
 public:
  static constexpr const char* kClassName = "SimilarCharactersFeatureBasedSingleCharRecognizer";
  // The length of the zone features compared with the prototypes.
  static constexpr size_t kZoneFeatures = 160;
  static constexpr double kDistanceFactor = 0.8;

  SimilarCharactersFeatureBasedSingleCharRecognizer() = default;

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
  std::shared_ptr<SingleCharRecognizerFromFeatureVec> clone_single_char_from_feature_vec(bool flag) override {
    return make_clone(flag);
  }
  const SingleBlobResult* recognise_from_features(const common::Image& image, const std::vector<int>& features,
                                                  common::ProgressMonitor* monitor, MetaData* meta_data,
                                                  const std::vector<int>* preselection,
                                                  const int* search_option) override;

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override { return make_clone(flag); }
  void set_debug_log_directory(const std::u16string& directory) override { set_debug_log_dir(directory); }
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  void set_text_direction(int direction) override { set_option_value(static_cast<uint32_t>(direction)); }

  struct Settings {
    std::filesystem::path feature_dico;
    std::vector<common::LanguageTag> languages;
    int32_t nb_alternates = 0;
    bool print_debug_log = false;
    int32_t current_char_index = 0;
    std::filesystem::path debug_log_dir;
    std::filesystem::path same_proba_file;
    std::shared_ptr<common::FeatureExtractor> extractor;
    std::filesystem::path confusing_table_file;
    std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_single_char_recognizer;
    CharacterSet charset{true};
  };
  void apply_settings(Settings settings);

  const FeatureBasedSingleCharResult& result() const { return result_; }
  const std::shared_ptr<FeatureTree>& feature_tree() const { return feature_tree_; }
  const std::shared_ptr<SameProba>& same_proba() const { return same_proba_; }
  const std::shared_ptr<SimilarCharactersDifferentiation>& similar_characters() const { return similar_characters_; }
  const std::shared_ptr<SingleCharRecognizerFromFeatureVec>& sub_recognizer() const { return sub_recognizer_; }
  const std::shared_ptr<common::FeatureExtractor>& extractor() const { return extractor_; }
  int32_t current_char_index() const { return current_char_index_; }
  const CharacterSet& charset() const { return charset_; }

 private:
  std::shared_ptr<SimilarCharactersFeatureBasedSingleCharRecognizer> make_clone(bool flag) const;
  common::FeatureExtractor& extractor_ref() const;
  SingleCharRecognizerFromFeatureVec& sub() const;
  // The character the entries decide for, top when none does.
  common::ExtendedUnicode decide(const common::Image& image, const common::ExtendedUnicode& top,
                                 const ConfusionList& entries, std::ostream* log) const;

  int32_t nb_alternates_ = 0;
  FeatureBasedSingleCharResult result_;
  std::shared_ptr<FeatureTree> feature_tree_;
  std::filesystem::path feature_dico_;
  std::shared_ptr<SameProba> same_proba_;
  std::filesystem::path same_proba_file_;
  CharacterSet charset_{true};
  std::vector<common::LanguageTag> languages_;
  std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_recognizer_;
  std::shared_ptr<common::FeatureExtractor> extractor_;
  std::shared_ptr<SimilarCharactersDifferentiation> similar_characters_;
  std::filesystem::path confusing_table_file_;
  bool print_debug_log_ = false;
  int32_t current_char_index_ = 0;
  std::filesystem::path debug_log_dir_;
  // Debug files go only to a debug directory, never to the working one.
  bool writes_debug_files() const { return print_debug_log_ && !debug_log_dir_.empty(); }
};

}  // namespace ocr

#endif  // RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTERS_RECOGNIZER_H_
