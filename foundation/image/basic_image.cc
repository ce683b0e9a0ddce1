// The image model: common::Image defaults, common::BasicImage (owning or
// wrapping a buffer, copies, re-dimensioning, swapping, grey conversions) and
// common::GreyLevelImage.
#include "foundation/image/basic_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/core/memory_hooks.h"
#include "foundation/image/bit_rows.h"
#include "foundation/image/pixel_access.h"

namespace common {
namespace {

// These texts are thrown as const char*, while size and stride errors are thrown as std::string,
// so a caller that handles both kinds needs two handlers.
constexpr const char* kConstructFailure =
    "error while constructing image, could not allocate enough memory";
constexpr const char* kCopyFailure = "error while copying image, could not allocate enough memory";
constexpr const char* kCompactCopyFailure =
    "error while copy-constructing image, could not allocate enough memory";
constexpr const char* kResetFailure = "error while reseting image, could not allocate enough memory";
constexpr const char* kAllocateFailure =
    "error while allocating image, could not allocate enough memory";

// A zero-filled buffer of `size` bytes from the memory hooks; null for 0.
uint8_t* allocate_zeroed(int32_t size, const char* failure) {
  // An image with no bytes thus has a null buffer, and the callers below test for null rather than
  // treat it as a failed allocation.
  if (size <= 0) return nullptr;
  auto* buffer = static_cast<uint8_t*>(hooked_malloc(static_cast<size_t>(size)));
  if (buffer == nullptr) throw failure;
  std::memset(buffer, 0, static_cast<size_t>(size));
  return buffer;
}

void check_dimensions(int32_t height, int32_t width) {
  if (height < 0 || width < 0) {
    throw std::string("invalid image size: height ") + std::to_string(height) + ", width " +
        std::to_string(width);
  }
}

// Eight grey bytes for each bilevel byte: 0 where a bit is set, 255 where clear.
constexpr std::array<std::array<uint8_t, 8>, 256> make_expansion_table() {
  std::array<std::array<uint8_t, 8>, 256> t{};
  for (int b = 0; b < 256; ++b) {
    // The highest bit is the leftmost pixel: 0xA0 has bits 0 and 2 set from the left, so its entry
    // is 0, 255, 0, 255, 255, 255, 255, 255.
    for (int k = 0; k < 8; ++k) t[b][k] = (b & (0x80 >> k)) ? 0 : 255;
  }
  return t;
}
constexpr auto kExpansion = make_expansion_table();

// Fills `height` rows of `bytes_per_row` bytes at `out` from the source's rows:
// each row's pixel data is copied (bilevel: from the source's first-bit
// offset) and the rest of the row, padding bits included, is 0.
void copy_rows(const Image& source, int32_t type, int32_t width, int32_t height, uint8_t* out,
               int64_t bytes_per_row) {
  if (out == nullptr) return;
  // The minimum keeps the memcpy below inside one output row. An unknown type has 0 data bytes, so
  // its rows are only cleared.
  const int64_t data_bytes = std::min(internal::row_data_bytes(type, width), bytes_per_row);
  const int64_t offset = type == kBilevelImage ? source.get_first_bit_offset() : 0;
  for (int32_t y = 0; y < height; ++y, out += bytes_per_row) {
    // Clearing comes first because assign may pass a reused buffer that still holds old pixels; a
    // row the source cannot supply then stays 0.
    std::memset(out, 0, static_cast<size_t>(bytes_per_row));
    const uint8_t* in = source.get_row(y);
    if (in == nullptr || data_bytes == 0) continue;
    if (type == kBilevelImage) {
      // A bilevel view can begin inside a byte, so its bits are shifted until column 0 lands on
      // bit 0 of the output; a plain byte copy would keep the offset.
      internal::combine_bits(out, 0, in, offset, width, internal::BitOp::kCopy);
    } else {
      std::memcpy(out, in, static_cast<size_t>(data_bytes));
    }
  }
}

}  // namespace

namespace internal {

int32_t checked_image_bytes(int64_t count, int64_t bytes_each, const char* what) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  // Dividing the limit avoids forming a product that could overflow. For 65536 rows of 32768 bytes
  // the quotient is 65535, so the count is refused; the product would be 2147483648, one past the
  // limit. With bytes_each 0 the division is skipped and the result is 0.
  if (count < 0 || bytes_each < 0 || (bytes_each != 0 && count > kMax / bytes_each)) {
    throw std::string("image too large: ") + std::to_string(count) + " " + what + " of " +
        std::to_string(bytes_each) + " bytes exceed 2147483647 bytes";
  }
  return static_cast<int32_t>(count * bytes_each);
}

int64_t row_data_bytes(int32_t type, int32_t width) {
  if (width <= 0) return 0;
  switch (type) {
    case kBilevelImage:
      return bilevel_row_data_bytes(width);
    case kGreyImage:
      return width;
    case kColourImage:
      return 3 * static_cast<int64_t>(width);
    case kFourByteImage:
      return 4 * static_cast<int64_t>(width);
    default:
      return 0;
  }
}

}  // namespace internal

