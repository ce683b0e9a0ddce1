// Results of one recognised character.
//
// ocr::BasicSingleCharResult holds the ranked candidates of a dictionary
// recognizer and shows them both as a SingleBlobResult and as a one-page,
// one-zone, one-line, one-word, one-blob OCRResult whose blob alternates are
// the candidates after the first (blob id = candidate index).
// ocr::FeatureBasedSingleCharResult turns distances into probabilities with
// the fast exponential. ocr::FittedSingleBlobResult2 recalibrates another
// SingleBlobResult: the best alternative through a logistic function of its
// score, the others through an exponential decay of their score difference.
#ifndef ENGINE_SINGLE_CHAR_RESULT_H_
#define ENGINE_SINGLE_CHAR_RESULT_H_

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/logistic_function.h"
#include "engine/result/ocr_result.h"
#include "engine/single_blob_result.h"

namespace ocr {

struct CharacterCandidate {
  std::u16string value;
  double distance = 0.0;
  bool is_rotated = false;

  friend bool operator==(const CharacterCandidate&, const CharacterCandidate&) = default;
};

// The order of a recognizer's candidates: ascending distance; equal
// distances by value (code units in order, a proper prefix first), then
// unrotated before rotated.
inline bool character_candidate_before(const CharacterCandidate& a, const CharacterCandidate& b) {
  if (a.distance != b.distance) return a.distance < b.distance;
  if (a.value != b.value) return a.value < b.value;
  return !a.is_rotated && b.is_rotated;
}

class BasicSingleCharResult : public SingleBlobResult, public OCRResult {
 public:
  // Destroys every candidate, keeping the vector's capacity.
  void clear_alternatives() { candidates.clear(); }

  // SingleBlobResult.
  int32_t get_first_alternative() const override;
  int32_t get_next_alternative(const int32_t& id) const override;
  Box get_alternative_box(const int32_t& id) const override;
  const std::u16string& get_alternative_value(const int32_t& id) const override;
  int get_alternative_point_size(const int32_t& id) const override;
  double get_alternative_global_proba(const int32_t& id) const override;
  double get_alternative_local_proba(const int32_t& id) const override;
  bool alternative_flag_1(const int32_t& id) const override;
  bool alternative_flag_2(const int32_t& id) const override;
  bool alternative_flag_3(const int32_t& id) const override;
  bool alternative_flag_4(const int32_t& id) const override;
  bool alternative_flag_5(const int32_t& id) const override;
  bool alternative_flag_6(const int32_t& id) const override;
  bool is_alternative_rotated(const int32_t& id) const override;
  int get_alternative_font_code(const int32_t& id) const override;
  double get_best_proba() const override;
  std::string get_class_name() const override;

