// ocr::BinarizedImage and the row callback through which the preprocessing
// library reads a source page.
#include <cstring>

#include "foundation/preprocessing/preprocessing_images.h"

namespace ocr {

namespace internal {

int read_source_row(void* context, int next, unsigned char* buffer) {
  auto* rows = static_cast<RowContext*>(context);
  if (rows == nullptr || rows->source == nullptr || buffer == nullptr) return -1;
  const common::Image& source = *rows->source;
  const int32_t height = source.get_height(), width = source.get_width();
  if (next == 0) {
    rows->row = 0;
  } else if (rows->row < height) {
    ++rows->row;
  }
  const int32_t y = rows->row;
  if (y < 0 || y >= height || width < 0) return -1;
  switch (source.get_type()) {
    case common::kBilevelImage:
      for (int32_t x = 0; x < width; ++x) buffer[x] = source.get_pixel(x, y) != 0 ? 0 : 255;
      return 0;
    case common::kGreyImage:
    case common::kColourImage: {
      const uint8_t* row = source.get_row(y);
      if (row == nullptr) return -1;
      const size_t channels = source.get_type() == common::kColourImage ? 3 : 1;
      std::memcpy(buffer, row, static_cast<size_t>(width) * channels);
      return 0;
    }
    default:
      return -1;
  }
}

}  // namespace internal

namespace {

bool binarisable(int32_t type) {
  return type == common::kBilevelImage || type == common::kGreyImage || type == common::kColourImage;
}

}  // namespace

BinarizedImage::BinarizedImage(const common::Image& source, const common::PreproFunctions* functions,
                               uint8_t contrast, uint8_t threshold, uint8_t smoothing)
    : common::BasicImage(source.get_height(), source.get_width(), common::kBilevelImage, 300, 300) {
  using common::PreproFunctions;
  using common::require_prepro_entry;
  const auto setup = require_prepro_entry(functions, &PreproFunctions::bi_setup, "bi_setup");
  const auto set_thresh = require_prepro_entry(functions, &PreproFunctions::bi_set_thresh, "bi_set_thresh");
  const auto set_smooth = require_prepro_entry(functions, &PreproFunctions::bi_set_smooth, "bi_set_smooth");
  const auto set_contrast = require_prepro_entry(functions, &PreproFunctions::bi_set_contrast, "bi_set_contrast");
  const auto run = require_prepro_entry(functions, &PreproFunctions::bi_gradl_do, "bi_gradl_do");
  const auto upset = require_prepro_entry(functions, &PreproFunctions::bi_upset, "bi_upset");
  if (!binarisable(source.get_type())) throw "BinarizedImage: the source image has no bilevel, grey or colour pixels";
  if (get_height() == 0 || get_width() == 0) return;

  void* handle = setup(internal::read_source_row);
  if (handle == nullptr) throw "BinarizedImage: the preprocessing library could not start a binarisation";
  set_thresh(handle, threshold);
  set_smooth(handle, smoothing);
  set_contrast(handle, contrast);
  internal::RowContext rows{&source, 0};
  const int channels = source.get_type() == common::kColourImage ? 3 : 1;
  run(handle, &rows, channels, get_width(), 0, get_width(), 0, get_height(), get_data());
  upset(handle);
}

BinarizedImage::~BinarizedImage() = default;

}  // namespace ocr
