// ocr::RenormalizedOCREngineFromKOV: renormalisation of the first line and
// the sub-recognizer's second opinion.
#include "adapters/kov/kov_renormalized_engine.h"

#include <algorithm>
#include <vector>

#include "foundation/core/progress.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"

namespace ocr {

// Loads, clones and reads through the base adapter, then rescales the confidences of the first
// line of the first text zone. Each blob there first gets probabilities from its distances; if its
// first candidate stays doubtful, the sub-recognizer may raise the one-unit candidates. That order
// matters, because the doubt test and the final comparison both use the freshly written local
// probabilities. The sub-recognizer has its own resources manager, held inside the one passed to
// load_ressources.
RenormalizedOCREngineFromKOV::~RenormalizedOCREngineFromKOV() { subSingleCharRecongizer.reset(); }

// The sub-recognizer is cloned rather than shared, so the copy holds its own. The copy starts with
// skip_sub_recognizer_init false whatever this engine has, so its next load also covers the
// sub-recognizer.
std::shared_ptr<OCREngine> RenormalizedOCREngineFromKOV::clone(bool flag) {
  auto copy = std::make_shared<RenormalizedOCREngineFromKOV>();
  copy_settings_into(*copy);
  if (subSingleCharRecongizer != nullptr) copy->subSingleCharRecongizer = subSingleCharRecongizer->clone_single_char(flag);
  copy->skip_sub_recognizer_init = false;
  copy->max_renormalized_proba = max_renormalized_proba;
  copy->has_solution = has_solution;
  copy->is_best_solution = is_best_solution;
  return copy;
}

std::shared_ptr<SingleCharRecognizer> RenormalizedOCREngineFromKOV::clone_single_char(bool flag) {
  return std::dynamic_pointer_cast<SingleCharRecognizer>(clone(flag));
}

std::shared_ptr<common::RessourcesManager> RenormalizedOCREngineFromKOV::create_ressources_manager() {
  std::shared_ptr<common::RessourcesManager> sub;
  if (subSingleCharRecongizer != nullptr) sub = subSingleCharRecongizer->create_ressources_manager();
  return std::make_shared<RenormalizedKOVRessourceManager>(load_english_decision, load_mervo_engine, std::move(sub));
}

void RenormalizedOCREngineFromKOV::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                                   common::RessourcesManager& manager) {
  // The base loads before the cast is tried, so a manager of another class raises std::bad_cast
  // after the base resources are already in place.
  OCREngineFromKOV::load_ressources(first, last, manager);
  auto& m = dynamic_cast<RenormalizedKOVRessourceManager&>(manager);
  if (!skip_sub_recognizer_init && subSingleCharRecongizer != nullptr) {
    // The manager may have been created before a sub-recognizer was set; its missing sub-manager
    // is then made here, and a present one is reused.
    if (m.sub_manager == nullptr) m.sub_manager = subSingleCharRecongizer->create_ressources_manager();
    subSingleCharRecongizer->load_ressources(first, last, *m.sub_manager);
  }
}

void RenormalizedOCREngineFromKOV::set_debug_log_directory(const std::u16string& directory) {
  OCREngineFromKOV::set_debug_log_directory(directory);
  if (subSingleCharRecongizer != nullptr) subSingleCharRecongizer->set_debug_log_dir(directory);
}

void RenormalizedOCREngineFromKOV::set_print_debug_log(bool print) {
  OCREngineFromKOV::set_print_debug_log(print);
  if (subSingleCharRecongizer != nullptr) subSingleCharRecongizer->set_print_debug_log(print);
}

