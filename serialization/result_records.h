// The records of the result classes: ocr::BasicOCRResult with its six record
// pools, and ocr::FeatureBasedSingleCharResult.
//
// A result of version V holds, in order: the ocr::OCRResult part "base"
// (its own version B: "filter_spaces_between_asian_chars", and, only when B
// is 2, a language read and dropped), the pools "lines", "words", "blobs",
// before version 1 the identifier "first_line" (turned into one text zone),
// "bounding_box", "check_consistency", and from version 1 "zones",
// "first_zone", "rows", "cells". A pool is its version, the vector "data" of
// (record, in-use flag) pairs (entry i has id i) and the vector "free_list"
// of identifiers. Records gate fields by their own version: a cell's span
// fields from 1, a line's last_character_terminates_a_word from 2 and its
// page and row links from 3.
//
// The identifiers read are checked once the result is complete: every link
// names -1 or a live record of its pool, no chain (nor the walk over next and
// alternate words or blobs) loops back on itself, and each free list names
// exactly the entries not in use, once each. A result that
// fails is refused with a std::string, so no later walk can loop or read
// outside a pool.
#ifndef SERIALIZATION_RESULT_RECORDS_H_
#define SERIALIZATION_RESULT_RECORDS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/enum_names.h"
#include "foundation/core/pool.h"
#include "engine/result/records.h"
#include "engine/single_char_result.h"
#include "serialization/record.h"

namespace ocr {

// Throws a std::string naming the first inconsistency of a result just read.
void check_result_identifiers(const BasicOCRResult& result);
// The text zone that a version-0 result gets from its first line.
void add_zone_of_first_line(BasicOCRResult& result, int32_t first_line);

}  // namespace ocr

namespace vesk_serialization {

template <class T>
struct Record<common::Pool<T>> {
  template <class Reader>
  static void read(Reader& r, common::Pool<T>& pool, uint32_t version) {
    r.read("data", pool.elements());
    r.read_vector("free_list", pool.free_ids(), [](Reader& reader, int32_t& id) { reader.read_id("item", id); }, 8);
  }
};

template <>
struct Record<ocr::BasicZone> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicZone& zone, uint32_t version) {
    r.read_box("coordinates", zone.coordinates);
    r.read_id("next_zone", zone.next_zone);
    r.read_id("first_line", zone.first_line);
    r.read_id("first_row", zone.first_row);
    r.read_zone_type("zone_type", zone.zone_type);
  }
};

template <>
struct Record<ocr::BasicRow> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicRow& row, uint32_t version) {
    r.read_id("next_row", row.next_row);
    r.read_id("first_cell", row.first_cell);
    r.read_id("first_line", row.first_line);
  }
};

template <>
struct Record<ocr::BasicCell> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicCell& cell, uint32_t version) {
    r.read_id("next_cell", cell.next_cell);
    r.read_id("first_line", cell.first_line);
    r.read_box("coordinates", cell.coordinates);
    if (version >= 1) {
      r.read_int("start_row", cell.start_row);
      r.read_int("start_col", cell.start_col);
      r.read_int("row_span", cell.row_span);
      r.read_int("col_span", cell.col_span);
    }
  }
};

template <>
struct Record<ocr::BasicLine> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicLine& line, uint32_t version) {
    r.read_id("next_line", line.next_line);
    r.read_id("first_word", line.first_word);
    r.read_box("coordinates", line.coordinates);
    r.read_double("global_proba", line.global_proba);
    if (version >= 2) r.read_bool("last_character_terminates_a_word", line.last_character_terminates_a_word);
    if (version >= 3) {
      r.read_id("next_line_in_row", line.next_line_in_row);
      r.read_id("next_line_in_page", line.next_line_in_page);
    }
  }
};

template <>
struct Record<ocr::BasicWord> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicWord& word, uint32_t version) {
    r.read_id("next_word", word.next_word);
    r.read_id("first_blob", word.first_blob);
    r.read_id("first_alternate", word.first_alternate);
    r.read_box("coordinates", word.coordinates);
    r.read_double("local_proba", word.local_proba);
    r.read_double("global_proba", word.global_proba);
  }
};

template <>
struct Record<ocr::BasicBlob> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicBlob& blob, uint32_t version) {
    r.read_id("next_blob", blob.next_blob);
    r.read_id("first_alternate", blob.first_alternate);
    r.read_id("original_blob", blob.original_blob);
    r.read_box("coordinates", blob.coordinates);
    r.read_wstring("value", blob.value);
    r.read_double("local_proba", blob.local_proba);
    r.read_double("global_proba", blob.global_proba);
    r.read_int("font_size", blob.font_size);
    r.read_int("nb_pixels", blob.nb_pixels);
    r.read_bool("is_side_to_side_half_width", blob.is_side_to_side_half_width);
    r.read_bool("is_rotated", blob.is_rotated);
  }
};

// The ocr::OCRResult part of every result.
template <>
struct Record<ocr::OCRResult> {
  template <class Reader>
  static void read(Reader& r, ocr::OCRResult& result, uint32_t version) {
    bool filter = false;
    r.read_bool("filter_spaces_between_asian_chars", filter);
    result.set_filter_spaces_between_asian_chars(filter);
    if (version == 2) {
      common::LanguageTag dropped;
      r.read_language("language", dropped);
    }
  }
};

template <>
struct Record<ocr::BasicOCRResult> {
  template <class Reader>
  static void read(Reader& r, ocr::BasicOCRResult& result, uint32_t version) {
    r.read_body("base", static_cast<ocr::OCRResult&>(result));
    r.read_body("lines", result.lines());
    r.read_body("words", result.words());
    r.read_body("blobs", result.blobs());
    if (version == 0) {
      int32_t first_line = -1;
      r.read_id("first_line", first_line);
      result.zones() = common::Pool<ocr::BasicZone>();
      ocr::add_zone_of_first_line(result, first_line);
    }
    Box box;
    r.read_box("bounding_box", box);
    result.set_page_bounding_box(box);
    bool check = false;
    r.read_bool("check_consistency", check);
    result.set_check_consistency(check);
    if (version != 0) {
      r.read_body("zones", result.zones());
      int32_t first_zone = -1;
      r.read_id("first_zone", first_zone);
      result.set_first_zone(first_zone);
      r.read_body("rows", result.rows());
      r.read_body("cells", result.cells());
    }
    ocr::check_result_identifiers(result);
  }
};

template <>
struct Record<ocr::CharacterCandidate> {
  template <class Reader>
  static void read(Reader& r, ocr::CharacterCandidate& candidate, uint32_t version) {
    r.read_wstring("value", candidate.value);
    r.read_double("distance", candidate.distance);
    r.read_bool("is_rotated", candidate.is_rotated);
  }
};

template <>
struct Record<ocr::FeatureBasedSingleCharResult> {
  template <class Reader>
  static void read(Reader& r, ocr::FeatureBasedSingleCharResult& result, uint32_t version) {
    r.read("candidates", result.candidates);
    int32_t nb_dims = 0;
    r.read_int("nb_dims", nb_dims);
    result.set_nb_dims(nb_dims);
  }
};

}  // namespace vesk_serialization

#endif  // SERIALIZATION_RESULT_RECORDS_H_
