// ocr::SingleCharRecognizer: turns the image of one character into ranked
// alternatives; ocr::SingleCharRecognizerFromFeatureVec can also be fed a
// ready feature vector.
//
// What a recognise call hands back is owned by the recognizer and stays
// valid until its next recognition; it is never null. allow_rotated admits
// the models of rotated characters; preselection (optional) narrows the
// dictionary search; extraction_flags (optional) are three bytes, zeroed by
// the caller, that the feature extraction sets from the normalisation.
#ifndef ENGINE_SINGLE_CHAR_RECOGNIZER_H_
#define ENGINE_SINGLE_CHAR_RECOGNIZER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/meta_data.h"
#include "engine/ocr_engine.h"
#include "engine/single_blob_result.h"
#include "foundation/core/progress.h"
#include "foundation/text/character_set.h"

namespace ocr {

class SingleCharRecognizer {
 public:
  SingleCharRecognizer() = default;
  SingleCharRecognizer(const SingleCharRecognizer&) = default;
  SingleCharRecognizer& operator=(const SingleCharRecognizer&) = default;
  virtual ~SingleCharRecognizer() = default;

  // A copy of this recognizer; `clone` is passed on to the members' own
  // clones (extractors, sub-recognizers).
  virtual std::shared_ptr<SingleCharRecognizer> clone_single_char(bool clone);
  // recognise with the hint dropped.
  virtual const SingleBlobResult* recognise_ex(const common::Image& image, int hint,
                                               common::ProgressMonitor* monitor, MetaData* meta_data,
                                               bool allow_rotated, const std::vector<int>* preselection,
                                               unsigned char* extraction_flags);
  virtual const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                            MetaData* meta_data, bool allow_rotated,
                                            const std::vector<int>* preselection,
                                            unsigned char* extraction_flags) = 0;
  // A manager from create_ressources_manager, used for this load only.
  virtual void init_ressources(const SearchDirectories& directories);
  virtual void init_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last);
  virtual void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                               common::RessourcesManager& manager) = 0;
  virtual std::shared_ptr<common::RessourcesManager> create_ressources_manager() = 0;
  virtual int get_nb_languages() const = 0;
  virtual int32_t get_nth_language(int n) const = 0;
  // A 32-bit setting (the line builders pass the text direction through it);
  // a recognizer with a sub-recognizer passes it on.
  virtual void set_option_value(uint32_t value) = 0;
  static constexpr const char* kClassName = "SingleCharRecognizer";
  virtual std::string get_class_name() const { return kClassName; }
  virtual void set_debug_log_dir(const std::u16string& directory) {}
  virtual void set_print_debug_log(bool print) {}
  virtual void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources);
  virtual void set_auto_init_latin_resources(bool auto_init);
  virtual void set_character_set(const CharacterSet& characters) {}
  virtual CharacterSet get_default_character_set() const { return CharacterSet(true); }
};

class SingleCharRecognizerFromFeatureVec : public SingleCharRecognizer {
 public:
  static constexpr const char* kClassName = "SingleCharRecognizerFromFeatureVec";
  std::string get_class_name() const override { return kClassName; }
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool clone) override;

  virtual std::shared_ptr<SingleCharRecognizerFromFeatureVec> clone_single_char_from_feature_vec(bool clone);
  virtual const SingleBlobResult* recognise_from_features(const common::Image& image,
                                                          const std::vector<int>& features,
                                                          common::ProgressMonitor* monitor,
                                                          MetaData* meta_data,
                                                          const std::vector<int>* preselection,
                                                          const int* search_option) = 0;
};

}  // namespace ocr

#endif  // ENGINE_SINGLE_CHAR_RECOGNIZER_H_