bool Image::get_bytes_per_pixel(uint32_t& bytes) const {
  switch (get_type()) {
    case kGreyImage:
      bytes = 1;
      return true;
    case kColourImage:
      bytes = 3;
      return true;
    case kFourByteImage:
      bytes = 4;
      return true;
    // Bilevel images end here too, as their pixels are smaller than a byte; bytes is then left as
    // the caller set it.
    default:
      return false;
  }
}

void Image::Swap(Image&) {
  throw "Function Swap can not works on image of type different from BasicImage.";
}

int32_t BasicImage::bytes_per_row_for_type(int32_t type, int32_t width) {
  if (width <= 0) return 0;
  switch (type) {
    case kBilevelImage:
      // Bilevel rows are padded to 32-bit words: 33 pixels give (33 + 31) / 32 = 2 words, or 8
      // bytes. Widening first keeps the addition from overflowing near the largest width. The
      // other types get no padding, so 5 colour pixels take 15 bytes.
      return internal::checked_image_bytes((static_cast<int64_t>(width) + 31) / 32, 4, "words");
    case kGreyImage:
      return width;
    case kColourImage:
      return internal::checked_image_bytes(width, 3, "pixels");
    case kFourByteImage:
      return internal::checked_image_bytes(width, 4, "pixels");
    default:
      return 0;
  }
}

BasicImage::BasicImage() = default;

BasicImage::BasicImage(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
                       int32_t y_resolution)
    : height_(height),
      width_(width),
      x_resolution_(x_resolution),
      y_resolution_(y_resolution),
      type_(type) {
  check_dimensions(height, width);
  // Reads type_, which the initialiser list has already set. An unknown type gives stride 0 and
  // therefore no buffer, although height and width are kept.
  bytes_per_row_ = bytes_per_row_for(width);
  const int32_t size = internal::checked_image_bytes(height, bytes_per_row_, "rows");
  data_ = allocate_zeroed(size, kConstructFailure);
  size_ = size;
}

BasicImage::BasicImage(uint8_t* buffer, int32_t width, int32_t height, int32_t bytes_per_row,
                       int32_t type, int32_t x_resolution, int32_t y_resolution)
    : height_(height),
      width_(width),
      bytes_per_row_(bytes_per_row),
      x_resolution_(x_resolution),
      y_resolution_(y_resolution),
      type_(type),
      owns_(false) {
  check_dimensions(height, width);
  // A longer stride is accepted as padding: 10 colour pixels need 30 bytes, so 32 passes and 29 is
  // refused. The row data size is never negative, so this also refuses a negative stride.
  if (bytes_per_row < internal::row_data_bytes(type, width)) {
    throw std::string("invalid image stride: ") + std::to_string(bytes_per_row) +
        " bytes per row cannot hold " + std::to_string(width) + " pixels of type " +
        std::to_string(type);
  }
  const int32_t size = internal::checked_image_bytes(height, bytes_per_row, "rows");
  // A null buffer is accepted only when the image has no bytes.
  if (buffer == nullptr && size > 0) throw "invalid image: no pixel buffer";
  data_ = buffer;
  size_ = size;
}

BasicImage::BasicImage(const BasicImage& other)
    : Image(other),
      height_(other.height_),
      width_(other.width_),
      bytes_per_row_(other.bytes_per_row_),
      x_resolution_(other.x_resolution_),
      y_resolution_(other.y_resolution_),
      type_(other.type_) {
  // owns_ keeps its default of true, so copying a wrapping image gives an owning one. If the other
  // has no buffer, its geometry is still taken over.
  if (other.data_ != nullptr && other.size_ > 0) {
    data_ = allocate_zeroed(other.size_, kCopyFailure);
    std::memcpy(data_, other.data_, static_cast<size_t>(other.size_));
    size_ = other.size_;
  }
}

