// ocr::FontMetricsDebugLog: the debug output of the font metrics
// evaluations, a text log and a series of Dia diagrams beside it.
//
// The text log (at the log path, replaced when first written) holds, for one
// arc of the typographical model: "evaluating proba of string : " + text,
// then per previous element a row header "line: n page: m" and the per-font
// blocks of the evaluations, then "string : " + text + " --> got a proba of:
// " + p. Every line ends with a flush.
//
// The diagrams are named after the log: dir/stem_0.dia, dir/stem_1.dia, ...
// A diagram holds the rows 0 to 100; a row holds, from left to right, a label
// (drawn with the first font comparison), the comparisons of each font (the
// observed boxes next to the font's boxes) and the evaluation frames. Page
// coordinates advance with a cursor; each comparison rescales the diagram for
// the sizes of its boxes. Numbers in diagram labels carry 17 significant
// digits, those of the text log six.
//
// Files are created only when something is written; creating one that cannot
// be created throws the file device's text. A log belongs to one model and
// one thread.
#ifndef LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_DEBUG_LOG_H_
#define LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_DEBUG_LOG_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/core/box.h"
#include "foundation/resources/dia/export_to_dia.h"
#include "foundation/resources/file_devices.h"

namespace ocr {

struct FontDescription;

class FontMetricsDebugLog {
 public:
  // Opens no file.
  explicit FontMetricsDebugLog(const std::filesystem::path& log_path);
  FontMetricsDebugLog(const FontMetricsDebugLog&) = delete;
  FontMetricsDebugLog& operator=(const FontMetricsDebugLog&) = delete;
  // Finishes an open diagram (its layer and diagram elements closed), then
  // closes the text log.
  virtual ~FontMetricsDebugLog();

  // The text log, opened on the first call.
  std::ostream& get_stream();

  void log_evaluation_start(const std::u16string& text);
  // A new row of drawings (a new diagram past 100 rows) and its header.
  void begin_line();
  // One labelled pair of observed boxes ("distance" or "proba" and value).
  void draw_evaluation(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                       const std::u16string& current, bool current_rotated, const Box& current_box, double value,
                       const std::string& name);
  // One font's view of the pair: the observed boxes beside the font's boxes,
  // the second placed expected_gap after the first along the line.
  void draw_font_comparison(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                            const Box& previous_font_box, const std::u16string& current, bool current_rotated,
                            const Box& current_box, const Box& current_font_box, const FontDescription& font,
                            double total, bool horizontal, double expected_gap);
  void log_evaluation_result(const std::u16string& text, double probability);

  // The names the typographical model calls these by.
  void start_string(const std::u16string& text) { log_evaluation_start(text); }
  void next_element() { begin_line(); }
  void log_pair(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                const std::u16string& current, bool current_rotated, const Box& current_box, double value,
                const std::string& name) {
    draw_evaluation(previous, previous_rotated, previous_box, current, current_rotated, current_box, value, name);
  }
  void log_string_proba(const std::u16string& text, double probability) { log_evaluation_result(text, probability); }

  const std::filesystem::path& log_path() const { return log_path_; }
  uint32_t row_number() const { return row_number_; }
  uint32_t page_number() const { return page_number_; }
  bool diagram_open() const { return diagram_ != nullptr; }

 private:
  void start_diagram();
  void finish_diagram();
  void ensure_diagram();
  void write_box(const Box& box, int color, const std::string& text, double text_factor);
  std::string row_label() const;

  std::filesystem::path log_path_;
  uint32_t row_number_ = 0;
  uint32_t rows_per_diagram_ = 100;
  uint32_t page_number_ = 0;
  double cursor_x_ = 0.0;
  double cursor_y_ = 0.0;
  uint32_t next_object_id_ = 0;
  double row_height_ = 0.0;
  std::shared_ptr<common::ExportToDia> diagram_;
  common::LazyFileStream text_;
};

}  // namespace ocr

#endif  // LANGUAGE_MODELS_FONT_METRICS_FONT_METRICS_DEBUG_LOG_H_
