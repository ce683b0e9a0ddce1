// Single-character results.
#include "engine/single_char_result.h"

#include <algorithm>
#include <cmath>

#include "foundation/gabor/gabor_kernel.h"

namespace ocr {

namespace {

const Box kZeroBox{};
constexpr const char* kNotImplemented = "not implemented";

}  // namespace

// ---- BasicSingleCharResult as a SingleBlobResult ----

int32_t BasicSingleCharResult::get_first_alternative() const { return candidates.empty() ? -1 : 0; }
int32_t BasicSingleCharResult::get_next_alternative(const int32_t& id) const {
  return id >= 0 && id + 1 < static_cast<int64_t>(candidates.size()) ? id + 1 : -1;
}
Box BasicSingleCharResult::get_alternative_box(const int32_t&) const { return kZeroBox; }
const std::u16string& BasicSingleCharResult::get_alternative_value(const int32_t& id) const {
  return candidates.at(id).value;
}
int BasicSingleCharResult::get_alternative_point_size(const int32_t&) const { return 10; }
double BasicSingleCharResult::get_alternative_global_proba(const int32_t&) const { throw kNotImplemented; }
double BasicSingleCharResult::get_alternative_local_proba(const int32_t& id) const {
  return candidates.at(id).distance;
}
bool BasicSingleCharResult::alternative_flag_1(const int32_t&) const { return false; }
bool BasicSingleCharResult::alternative_flag_2(const int32_t&) const { return false; }
bool BasicSingleCharResult::alternative_flag_3(const int32_t&) const { return false; }
bool BasicSingleCharResult::alternative_flag_4(const int32_t&) const { return false; }
bool BasicSingleCharResult::alternative_flag_5(const int32_t&) const { return false; }
bool BasicSingleCharResult::alternative_flag_6(const int32_t&) const { return false; }
bool BasicSingleCharResult::is_alternative_rotated(const int32_t& id) const {
  return candidates.at(id).is_rotated;
}
int BasicSingleCharResult::get_alternative_font_code(const int32_t&) const { return 5; }
double BasicSingleCharResult::get_best_proba() const {
  if (candidates.empty()) return 0.0;
  throw "get_best_proba() not implemented in class BasicSingleCharResult";
}
std::string BasicSingleCharResult::get_class_name() const { return "BasicSingleCharResult"; }

// ---- BasicSingleCharResult as a one-character OCRResult ----

int32_t BasicSingleCharResult::get_first_page() const { return 0; }
int32_t BasicSingleCharResult::get_next_page(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_text_zone(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_next_text_zone(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_graphic_zone(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_next_graphic_zone(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_table(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_table(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_zone(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_next_zone(int32_t) const { return -1; }
OCRResult::ZoneTypeEnum BasicSingleCharResult::get_zone_type(int32_t) const { return ZONE_TEXT; }
int32_t BasicSingleCharResult::get_first_row(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_row(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_cell(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_cell(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_spare_link(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_row_first_line(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_cell_first_line(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_line(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_page_first_line(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_next_line(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_line_in_parent(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_line_in_row(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_line_in_page(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_alternate_blob(int32_t blob) const {
  return get_next_alternative(blob);
}
int32_t BasicSingleCharResult::get_next_alternate_word(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_next_alternate_line(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_word(int32_t) const { return 0; }
int32_t BasicSingleCharResult::get_next_word(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_first_blob(int32_t) const { return candidates.empty() ? -1 : 0; }
void BasicSingleCharResult::get_cell_rows(int32_t, int32_t& start_row, int32_t& row_span) const {
  start_row = 0;
  row_span = 1;
}
void BasicSingleCharResult::get_cell_columns(int32_t, int32_t& start_col, int32_t& col_span) const {
  start_col = 0;
  col_span = 1;
}
int32_t BasicSingleCharResult::get_next_blob(int32_t) const { return -1; }
int32_t BasicSingleCharResult::get_original_blob(int32_t) const { return 0; }
Box BasicSingleCharResult::get_blob_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_word_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_spare_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_row_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_cell_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_line_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_zone_box(int32_t) const { return kZeroBox; }
Box BasicSingleCharResult::get_page_box(int32_t) const { return kZeroBox; }
const std::u16string& BasicSingleCharResult::get_blob_value(int32_t blob) const {
  return candidates.at(blob).value;
}
int32_t BasicSingleCharResult::get_blob_point_size(int32_t) const { return 10; }
int32_t BasicSingleCharResult::get_blob_aux_size(int32_t) const { return 100; }
int32_t BasicSingleCharResult::get_blob_nb_pixels(int32_t) const { return 0; }
double BasicSingleCharResult::get_blob_local_proba(int32_t) const { throw kNotImplemented; }
double BasicSingleCharResult::get_word_local_proba(int32_t) const { return 1.0; }
double BasicSingleCharResult::get_line_local_proba(int32_t) const { return 1.0; }
double BasicSingleCharResult::get_blob_global_proba(int32_t blob) const {
  return get_alternative_global_proba(blob);
}
double BasicSingleCharResult::get_word_global_proba(int32_t) const { return 1.0; }
double BasicSingleCharResult::get_line_proba(int32_t) const { return 1.0; }
double BasicSingleCharResult::get_distance_to_model(int32_t blob) const {
  return get_alternative_local_proba(blob);
}
bool BasicSingleCharResult::is_blob_bold(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_italic(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_subscript(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_superscript(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_underlined(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_dropcap(int32_t) const { return false; }
bool BasicSingleCharResult::is_word_flagged(int32_t) const { return false; }
bool BasicSingleCharResult::is_blob_rotated(int32_t blob) const { return candidates.at(blob).is_rotated; }
bool BasicSingleCharResult::is_blob_side_to_side_half_width(int32_t) const { return false; }
int32_t BasicSingleCharResult::get_blob_font_code(int32_t) const { return 5; }
int32_t BasicSingleCharResult::get_text_direction(int32_t) const { return kHorizontalText; }
int32_t BasicSingleCharResult::get_blob_direction_code(int32_t) const { return 2; }
bool BasicSingleCharResult::is_blob_aux_flag(int32_t) const { return false; }
bool BasicSingleCharResult::get_last_character_terminates_a_word(int32_t) const { return false; }
int32_t BasicSingleCharResult::get_page_aux_int() const { return 0; }
void BasicSingleCharResult::do_nothing() {}
std::string BasicSingleCharResult::get_text_property_1(int32_t) const { return std::string(); }
std::string BasicSingleCharResult::get_text_property_2(int32_t) const { return std::string(); }
std::string BasicSingleCharResult::get_text_property_3(int32_t) const { return std::string(); }
int32_t BasicSingleCharResult::get_nb_zones() const { return 0; }

// ---- FeatureBasedSingleCharResult ----

double FeatureBasedSingleCharResult::get_alternative_global_proba(const int32_t& id) const {
  return common::fast_exp(-0.01 * get_alternative_local_proba(id) / static_cast<double>(nb_dims_));
}
double FeatureBasedSingleCharResult::get_alternative_local_proba(const int32_t& id) const {
  return std::sqrt(candidates.at(id).distance) * 0.1;
}
double FeatureBasedSingleCharResult::get_best_proba() const {
  if (candidates.empty()) return 0.0;
  double smallest = candidates.front().distance;
  for (const CharacterCandidate& c : candidates) smallest = std::min(smallest, c.distance);
  return common::fast_exp(-0.01 * smallest / static_cast<double>(nb_dims_));
}
std::string FeatureBasedSingleCharResult::get_class_name() const { return kClassName; }
double FeatureBasedSingleCharResult::get_blob_local_proba(int32_t blob) const {
  return get_alternative_global_proba(blob);
}

// ---- FittedSingleBlobResult2 ----

FittedSingleBlobResult2::FittedSingleBlobResult2(const LogisticFunction* best_fit,
                                                 const LogisticFunction* decay)
    : best_fit_(best_fit), decay_(decay) {}

void FittedSingleBlobResult2::set_fit_source(const SingleBlobResult* source) {
  source_ = source;
  fitted_.clear();
  best_proba_ = 0.0;
  if (source_ == nullptr) return;
  const int32_t first = source_->get_first_alternative();
  if (first < 0) return;
  const double d0 = source_->get_alternative_local_proba(first);
  const double p0 = logistic_of(*best_fit_, d0);
  double best = 0.0;
  for (int32_t id = first; id >= 0; id = source_->get_next_alternative(id)) {
    const double diff = source_->get_alternative_local_proba(id) - d0;
    const double factor = diff == 0.0 ? 1.0 : scaled_exponential_of(*decay_, diff);
    const double p = factor * p0;
    best = std::max(best, p);
    fitted_[id] = p;
  }
  best_proba_ = best;
}

const SingleBlobResult& FittedSingleBlobResult2::source() const {
  if (source_ == nullptr) throw "FittedSingleBlobResult2 has no source to answer from";
  return *source_;
}

int32_t FittedSingleBlobResult2::get_first_alternative() const { return source().get_first_alternative(); }
int32_t FittedSingleBlobResult2::get_next_alternative(const int32_t& id) const {
  return source().get_next_alternative(id);
}
Box FittedSingleBlobResult2::get_alternative_box(const int32_t& id) const {
  return source().get_alternative_box(id);
}
const std::u16string& FittedSingleBlobResult2::get_alternative_value(const int32_t& id) const {
  return source().get_alternative_value(id);
}
int FittedSingleBlobResult2::get_alternative_point_size(const int32_t& id) const {
  return source().get_alternative_point_size(id);
}
double FittedSingleBlobResult2::get_alternative_global_proba(const int32_t& id) const {
  const auto found = fitted_.find(id);
  return found == fitted_.end() ? 0.0 : found->second;
}
double FittedSingleBlobResult2::get_alternative_local_proba(const int32_t& id) const {
  return source().get_alternative_local_proba(id);
}
bool FittedSingleBlobResult2::alternative_flag_1(const int32_t& id) const { return source().alternative_flag_1(id); }
bool FittedSingleBlobResult2::alternative_flag_2(const int32_t& id) const { return source().alternative_flag_2(id); }
bool FittedSingleBlobResult2::alternative_flag_3(const int32_t& id) const { return source().alternative_flag_3(id); }
bool FittedSingleBlobResult2::alternative_flag_4(const int32_t& id) const { return source().alternative_flag_4(id); }
bool FittedSingleBlobResult2::alternative_flag_5(const int32_t& id) const { return source().alternative_flag_5(id); }
bool FittedSingleBlobResult2::alternative_flag_6(const int32_t& id) const { return source().alternative_flag_6(id); }
bool FittedSingleBlobResult2::is_alternative_rotated(const int32_t& id) const {
  return source().is_alternative_rotated(id);
}
int FittedSingleBlobResult2::get_alternative_font_code(const int32_t& id) const {
  return source().get_alternative_font_code(id);
}
double FittedSingleBlobResult2::get_best_proba() const { return best_proba_; }
std::string FittedSingleBlobResult2::get_class_name() const { return "FittedSingleBlobResult2"; }

}  // namespace ocr
