// ocr::DespeckledImage and ocr::LineRemovalImage: bilevel pages cleaned in
// place by the preprocessing library.
#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/preprocessing/preprocessing_images.h"

namespace ocr {

namespace internal {

int32_t rule_min_length(int32_t resolution) {
  const int64_t length = 3 * static_cast<int64_t>(resolution);
  return static_cast<int32_t>(std::clamp<int64_t>(length, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t rule_max_thickness(int32_t resolution) { return std::max(resolution / 5, 8); }

}  // namespace internal

namespace {

void write_field(void* state, std::size_t offset, int32_t value) {
  std::memcpy(static_cast<unsigned char*>(state) + offset, &value, sizeof(value));
}

}  // namespace

DespeckledImage::DespeckledImage(const common::Image& source, const common::PreproFunctions* functions,
                                 int32_t speck_size, int32_t mode)
    : common::BasicImage(source) {
  using common::PreproFunctions;
  if (get_type() != common::kBilevelImage) throw "DespeckledImage: the source image is not bilevel";
  if (mode != 0) {
    const auto despeckle = common::require_prepro_entry(functions, &PreproFunctions::despeckl_c_mem, "despeckl_c_mem");
    if (get_data() != nullptr) despeckle(get_data(), get_height(), get_width(), get_bytes_per_row(), speck_size, mode);
  } else {
    const auto despeckle = common::require_prepro_entry(functions, &PreproFunctions::despeckl_mem, "despeckl_mem");
    if (get_data() != nullptr) despeckle(get_data(), get_height(), get_width(), get_bytes_per_row(), speck_size);
  }
}

DespeckledImage::~DespeckledImage() = default;

LineRemovalImage::LineRemovalImage(const common::Image& source, const common::PreproFunctions* functions,
                                   bool remove_horizontal, bool remove_vertical, int32_t resolution)
    : common::BasicImage(source) {
  using common::PreproFunctions;
  const auto init = common::require_prepro_entry(functions, &PreproFunctions::lrm_init_mem, "lrm_init_mem");
  const auto exit = common::require_prepro_entry(functions, &PreproFunctions::lrm_exit, "lrm_exit");
  decltype(PreproFunctions::lrm_do_horz) horizontal = nullptr;
  decltype(PreproFunctions::lrm_do_vert) vertical = nullptr;
  if (remove_horizontal) horizontal = common::require_prepro_entry(functions, &PreproFunctions::lrm_do_horz, "lrm_do_horz");
  if (remove_vertical) vertical = common::require_prepro_entry(functions, &PreproFunctions::lrm_do_vert, "lrm_do_vert");
  if (get_type() != common::kBilevelImage) throw "LineRemovalImage: the source image is not bilevel";
  if (get_height() > kMaxSide || get_width() > kMaxSide || get_bytes_per_row() > kMaxSide) {
    throw "LineRemovalImage: the image is too large for line removal (at most 65535 rows, columns and bytes per row)";
  }
  if (get_data() == nullptr) return;

  void* state = init(get_data(), static_cast<uint16_t>(get_height()), static_cast<uint16_t>(get_width()),
                     static_cast<uint16_t>(get_bytes_per_row()));
  if (state == nullptr) throw "Allocation problem in LineRemovalImage class";
  const int32_t length = internal::rule_min_length(resolution);
  const int32_t thickness = internal::rule_max_thickness(resolution);
  if (horizontal != nullptr) {
    write_field(state, PREPRO_LRM_HORZ_MIN_LENGTH_OFFSET, length);
    write_field(state, PREPRO_LRM_HORZ_MAX_THICKNESS_OFFSET, thickness);
    if (horizontal(state, thickness) != 0) {
      exit(state);
      throw "An error occurs during horizontal lines removal";
    }
  }
  if (vertical != nullptr) {
    write_field(state, PREPRO_LRM_VERT_MIN_LENGTH_OFFSET, length);
    write_field(state, PREPRO_LRM_VERT_MAX_THICKNESS_OFFSET, thickness);
    if (vertical(state, thickness) != 0) {
      exit(state);
      throw "An error occurs during vertical lines removal";
    }
  }
  exit(state);
}

LineRemovalImage::~LineRemovalImage() = default;

}  // namespace ocr
