// ocr::FittedSegmentor: a segmentor around another one that lets the inner
// segmentor do all the work and recalibrates the probabilities of blobs and
// words of its result through two fitted logistic functions;
// ocr_asian::FittedSegmentedText is that result, a view on the inner text.
//
// Recalibration of a probability p (blob or word): p is clamped to
// [0.0001, 0.9999], x = (p - 0.5) / ((1 - p) p), and the result is
// 1 / (exp(a x + b) + 1) with the function's a and b. NaN stays NaN.
//
// A fitted segmentor without a sub-segmentor has nothing to forward to:
// every operation but clone and get_class_name then throws a std::string.
#ifndef SEGMENTATION_FITTED_FITTED_SEGMENTOR_H_
#define SEGMENTATION_FITTED_FITTED_SEGMENTOR_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/logistic_function.h"
#include "segmentation/segmentor/text_segmentor.h"
#include "segmentation/text/segmented_text.h"

namespace ocr_asian {

// The value of the function at the recalibration argument of probability.
double recalibrated_probability(const ocr::LogisticFunction& function, double probability);

class FittedSegmentedText : public SegmentedText {
 public:
  // Nothing is owned: the three must outlive the view.
  FittedSegmentedText(SegmentedText* text, const ocr::LogisticFunction* word_fit_function,
                      const ocr::LogisticFunction* blob_fit_function)
      : text_(text), word_fit_function_(word_fit_function), blob_fit_function_(blob_fit_function) {}

  double get_blob_proba(const BlobId& blob) const override {
    return recalibrated_probability(*blob_fit_function_, text_->get_blob_proba(blob));
  }
  double get_word_proba(const WordId& word) const override {
    return recalibrated_probability(*word_fit_function_, text_->get_word_proba(word));
  }

  LineId get_first_line() const override { return text_->get_first_line(); }
  LineId get_next_line(const LineId& line) const override { return text_->get_next_line(line); }
  WordId get_first_word(const LineId& line) const override { return text_->get_first_word(line); }
  BlobId get_blob_link(const BlobId& blob) const override { return text_->get_blob_link(blob); }
  WordId get_word_link(const WordId& word) const override { return text_->get_word_link(word); }
  WordId get_next_word(const WordId& word) const override { return text_->get_next_word(word); }
  BlobId get_first_blob(const WordId& word) const override { return text_->get_first_blob(word); }
  BlobId get_next_blob(const BlobId& blob) const override { return text_->get_next_blob(blob); }
  uint32_t get_atom_nb_pixels(const AtomId& atom) const override { return text_->get_atom_nb_pixels(atom); }
  uint32_t get_blob_nb_pixels(const BlobId& blob) const override { return text_->get_blob_nb_pixels(blob); }
  int32_t get_nb_blobs() const override { return text_->get_nb_blobs(); }
  int32_t get_nb_atoms_of_blob(const BlobId& blob) const override { return text_->get_nb_atoms_of_blob(blob); }
  AtomId get_atom_of_blob(const BlobId& blob, int32_t k) const override { return text_->get_atom_of_blob(blob, k); }
  bool get_line_keep_mark(const LineId& line) const override { return text_->get_line_keep_mark(line); }
  const common::BasicImage& get_atom_image(const AtomId& atom) const override { return text_->get_atom_image(atom); }
  const common::Image* get_word_image(const WordId& word) const override { return text_->get_word_image(word); }
  const common::Image* get_blob_image(const BlobId& blob) const override { return text_->get_blob_image(blob); }
  const common::Image* get_binarized_image() const override { return text_->get_binarized_image(); }
  const common::Image* get_grey_image() const override { return text_->get_grey_image(); }
  const Box& get_line_image_box(const LineId& line) const override { return text_->get_line_image_box(line); }
  const Box& get_line_box(const LineId& line) const override { return text_->get_line_box(line); }
  std::shared_ptr<common::Image> get_line_image(const LineId& line) const override {
    return text_->get_line_image(line);
  }
  const Box& get_atom_box(const AtomId& atom) const override { return text_->get_atom_box(atom); }
  const Box& get_word_box(const WordId& word) const override { return text_->get_word_box(word); }
  const Box& get_blob_box(const BlobId& blob) const override { return text_->get_blob_box(blob); }
  uint32_t get_text_direction() const override { return text_->get_text_direction(); }
  void clear_all_blobs_words_and_lines() override { text_->clear_all_blobs_words_and_lines(); }

 private:
  SegmentedText* text_;
  const ocr::LogisticFunction* word_fit_function_;
  const ocr::LogisticFunction* blob_fit_function_;
};

}  // namespace ocr_asian

namespace ocr {

class FittedSegmentor : public ocr_asian::TextSegmentor {
 public:
  static constexpr const char* kClassName = "FittedSegmentor";

  FittedSegmentor() = default;
  FittedSegmentor(std::shared_ptr<ocr_asian::TextSegmentor> sub_segmentor, const LogisticFunction& word_fit_function,
                  const LogisticFunction& blob_fit_function)
      : sub_segmentor_(std::move(sub_segmentor)),
        word_fit_function_(word_fit_function),
        blob_fit_function_(blob_fit_function) {}

  // The sub-segmentor's clone (an empty one stays empty), the same
  // functions, no result.
  std::shared_ptr<ocr_asian::TextSegmentor> clone(bool clone) const override;
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  // The sub-segmentor's text seen through the two functions; valid until the
  // next segment. A failure of the sub-segmentor keeps the previous result.
  ocr_asian::SegmentedText* segment(const common::Image* grey_image, const common::Image& binarized_image,
                                    common::LanguageTag language, common::ProgressMonitor* progress,
                                    MetaData* meta_data) override;
  std::string get_class_name() const override { return kClassName; }
  void set_debug_directory(const std::filesystem::path& directory) override;
  // Passed on, like the other settings, so the inner segmentor reads in the
  // direction the engine asks for.
  void set_text_direction(uint32_t direction) override;
  void set_despeckle(uint32_t min_distance, uint32_t max_pixels) override;
  void set_lines_removal(bool horizontal, bool vertical) override;

  const std::shared_ptr<ocr_asian::TextSegmentor>& sub_segmentor() const { return sub_segmentor_; }
  void set_sub_segmentor(std::shared_ptr<ocr_asian::TextSegmentor> sub) { sub_segmentor_ = std::move(sub); }
  LogisticFunction& word_fit_function() { return word_fit_function_; }
  LogisticFunction& blob_fit_function() { return blob_fit_function_; }
  const LogisticFunction& word_fit_function() const { return word_fit_function_; }
  const LogisticFunction& blob_fit_function() const { return blob_fit_function_; }

 private:
  ocr_asian::TextSegmentor& sub(const char* operation) const;

  std::shared_ptr<ocr_asian::TextSegmentor> sub_segmentor_;
  LogisticFunction word_fit_function_;
  LogisticFunction blob_fit_function_;
  std::shared_ptr<ocr_asian::FittedSegmentedText> segmented_text_;
};

}  // namespace ocr

#endif  // SEGMENTATION_FITTED_FITTED_SEGMENTOR_H_
