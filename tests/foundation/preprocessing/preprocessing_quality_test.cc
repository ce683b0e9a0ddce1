// The preprocessing images over our preprocessing library, on rendered pages
// whose clean form is known: binarisation under uneven lighting and noise,
// deskewing of rotated pages, speck and rule removal.
#include "foundation/preprocessing/preprocessing_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/dynamic_library.h"
#include "tests/platform/prepro/test_pages.h"

namespace {

using common::BasicImage;
using prepro_test::InkPage;

// The table resolved from libprepro.so beside this test.
const common::PreproFunctions* library() {
  static const common::PreproFunctions table = [] {
    common::PreproFunctions t;
    platform::LibraryHandle module = platform::open_library("prepro.dll");
    if (module == nullptr) throw std::string("libprepro.so not found: ") + platform::last_library_error();
    for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
      void* symbol = platform::find_symbol(module, common::kPreproFunctionNames[k]);
      std::memcpy(reinterpret_cast<unsigned char*>(&t) + k * sizeof(void*), &symbol, sizeof(void*));
    }
    return t;
  }();
  return &table;
}

BasicImage bilevel_image(const InkPage& page, int32_t dpi = 300) {
  BasicImage image(page.height, page.width, common::kBilevelImage, dpi, dpi);
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (page.at(x, y)) image.set_pixel(x, y, 1);
    }
  }
  return image;
}

BasicImage grey_image(const std::vector<uint8_t>& grey, int width, int height, int32_t type, int32_t dpi) {
  BasicImage image(height, width, type, dpi, dpi);
  const int channels = type == common::kColourImage ? 3 : 1;
  for (int y = 0; y < height; ++y) {
    std::memcpy(image.get_row(y), grey.data() + static_cast<size_t>(y) * width * channels,
                static_cast<size_t>(width) * channels);
  }
  return image;
}

// Ink of a bilevel image, or of a grey/colour one thresholded at 128.
InkPage ink_of(const common::Image& image) {
  InkPage page(image.get_width(), image.get_height());
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const uint32_t v = image.get_pixel(x, y);
      switch (image.get_type()) {
        case common::kBilevelImage: page.at(x, y) = v != 0; break;
        case common::kGreyImage: page.at(x, y) = v < 128; break;
        default: page.at(x, y) = ((v >> 16) + ((v >> 8) & 255) + (v & 255)) < 3 * 128; break;
      }
    }
  }
  return page;
}

TEST(BinarizedImageQuality, RecoversTheCleanPageUnderUnevenLightingAndNoise) {
  const InkPage truth = prepro_test::text_page(1200, 900);
  struct Case {
    const char* what;
    bool colour;
    double dim, noise;
    uint8_t smoothing;
  } cases[] = {
      {"grey, even light, no noise", false, 1.0, 0, 0},
      {"grey, light falling to 45%", false, 0.45, 6, 0},
      {"grey, light falling to 30%, strong noise, smoothed", false, 0.3, 14, 1},
      {"colour, light falling to 45%", true, 0.45, 6, 0},
  };
  for (const Case& c : cases) {
    const BasicImage scan = c.colour ? grey_image(prepro_test::colour_scan(truth, c.dim, c.noise), 1200, 900,
                                                  common::kColourImage, 150)
                                     : grey_image(prepro_test::grey_scan(truth, c.dim, c.noise), 1200, 900,
                                                  common::kGreyImage, 150);
    const ocr::BinarizedImage binarized(scan, library(), 0, 0, c.smoothing);
    ASSERT_EQ(binarized.get_type(), common::kBilevelImage);
    EXPECT_EQ(binarized.get_x_resolution(), 300);
    const prepro_test::Agreement a = prepro_test::compare(truth, ink_of(binarized));
    EXPECT_GE(a.overall, 0.985) << c.what;
    EXPECT_GE(a.recall, 0.95) << c.what;
    EXPECT_GE(a.precision, 0.95) << c.what;
  }
}

