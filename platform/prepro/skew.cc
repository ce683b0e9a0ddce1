// Skew measuring and deskewing of bilevel, grey and colour pages.
//
// Method: projection profiles. For a candidate angle a, every ink pixel (x, y)
// is counted in the bin y - x tan a; when a is the angle of the text lines,
// the rows of each line fall into few bins and the profile concentrates into
// full lines and empty gaps, which the sum of the squared bins measures. The angle is searched within +-5 degrees in
// steps of 0.2 degree, then within +-0.2 degree of the best in steps of 0.02.
// Ink is counted a byte at a time (eight pixels, placed at the byte's
// middle), which moves a pixel by less than half a bin at these angles.
// Grey and colour pages are first thresholded as the binariser does, at
// half their resolution when they are large (a fourth of the work, and the
// lines of a page still span hundreds of bins). An
// angle under a tenth of a degree is reported as none: it moves the ends of
// a 20 cm line by less than 0.4 mm, which the line finding takes in its
// stride, while turning the page would resample every pixel.
// Turning maps every pixel of the new page back into the source: nearest
// pixel for bilevel pages, bilinear interpolation for grey and colour ones;
// no turn into a page of the same size leaves the pixels as they are.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/prepro/bitmap.h"

namespace prepro {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxDegrees = 5.0;
constexpr double kCoarseStep = 0.2;
constexpr double kFineStep = 0.02;
constexpr double kMinDegrees = 0.1;
constexpr int64_t kMinInkPixels = 100;
constexpr double kUnit = 65536.0;

// Ink pixels of each byte value (a table: the build targets no popcount
// instruction).
constexpr std::array<unsigned char, 256> kBitsSet = [] {
  std::array<unsigned char, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(std::popcount(static_cast<unsigned>(i)));
  return table;
}();

struct Bitmap {
  const unsigned char* bits;
  int height;
  int width;
  int64_t bytes_per_row;
};

int64_t count_ink(const Bitmap& page) {
  int64_t ink = 0;
  const int bytes = (page.width + 7) / 8;
  for (int y = 0; y < page.height; ++y) {
    const unsigned char* row = page.bits + y * page.bytes_per_row;
    for (int bx = 0; bx < bytes; ++bx) {
      unsigned char byte = row[bx];
      if (bx == bytes - 1 && page.width % 8 != 0) byte &= static_cast<unsigned char>(0xff << (8 - page.width % 8));
      ink += kBitsSet[byte];
    }
  }
  return ink;
}

double profile_score(const Bitmap& page, double degrees, Vector<int64_t>& profile,
                     Vector<int>& shift) {
  const int bytes = (page.width + 7) / 8;
  const double slope = std::tan(degrees * kPi / 180.0);
  const int max_shift = static_cast<int>(std::ceil(std::fabs(slope) * (bytes * 8.0))) + 1;
  profile.assign(static_cast<size_t>(page.height) + 2 * max_shift + 2, 0);
  shift.resize(static_cast<size_t>(bytes));
  for (int bx = 0; bx < bytes; ++bx) {
    shift[bx] = max_shift - static_cast<int>(std::lround((bx * 8 + 4) * slope));
  }
  for (int y = 0; y < page.height; ++y) {
    const unsigned char* row = page.bits + y * page.bytes_per_row;
    for (int bx = 0; bx < bytes; ++bx) {
      unsigned char byte = row[bx];
      if (byte == 0) continue;
      if (bx == bytes - 1 && page.width % 8 != 0) byte &= static_cast<unsigned char>(0xff << (8 - page.width % 8));
      profile[static_cast<size_t>(y + shift[bx])] += kBitsSet[byte];
    }
  }
  double score = 0;
  for (size_t i = 0; i < profile.size(); ++i) {
    const double d = static_cast<double>(profile[i]);
    score += d * d;
  }
  return score;
}

// The skew angle in degrees, 0 when the page holds too little ink, no
// angle beats 0 or the best is under kMinDegrees.
double measure_skew(const Bitmap& page) {
  if (page.width == 0 || page.height == 0 || count_ink(page) < kMinInkPixels) return 0.0;
  Vector<int64_t> profile;
  Vector<int> shift;
  const double level = profile_score(page, 0.0, profile, shift);
  double best_angle = 0.0, best_score = level;
  auto consider = [&](double angle) {
    const double score = profile_score(page, angle, profile, shift);
    if (score > best_score) {
      best_score = score;
      best_angle = angle;
    }
  };
  const int coarse = static_cast<int>(std::lround(kMaxDegrees / kCoarseStep));
  for (int i = -coarse; i <= coarse; ++i) {
    if (i != 0) consider(i * kCoarseStep);
  }
  const double centre = best_angle;
  const int fine = static_cast<int>(std::lround(kCoarseStep / kFineStep));
  for (int i = -fine; i <= fine; ++i) {
    if (i != 0) consider(centre + i * kFineStep);
  }
  return std::fabs(best_angle) < kMinDegrees ? 0.0 : best_angle;
}

void encode_angle(double degrees, int32_t* sine, int32_t* cosine) {
  const double radians = degrees * kPi / 180.0;
  *sine = static_cast<int32_t>(std::lround(std::sin(radians) * kUnit));
  *cosine = static_cast<int32_t>(std::lround(std::cos(radians) * kUnit));
}

struct Turn {
  double sine;
  double cosine;
};

// The turn by nothing into a page of the source's size.
bool keeps_the_page(const Turn& turn, int height, int width, int new_height, int new_width) {
  return turn.sine == 0.0 && turn.cosine == 1.0 && new_height == height && new_width == width;
}

bool decode_angle(int32_t sine, int32_t cosine, Turn& turn) {
  const double norm = std::hypot(static_cast<double>(sine), static_cast<double>(cosine));
  if (norm == 0) return false;
  turn.sine = sine / norm;
  turn.cosine = cosine / norm;
  return true;
}

bool turned_size(const Turn& turn, int height, int width, int32_t* new_height, int32_t* new_width) {
  const double s = std::fabs(turn.sine), c = std::fabs(turn.cosine);
  const double w = std::ceil(width * c + height * s - 1e-6);
  const double h = std::ceil(width * s + height * c - 1e-6);
  const double max_side = static_cast<double>(PREPRO_MAX_SIDE);
  if (w > max_side || h > max_side) return false;
  *new_width = static_cast<int32_t>(std::max(w, 0.0));
  *new_height = static_cast<int32_t>(std::max(h, 0.0));
  return true;
}

// Source position of the centre of new pixel (0, y): the new page's centre is
// the source's centre, and the source is the new page turned by the skew.
struct Walk {
  double x, y, dx, dy;
};

Walk walk_row(const Turn& turn, int height, int width, int new_height, int new_width, int y) {
  const double u = 0.5 - new_width / 2.0;
  const double v = y + 0.5 - new_height / 2.0;
  return Walk{u * turn.cosine - v * turn.sine + width / 2.0, u * turn.sine + v * turn.cosine + height / 2.0,
              turn.cosine, turn.sine};
}

void turn_bilevel(const Turn& turn, const Bitmap& source, unsigned char* out, int new_height,
                  int new_width, int64_t new_bytes_per_row) {
  if (new_bytes_per_row == 0) return;  // rows of no byte (out may be null)
  if (keeps_the_page(turn, source.height, source.width, new_height, new_width)) {
    const size_t full = static_cast<size_t>(new_width / 8);
    for (int y = 0; y < new_height; ++y) {
      unsigned char* row = out + y * new_bytes_per_row;
      const unsigned char* from = source.bits + y * source.bytes_per_row;
      std::memset(row, 0, static_cast<size_t>(new_bytes_per_row));
      std::memcpy(row, from, full);
      if (new_width % 8 != 0) row[full] = from[full] & static_cast<unsigned char>(0xff << (8 - new_width % 8));
    }
    return;
  }
  for (int y = 0; y < new_height; ++y) {
    unsigned char* row = out + y * new_bytes_per_row;
    std::memset(row, 0, static_cast<size_t>(new_bytes_per_row));
    Walk walk = walk_row(turn, source.height, source.width, new_height, new_width, y);
    for (int x = 0; x < new_width; ++x, walk.x += walk.dx, walk.y += walk.dy) {
      const double fx = std::floor(walk.x), fy = std::floor(walk.y);
      if (fx < 0 || fy < 0 || fx >= source.width || fy >= source.height) continue;
      if (get_bit(source.bits + static_cast<int64_t>(fy) * source.bytes_per_row, static_cast<int>(fx))) {
        set_bit(row, x);
      }
    }
  }
}

void sample_bilinear(const unsigned char* pixels, int height, int width, int channels, double x,
                     double y, const unsigned char* background, unsigned char* out) {
  const double fx = x - 0.5, fy = y - 0.5;
  if (height == 0 || width == 0 || fx < -0.5 || fy < -0.5 || fx > width - 0.5 || fy > height - 0.5) {
    std::memcpy(out, background, static_cast<size_t>(channels));
    return;
  }
  const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
  const double wx = fx - x0, wy = fy - y0;
  const int xa = std::clamp(x0, 0, width - 1), xb = std::clamp(x0 + 1, 0, width - 1);
  const int ya = std::clamp(y0, 0, height - 1), yb = std::clamp(y0 + 1, 0, height - 1);
  const int64_t stride = static_cast<int64_t>(width) * channels;
  for (int c = 0; c < channels; ++c) {
    const double top = pixels[ya * stride + xa * channels + c] * (1 - wx) + pixels[ya * stride + xb * channels + c] * wx;
    const double bottom = pixels[yb * stride + xa * channels + c] * (1 - wx) + pixels[yb * stride + xb * channels + c] * wx;
    out[c] = static_cast<unsigned char>(std::lround(top * (1 - wy) + bottom * wy));
  }
}

// Pages with both sides at least this long are measured at half size.
constexpr int kHalvedSide = 600;

// The page at half its size, each pixel the mean of a 2 x 2 square (the last
// row or column of an odd side stands alone).
void halve(const GreyPage& page, GreyPage& half) {
  half.width = (page.width + 1) / 2;
  half.height = (page.height + 1) / 2;
  half.pixels.assign(static_cast<size_t>(half.width) * half.height, 0);
  for (int y = 0; y < half.height; ++y) {
    const unsigned char* top = page.row(2 * y);
    const unsigned char* bottom = page.row(std::min(2 * y + 1, page.height - 1));
    unsigned char* out = half.row(y);
    for (int x = 0; x < half.width; ++x) {
      const int left = 2 * x, right = std::min(2 * x + 1, page.width - 1);
      out[x] = static_cast<unsigned char>((top[left] + top[right] + bottom[left] + bottom[right] + 2) / 4);
    }
  }
}

bool valid_pixels(int channels, int height, int width) {
  return (channels == 1 || channels == 3) && valid_side(height) && valid_side(width);
}

}  // namespace

}  // namespace prepro

