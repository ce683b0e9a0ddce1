// ocr::BasicOCRResult: the result tree stored in six record pools, one per
// node kind; a node's identifier is the index of its record in its pool.
//
// Besides the operations of ocr::OCRResult it holds the builders used by the
// engines and adapters: the plain setters and getters, copying a tree from
// any result, splicing the words of a one-line result into a line, and the
// passes that tidy a finished tree (line boxes, word merging, zone
// directions, alternate ordering and filtering, engine-kind collection).
//
// Identifiers given to any operation are checked: one outside its pool (or
// negative where the operation does not answer "none") throws a std::string
// naming the node kind and the identifier; a result never indexes a pool out
// of range. A result holds exactly one page, identifier 0.
#ifndef ENGINE_RESULT_BASIC_OCR_RESULT_H_
#define ENGINE_RESULT_BASIC_OCR_RESULT_H_

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/result/ocr_result.h"
#include "foundation/core/pool.h"
#include "engine/result/records.h"

namespace ocr {

class BasicOCRResult : public OCRResult {
 public:
  BasicOCRResult() = default;
  // A copy of any result, rebuilt by walking its operations: identifiers are
  // renumbered, table and page-order links recomputed, and the space filter
  // flag is not taken from the source. Only what the operations of OCRResult
  // show is carried over (no engine kinds, style flags, original blobs,
  // segmented lines or unreachable records).
  explicit BasicOCRResult(const OCRResult& source);
  // Result to result, copies and moves are memberwise: every pool with its
  // free list, every identifier, field and flag is kept, so structures that
  // hold identifiers into the result (a decision graph) stay true for the
  // copy. A moved-from result is empty.
  BasicOCRResult(const BasicOCRResult& source) = default;
  BasicOCRResult& operator=(const BasicOCRResult& source) = default;
  BasicOCRResult(BasicOCRResult&& source) noexcept;
  BasicOCRResult& operator=(BasicOCRResult&& source) noexcept;
  ~BasicOCRResult() override;

  // --- ocr::OCRResult ---
  int32_t get_first_page() const override { return 0; }
  int32_t get_next_page(int32_t page) const override { return -1; }
  int32_t get_first_text_zone(int32_t page) const override;
  int32_t get_next_text_zone(int32_t zone) const override;
  int32_t get_first_graphic_zone(int32_t page) const override;
  int32_t get_next_graphic_zone(int32_t zone) const override;
  int32_t get_first_table(int32_t page) const override;
  int32_t get_next_table(int32_t zone) const override;
  int32_t get_first_zone(int32_t page) const override { return first_zone_; }
  int32_t get_next_zone(int32_t zone) const override;
  ZoneTypeEnum get_zone_type(int32_t zone) const override;
  int32_t get_first_row(int32_t zone) const override;
  int32_t get_next_row(int32_t row) const override;
  int32_t get_first_cell(int32_t row) const override;
  int32_t get_next_cell(int32_t cell) const override;
  int32_t get_spare_link(int32_t id) const override { return -1; }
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
  int32_t get_next_alternate_line(int32_t line) const override { return -1; }
  int32_t get_first_word(int32_t line) const override;
  int32_t get_next_word(int32_t word) const override;
  int32_t get_first_blob(int32_t word) const override;
  void get_cell_rows(int32_t cell, int32_t& start_row, int32_t& row_span) const override;
  void get_cell_columns(int32_t cell, int32_t& start_col, int32_t& col_span) const override;
  int32_t get_next_blob(int32_t blob) const override;
  int32_t get_original_blob(int32_t blob) const override;

  Box get_blob_box(int32_t blob) const override;
  Box get_word_box(int32_t word) const override;
  Box get_spare_box(int32_t id) const override { return Box(); }
  Box get_row_box(int32_t row) const override;
  Box get_cell_box(int32_t cell) const override;
  Box get_line_box(int32_t line) const override;
  Box get_zone_box(int32_t zone) const override;
  Box get_page_box(int32_t page) const override { return bounding_box_; }

  Box get_global_coordinates_of_blob(int32_t blob) const override;
  Box get_global_coordinates_of_word(int32_t word) const override;
  Box get_global_coordinates_of_spare_box(int32_t id) const override;
  Box get_global_coordinates_of_row(int32_t row) const override;
  Box get_global_coordinates_of_cell(int32_t cell) const override;
  Box get_global_coordinates_of_line(int32_t line) const override;
  Box get_global_coordinates_of_zone(int32_t zone) const override;
  Box get_global_coordinates_of_page(int32_t page) const override;
  void set_page_bounding_box(const Box& box) override { bounding_box_ = box; }

