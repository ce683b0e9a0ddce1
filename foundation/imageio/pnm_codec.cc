// The PNM forms, read and written by the library itself: binary PGM in;
// plain PBM, binary PGM and binary PPM out.
//
// The PGM header is read a character at a time and every step stops at the
// end of the file; the pixel bytes must all be there, so a file cut short
// anywhere is refused rather than padded.
#include <boost/lexical_cast.hpp>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/imageio/file_access.h"
#include "foundation/imageio/image_files.h"

namespace common {
namespace {

// Longest width or height text accepted (ten digits hold every int32).
constexpr size_t kMaxNumberText = 16;

class PgmHeaderReader {
 public:
  PgmHeaderReader(std::FILE* file, const std::string& name) : file_(file), name_(name) {}

  int next() {
    const int c = std::getc(file_);
    if (c == EOF) {
      throw std::string("Image: pgm image " + name_ + " ends inside its header");
    }
    return c;
  }
  // Skips up to and including the next line feed.
  void skip_line() {
    while (next() != '\n') {
    }
  }
  int peek() {
    const int c = std::getc(file_);
    if (c != EOF) std::ungetc(c, file_);
    return c;
  }
  // The characters up to (not including) the stop character.
  std::string read_until(int stop) {
    std::string text;
    for (int c = next(); c != stop; c = next()) {
      if (text.size() >= kMaxNumberText) {
        throw std::string("Image: pgm image " + name_ + " has a malformed header");
      }
      text.push_back(static_cast<char>(c));
    }
    return text;
  }

 private:
  std::FILE* file_;
  const std::string& name_;
};

int32_t parse_dimension(const std::string& text, const std::string& name) {
  const int32_t value = boost::lexical_cast<int32_t>(text);
  if (value < 0) throw std::string("Image: pgm image " + name + " has a negative size");
  return value;
}

void read_pgm_pixels(std::FILE* file, BasicImage& target, const std::string& name) {
  const int32_t width = target.get_width();
  for (int32_t y = 0; y < target.get_height(); ++y) {
    if (std::fread(target.get_row(y), 1, static_cast<size_t>(width), file) !=
        static_cast<size_t>(width)) {
      throw std::string("Image: pgm image " + name + " is truncated: row " + std::to_string(y) +
                        " of " + std::to_string(target.get_height()) + " is incomplete");
    }
  }
}

// Bytes left in the file from the current position; -1 when unknown.
long bytes_left(std::FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

class PnmWriter {
 public:
  explicit PnmWriter(const std::string& name) : name_(name) {}
  void text(const std::string& line) { bytes_.insert(bytes_.end(), line.begin(), line.end()); }
  void bytes(const uint8_t* data, size_t count) { bytes_.insert(bytes_.end(), data, data + count); }
  void put(char c) { bytes_.push_back(static_cast<uint8_t>(c)); }
  void finish() {
    internal::write_whole_file(name_, bytes_.data(), bytes_.size(),
                               "Image: write error on image file " + name_);
  }

 private:
  const std::string& name_;
  std::vector<uint8_t> bytes_;
};

std::string size_line(const BasicImage& image) {
  return std::to_string(image.get_width()) + " " + std::to_string(image.get_height()) + "\n";
}

void write_binary_pnm(const BasicImage& image, const std::string& name, const char* magic,
                      int32_t type, const char* format) {
  internal::require_type(image, type, format, name);
  PnmWriter out(name);
  out.text(std::string(magic) + "\n#creator V.E.S.K. field parser\n" + size_line(image) + "255\n");
  const size_t row_bytes = static_cast<size_t>(internal::row_data_size(image));
  for (int32_t y = 0; y < image.get_height(); ++y) out.bytes(image.get_row(y), row_bytes);
  out.finish();
}

}  // namespace

void read_pgm(BasicImage& target, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  internal::FileHandle file = internal::open_image_file(name, "rb");
  if (!file) throw std::string("Image: Could not open incoming pgm image " + name);
  PgmHeaderReader header(file.get(), name);

  const int first = std::getc(file.get());
  const int second = first == EOF ? EOF : std::getc(file.get());
  if (first != 'P' || second != '5') {
    throw "Image Format Error. The file must begin with the magic tag P5";
  }
  header.skip_line();
  while (header.peek() == '#') header.skip_line();
  const int32_t width = parse_dimension(header.read_until(' '), name);
  const int32_t height = parse_dimension(header.read_until('\n'), name);
  if (static_cast<int64_t>(width) * height > std::numeric_limits<int32_t>::max()) {
    throw std::string("Image: pgm image " + name + " is too large");
  }
  if (header.read_until('\n') != "255") {
    throw "We only manages Grey_levels images with each pixel encoded on one byte.";
  }
  // Refused before the buffer is made, so a tiny file cannot ask for a huge one.
  const long left = bytes_left(file.get());
  if (left >= 0 && left < static_cast<int64_t>(width) * height) {
    throw std::string("Image: pgm image " + name + " is truncated: " + std::to_string(left) +
                      " of " + std::to_string(static_cast<int64_t>(width) * height) +
                      " pixel bytes");
  }
  target.reset(height, width, kGreyImage, 300, 300);
  read_pgm_pixels(file.get(), target, name);
}

void write_pbm(const BasicImage& image, const std::u16string& file_name) {
  const std::string name = internal::narrow_name(file_name);
  internal::require_type(image, kBilevelImage, "pbm", name);
  PnmWriter out(name);
  out.text("P1\n#creator V.E.S.K.\n" + size_line(image));
  const int32_t width = image.get_width();
  for (int32_t y = 0; y < image.get_height(); ++y) {
    for (int32_t x = 0; x < width; ++x) {
      out.put(image.get_pixel(x, y) != 0 ? '1' : '0');
      if (x % 70 == 69) out.put('\n');
    }
    if (width % 70 != 0) out.put('\n');
  }
  out.finish();
}

void write_pgm(const BasicImage& image, const std::u16string& file_name) {
  write_binary_pnm(image, internal::narrow_name(file_name), "P5", kGreyImage, "pgm");
}

void write_ppm(const BasicImage& image, const std::u16string& file_name) {
  write_binary_pnm(image, internal::narrow_name(file_name), "P6", kColourImage, "ppm");
}

}  // namespace common
