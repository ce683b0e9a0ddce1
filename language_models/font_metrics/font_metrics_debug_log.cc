// The text records and the diagram drawings of the font metrics debug log.
#include "language_models/font_metrics/font_metrics_debug_log.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "foundation/text/utf8.h"
#include "language_models/font_metrics/font_metrics.h"

namespace ocr {
namespace {

// Colour entries of the diagram writer's table.
constexpr int kObservedColor = 0;     // "FFFFFF"
// These constants index colors() in write_box, so their values must follow the order of the
// writer's table.
constexpr int kRowLabelColor = 4;     // "80FF80"
constexpr int kComparisonColor = 5;   // "8080FF"
constexpr int kFontBoxColor = 6;      // "E5E5E5"
constexpr int kEvaluationColor = 7;   // "FFD0D0"

// Seventeen significant digits are enough to read back the same double, at the price of labels
// such as 0.10000000000000001 for 0.1.
std::string label_number(double value) {
  std::ostringstream out;
  out << std::setprecision(17) << value;
  return out.str();
}

// Box lists its maxima before its minima, so the braces must keep the order x_max, y_max, x_min,
// y_min.
Box shifted(const Box& box, double dx, double dy) {
  return Box{box.x_max + dx, box.y_max + dy, box.x_min + dx, box.y_min + dy};
}

// Both boxes moved so that the pair starts at (0, 0).
void move_to_origin(Box& a, Box& b) {
  // One common offset serves both boxes, which keeps their gap and alignment: x_min values of 40
  // and 65 become 0 and 25. Both offsets are computed before a is overwritten.
  const double dx = -std::min(a.x_min, b.x_min);
  const double dy = -std::min(a.y_min, b.y_min);
  a = shifted(a, dx, dy);
  b = shifted(b, dx, dy);
}

}  // namespace

FontMetricsDebugLog::FontMetricsDebugLog(const std::filesystem::path& log_path)
    : log_path_(log_path), text_(log_path) {}

FontMetricsDebugLog::~FontMetricsDebugLog() {
  try {
    finish_diagram();
  } catch (...) {
    // A destructor must not throw; the diagram file is what it is.
  }
}

std::ostream& FontMetricsDebugLog::get_stream() { return text_.get_stream(); }

std::string FontMetricsDebugLog::row_label() const {
  return "line: " + std::to_string(row_number_) + " page: " + std::to_string(page_number_);
}

void FontMetricsDebugLog::start_diagram() {
  const std::filesystem::path file =
      log_path_.parent_path() / (log_path_.stem().string() + "_" + std::to_string(page_number_) + ".dia");
  // The file name takes the number before this increment and row_label the one after it, so the
  // rows in stem_0.dia are labelled page: 1. If creating the writer throws, the number is already
  // used up and the next attempt takes the next name.
  ++page_number_;
  diagram_.reset();
  diagram_ = std::make_shared<common::ExportToDia>(file);
  diagram_->write_header();
  diagram_->open_layer("layer", true);
  cursor_x_ = cursor_y_ = 0.0;
  row_number_ = 0;
  next_object_id_ = 0;
  row_height_ = 0.0;
}

// Does nothing without an open diagram, so the destructor can call it in any state. page_number_
// is left alone, since resetting it would make the next diagram reuse an earlier file name.
void FontMetricsDebugLog::finish_diagram() {
  if (diagram_ == nullptr) return;
  diagram_->close_layer("layer");
  diagram_->close_diagram();
  diagram_.reset();
  cursor_x_ = cursor_y_ = 0.0;
  row_number_ = 0;
  next_object_id_ = 0;
  row_height_ = 0.0;
}

void FontMetricsDebugLog::ensure_diagram() {
  if (diagram_ == nullptr) start_diagram();
}

// Needs an open diagram, which the drawing methods get from ensure_diagram. Object ids restart at
// 0 in each diagram and go up by one per box, so they are unique within a file.
void FontMetricsDebugLog::write_box(const Box& box, int color, const std::string& text, double text_factor) {
  diagram_->write_box(static_cast<int>(next_object_id_++), box, diagram_->colors()[static_cast<size_t>(color)], text,
                      text_factor);
}

void FontMetricsDebugLog::log_evaluation_start(const std::u16string& text) {
  get_stream() << "evaluating proba of string : " << common::encode_utf8(text) << std::endl;
}

void FontMetricsDebugLog::begin_line() {
  std::ostream& out = get_stream();
  if (diagram_ != nullptr) {
    ++row_number_;
    // The step down uses the height left by the last font comparison; evaluation frames do not
    // change it.
    cursor_y_ += 2 * row_height_;
    cursor_x_ = 0.0;
    // The first row is 0, so row 100 still fits; the increment to 101 moves on to a new file,
    // where the row is 0 again.
    if (row_number_ > rows_per_diagram_) {
      finish_diagram();
      start_diagram();
    }
  } else {
    start_diagram();
  }
  out << row_label() << std::endl << std::endl;
}

void FontMetricsDebugLog::draw_evaluation(const std::u16string& previous, bool previous_rotated,
                                          const Box& previous_box, const std::u16string& current,
                                          bool current_rotated, const Box& current_box, double value,
                                          const std::string& name) {
  ensure_diagram();
  Box a = previous_box, b = current_box;
  move_to_origin(a, b);
  // The sizes come from the boxes as passed. best_font_distance hands over unscaled observed
  // boxes, while pair_distance draws them scaled to the font, so frames in one row can differ in
  // size.
  const double w = std::max(a.width(), b.width());
  const double h = std::max(a.height(), b.height());
  const double x = cursor_x_, y = cursor_y_;
  write_box(Box{x + 3 * w, y + 5 * h / 3, x, y}, kEvaluationColor, name + " : " + label_number(value), 0.1);
  const auto shown = [](const std::u16string& text, bool rotated) {
    const std::string utf8 = common::encode_utf8(text);
    return rotated ? "rotated(" + utf8 + ")" : utf8;
  };
  write_box(shifted(a, x + w / 3, y + h / 3), kObservedColor, shown(previous, previous_rotated), 1.0);
  write_box(shifted(b, x + w / 3, y + h / 3), kObservedColor, shown(current, current_rotated), 1.0);
  // The step is 11w/3 for a frame 3w wide, which leaves 2w/3 free: with w = 30 the frame takes 90
  // and the next one starts at 110.
  cursor_x_ += 5 * w / 3 + 2 * w;
}

void FontMetricsDebugLog::draw_font_comparison(const std::u16string& previous, bool previous_rotated,
                                               const Box& previous_box, const Box& previous_font_box,
                                               const std::u16string& current, bool current_rotated,
                                               const Box& current_box, const Box& current_font_box,
                                               const FontDescription& font, double total, bool horizontal,
                                               double expected_gap) {
  ensure_diagram();
  Box o1 = previous_box, o2 = current_box;
  move_to_origin(o1, o2);
  // The font's boxes start where the previous observed box starts, the
  // second one the expected gap after the first along the line.
  Box fa = shifted(previous_font_box, o1.x_min - previous_font_box.x_min, o1.y_min - previous_font_box.y_min);
  // The second font box moves by the first one's offset, not its own, to keep their relative
  // position across the line. Only the coordinate along the line is then replaced: with fa.x_max =
  // 500 and a gap of 60, fb starts at 560.
  Box fb = shifted(current_font_box, o1.x_min - previous_font_box.x_min, o1.y_min - previous_font_box.y_min);
  if (horizontal) {
    fb = shifted(fb, fa.x_max + expected_gap - fb.x_min, 0.0);
  } else {
    fb = shifted(fb, 0.0, fa.y_max + expected_gap - fb.y_min);
  }
  const double observed_w = std::max(o1.width(), o2.width());
  const double observed_h = std::max(o1.height(), o2.height());
  row_height_ = 3 * observed_h;
  diagram_->set_scale_for_page(30 * observed_w, rows_per_diagram_ * 3 * observed_h);
  // Exact comparison works because a new row or diagram sets the cursor to exactly 0.0. Anything
  // drawn earlier in the row moves the cursor, and the label is then left out.
  if (cursor_x_ == 0.0) {
    const std::string label = row_label();
    // The label is given one unit of width per character; "line: 0 page: 1" has 15 characters and
    // fills the 15 units the cursor then skips.
    const double u = row_height_ / 10;
    write_box(Box{cursor_x_ + static_cast<double>(label.size()) * u, cursor_y_ + u, cursor_x_, cursor_y_},
              kRowLabelColor, label, 1.0);
    cursor_x_ += 15 * u;
  }
  const double w = std::max({o1.width(), o2.width(), fa.width(), fb.width()});
  const double h = std::max({o1.height(), o2.height(), fa.height(), fb.height()});
  const double x = cursor_x_, y = cursor_y_;
  // pair_distance passes its total before the final factors, so 0.03 here belongs to a returned
  // distance of 0.3, or 0.6 for two Latin texts.
  std::string frame = "font : " + common::encode_utf8(font.name) + "\nresult : " + label_number(total);
  if (!horizontal) frame += "\nalignement: vertical";
  write_box(Box{x + 3 * w, y + 5 * h / 3, x, y}, kComparisonColor, frame, 0.1);
  const auto shown = [](const std::u16string& text, bool rotated) {
    const std::string utf8 = common::encode_utf8(text);
    return rotated ? utf8 + "(rotated)" : utf8;
  };
  const double dx = x + w / 3, dy = y + h / 3;
  write_box(shifted(o1, dx, dy), kObservedColor, shown(previous, previous_rotated), 1.0);
  write_box(shifted(fa, dx, dy), kFontBoxColor, shown(previous, previous_rotated), 1.0);
  write_box(shifted(o2, dx, dy), kObservedColor, shown(current, current_rotated), 1.0);
  write_box(shifted(fb, dx, dy), kFontBoxColor, shown(current, current_rotated), 1.0);
  cursor_x_ += 5 * w / 3 + 2 * w;
  // row_height_ is 3 * observed_h here, so it grows only when a font box is more than twice as
  // tall as the observed ones. With observed_h = 30 it is 90: h = 50 gives 150, not above 180, and
  // changes nothing, while h = 70 raises it to 210.
  if (3 * h > 2 * row_height_) row_height_ = 3 * h;
}

void FontMetricsDebugLog::log_evaluation_result(const std::u16string& text, double probability) {
  // The second line end leaves a blank line between this string's records and the next.
  get_stream() << "string : " << common::encode_utf8(text) << " --> got a proba of: " << probability << std::endl
               << std::endl;
}

}  // namespace ocr
