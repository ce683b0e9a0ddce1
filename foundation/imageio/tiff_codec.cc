// TIFF files through libtiff: the only file that includes libtiff's header.
//
// Reading takes one of two paths. A 1-bit, one-sample file in white-is-zero
// or black-is-zero form is decoded a row at a time, turned to 1 = black, and
// laid out in 32-bit padded rows with the bits past the last column cleared.
// Every other file goes through libtiff's RGBA reader, a band of rows at a
// time, and becomes a colour image; so grey, palette and colour files of
// every layout libtiff decodes are read. Either way the image grows with the
// rows decoded, so a small file claiming a huge image fails cheaply.
// libtiff already hands strips over in most-significant-bit-first order
// whatever the file's FillOrder, so no bit reversal is done here.
//
// Writing produces one uncompressed strip. libtiff's messages are kept per
// open file (no process-wide handler is touched) and never printed.
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "foundation/core/memory_hooks.h"
#include "foundation/image/bit_rows.h"
#include "foundation/imageio/file_access.h"
#include "foundation/imageio/image_files.h"

namespace common {
namespace {

// Swallows libtiff's messages for one open file.
int ignore_tiff_message(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  void operator()(TIFF* tiff) const {
    if (tiff != nullptr) TIFFClose(tiff);
  }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct HookedFree {
  void operator()(void* block) const { hooked_free(block); }
};
template <typename T>
using HookedArray = std::unique_ptr<T[], HookedFree>;

// max_allocation bounds every single allocation libtiff makes for the file
// (0: no bound), so its own buffers cannot follow a header's claim either.
TiffHandle open_tiff(const std::string& path, const char* mode, int64_t max_allocation = 0) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return TiffHandle();
  TIFFOpenOptionsSetErrorHandlerExtR(options, ignore_tiff_message, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignore_tiff_message, nullptr);
  if (max_allocation > 0) {
    TIFFOpenOptionsSetMaxSingleMemAlloc(
        options, static_cast<tmsize_t>(std::min<int64_t>(
                     max_allocation, std::numeric_limits<tmsize_t>::max())));
  }
  TiffHandle tiff(TIFFOpenExt(path.c_str(), mode, options));
  TIFFOpenOptionsFree(options);
  return tiff;
}

struct TiffLayout {
  uint16_t bits_per_sample = 1;
  uint16_t samples_per_pixel = 1;
  uint16_t photometric = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x_resolution = 0;
  int32_t y_resolution = 0;
  int64_t file_size = 0;
};

void read_resolution(TIFF* tiff, TiffLayout& layout) {
  uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  float x = 0.0f;
  float y = 0.0f;
  // libtiff keeps both values under one "set" flag and answers 0 for the
  // absent one, so a zero counts as absent.
  const bool has_x = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) == 1 && x != 0.0f;
  const bool has_y = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) == 1 && y != 0.0f;
  if (has_x && !has_y) y = x;
  if (has_y && !has_x) x = y;
  double dx = x;
  double dy = y;
  if (unit == RESUNIT_CENTIMETER) {
    dx *= 2.54;
    dy *= 2.54;
  }
  // A resolution that does not fit (NaN, negative, huge) is treated as unknown.
  auto to_dpi = [](double value) {
    return (std::isfinite(value) && value >= 0.0 && value < 1.0e9) ? static_cast<int32_t>(value)
                                                                    : 0;
  };
  layout.x_resolution = to_dpi(dx);
  layout.y_resolution = to_dpi(dy);
}

TiffLayout read_layout(TIFF* tiff, const std::string& name) {
  TiffLayout layout;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &layout.bits_per_sample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &layout.samples_per_pixel);
  if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &layout.photometric) != 1) {
    throw std::string("Image: tif image " + name + " has an undefined photometric interpretation");
  }
  if (layout.bits_per_sample != 1 && layout.bits_per_sample != 8) {
    throw "error reading tiff image: number of bits per sample not supported";
  }
  read_resolution(tiff, layout);
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &layout.width) != 1) {
    throw std::string("Image: tif image " + name + " does not define its width");
  }
  if (TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &layout.height) != 1) {
    throw std::string("Image: tif image " + name + " does not define its height");
  }
  if (layout.width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
      layout.height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
    throw std::string("Image: tif image " + name + " is too large");
  }
  return layout;
}

