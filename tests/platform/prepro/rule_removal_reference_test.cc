// Rule removal against a plain reference: a byte-a-pixel version of the
// method, written for clarity, run on ruled tables, broken rules, solid
// bands, noise, dense text and odd row layouts (widths that end inside a
// byte or a word, strides longer than the row, padding bits set). The
// library's buffer must come out byte for byte as the reference says,
// padding included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/prepro/prepro.h"
#include "tests/platform/prepro/test_pages.h"

namespace {

using prepro_test::InkPage;
using prepro_test::rule_state;

// The reference: marks (2) the ink of every row run of at least min_length
// (gaps of up to two white pixels bridged), then clears each vertical
// stretch of marks no thicker than max_thickness unless plain ink lies just
// above and just below it.
void reference_horizontal(InkPage& page, int min_length, int max_thickness) {
  auto at = [&](int x, int y) -> uint8_t& { return page.at(x, y); };
  for (int y = 0; y < page.height; ++y) {
    int x = 0;
    while (x < page.width) {
      if (at(x, y) == 0) {
        ++x;
        continue;
      }
      const int begin = x;
      int last_ink = x;
      for (; x < page.width; ++x) {
        if (at(x, y) != 0) {
          last_ink = x;
        } else if (x - last_ink > 2) {
          break;
        }
      }
      if (last_ink + 1 - begin >= min_length) {
        for (int i = begin; i <= last_ink; ++i) {
          if (at(i, y) != 0) at(i, y) = 2;
        }
      }
      x = last_ink + 1;
    }
  }
  auto plain_ink = [&](int x, int y) { return y >= 0 && y < page.height && at(x, y) == 1; };
  for (int x = 0; x < page.width; ++x) {
    int y = 0;
    while (y < page.height) {
      if (at(x, y) != 2) {
        ++y;
        continue;
      }
      const int begin = y;
      while (y < page.height && at(x, y) == 2) ++y;
      const bool crossed = plain_ink(x, begin - 1) && plain_ink(x, y);
      if (y - begin <= max_thickness && !crossed) {
        for (int i = begin; i < y; ++i) at(x, i) = 3;
      }
    }
  }
  for (uint8_t& v : page.ink) v = (v == 1 || v == 2) ? 1 : 0;
}

InkPage transposed(const InkPage& page) {
  InkPage t(page.height, page.width);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) t.at(y, x) = page.at(x, y);
  }
  return t;
}

void reference_vertical(InkPage& page, int min_length, int max_thickness) {
  InkPage t = transposed(page);
  reference_horizontal(t, min_length, max_thickness);
  page = transposed(t);
}

// A bilevel buffer of any stride whose bits past the width (padding and
// whole spare bytes) hold noise that no pass may touch.
struct Buffer {
  int width;
  int height;
  int bytes_per_row;
  std::vector<unsigned char> bytes;
  Buffer(const InkPage& page, int extra_bytes, std::mt19937& random)
      : width(page.width), height(page.height), bytes_per_row((page.width + 7) / 8 + extra_bytes),
        bytes(static_cast<size_t>(bytes_per_row) * page.height) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char& b = bytes[static_cast<size_t>(y) * bytes_per_row + x / 8];
        const auto mask = static_cast<unsigned char>(0x80 >> (x % 8));
        b = static_cast<unsigned char>(page.at(x, y) ? (b | mask) : (b & ~mask));
      }
    }
  }
  // The same padding with these pixels.
  Buffer with_pixels(const InkPage& page) const {
    Buffer out = *this;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        unsigned char& b = out.bytes[static_cast<size_t>(y) * bytes_per_row + x / 8];
        const auto mask = static_cast<unsigned char>(0x80 >> (x % 8));
        b = static_cast<unsigned char>(page.at(x, y) ? (b | mask) : (b & ~mask));
      }
    }
    return out;
  }
};

// Pages that exercise every branch: rules whole and broken (gaps of one to
// three pixels), crossed by strokes, touching the page edges, thicker than
// the limit, ruled tables with text in the cells, noise, dense text.
InkPage ruled_table(int width, int height, std::mt19937& random) {
  InkPage page = prepro_test::text_page(width, height, static_cast<unsigned>(random()));
  const int step_y = std::max(height / 7, 3);
  const int step_x = std::max(width / 5, 3);
  for (int y = 1; y < height; y += step_y) page.fill(0, y, width, y + 1 + static_cast<int>(random() % 4));
  for (int x = 2; x < width; x += step_x) page.fill(x, 0, x + 1 + static_cast<int>(random() % 4), height);
  return page;
}

InkPage broken_rules(int width, int height, std::mt19937& random) {
  InkPage page(width, height);
  for (int y = 2; y + 6 < height; y += 9) {
    const int thickness = 1 + static_cast<int>(random() % 6);
    page.fill(0, y, width, y + thickness);
    const int gap = 1 + (y / 9) % 3;  // 1, 2 or 3 white columns
    for (int x = 5 + static_cast<int>(random() % 20); x + gap < width; x += 13 + static_cast<int>(random() % 40)) {
      for (int r = y; r < y + thickness; ++r) {
        for (int g = 0; g < gap; ++g) page.at(x + g, r) = 0;
      }
    }
  }
  for (int x = 3; x < width; x += 17) page.fill(x, 0, x + 2, height);  // strokes across
  return page;
}

