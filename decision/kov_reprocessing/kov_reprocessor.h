// The reprocessing pass: after the decision of a read, runs of consecutive
// blobs that look like Latin text are cut out of their line's image, read
// again by the Latin engine and, unless the decided reading of the run was
// clearly more confident, replaced in the result by the Latin engine's
// words and blobs; at the end every word's box is made exact.
//
// Two walks over the lines: horizontal lines (text direction 2) crop the
// run from the page image on the line's box, clipped to the page; vertical
// lines crop it from the line's own image and turn it counter-clockwise. A
// run is re-read when it holds at least one counted blob and more than one
// blob (or, on a horizontal line, is the line's only classified blob). A
// reading is kept when the run's mean probability is at most 1.2 times the
// Latin reading's; a reading whose first word has no blob changes nothing.
#ifndef DECISION_KOV_REPROCESSING_KOV_REPROCESSOR_H_
#define DECISION_KOV_REPROCESSING_KOV_REPROCESSOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/ocr_engine.h"
#include "engine/result/basic_ocr_result.h"
#include "foundation/image/image.h"

namespace ocr {

// Vertical lines: the walk for any direction but 2.
void reprocess_with_kov(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                        const common::Image* page_image, std::u16string debug_log_dir, bool print_images,
                        uint32_t* run_counter);
// Horizontal lines (direction 2).
void reprocess_with_kov_direction2(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                                   const common::Image* page_image, std::u16string debug_log_dir,
                                   bool print_images, uint32_t* run_counter);

class KOVReprocessor {
 public:
  // result must be an ocr::BasicOCRResult; the page image, when given, and
  // the counter outlive the object.
  KOVReprocessor(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                 const common::Image* page_image, std::u16string debug_log_dir, bool print_images,
                 uint32_t* run_counter);

  void reprocess_vertical_lines();
  void reprocess_horizontal_lines();

  // Re-reads one run and merges it; true when the reading was accepted.
  // current_word becomes the last word the merge inserted.
  bool reprocess_run(const Box& run_box, const std::shared_ptr<common::Image>& image, const Box& line_box,
                     int32_t& before_blob, int32_t& before_word, int32_t& after_blob, int32_t& current_word,
                     int32_t line, bool vertical, bool make_lower, bool make_upper,
                     const std::vector<int32_t>& run);

  static double mean_blob_local_proba(const OCRResult& result);
  bool punctuation_leads_to_latin(const std::u16string& rest, int32_t blob) const;

 private:
  struct RunState;
  void walk(bool vertical);
  void close_run(RunState& state, bool vertical, int32_t line, const Box& line_box, int32_t closing_blob,
                 int32_t& word, bool& done);
  void close_at_line_end(RunState& state, bool vertical, int32_t line, const Box& line_box);
  // The image a run of the line is re-read from: the vertical line's own,
  // or the horizontal line's page image, made once for all its runs.
  const std::shared_ptr<common::Image>& line_image(RunState& state, bool vertical, int32_t line,
                                                   const Box& line_box) const;
  // The boxes of the blobs of every line of the page, each with its line,
  // as the walk finds them before it changes any.
  void collect_page_blobs(int32_t page);
  // A horizontal line's image to re-read: the page on the line box, where
  // the blobs of the page's larger lines (more blob area) are made paper
  // outside the line's own blobs. On a grainy page a few marks of a line and
  // the grain beside them can make a line of their own whose box reaches
  // over the line's characters: it must not read them a second time. The
  // blobs of smaller lines stay, as they are often those marks.
  std::shared_ptr<common::Image> horizontal_line_image(int32_t line, const Box& line_box) const;

  BasicOCRResult& result();
  std::shared_ptr<OCRResult> result_;
  std::shared_ptr<OCREngine> engine_;
  std::unordered_set<char16_t> latin_lookalikes_;
  const common::Image* page_image_;
  std::u16string debug_log_dir_;
  bool print_images_;
  uint32_t* run_counter_;
  std::vector<std::pair<int32_t, Box>> page_blobs_;  // (line, blob box)
  std::unordered_map<int32_t, double> line_areas_;     // the summed area of each line's blob boxes
};

}  // namespace ocr

#endif  // DECISION_KOV_REPROCESSING_KOV_REPROCESSOR_H_