std::string allocation_failure(const std::string& name) {
  return "Image: Could not allocate enough memory for the decompression of tif image " + name;
}

std::string strip_failure(TIFF* tiff, int32_t row, const std::string& name) {
  uint32_t rows_per_strip = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  const int64_t strip = rows_per_strip == 0 ? 0 : row / static_cast<int64_t>(rows_per_strip);
  return "Image: read error on input strip number " + std::to_string(strip) + " on tiff image " +
         name;
}

// Decoded a row at a time (libtiff's scan-line reader), so memory follows
// the rows the file really holds rather than the strip sizes it claims.
void read_bilevel(TIFF* tiff, const TiffLayout& layout, BasicImage& target,
                  const std::string& name) {
  const int32_t width = static_cast<int32_t>(layout.width);
  const int32_t height = static_cast<int32_t>(layout.height);
  const int64_t packed_row = (static_cast<int64_t>(width) + 7) / 8;
  const int64_t scanline = TIFFScanlineSize64(tiff);
  if (scanline < packed_row || scanline > std::numeric_limits<int32_t>::max()) {
    throw allocation_failure(name);
  }
  // A row is held whole: one beyond what the file can hold is refused here
  // (libtiff's own buffers are bounded the same way when the file is opened).
  internal::check_row_claim(scanline, layout.file_size, name);
  internal::GrowingImage rows(height, width, kBilevelImage, layout.x_resolution,
                              layout.y_resolution);
  HookedArray<uint8_t> line(
      static_cast<uint8_t*>(hooked_calloc(static_cast<size_t>(std::max<int64_t>(scanline, 1)), 1)));
  if (!line) throw allocation_failure(name);
  const bool black_is_zero = layout.photometric == PHOTOMETRIC_MINISBLACK;
  for (int32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tiff, line.get(), static_cast<uint32_t>(y), 0) < 0) {
      throw strip_failure(tiff, y, name);
    }
    uint8_t* row = rows.next_row();
    std::memcpy(row, line.get(), static_cast<size_t>(packed_row));
    if (black_is_zero) {
      for (int64_t i = 0; i < packed_row; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
    if (width % 8 != 0) row[packed_row - 1] &= internal::byte_span_mask(0, width % 8);
  }
  rows.finish_into(target);
}

struct RgbaReader {
  TIFFRGBAImage image{};
  bool begun = false;
  ~RgbaReader() {
    if (begun) TIFFRGBAImageEnd(&image);
  }
};

// libtiff's RGBA reader, a band of rows at a time (each band bottom row
// first in the raster), so neither the raster nor the image is committed
// before the rows decode. libtiff decodes a band that starts inside a strip
// from the strip's start, so each band is as tall as all the bands before
// it: a file of one large strip is then decoded about twice, not once per
// band, and what is committed stays within twice what already decoded.
void read_colour(TIFF* tiff, const TiffLayout& layout, BasicImage& target,
                 const std::string& name) {
  constexpr int64_t kFirstBandBytes = 4 << 20;
  const int32_t width = static_cast<int32_t>(layout.width);
  const int32_t height = static_cast<int32_t>(layout.height);
  internal::check_row_claim(4 * static_cast<int64_t>(width), layout.file_size, name);
  internal::GrowingImage rows(height, width, kColourImage, layout.x_resolution,
                              layout.y_resolution);
  RgbaReader reader;
  char message[1024] = {0};
  if (TIFFRGBAImageOK(tiff, message) != 1 ||
      TIFFRGBAImageBegin(&reader.image, tiff, 1, message) != 1) {
    throw "error while reading tiff image";
  }
  reader.begun = true;
  const int64_t raster_row = 4 * static_cast<int64_t>(width);
  int32_t band = static_cast<int32_t>(std::clamp<int64_t>(kFirstBandBytes / raster_row, 1, height));
  HookedArray<uint32_t> raster;
  int32_t raster_rows = 0;
  for (int32_t top = 0; top < height; top += band, band = std::max(band, top)) {
    const int32_t count = std::min(band, height - top);
    if (count > raster_rows) {
      raster.reset();
      raster.reset(static_cast<uint32_t*>(hooked_malloc(static_cast<size_t>(count * raster_row))));
      if (!raster) throw allocation_failure(name);
      raster_rows = count;
    }
    reader.image.row_offset = top;
    reader.image.col_offset = 0;
    if (TIFFRGBAImageGet(&reader.image, raster.get(), layout.width,
                         static_cast<uint32_t>(count)) != 1) {
      throw "error while reading tiff image";
    }
    for (int32_t k = 0; k < count; ++k) {
      const uint32_t* source = raster.get() + static_cast<int64_t>(count - 1 - k) * width;
      uint8_t* row = rows.next_row();
      for (int32_t x = 0; x < width; ++x) {
        row[3 * x] = static_cast<uint8_t>(TIFFGetR(source[x]));
        row[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(source[x]));
        row[3 * x + 2] = static_cast<uint8_t>(TIFFGetB(source[x]));
      }
    }
  }
  rows.finish_into(target);
}

