// ocr::RenormalizedOCREngineFromKOV: the general engine adapter whose reads
// turn the library's confidences into probabilities with two fitted
// functions and, where the best candidate stays doubtful, let a second
// single-character recognizer raise them.
//
// For every blob of the first line of the first text zone: P is has_solution
// at the blob's distance divided by its length (at most 4 units); each
// alternative with the blob's box gets P times is_best_solution's scaled
// exponential of its distance gap (1 for no gap), at most 0.8 for a text of
// several units. A blob left at or below max_renormalized_proba is scored by
// the sub-recognizer on its cut-out, restricted to the one-unit candidates
// of its box; a candidate takes the sub-recognizer's probability when higher.
#ifndef ADAPTERS_KOV_KOV_RENORMALIZED_ENGINE_H_
#define ADAPTERS_KOV_KOV_RENORMALIZED_ENGINE_H_

#include <memory>
#include <string>

#include "adapters/kov/kov_engine.h"
#include "engine/logistic_function.h"
#include "engine/result/basic_ocr_result.h"

namespace ocr {

class RenormalizedKOVRessourceManager : public KOVRessourceManager {
 public:
  RenormalizedKOVRessourceManager(bool load_english_decision, bool load_mervo_engine,
                                  std::shared_ptr<common::RessourcesManager> sub_manager)
      : KOVRessourceManager(load_english_decision, load_mervo_engine, false), sub_manager(std::move(sub_manager)) {}
  ~RenormalizedKOVRessourceManager() override { sub_manager.reset(); }
  static constexpr const char* kClassName = "RenormalizedKOVRessourceManager";
  std::string get_class_name() const override { return kClassName; }

  std::shared_ptr<common::RessourcesManager> sub_manager;
};

class RenormalizedOCREngineFromKOV : public OCREngineFromKOV {
 public:
  static constexpr const char* kClassName = "RenormalizedOCREngineFromKOV";

  RenormalizedOCREngineFromKOV() = default;
  ~RenormalizedOCREngineFromKOV() override;

  std::string get_class_name() const override { return kClassName; }
  std::shared_ptr<OCREngine> clone(bool flag) override;
  std::shared_ptr<SingleCharRecognizer> clone_single_char(bool flag) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  void set_debug_log_directory(const std::u16string& directory) override;
  void set_print_debug_log(bool print) override;
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;

  // The two steps of one blob, for the tests.
  void renormalize_kov_probabilities(BasicOCRResult& result, int32_t blob) const;
  void renormalize_blob(const common::Image& image, BasicOCRResult& result, int32_t blob, MetaData* meta_data);

  std::shared_ptr<SingleCharRecognizer> subSingleCharRecongizer;
  bool skip_sub_recognizer_init = false;
  double max_renormalized_proba = 0.0;
  LogisticFunction has_solution;
  LogisticFunction is_best_solution;
};

}  // namespace ocr

#endif  // ADAPTERS_KOV_KOV_RENORMALIZED_ENGINE_H_