// Overload resolution picks this constructor by static type: a BasicImage passed as const Image&
// is compacted here, while one passed as BasicImage goes to the copy constructor and keeps its
// stride.
BasicImage::BasicImage(const Image& source)
    : height_(source.get_height()),
      width_(source.get_width()),
      x_resolution_(source.get_x_resolution()),
      y_resolution_(source.get_y_resolution()),
      type_(source.get_type()) {
  check_dimensions(height_, width_);
  bytes_per_row_ = bytes_per_row_for(width_);
  const int32_t size = internal::checked_image_bytes(height_, bytes_per_row_, "rows");
  data_ = allocate_zeroed(size, kCompactCopyFailure);
  size_ = size;
  copy_rows(source, type_, width_, height_, data_, bytes_per_row_);
}

BasicImage::BasicImage(int32_t height, int32_t width, const std::vector<double>& values)
    : height_(height), width_(width), type_(kGreyImage) {
  check_dimensions(height, width);
  bytes_per_row_ = width;
  const int32_t size = internal::checked_image_bytes(height, width, "rows");
  // Surplus values are allowed; they are ignored, also in the search for minimum and maximum.
  if (values.size() < static_cast<size_t>(size)) {
    throw std::string("image from values: ") + std::to_string(values.size()) +
        " values for " + std::to_string(size) + " pixels";
  }
  data_ = allocate_zeroed(size, kConstructFailure);
  size_ = size;
  if (size == 0) return;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.begin() + size);
  const double min = *lo;
  const double range = *hi - min;
  if (!(range > 0)) return;  // all equal (or not comparable): every pixel 0
  for (int32_t i = 0; i < size; ++i) {
    // The values 2, 4, 6 have minimum 2 and range 4, so 4 becomes 127.5, stored as 127, and 6
    // becomes 255.
    const double scaled = (values[static_cast<size_t>(i)] - min) / range * 255.0;
    // A NaN fails the comparison and is stored as 0, and the cap at 255 holds the value within a
    // byte before the cast.
    data_[i] = scaled >= 0 ? static_cast<uint8_t>(std::min(scaled, 255.0)) : 0;
  }
}

BasicImage& BasicImage::operator=(const BasicImage& other) {
  if (this == &other) {
    // A wrapping image assigned to itself falls through on purpose: it is then given an owned copy
    // of the pixels it wraps.
    if (owns_ || data_ == nullptr) return *this;
  }
  uint8_t* buffer = data_;
  // The present buffer is overwritten only if it is owned and of equal size; a wrapped one belongs
  // to the caller and is replaced instead.
  const bool replace = size_ != other.size_ || !owns_;
  if (replace) buffer = allocate_zeroed(other.size_, kCopyFailure);
  if (buffer != nullptr && other.data_ != nullptr && buffer != other.data_) {
    std::memcpy(buffer, other.data_, static_cast<size_t>(other.size_));
  }
  // Adopting comes after the copy because the other image may wrap this image's buffer, which
  // adopt_buffer frees. A failed allocation above leaves this image unchanged.
  if (replace) adopt_buffer(buffer, other.size_);
  height_ = other.height_;
  width_ = other.width_;
  bytes_per_row_ = other.bytes_per_row_;
  x_resolution_ = other.x_resolution_;
  y_resolution_ = other.y_resolution_;
  type_ = other.type_;
  return *this;
}

BasicImage::~BasicImage() {
  if (owns_) hooked_free(data_);
}

void BasicImage::adopt_buffer(uint8_t* buffer, int32_t size) {
  // The new buffer must not be the one already owned, or it would be freed here and then kept. A
  // wrapped buffer is simply let go.
  if (owns_) hooked_free(data_);
  data_ = buffer;
  size_ = buffer == nullptr ? 0 : size;
  owns_ = true;
}

void BasicImage::release_data() {
  // Height, width, stride and type keep their values; get_row returns null afterwards because
  // there is no data.
  adopt_buffer(nullptr, 0);
}