TEST(BinarizedImageQuality, HoldsUpOnShadedBlurredGreyAndColourScans) {
  // A gutter shadow, corners falling off, a tinted box behind text and soft
  // edges: the page must come out clean where the light is worst too.
  const InkPage truth = prepro_test::text_page(1200, 900);
  struct Case {
    const char* what;
    int channels;
    double noise;
    uint8_t smoothing;
  } cases[] = {
      {"grey", 1, 6, 0},
      {"grey, strong noise, smoothed", 1, 12, 1},
      {"colour", 3, 6, 0},
  };
  for (const Case& c : cases) {
    const BasicImage scan = grey_image(prepro_test::shaded_scan(truth, c.channels, c.noise), 1200, 900,
                                       c.channels == 3 ? common::kColourImage : common::kGreyImage, 300);
    const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), 0, 0, c.smoothing));
    const prepro_test::Agreement a = prepro_test::compare(truth, found);
    EXPECT_GE(a.overall, 0.985) << c.what;
    EXPECT_GE(a.recall, 0.92) << c.what;
    EXPECT_GE(a.precision, 0.94) << c.what;
    // The darkest stretch of the gutter shadow, taken on its own.
    InkPage truth_band(120, 900), found_band(120, 900);
    for (int y = 0; y < 900; ++y) {
      for (int x = 0; x < 120; ++x) {
        truth_band.at(x, y) = truth.at(340 + x, y);
        found_band.at(x, y) = found.at(340 + x, y);
      }
    }
    const prepro_test::Agreement band = prepro_test::compare(truth_band, found_band);
    EXPECT_GE(band.overall, 0.98) << c.what << " in the gutter";
    EXPECT_GE(band.precision, 0.94) << c.what << " in the gutter";
    EXPECT_GE(band.recall, 0.89) << c.what << " in the gutter";
  }
}

TEST(BinarizedImageQuality, ThresholdAndContrastDecideHowFaintInkMayBe) {
  // Dark text on the left half, faint text (55 grey levels below the paper)
  // on the right.
  const InkPage text = prepro_test::text_page(800, 300);
  BasicImage scan(300, 800, common::kGreyImage, 300, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 800; ++x) scan.set_pixel(x, y, !text.at(x, y) ? 235 : x < 400 ? 35 : 180);
  }
  struct Case {
    uint8_t threshold, contrast;
    bool faint_found;
  } cases[] = {{0, 0, false}, {30, 0, true}, {30, 80, false}, {30, 50, true}};
  for (const Case& c : cases) {
    const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), c.contrast, c.threshold, 0));
    int64_t dark = 0, dark_found = 0, faint = 0, faint_found = 0, false_ink = 0;
    for (int y = 0; y < 300; ++y) {
      for (int x = 0; x < 800; ++x) {
        if (!text.at(x, y)) {
          false_ink += found.at(x, y);
        } else if (x < 400) {
          ++dark;
          dark_found += found.at(x, y);
        } else {
          ++faint;
          faint_found += found.at(x, y);
        }
      }
    }
    const int t = c.threshold, k = c.contrast;
    EXPECT_GE(static_cast<double>(dark_found) / dark, 0.99) << t << " " << k;
    EXPECT_EQ(static_cast<double>(faint_found) / faint >= 0.95, c.faint_found) << t << " " << k;
    EXPECT_EQ(static_cast<double>(faint_found) / faint <= 0.05, !c.faint_found) << t << " " << k;
    EXPECT_LE(false_ink, 800 * 300 / 100) << t << " " << k;
  }
}

TEST(BinarizedImageQuality, AFaintPageComesOutAsADarkOne) {
  // Every stroke pale (a light print, pencil): the page is stretched before
  // the local threshold, which would see no text otherwise. Marks as faint
  // on blank paper (show-through) stay paper, and so does pale ink under a
  // minimum contrast the caller set.
  const InkPage text = prepro_test::text_page(1200, 900);
  struct Case {
    int ink, paper;
    uint8_t contrast;
    bool text_found;
  } cases[] = {{150, 210, 0, true}, {170, 215, 0, true}, {190, 230, 0, true}, {215, 235, 0, false},
               {150, 210, 80, false}};
  for (const Case& c : cases) {
    BasicImage scan(900, 1200, common::kGreyImage, 300, 300);
    for (int y = 0; y < 900; ++y) {
      for (int x = 0; x < 1200; ++x) scan.set_pixel(x, y, text.at(x, y) ? c.ink : c.paper);
    }
    const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), c.contrast, 0, 0));
    const prepro_test::Agreement a = prepro_test::compare(text, found);
    if (c.text_found) {
      EXPECT_GE(a.recall, 0.98) << c.ink << " on " << c.paper;
      EXPECT_GE(a.precision, 0.98) << c.ink << " on " << c.paper;
    } else {
      EXPECT_LE(a.recall, 0.02) << c.ink << " on " << c.paper;
    }
  }
}

