// PNG files through LodePNG: the only file that includes LodePNG's header.
//
// The packaged LodePNG is built with its own allocators (C's malloc and
// free), so its buffers cannot come from the memory hooks: every buffer it
// hands back is copied at once into a hooked image buffer (or written out)
// and released with free(). The file itself is read and written here,
// through the platform's file access, rather than by LodePNG's loaders.
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/imageio/file_access.h"
#include "foundation/imageio/image_files.h"

namespace common {
namespace {

class PngState {
 public:
  PngState() { lodepng_state_init(&state_); }
  ~PngState() { lodepng_state_cleanup(&state_); }
  PngState(const PngState&) = delete;
  PngState& operator=(const PngState&) = delete;
  LodePNGState* get() { return &state_; }

 private:
  LodePNGState state_;
};

struct CFree {
  void operator()(unsigned char* block) const { std::free(block); }
};
using CodecBuffer = std::unique_ptr<unsigned char, CFree>;

struct PngOutput {
  LodePNGColorType colour;
  int32_t type;
  int channels;       // decoded bytes a pixel
  int kept_channels;  // bytes a pixel kept in the image
};

PngOutput output_for(unsigned colour_type, const std::string& name) {
  switch (colour_type) {
    case LCT_GREY:
    case LCT_PALETTE:
      return {LCT_GREY, kGreyImage, 1, 1};
    case LCT_RGB:
      return {LCT_RGB, kColourImage, 3, 3};
    case LCT_GREY_ALPHA:
      return {LCT_GREY_ALPHA, kGreyImage, 2, 1};
    case LCT_RGBA:
      return {LCT_RGBA, kColourImage, 4, 3};
    default:
      throw std::string(name + " : PNG file seems to be corrupted (wrong color type code)");
  }
}

std::vector<uint8_t> load_or_empty(const std::string& name) {
  try {
    return internal::read_whole_file(name, name);
  } catch (const std::string&) {
    return std::vector<uint8_t>();
  }
}

// Copies the decoded pixels into the image rows, dropping alpha bytes.
void copy_pixels(const unsigned char* decoded, const PngOutput& output, BasicImage& target) {
  const int32_t width = target.get_width();
  for (int32_t y = 0; y < target.get_height(); ++y) {
    const unsigned char* source =
        decoded + static_cast<int64_t>(y) * width * output.channels;
    uint8_t* row = target.get_row(y);
    if (output.channels == output.kept_channels) {
      std::memcpy(row, source, static_cast<size_t>(width) * output.channels);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      std::memcpy(row + x * output.kept_channels, source + x * output.channels,
                  static_cast<size_t>(output.kept_channels));
    }
  }
}

// Refuses a header whose image cannot be an image here, or cannot come out
// of a file this size: deflate expands at most 1032 times, so a real file
// holds at least 1 / 1032 of its pixel data. Every product is checked
// before it is formed, and the decoder is refused before it commits memory.
void check_claimed_size(unsigned width, unsigned height, const PngOutput& output,
                        const LodePNGColorMode& stored, size_t file_size,
                        const std::string& name) {
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr uint64_t kDeflateRatio = 1032;
  const std::string too_large = name + " : PNG image is too large";
  if (width > kMax || height > kMax) throw too_large;
  const uint64_t pixels = static_cast<uint64_t>(width) * height;  // below 2^62
  if (pixels > kMax || pixels * static_cast<uint64_t>(output.channels) > kMax) throw too_large;
  const uint64_t stored_bits = pixels * lodepng_get_bpp(&stored);  // below 2^31 x 64
  if (stored_bits / 8 > kDeflateRatio * static_cast<uint64_t>(file_size)) {
    throw std::string(name + " : PNG file seems to be corrupted (its data can not hold a " +
                      std::to_string(width) + " x " + std::to_string(height) + " image)");
  }
}

int32_t pixels_per_metre_to_dpi(unsigned per_metre) {
  return static_cast<int32_t>((per_metre + 39.370078) / 39.370078);
}

}  // namespace

void read_png(BasicImage& target, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  const int32_t old_x_resolution = target.get_x_resolution();
  const int32_t old_y_resolution = target.get_y_resolution();
  target.release_data();
  const std::vector<uint8_t> file = load_or_empty(name);

  PngState state;
  unsigned width = 0;
  unsigned height = 0;
  if (lodepng_inspect(&width, &height, state.get(), file.data(), file.size()) != 0) {
    throw std::string(name + " : PNG file seems to be corrupted.");
  }
  const PngOutput output = output_for(state.get()->info_png.color.colortype, name);
  const unsigned bit_depth = state.get()->info_png.color.bitdepth;
  check_claimed_size(width, height, output, state.get()->info_png.color, file.size(), name);
  state.get()->info_raw.colortype = output.colour;
  state.get()->info_raw.bitdepth = 8;

  unsigned char* raw = nullptr;
  const unsigned error =
      lodepng_decode(&raw, &width, &height, state.get(), file.data(), file.size());
  CodecBuffer decoded(raw);
  if (error != 0) throw lodepng_error_text(error);

  const LodePNGInfo& info = state.get()->info_png;
  int32_t x_resolution = old_x_resolution;
  int32_t y_resolution = old_y_resolution;
  if (info.phys_defined != 0 && info.phys_unit == 1) {
    x_resolution = pixels_per_metre_to_dpi(info.phys_x);
    y_resolution = pixels_per_metre_to_dpi(info.phys_y);
  }
  target.reset(static_cast<int32_t>(height), static_cast<int32_t>(width), output.type,
               x_resolution, y_resolution);
  copy_pixels(decoded.get(), output, target);
  if (bit_depth == 1 && output.type == kGreyImage) target.binarize(128);
}

void write_png(const BasicImage& image, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  BasicImage grey;
  const BasicImage* source = &image;
  LodePNGColorType colour = LCT_GREY;
  int channels = 1;
  switch (image.get_type()) {
    case kBilevelImage:
      grey.expand_bilevel_to_grey(image);
      source = &grey;
      break;
    case kGreyImage:
      break;
    case kColourImage:
      colour = LCT_RGB;
      channels = 3;
      break;
    default:
      throw std::string("Unknown image type on image you want to save on " + name);
  }
  const int32_t width = source->get_width();
  const int32_t height = source->get_height();
  if (width <= 0 || height <= 0 || source->get_data() == nullptr) {
    throw std::string("Image: can not write an empty image as png " + name);
  }
  // Rows handed to the encoder are tightly packed, whatever the image's stride.
  const size_t row_bytes = static_cast<size_t>(width) * channels;
  std::vector<uint8_t> packed(row_bytes * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(packed.data() + row_bytes * y, source->get_row(y), row_bytes);
  }

  unsigned char* raw = nullptr;
  size_t size = 0;
  const unsigned error = lodepng_encode_memory(&raw, &size, packed.data(),
                                               static_cast<unsigned>(width),
                                               static_cast<unsigned>(height), colour, 8);
  CodecBuffer encoded(raw);
  if (error != 0) throw lodepng_error_text(error);
  internal::write_whole_file(name, encoded.get(), size,
                             "Image: write error on png image " + name);
}

}  // namespace common
