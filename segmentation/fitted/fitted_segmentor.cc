// The fitted segmentor: forwarding and the recalibration of probabilities.
#include "segmentation/fitted/fitted_segmentor.h"

#include <cmath>

namespace ocr_asian {

// Wraps another segmentor: calls are forwarded to it, and the text it returns is put behind a view
// that passes blob and word probabilities through recalibrated_probability on every read. The
// inner text is never changed.
double recalibrated_probability(const ocr::LogisticFunction& function, double probability) {
  // std::min/max would turn NaN into a bound; NaN must pass through.
  double p = probability;
  // Keeps the divisor below from reaching zero at 0 or 1; a probability of 0 gives x of about
  // -4999.5.
  if (p < 0.0001) p = 0.0001;
  if (p > 0.9999) p = 0.9999;
  // Zero at 0.5 and antisymmetric around it: 0.8 gives 0.3 / 0.16 = 1.875, and 0.2 gives -1.875.
  const double x = (p - 0.5) / ((1.0 - p) * p);
  return ocr::logistic_of(function, x);
}

}  // namespace ocr_asian

namespace ocr {

// Each forwarding call goes through here, so the missing segmentor is reported before anything is
// dereferenced. The thrown type is std::string, which a handler for std::exception does not catch.
ocr_asian::TextSegmentor& FittedSegmentor::sub(const char* operation) const {
  if (!sub_segmentor_) {
    throw std::string("FittedSegmentor: ") + operation + " needs a sub_segmentor, and none was given";
  }
  return *sub_segmentor_;
}

// The result is not copied, because its view points at the fit functions inside this object, not
// at those of the copy.
std::shared_ptr<ocr_asian::TextSegmentor> FittedSegmentor::clone(bool clone) const {
  auto copy = std::make_shared<FittedSegmentor>();
  if (sub_segmentor_) copy->sub_segmentor_ = sub_segmentor_->clone(clone);
  copy->word_fit_function_ = word_fit_function_;
  copy->blob_fit_function_ = blob_fit_function_;
  return copy;
}

void FittedSegmentor::set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                     common::RessourcesManager& manager) {
  sub("set_ressources").set_ressources(first, last, manager);
}

std::shared_ptr<common::RessourcesManager> FittedSegmentor::create_ressources_manager() {
  return sub("create_ressources_manager").create_ressources_manager();
}

ocr_asian::SegmentedText* FittedSegmentor::segment(const common::Image* grey_image,
                                                   const common::Image& binarized_image,
                                                   common::LanguageTag language, common::ProgressMonitor* progress,
                                                   MetaData* meta_data) {
  // Runs before segmented_text_ is touched, so an exception leaves the earlier view in place.
  ocr_asian::SegmentedText* text = sub("segment").segment(grey_image, binarized_image, language, progress, meta_data);
  // The view takes the addresses of the members, so later changes to the functions show in a text
  // already returned.
  segmented_text_ = std::make_shared<ocr_asian::FittedSegmentedText>(text, &word_fit_function_, &blob_fit_function_);
  return segmented_text_.get();
}

// Like the setters below, it stores nothing here, so a sub-segmentor set afterwards does not
// receive the earlier settings.
void FittedSegmentor::set_debug_directory(const std::filesystem::path& directory) {
  sub("set_debug_directory").set_debug_directory(directory);
}

void FittedSegmentor::set_text_direction(uint32_t direction) {
  sub("set_text_direction").set_text_direction(direction);
}

void FittedSegmentor::set_despeckle(uint32_t min_distance, uint32_t max_pixels) {
  sub("set_despeckle").set_despeckle(min_distance, max_pixels);
}

void FittedSegmentor::set_lines_removal(bool horizontal, bool vertical) {
  sub("set_lines_removal").set_lines_removal(horizontal, vertical);
}

}  // namespace ocr