TEST(BinarizedImageQuality, WideInkAreasStayBlack) {
  // Wider than the local window: only the page-wide threshold can tell it.
  InkPage truth = prepro_test::text_page(600, 400);
  truth.fill(200, 120, 400, 300);
  const BasicImage scan = grey_image(prepro_test::grey_scan(truth, 0.6, 5), 600, 400, common::kGreyImage, 300);
  const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), 0, 0, 0));
  int64_t black = 0;
  for (int y = 120; y < 300; ++y) {
    for (int x = 200; x < 400; ++x) black += found.at(x, y);
  }
  EXPECT_GE(static_cast<double>(black) / (200 * 180), 0.99);
  EXPECT_GE(prepro_test::compare(truth, found).overall, 0.985);
}

TEST(DeskewedImageQuality, RotatedBilevelPageComesBackLevel) {
  const InkPage clean = prepro_test::text_page(1000, 800);
  for (double angle : {-3.5, -1.0, 0.6, 2.0, 4.2}) {
    const InkPage turned = prepro_test::rotated(clean, angle);
    ASSERT_NEAR(prepro_test::line_angle(turned), angle, 0.2) << "the measuring tool itself";
    const ocr::DeskewedImage deskewed(bilevel_image(turned, 200), library());
    EXPECT_EQ(deskewed.get_type(), common::kBilevelImage);
    EXPECT_EQ(deskewed.get_x_resolution(), 300);
    EXPECT_GE(deskewed.get_width(), 1000);
    EXPECT_NEAR(prepro_test::line_angle(ink_of(deskewed)), 0.0, 0.2) << "page turned by " << angle;
  }
}

TEST(DeskewedImageQuality, RotatedGreyAndColourPagesComeBackLevelOnWhite) {
  const InkPage clean = prepro_test::text_page(900, 700);
  struct Case {
    double angle;
    bool colour;
  } cases[] = {{2.5, false}, {-1.5, false}, {3.0, true}};
  for (const Case& c : cases) {
    const InkPage turned = prepro_test::rotated(clean, c.angle);
    const BasicImage scan = c.colour
                                ? grey_image(prepro_test::colour_scan(turned, 0.7, 4), 900, 700, common::kColourImage, 150)
                                : grey_image(prepro_test::grey_scan(turned, 0.7, 4), 900, 700, common::kGreyImage, 150);
    const ocr::DeskewedImage deskewed(scan, library());
    EXPECT_EQ(deskewed.get_type(), scan.get_type());
    EXPECT_EQ(deskewed.get_x_resolution(), 300);
    EXPECT_NEAR(prepro_test::line_angle(ink_of(deskewed)), 0.0, 0.2) << "page turned by " << c.angle;
    const uint32_t white = c.colour ? 0xffffffu : 255u;
    EXPECT_EQ(deskewed.get_pixel(0, 0), white);
    EXPECT_EQ(deskewed.get_pixel(deskewed.get_width() - 1, deskewed.get_height() - 1), white);
  }
}

TEST(DespeckledImageQuality, SpecksOfKnownSizesGoAndTextStays) {
  const InkPage text = prepro_test::text_page(800, 400);
  InkPage page = text;
  // Specks of 1, 2 and 3 pixels a side, in the gaps between the text lines.
  int placed = 0;
  for (int gap_top = 40 + 32 + 8; gap_top + 8 < 400; gap_top += 56) {
    for (int x = 20; x + 4 < 800; x += 37) {
      const int size = 1 + (placed++ % 3);
      page.fill(x, gap_top, x + size, gap_top + size);
    }
  }
  ASSERT_GT(placed, 50);
  for (int32_t mode : {0, 1}) {
    const ocr::DespeckledImage cleaned(bilevel_image(page, 200), library(), 3, mode);
    EXPECT_EQ(cleaned.get_x_resolution(), 200);
    EXPECT_EQ(ink_of(cleaned).ink, text.ink) << "mode " << mode;
  }
  // Below their size they stay.
  const ocr::DespeckledImage lenient(bilevel_image(page), library(), 2, 0);
  EXPECT_GT(ink_of(lenient).count(), text.count());
}