  const std::u16string& get_blob_value(int32_t blob) const override;
  int32_t get_blob_point_size(int32_t blob) const override;
  int32_t get_blob_aux_size(int32_t blob) const override;
  int32_t get_blob_nb_pixels(int32_t blob) const override;
  double get_blob_local_proba(int32_t blob) const override;
  double get_word_local_proba(int32_t word) const override;
  double get_line_local_proba(int32_t line) const override { return 1.0; }
  double get_blob_global_proba(int32_t blob) const override;
  double get_word_global_proba(int32_t word) const override;
  double get_line_proba(int32_t line) const override;
  double get_distance_to_model(int32_t blob) const override;

  bool is_blob_bold(int32_t blob) const override { return false; }
  bool is_blob_italic(int32_t blob) const override { return false; }
  bool is_blob_subscript(int32_t blob) const override { return false; }
  bool is_blob_superscript(int32_t blob) const override { return false; }
  bool is_blob_underlined(int32_t blob) const override { return false; }
  bool is_blob_dropcap(int32_t blob) const override;
  bool is_word_flagged(int32_t word) const override;
  bool is_blob_rotated(int32_t blob) const override;
  bool is_blob_side_to_side_half_width(int32_t blob) const override;
  int32_t get_blob_font_code(int32_t blob) const override { return 5; }
  int32_t get_text_direction(int32_t zone) const override;
  int32_t get_blob_direction_code(int32_t blob) const override;
  bool is_blob_aux_flag(int32_t blob) const override { return false; }
  bool get_last_character_terminates_a_word(int32_t line) const override;

  static constexpr const char* kClassName = "BasicOcrResult";
  std::string get_class_name() const override { return kClassName; }
  int32_t get_page_aux_int() const override { return 0; }
  void do_nothing() override {}
  int32_t get_nb_zones() const override { return zones_.live_count(); }

  // Appended to the table of ocr::OCRResult.
  virtual void set_check_consistency(bool check) { check_consistency_ = check; }
  bool get_check_consistency() const { return check_consistency_; }

  // --- plain accessors ---
  // An empty pointer for a negative line.
  std::shared_ptr<common::Image> get_line_segmented_line(int32_t line) const;
  bool get_line_segmented_line_flag(int32_t line) const;
  int32_t get_blob_engine_kind(int32_t blob) const;
  bool get_blob_engine_flag(int32_t blob) const;
  // The vector lives in the blob's record: the reference dies at the next
  // blob added (convention 7 of ocr_result.h).
  std::vector<uint32_t>& get_blob_other_engine_kinds(int32_t blob);
  const std::vector<uint32_t>& get_blob_other_engine_kinds(int32_t blob) const;
  void set_blob_global_proba(int32_t blob, double proba);
  void set_blob_local_proba(int32_t blob, double proba);
  void set_next_blob(int32_t blob, int32_t next);
  void set_blob_is_dropcap(int32_t blob, bool dropcap);
  void set_blob_is_side_to_side_half_width(int32_t blob, bool half_width);
  void set_line_proba(int32_t line, double proba);
  void set_next_line(int32_t line, int32_t next);
  void set_line_next_line_in_page(int32_t line, int32_t next);
  void set_line_last_character_terminates_a_word(int32_t line, bool terminates);
  void set_word_global_proba(int32_t word, double proba);
  void set_next_word(int32_t word, int32_t next);
  // Does nothing for a negative zone.
  void set_zone_text_direction(int32_t zone, int32_t direction);

  // --- the pools, for readers, writers and builders ---
  // A reference from a pool's element access dies at the next add to that
  // pool; builders that add and link at once use ResultAppender
  // (result_appender.h), which never holds one across an add.
  common::Pool<BasicZone>& zones() { return zones_; }
  common::Pool<BasicRow>& rows() { return rows_; }
  common::Pool<BasicCell>& cells() { return cells_; }
  common::Pool<BasicLine>& lines() { return lines_; }
  common::Pool<BasicWord>& words() { return words_; }
  common::Pool<BasicBlob>& blobs() { return blobs_; }
  const common::Pool<BasicZone>& zones() const { return zones_; }
  const common::Pool<BasicRow>& rows() const { return rows_; }
  const common::Pool<BasicCell>& cells() const { return cells_; }
  const common::Pool<BasicLine>& lines() const { return lines_; }
  const common::Pool<BasicWord>& words() const { return words_; }
  const common::Pool<BasicBlob>& blobs() const { return blobs_; }
  int32_t first_zone() const { return first_zone_; }
  void set_first_zone(int32_t zone) { first_zone_ = zone; }

