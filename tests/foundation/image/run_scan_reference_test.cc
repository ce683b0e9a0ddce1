// Run scanning, component images and bit counts against plain bit-by-bit
// versions on every width and bit offset, each row in a heap block of its
// own size (so a read past the row shows under the address sanitizer); and
// the complete record structure of the connected components (boxes, links,
// runs, in storage order) of a set of pages, held as digests taken from the
// straightforward labelling, so that a faster one must build the very same
// records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/bit_rows.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/connected_components.h"
#include "foundation/image/image_as_runs.h"

namespace {

using common::BasicImage;
using common::BoxedImage;
using common::ConnectedComponents;
using common::RunList;

// Column 0 is the highest bit of byte 0. Bit 10, for instance, is in byte 1 and is shifted down by
// 5.
bool bit_of(const uint8_t* row, int64_t bit) { return (row[bit >> 3] >> (7 - (bit & 7))) & 1; }

// The reference for scan_row_runs: each run is a pair of first and last ink column, both inclusive
// and counted from offset, not from the start of the row. The bits 01101 give (1, 2) and (4, 4).
RunList plain_runs(const uint8_t* row, int64_t offset, int32_t width) {
  RunList runs;
  for (int32_t x = 0; x < width;) {
    if (!bit_of(row, offset + x)) {
      ++x;
      continue;
    }
    const int32_t first = x;
    while (x < width && bit_of(row, offset + x)) ++x;
    // The inner loop stops one column past the run, at white or at the width, hence x - 1.
    runs.emplace_back(first, x - 1);
  }
  return runs;
}

// Widths go up one by one to 140 and then in steps of 23, ending at 278. With 20 bit offsets each,
// runs start and end at every position within a byte.
TEST(RunScanReference, EveryWidthAndOffsetMatchesABitByBitScan) {
  std::mt19937 random(91);
  for (int32_t width = 1; width <= 300; width += (width < 140 ? 1 : 23)) {
    for (int64_t offset = 0; offset < 20; ++offset) {
      for (int pattern = 0; pattern < 5; ++pattern) {
        // Just enough bytes for the bits in use: offset 3 and width 14 make 17 bits, so 3 bytes.
        // Bits left over in the last byte can be ink, and neither the scan nor the count may
        // include them.
        const auto bytes = static_cast<size_t>((offset + width + 7) / 8);
        auto row = std::make_unique<uint8_t[]>(bytes);
        for (size_t i = 0; i < bytes; ++i) {
          switch (pattern) {
            case 0: row[i] = static_cast<uint8_t>(random()); break;
            case 1: row[i] = 0xFF; break;
            case 2: row[i] = 0x00; break;
            // Mostly five white bytes followed by four black ones, with about a quarter of the
            // bytes random, so that runs cross many bytes and also break off within one.
            case 3: row[i] = (random() % 4 == 0) ? static_cast<uint8_t>(random()) : (i % 9 < 5 ? 0x00 : 0xFF); break;
            default: row[i] = static_cast<uint8_t>((random() % 2 ? 0xF0 : 0x0F) ^ (i % 3 ? 0 : 0xFF)); break;
          }
        }
        RunList runs;
        common::scan_row_runs(runs, row.get(), offset, width);
        ASSERT_EQ(runs, plain_runs(row.get(), offset, width)) << "width " << width << " offset " << offset
                                                              << " pattern " << pattern;
        int64_t ink = 0;
        for (int32_t x = 0; x < width; ++x) ink += bit_of(row.get(), offset + x);
        ASSERT_EQ(common::internal::count_bits(row.get(), offset, width), ink) << width << " " << offset;
      }
    }
  }
}

// A page of synthetic text: strokes, bars, dots and specks, deterministic.
BasicImage text_page(int width, int height, unsigned seed) {
  BasicImage page(height, width, common::kBilevelImage, 300, 300);
  std::mt19937 random(seed);
  // Clips the rectangle to the page, because shapes near the right and bottom edges reach beyond
  // it.
  auto fill = [&](int x0, int y0, int w, int h) {
    for (int y = std::max(y0, 0); y < std::min(y0 + h, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x0 + w, width); ++x) page.set_pixel(x, y, 1);
    }
  };
  for (int top = 4; top < height; top += 30) {
    for (int left = 3; left < width; left += 26) {
      // The kinds build on each other: each cell has a vertical stroke, 1 and up add a bar, 2 and
      // up a dot, 3 a speck and 4 a block. Adding or removing a random draw shifts all later cells
      // and so changes the digests at the end.
      const int kind = static_cast<int>(random() % 5);
      fill(left + 8, top, 3, 22);
      if (kind >= 1) fill(left, top + 8, 20, 3);
      if (kind >= 2) fill(left + 15, top + 24, 3, 3);
      if (kind == 3) fill(left + static_cast<int>(random() % 20), top + static_cast<int>(random() % 25), 1, 1);
      if (kind == 4) fill(left + 2, top + 2, 2 + static_cast<int>(random() % 18), 18);
    }
  }
  return page;
}

// Takes one draw per pixel, row by row; the digests depend on this order.
BasicImage noise_page(int width, int height, double density, unsigned seed) {
  BasicImage page(height, width, common::kBilevelImage, 300, 300);
  std::mt19937 random(seed);
  std::bernoulli_distribution ink(density);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) page.set_pixel(x, y, ink(random) ? 1 : 0);
  }
  return page;
}

