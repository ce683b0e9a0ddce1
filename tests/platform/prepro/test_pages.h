// Synthetic pages for the preprocessing tests: a clean rendering of text-like
// glyphs (the truth), its grey and colour scans under uneven lighting with
// noise, rotation by a known angle, and bilevel buffers in the library's
// layout. Deterministic: every page comes from a fixed seed.
#ifndef TESTS_PLATFORM_PREPRO_TEST_PAGES_H_
#define TESTS_PLATFORM_PREPRO_TEST_PAGES_H_

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "platform/prepro/prepro.h"

namespace prepro_test {

constexpr double kPi = 3.14159265358979323846;

// One byte a pixel, 1 = ink.
struct InkPage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> ink;
  InkPage(int w, int h) : width(w), height(h), ink(static_cast<size_t>(w) * h, 0) {}
  uint8_t& at(int x, int y) { return ink[static_cast<size_t>(y) * width + x]; }
  uint8_t at(int x, int y) const { return ink[static_cast<size_t>(y) * width + x]; }
  void fill(int x0, int y0, int x1, int y1) {  // inclusive-exclusive, clipped
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) at(x, y) = 1;
    }
  }
  int64_t count() const {
    int64_t n = 0;
    for (uint8_t v : ink) n += v;
    return n;
  }
};

// Lines of glyphs made of horizontal and vertical strokes in 32 x 32 cells,
// one line every 56 rows, margins of 40 pixels.
inline InkPage text_page(int width, int height, unsigned seed = 7) {
  InkPage page(width, height);
  std::mt19937 random(seed);
  for (int top = 40; top + 32 <= height - 40; top += 56) {
    for (int left = 40; left + 32 <= width - 40; left += 36) {
      if (random() % 9 == 0) continue;  // a space
      const int strokes = 2 + static_cast<int>(random() % 3);
      for (int s = 0; s < strokes; ++s) {
        const int thickness = 3 + static_cast<int>(random() % 2);
        const int along = static_cast<int>(random() % 24);
        const int from = static_cast<int>(random() % 10), to = 22 + static_cast<int>(random() % 10);
        if (random() % 2 == 0) {
          page.fill(left + from, top + along, left + to, top + along + thickness);
        } else {
          page.fill(left + along, top + from, left + along + thickness, top + to);
        }
      }
    }
  }
  return page;
}

// Grey levels of a scan: paper and ink scaled by a lighting that falls from
// 1 at the top left to dim at the bottom right, plus Gaussian noise.
inline std::vector<uint8_t> grey_scan(const InkPage& page, double dim, double noise, unsigned seed = 11) {
  std::vector<uint8_t> grey(page.ink.size());
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const double t = 0.5 * (static_cast<double>(x) / page.width + static_cast<double>(y) / page.height);
      const double light = 1.0 - (1.0 - dim) * t;
      double value = (page.at(x, y) ? 35.0 : 235.0) * light;
      if (noise > 0) value += gauss(random);
      grey[static_cast<size_t>(y) * page.width + x] = static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
  }
  return grey;
}