  // OCRResult: the one-character tree.
  int32_t get_first_page() const override;
  int32_t get_next_page(int32_t page) const override;
  int32_t get_first_text_zone(int32_t page) const override;
  int32_t get_next_text_zone(int32_t zone) const override;
  int32_t get_first_graphic_zone(int32_t page) const override;
  int32_t get_next_graphic_zone(int32_t zone) const override;
  int32_t get_first_table(int32_t page) const override;
  int32_t get_next_table(int32_t zone) const override;
  int32_t get_first_zone(int32_t page) const override;
  int32_t get_next_zone(int32_t zone) const override;
  ZoneTypeEnum get_zone_type(int32_t zone) const override;
  int32_t get_first_row(int32_t zone) const override;
  int32_t get_next_row(int32_t row) const override;
  int32_t get_first_cell(int32_t row) const override;
  int32_t get_next_cell(int32_t cell) const override;
  int32_t get_spare_link(int32_t id) const override;
  int32_t get_row_first_line(int32_t row) const override;
  int32_t get_cell_first_line(int32_t cell) const override;
  int32_t get_first_line(int32_t zone) const override;
  int32_t get_page_first_line(int32_t page) const override;
  int32_t get_next_line(int32_t line) const override;
  int32_t get_next_line_in_parent(int32_t line) const override;
  int32_t get_next_line_in_row(int32_t line) const override;
  int32_t get_next_line_in_page(int32_t line) const override;
  int32_t get_next_alternate_blob(int32_t blob) const override;
  int32_t get_next_alternate_word(int32_t word) const override;
  int32_t get_next_alternate_line(int32_t line) const override;
  int32_t get_first_word(int32_t line) const override;
  int32_t get_next_word(int32_t word) const override;
  int32_t get_first_blob(int32_t word) const override;
  void get_cell_rows(int32_t cell, int32_t& start_row, int32_t& row_span) const override;
  void get_cell_columns(int32_t cell, int32_t& start_col, int32_t& col_span) const override;
  int32_t get_next_blob(int32_t blob) const override;
  int32_t get_original_blob(int32_t blob) const override;
  Box get_blob_box(int32_t blob) const override;
  Box get_word_box(int32_t word) const override;
  Box get_spare_box(int32_t id) const override;
  Box get_row_box(int32_t row) const override;
  Box get_cell_box(int32_t cell) const override;
  Box get_line_box(int32_t line) const override;
  Box get_zone_box(int32_t zone) const override;
  Box get_page_box(int32_t page) const override;
  const std::u16string& get_blob_value(int32_t blob) const override;
  int32_t get_blob_point_size(int32_t blob) const override;
  int32_t get_blob_aux_size(int32_t blob) const override;
  int32_t get_blob_nb_pixels(int32_t blob) const override;
  double get_blob_local_proba(int32_t blob) const override;
  double get_word_local_proba(int32_t word) const override;
  double get_line_local_proba(int32_t line) const override;
  double get_blob_global_proba(int32_t blob) const override;
  double get_word_global_proba(int32_t word) const override;
  double get_line_proba(int32_t line) const override;
  double get_distance_to_model(int32_t blob) const override;
  bool is_blob_bold(int32_t blob) const override;
  bool is_blob_italic(int32_t blob) const override;
  bool is_blob_subscript(int32_t blob) const override;
  bool is_blob_superscript(int32_t blob) const override;
  bool is_blob_underlined(int32_t blob) const override;
  bool is_blob_dropcap(int32_t blob) const override;
  bool is_word_flagged(int32_t word) const override;
  bool is_blob_rotated(int32_t blob) const override;
  bool is_blob_side_to_side_half_width(int32_t blob) const override;
  int32_t get_blob_font_code(int32_t blob) const override;
  int32_t get_text_direction(int32_t zone) const override;
  int32_t get_blob_direction_code(int32_t blob) const override;
  bool is_blob_aux_flag(int32_t blob) const override;
  bool get_last_character_terminates_a_word(int32_t line) const override;
  int32_t get_page_aux_int() const override;
  void do_nothing() override;
  std::string get_text_property_1(int32_t id) const override;
  std::string get_text_property_2(int32_t id) const override;
  std::string get_text_property_3(int32_t id) const override;
  int32_t get_nb_zones() const override;

  std::vector<CharacterCandidate> candidates;
};

class FeatureBasedSingleCharResult : public BasicSingleCharResult {
 public:
  explicit FeatureBasedSingleCharResult(int32_t nb_dims = 0) : nb_dims_(nb_dims) {}

  // exp(-0.01 * local / nb_dims), through the fast exponential.
  double get_alternative_global_proba(const int32_t& id) const override;
  // sqrt(distance) * 0.1.
  double get_alternative_local_proba(const int32_t& id) const override;
  double get_best_proba() const override;
  static constexpr const char* kClassName = "FeatureBasedSingleCharResult";
  std::string get_class_name() const override;
  double get_blob_local_proba(int32_t blob) const override;

  int32_t nb_dims() const { return nb_dims_; }
  void set_nb_dims(int32_t nb_dims) { nb_dims_ = nb_dims; }

 private:
  int32_t nb_dims_;
};

class FittedSingleBlobResult2 : public SingleBlobResult {
 public:
  // Both records belong to the caller and must outlive the result.
  FittedSingleBlobResult2(const LogisticFunction* best_fit, const LogisticFunction* decay);

  // Keeps source (which must outlive the next query) and refits.
  void set_fit_source(const SingleBlobResult* source);

  int32_t get_first_alternative() const override;
  int32_t get_next_alternative(const int32_t& id) const override;
  Box get_alternative_box(const int32_t& id) const override;
  const std::u16string& get_alternative_value(const int32_t& id) const override;
  int get_alternative_point_size(const int32_t& id) const override;
  double get_alternative_global_proba(const int32_t& id) const override;
  double get_alternative_local_proba(const int32_t& id) const override;
  bool alternative_flag_1(const int32_t& id) const override;
  bool alternative_flag_2(const int32_t& id) const override;
  bool alternative_flag_3(const int32_t& id) const override;
  bool alternative_flag_4(const int32_t& id) const override;
  bool alternative_flag_5(const int32_t& id) const override;
  bool alternative_flag_6(const int32_t& id) const override;
  bool is_alternative_rotated(const int32_t& id) const override;
  int get_alternative_font_code(const int32_t& id) const override;
  double get_best_proba() const override;
  std::string get_class_name() const override;

 private:
  const SingleBlobResult& source() const;

  std::unordered_map<int32_t, double> fitted_;
  const LogisticFunction* best_fit_;
  const LogisticFunction* decay_;
  const SingleBlobResult* source_ = nullptr;
  double best_proba_ = 0.0;
};

}  // namespace ocr

#endif  // ENGINE_SINGLE_CHAR_RESULT_H_
