// ocr::OCRResultFromKOV: navigation, ranks and variants, rows of tables.
#include "adapters/kov/kov_result_view.h"

#include <algorithm>
#include <climits>

namespace ocr {

namespace kov = common::kov;

namespace {

// Presents a result held by the library as zones, rows, cells, lines, words and blobs, fetching
// most answers through the function table on demand. Zones, cells, lines and words keep the
// library's ids, while blob ids also carry a rank and a variant, and table rows are numbered here
// once, at construction. Navigation answers -1 at the end of a chain and accepts -1 as input, so
// calls can be nested. Text reads share one scratch buffer and a value cache, so one object must
// not be read from several threads at once.
constexpr const char* kNotImplemented = "not implemented";

int32_t library_blob(int32_t id) { return id >> 6; }
int32_t rank_of(int32_t id) { return (id & 63) >> 2; }
int32_t variant_number(int32_t id) { return id & 3; }
// Six low bits hold the rank (0 to 15) and the variant (0 to 3). Blob 5, rank 2, variant 1 gives
// 320 + 8 + 1 = 329, and the three functions above take it apart again.
int32_t pack(int32_t blob, int32_t rank, int32_t variant) { return blob * 64 + rank * 4 + variant; }

// The text up to the terminator; the last unit is forced to 0 first.
std::u16string text_in(std::array<char16_t, kKovTextUnits>& buffer) {
  buffer.back() = 0;
  return std::u16string(buffer.data());
}

}  // namespace

OCRResultFromKOV::OCRResultFromKOV(void* kov_handle, const common::KOVFunctionTable* functions,
                                   const KOVVariantTable* variants)
    : kov_(kov_handle), functions_(functions), variants_(variants) {
  // The rows are read from the library right here, so the handle and the table must already be
  // usable when the view is built.
  build_rows();
}

OCRResultFromKOV::~OCRResultFromKOV() = default;

int32_t OCRResultFromKOV::type_of(int32_t zone) const {
  // Types are 0 for text, 1 for graphic and 2 for table; a call that writes nothing leaves the
  // zone counted as text.
  int32_t type = 0;
  functions_->call<kov::kov_get_zone_type>(kov_, zone, &type);
  return type;
}

// The first zone of the type from zone on, following the library's chain.
int32_t OCRResultFromKOV::zone_of_type(int32_t zone, int32_t type) const {
  // A chain that loops back is left at the first zone met twice.
  int32_t guard = 0;
  while (zone >= 0 && type_of(zone) != type) {
    zone = functions_->call<kov::kov_get_zone_next>(kov_, zone);
    // The walk gives up with -1 after more than a million steps, so a chain without an end cannot
    // hang the caller.
    if (++guard > 1000000) return -1;
  }
  return zone;
}

int32_t OCRResultFromKOV::get_first_text_zone(int32_t) const { return zone_of_type(get_first_zone(1), 0); }
// The step to the next zone comes first, as zone_of_type would otherwise answer the given zone
// again.
int32_t OCRResultFromKOV::get_next_text_zone(int32_t zone) const { return zone_of_type(get_next_zone(zone), 0); }
int32_t OCRResultFromKOV::get_first_graphic_zone(int32_t) const { return zone_of_type(get_first_zone(1), 1); }
int32_t OCRResultFromKOV::get_next_graphic_zone(int32_t zone) const {
  return zone_of_type(get_next_zone(zone), 1);
}
int32_t OCRResultFromKOV::get_first_table(int32_t) const { return zone_of_type(get_first_zone(1), 2); }
int32_t OCRResultFromKOV::get_next_table(int32_t zone) const { return zone_of_type(get_next_zone(zone), 2); }

int32_t OCRResultFromKOV::get_first_zone(int32_t) const { return functions_->call<kov::kov_get_zone_first>(kov_); }

int32_t OCRResultFromKOV::get_next_zone(int32_t zone) const {
  return zone < 0 ? -1 : functions_->call<kov::kov_get_zone_next>(kov_, zone);
}

OCRResult::ZoneTypeEnum OCRResultFromKOV::get_zone_type(int32_t zone) const {
  return static_cast<ZoneTypeEnum>(zone < 0 ? 0 : type_of(zone));
}

int32_t OCRResultFromKOV::get_first_row(int32_t zone) const {
  if (zone < 0 || type_of(zone) != 2) return -1;
  // Row ids come from build_rows, not from the library; a table without rows has no entry and
  // gives -1.
  const auto it = first_rows_.find(zone);
  return it != first_rows_.end() ? it->second : -1;
}

int32_t OCRResultFromKOV::get_next_row(int32_t row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
  return rows_[row].next;
}

int32_t OCRResultFromKOV::first_row_of_cell(int32_t cell) const {
  int32_t first = -1, span = 0;
  functions_->call<kov::kov_get_cell_rows>(kov_, cell, &first, &span);
  return first;
}

int32_t OCRResultFromKOV::get_first_cell(int32_t row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
  const KOVRow& r = rows_[row];
  int32_t guard = 0;
  for (int32_t c = functions_->call<kov::kov_get_zone_first_child>(kov_, r.zone); c >= 0;
       c = functions_->call<kov::kov_get_cell_next_in_zone>(kov_, c)) {
    // A cell belongs to the row it starts in. One that starts in row 0 and spans two rows is not
    // found for row 1, and a row in which no cell starts gives -1.
    if (first_row_of_cell(c) == r.index) return c;
    if (++guard > 1000000) break;
  }
  return -1;
}

int32_t OCRResultFromKOV::get_next_cell(int32_t cell) const {
  if (cell < 0) return -1;
  const int32_t next = functions_->call<kov::kov_get_cell_next_in_zone>(kov_, cell);
  if (next < 0) return -1;
  // Only the direct successor is looked at, so this relies on the cells of one row standing next
  // to each other in the library's chain.
  return first_row_of_cell(cell) == first_row_of_cell(next) ? next : -1;
}

int32_t OCRResultFromKOV::get_spare_link(int32_t) const { throw kNotImplemented; }
int32_t OCRResultFromKOV::get_row_first_line(int32_t) const { throw kNotImplemented; }

int32_t OCRResultFromKOV::get_cell_first_line(int32_t cell) const {
  return cell < 0 ? -1 : functions_->call<kov::kov_get_cell_first_line>(kov_, cell);
}

int32_t OCRResultFromKOV::get_first_line(int32_t zone) const {
  // The same library call yields cells for a table zone, so the answer is a line id only for a
  // text zone; lines in tables are reached through get_cell_first_line.
  return zone < 0 ? -1 : functions_->call<kov::kov_get_zone_first_child>(kov_, zone);
}

int32_t OCRResultFromKOV::get_first_line_of_zone(int32_t zone) const { return get_first_line(zone); }

int32_t OCRResultFromKOV::get_page_first_line(int32_t) const {
  int32_t guard = 0;
  for (int32_t z = get_first_zone(1); z >= 0; z = get_next_zone(z)) {
    const int32_t type = type_of(z);
    if (type == 0) return get_first_line(z);
    // Graphic zones are passed over. The first text or table zone settles the answer, even if it
    // is -1 for a table without cells.
    if (type == 2) {
      const int32_t cell = functions_->call<kov::kov_get_zone_first_child>(kov_, z);
      return cell < 0 ? -1 : get_cell_first_line(cell);
    }
    if (++guard > 1000000) break;
  }
  return -1;
}

int32_t OCRResultFromKOV::get_next_line(int32_t line) const {
  return line < 0 ? -1 : functions_->call<kov::kov_get_line_next_in_parent>(kov_, line);
}
int32_t OCRResultFromKOV::get_next_line_in_parent(int32_t line) const { return get_next_line(line); }
int32_t OCRResultFromKOV::get_next_line_in_row(int32_t) const { throw kNotImplemented; }
int32_t OCRResultFromKOV::get_next_line_in_page(int32_t line) const {
  return line < 0 ? -1 : functions_->call<kov::kov_get_line_next>(kov_, line);
}

int32_t OCRResultFromKOV::get_first_word(int32_t line) const {
  return line < 0 ? -1 : functions_->call<kov::kov_get_line_first_word>(kov_, line);
}

int32_t OCRResultFromKOV::get_next_word(int32_t word) const {
  return word < 0 ? -1 : functions_->call<kov::kov_get_word_next_in_line>(kov_, word);
}

// A library blob that has readings, packed at rank 0 variant 0; else -1.
int32_t OCRResultFromKOV::checked_blob(int32_t b) const {
  // The bound keeps packing within 32 bits: 33554431 * 64 + 63 is exactly INT32_MAX.
  if (b < 0 || b > INT32_MAX / 64) return -1;
  // A blob without alternatives becomes -1, which callers take as the end of the word.
  if (functions_->call<kov::kov_get_blob_nbr_alternatives>(kov_, b) <= 0) return -1;
  return pack(b, 0, 0);
}

int32_t OCRResultFromKOV::get_first_blob(int32_t word) const {
  return word < 0 ? -1 : checked_blob(functions_->call<kov::kov_get_word_first_blob>(kov_, word));
}

int32_t OCRResultFromKOV::get_next_blob(int32_t blob) const {
  // Rank and variant are dropped first, so every alternative of a blob leads to the same next
  // blob.
  return blob < 0 ? -1 : checked_blob(functions_->call<kov::kov_get_blob_next_in_word>(kov_, library_blob(blob)));
}

int32_t OCRResultFromKOV::get_original_blob(int32_t) const { throw kNotImplemented; }

void OCRResultFromKOV::get_cell_rows(int32_t cell, int32_t& start_row, int32_t& row_span) const {
  // For a negative cell the outputs are left untouched, so the caller must set them beforehand.
  if (cell >= 0) functions_->call<kov::kov_get_cell_rows>(kov_, cell, &start_row, &row_span);
}

void OCRResultFromKOV::get_cell_columns(int32_t cell, int32_t& start_col, int32_t& col_span) const {
  if (cell >= 0) functions_->call<kov::kov_get_cell_cols>(kov_, cell, &start_col, &col_span);
}

uint8_t OCRResultFromKOV::read_rank(int32_t blob, int32_t rank, TextBuffer& buffer) const {
  buffer.fill(0);
  functions_->call<kov::kov_get_blob_solution>(kov_, blob, buffer.data());
  // Rank 0 is the library's chosen solution, which comes without a confidence;
  // get_distance_to_model fetches one separately.
  if (rank == 0) {
    buffer.back() = 0;
    return 0;
  }
  const std::u16string solution = text_in(buffer);
  const auto b = static_cast<uint16_t>(blob);
  uint8_t confidence = 0;
  bool repeated = false;
  // Higher ranks are the alternatives with the solution left out. With solution B and alternatives
  // A, B, C, rank 1 meets only A and reads index 0; rank 2 meets B at index 1 and reads index 2,
  // which is C.
  for (int32_t i = 0; i < rank && !repeated; ++i) {
    confidence = 0;
    functions_->call<kov::kov_read_alternative>(kov_, b, static_cast<uint16_t>(i), buffer.data(), &confidence);
    repeated = text_in(buffer) == solution;
  }
  // Reset so that a confidence from the search loop is not returned if the last call writes none.
  confidence = 0;
  functions_->call<kov::kov_read_alternative>(kov_, b, static_cast<uint16_t>(repeated ? rank : rank - 1),
                                              buffer.data(), &confidence);
  buffer.back() = 0;
  return confidence;
}

std::u16string OCRResultFromKOV::variant_of(const TextBuffer& buffer, int32_t variant) const {
  std::u16string text(buffer.data());
  const bool uniform = std::all_of(text.begin(), text.end(), [&](char16_t c) { return c == text.front(); });
  // Only a text of one repeated unit has variants. A mixed text is returned as read, except that
  // each unit 1 becomes the letter l.
  if (text.size() >= 2 && !uniform) {
    std::replace(text.begin(), text.end(), char16_t{1}, char16_t{0x6C});
    return text;
  }
  const char16_t first = text.empty() ? char16_t{0} : text.front();
  const auto it = variants_ != nullptr ? variants_->find(first) : KOVVariantTable::const_iterator{};
  // The null test must stay first: without a table the iterator is only a default one and must not
  // be compared.
  if (variants_ == nullptr || it == variants_->end() || variant >= static_cast<int32_t>(it->second.size())) {
    return text;
  }
  const std::u16string& v = it->second[variant];
  // The variant is repeated to the text's length: "00" with variant 1 of the key 0 becomes "OO".
  if (text.size() >= 2 && !v.empty()) return std::u16string(text.size(), v.front());
  return v;
}

// Follows the same cases as variant_of, so that each number below the count has a text there; the
// two must be changed together.
int32_t OCRResultFromKOV::get_nb_variants(int32_t blob, int32_t rank) const {
  TextBuffer own{};
  read_rank(blob, rank, own);
  std::u16string text(own.data());
  const bool uniform = std::all_of(text.begin(), text.end(), [&](char16_t c) { return c == text.front(); });
  if (text.size() >= 2 && !uniform) return 1;
  const char16_t first = text.empty() ? char16_t{0} : text.front();
  if (variants_ == nullptr) return 1;
  const auto it = variants_->find(first);
  if (it == variants_->end()) return 1;
  // The limit of 4 matches the two variant bits of a packed id; an empty list still counts as one
  // reading.
  return static_cast<int32_t>(std::clamp<std::size_t>(it->second.size(), 1, 4));
}

int32_t OCRResultFromKOV::get_next_alternate_blob(int32_t id) const {
  if (id < 0) return -1;
  const int32_t b = library_blob(id), k = rank_of(id), j = variant_number(id);
  // All variants of a rank come before the next rank. If blob 5 reads "0" and its table entry has
  // four variants, the ids run 320, 321, 322, 323, then 324 for rank 1 if the library reports at
  // least two alternatives.
  if (j + 1 < get_nb_variants(b, k)) return pack(b, k, j + 1);
  const int32_t n = std::min(functions_->call<kov::kov_read_nbr_alternatives>(kov_, static_cast<uint16_t>(b)),
                             int32_t{kMaxRanks});
  return k + 1 < n ? pack(b, k + 1, 0) : -1;
}

const std::u16string& OCRResultFromKOV::get_blob_value(int32_t blob) const {
  const auto found = values_.find(blob);
  if (found != values_.end()) return *found->second;
  // The cache holds the string by shared pointer, so the reference handed out stays valid when
  // later lookups add entries. A negative id gets an empty text.
  auto value = std::make_shared<std::u16string>();
  values_.emplace(blob, value);
  if (blob >= 0) {
    read_rank(library_blob(blob), rank_of(blob), text_);
    *value = variant_of(text_, variant_number(blob));
  }
  return *value;
}

double OCRResultFromKOV::get_distance_to_model(int32_t blob) const {
  if (blob < 0) return 0.0;
  const int32_t b = library_blob(blob), k = rank_of(blob);
  // The variant plays no part here, so all variants of one rank have the same distance.
  if (k == 0) {
    uint8_t confidence = 0;
    // The solution borrows the confidence of the library's alternative 0; the text written along
    // with it is not used.
    functions_->call<kov::kov_read_alternative>(kov_, static_cast<uint16_t>(b), uint16_t{0}, text_.data(),
                                                &confidence);
    text_.back() = 0;
    return confidence;
  }
  const int confidence = read_rank(b, k, text_);
  // Adding one puts a lower rank behind a solution of equal confidence: 12 against 12 becomes 13
  // against 12. The cap keeps 255 at 255.
  return std::min(confidence + 1, 255);
}

template <std::size_t K>
Box OCRResultFromKOV::box_of(int32_t id) const {
  int32_t box[4] = {0, 0, 0, 0};
  if (id >= 0) functions_->call<K>(kov_, id, box);
  // Box takes the two upper bounds first, while the library writes lower and upper in pairs: {10,
  // 30, 5, 25} becomes Box{30, 25, 10, 5}. A negative id gives an all-zero box.
  return Box{static_cast<double>(box[1]), static_cast<double>(box[3]), static_cast<double>(box[0]),
             static_cast<double>(box[2])};
}

Box OCRResultFromKOV::get_blob_box(int32_t blob) const {
  return box_of<kov::kov_get_blob_coordinates>(blob < 0 ? -1 : library_blob(blob));
}
Box OCRResultFromKOV::get_word_box(int32_t word) const { return box_of<kov::kov_get_word_coordinates>(word); }
Box OCRResultFromKOV::get_spare_box(int32_t) const { throw kNotImplemented; }
Box OCRResultFromKOV::get_row_box(int32_t) const { throw kNotImplemented; }
Box OCRResultFromKOV::get_cell_box(int32_t cell) const { return box_of<kov::kov_get_cell_coordinates>(cell); }
Box OCRResultFromKOV::get_line_box(int32_t line) const { return box_of<kov::kov_get_line_coordinates>(line); }
Box OCRResultFromKOV::get_zone_box(int32_t zone) const { return box_of<kov::kov_get_zone_coordinates>(zone); }

Box OCRResultFromKOV::get_page_box(int32_t) const {
  int32_t first = 0, second = 0;
  functions_->call<kov::kov_get_page_size>(kov_, &first, &second);
  // The library's second number goes into the first field, and both lower bounds are 0.
  return Box{static_cast<double>(second), static_cast<double>(first), 0.0, 0.0};
}

int32_t OCRResultFromKOV::get_blob_nb_pixels(int32_t blob) const {
  const Box box = get_blob_box(blob);
  // This is the area of the box, not a count of dark pixels: a box of 20 by 30 gives 600.
  return static_cast<int32_t>((box.y_max - box.y_min) * (box.x_max - box.x_min));
}

// The style is asked of the library blob, so all ranks and variants of a blob share it; a negative
// id gives false.
#define ASIAN_KOV_STYLE(operation, entry)                                  \
  bool OCRResultFromKOV::operation(int32_t blob) const {                   \
    return blob >= 0 && functions_->call<kov::entry>(kov_, library_blob(blob)) != 0; \
  }
ASIAN_KOV_STYLE(is_blob_bold, kov_get_blob_bold)
ASIAN_KOV_STYLE(is_blob_italic, kov_get_blob_italic)
ASIAN_KOV_STYLE(is_blob_subscript, kov_get_blob_subscript)
ASIAN_KOV_STYLE(is_blob_superscript, kov_get_blob_supscript)
ASIAN_KOV_STYLE(is_blob_underlined, kov_get_blob_underline)
ASIAN_KOV_STYLE(is_blob_dropcap, kov_get_blob_dropcap)
#undef ASIAN_KOV_STYLE

int32_t OCRResultFromKOV::get_blob_font_code(int32_t) const { throw kNotImplemented; }

int32_t OCRResultFromKOV::get_page_aux_int() const {
  int32_t orientation = 0;
  functions_->call<kov::kov_get_orientation>(kov_, &orientation);
  return orientation;
}

void OCRResultFromKOV::build_rows() {
  int32_t guard = 0;
  for (int32_t z = get_first_table(get_first_page()); z >= 0; z = get_next_table(z)) {
    int32_t n = 0;
    functions_->call<kov::kov_get_table_nrows>(kov_, z, &n);
    int32_t previous = -1;
    // Numbering runs on across tables: tables of 2 and 3 rows get ids 0 to 1 and 2 to 4, each
    // chain ending in -1. The cap of 1048576 covers all tables together, and a table reached after
    // it has no first row.
    for (int32_t i = 0; i < n && rows_.size() < (1u << 20); ++i) {
      const auto id = static_cast<int32_t>(rows_.size());
      rows_.push_back(KOVRow{z, -1, i, true});
      if (i == 0) {
        first_rows_[z] = id;
      } else {
        rows_[previous].next = id;
      }
      previous = id;
    }
    if (++guard > 1000000) break;
  }
}

void fill_kov_variant_table(KOVVariantTable& table) {
  table.clear();
  const auto add_variants = [&](char16_t key, const std::u16string& units) {
    std::vector<std::u16string> variants;
    // Each unit becomes its own one-unit variant, in the order written. In the lists below the key
    // stands first, so variant 0 keeps the library's reading, and none exceeds the four variants
    // an id can hold.
    for (const char16_t c : units) variants.emplace_back(1, c);
    table[key] = std::move(variants);
  };
  add_variants(u'0', u"0Oo\u00B0");
  add_variants(u'\'', u"',\uFF0C\uFF07");
  add_variants(u',', u",\uFF0C");
  add_variants(u':', u":\uFF1A");
  add_variants(u';', u";\uFF1B");
  add_variants(u'(', u"(\uFF08");
  add_variants(u')', u")\uFF09");
}

double get_global_proba_of_value(const SingleBlobResult& result, const std::u16string& value) {
  for (int32_t a = result.get_first_alternative(); a >= 0; a = result.get_next_alternative(a)) {
    // The first alternative with exactly this text wins. The 0.0 for an absent text cannot be told
    // from a real probability of zero.
    if (result.get_alternative_value(a) == value) return result.get_alternative_global_proba(a);
  }
  return 0.0;
}

}  // namespace ocr