// A colour scan: blue ink on cream paper under the same lighting and noise.
inline std::vector<uint8_t> colour_scan(const InkPage& page, double dim, double noise, unsigned seed = 13) {
  std::vector<uint8_t> rgb(page.ink.size() * 3);
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
  const double paper[3] = {245, 235, 200}, ink[3] = {30, 40, 140};
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const double t = 0.5 * (static_cast<double>(x) / page.width + static_cast<double>(y) / page.height);
      const double light = 1.0 - (1.0 - dim) * t;
      for (int c = 0; c < 3; ++c) {
        double value = (page.at(x, y) ? ink[c] : paper[c]) * light;
        if (noise > 0) value += gauss(random);
        rgb[(static_cast<size_t>(y) * page.width + x) * 3 + c] =
            static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
  return rgb;
}

// A scan as a book on a flatbed gives it: the ink's edges softened by the
// optics (each pixel the mean of its 3 x 3 neighbourhood), light falling off
// towards the corners, a deep shadow band down the gutter at a third of the
// width, a tinted box behind part of the text, a lower contrast than a clean
// print, and noise. channels 1 gives grey, 3 colour (dark red ink on cream
// paper, a pale blue box).
inline std::vector<uint8_t> shaded_scan(const InkPage& page, int channels, double noise, unsigned seed = 17) {
  std::vector<uint8_t> out(page.ink.size() * static_cast<size_t>(channels));
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, noise > 0 ? noise : 1.0);
  const double grey_paper[3] = {215, 215, 215}, grey_ink[3] = {75, 75, 75}, grey_box[3] = {185, 185, 185};
  const double rgb_paper[3] = {250, 238, 210}, rgb_ink[3] = {150, 30, 40}, rgb_box[3] = {175, 205, 240};
  const double* paper = channels == 3 ? rgb_paper : grey_paper;
  const double* ink = channels == 3 ? rgb_ink : grey_ink;
  const double* box = channels == 3 ? rgb_box : grey_box;
  const double gutter = page.width / 3.0, gutter_width = page.width / 12.0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      double cover = 0, cells = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = std::clamp(x + dx, 0, page.width - 1), yy = std::clamp(y + dy, 0, page.height - 1);
          cover += page.at(xx, yy);
          cells += 1;
        }
      }
      cover /= cells;
      const double rx = 2.0 * x / page.width - 1.0, ry = 2.0 * y / page.height - 1.0;
      const double vignette = 1.0 - 0.2 * (rx * rx + ry * ry);
      const double g = (x - gutter) / gutter_width;
      const double light = vignette * (1.0 - 0.5 * std::exp(-g * g));
      const bool in_box = x > page.width * 3 / 5 && x < page.width * 9 / 10 && y > page.height / 5 &&
                          y < page.height * 3 / 5;
      const double* ground = in_box ? box : paper;
      for (int c = 0; c < channels; ++c) {
        double value = light * (ground[c] * (1.0 - cover) + ink[c] * cover);
        if (noise > 0) value += gauss(random);
        out[(static_cast<size_t>(y) * page.width + x) * channels + c] =
            static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
      }
    }
  }
  return out;
}

// The page turned so that its horizontal lines run at the given angle
// (degrees, rows counting downwards: a positive angle falls to the right),
// same size, about its centre, nearest pixel.
inline InkPage rotated(const InkPage& page, double degrees) {
  InkPage out(page.width, page.height);
  const double a = degrees * kPi / 180.0, s = std::sin(a), c = std::cos(a);
  const double cx = page.width / 2.0, cy = page.height / 2.0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * c + dy * s + cx, v = -dx * s + dy * c + cy;
      const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
      if (iu >= 0 && iv >= 0 && iu < page.width && iv < page.height) out.at(x, y) = page.at(iu, iv);
    }
  }
  return out;
}

// A bilevel buffer in the library's layout (rows padded to 32 bits).
struct Bits {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  std::vector<uint8_t> bytes;
  Bits(int w, int h) : width(w), height(h), bytes_per_row(4 * ((w + 31) / 32)),
                       bytes(static_cast<size_t>(bytes_per_row) * h, 0) {}
  explicit Bits(const InkPage& page) : Bits(page.width, page.height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (page.at(x, y)) set(x, y);
      }
    }
  }
  bool get(int x, int y) const { return (bytes[static_cast<size_t>(y) * bytes_per_row + x / 8] >> (7 - x % 8)) & 1; }
  void set(int x, int y) { bytes[static_cast<size_t>(y) * bytes_per_row + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); }
  InkPage ink() const {
    InkPage page(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) page.at(x, y) = get(x, y);
    }
    return page;
  }
};

