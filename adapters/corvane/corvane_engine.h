// ocr::OCREngineFromCorvane: whole pages read by the outside single-character
// engine library. A page is made bilevel (grey and colour pages binarised by
// the preprocessing library), its text direction settled once by a
// nearest-neighbour segmentor of the engine's own when it is left open, and
// a compact 1-bit copy handed to Olvu_ore_recognition; the output buffer
// becomes an ocr::OCRResultFromCorvane. As a single-character recognizer it
// reads a character image as a page and answers the word readings.
//
// Conventions:
//   1. With a white margin m > 0 the page is read m pixels larger on every
//      side; the boxes of the result are moved back by m, so they are always
//      in the coordinates of the image passed in.
//   2. The engine handle belongs to this engine alone; clones make their own.
//      The function table and the dictionary are shared with the manager and
//      the clones. A failed Olvu_ore_term at destruction is written to the
//      standard error stream, never thrown.
//   3. One engine serves one thread at a time.
#ifndef ADAPTERS_CORVANE_CORVANE_ENGINE_H_
#define ADAPTERS_CORVANE_CORVANE_ENGINE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "adapters/corvane/corvane_managers.h"
#include "adapters/corvane/corvane_result.h"
#include "engine/ocr_engine.h"
#include "engine/single_char_recognizer.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"

namespace ocr {

namespace internal {

// The two interfaces answer the n-th language in two types; each side
// answers it from one shared code.
class CorvaneEngineSide : public OCREngine {
 public:
  common::LanguageTag get_nth_language(int n) const final {
    return static_cast<common::LanguageTag>(language_code(n));
  }
  virtual int32_t language_code(int n) const = 0;
};

class CorvaneRecognizerSide : public SingleCharRecognizer {
 public:
  int32_t get_nth_language(int n) const final { return language_code(n); }
  virtual int32_t language_code(int n) const = 0;
};

}  // namespace internal

class OCREngineFromCorvane : public internal::CorvaneEngineSide, public internal::CorvaneRecognizerSide {
 public:
  static constexpr const char* kClassName = "OCREngineFromCorvane";
  static constexpr uint64_t kBufferWords = 262144;

  OCREngineFromCorvane() = default;
  // The engine handle is this engine's alone: copies are made by clone.
  OCREngineFromCorvane(const OCREngineFromCorvane&) = delete;
  OCREngineFromCorvane& operator=(const OCREngineFromCorvane&) = delete;
  ~OCREngineFromCorvane() override;

  // OCREngine.
  std::shared_ptr<OCREngine> clone(bool flag) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  std::string get_class_name() const override { return kClassName; }
  int get_nb_languages() const override { return 1; }
  int32_t language_code(int n) const override { return common::JAPANESE; }
  void set_text_direction(int direction) override { text_direction_ = static_cast<uint32_t>(direction); }
  void set_despeckle(int, int) override {}
  void set_deskew(bool) override {}
  void set_binarization_parameters(unsigned, unsigned, unsigned) override {}
  void set_lines_removal(bool, bool) override {}
  void set_character_set(const CharacterSet& characters) override { charset_ = characters; }
  CharacterSet get_default_character_set() const override { return CharacterSet(true); }
  void set_print_debug_log(bool) override {}
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override {
    OCREngine::set_latin_resources(resources);
  }
  void set_auto_init_latin_resources(bool auto_init) override { OCREngine::set_auto_init_latin_resources(auto_init); }

  // SingleCharRecognizer.
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool flag) override;
  const SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                    MetaData* meta_data, bool allow_rotated, const std::vector<int>* preselection,
                                    unsigned char* extraction_flags) override;
  void set_option_value(uint32_t value) override { text_direction_ = value; }

  // Settings (what the record fills) and state.
  std::u16string dico_file_name_;
  common::LanguageTag language = common::NOLANGUAGE;
  int32_t white_surrounding = 0;
  bool skip_latin = false;
  LogisticFunction first_candidate_proba;
  LogisticFunction other_candidate_penalty;

  uint32_t text_direction() const { return text_direction_; }
  void* engine_handle() const { return engine_handle_; }
  const std::shared_ptr<Corvane_functions>& functions() const { return functions_; }
  const CorvaneDictionary& dictionary() const { return dictionary_; }
  const CharacterSet& character_set() const { return charset_; }
  const BasicSingleBlobResult& blob_result() const { return blob_result_; }

 private:
  std::shared_ptr<OCREngineFromCorvane> make_clone() const;
  const Corvane_functions& table() const;

  std::shared_ptr<Corvane_functions> functions_;
  CorvaneDictionary dictionary_;
  void* engine_handle_ = nullptr;
  ocr_asian::NearestNeighborSegmentor segmentor_;
  const common::PreproFunctions* prepro_ = nullptr;
  CharacterSet charset_{true};
  uint32_t text_direction_ = 3;
  BasicSingleBlobResult blob_result_;
};

// "error N in <function>() while <doing>": the text of a failed library call.
std::string corvane_error_text(int32_t code, const char* function, const char* doing);

// Moves every box of the result by (-dx, -dy).
void shift_result_boxes(BasicOCRResult& result, double dx, double dy);

}  // namespace ocr

#endif  // ADAPTERS_CORVANE_CORVANE_ENGINE_H_
