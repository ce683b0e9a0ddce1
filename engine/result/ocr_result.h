// ocr::OCRResult: the abstract recognition result that every engine returns
// and that the exported functions walk.
//
// A result is one page presented as a tree: the page's zones form a chain; a
// text zone holds a chain of lines; a table zone a chain of rows, each with a
// chain of cells and its own chain of lines; a cell a chain of lines; a line a
// chain of words; a word a chain of blobs (one blob a recognised character).
// Words, blobs and lines may have alternates: the alternate chain of a node
// starts at the node itself and continues through its alternate link, best
// first once a result is finished. All lines of the page also form one chain
// in reading order.
//
// Conventions of the result model:
//  1. Every node is named by a signed 32-bit identifier; -1 (any negative
//     value where an operation tests for it) means none. Each node kind
//     (page, zone, row, cell, line, word, blob) has its own numbering.
//  2. Boxes are in the result's own coordinates; get_global_coordinates
//     subtracts the page box's minimum corner to give image coordinates.
//  3. An identifier stays valid for the life of the result: the result's own
//     operations never remove a record one by one; an edit that unlinks a
//     node leaves it unreachable. Only a pool reset, a pool remove (whose
//     identifier the next add hands out again; remove only what nothing
//     links to) or the result's destruction invalidates identifiers. A
//     copy or move of a pooled result keeps every identifier.
//  4. No walk recurses along a chain or graph of the page: chains are
//     followed in loops, graphs with explicit stacks, in identifier-link
//     order. Walks over a result from outside stop at a node already met,
//     so a chain that loops back on itself ends the walk.
//  5. A result is used by one thread at a time; it holds no lock.
//  6. Optional operations that a kind of result does not support throw a
//     plain character string that names the operation.
//  7. A reference handed out into a result's records (get_blob_value, the
//     pooled result's get_blob_other_engine_kinds and its pools' element
//     access) stays valid only until the next record is added to that
//     result: an add may move the records. Copy the value, or keep the
//     identifier and look again, across any add.
#ifndef ENGINE_RESULT_OCR_RESULT_H_
#define ENGINE_RESULT_OCR_RESULT_H_

#include <cstdint>
#include <string>

#include "foundation/core/box.h"

namespace ocr {

class OCRResult {
 public:
  enum ZoneTypeEnum : int32_t {
    ZONE_TEXT = 0,
    ZONE_GRAPHIC = 1,
    ZONE_TABLE = 2,
    ZONE_BARCODE = 3,
  };

  // Text directions of a zone.
  static constexpr int32_t kVerticalText = 1;    // lines are columns
  static constexpr int32_t kHorizontalText = 2;  // lines are rows (default)

  OCRResult() = default;
  OCRResult(const OCRResult&) = default;
  OCRResult& operator=(const OCRResult&) = default;
  virtual ~OCRResult();

  bool get_filter_spaces_between_asian_chars() const { return filter_spaces_between_asian_chars_; }
  void set_filter_spaces_between_asian_chars(bool filter) { filter_spaces_between_asian_chars_ = filter; }

  // -1 for a negative word, else get_next_word of it.
  int32_t get_next_word_or_none(int32_t word) const;

  // Navigation.
  virtual int32_t get_first_page() const = 0;
  virtual int32_t get_next_page(int32_t page) const = 0;
  virtual int32_t get_first_text_zone(int32_t page) const = 0;
  virtual int32_t get_next_text_zone(int32_t zone) const = 0;
  virtual int32_t get_first_graphic_zone(int32_t page) const = 0;
  virtual int32_t get_next_graphic_zone(int32_t zone) const = 0;
  virtual int32_t get_first_table(int32_t page) const = 0;
  virtual int32_t get_next_table(int32_t zone) const = 0;
  virtual int32_t get_first_zone(int32_t page) const = 0;
  virtual int32_t get_next_zone(int32_t zone) const = 0;
  virtual ZoneTypeEnum get_zone_type(int32_t zone) const = 0;
  virtual int32_t get_first_row(int32_t zone) const = 0;
  virtual int32_t get_next_row(int32_t row) const = 0;
  virtual int32_t get_first_cell(int32_t row) const = 0;
  virtual int32_t get_next_cell(int32_t cell) const = 0;
  // An identifier query that no result answers: -1 or a refusal.
  virtual int32_t get_spare_link(int32_t id) const = 0;
  virtual int32_t get_row_first_line(int32_t row) const = 0;
  virtual int32_t get_cell_first_line(int32_t cell) const = 0;
  virtual int32_t get_first_line(int32_t zone) const = 0;
  virtual int32_t get_page_first_line(int32_t page) const = 0;
  virtual int32_t get_next_line(int32_t line) const = 0;
  // Answered as get_next_line by every implementation.
  virtual int32_t get_next_line_in_parent(int32_t line) const = 0;
  virtual int32_t get_next_line_in_row(int32_t line) const = 0;
  virtual int32_t get_next_line_in_page(int32_t line) const = 0;
  virtual int32_t get_next_alternate_blob(int32_t blob) const = 0;
  virtual int32_t get_next_alternate_word(int32_t word) const = 0;
  virtual int32_t get_next_alternate_line(int32_t line) const = 0;
  virtual int32_t get_first_word(int32_t line) const = 0;
  virtual int32_t get_next_word(int32_t word) const = 0;
  virtual int32_t get_first_blob(int32_t word) const = 0;
  virtual void get_cell_rows(int32_t cell, int32_t& start_row, int32_t& row_span) const = 0;
  virtual void get_cell_columns(int32_t cell, int32_t& start_col, int32_t& col_span) const = 0;
  virtual int32_t get_next_blob(int32_t blob) const = 0;
  virtual int32_t get_original_blob(int32_t blob) const = 0;