// The rule-removal state over a bilevel buffer (Bits, or any buffer with
// its fields), its length and thickness fields set for both directions;
// null when the library refuses the buffer.
template <class Buffer>
void* rule_state(Buffer& buffer, int min_length, int max_thickness) {
  void* state = lrm_init_mem(buffer.bytes.data(), static_cast<uint16_t>(buffer.height),
                             static_cast<uint16_t>(buffer.width), static_cast<uint16_t>(buffer.bytes_per_row));
  if (state == nullptr) return nullptr;
  auto* fields = static_cast<unsigned char*>(state);
  const int32_t values[4] = {min_length, max_thickness, min_length, max_thickness};
  const int offsets[4] = {PREPRO_LRM_HORZ_MIN_LENGTH_OFFSET, PREPRO_LRM_HORZ_MAX_THICKNESS_OFFSET,
                          PREPRO_LRM_VERT_MIN_LENGTH_OFFSET, PREPRO_LRM_VERT_MAX_THICKNESS_OFFSET};
  for (int i = 0; i < 4; ++i) std::memcpy(fields + offsets[i], &values[i], sizeof(int32_t));
  return state;
}

// How well a result matches the truth.
struct Agreement {
  double overall = 0;  // pixels equal
  double recall = 0;   // truth ink found
  double precision = 0;  // found ink that is truth ink
};

inline Agreement compare(const InkPage& truth, const InkPage& found) {
  int64_t equal = 0, ink = 0, hits = 0, marked = 0;
  for (size_t i = 0; i < truth.ink.size(); ++i) {
    equal += truth.ink[i] == found.ink[i];
    ink += truth.ink[i];
    marked += found.ink[i];
    hits += truth.ink[i] && found.ink[i];
  }
  Agreement a;
  a.overall = static_cast<double>(equal) / truth.ink.size();
  a.recall = ink == 0 ? 1.0 : static_cast<double>(hits) / ink;
  a.precision = marked == 0 ? 1.0 : static_cast<double>(hits) / marked;
  return a;
}

// The angle of the text lines of a page (degrees, the sign as for rotated()),
// measured apart from the library: each line is found at the middle of the
// page and followed column by column to both sides, and the mean ink row of
// every column is fitted by least squares; the lines' slopes are averaged,
// weighted by their columns.
inline double line_angle(const InkPage& page) {
  std::vector<double> row_ink(page.height, 0);
  const int x0 = page.width * 9 / 20, x1 = page.width * 11 / 20;
  for (int y = 0; y < page.height; ++y) {
    for (int x = x0; x < x1; ++x) row_ink[y] += page.at(x, y);
  }
  double sum_slope = 0, weight = 0;
  for (int y = 27; y + 27 < page.height; ++y) {
    bool peak = row_ink[y] > 0;
    for (int d = -27; d <= 27 && peak; ++d) {
      if (row_ink[y + d] > row_ink[y] || (d < 0 && row_ink[y + d] == row_ink[y])) peak = false;
    }
    if (!peak) continue;
    double sx = 0, sy = 0, sxx = 0, sxy = 0, n = 0;
    for (int direction : {1, -1}) {
      double centre = y;
      for (int x = page.width / 2; x >= 0 && x < page.width; x += direction) {
        double ink = 0, rows = 0;
        const int c = static_cast<int>(std::lround(centre));
        for (int yy = std::max(c - 24, 0); yy <= std::min(c + 24, page.height - 1); ++yy) {
          if (page.at(x, yy)) {
            ink += 1;
            rows += yy;
          }
        }
        if (ink == 0) continue;
        const double my = rows / ink;
        sx += x;
        sy += my;
        sxx += static_cast<double>(x) * x;
        sxy += x * my;
        n += 1;
        centre = 0.9 * centre + 0.1 * my;
      }
    }
    if (n < 50) continue;
    sum_slope += (n * sxy - sx * sy) / (n * sxx - sx * sx) * n;
    weight += n;
  }
  return weight == 0 ? 0.0 : std::atan(sum_slope / weight) * 180.0 / kPi;
}

}  // namespace prepro_test

#endif  // TESTS_PLATFORM_PREPRO_TEST_PAGES_H_
