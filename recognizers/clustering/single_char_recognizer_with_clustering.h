// ocr::SingleCharRecognizerWithClustering: a single-character recognizer in
// two stages. The first projects the character's features with PCA and
// ranks the clusters of a clustered dictionary (fast or accurate pass); the
// characters of the best clusters, filtered and de-duplicated, become the
// preselection of the second stage, a sub-recognizer fed the unprojected
// feature vector, whose answer is returned unchanged. It is also an engine
// that reads one character.
//
// Conventions:
//   1. The extractor is always an ocr::FeatureExtractorWithPCA; loading the
//      resources makes the dictionary its PCA matrix container.
//   2. Preselections, given and handed on, are lists of character set
//      indices (code unit x 2 + rotated flag); the one handed on keeps the
//      order of the ranked clusters.
//   3. The answer of recognise is the sub-recognizer's and is valid until
//      its next recognition; one recognizer serves one thread at a time,
//      clones share the dictionary.
//   4. Debug files go to debug_log_dir/<character number> only while
//      print_debug_log is set; a debug file that fails is dropped.
#ifndef RECOGNIZERS_CLUSTERING_SINGLE_CHAR_RECOGNIZER_WITH_CLUSTERING_H_
#define RECOGNIZERS_CLUSTERING_SINGLE_CHAR_RECOGNIZER_WITH_CLUSTERING_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ocr_engine.h"
#include "engine/single_char_recognizer.h"
#include "features/feature_extractor_with_pca.h"
#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"

namespace ocr {

namespace internal {

// The recognizer side's n-th language, answered from the shared code.
class RecognizerSide : public SingleCharRecognizer {
 public:
  int32_t get_nth_language(int n) const final { return language_code(n); }
  virtual int32_t language_code(int n) const = 0;
};

}  // namespace internal

class SingleCharRecognizerWithClustering : public internal::RecognizerSide, public internal::EngineSide {
 public:
  static constexpr const char* kClassName = "SingleCharRecognizerWithClustering";

  SingleCharRecognizerWithClustering() = default;

  // SingleCharRecognizer.
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool flag) override { return make_clone(flag); }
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
  void set_print_debug_log(bool print) override;
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;

  // recognise with no preselection.
  const SingleBlobResult* recognise_unrestricted(const common::Image& image, int ignored,
                                                 common::ProgressMonitor* monitor, MetaData* meta_data,
                                                 bool allow_rotated, unsigned char* extraction_flags);

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override { return make_clone(flag); }
  void set_debug_log_directory(const std::u16string& directory) override { set_debug_log_dir(directory); }
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  void set_text_direction(int direction) override;

  // The first pass alone: the clusters ranked for the projected vector, and
  // the candidate list drawn from them (what recognise hands on before a
  // preselection is applied).
  std::vector<ClusterCost> rank_clusters(const std::vector<int32_t>& projected, bool allow_rotated) const;
  std::vector<common::ExtendedUnicode> first_pass_characters(const std::vector<ClusterCost>& ranked,
                                                             bool allow_rotated);

  struct Settings {
    std::filesystem::path feature_dico;
    std::vector<common::LanguageTag> languages;
    int32_t nb_alternates = 0;
    bool print_debug_log = false;
    int32_t current_char_index = 0;
    std::filesystem::path debug_log_dir;
    std::shared_ptr<FeatureExtractorWithPCA> extractor;
    bool accurate_mode = false;
    std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_single_char_recognizer;
    int32_t number_candidates_first_pass = 0;
    bool accurate_first_pass = false;
    int32_t max_fast_distance = 0;
    int32_t max_nb_searched_clusters = 0;
    bool one_char_per_cluster = false;
    CharacterSet character_set{true};
  };
  void apply_settings(Settings settings);

  const std::shared_ptr<FeatureTreeWithClustering>& feature_tree() const { return feature_tree_; }
  const std::shared_ptr<FeatureExtractorWithPCA>& extractor() const { return extractor_; }
  const std::shared_ptr<SingleCharRecognizerFromFeatureVec>& sub_recognizer() const { return sub_recognizer_; }
  int32_t current_char_index() const { return current_char_index_; }
  const CharacterSet& character_set() const { return character_set_; }

 private:
  std::shared_ptr<SingleCharRecognizerWithClustering> make_clone(bool flag) const;
  FeatureExtractorWithPCA& pca_extractor() const;
  const FeatureTreeWithClustering& dictionary() const;
  SingleCharRecognizerFromFeatureVec& sub() const;
  void write_debug_files(const std::filesystem::path& directory, const std::vector<ClusterCost>& ranked,
                         const std::vector<common::ExtendedUnicode>& candidates,
                         const std::vector<int32_t>& projected) const;

  int32_t nb_alternates_ = 0;
  int32_t max_fast_distance_ = 0;
  bool accurate_mode_ = false;
  std::shared_ptr<FeatureTreeWithClustering> feature_tree_;
  std::filesystem::path feature_dico_;
  std::vector<common::LanguageTag> languages_;
  std::shared_ptr<FeatureExtractorWithPCA> extractor_;
  bool print_debug_log_ = false;
  int32_t current_char_index_ = 0;
  std::filesystem::path debug_log_dir_;
  // Debug files go only to a debug directory, never to the working one.
  bool writes_debug_files() const { return print_debug_log_ && !debug_log_dir_.empty(); }
  std::shared_ptr<SingleCharRecognizerFromFeatureVec> sub_recognizer_;
  int32_t number_candidates_first_pass_ = 0;
  bool accurate_first_pass_ = false;
  int32_t max_nb_searched_clusters_ = 0;
  bool one_char_per_cluster_ = false;
  CharacterSet character_set_{true};
  CharacterSet seen_characters_{true};
};

// image.tiff of the debug output: a bilevel copy of the image (grey pixels
// of at most 128 black; colour through the plain average of R, G and B).
void write_debug_tiff(const common::Image& image, const std::filesystem::path& file);

}  // namespace ocr

#endif  // RECOGNIZERS_CLUSTERING_SINGLE_CHAR_RECOGNIZER_WITH_CLUSTERING_H_
