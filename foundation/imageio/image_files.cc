// Choosing the image file codec by extension, and finding an image file
// that is not where its name says beside the running program.
#include "foundation/imageio/image_files.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "foundation/imageio/file_access.h"
#include "foundation/text/utf8.h"
#include "platform/process.h"

namespace common {
namespace {

bool file_exists(const std::string& utf8_path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(utf8_path), error);
}

// The extension of the last path component, dot included; empty without a dot.
std::u16string extension_of(const std::u16string& file_name) {
  const size_t slash = file_name.find_last_of(u"/");
  const size_t component = slash == std::u16string::npos ? 0 : slash + 1;
  const size_t dot = file_name.rfind(u'.');
  if (dot == std::u16string::npos || dot < component) return std::u16string();
  return file_name.substr(dot);
}

std::u16string ascii_lower(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return text;
}

// The name itself when it exists, otherwise the name made absolute against
// the directory of the running program.
std::u16string locate_image_file(const std::u16string& file_name) {
  if (file_exists(internal::narrow_name(file_name))) return file_name;
  const std::filesystem::path program(platform::executable_path());
  const std::filesystem::path candidate =
      program.parent_path() / std::filesystem::path(internal::narrow_name(file_name));
  const std::u16string located = decode_utf8(candidate.string());
  if (!file_exists(candidate.string())) {
    throw std::string("The file " + internal::narrow_name(located) + " doesnt exist");
  }
  return located;
}

}  // namespace

void read_image(BasicImage& target, const std::u16string& file_name) {
  const std::u16string name = locate_image_file(file_name);
  const std::u16string extension = ascii_lower(extension_of(name));
  if (extension.empty()) {
    throw std::string("Image : file " + internal::narrow_name(name) + " has no extension");
  }
  if (extension == u".tif" || extension == u".tiff") {
    read_tiff(target, name);
  } else if (extension == u".jpg" || extension == u".jpeg") {
    read_jpeg(target, name);
  } else if (extension == u".png") {
    read_png(target, name);
  } else if (extension == u".pgm") {
    read_pgm(target, name);
  } else {
    throw std::string("Image : file " + internal::narrow_name(name) +
                      " has an unknown extension: " + internal::narrow_name(extension));
  }
}

void write_image(const BasicImage& image, const std::u16string& file_name) {
  const std::u16string extension = extension_of(file_name);
  if (extension == u".tif" || extension == u".TIF" || extension == u".tiff" ||
      extension == u".TIFF") {
    write_tiff(image, file_name);
  } else if (extension == u".png" || extension == u".PNG") {
    write_png(image, file_name);
  } else if (extension == u".jpg" || extension == u".JPG" || extension == u".jpeg" ||
             extension == u".JPEG") {
    throw "error, jpg is not supported in writing mode, use ppm or png)";
  } else if (extension == u".pbm" || extension == u".PBM") {
    write_pbm(image, file_name);
  } else if (extension == u".pgm" || extension == u".PGM") {
    write_pgm(image, file_name);
  } else if (extension == u".ppm" || extension == u".PPM") {
    write_ppm(image, file_name);
  } else {
    throw "error while writing image, extension is not supported";
  }
}

void save_image(const Image& image, const std::u16string& file_name) {
  const BasicImage compact(image);
  write_image(compact, file_name);
}

}  // namespace common
