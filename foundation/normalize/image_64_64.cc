// The 64 x 64 character image: its fixed geometry, its refusals and its
// construction from a window of a larger image.
#include "foundation/normalize/image_64_64.h"

#include "foundation/normalize/window_resampling.h"

namespace common {
namespace {

constexpr int32_t kSide = Image64_64::kSide;
constexpr uint8_t kWhite = 255;

}  // namespace

Image64_64::Image64_64() try : BasicImage(kSide, kSide, kGreyImage, 300, 300) {
} catch (const char*) {
  throw "error while copy-constructing image, could not allocate enough memory";
}

Image64_64::Image64_64(const Image& source, double x_min, double x_max, double y_min,
                       double y_max)
    : Image64_64() {
  const int32_t type = source.get_type();
  if (type != kGreyImage && type != kBilevelImage) {
    throw "Image format not managed yet in 64 x 64 images";
  }
  // A grey image's buffer is read as it stands, up to its stride; another
  // kind of grey image is read as its compact copy would be.
  const internal::GreyRowEnd row_end = dynamic_cast<const BasicImage*>(&source) != nullptr
                                           ? internal::GreyRowEnd::kPixelsToStride
                                           : internal::GreyRowEnd::kWhiteAfterWidth;
  internal::resample_window(source, row_end, x_min, x_max, y_min, y_max, get_data());
}

Image64_64::~Image64_64() = default;

void Image64_64::Swap(Image&) { throw "can not swap BasicImage and Image64_64"; }

void Image64_64::binarize(uint8_t threshold) {
  uint8_t* pixels = get_data();
  for (int32_t k = 0; k < kSide * kSide; ++k) pixels[k] = pixels[k] < threshold ? 0 : kWhite;
}

void Image64_64::resize_as(const Image& model) {
  if (model.get_height() != kSide || model.get_width() != kSide ||
      model.get_type() != kGreyImage) {
    throw "can not resize Image64_64";
  }
}

void Image64_64::resize(int32_t a, int32_t b, int32_t type) {
  if (a != kSide || b != kSide || type != kGreyImage) throw "can not resize Image64_64";
}

void Image64_64::swap_contents(Image64_64& other) { BasicImage::Swap(other); }

}  // namespace common