TEST(LineRemovalImageQuality, RuleThroughTextGoesAndCrossingStrokesSurvive) {
  // Rules at least 3 r = 450 pixels long and at most 30 thick go; where a
  // stroke crosses the rule (ink right above and right below it) the rule's
  // pixels stay, so the stroke stays whole.
  const InkPage text = prepro_test::text_page(1200, 600);
  for (bool horizontal : {true, false}) {
    InkPage page = text;
    // A 3-pixel rule through the middle of the third text line, or down the
    // middle of the sixth glyph column.
    const int at = horizontal ? 40 + 2 * 56 + 14 : 40 + 5 * 36 + 14;
    const int length = horizontal ? 1200 : 600;
    if (horizontal) {
      page.fill(20, at, length - 20, at + 3);
    } else {
      page.fill(at, 20, at + 3, length - 20);
    }
    const InkPage found = ink_of(ocr::LineRemovalImage(bilevel_image(page), library(), horizontal, !horizontal, 150));
    auto truth_at = [&](int along, int across) { return horizontal ? text.at(along, across) : text.at(across, along); };
    auto found_at = [&](int along, int across) { return horizontal ? found.at(along, across) : found.at(across, along); };
    int64_t rule_left = 0, crossing_lost = 0, crossings = 0;
    for (int along = 20; along < length - 20; ++along) {
      const bool crossing = truth_at(along, at - 1) && truth_at(along, at + 3);
      crossings += crossing;
      for (int across = at; across < at + 3; ++across) {
        if (crossing) {
          crossing_lost += truth_at(along, across) && !found_at(along, across);
        } else {
          rule_left += found_at(along, across);
        }
      }
    }
    const char* what = horizontal ? "horizontal" : "vertical";
    EXPECT_GT(crossings, 20) << what;
    EXPECT_EQ(rule_left, 0) << what;
    EXPECT_EQ(crossing_lost, 0) << what;
    // Away from the rule nothing changes.
    int64_t changed = 0;
    for (int y = 0; y < text.height; ++y) {
      for (int x = 0; x < text.width; ++x) {
        const int across = horizontal ? y : x;
        if (across < at - 1 || across > at + 3) changed += text.at(x, y) != found.at(x, y);
      }
    }
    EXPECT_EQ(changed, 0) << what;
  }
}

TEST(BinarizedImageQuality, ThinGreyStrokesAreKeptUnlessThePageIsGrainy) {
  // Dark text on the left half; on the right, strokes two pixels thin and
  // grey, as blur leaves the thin strokes of small type. The local
  // threshold alone misses them; as valleys they are ink. A sensitivity the
  // caller sets holds for valleys too, and on a grainy page the default is
  // the local threshold alone (which finds some of the thin strokes' pixels
  // where the grain darkens them). A pale print, its darkest ink less than
  // half the scale below the paper, is stretched to black first, or its thin
  // strokes would be too pale for valleys too.
  constexpr int kWidth = 1200, kHeight = 600;
  const InkPage text = prepro_test::text_page(kWidth, kHeight);
  InkPage thin(kWidth, kHeight);
  for (int top = 60; top + 20 < kHeight; top += 56) {
    for (int left = kWidth / 2 + 20; left + 30 < kWidth; left += 36) {
      thin.fill(left, top, left + 24, top + 2);
      thin.fill(left + 12, top + 4, left + 14, top + 20);
    }
  }
  enum Thin { kFound, kMissed, kAsThePlainThreshold };
  struct Case {
    const char* what;
    int ink, thin_ink, paper;
    double noise;
    uint8_t threshold;
    Thin thin;
  } cases[] = {
      {"clean, default", 35, 175, 235, 0, 0, kFound},
      {"clean, the plain threshold's sensitivity set by the caller", 35, 175, 235, 0, 87, kMissed},
      {"grainy, default", 35, 175, 235, 30, 0, kAsThePlainThreshold},
      {"pale print, default", 140, 195, 230, 0, 0, kFound},
  };
  for (const Case& c : cases) {
    std::mt19937 random(5);
    std::normal_distribution<double> grain(0.0, c.noise > 0 ? c.noise : 1.0);
    BasicImage scan(kHeight, kWidth, common::kGreyImage, 300, 300);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        double value = x < kWidth / 2 && text.at(x, y) ? c.ink : thin.at(x, y) ? c.thin_ink : c.paper;
        if (c.noise > 0) value += grain(random);
        scan.set_pixel(x, y, static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)));
      }
    }
    const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), 0, c.threshold, 0));
    int64_t thin_pixels = 0, thin_found = 0, dark = 0, dark_found = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (thin.at(x, y)) {
          ++thin_pixels;
          thin_found += found.at(x, y);
        } else if (x < kWidth / 2 && text.at(x, y)) {
          ++dark;
          dark_found += found.at(x, y);
        }
      }
    }
    const double thin_share = static_cast<double>(thin_found) / thin_pixels;
    EXPECT_GE(static_cast<double>(dark_found) / dark, 0.97) << c.what;
    switch (c.thin) {
      case kFound: EXPECT_GE(thin_share, 0.95) << c.what; break;
      case kMissed: EXPECT_LE(thin_share, 0.05) << c.what; break;
      case kAsThePlainThreshold: {
        const InkPage plain = ink_of(ocr::BinarizedImage(scan, library(), 0, 87, 0));
        EXPECT_TRUE(found.ink == plain.ink) << c.what;
        break;
      }
    }
  }
}

