// The base behaviour of ocr::OCRResult: the refusals of the optional
// operations, the forwarding defaults and the walks shared by every
// implementation over a zone chain.
#include "engine/result/ocr_result.h"

#include <algorithm>
#include <unordered_set>

namespace ocr {

// Supplies what an implementation inherits when it overrides nothing: some optional queries throw,
// others forward to a required query or give a neutral answer. The protected walks find zones and
// lines purely through the virtual navigation calls, so they work on any storage, and they
// remember visited identifiers to end on looping chains. Two free functions do the box arithmetic.
OCRResult::~OCRResult() = default;

int32_t OCRResult::get_next_word_or_none(int32_t word) const {
  return word < 0 ? -1 : get_next_word(word);
}

// These throw a const char*, not an exception object, so a handler for std::exception does not
// catch them.
Box OCRResult::get_global_coordinates_of_blob(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_word(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_spare_box(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_row(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_cell(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_line(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_zone(int32_t) const { throw kNoGlobalCoordinates; }
Box OCRResult::get_global_coordinates_of_page(int32_t) const { throw kNoGlobalCoordinates; }

void OCRResult::set_page_bounding_box(const Box&) { throw kNoSetPageBoundingBox; }

// The call is virtual, so an implementation that supplies only local probabilities gets matching
// global ones.
double OCRResult::get_blob_global_proba(int32_t blob) const { return get_blob_local_proba(blob); }
double OCRResult::get_word_global_proba(int32_t word) const { return get_word_local_proba(word); }
double OCRResult::get_line_proba(int32_t line) const { return get_line_local_proba(line); }
double OCRResult::get_distance_to_model(int32_t) const { throw kNoDistanceToModel; }

bool OCRResult::is_blob_rotated(int32_t) const { return false; }
bool OCRResult::is_blob_side_to_side_half_width(int32_t) const { return false; }
bool OCRResult::is_blob_aux_flag(int32_t) const { return false; }
bool OCRResult::get_last_character_terminates_a_word(int32_t) const { return false; }

std::string OCRResult::get_class_name() const { return kClassName; }
int32_t OCRResult::get_page_aux_int() const { return 0; }
void OCRResult::do_nothing() {}
std::string OCRResult::get_text_property_1(int32_t) const { return std::string(); }
std::string OCRResult::get_text_property_2(int32_t) const { return std::string(); }
std::string OCRResult::get_text_property_3(int32_t) const { return std::string(); }
int32_t OCRResult::get_nb_zones() const { return 0; }

int32_t OCRResult::first_zone_of_type(int32_t page, ZoneTypeEnum type) const {
  const int32_t zone = get_first_zone(page);
  // The negative test comes first so that get_zone_type is never asked about a missing zone; the
  // negative identifier is returned as it came.
  if (zone < 0 || get_zone_type(zone) == type) return zone;
  return next_zone_of_type(zone, type);
}

// The search begins after the given zone, which is not entered in the set. On a chain 5, 6, 5
// started at 5, zone 5 is thus tested like any other when it comes round again.
int32_t OCRResult::next_zone_of_type(int32_t zone, ZoneTypeEnum type) const {
  // Iterative form of "continue with the next zone"; a zone chain that loops
  // back ends the walk.
  std::unordered_set<int32_t> seen;
  for (int32_t next = get_next_zone(zone); next >= 0; next = get_next_zone(next)) {
    if (get_zone_type(next) == type) return next;
    if (!seen.insert(next).second) return -1;
  }
  return -1;
}

// Graphic and barcode zones are skipped: for graphic, table, text the answer comes from the table.
// The first text or table zone decides, even when it yields no line.
int32_t OCRResult::page_first_line_over_zones(int32_t page) const {
  if (page < 0) return -1;
  std::unordered_set<int32_t> seen;
  for (int32_t zone = get_first_zone(page); zone >= 0 && seen.insert(zone).second;
       zone = get_next_zone(zone)) {
    const ZoneTypeEnum type = get_zone_type(zone);
    if (type == ZONE_TEXT) return get_first_line(zone);
    if (type == ZONE_TABLE) return get_row_first_line(get_first_row(zone));
  }
  return -1;
}

Box OCRResult::row_box_over_lines(int32_t row) const {
  Box box;
  // The first box must replace the zero box, not join it: lines spanning x 10 to 50 and 40 to 90
  // give 10 to 90, whereas a union with zeros would start at 0.
  bool any = false;
  std::unordered_set<int32_t> seen;
  for (int32_t line = get_row_first_line(row); line >= 0 && seen.insert(line).second;
       line = get_next_line_in_row(line)) {
    const Box b = get_line_box(line);
    box = any ? box_union(box, b) : b;
    any = true;
  }
  return box;
}

// Both corners move by the same offset, so the size is kept: x 120 to 180 on a page starting at
// 100 becomes 20 to 80. Nothing is clipped, and a box outside the page can turn negative.
Box to_global_coordinates(const Box& box, const Box& page_box) {
  return Box{box.x_max - page_box.x_min, box.y_max - page_box.y_min, box.x_min - page_box.x_min,
             box.y_min - page_box.y_min};
}

Box box_union(const Box& a, const Box& b) {
  return Box{std::max(a.x_max, b.x_max), std::max(a.y_max, b.y_max), std::min(a.x_min, b.x_min),
             std::min(a.y_min, b.y_min)};
}

}  // namespace ocr
