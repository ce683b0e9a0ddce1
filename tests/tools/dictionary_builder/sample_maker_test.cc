// The training samples: warped samples are still cut at the target's own
// ink (a warp moves the box, the cut follows it) while their proportions
// vary more than without; most training cuts are as bold as the library's
// binarisation of a grey page makes small text; a joined cut spans the
// target and the character after it, and nothing more.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/sample_maker.h"

namespace dictionary_builder {
namespace {

struct CutStats {
  double mean_aspect = 0, spread_aspect = 0, mean_area = 0;
  size_t n = 0;
};

CutStats cut_stats(SampleMaker& maker, int32_t font, bool warps, Degradation degradation) {
  maker.set_warps(warps);
  std::mt19937 random(9);
  common::BasicImage image;
  std::vector<double> aspects, areas;
  const std::vector<char16_t> neighbours{u'\u6C34', u'\u5C71', u'\u5DDD'};
  for (int i = 0; i < 150; ++i) {
    if (!maker.make(font, common::ExtendedUnicode{u'\u56FD', 0}, neighbours, 40, degradation, random, image)) continue;
    int32_t ink = 0;
    for (int32_t y = 0; y < image.get_height(); ++y) {
      for (int32_t x = 0; x < image.get_width(); ++x) ink += image.get_row(y)[x] == 0;
    }
    EXPECT_GT(ink, 0);
    aspects.push_back(std::log(static_cast<double>(image.get_width()) / image.get_height()));
    areas.push_back(static_cast<double>(image.get_width()) * image.get_height());
  }
  CutStats s;
  s.n = aspects.size();
  for (size_t i = 0; i < s.n; ++i) s.mean_aspect += aspects[i] / s.n, s.mean_area += areas[i] / s.n;
  for (double a : aspects) s.spread_aspect += (a - s.mean_aspect) * (a - s.mean_aspect) / s.n;
  s.spread_aspect = std::sqrt(s.spread_aspect);
  return s;
}

TEST(SampleMaker, WarpedSamplesAreCutAtTheTargetAndVaryInProportion) {
  const std::vector<ResolvedFont> fonts =
      resolve_fonts({FontEntry{"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 2, "hei"}}, "/usr/share/fonts");
  SampleMaker maker(fonts);
  const CutStats clean = cut_stats(maker, 0, false, Degradation::kNone);
  const CutStats plain = cut_stats(maker, 0, false, Degradation::kTraining);
  const CutStats warped = cut_stats(maker, 0, true, Degradation::kTraining);
  ASSERT_GT(plain.n, 140u);
  ASSERT_GT(warped.n, 140u);
  // The cut stays the target's box (a square character about 0.9 em wide),
  // not the line or a neighbour: its area and shape stay near the clean cut's.
  for (const CutStats* s : {&plain, &warped}) {
    EXPECT_NEAR(s->mean_area / clean.mean_area, 1.0, 0.2);
    EXPECT_NEAR(s->mean_aspect, clean.mean_aspect, 0.08);
  }
  EXPECT_GT(warped.spread_aspect, 1.5 * plain.spread_aspect);
}

// The stem of a small l: the library binarises a grey page with a local
// threshold that takes in most of the grey edge of antialiased strokes, so
// on a page a 24 px stem is a pixel wider than the clean cut's, as the cut
// of a line binarised that way is. Half the training cuts are, and more
// than half come out that bold; binarised at a coverage threshold alone, a
// quarter did.
TEST(SampleMaker, MostTrainingCutsAreAsBoldAsTheLibrarysBinarisationOfAGreyPage) {
  const std::vector<ResolvedFont> fonts =
      resolve_fonts({FontEntry{"fonts-dejavu-core", "truetype/dejavu/DejaVuSans.ttf", 0, "latin"}}, "/usr/share/fonts");
  SampleMaker maker(fonts);
  std::mt19937 random(5);
  common::BasicImage image;
  const auto stem = [&]() {
    int32_t ink = 0;
    for (int32_t y = 0; y < image.get_height(); ++y) {
      for (int32_t x = 0; x < image.get_width(); ++x) ink += image.get_row(y)[x] == 0;
    }
    return static_cast<double>(ink) / image.get_height();
  };
  const std::vector<char16_t> neighbours{u'o'};
  ASSERT_TRUE(maker.make(0, common::ExtendedUnicode{u'l', 0}, neighbours, 24, Degradation::kNone, random, image));
  const double clean = stem();
  // The clean line set as text, binarised as a grey page.
  ASSERT_TRUE(maker.make(0, common::ExtendedUnicode{u'l', 0}, neighbours, 24, Degradation::kSetGreyPage, random, image));
  EXPECT_NEAR(stem(), clean + 1.0, 0.2);
  int32_t bold = 0, made = 0;
  for (int i = 0; i < 200; ++i) {
    if (!maker.make(0, common::ExtendedUnicode{u'l', 0}, neighbours, 24, Degradation::kTraining, random, image)) continue;
    ++made;
    if (stem() >= clean + 0.9) ++bold;
  }
  ASSERT_GT(made, 190);
  EXPECT_GT(bold, made * 2 / 5) << bold << " of " << made << " cuts a pixel bolder than the clean one";
}

// A clean joined cut of 国 and 回 after it is the two characters' boxes
// side by side: as tall as one, and as wide as the step from one pen
// position to the next (the em and a tenth of it between characters) plus
// one box, the target's ink on its left.
TEST(SampleMaker, AJoinedCutSpansTheTargetAndItsRightNeighbour) {
  const std::vector<ResolvedFont> fonts =
      resolve_fonts({FontEntry{"fonts-noto-cjk", "opentype/noto/NotoSansCJK-Regular.ttc", 2, "hei"}}, "/usr/share/fonts");
  SampleMaker maker(fonts);
  const std::vector<char16_t> neighbours{u'\u56DE'};
  const common::ExtendedUnicode target{u'\u56FD', 0};
  std::mt19937 random(4);
  common::BasicImage one, two;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(maker.make(0, target, neighbours, 40, Degradation::kNone, random, one));
    ASSERT_TRUE(maker.make_pair(0, target, neighbours, 40, Degradation::kNone, random, two));
    EXPECT_NEAR(two.get_height(), one.get_height(), 3);
    EXPECT_NEAR(two.get_width(), 44 + one.get_width(), 3);
    // Ink in the left column of both: the target's left edge, not a third
    // character's.
    int32_t left_ink = 0;
    for (int32_t y = 0; y < two.get_height(); ++y) left_ink += two.get_row(y)[0] == 0;
    EXPECT_GT(left_ink, two.get_height() / 2);
  }
  // Turned characters stand alone in a vertical column: no joined cut.
  EXPECT_FALSE(maker.make_pair(0, common::ExtendedUnicode{u'\u56FD', 1}, neighbours, 40, Degradation::kNone, random,
                               two));
  // A neighbour the font lacks leaves nothing to join.
  EXPECT_FALSE(maker.make_pair(0, target, {u'\uFFFF'}, 40, Degradation::kNone, random, two));
}

}  // namespace
}  // namespace dictionary_builder
