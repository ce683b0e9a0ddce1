// ocr::DeskewedImage: the page turned by the preprocessing library to
// remove its skew.
//
// Grey and colour pages are turned in place in one buffer that first holds
// the unturned pixels; when the turned page is smaller than the source in
// either direction, that buffer is made large enough for both and the turned
// page is then cut out of it, so the source pixels never overrun it.
#include <algorithm>
#include <cstring>

#include "foundation/preprocessing/preprocessing_images.h"

namespace ocr {

namespace {

constexpr int32_t kNoTurnSine = 0;
constexpr int32_t kNoTurnCosine = 65536;

void check_size(int32_t height, int32_t width) {
  if (height < 0 || width < 0) throw "DeskewedImage: the preprocessing library reported a negative page size";
}

}  // namespace

DeskewedImage::DeskewedImage(const common::Image& source, const common::PreproFunctions* functions)
    : common::BasicImage(source) {
  const int32_t type = get_type();
  if (type != common::kBilevelImage && type != common::kGreyImage && type != common::kColourImage) {
    throw "DeskewedImage: the source image has no bilevel, grey or colour pixels";
  }
  if (type == common::kBilevelImage) {
    deskew_bilevel(functions);
  } else {
    deskew_pixels(source, functions);
  }
  if (get_x_resolution() != 300 || get_y_resolution() != 300) {
    // Only an empty page gets here: turned pages are built at 300 dpi.
    reset(get_height(), get_width(), type, 300, 300);
  }
}

void DeskewedImage::deskew_bilevel(const common::PreproFunctions* functions) {
  using common::PreproFunctions;
  const auto measure = common::require_prepro_entry(functions, &PreproFunctions::skbitmap_mem, "skbitmap_mem");
  const auto turn = common::require_prepro_entry(functions, &PreproFunctions::skrotbmp_mem, "skrotbmp_mem");
  if (get_height() == 0 || get_width() == 0) return;
  // Outputs start as "no turn, same size", in case the library leaves them.
  int32_t a = kNoTurnSine, b = kNoTurnCosine, new_height = get_height(), new_width = get_width();
  measure(get_data(), get_height(), get_width(), get_bytes_per_row(), &a, &b, &new_height, &new_width);
  check_size(new_height, new_width);
  common::BasicImage turned(new_height, new_width, common::kBilevelImage, 300, 300);
  turn(a, b, get_data(), get_height(), get_width(), get_bytes_per_row(), turned.get_data(), new_height,
       new_width, turned.get_bytes_per_row(), 0);
  Swap(turned);
}

void DeskewedImage::deskew_pixels(const common::Image& source, const common::PreproFunctions* functions) {
  using common::PreproFunctions;
  const auto measure = common::require_prepro_entry(functions, &PreproFunctions::sk_color_mem, "sk_color_mem");
  const auto size = common::require_prepro_entry(functions, &PreproFunctions::skrotdim, "skrotdim");
  const auto turn = common::require_prepro_entry(functions, &PreproFunctions::skrotimg_bg_mem, "skrotimg_bg_mem");
  const int32_t height = get_height(), width = get_width(), type = get_type();
  if (height == 0 || width == 0) return;
  const int channels = type == common::kColourImage ? 3 : 1;
  internal::RowContext rows{&source, 0};
  int32_t p = kNoTurnSine, q = kNoTurnCosine;
  measure(internal::read_source_row, &rows, channels, height, width, &p, &q);
  int32_t new_height = height, new_width = width;
  size(p, q, height, width, &new_height, &new_width);
  check_size(new_height, new_width);

  common::BasicImage work(std::max(new_height, height), std::max(new_width, width), type, 300, 300);
  std::memcpy(work.get_data(), get_data(), static_cast<size_t>(get_bytes_per_row()) * height);
  static const unsigned char kWhite[3] = {255, 255, 255};
  turn(p, q, channels, work.get_data(), height, width, kWhite, new_height, new_width, 0);
  if (work.get_height() == new_height && work.get_width() == new_width) {
    Swap(work);
    return;
  }
  common::BasicImage turned(new_height, new_width, type, 300, 300);
  if (turned.get_data() != nullptr) {
    std::memcpy(turned.get_data(), work.get_data(), static_cast<size_t>(turned.get_buffer_size()));
  }
  Swap(turned);
}

DeskewedImage::~DeskewedImage() = default;

}  // namespace ocr