std::shared_ptr<OCRResult> RenormalizedOCREngineFromKOV::read(const common::Image& page,
                                                              common::ProgressMonitor* monitor,
                                                              MetaData* meta_data) {
  std::shared_ptr<OCRResult> read = OCREngineFromKOV::read(page, monitor, meta_data);
  auto* result = dynamic_cast<BasicOCRResult*>(read.get());
  // A result of another class cannot take new probabilities and is returned as the base read it;
  // so is one without a text zone or line.
  if (result == nullptr) return read;
  const int32_t zone = result->get_first_text_zone(result->get_first_page());
  const int32_t line = zone < 0 ? -1 : result->get_first_line(zone);
  if (line < 0) return read;
  for (int32_t w = result->get_first_word(line); w >= 0; w = result->get_next_word(w)) {
    for (int32_t b = result->get_first_blob(w); b >= 0; b = result->get_next_blob(b)) {
      renormalize_blob(page, *result, b, meta_data);
    }
  }
  return read;
}

void RenormalizedOCREngineFromKOV::renormalize_kov_probabilities(BasicOCRResult& result, int32_t blob) const {
  const Box box = result.get_blob_box(blob);
  // The divisor is the text length held between 1 and 4, so an empty text does not divide by zero.
  // A distance of 30 on a two-unit text is judged at 15.
  const double n = static_cast<double>(std::min<std::size_t>(result.get_blob_value(blob).size(), 4));
  const double d0 = result.get_distance_to_model(blob);
  const double p_best = logistic_of(has_solution, d0 / std::max(n, 1.0));
  for (int32_t a = blob; a >= 0; a = result.get_next_alternate_blob(a)) {
    // Alternatives with another box are a different segmentation and keep the probability they
    // had.
    if (!(result.get_blob_box(a) == box)) continue;
    const double gap = result.get_distance_to_model(a) - d0;
    // The starting blob has gap 0 and so receives p_best itself, without asking is_best_solution.
    const double factor = gap == 0.0 ? 1.0 : scaled_exponential_of(is_best_solution, gap);
    double p = factor * p_best;
    // With p at 0.93, a two-unit text is stored at 0.8 while a one-unit text keeps 0.93.
    if (p > 0.8 && result.get_blob_value(a).size() > 1) p = 0.8;
    result.set_blob_local_proba(a, p);
  }
}

void RenormalizedOCREngineFromKOV::renormalize_blob(const common::Image& image, BasicOCRResult& result,
                                                    int32_t blob, MetaData* meta_data) {
  renormalize_kov_probabilities(result, blob);
  if (subSingleCharRecongizer == nullptr) return;
  // Only the first candidate decides: a probability equal to the limit still goes on to the
  // sub-recognizer, one above it ends here.
  if (result.get_blob_local_proba(blob) > max_renormalized_proba) return;
  const Box box = result.get_blob_box(blob);
  const bool whole = box == Box{static_cast<double>(image.get_width()), static_cast<double>(image.get_height()), 0, 0};
  std::unique_ptr<common::BasicImage> cut;
  // The cut-out is made only for a box smaller or other than the page; otherwise the page is
  // passed on directly.
  if (!whole) cut = std::make_unique<common::BasicImage>(common::BoxedImage(image, box));
  std::vector<int> to_try;
  for (int32_t a = blob; a >= 0; a = result.get_next_alternate_blob(a)) {
    const std::u16string& value = result.get_blob_value(a);
    // One unit means one UTF-16 unit, so a character written as a surrogate pair is not offered.
    if (result.get_blob_box(a) == box && value.size() == 1) to_try.push_back(value[0]);
  }
  if (to_try.empty()) return;
  common::DummyProgressMonitor monitor;
  const SingleBlobResult* scored = subSingleCharRecongizer->recognise(
      whole ? image : static_cast<const common::Image&>(*cut), &monitor, meta_data, true, &to_try, nullptr);
  if (scored == nullptr) return;
  for (int32_t a = blob; a >= 0; a = result.get_next_alternate_blob(a)) {
    const std::u16string value = result.get_blob_value(a);
    if (!(result.get_blob_box(a) == box) || value.size() != 1) continue;
    const double p = result.get_blob_local_proba(a);
    const double q = get_global_proba_of_value(*scored, value);
    // A value the sub-recognizer did not return scores 0.0, so this step can raise a probability
    // but not lower it.
    if (q > p) result.set_blob_local_proba(a, q);
  }
}

}  // namespace ocr