uint8_t* BasicImage::get_row(int32_t y) const {
  if (data_ == nullptr || y < 0 || y >= height_) return nullptr;
  if (type_ < kBilevelImage || type_ > kFourByteImage) return nullptr;
  // The row offset is computed in 64 bits, so the multiplication cannot overflow int32_t.
  return data_ + static_cast<int64_t>(y) * bytes_per_row_;
}

uint32_t BasicImage::get_pixel(int32_t x, int32_t y) const {
  // Unlike get_row, this checks neither the coordinates nor the buffer: the caller must pass a
  // pixel inside an image that has data. The 0 is the bit offset, as column 0 of a BasicImage lies
  // at bit 0.
  return internal::read_pixel(data_ + static_cast<int64_t>(y) * bytes_per_row_, 0, type_, x);
}

void BasicImage::set_pixel(int32_t x, int32_t y, uint32_t value) {
  internal::write_pixel(data_ + static_cast<int64_t>(y) * bytes_per_row_, 0, type_, x, value);
}

void BasicImage::Swap(Image& other) {
  auto* that = dynamic_cast<BasicImage*>(&other);
  if (that == nullptr) throw "The images you want to swap must be both of type BasicImage.";
  std::swap(data_, that->data_);
  std::swap(size_, that->size_);
  std::swap(height_, that->height_);
  std::swap(width_, that->width_);
  std::swap(bytes_per_row_, that->bytes_per_row_);
  std::swap(x_resolution_, that->x_resolution_);
  std::swap(y_resolution_, that->y_resolution_);
  std::swap(type_, that->type_);
  // Ownership has to travel with data_; otherwise one image would free a caller's buffer and the
  // other would leak its own.
  std::swap(owns_, that->owns_);
}

void BasicImage::reset(int32_t height, int32_t width, int32_t type, int32_t x_resolution,
                       int32_t y_resolution) {
  check_dimensions(height, width);
  // Uses the static form with the new type, because type_ still holds the old one. The checks and
  // the allocation come before any field changes, so a throw leaves the image as it was.
  const int32_t bytes_per_row = bytes_per_row_for_type(type, width);
  const int32_t size = internal::checked_image_bytes(height, bytes_per_row, "rows");
  // Equal byte size is enough for reuse, whatever the shape: a 10 x 20 grey image becomes 20 x 10
  // in the same 200 bytes.
  if (!(owns_ && data_ != nullptr && size_ == size)) {
    adopt_buffer(allocate_zeroed(size, kResetFailure), size);
  } else {
    std::memset(data_, 0, static_cast<size_t>(size_));
  }
  height_ = height;
  width_ = width;
  bytes_per_row_ = bytes_per_row;
  x_resolution_ = x_resolution;
  y_resolution_ = y_resolution;
  type_ = type;
}

void BasicImage::assign(const Image& source) {
  if (&source == this) {
    // The temporary is an owning deep copy, so the assignment never writes to the wrapped buffer.
    if (!owns_) *this = BasicImage(*this);  // take a buffer of its own
    return;
  }
  const int32_t height = source.get_height();
  const int32_t width = source.get_width();
  check_dimensions(height, width);
  const int32_t type = source.get_type();
  // Keep the source's stride, but never one too short for the row data (a
  // view wider than its inner image reports the inner image's stride).
  int64_t bytes_per_row = std::max<int64_t>(source.get_bytes_per_row(), 0);
  bytes_per_row = std::max(bytes_per_row, internal::row_data_bytes(type, width));
  const int32_t size = internal::checked_image_bytes(height, bytes_per_row, "rows");
  // A view on this very image must not be overwritten while it is read.
  const uint8_t* first = source.get_row(0);
  const bool aliased = data_ != nullptr && first != nullptr && first >= data_ && first < data_ + size_;
  const bool reuse = owns_ && data_ != nullptr && size_ == size && !aliased;
  // When the source reads from this image, the copy goes to a fresh buffer and the old one is
  // freed only by adopt_buffer, after the last row has been read.
  uint8_t* buffer = reuse ? data_ : allocate_zeroed(size, kResetFailure);
  copy_rows(source, type, width, height, buffer, bytes_per_row);
  if (!reuse) adopt_buffer(buffer, size);
  // The fields change only after copy_rows, since a source backed by this image may compute its
  // rows from the old geometry.
  height_ = height;
  width_ = width;
  bytes_per_row_ = static_cast<int32_t>(bytes_per_row);
  x_resolution_ = source.get_x_resolution();
  y_resolution_ = source.get_y_resolution();
  type_ = type;
}