  // Boxes, in result coordinates.
  virtual Box get_blob_box(int32_t blob) const = 0;
  virtual Box get_word_box(int32_t word) const = 0;
  virtual Box get_spare_box(int32_t id) const = 0;
  virtual Box get_row_box(int32_t row) const = 0;
  virtual Box get_cell_box(int32_t cell) const = 0;
  virtual Box get_line_box(int32_t line) const = 0;
  virtual Box get_zone_box(int32_t zone) const = 0;
  virtual Box get_page_box(int32_t page) const = 0;

  // The same boxes in image coordinates (the page box's minimum corner
  // subtracted), one per box operation above and in the same order. The
  // base refuses them all.
  virtual Box get_global_coordinates_of_blob(int32_t blob) const;
  virtual Box get_global_coordinates_of_word(int32_t word) const;
  virtual Box get_global_coordinates_of_spare_box(int32_t id) const;
  virtual Box get_global_coordinates_of_row(int32_t row) const;
  virtual Box get_global_coordinates_of_cell(int32_t cell) const;
  virtual Box get_global_coordinates_of_line(int32_t line) const;
  virtual Box get_global_coordinates_of_zone(int32_t zone) const;
  virtual Box get_global_coordinates_of_page(int32_t page) const;

  virtual void set_page_bounding_box(const Box& box);

  // Values, probabilities and distances.
  // The reference dies at the next add to the result (convention 7).
  virtual const std::u16string& get_blob_value(int32_t blob) const = 0;
  virtual int32_t get_blob_point_size(int32_t blob) const = 0;
  // A second size attribute; 100 as every producer sets it.
  virtual int32_t get_blob_aux_size(int32_t blob) const = 0;
  virtual int32_t get_blob_nb_pixels(int32_t blob) const = 0;
  virtual double get_blob_local_proba(int32_t blob) const = 0;
  virtual double get_word_local_proba(int32_t word) const = 0;
  virtual double get_line_local_proba(int32_t line) const = 0;
  virtual double get_blob_global_proba(int32_t blob) const;
  virtual double get_word_global_proba(int32_t word) const;
  // The line's global probability.
  virtual double get_line_proba(int32_t line) const;
  virtual double get_distance_to_model(int32_t blob) const;

  // Typographic and other flags.
  virtual bool is_blob_bold(int32_t blob) const = 0;
  virtual bool is_blob_italic(int32_t blob) const = 0;
  virtual bool is_blob_subscript(int32_t blob) const = 0;
  virtual bool is_blob_superscript(int32_t blob) const = 0;
  virtual bool is_blob_underlined(int32_t blob) const = 0;
  virtual bool is_blob_dropcap(int32_t blob) const = 0;
  virtual bool is_word_flagged(int32_t word) const = 0;
  virtual bool is_blob_rotated(int32_t blob) const;
  virtual bool is_blob_side_to_side_half_width(int32_t blob) const;
  virtual int32_t get_blob_font_code(int32_t blob) const = 0;
  // 1 (vertical text) or 2 (horizontal text).
  virtual int32_t get_text_direction(int32_t zone) const = 0;
  virtual int32_t get_blob_direction_code(int32_t blob) const = 0;
  virtual bool is_blob_aux_flag(int32_t blob) const;
  virtual bool get_last_character_terminates_a_word(int32_t line) const;

  // Whole result.
  static constexpr const char* kClassName = "OCRResult";
  virtual std::string get_class_name() const;
  virtual int32_t get_page_aux_int() const;
  virtual void do_nothing();
  virtual std::string get_text_property_1(int32_t id) const;
  virtual std::string get_text_property_2(int32_t id) const;
  virtual std::string get_text_property_3(int32_t id) const;
  virtual int32_t get_nb_zones() const;

 protected:
  // Shared by every implementation over a zone chain: the first or next zone
  // of one type along get_first_zone / get_next_zone.
  int32_t first_zone_of_type(int32_t page, ZoneTypeEnum type) const;
  int32_t next_zone_of_type(int32_t zone, ZoneTypeEnum type) const;
  // The first line of the page in reading order: the first text zone's first
  // line or the first table's first row line, whichever zone comes first.
  int32_t page_first_line_over_zones(int32_t page) const;
  // The union of the boxes of a row's lines (zeros without lines).
  Box row_box_over_lines(int32_t row) const;

 private:
  bool filter_spaces_between_asian_chars_ = false;
};

// The refusal texts of the base operations.
inline constexpr const char* kNoGlobalCoordinates =
    "error, this OCR result does not support get_global_coordinates";
inline constexpr const char* kNoSetPageBoundingBox =
    "error, this OCR result does not support set_page_bounding_box";
inline constexpr const char* kNoDistanceToModel =
    "function get_distance_to_model not defined for this result.";

// A box moved by the page box's minimum corner (image coordinates).
Box to_global_coordinates(const Box& box, const Box& page_box);

// The smallest box holding both.
Box box_union(const Box& a, const Box& b);

}  // namespace ocr

#endif  // ENGINE_RESULT_OCR_RESULT_H_
