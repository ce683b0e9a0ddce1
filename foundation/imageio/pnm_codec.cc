// The PNM forms, read and written by the library itself: binary PGM in;
// plain PBM, binary PGM and binary PPM out.
//
// The PGM header is read a character at a time and every step stops at the
// end of the file; the pixel bytes must all be there, so a file cut short
// anywhere is refused rather than padded.
#include <boost/lexical_cast.hpp>

#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/imageio/file_access.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/file_devices.h"

namespace common {
namespace {

// Longest width or height text accepted (ten digits hold every int32).
constexpr size_t kMaxNumberText = 16;

class PgmHeaderReader {
 public:
  PgmHeaderReader(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  int next() {
    const int c = in_.get();
    if (c == std::char_traits<char>::eof()) {
      throw std::string("Image: pgm image " + name_ + " ends inside its header");
    }
    ++consumed_;
    return c;
  }
  // Skips up to and including the next line feed.
  void skip_line() {
    while (next() != '\n') {
    }
  }
  int peek() { return in_.peek(); }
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
  // Whether the characters up to (not including) the line feed are exactly
  // `expected`; a line of any length is consumed without being kept.
  bool line_is(const std::string& expected) {
    size_t matched = 0;
    bool same = true;
    for (int c = next(); c != '\n'; c = next()) {
      same = same && matched < expected.size() && c == static_cast<unsigned char>(expected[matched]);
      ++matched;
    }
    return same && matched == expected.size();
  }
  // Bytes of the file taken so far.
  int64_t consumed() const { return consumed_; }

 private:
  std::istream& in_;
  const std::string& name_;
  int64_t consumed_ = 0;
};

int32_t parse_dimension(const std::string& text, const std::string& name) {
  const int32_t value = boost::lexical_cast<int32_t>(text);
  if (value < 0) throw std::string("Image: pgm image " + name + " has a negative size");
  return value;
}

void read_pgm_pixels(std::istream& in, BasicImage& target, const std::string& name) {
  const int32_t width = target.get_width();
  if (width == 0) return;  // rows of no pixels: nothing to read, however many
  for (int32_t y = 0; y < target.get_height(); ++y) {
    in.read(reinterpret_cast<char*>(target.get_row(y)), width);
    if (in.gcount() != width) {
      throw std::string("Image: pgm image " + name + " is truncated: row " + std::to_string(y) +
                        " of " + std::to_string(target.get_height()) + " is incomplete");
    }
  }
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
  const std::filesystem::path path(name);
  FileInputStream in(path, std::ios_base::in | std::ios_base::binary);
  PgmHeaderReader header(in, name);

  const int first = in.get();
  const int second = first == std::char_traits<char>::eof() ? first : in.get();
  if (first != 'P' || second != '5') {
    throw "Image Format Error. The file must begin with the magic tag P5";
  }
  header.skip_line();
  while (header.peek() == '#') header.skip_line();
  const int32_t width = parse_dimension(header.read_until(' '), name);
  const int32_t height = parse_dimension(header.read_until('\n'), name);
  const int64_t pixels = static_cast<int64_t>(width) * height;
  if (pixels > std::numeric_limits<int32_t>::max()) {
    throw std::string("Image: pgm image " + name + " is too large");
  }
  if (!header.line_is("255")) {
    throw "We only manages Grey_levels images with each pixel encoded on one byte.";
  }
  // Refused before the buffer is made, so a tiny file cannot ask for a huge one.
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(std::filesystem::absolute(path), error);
  const int64_t left = error ? pixels : static_cast<int64_t>(size) - 2 - header.consumed();
  if (left < pixels) {
    throw std::string("Image: pgm image " + name + " is truncated: " + std::to_string(left) +
                      " of " + std::to_string(pixels) + " pixel bytes");
  }
  target.reset(height, width, kGreyImage, 300, 300);
  read_pgm_pixels(in, target, name);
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
