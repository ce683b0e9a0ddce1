// ocr::CorvaneSingleCharRecognizer: one character image to ranked candidates
// by the outside single-character engine library, with the library's codes
// converted by the first language, each candidate widened by its
// same-probability characters, and either a fitted answer of its own or the
// candidates handed as the characters to try to a sub-recognizer.
//
// Road of recognise_ex: the image (made compact 1-bit first when it is of
// another pixel type or starts inside a byte) goes to
// Olvu_ore_one_character_recognition for 8 (code, score) pairs; distance =
// 10000 - score. Sorted by distance, p = proba_fit_(first distance):
//   - p < 0.2 (and mode not 2): the fitted view answers (low confidence);
//   - p > 0.9 on an ideograph, kana or Hangul syllable: the candidates down
//     to 0.6 p are kept, and a single one left is answered fitted;
//   - otherwise the sub-recognizer chooses among the candidates; without one
//     the fitted view answers.
// recognise hands the call to the sub-recognizer; without one it is the
// library road above with mode 0. The answer lives in the recognizer (or its
// sub-recognizer) until the next recognition; one recognizer serves one
// thread at a time.
#ifndef ADAPTERS_CORVANE_CORVANE_RECOGNIZER_H_
#define ADAPTERS_CORVANE_CORVANE_RECOGNIZER_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "adapters/corvane/corvane_engine.h"
#include "adapters/corvane/corvane_managers.h"
#include "engine/single_char_result.h"

namespace ocr {

// The character of a library code under the first language (Japanese
// vertical-form codes give the rotated character); U+0000 for a language
// outside Japanese, Korean and the two Chinese, or none.
common::ExtendedUnicode convert_library_code(const std::vector<common::LanguageTag>& languages, uint16_t code);

class CorvaneSingleCharRecognizer : public internal::CorvaneRecognizerSide, public internal::CorvaneEngineSide {
 public:
  static constexpr const char* kClassName = "CorvaneSingleCharRecognizer";

  CorvaneSingleCharRecognizer();
  CorvaneSingleCharRecognizer(const CorvaneSingleCharRecognizer&) = delete;
  CorvaneSingleCharRecognizer& operator=(const CorvaneSingleCharRecognizer&) = delete;
  ~CorvaneSingleCharRecognizer() override;

  // SingleCharRecognizer.
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool flag) override;
  const SingleBlobResult* recognise_ex(const common::Image& image, int mode, common::ProgressMonitor* monitor,
                                       MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                       unsigned char* extraction_flags) override;
  const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                    MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                    unsigned char* extraction_flags) override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  int get_nb_languages() const override { return static_cast<int>(languages.size()); }
  int32_t language_code(int n) const override;
  void set_option_value(uint32_t value) override;
  std::string get_class_name() const override { return kClassName; }
  void set_debug_log_dir(const std::u16string& directory) override;
  void set_print_debug_log(bool print) override { print_debug_log_ = print; }
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override {
    SingleCharRecognizer::set_latin_resources(resources);
  }
  void set_auto_init_latin_resources(bool auto_init) override {
    SingleCharRecognizer::set_auto_init_latin_resources(auto_init);
  }

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override { return make_clone(flag); }
  void set_debug_log_directory(const std::u16string& directory) override { set_debug_log_dir(directory); }
  // The candidates of this call's recognise, as a one-character result.
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  void set_text_direction(int direction) override { set_option_value(static_cast<uint32_t>(direction)); }

  // Settings (what the record fills).
  std::u16string dico_filename;
  std::vector<common::LanguageTag> languages;
  uint32_t nb_alternates = 0;
  std::u16string debug_log_dir;
  std::u16string same_proba_file;
  std::shared_ptr<SingleCharRecognizer> sub_recognizer;

  // State, for the tests and the engines that hold the recognizer.
  const BasicSingleCharResult& result() const { return result_; }
  const FittedSingleBlobResult2& fitted_result() const { return fitted_result_; }
  void* engine_handle() const { return engine_handle_; }
  bool ressources_loaded() const { return ressources_loaded_; }
  uint32_t text_direction() const { return text_direction_; }
  const CharacterSet& charset() const { return charset_; }
  const std::shared_ptr<SameProba>& same_proba() const { return same_proba_; }
  const CorvaneDictionary& dictionary() const { return dictionary_; }
  const LogisticFunction& proba_fit() const { return proba_fit_; }

 private:
  std::shared_ptr<CorvaneSingleCharRecognizer> make_clone(bool flag) const;
  // The candidates of the library for the image, widened and sorted into result_.
  void collect_candidates(const common::Image& image);
  // The character itself, or its same-probability list.
  void widen(const common::ExtendedUnicode& c, std::vector<common::ExtendedUnicode>& out) const;
  const SingleBlobResult* answer_fitted();

  const LogisticFunction proba_fit_{0.00175, -6.0};
  const LogisticFunction gap_fit_{0.98, -0.03};
  BasicSingleCharResult result_;
  FittedSingleBlobResult2 fitted_result_{&proba_fit_, &gap_fit_};
  CharacterSet charset_{true};
  std::shared_ptr<SameProba> same_proba_;
  bool print_debug_log_ = false;
  std::shared_ptr<Corvane_functions> functions_;
  void* engine_handle_ = nullptr;
  CorvaneDictionary dictionary_;
  uint32_t text_direction_ = 2;
  bool ressources_loaded_ = false;
};

}  // namespace ocr

#endif  // ADAPTERS_CORVANE_CORVANE_RECOGNIZER_H_