  // Checks every link of every live record (and the first zone and the free
  // lists): each names -1 or a live record of its kind, and no chain loops
  // back on itself (a next or alternate chain, or the graph of a word's
  // blobs). Throws a std::string naming the first fault. Readers of stored
  // results call it before handing the result out.
  void validate_links() const;

  // --- copying (any source result) ---
  int32_t copy_zone_chain(const OCRResult& source, int32_t zone);
  int32_t copy_row_chain(const OCRResult& source, int32_t row);
  int32_t copy_cell_chain(const OCRResult& source, int32_t cell);
  int32_t copy_line_chain(const OCRResult& source, int32_t line);
  // The words from `word` along next and alternate links, with their blob
  // graphs: a word or blob that several paths reach is copied once.
  int32_t copy_word_chain(const OCRResult& source, int32_t word);
  // memo: source blob -> copied blob; a blob reached twice is copied once.
  int32_t copy_blob_graph(const OCRResult& source, int32_t blob,
                          std::unordered_map<int32_t, int32_t>& memo);
  void link_table_row_lines(int32_t table_zone);
  void set_table_row_first_lines(int32_t table_zone);
  void link_lines_in_page_order(int32_t first_zone);

  // --- splicing ---
  // Replaces the stretch of line `line` between previous_word and next_word
  // by the words of the first line of a one-line source result. cut_blob
  // (when >= 0) ends the previous word's blob chain; rest_blob (when >= 0)
  // starts one more word after the inserted ones. Source boxes get x and y
  // exchanged when swap_axes is set, then (dx, dy) added. Returns the last
  // word made from the source, -1 when the source's line has no word with a
  // blob, or next_word when the source has no first word at all.
  int32_t splice_words_from_result(const OCRResult& source, int32_t line, int32_t previous_word,
                                   int32_t next_word, int32_t cut_blob, int32_t rest_blob,
                                   double dx, double dy, bool swap_axes);
  void prune_blob_graph_to_word_box(int32_t word);
  // Cuts the links by which the word's blob graph reaches the blobs
  // reachable from `blob`.
  void separate_blob_graphs(int32_t blob, int32_t word);

  // --- tidying passes ---
  // A line without words keeps its box.
  void compute_line_box(int32_t line);
  // Merges b (a's next word) into a; returns the surviving word, a.
  int32_t merge_words(int32_t a, int32_t b);
  void merge_words_from(int32_t word);
  void merge_words_pass();
  bool merge_single_char_lines(int32_t zone);
  bool merge_single_char_lines_reversed(int32_t zone);
  void fix_zone_directions();
  void sort_blob_alternates(int32_t& blob);
  void sort_word_alternates(int32_t& word);
  void sort_word_blob_alternates(int32_t word);
  // Blob alternate chains are sorted once per line: the words of a line (a
  // word and its alternates) may share blob chains.
  void sort_line_alternates(int32_t line);
  void sort_all_alternates();
  void filter_all_alternates();
  void collect_all_other_engine_kinds();

 private:
  BasicZone& zone_at(int32_t zone);
  const BasicZone& zone_at(int32_t zone) const;
  BasicRow& row_at(int32_t row);
  const BasicRow& row_at(int32_t row) const;
  BasicCell& cell_at(int32_t cell);
  const BasicCell& cell_at(int32_t cell) const;
  BasicLine& line_at(int32_t line);
  const BasicLine& line_at(int32_t line) const;
  BasicWord& word_at(int32_t word);
  const BasicWord& word_at(int32_t word) const;
  BasicBlob& blob_at(int32_t blob);
  const BasicBlob& blob_at(int32_t blob) const;

  // The text zones of the page in chain order, and every line of them in
  // zone and line order; a chain that comes back on itself ends at the
  // first repeated node.
  std::vector<int32_t> text_zones() const;
  std::vector<int32_t> text_zone_lines() const;

  void filter_word_alternates(int32_t word);
  void collect_word_engine_kinds(int32_t word);
  // memo: chain head before the sort -> sorted head, shared by the words of
  // a line.
  void sort_word_blob_alternates(int32_t word, std::unordered_map<int32_t, int32_t>& memo);
  int32_t merge_sorted_blob_chains(int32_t a, int32_t b);
  int32_t merge_sorted_word_chains(int32_t a, int32_t b);

  common::Pool<BasicZone> zones_;
  common::Pool<BasicRow> rows_;
  common::Pool<BasicCell> cells_;
  common::Pool<BasicLine> lines_;
  common::Pool<BasicWord> words_;
  common::Pool<BasicBlob> blobs_;
  int32_t first_zone_ = -1;
  Box bounding_box_;
  bool check_consistency_ = false;
};

}  // namespace ocr

#endif  // ENGINE_RESULT_BASIC_OCR_RESULT_H_