// Component images painted from the kept runs, pixel by pixel.
TEST(RunScanReference, ComponentImagesMatchPlainPainting) {
  const BasicImage pages[] = {text_page(300, 200, 3), noise_page(131, 97, 0.45, 8), noise_page(65, 64, 0.6, 9)};
  for (const BasicImage& page : pages) {
    // The second argument keeps the runs, which the painting below collects.
    ConnectedComponents components(page, true);
    for (const common::Component& c : components) {
      const Box box = c.bounding_box();
      const auto image = c.to_image();
      // The box maximum is one past the last column, while a run's end is inclusive. A run from 4
      // to 6 fits a box from 4 to 7, which is 3 wide.
      const int w = static_cast<int>(box.x_max - box.x_min);
      const int h = static_cast<int>(box.y_max - box.y_min);
      ASSERT_EQ(image->get_width(), w);
      ASSERT_EQ(image->get_height(), h);
      ASSERT_EQ(image->get_type(), common::kBilevelImage);
      ASSERT_EQ(image->get_x_resolution(), 300);
      std::vector<uint8_t> want(static_cast<size_t>(w) * h, 0);
      std::vector<common::RowRun> runs;
      c.collect_runs(runs);
      for (const auto& [run, y] : runs) {
        for (int x = run->first; x <= run->second; ++x) {
          // Runs are in page coordinates, so the corner of the box is subtracted to get a position
          // in the component image.
          want[static_cast<size_t>(y - static_cast<int>(box.y_min)) * w + (x - static_cast<int>(box.x_min))] = 1;
        }
      }
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          ASSERT_EQ(image->get_pixel(x, y), want[static_cast<size_t>(y) * w + x]) << x << "," << y;
        }
        // Row padding stays white.
        const uint8_t* row = image->get_row(y);
        for (int64_t b = w; b < 8 * image->get_bytes_per_row(); ++b) ASSERT_FALSE(bit_of(row, b));
      }
    }
  }
}

// FNV-1a over every record in storage order: box, the storage indices of
// its previous and next records, its runs (columns and row).
uint64_t records_digest(const ConnectedComponents& components) {
  uint64_t h = 1469598103934665603ull;
  // Feeds all 8 bytes of a value, lowest first, so the result does not depend on the byte order of
  // the machine.
  auto mix = [&h](int64_t v) {
    for (int k = 0; k < 8; ++k) {
      h ^= static_cast<uint64_t>(v >> (8 * k)) & 0xFF;
      h *= 1099511628211ull;
    }
  };
  std::unordered_map<const common::Component*, int64_t> index;
  int64_t n = 0;
  // All positions must be known before the first record is mixed, since a link may point to a
  // record stored later.
  for (const common::Component& r : components.get_records()) index[&r] = n++;
  for (const common::Component& r : components.get_records()) {
    const Box& b = r.get_box();
    mix(static_cast<int64_t>(b.x_min));
    mix(static_cast<int64_t>(b.y_min));
    mix(static_cast<int64_t>(b.x_max));
    mix(static_cast<int64_t>(b.y_max));
    mix(r.get_previous() != nullptr ? index.at(r.get_previous()) : -1);
    mix(r.get_next() != nullptr ? index.at(r.get_next()) : -1);
    // The run count goes before the runs, so that runs moved from one record to its neighbour
    // cannot give the same sequence of values.
    mix(static_cast<int64_t>(r.get_runs().size()));
    for (const auto& [run, y] : r.get_runs()) {
      mix(run->first);
      mix(run->second);
      mix(y);
    }
  }
  int64_t heads = 0;
  // Counts what iteration yields, which is separate from the number of stored records mixed in
  // above.
  for (auto it = components.begin(); it != components.end(); ++it) ++heads;
  mix(heads);
  return h;
}

// Compares each page with two fixed digests, one with runs kept and one without. They hold only
// for exactly these page sizes, seeds and drawing steps, so changing a generator makes the numbers
// invalid even if the labelling is unchanged.
TEST(RunScanReference, ComponentRecordsAreExactlyTheKnownOnes) {
  const BasicImage text = text_page(1237, 901, 17);
  const BasicImage sparse = noise_page(333, 211, 0.08, 5);
  const BasicImage dense = noise_page(257, 190, 0.55, 6);
  const BoxedImage view(dense, 250, 180, 13, 7);  // an odd bit offset
  BasicImage grey(150, 203, common::kGreyImage, 300, 300);
  std::mt19937 random(4);
  for (int y = 0; y < grey.get_height(); ++y) {
    // A repeating slope plus noise, wrapped by the modulo into 0 to 255, gives the grey page both
    // smooth areas and sharp jumps.
    for (int x = 0; x < grey.get_width(); ++x) grey.set_pixel(x, y, (x * 7 + y * 3 + random() % 90) % 256);
  }
  struct Case {
    const common::Image* page;
    uint64_t with_runs;
    uint64_t without_runs;
  } cases[] = {
      {&text, 3770210539766072ull, 167327243635558021ull},
      {&sparse, 8646419230925202645ull, 14394356531241937179ull},
      {&dense, 7981190023061200312ull, 10360433878522583892ull},
      {&view, 9500891509271689066ull, 2211244050252830122ull},
      {&grey, 18394049498094722943ull, 15358762457415397305ull},
  };
  for (const Case& c : cases) {
    const ConnectedComponents with(*c.page, true);
    const ConnectedComponents without(*c.page, false);
    // The pointer difference is the position of the case in the table, which tells which page
    // failed.
    EXPECT_EQ(records_digest(with), c.with_runs) << "page " << (&c - cases);
    EXPECT_EQ(records_digest(without), c.without_runs) << "page " << (&c - cases);
  }
}

}  // namespace