void BasicImage::fill_white() {
  if (data_ == nullptr) return;
  if (type_ == kBilevelImage) {
    // Writes the whole buffer, row padding included, and does so for a wrapped one too, so the
    // caller's pixels change.
    std::memset(data_, 0, static_cast<size_t>(size_));
  } else if (type_ == kGreyImage || type_ == kColourImage) {
    std::memset(data_, 255, static_cast<size_t>(size_));
  }
}

void BasicImage::expand_bilevel_to_grey(const BasicImage& bilevel) {
  const int32_t height = bilevel.get_height();
  const int32_t width = bilevel.get_width();
  check_dimensions(height, width);
  const int32_t size = internal::checked_image_bytes(height, width, "rows");
  // The result is built apart and adopted at the end, so the bilevel argument may be this image
  // itself.
  uint8_t* buffer = allocate_zeroed(size, kCompactCopyFailure);
  const int32_t whole = width / 8;
  const int32_t rest = width % 8;
  for (int32_t y = 0; buffer != nullptr && y < height; ++y) {
    const uint8_t* in = bilevel.get_row(y);
    if (in == nullptr) continue;
    uint8_t* out = buffer + static_cast<int64_t>(y) * width;
    for (int32_t i = 0; i < whole; ++i) std::memcpy(out + 8 * i, kExpansion[in[i]].data(), 8);
    // The last partial byte supplies only the remaining pixels: width 19 is 2 whole bytes plus 3
    // pixels. Copying all 8 would run into the next row or past the buffer, and the test for 0
    // avoids reading a byte beyond the row data.
    if (rest != 0) std::memcpy(out + 8 * whole, kExpansion[in[whole]].data(), rest);
  }
  adopt_buffer(buffer, size);
  type_ = kGreyImage;
  height_ = height;
  width_ = width;
  bytes_per_row_ = width;
}

void BasicImage::average_rgb_to_grey(const Image& colour) {
  const int32_t height = colour.get_height();
  const int32_t width = colour.get_width();
  check_dimensions(height, width);
  const int32_t size = internal::checked_image_bytes(height, width, "rows");
  uint8_t* buffer = allocate_zeroed(size, kAllocateFailure);
  for (int32_t y = 0; buffer != nullptr && y < height; ++y) {
    const uint8_t* in = colour.get_row(y);
    if (in == nullptr) continue;
    uint8_t* out = buffer + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x, in += 3) {
      // The sum is formed as int, at most 765, so the quotient fits a byte; the division
      // truncates, as in (10 + 20 + 31) / 3 = 20. The type is not checked here: rows must hold 3
      // bytes per pixel.
      out[x] = static_cast<uint8_t>((in[0] + in[1] + in[2]) / 3);
    }
  }
  adopt_buffer(buffer, size);
  type_ = kGreyImage;
  height_ = height;
  width_ = width;
  bytes_per_row_ = width;
}

GreyLevelImage::GreyLevelImage(const Image& source)
    : BasicImage(source.get_height(), source.get_width(), kGreyImage, source.get_x_resolution(),
                 source.get_y_resolution()) {
  switch (source.get_type()) {
    case kColourImage:
      average_rgb_to_grey(source);  // rows are read by stride: no copy needed
      break;
    case kBilevelImage: {
      const auto* plain = dynamic_cast<const BasicImage*>(&source);
      // expand_bilevel_to_grey reads whole bytes from bit 0, which a BasicImage provides; another
      // kind of image may start at a different bit and is compacted first.
      if (plain != nullptr) {
        expand_bilevel_to_grey(*plain);
      } else {
        expand_bilevel_to_grey(BasicImage(source));  // puts column 0 at bit 0
      }
      break;
    }
    case kGreyImage:
      // Keeps the source's stride, so a padded grey source gives a padded copy, whereas the colour
      // and bilevel cases give a stride equal to the width.
      assign(source);
      break;
    default:
      // The zero-filled image made by the base constructor stands as the result.
      break;
  }
}

GreyLevelImage::~GreyLevelImage() = default;

}  // namespace common
