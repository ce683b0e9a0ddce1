// The records of the result pools: one record type per node kind of the
// result tree (zone, table row, cell, line, word, blob), and the names of the
// engine kinds that blobs carry.
//
// Links between nodes are identifiers into the pool of the named kind; -1
// means none. A default-constructed record holds the value a pool reset gives.
// Records compare equal field by field (a line's segmented data by pointer).
#ifndef ENGINE_RESULT_RECORDS_H_
#define ENGINE_RESULT_RECORDS_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/image.h"

namespace ocr {

// Engine kinds of a blob (its engine_kind and other_engine_kinds).
inline constexpr int32_t kEngineVesk = 0;
inline constexpr int32_t kEngineCorvane = 1;
inline constexpr int32_t kEngineKov = 2;
inline constexpr int32_t kEngineOldVesk = 3;
inline constexpr int32_t kEngineVeskRnn = 4;
inline constexpr int32_t kEngineUnset = 5;

// "VESK engine", "CORVANE engine", "KOV engine", "OLD_VESK engine",
// "VESK_RNN", any other value "UNKNOWN engine".
std::string engine_kind_name(int32_t kind);

struct BasicZone {
  Box coordinates;
  int32_t text_direction = 2;
  int32_t first_line = -1;
  int32_t first_row = -1;
  int32_t next_zone = -1;
  int32_t zone_type = 0;  // an OCRResult::ZoneTypeEnum

  BasicZone() = default;
  friend bool operator==(const BasicZone&, const BasicZone&) = default;
  BasicZone(int32_t next_zone, int32_t first_line, int32_t first_row, const Box& coordinates,
            int32_t text_direction, int32_t zone_type)
      : coordinates(coordinates), text_direction(text_direction), first_line(first_line),
        first_row(first_row), next_zone(next_zone), zone_type(zone_type) {}
};

struct BasicRow {
  int32_t first_cell = -1;
  // The row's lines chain through BasicLine::next_line_in_row.
  int32_t first_line = -1;
  int32_t next_row = -1;

  BasicRow() = default;
  friend bool operator==(const BasicRow&, const BasicRow&) = default;
  BasicRow(int32_t first_cell, int32_t first_line, int32_t next_row)
      : first_cell(first_cell), first_line(first_line), next_row(next_row) {}
};

struct BasicCell {
  Box coordinates;
  int32_t first_line = -1;
  int32_t next_cell = -1;
  int32_t start_row = 0;
  int32_t start_col = 0;
  int32_t row_span = 1;
  int32_t col_span = 1;

  BasicCell() = default;
  friend bool operator==(const BasicCell&, const BasicCell&) = default;
  BasicCell(const Box& coordinates, int32_t first_line, int32_t next_cell, int32_t start_row,
            int32_t start_col, int32_t row_span, int32_t col_span)
      : coordinates(coordinates), first_line(first_line), next_cell(next_cell), start_row(start_row),
        start_col(start_col), row_span(row_span), col_span(col_span) {}
};

struct BasicLine {
  int32_t next_line = -1;
  int32_t next_line_in_row = -1;
  int32_t next_line_in_page = -1;
  int32_t first_word = -1;
  double global_proba = 0.0;
  Box coordinates;
  // The image of the segmented line this line was built from; only held,
  // copied and released here.
  std::shared_ptr<common::Image> segmented_line;
  bool last_character_terminates_a_word = false;
  bool segmented_line_flag = false;

  BasicLine() = default;
  friend bool operator==(const BasicLine&, const BasicLine&) = default;
  BasicLine(int32_t next_line, int32_t first_word, double global_proba, const Box& coordinates,
            bool last_character_terminates_a_word, bool segmented_line_flag,
            std::shared_ptr<common::Image> segmented_line)
      : next_line(next_line), first_word(first_word), global_proba(global_proba),
        coordinates(coordinates), segmented_line(std::move(segmented_line)),
        last_character_terminates_a_word(last_character_terminates_a_word),
        segmented_line_flag(segmented_line_flag) {}
};

struct BasicWord {
  int32_t next_word = -1;
  int32_t first_blob = -1;
  // The next alternate of the word.
  int32_t first_alternate = -1;
  double local_proba = 0.0;
  double global_proba = 0.0;
  Box coordinates;
  bool word_flag = false;

  BasicWord() = default;
  friend bool operator==(const BasicWord&, const BasicWord&) = default;
  BasicWord(int32_t next_word, int32_t first_blob, int32_t first_alternate, double local_proba,
            double global_proba, const Box& coordinates, bool word_flag)
      : next_word(next_word), first_blob(first_blob), first_alternate(first_alternate),
        local_proba(local_proba), global_proba(global_proba), coordinates(coordinates),
        word_flag(word_flag) {}
};

// One character.
struct BasicBlob {
  int32_t next_blob = -1;
  // The next alternate of the blob.
  int32_t first_alternate = -1;
  // The blob this one was derived from.
  int32_t original_blob = -1;
  double global_proba = 0.0;
  double local_proba = 0.0;
  double distance_to_model = 0.0;
  std::u16string value;
  Box coordinates;
  int32_t font_size = 110;
  int32_t aux_size = 100;
  int32_t nb_pixels = 0;
  bool is_side_to_side_half_width = false;
  bool is_rotated = false;
  bool is_dropcap = false;
  int32_t engine_kind = kEngineUnset;
  bool engine_flag = false;
  // Engine kinds that proposed the same candidate.
  std::vector<uint32_t> other_engine_kinds;
  int32_t direction_code = 2;

  BasicBlob() = default;
  friend bool operator==(const BasicBlob&, const BasicBlob&) = default;
  BasicBlob(int32_t next_blob, int32_t first_alternate, int32_t original_blob, double local_proba,
            double global_proba, double distance_to_model, const std::u16string& value,
            const Box& coordinates, int32_t font_size, int32_t aux_size, int32_t nb_pixels,
            int32_t engine_kind, bool engine_flag)
      : BasicBlob(next_blob, first_alternate, original_blob, local_proba, global_proba,
                  distance_to_model, value, coordinates, font_size, aux_size, nb_pixels, false,
                  false, false, engine_kind, engine_flag) {}
  BasicBlob(int32_t next_blob, int32_t first_alternate, int32_t original_blob, double local_proba,
            double global_proba, double distance_to_model, const std::u16string& value,
            const Box& coordinates, int32_t font_size, int32_t aux_size, int32_t nb_pixels,
            bool is_side_to_side_half_width, bool is_rotated, bool is_dropcap, int32_t engine_kind,
            bool engine_flag)
      : next_blob(next_blob), first_alternate(first_alternate), original_blob(original_blob),
        global_proba(global_proba), local_proba(local_proba), distance_to_model(distance_to_model),
        value(value), coordinates(coordinates), font_size(font_size), aux_size(aux_size),
        nb_pixels(nb_pixels), is_side_to_side_half_width(is_side_to_side_half_width),
        is_rotated(is_rotated), is_dropcap(is_dropcap), engine_kind(engine_kind),
        engine_flag(engine_flag) {}
};

}  // namespace ocr

#endif  // ENGINE_RESULT_RECORDS_H_
