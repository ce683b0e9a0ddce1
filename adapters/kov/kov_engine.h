// ocr::OCREngineFromKOV: the general OCR engine library as an engine of its
// own and, through its second face, as a single-character recognizer (the
// decision engine's Latin recognizer).
//
// The engine owns one library instance (created and configured here) or
// borrows the instance of the host's table; it hands each image over with one
// zone covering it, runs the library's OCR and copies the library's page,
// seen through ocr::OCRResultFromKOV, into an ocr::BasicOCRResult before the
// library's output is freed. Every table entry that the engine's
// configuration calls is checked when the instance is set up, so a host
// table lacking one is refused with the entry's name before any call.
#ifndef ADAPTERS_KOV_KOV_ENGINE_H_
#define ADAPTERS_KOV_KOV_ENGINE_H_

#include <memory>
#include <string>

#include "adapters/kov/kov_loader.h"
#include "adapters/kov/kov_result_view.h"
#include "engine/ocr_engine.h"
#include "engine/single_blob_result.h"
#include "engine/single_char_recognizer.h"

namespace vesk_serialization {
template <class T>
struct Record;
}  // namespace vesk_serialization

namespace ocr {

namespace internal {

// The two interfaces answer the n-th language in two types.
class KOVRecognizerSide : public SingleCharRecognizer {
 public:
  int32_t get_nth_language(int n) const final { return language_code(n); }
  virtual int32_t language_code(int n) const = 0;
};

class KOVEngineSide : public OCREngine {
 public:
  common::LanguageTag get_nth_language(int n) const final {
    return static_cast<common::LanguageTag>(language_code(n));
  }
  virtual int32_t language_code(int n) const = 0;
};

// The record through which grey and colour pages go to the library row by
// row; rows are taken at the image's bytes per row.
struct KovRowSource {
  int32_t height = 0;
  int32_t width = 0;
  int32_t bytes_per_pixel = 1;
  int32_t current_row = 0;
  const uint8_t* first_row = nullptr;
  int32_t bytes_per_row = 0;
};

int supply_image_row(void* row_source, int32_t restart, unsigned char* buffer);

}  // namespace internal

class OCREngineFromKOV : public internal::KOVEngineSide, public internal::KOVRecognizerSide {
 public:
  static constexpr const char* kClassName = "OCREngineFromKOV";

  OCREngineFromKOV();
  ~OCREngineFromKOV() override;
  OCREngineFromKOV(const OCREngineFromKOV&) = delete;
  OCREngineFromKOV& operator=(const OCREngineFromKOV&) = delete;

  // Both faces.
  std::string get_class_name() const override { return kClassName; }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  int get_nb_languages() const override { return 1; }
  int32_t language_code(int) const override { return common::ENGLISH; }
  void set_print_debug_log(bool print) override { print_debug_log = print; }
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override;
  void set_auto_init_latin_resources(bool auto_init) override { auto_init_latin_resources = auto_init; }
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override;
  void set_debug_log_directory(const std::u16string& directory) override { debug_log_dir = directory; }
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  void set_text_direction(int) override {}

  // SingleCharRecognizer.
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool flag) override;
  const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                    MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                    unsigned char* extraction_flags) override;
  void set_option_value(uint32_t value) override { set_text_direction(static_cast<int>(value)); }
  void set_debug_log_dir(const std::u16string& directory) override { set_debug_log_directory(directory); }

  // Reads the image of one character as a small page; the first word of the
  // reading becomes the candidates, with the same-probability equivalents.
  virtual const SingleBlobResult* recognise_single_char(const common::Image& image,
                                                        common::ProgressMonitor* monitor, MetaData* meta_data,
                                                        bool allow_rotated);

  // Settings (the record sets them).
  bool auto_init_latin_resources = true;
  bool load_english_decision = false;
  bool load_asian_engine = false;
  bool load_mervo_engine = false;
  int32_t mervoWorkdepth = 0;
  std::u16string asian_engine;
  std::u16string mervo_engine;
  std::u16string same_proba_file;
  std::u16string debug_log_dir = u"classification_from_kov";
  bool print_debug_log = false;
  bool concatenate_multiple_chars = false;
  int32_t current_char_index = 0;

  // State, for the tests and the derived engine.
  const std::shared_ptr<common::KOVRessources>& kov_ressources() const { return kov_ressources_; }
  const std::shared_ptr<SameProba>& same_proba() const { return same_proba_; }
  const KOVVariantTable& variant_table() const { return variants_; }
  void* kov_handle() const { return kov_handle_; }
  bool owns_kov_handle() const { return owns_kov_handle_; }
  const std::string& error_text() const { return error_text_; }
  BasicSingleBlobResult& blob_result() { return blob_result_; }

 protected:
  // Copies the settings and shared state into a new engine (the library
  // instance as the clone rules say).
  void copy_settings_into(OCREngineFromKOV& copy) const;

 private:
  friend struct vesk_serialization::Record<OCREngineFromKOV>;

  void init_kov_engine();
  void release_handle();

  std::shared_ptr<common::KOVRessources> kov_ressources_;
  BasicSingleBlobResult blob_result_;
  std::shared_ptr<SameProba> same_proba_;
  KOVVariantTable variants_;
  void* kov_handle_ = nullptr;
  bool owns_kov_handle_ = false;
  std::string error_text_;
};

}  // namespace ocr

#endif  // ADAPTERS_KOV_KOV_ENGINE_H_
