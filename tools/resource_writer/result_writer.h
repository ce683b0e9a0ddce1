// Writing results in the resource forms (either writer of
// resource_writer.h): ocr::BasicOCRResult with its pools, and
// ocr::FeatureBasedSingleCharResult. Records are written at their newest
// versions (result 1, line 3, cell 1) unless the caller asks for another.
#ifndef TOOLS_RESOURCE_WRITER_RESULT_WRITER_H_
#define TOOLS_RESOURCE_WRITER_RESULT_WRITER_H_

#include <cstdint>
#include <string>

#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_result.h"

namespace resource_writer {

// Walks a recognition result and emits it through either writer, so one sequence of calls serves
// both forms. write_result_body goes through the result pool by pool; write_pool wraps each record
// with its version and in-use flag, and the element type selects the write_record overload. The
// versions chosen here decide which fields are written. Links between records go out as plain ids.
struct ResultVersions {
  uint32_t result = 1;
  // Versions 0 and 1 of the base have the same fields; 2 adds the language.
  uint32_t base = 1;
  uint32_t line = 3;
  uint32_t cell = 1;
  std::string base_language = "ENGLISH";  // written only when base is 2
};

inline const char* zone_type_name(int32_t type) {
  switch (type) {
    case 1: return "ZONE_GRAPHIC";
    case 2: return "ZONE_TABLE";
    case 3: return "ZONE_BARCODE";
    // Any other number, 0 included, becomes a text zone, so an unknown type cannot be recovered
    // from the file.
    default: return "ZONE_TEXT";
  }
}

// The unnamed version keeps the signature that write_pool calls; zones have one layout whatever
// number is passed.
template <class W>
void write_record(W& w, const ocr::BasicZone& z, uint32_t) {
  w.write_box("coordinates", z.coordinates);
  w.write_id("next_zone", z.next_zone);
  w.write_id("first_line", z.first_line);
  w.write_id("first_row", z.first_row);
  w.write_enum("zone_type", zone_type_name(z.zone_type));
}

template <class W>
void write_record(W& w, const ocr::BasicRow& r, uint32_t) {
  w.write_id("next_row", r.next_row);
  w.write_id("first_cell", r.first_cell);
  w.write_id("first_line", r.first_line);
}

template <class W>
void write_record(W& w, const ocr::BasicCell& c, uint32_t version) {
  w.write_id("next_cell", c.next_cell);
  w.write_id("first_line", c.first_line);
  w.write_box("coordinates", c.coordinates);
  // A version-0 cell ends after its coordinates, without position or spans.
  if (version >= 1) {
    w.write_int("start_row", c.start_row);
    w.write_int("start_col", c.start_col);
    w.write_int("row_span", c.row_span);
    w.write_int("col_span", c.col_span);
  }
}

template <class W>
void write_record(W& w, const ocr::BasicLine& l, uint32_t version) {
  w.write_id("next_line", l.next_line);
  w.write_id("first_word", l.first_word);
  w.write_box("coordinates", l.coordinates);
  w.write_double("global_proba", l.global_proba);
  // The versions add up: 0 and 1 stop at global_proba, 2 appends this flag, and 3 appends the two
  // ids after it. The binary form is positional, so a field written under the wrong version would
  // shift everything behind it.
  if (version >= 2) w.write_bool("last_character_terminates_a_word", l.last_character_terminates_a_word);
  if (version >= 3) {
    w.write_id("next_line_in_row", l.next_line_in_row);
    w.write_id("next_line_in_page", l.next_line_in_page);
  }
}

template <class W>
void write_record(W& w, const ocr::BasicWord& word, uint32_t) {
  w.write_id("next_word", word.next_word);
  w.write_id("first_blob", word.first_blob);
  w.write_id("first_alternate", word.first_alternate);
  w.write_box("coordinates", word.coordinates);
  // Swapping the two probabilities would still give 16 well-formed bytes in the binary form, and a
  // reader would silently exchange the values.
  w.write_double("local_proba", word.local_proba);
  w.write_double("global_proba", word.global_proba);
}

template <class W>
void write_record(W& w, const ocr::BasicBlob& b, uint32_t) {
  w.write_id("next_blob", b.next_blob);
  w.write_id("first_alternate", b.first_alternate);
  w.write_id("original_blob", b.original_blob);
  w.write_box("coordinates", b.coordinates);
  // The only field of variable length: a blob with n units takes 96 + 2n bytes in the binary form,
  // so 98 for a single unit, before the version and flag that write_pool adds.
  w.write_wstring("value", b.value);
  w.write_double("local_proba", b.local_proba);
  w.write_double("global_proba", b.global_proba);
  w.write_int("font_size", b.font_size);
  w.write_int("nb_pixels", b.nb_pixels);
  w.write_bool("is_side_to_side_half_width", b.is_side_to_side_half_width);
  w.write_bool("is_rotated", b.is_rotated);
}

// A pool: its version 0, "data" of (record, in-use) pairs, "free_list".
template <class W, class T>
void write_pool(W& w, const char* name, const common::Pool<T>& pool, uint32_t record_version) {
  w.begin_object(name, 0);
  // The count comes from size() while the loop runs over elements(); the two must agree, or a
  // binary reader loses its place.
  w.begin_vector("data", static_cast<uint32_t>(pool.size()));
  for (const auto& [record, in_use] : pool.elements()) {
    w.begin_pair("item");
    w.begin_object("first", record_version);
    // Gets the same version as the header just written, so that the announced layout and the
    // fields match.
    write_record(w, record, record_version);
    w.end_object("first");
    // Records not in use are written in full too, with false here, so each one keeps its place in
    // the sequence.
    w.write_bool("second", in_use);
    w.end_pair("item");
  }
  w.end_vector("data");
  w.begin_vector("free_list", static_cast<uint32_t>(pool.free_ids().size()));
  // The ids keep the order in which the pool lists them.
  for (int32_t id : pool.free_ids()) w.write_id("item", id);
  w.end_vector("free_list");
  w.end_object(name);
}

// The body of a result (its version, then its fields). A version-0 result
// stores the first line of its first zone in place of the zone pools.
template <class W>
void write_result_body(W& w, const char* name, const ocr::BasicOCRResult& r, const ResultVersions& v = {}) {
  w.begin_object(name, v.result);
  // The base is a nested record with a version of its own, independent of the result's.
  w.begin_object("base", v.base);
  w.write_bool("filter_spaces_between_asian_chars", r.get_filter_spaces_between_asian_chars());
  if (v.base == 2) w.write_enum("language", v.base_language);
  w.end_object("base");
  write_pool(w, "lines", r.lines(), v.line);
  write_pool(w, "words", r.words(), 0);
  write_pool(w, "blobs", r.blobs(), 0);
  if (v.result == 0) {
    const int32_t zone = r.first_zone();
    // Without a valid first zone the id is -1. Only this one link survives in version 0: the pools
    // of lines, words and blobs are complete, but further zones, rows and cells are dropped.
    w.write_id("first_line", r.zones().contains(zone) ? r.zones()[zone].first_line : -1);
  }
  w.write_box("bounding_box", r.get_page_box(0));
  w.write_bool("check_consistency", r.get_check_consistency());
  // These fields come last, after the box and the flag that both layouts share. The condition is
  // the opposite of the one above, so a file holds either the single first line or the zone pools,
  // never both.
  if (v.result != 0) {
    write_pool(w, "zones", r.zones(), 0);
    w.write_id("first_zone", r.first_zone());
    write_pool(w, "rows", r.rows(), 0);
    write_pool(w, "cells", r.cells(), v.cell);
  }
  w.end_object(name);
}

template <class W>
void write_single_char_result_body(W& w, const char* name, const ocr::FeatureBasedSingleCharResult& r) {
  w.begin_object(name, 0);
  // Each candidate is a version-0 record, 15 + 2n bytes in the binary form for a value of n units.
  // Without candidates the vector is just its count 0, and nb_dims still follows, giving 12 bytes
  // in all.
  w.begin_vector("candidates", static_cast<uint32_t>(r.candidates.size()));
  for (const auto& c : r.candidates) {
    w.begin_object("item", 0);
    w.write_wstring("value", c.value);
    w.write_double("distance", c.distance);
    w.write_bool("is_rotated", c.is_rotated);
    w.end_object("item");
  }
  w.end_vector("candidates");
  w.write_int("nb_dims", r.nb_dims());
  w.end_object(name);
}

}  // namespace resource_writer

#endif  // TOOLS_RESOURCE_WRITER_RESULT_WRITER_H_