TEST(BinarizedImageQuality, FaintHairlinesOutlastALittleGrain) {
  // The hairlines of a Ming face in small type as a scan blurs them: a line
  // one pixel thin spread over three, its middle some 35 grey levels below
  // the paper, beside dark text, on a page with a little grain. Lone grains
  // as dark as the hairlines lie on the paper between them. The hairlines
  // are kept, along their middles, and the lone grains are not.
  constexpr int kWidth = 1200, kHeight = 600, kPaper = 240;
  const InkPage text = prepro_test::text_page(kWidth, kHeight);
  std::vector<int> level(static_cast<size_t>(kWidth) * kHeight, kPaper);
  const auto at = [&](int x, int y) -> int& { return level[static_cast<size_t>(y) * kWidth + x]; };
  InkPage middle(kWidth, kHeight), near_line(kWidth, kHeight);
  const auto hairline = [&](int x0, int y0, int length, bool horizontal) {
    for (int t = 0; t < length; ++t) {
      for (int d = -1; d <= 1; ++d) {
        const int x = horizontal ? x0 + t : x0 + d, y = horizontal ? y0 + d : y0 + t;
        at(x, y) = std::min(at(x, y), d == 0 ? kPaper - 35 : kPaper - 15);
        if (d == 0) middle.at(x, y) = true;
      }
    }
    const int x1 = horizontal ? x0 + length : x0, y1 = horizontal ? y0 : y0 + length;
    for (int y = y0 - 4; y <= y1 + 4; ++y) {
      for (int x = x0 - 4; x <= x1 + 4; ++x) near_line.at(x, y) = true;
    }
  };
  for (int top = 60; top + 40 < kHeight; top += 60) {
    for (int left = kWidth / 2 + 20; left + 40 < kWidth; left += 60) {
      hairline(left, top, 24, true);
      hairline(left + 30, top, 24, false);
    }
  }
  std::mt19937 random(3);
  InkPage grains(kWidth, kHeight);
  for (int i = 0; i < 400; ++i) {
    const int x = kWidth / 2 + 10 + static_cast<int>(random() % (kWidth / 2 - 20));
    const int y = 10 + static_cast<int>(random() % (kHeight - 20));
    if (near_line.at(x, y)) continue;
    at(x, y) = kPaper - 35;
    grains.at(x, y) = true;
  }
  std::normal_distribution<double> grain(0.0, 4.0);
  BasicImage scan(kHeight, kWidth, common::kGreyImage, 300, 300);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double value = (x < kWidth / 2 && text.at(x, y) ? 35 : at(x, y)) + grain(random);
      scan.set_pixel(x, y, static_cast<uint32_t>(std::clamp(std::lround(value), 0L, 255L)));
    }
  }
  const InkPage found = ink_of(ocr::BinarizedImage(scan, library(), 0, 0, 0));
  int64_t middles = 0, middles_found = 0, lone = 0, lone_found = 0, paper_found = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = kWidth / 2; x < kWidth; ++x) {
      if (middle.at(x, y)) {
        ++middles;
        middles_found += found.at(x, y);
      } else if (grains.at(x, y)) {
        ++lone;
        lone_found += found.at(x, y);
      } else if (!near_line.at(x, y)) {
        paper_found += found.at(x, y);
      }
    }
  }
  EXPECT_GE(static_cast<double>(middles_found) / middles, 0.9);
  EXPECT_LE(lone_found, lone / 50);
  EXPECT_EQ(paper_found, 0);
}

}  // namespace
