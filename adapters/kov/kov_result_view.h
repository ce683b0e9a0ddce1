// ocr::OCRResultFromKOV: the page that the general OCR engine library holds
// after a recognition, seen as an ocr::OCRResult straight through the
// library's table, without copying it first.
//
// Besides passing identifiers and boxes on, the view
//  - ranks each blob's readings: the library's solution first, then its
//    alternatives in their order with the first one that repeats the
//    solution left out, at most 16;
//  - expands a one-character reading (or one character repeated) into its
//    variants from the engine adapter's variant table, and rewrites code 1
//    inside a longer text as "l";
//  - numbers the rows of table zones, which the library does not name.
//
// A blob identifier packs (library blob × 64) + (rank × 4) + variant. The
// page is always 1. Library boxes (x_min, x_max, y_min, y_max) become Box.
// The view is valid only while the library holds the page (until its output
// is freed or another page is read); values are computed once per identifier
// and cached. One thread at a time: even reads write the text buffer.
#ifndef ADAPTERS_KOV_KOV_RESULT_VIEW_H_
#define ADAPTERS_KOV_KOV_RESULT_VIEW_H_

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "adapters/kov/kov_functions.h"
#include "engine/result/ocr_result.h"
#include "engine/single_blob_result.h"

namespace ocr {

// One UTF-16 code unit to its variants, the unit's own first, 1 to 4 each.
using KOVVariantTable = std::unordered_map<char16_t, std::vector<std::u16string>>;

// Clears the table and fills the engine adapter's seven entries: "0" with
// "O", "o" and the degree sign; the apostrophe with the comma and the
// full-width comma and apostrophe; the comma, colon, semicolon and both
// parentheses with their full-width forms.
void fill_kov_variant_table(KOVVariantTable& table);

struct KOVRow {
  int32_t zone = -1;
  int32_t next = -1;
  int32_t index = 0;
  bool used = false;
};

class OCRResultFromKOV : public OCRResult {
 public:
  static constexpr int kMaxRanks = 16;

  // The three are not owned and must outlive the view.
  OCRResultFromKOV(void* kov_handle, const common::KOVFunctionTable* functions, const KOVVariantTable* variants);
  ~OCRResultFromKOV() override;

  int32_t get_first_page() const override { return 1; }
  int32_t get_next_page(int32_t) const override { return -1; }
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
  int32_t get_next_alternate_word(int32_t) const override { return -1; }
  int32_t get_next_alternate_line(int32_t) const override { return -1; }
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
  int32_t get_blob_point_size(int32_t) const override { return 140; }
  int32_t get_blob_aux_size(int32_t) const override { return 100; }
  int32_t get_blob_nb_pixels(int32_t blob) const override;
  double get_blob_local_proba(int32_t) const override { return 0.5; }
  double get_word_local_proba(int32_t) const override { return 1.0; }
  double get_line_local_proba(int32_t) const override { return 1.0; }
  double get_distance_to_model(int32_t blob) const override;

  bool is_blob_bold(int32_t blob) const override;
  bool is_blob_italic(int32_t blob) const override;
  bool is_blob_subscript(int32_t blob) const override;
  bool is_blob_superscript(int32_t blob) const override;
  bool is_blob_underlined(int32_t blob) const override;
  bool is_blob_dropcap(int32_t blob) const override;
  bool is_word_flagged(int32_t) const override { return false; }
  bool is_blob_rotated(int32_t) const override { return false; }
  bool is_blob_side_to_side_half_width(int32_t) const override { return false; }
  int32_t get_blob_font_code(int32_t blob) const override;
  int32_t get_text_direction(int32_t) const override { return kHorizontalText; }
  int32_t get_blob_direction_code(int32_t) const override { return kHorizontalText; }
  bool is_blob_aux_flag(int32_t) const override { return false; }
  bool get_last_character_terminates_a_word(int32_t) const override { return false; }
  // The library's page orientation.
  int32_t get_page_aux_int() const override;

  // Answers as get_first_line.
  virtual int32_t get_first_line_of_zone(int32_t zone) const;

  // The number of variants of rank `rank` of library blob `blob` (1 to 4).
  int32_t get_nb_variants(int32_t blob, int32_t rank) const;
  const std::vector<KOVRow>& rows() const { return rows_; }

 private:
  using TextBuffer = std::array<char16_t, kKovTextUnits>;

  int32_t zone_of_type(int32_t zone, int32_t type) const;
  int32_t type_of(int32_t zone) const;
  int32_t checked_blob(int32_t library_blob) const;
  int32_t first_row_of_cell(int32_t cell) const;
  // Reads rank `rank` of library blob `blob` into the buffer; answers the
  // confidence of the last alternative read (0 for the solution).
  uint8_t read_rank(int32_t blob, int32_t rank, TextBuffer& buffer) const;
  std::u16string variant_of(const TextBuffer& buffer, int32_t variant) const;
  template <std::size_t K>
  Box box_of(int32_t id) const;
  void build_rows();

  mutable TextBuffer text_{};
  mutable std::unordered_map<int32_t, std::shared_ptr<std::u16string>> values_;
  void* kov_;
  const common::KOVFunctionTable* functions_;
  const KOVVariantTable* variants_;
  std::vector<KOVRow> rows_;
  std::unordered_map<int32_t, int32_t> first_rows_;
};

// The global probability of the first alternative of the result whose value
// is the text, 0.0 when none has it.
double get_global_proba_of_value(const SingleBlobResult& result, const std::u16string& value);

}  // namespace ocr

#endif  // ADAPTERS_KOV_KOV_RESULT_VIEW_H_