void set_common_tags(TIFF* tiff, const BasicImage& image, uint16_t bits, uint16_t samples,
                     uint16_t photometric) {
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(image.get_x_resolution()));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(image.get_y_resolution()));
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(image.get_width()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(image.get_height()));
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(std::max(image.get_height(), 1)));
  if (samples > 1) TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

}  // namespace

void read_tiff(BasicImage& target, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  const int64_t file_size = internal::file_size_of(name);
  TiffHandle tiff = open_tiff(name, "r", internal::unproven_bytes_limit(file_size));
  if (!tiff) throw std::string("Image: Could not open incoming tiff image " + name);
  TiffLayout layout = read_layout(tiff.get(), name);
  layout.file_size = file_size;
  const bool bilevel = layout.bits_per_sample == 1 && layout.samples_per_pixel == 1 &&
                       (layout.photometric == PHOTOMETRIC_MINISWHITE ||
                        layout.photometric == PHOTOMETRIC_MINISBLACK);
  if (layout.width == 0 || layout.height == 0) {
    // Nothing to decode: an empty image of the path's type.
    target.reset(static_cast<int32_t>(layout.height), static_cast<int32_t>(layout.width),
                 bilevel ? kBilevelImage : kColourImage, layout.x_resolution, layout.y_resolution);
  } else if (bilevel) {
    read_bilevel(tiff.get(), layout, target, name);
  } else {
    read_colour(tiff.get(), layout, target, name);
  }
}

void write_tiff(const BasicImage& image, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  const int32_t type = image.get_type();
  if (type != kBilevelImage && type != kGreyImage && type != kColourImage) {
    internal::require_type(image, kBilevelImage, "tiff", name);
  }
  if (image.get_width() <= 0 || image.get_height() <= 0 || image.get_data() == nullptr) {
    throw std::string("Image: can not write an empty image as tiff " + name);
  }
  internal::create_parent_directory(name);
  TiffHandle tiff = open_tiff(name, "w");
  if (!tiff) throw std::string("Image: Could not open tiff image in write mode" + name);
  if (type == kBilevelImage) {
    set_common_tags(tiff.get(), image, 1, 1, PHOTOMETRIC_MINISWHITE);
  } else if (type == kGreyImage) {
    set_common_tags(tiff.get(), image, 8, 1, PHOTOMETRIC_MINISBLACK);
  } else {
    set_common_tags(tiff.get(), image, 8, 3, PHOTOMETRIC_RGB);
  }

  const int32_t row_bytes = internal::row_data_size(image);
  const int64_t total = static_cast<int64_t>(row_bytes) * image.get_height();
  HookedArray<uint8_t> packed(static_cast<uint8_t*>(hooked_malloc(static_cast<size_t>(total))));
  if (!packed) throw std::string("Image: Could not allocate enough memory to write tiff image " + name);
  for (int32_t y = 0; y < image.get_height(); ++y) {
    std::memcpy(packed.get() + static_cast<int64_t>(y) * row_bytes, image.get_row(y),
                static_cast<size_t>(row_bytes));
  }
  const tmsize_t written = TIFFWriteEncodedStrip(tiff.get(), 0, packed.get(), total);
  if (written != total) {
    throw std::string("Image: write error on tiff image (wrong written size) " + name);
  }
  TIFF* raw = tiff.release();
  if (TIFFFlush(raw) != 1) {
    TIFFClose(raw);
    throw std::string("Image: write error on tiff image (wrong written size) " + name);
  }
  TIFFClose(raw);
}

}  // namespace common
