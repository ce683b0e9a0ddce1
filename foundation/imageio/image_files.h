// Reading and writing image files: TIFF, JPEG, PNG and binary PGM in, TIFF,
// PNG, PBM, PGM and PPM out, chosen by the file name's extension.
//
// File names are UTF-16; the messages thrown carry them as UTF-8. Failures
// are exceptions: texts built with a file name are std::string, fixed texts
// C strings, codec texts (LodePNG) C strings. Truncated or corrupt files are
// refused, never half read. A failed read may leave the target partly
// changed (type or size set, buffer released); callers discard it.
#ifndef FOUNDATION_IMAGEIO_IMAGE_FILES_H_
#define FOUNDATION_IMAGEIO_IMAGE_FILES_H_

#include <string>

#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"

namespace common {

// Replaces the target's contents by the image in the file. A name that does
// not exist is looked for again against the running program's directory.
// ".tif"/".tiff", ".jpg"/".jpeg", ".png" and ".pgm" in any case.
void read_image(BasicImage& target, const std::u16string& file_name);

// Writes the image; ".tif", ".tiff", ".png", ".pbm", ".pgm", ".ppm" in all
// lower or all upper case. Missing parent directories are created and an
// existing file is replaced.
void write_image(const BasicImage& image, const std::u16string& file_name);

// write_image of a compact copy of any image (a view, a foreign kind).
void save_image(const Image& image, const std::u16string& file_name);

// The readers behind read_image (the name is used as given).
//
// TIFF: 1-bit images read as bilevel images (1 = black whatever the file's
// photometric interpretation and fill order); every other layout libtiff can
// decode reads as a colour image.
void read_tiff(BasicImage& target, const std::u16string& file_name);
// JPEG: grey files read as grey images, all others as colour images; the
// resolution is the JFIF density, converted from dots per centimetre.
void read_jpeg(BasicImage& target, const std::u16string& file_name);
// PNG: grey and palette files read as grey images (1-bit ones as bilevel),
// RGB and RGBA as colour; alpha is dropped. Without a pHYs chunk in metres
// the target keeps its previous resolution.
void read_png(BasicImage& target, const std::u16string& file_name);
// Binary PGM ("P5") with a maximum value of 255, at 300 x 300 dpi.
void read_pgm(BasicImage& target, const std::u16string& file_name);

// The writers behind write_image.
//
// TIFF: uncompressed, one strip; bilevel images as 1-bit white-is-zero,
// grey as 8-bit black-is-zero, colour as 8-bit RGB.
void write_tiff(const BasicImage& image, const std::u16string& file_name);
// PNG, 8 bits a channel: bilevel images as grey 0 / 255, grey, colour as RGB.
void write_png(const BasicImage& image, const std::u16string& file_name);
// Plain PBM ("P1") of a bilevel image, 70 pixels a line at most.
void write_pbm(const BasicImage& image, const std::u16string& file_name);
// Binary PGM ("P5") of a grey image.
void write_pgm(const BasicImage& image, const std::u16string& file_name);
// Binary PPM ("P6") of a colour image.
void write_ppm(const BasicImage& image, const std::u16string& file_name);

}  // namespace common

#endif  // FOUNDATION_IMAGEIO_IMAGE_FILES_H_
