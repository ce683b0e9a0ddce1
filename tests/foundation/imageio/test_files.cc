// Scratch files and hand-made TIFF and PNG files for the image file tests.
#include "test_files.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "foundation/text/utf8.h"

namespace common::testing_files {
namespace {

// Builds the inputs of the image file tests byte by byte and moves them to and from disk. The TIFF
// side writes little-endian through put16, put32 and set32, while the PNG side writes big-endian
// through be32 and wraps its data with append_chunk. ScratchDirectory owns the place where tests
// put such files, and its wide names are what the readers take. pattern_image and pixels_of supply
// and unpack images for comparison.
void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes that are already there and never grows the vector, so at + 4 must not
// exceed its size.
void set32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  std::random_device seed;
  // Two random numbers in the name make it unlikely that test processes running side by side share
  // a directory.
  root_ = std::filesystem::temp_directory_path() /
          ("imageio_test_" + std::to_string(seed()) + "_" + std::to_string(seed()));
  std::filesystem::create_directories(root_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overload reports a failed removal through its argument, since a filesystem
  // exception leaving a destructor would end the process.
  std::filesystem::remove_all(root_, ignored);
}

std::u16string ScratchDirectory::name(const std::string& name) const { return wide(path(name)); }

std::u16string wide(const std::filesystem::path& path) { return decode_utf8(path.string()); }

Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Stream buffer iterators copy the bytes unformatted; formatted extraction would skip those that
  // look like white space.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  // Opening truncates, so a name can be written again, and an empty vector still leaves an empty
  // file.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes data_file(const std::string& name) {
  return read_bytes(std::filesystem::path(ASIAN_TEST_DATA_DIR) / name);
}

// Lays out header, directory, values too long for their entries, then strips. Bilevel tags with
// one strip make 9 entries from byte 10 to 118, a four-byte end of directory, and the strip at
// 122. Callers must not pass tags 273 and 279, which are added here.
Bytes make_tiff(std::vector<TiffTag> tags, const std::vector<Bytes>& strips) {
  std::vector<uint32_t> counts;
  for (const Bytes& s : strips) counts.push_back(static_cast<uint32_t>(s.size()));
  tags.push_back({273, 4, std::vector<uint32_t>(strips.size(), 0)});  // offsets, set below
  tags.push_back({279, 4, counts});
  // TIFF wants directory entries in ascending tag order, while callers append theirs at the end.
  std::sort(tags.begin(), tags.end(), [](const TiffTag& a, const TiffTag& b) { return a.tag < b.tag; });

  Bytes out = {'I', 'I'};
  put16(out, 42);
  put32(out, 8);
  put16(out, static_cast<uint32_t>(tags.size()));
  const size_t entries_at = out.size();
  out.resize(out.size() + 12 * tags.size());
  // Zero says that no further directory follows. It must be written before the loop, which appends
  // long values behind it.
  put32(out, 0);
  size_t strip_offsets_entry = 0;
  for (size_t i = 0; i < tags.size(); ++i) {
    const TiffTag& t = tags[i];
    const size_t at = entries_at + 12 * i;
    // A RATIONAL is counted as a pair: {11811, 100} has count 1 but 8 bytes of payload.
    const uint32_t count =
        static_cast<uint32_t>(t.type == 5 ? t.values.size() / 2 : t.values.size());
    Bytes entry;
    put16(entry, t.tag);
    put16(entry, t.type);
    put32(entry, count);
    Bytes payload;
    for (uint32_t v : t.values) (t.type == 3) ? put16(payload, v) : put32(payload, v);
    // Up to four bytes are stored in the entry itself, left-aligned and zero-filled: a SHORT 8
    // becomes 08 00 00 00. Three SHORTs take 6 bytes, so the entry holds their position instead.
    if (payload.size() <= 4) {
      payload.resize(4, 0);
      entry.insert(entry.end(), payload.begin(), payload.end());
    } else {
      // The position is the size of out before the payload is appended, so these two steps cannot
      // change places.
      put32(entry, static_cast<uint32_t>(out.size()));
      out.insert(out.end(), payload.begin(), payload.end());
    }
    std::copy(entry.begin(), entry.end(), out.begin() + static_cast<long>(at));
    if (t.tag == 273) strip_offsets_entry = at;
  }
  std::vector<uint32_t> offsets;
  for (const Bytes& s : strips) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.begin(), s.end());
  }
  // Strip positions are known only now. A single one sits in the entry's value field, 8 bytes into
  // the entry; with two or more that field holds the position of a list, which is read back and
  // patched.
  if (offsets.size() == 1) {
    set32(out, strip_offsets_entry + 8, offsets[0]);
  } else {
    uint32_t list_at = 0;
    for (int i = 0; i < 4; ++i) list_at |= uint32_t(out[strip_offsets_entry + 8 + i]) << (8 * i);
    for (size_t i = 0; i < offsets.size(); ++i) set32(out, list_at + 4 * i, offsets[i]);
  }
  return out;
}

Bytes be32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

namespace {
// The length counts the data alone, while the CRC covers type and data. The type must have four
// characters.
void append_chunk(Bytes& out, const std::string& type, const Bytes& data) {
  Bytes length = be32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), length.begin(), length.end());
  Bytes body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  Bytes crc = be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  out.insert(out.end(), crc.begin(), crc.end());
}
}  // namespace

Bytes make_png(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
               const std::vector<Bytes>& rows, const std::vector<PngChunk>& extra) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header = be32(width);
  Bytes h = be32(height);
  header.insert(header.end(), h.begin(), h.end());
  // After depth and colour type come compression, filter and interlace methods, all 0. The rows
  // are not checked against the declared size, which lets a test declare a huge image.
  header.insert(header.end(), {bit_depth, colour_type, 0, 0, 0});
  append_chunk(out, "IHDR", header);
  for (const PngChunk& c : extra) append_chunk(out, c.type, c.data);
  Bytes raw;
  for (const Bytes& row : rows) {
    // Filter type 0 leaves the row as it is, so the bytes given by a test are the stored samples.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  // compress replaces size, at first the upper bound, with the real length, and the buffer is then
  // shrunk to it; otherwise the chunk would carry trailing zeros.
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  append_chunk(out, "IDAT", packed);
  append_chunk(out, "IEND", {});
  return out;
}

std::vector<std::vector<uint32_t>> pixels_of(const Image& image) {
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(image.get_height()));
  for (int32_t y = 0; y < image.get_height(); ++y) {
    for (int32_t x = 0; x < image.get_width(); ++x) rows[y].push_back(image.get_pixel(x, y));
  }
  return rows;
}

BasicImage pattern_image(int32_t height, int32_t width, int32_t type) {
  BasicImage image(height, width, type, 200, 150);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t v = static_cast<uint32_t>(x * 7 + y * 13 + x * y);
      // The last column is set in each row, so losing the final pixel of a row shows up in a
      // comparison.
      if (type == kBilevelImage) {
        image.set_pixel(x, y, ((x + y) % 3 == 0 || x == width - 1) ? 1 : 0);
      } else if (type == kGreyImage) {
        image.set_pixel(x, y, v & 0xFF);
      } else {
        // Sums above 255 wrap. At x = 20, y = 8 the value v is 404, giving 148, 188 and 107; 255 -
        // v wraps as unsigned, and the mask still yields the right low byte.
        image.set_pixel(x, y, ((v & 0xFF) << 16) | (((v * 3) & 0xFF) << 8) | ((255 - v) & 0xFF));
      }
    }
  }
  return image;
}

}  // namespace common::testing_files
