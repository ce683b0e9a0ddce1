// ocr::BasicOCRResult: how the operations of ocr::OCRResult read the record
// pools, the plain accessors, and the check of the links of a stored result.
#include "engine/result/basic_ocr_result.h"

#include <utility>
#include <vector>

#include "engine/result/chain_walk.h"

namespace ocr {
namespace {

// Shared by both checked_record overloads. For kind "word" and id 12 the text is "invalid word
// identifier 12".
[[noreturn]] void throw_invalid(const char* kind, int32_t id) {
  throw std::string("invalid ") + kind + " identifier " + std::to_string(id);
}

template <class T>
T& checked_record(common::Pool<T>& pool, const char* kind, int32_t id) {
  // The test must come before the indexing: identifiers arrive from callers and from stored links,
  // and -1 is the usual end of a chain.
  if (!pool.contains(id)) throw_invalid(kind, id);
  return pool[id];
}

// The const twin lets const operations use the same check without gaining write access to the
// record.
template <class T>
const T& checked_record(const common::Pool<T>& pool, const char* kind, int32_t id) {
  if (!pool.contains(id)) throw_invalid(kind, id);
  return pool[id];
}

}  // namespace

// source has a name and so is an lvalue here: the OCRResult base is copied, while the pools are
// moved. The exchanges leave -1, an empty box and false behind, so the emptied source does not
// keep a first zone that names a record it no longer has.
BasicOCRResult::BasicOCRResult(BasicOCRResult&& source) noexcept
    : OCRResult(source),
      zones_(std::move(source.zones_)),
      rows_(std::move(source.rows_)),
      cells_(std::move(source.cells_)),
      lines_(std::move(source.lines_)),
      words_(std::move(source.words_)),
      blobs_(std::move(source.blobs_)),
      first_zone_(std::exchange(source.first_zone_, -1)),
      bounding_box_(std::exchange(source.bounding_box_, Box())),
      check_consistency_(std::exchange(source.check_consistency_, false)) {
  // Copying the base left the space filter flag set in the source, so it is cleared by hand to
  // match a newly built result.
  source.set_filter_spaces_between_asian_chars(false);
}

BasicOCRResult& BasicOCRResult::operator=(BasicOCRResult&& source) noexcept {
  // Without this test a self-move would clear the object's own space filter flag and move each
  // pool onto itself.
  if (this == &source) return *this;
  // The base must be copied before the next line clears the source's flag; in the other order the
  // target would receive false.
  OCRResult::operator=(source);
  source.set_filter_spaces_between_asian_chars(false);
  zones_ = std::move(source.zones_);
  rows_ = std::move(source.rows_);
  cells_ = std::move(source.cells_);
  lines_ = std::move(source.lines_);
  words_ = std::move(source.words_);
  blobs_ = std::move(source.blobs_);
  first_zone_ = std::exchange(source.first_zone_, -1);
  bounding_box_ = std::exchange(source.bounding_box_, Box());
  check_consistency_ = std::exchange(source.check_consistency_, false);
  return *this;
}

BasicOCRResult::~BasicOCRResult() = default;

// Every record access by identifier in the operations below goes through these accessors, so an
// operation that does not handle a negative identifier itself throws here.
BasicZone& BasicOCRResult::zone_at(int32_t id) { return checked_record(zones_, "zone", id); }
const BasicZone& BasicOCRResult::zone_at(int32_t id) const { return checked_record(zones_, "zone", id); }
BasicRow& BasicOCRResult::row_at(int32_t id) { return checked_record(rows_, "row", id); }
const BasicRow& BasicOCRResult::row_at(int32_t id) const { return checked_record(rows_, "row", id); }
BasicCell& BasicOCRResult::cell_at(int32_t id) { return checked_record(cells_, "cell", id); }
const BasicCell& BasicOCRResult::cell_at(int32_t id) const { return checked_record(cells_, "cell", id); }
BasicLine& BasicOCRResult::line_at(int32_t id) { return checked_record(lines_, "line", id); }
const BasicLine& BasicOCRResult::line_at(int32_t id) const { return checked_record(lines_, "line", id); }
BasicWord& BasicOCRResult::word_at(int32_t id) { return checked_record(words_, "word", id); }
const BasicWord& BasicOCRResult::word_at(int32_t id) const { return checked_record(words_, "word", id); }
BasicBlob& BasicOCRResult::blob_at(int32_t id) { return checked_record(blobs_, "blob", id); }
const BasicBlob& BasicOCRResult::blob_at(int32_t id) const { return checked_record(blobs_, "blob", id); }

// --- navigation ---

int32_t BasicOCRResult::get_first_text_zone(int32_t page) const { return first_zone_of_type(page, ZONE_TEXT); }
// The text, graphic and table walks differ just in the zone type they pass to the shared helpers.
int32_t BasicOCRResult::get_next_text_zone(int32_t zone) const { return next_zone_of_type(zone, ZONE_TEXT); }
int32_t BasicOCRResult::get_first_graphic_zone(int32_t page) const { return first_zone_of_type(page, ZONE_GRAPHIC); }
int32_t BasicOCRResult::get_next_graphic_zone(int32_t zone) const { return next_zone_of_type(zone, ZONE_GRAPHIC); }
int32_t BasicOCRResult::get_first_table(int32_t page) const { return first_zone_of_type(page, ZONE_TABLE); }
int32_t BasicOCRResult::get_next_table(int32_t zone) const { return next_zone_of_type(zone, ZONE_TABLE); }

// Throws for -1, so a loop has to test the identifier before asking for the next one.
int32_t BasicOCRResult::get_next_zone(int32_t zone) const { return zone_at(zone).next_zone; }

std::vector<int32_t> BasicOCRResult::text_zones() const {
  std::vector<int32_t> zones;
  // The whole chain is walked first and filtered after, because text zones may be linked through
  // zones of other types. With zones 0 (text), 1 (table) and 2 (text) chained in that order, the
  // answer is 0, 2.
  for (int32_t zone : internal::collect_chain(first_zone_, [&](int32_t z) { return zone_at(z).next_zone; })) {
    if (zone_at(zone).zone_type == ZONE_TEXT) zones.push_back(zone);
  }
  return zones;
}

// Joins the line chains of the text zones. Nothing here removes duplicates across zones, so a line
// linked from two zones is listed twice, and a pass that changes lines in place would visit it
// twice.
std::vector<int32_t> BasicOCRResult::text_zone_lines() const {
  std::vector<int32_t> lines;
  for (int32_t zone : text_zones()) {
    const std::vector<int32_t> chain =
        internal::collect_chain(zone_at(zone).first_line, [&](int32_t l) { return line_at(l).next_line; });
    lines.insert(lines.end(), chain.begin(), chain.end());
  }
  return lines;
}

OCRResult::ZoneTypeEnum BasicOCRResult::get_zone_type(int32_t zone) const {
  return static_cast<ZoneTypeEnum>(zone_at(zone).zone_type);
}

// A negative parent answers -1 instead of throwing, so calls can be nested:
// get_first_cell(get_first_row(zone)) gives -1 for a zone without rows. An identifier past the end
// of the pool still throws.
int32_t BasicOCRResult::get_first_row(int32_t zone) const { return zone < 0 ? -1 : zone_at(zone).first_row; }
int32_t BasicOCRResult::get_next_row(int32_t row) const { return row_at(row).next_row; }
int32_t BasicOCRResult::get_first_cell(int32_t row) const { return row < 0 ? -1 : row_at(row).first_cell; }
int32_t BasicOCRResult::get_next_cell(int32_t cell) const { return cell_at(cell).next_cell; }
int32_t BasicOCRResult::get_row_first_line(int32_t row) const { return row < 0 ? -1 : row_at(row).first_line; }
int32_t BasicOCRResult::get_cell_first_line(int32_t cell) const {
  return cell < 0 ? -1 : cell_at(cell).first_line;
}
int32_t BasicOCRResult::get_first_line(int32_t zone) const { return zone < 0 ? -1 : zone_at(zone).first_line; }
int32_t BasicOCRResult::get_page_first_line(int32_t page) const { return page_first_line_over_zones(page); }
int32_t BasicOCRResult::get_next_line(int32_t line) const { return line_at(line).next_line; }
// Reads the same link as get_next_line. Row order and page order have fields of their own, so one
// line can stand in three chains at once, and relinking one of them leaves the others as they
// were.
int32_t BasicOCRResult::get_next_line_in_parent(int32_t line) const { return line_at(line).next_line; }
int32_t BasicOCRResult::get_next_line_in_row(int32_t line) const { return line_at(line).next_line_in_row; }
int32_t BasicOCRResult::get_next_line_in_page(int32_t line) const { return line_at(line).next_line_in_page; }
// Despite its name, first_alternate works as the link to the following alternate. If blob 4 holds
// 7 and blob 7 holds -1, the candidates are 4, then 7. Words use the same scheme.
int32_t BasicOCRResult::get_next_alternate_blob(int32_t blob) const { return blob_at(blob).first_alternate; }
int32_t BasicOCRResult::get_next_alternate_word(int32_t word) const { return word_at(word).first_alternate; }
// Unlike get_first_line, this throws for a negative parent, as does get_first_blob, so test the
// line or word first.
int32_t BasicOCRResult::get_first_word(int32_t line) const { return line_at(line).first_word; }
int32_t BasicOCRResult::get_next_word(int32_t word) const { return word_at(word).next_word; }
int32_t BasicOCRResult::get_first_blob(int32_t word) const { return word_at(word).first_blob; }

void BasicOCRResult::get_cell_rows(int32_t cell, int32_t& start_row, int32_t& row_span) const {
  // Both outputs keep their former values for a negative cell, so the caller must set them before
  // the call.
  if (cell < 0) return;
  const BasicCell& c = cell_at(cell);
  start_row = c.start_row;
  row_span = c.row_span;
}

void BasicOCRResult::get_cell_columns(int32_t cell, int32_t& start_col, int32_t& col_span) const {
  // Same rule as get_cell_rows: a negative cell leaves the outputs untouched.
  if (cell < 0) return;
  const BasicCell& c = cell_at(cell);
  start_col = c.start_col;
  col_span = c.col_span;
}

int32_t BasicOCRResult::get_next_blob(int32_t blob) const { return blob_at(blob).next_blob; }
int32_t BasicOCRResult::get_original_blob(int32_t blob) const { return blob_at(blob).original_blob; }

// --- boxes ---

Box BasicOCRResult::get_blob_box(int32_t blob) const { return blob_at(blob).coordinates; }
Box BasicOCRResult::get_word_box(int32_t word) const { return word_at(word).coordinates; }
// A row's box is asked of row_box_over_lines on each call, whereas the blob, word, cell, line and
// zone boxes are read straight from their records.
Box BasicOCRResult::get_row_box(int32_t row) const { return row_box_over_lines(row); }
// Cells, lines and zones answer an empty box for a negative identifier; blobs and words throw.
Box BasicOCRResult::get_cell_box(int32_t cell) const { return cell < 0 ? Box() : cell_at(cell).coordinates; }
Box BasicOCRResult::get_line_box(int32_t line) const { return line < 0 ? Box() : line_at(line).coordinates; }
Box BasicOCRResult::get_zone_box(int32_t zone) const { return zone < 0 ? Box() : zone_at(zone).coordinates; }

// The global getters convert on each call against the current page box and store nothing, so
// set_page_bounding_box changes all their later answers. The local box comes from the virtual
// getter, so an override of get_blob_box takes effect here too.
Box BasicOCRResult::get_global_coordinates_of_blob(int32_t blob) const {
  return to_global_coordinates(get_blob_box(blob), bounding_box_);
}
Box BasicOCRResult::get_global_coordinates_of_word(int32_t word) const {
  return to_global_coordinates(get_word_box(word), bounding_box_);
}
// get_spare_box answers an empty box for any identifier, so unless it is overridden the result
// depends on the page box alone.
Box BasicOCRResult::get_global_coordinates_of_spare_box(int32_t id) const {
  return to_global_coordinates(get_spare_box(id), bounding_box_);
}
Box BasicOCRResult::get_global_coordinates_of_row(int32_t row) const {
  return to_global_coordinates(get_row_box(row), bounding_box_);
}
// A negative cell does not throw: the empty box from get_cell_box goes through the conversion like
// any other.
Box BasicOCRResult::get_global_coordinates_of_cell(int32_t cell) const {
  return to_global_coordinates(get_cell_box(cell), bounding_box_);
}
Box BasicOCRResult::get_global_coordinates_of_line(int32_t line) const {
  return to_global_coordinates(get_line_box(line), bounding_box_);
}
Box BasicOCRResult::get_global_coordinates_of_zone(int32_t zone) const {
  return to_global_coordinates(get_zone_box(zone), bounding_box_);
}
// Here the page box is both the box converted and the reference it is converted against.
Box BasicOCRResult::get_global_coordinates_of_page(int32_t page) const {
  return to_global_coordinates(get_page_box(page), bounding_box_);
}

// --- values and flags ---

const std::u16string& BasicOCRResult::get_blob_value(int32_t blob) const { return blob_at(blob).value; }
int32_t BasicOCRResult::get_blob_point_size(int32_t blob) const { return blob_at(blob).font_size; }
int32_t BasicOCRResult::get_blob_aux_size(int32_t blob) const { return blob_at(blob).aux_size; }
int32_t BasicOCRResult::get_blob_nb_pixels(int32_t blob) const { return blob_at(blob).nb_pixels; }
// Local and global probabilities are separate fields; setting one does not update the other.
double BasicOCRResult::get_blob_local_proba(int32_t blob) const { return blob_at(blob).local_proba; }
double BasicOCRResult::get_word_local_proba(int32_t word) const { return word_at(word).local_proba; }
double BasicOCRResult::get_blob_global_proba(int32_t blob) const { return blob_at(blob).global_proba; }
double BasicOCRResult::get_word_global_proba(int32_t word) const { return word_at(word).global_proba; }
// A line stores just its global probability; get_line_local_proba answers a constant 1.0.
double BasicOCRResult::get_line_proba(int32_t line) const { return line_at(line).global_proba; }
double BasicOCRResult::get_distance_to_model(int32_t blob) const { return blob_at(blob).distance_to_model; }
bool BasicOCRResult::is_blob_dropcap(int32_t blob) const { return blob_at(blob).is_dropcap; }
bool BasicOCRResult::is_word_flagged(int32_t word) const { return word_at(word).word_flag; }
bool BasicOCRResult::is_blob_rotated(int32_t blob) const { return blob_at(blob).is_rotated; }
bool BasicOCRResult::is_blob_side_to_side_half_width(int32_t blob) const {
  return blob_at(blob).is_side_to_side_half_width;
}
int32_t BasicOCRResult::get_text_direction(int32_t zone) const {
  // A negative zone counts as horizontal, so the direction can be asked for without first checking
  // that a zone exists.
  return zone < 0 ? kHorizontalText : zone_at(zone).text_direction;
}
int32_t BasicOCRResult::get_blob_direction_code(int32_t blob) const {
  // A negative blob throws a const char* here, while one past the end of the pool throws the
  // std::string of blob_at, so a caller that handles both needs two handlers.
  if (blob < 0) throw "Invalid blob";
  return blob_at(blob).direction_code;
}
bool BasicOCRResult::get_last_character_terminates_a_word(int32_t line) const {
  return line_at(line).last_character_terminates_a_word;
}

// --- plain accessors ---

std::shared_ptr<common::Image> BasicOCRResult::get_line_segmented_line(int32_t line) const {
  // The caller receives a share of the image, which stays alive even after this result is
  // destroyed.
  return line < 0 ? nullptr : line_at(line).segmented_line;
}
// Unlike the image getter above, this throws for a negative line.
bool BasicOCRResult::get_line_segmented_line_flag(int32_t line) const { return line_at(line).segmented_line_flag; }
int32_t BasicOCRResult::get_blob_engine_kind(int32_t blob) const { return blob_at(blob).engine_kind; }
bool BasicOCRResult::get_blob_engine_flag(int32_t blob) const { return blob_at(blob).engine_flag; }
std::vector<uint32_t>& BasicOCRResult::get_blob_other_engine_kinds(int32_t blob) {
  return blob_at(blob).other_engine_kinds;
}
const std::vector<uint32_t>& BasicOCRResult::get_blob_other_engine_kinds(int32_t blob) const {
  return blob_at(blob).other_engine_kinds;
}
// The probability setters overwrite one field of one record; nothing is recomputed for the word or
// line that holds it.
void BasicOCRResult::set_blob_global_proba(int32_t blob, double proba) { blob_at(blob).global_proba = proba; }
void BasicOCRResult::set_blob_local_proba(int32_t blob, double proba) { blob_at(blob).local_proba = proba; }
// Just blob is checked, not next. A wrong next goes unnoticed until a walk reaches it and throws,
// or until validate_links is called; -1 ends the chain.
void BasicOCRResult::set_next_blob(int32_t blob, int32_t next) { blob_at(blob).next_blob = next; }
void BasicOCRResult::set_blob_is_dropcap(int32_t blob, bool dropcap) { blob_at(blob).is_dropcap = dropcap; }
void BasicOCRResult::set_blob_is_side_to_side_half_width(int32_t blob, bool half_width) {
  blob_at(blob).is_side_to_side_half_width = half_width;
}
void BasicOCRResult::set_line_proba(int32_t line, double proba) { line_at(line).global_proba = proba; }
// Leaves next_line_in_page alone, so a change of line order that should also show in page order
// needs set_line_next_line_in_page as well.
void BasicOCRResult::set_next_line(int32_t line, int32_t next) { line_at(line).next_line = next; }
void BasicOCRResult::set_line_next_line_in_page(int32_t line, int32_t next) {
  line_at(line).next_line_in_page = next;
}
void BasicOCRResult::set_line_last_character_terminates_a_word(int32_t line, bool terminates) {
  line_at(line).last_character_terminates_a_word = terminates;
}
void BasicOCRResult::set_word_global_proba(int32_t word, double proba) { word_at(word).global_proba = proba; }
// Relinking does not free records: with words 1, 2, 3 chained, set_next_word(1, 3) takes word 2
// out of the line but leaves it in the pool, still pointing to 3.
void BasicOCRResult::set_next_word(int32_t word, int32_t next) { word_at(word).next_word = next; }
void BasicOCRResult::set_zone_text_direction(int32_t zone, int32_t direction) {
  // Mirrors get_text_direction: a negative zone has no record to write, and reading it back still
  // gives horizontal.
  if (zone < 0) return;
  zone_at(zone).text_direction = direction;
}

}  // namespace ocr