InkPage bands_and_bars(int width, int height, std::mt19937& random) {
  InkPage page(width, height);
  for (int k = 0; k < 40; ++k) {
    const int x0 = static_cast<int>(random() % width);
    const int y0 = static_cast<int>(random() % height);
    const int w = 1 + static_cast<int>(random() % width);
    const int h = 1 + static_cast<int>(random() % 12);
    if (k % 2 == 0) {
      page.fill(x0, y0, x0 + w, y0 + h);
    } else {
      page.fill(x0, y0, x0 + h, y0 + w);
    }
  }
  return page;
}

InkPage noise(int width, int height, int percent, std::mt19937& random) {
  InkPage page(width, height);
  for (uint8_t& v : page.ink) v = static_cast<int>(random() % 100) < percent;
  return page;
}

struct Size {
  int width, height;
};

TEST(PreproRuleRemovalReference, EveryPassMatchesThePlainMethodByteForByte) {
  const Size sizes[] = {{1, 1}, {3, 70}, {8, 8}, {63, 40}, {64, 64}, {65, 33},
                        {127, 9}, {129, 130}, {200, 77}, {517, 301}};
  struct Setting {
    int min_length, max_thickness, cap;
  } settings[] = {{5, 3, 0}, {20, 8, 0}, {40, 60, 0}, {40, 60, 4}, {1, 1, 0}, {12, 2, 9}, {300, 8, 0}};
  std::mt19937 random(2026);
  int pages = 0;
  for (const Size& s : sizes) {
    std::vector<std::pair<std::string, InkPage>> cases;
    cases.emplace_back("table", ruled_table(s.width, s.height, random));
    cases.emplace_back("broken", broken_rules(s.width, s.height, random));
    cases.emplace_back("bands", bands_and_bars(s.width, s.height, random));
    cases.emplace_back("noise 8", noise(s.width, s.height, 8, random));
    cases.emplace_back("noise 85", noise(s.width, s.height, 85, random));
    cases.emplace_back("text", prepro_test::text_page(s.width, s.height, static_cast<unsigned>(random())));
    InkPage full(s.width, s.height);
    full.fill(0, 0, s.width, s.height);
    cases.emplace_back("black", full);
    for (const auto& [name, page] : cases) {
      for (const Setting& setting : settings) {
        for (int pass = 0; pass < 3; ++pass) {  // horizontal, vertical, both in turn
          const int extra = static_cast<int>(random() % 6);
          Buffer buffer(page, extra, random);
          InkPage expected = page;
          const int thickness = setting.cap > 0 ? std::min(setting.max_thickness, setting.cap) : setting.max_thickness;
          if (pass != 1) reference_horizontal(expected, setting.min_length, thickness);
          if (pass != 0) reference_vertical(expected, setting.min_length, thickness);
          const Buffer want = buffer.with_pixels(expected);
          void* state = rule_state(buffer, setting.min_length, setting.max_thickness);
          ASSERT_NE(state, nullptr);
          if (pass != 1) {
            ASSERT_EQ(lrm_do_horz(state, setting.cap), PREPRO_OK);
          }
          if (pass != 0) {
            ASSERT_EQ(lrm_do_vert(state, setting.cap), PREPRO_OK);
          }
          ASSERT_EQ(lrm_exit(state), PREPRO_OK);
          ASSERT_EQ(buffer.bytes, want.bytes)
              << name << " " << s.width << " x " << s.height << " (stride " << buffer.bytes_per_row << "), length "
              << setting.min_length << ", thickness " << setting.max_thickness << " cap " << setting.cap << ", pass "
              << pass;
          ++pages;
        }
      }
    }
  }
  EXPECT_GT(pages, 0);
}

// A page the size the segmentor hands over (A4 at 300 dpi, rules found with
// the lengths it asks for): a table of rules over dense text.
TEST(PreproRuleRemovalReference, A4TableMatchesThePlainMethod) {
  std::mt19937 random(300);
  const InkPage page = ruled_table(2480, 3508, random);
  for (int pass = 0; pass < 2; ++pass) {
    Buffer buffer(page, 0, random);
    InkPage expected = page;
    if (pass == 0) {
      reference_horizontal(expected, 900, 60);
    } else {
      reference_vertical(expected, 900, 60);
    }
    const Buffer want = buffer.with_pixels(expected);
    void* state = rule_state(buffer, 900, 60);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(pass == 0 ? lrm_do_horz(state, 60) : lrm_do_vert(state, 60), PREPRO_OK);
    ASSERT_EQ(lrm_exit(state), PREPRO_OK);
    EXPECT_EQ(buffer.bytes, want.bytes) << "pass " << pass;
    EXPECT_NE(page.ink, expected.ink) << "the table's rules should have gone";
  }
}

}  // namespace