extern "C" {

PREPRO_API int skbitmap_mem(const unsigned char* bits, int height, int width, int bytes_per_row,
                            int32_t* a, int32_t* b, int32_t* new_height, int32_t* new_width) {
  if (a == nullptr || b == nullptr || new_height == nullptr || new_width == nullptr) return PREPRO_ERROR_ARGUMENT;
  if (!prepro::valid_bilevel(bits, height, width, bytes_per_row)) return PREPRO_ERROR_ARGUMENT;
  try {
    const double angle = prepro::measure_skew(prepro::Bitmap{bits, height, width, bytes_per_row});
    prepro::encode_angle(angle, a, b);
    prepro::Turn turn{};
    prepro::decode_angle(*a, *b, turn);
    return prepro::turned_size(turn, height, width, new_height, new_width) ? PREPRO_OK : PREPRO_ERROR_ARGUMENT;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  }
}

PREPRO_API int skrotbmp_mem(int32_t a, int32_t b, const unsigned char* bits, int height, int width,
                            int bytes_per_row, unsigned char* out, int new_height, int new_width,
                            int new_bytes_per_row, int flags) {
  prepro::Turn turn{};
  if (flags != 0 || !prepro::decode_angle(a, b, turn)) return PREPRO_ERROR_ARGUMENT;
  if (!prepro::valid_bilevel(bits, height, width, bytes_per_row) ||
      !prepro::valid_bilevel(out, new_height, new_width, new_bytes_per_row)) {
    return PREPRO_ERROR_ARGUMENT;
  }
  prepro::turn_bilevel(turn, prepro::Bitmap{bits, height, width, bytes_per_row}, out, new_height,
                       new_width, new_bytes_per_row);
  return PREPRO_OK;
}

PREPRO_API int sk_color_mem(prepro_row_callback_fn read_row, void* context, int channels,
                            int height, int width, int32_t* p, int32_t* q) {
  if (read_row == nullptr || p == nullptr || q == nullptr || !prepro::valid_pixels(channels, height, width)) {
    return PREPRO_ERROR_ARGUMENT;
  }
  try {
    prepro::GreyPage page;
    const int read = prepro::read_grey_page(read_row, context, channels, width, 0, width, 0, height, page);
    if (read != PREPRO_OK) return read;
    prepro::GreyPage half;
    if (height >= prepro::kHalvedSide && width >= prepro::kHalvedSide) {
      prepro::halve(page, half);
      page = std::move(half);
    }
    const int64_t bytes_per_row = prepro::padded_bytes_per_row(page.width);
    prepro::Vector<unsigned char> bits(static_cast<size_t>(bytes_per_row * page.height));
    prepro::threshold_page(page, prepro::ThresholdSettings{}, bits.data(), bytes_per_row);
    prepro::encode_angle(prepro::measure_skew(prepro::Bitmap{bits.data(), page.height, page.width, bytes_per_row}), p,
                         q);
    return PREPRO_OK;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  }
}

PREPRO_API int skrotdim(int32_t p, int32_t q, int height, int width, int32_t* new_height,
                        int32_t* new_width) {
  prepro::Turn turn{};
  if (new_height == nullptr || new_width == nullptr || !prepro::valid_side(height) || !prepro::valid_side(width) ||
      !prepro::decode_angle(p, q, turn)) {
    return PREPRO_ERROR_ARGUMENT;
  }
  return prepro::turned_size(turn, height, width, new_height, new_width) ? PREPRO_OK : PREPRO_ERROR_ARGUMENT;
}

PREPRO_API int skrotimg_bg_mem(int32_t p, int32_t q, int channels, unsigned char* pixels,
                               int height, int width, const unsigned char* background,
                               int new_height, int new_width, int flags) {
  prepro::Turn turn{};
  if (flags != 0 || background == nullptr || !prepro::decode_angle(p, q, turn) ||
      !prepro::valid_pixels(channels, height, width) || !prepro::valid_pixels(channels, new_height, new_width)) {
    return PREPRO_ERROR_ARGUMENT;
  }
  const size_t old_size = static_cast<size_t>(height) * width * channels;
  const size_t new_size = static_cast<size_t>(new_height) * new_width * channels;
  if (pixels == nullptr && (old_size != 0 || new_size != 0)) return PREPRO_ERROR_ARGUMENT;
  if (prepro::keeps_the_page(turn, height, width, new_height, new_width)) return PREPRO_OK;
  try {
    prepro::Vector<unsigned char> source(pixels, pixels + old_size);
    for (int y = 0; y < new_height; ++y) {
      unsigned char* row = pixels + static_cast<size_t>(y) * new_width * channels;
      prepro::Walk walk = prepro::walk_row(turn, height, width, new_height, new_width, y);
      for (int x = 0; x < new_width; ++x, walk.x += walk.dx, walk.y += walk.dy) {
        prepro::sample_bilinear(source.data(), height, width, channels, walk.x, walk.y, background,
                                row + static_cast<size_t>(x) * channels);
      }
    }
    return PREPRO_OK;
  } catch (const std::bad_alloc&) {
    return PREPRO_ERROR_MEMORY;
  }
}

}  // extern "C"
