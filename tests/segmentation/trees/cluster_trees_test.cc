// The density and bounding-box trees: distances and bounds on small drawn
// cases, the merges (moment box, representative box, keep marks), the
// "mostly within" test and node removal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "segmentation/trees/bounding_box_tree.h"
#include "segmentation/trees/box_geometry.h"
#include "segmentation/trees/density_tree.h"

namespace {

using namespace ocr_asian;

// F(x) = 1 / x on the whole areas 1 .. 400 (F(0) = 1), so a density value is
// pixels over area and a distance area over pixels.
std::shared_ptr<common::FastPowerFunction> inverse_up_to_400() {
  std::vector<double> first(401), second(26);
  first[0] = 1.0;
  for (int i = 1; i <= 400; ++i) first[i] = 1.0 / i;
  for (int k = 0; k < 26; ++k) second[k] = 1.0 / (16 * k + 8);
  auto f = std::make_shared<common::FastPowerFunction>();
  f->assign(-1.0, 1.0, 0.0, 400.0, 400, first, second);
  return f;
}

// A bilevel image of box size whose first `pixels` pixels (row by row) are
// black.
common::BasicImage ink(const Box& box, int pixels) {
  EXPECT_LE(pixels, box.width() * box.height());
  common::BasicImage image(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()),
                           common::kBilevelImage, 300, 300);
  for (int k = 0; k < pixels; ++k) image.set_pixel(k % image.get_width(), k / image.get_width(), 1);
  return image;
}

enum class Correction { kNone, kHeightenFlat, kWidenTall };
enum class Measure { kDistance, kLowerBound, kUpperBound };

struct DistanceCase {
  const char* name;
  bool density;  // DensityTree, else BoundingBoxTree
  Correction correction;
  double ratio;
  Box a;
  int a_pixels;
  Box b;  // the second leaf, or the box of a bound
  int b_pixels;
  Measure measure;
  double expected;
};

double measure(const DistanceCase& c) {
  if (c.density) {
    DensityTree tree;
    tree.set_fast_power_function(inverse_up_to_400());
    if (c.correction == Correction::kHeightenFlat) tree.set_heighten_flat_boxes(true, c.ratio);
    if (c.correction == Correction::kWidenTall) tree.set_widen_tall_boxes(true, c.ratio);
    const auto a = tree.add_leaf(0, c.a, ink(c.a, c.a_pixels));
    if (c.measure == Measure::kLowerBound) return tree.distance_to_box(a, c.b);
    if (c.measure == Measure::kUpperBound) return tree.upper_distance_to_box(a, c.b);
    const auto b = tree.add_leaf(1, c.b, ink(c.b, c.b_pixels));
    return tree.distance(a, b);
  }
  BoundingBoxTree tree;
  const auto a = tree.add_leaf(0, c.a, ink(c.a, c.a_pixels));
  if (c.measure == Measure::kLowerBound) return tree.distance_to_box(a, c.b);
  if (c.measure == Measure::kUpperBound) return tree.upper_distance_to_box(a, c.b);
  const auto b = tree.add_leaf(1, c.b, ink(c.b, c.b_pixels));
  return tree.distance(a, b);
}

TEST(ClusterTreeDistance, DrawnCases) {
  const Box left{10, 10, 0, 0};
  const Box right{20, 10, 10, 0};
  const DistanceCase cases[] = {
      // 100 pixels over the 20 x 10 union.
      {"density side by side", true, Correction::kNone, 1.0, left, 50, right, 50, Measure::kDistance, 2.0},
      {"flat union heightened to 20 x 20", true, Correction::kHeightenFlat, 1.0, left, 50, right, 50,
       Measure::kDistance, 4.0},
      {"flat union is not tall", true, Correction::kWidenTall, 0.6, left, 50, right, 50, Measure::kDistance, 2.0},
      // Stacked 5 x 10 leaves: the 5 x 20 union widened to 10 columns.
      {"tall union widened", true, Correction::kWidenTall, 2.0, Box{5, 10, 0, 0}, 50, Box{5, 20, 0, 10}, 50,
       Measure::kDistance, 2.0},
      // Lower bound towards a box 10 columns away: the node stretched to touch
      // it (20 x 10), holding its 50 pixels and the most the box can hold (the
      // densest node so far, 0.5 a pixel, but at most 50 pixels).
      {"density lower bound, box apart", true, Correction::kNone, 1.0, left, 50, Box{30, 10, 20, 0}, 0,
       Measure::kLowerBound, 200.0 / 100.0 - 0.0001},
      // Upper bound: the 30 x 10 union holding one pixel more.
      {"density upper bound, box apart", true, Correction::kNone, 1.0, left, 50, Box{30, 10, 20, 0}, 0,
       Measure::kUpperBound, 300.0 / 51.0 * 1.000001},
      // Over the node: at least the densest node's area for 50 pixels (100).
      {"density lower bound, box over the node", true, Correction::kNone, 1.0, left, 50, Box{30, 30, 0, 0}, 0,
       Measure::kLowerBound, 100.0 / 100.0 - 0.0001},
      {"gap of 5 columns", false, Correction::kNone, 1.0, left, 50, Box{25, 10, 15, 0}, 50, Measure::kDistance, 5.0},
      {"gaps of 3 columns and 4 rows", false, Correction::kNone, 1.0, left, 50, Box{20, 20, 13, 14}, 40,
       Measure::kDistance, 7.0},
      {"overlapping boxes", false, Correction::kNone, 1.0, left, 50, Box{15, 15, 5, 5}, 50, Measure::kDistance, 0.0},
      {"touching boxes", false, Correction::kNone, 1.0, left, 50, right, 50, Measure::kDistance, 0.0},
      {"box gap, lower bound", false, Correction::kNone, 1.0, left, 50, Box{40, 10, 30, 0}, 0, Measure::kLowerBound,
       20.0},
      // The farthest overhang: 30 columns right, 5 rows below.
      {"box overhang, upper bound", false, Correction::kNone, 1.0, left, 50, Box{40, 15, 30, 0}, 0,
       Measure::kUpperBound, 35.0},
  };
  for (const DistanceCase& c : cases) {
    EXPECT_NEAR(measure(c), c.expected, 1e-9) << c.name;
  }
}

TEST(ClusterTreeDistance, BoundingBoxMergeDistanceIsAFloor) {
  BoundingBoxTree tree;
  const Box a{10, 10, 0, 0}, b{27, 10, 17, 0};
  const auto na = tree.add_leaf(0, a, ink(a, 100));
  const auto nb = tree.add_leaf(1, b, ink(b, 100));
  const auto merged = tree.merge(na, nb);
  EXPECT_DOUBLE_EQ(tree.merge_distance(merged), 7.0);
  const Box inside{20, 10, 12, 0};
  const auto nc = tree.add_leaf(2, inside, ink(inside, 10));
  EXPECT_DOUBLE_EQ(tree.distance(merged, nc), 7.0);
  EXPECT_DOUBLE_EQ(tree.distance(nc, merged), 7.0);
  EXPECT_DOUBLE_EQ(tree.distance_to_box(merged, inside), 7.0);
  EXPECT_DOUBLE_EQ(tree.upper_distance_to_box(merged, inside), 7.0);
  // A far box is farther than the floor.
  EXPECT_DOUBLE_EQ(tree.distance_to_box(merged, Box{60, 10, 50, 0}), 23.0);
}

TEST(ClusterTreeDistance, DensityLowerBoundIsNeverNegativeAndBoundsAFarLeaf) {
  DensityTree tree;
  tree.set_fast_power_function(inverse_up_to_400());
  const Box q{10, 10, 0, 0};
  const auto nq = tree.add_leaf(0, q, ink(q, 80));
  // A box inside and around the node's moment box.
  for (const Box& box : {Box{10, 10, 0, 0}, Box{8, 8, 2, 2}, Box{19, 19, 0, 0}}) {
    EXPECT_GE(tree.distance_to_box(nq, box), 0.0);
  }
  // A flat node of 12000 pixels reaching a flat box: the raw bound 1 / 12000 -
  // 0.0001 would be below 0.
  const Box flat{10, 0, 0, 0};
  common::BasicImage heavy(100, 120, common::kBilevelImage, 300, 300);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 120; ++x) heavy.set_pixel(x, y, 1);
  }
  const auto nh = tree.add_leaf(2, flat, heavy);
  EXPECT_EQ(tree.distance_to_box(nh, Box{40, 0, 30, 0}), 0.0);
  // A leaf whose box is the searched box lies between the two bounds.
  const Box far{15, 19, 12, 14};
  const auto nf = tree.add_leaf(1, far, ink(far, 9));
  const double d = tree.distance(nq, nf);
  EXPECT_LE(tree.distance_to_box(nq, far), d);
  EXPECT_GE(tree.upper_distance_to_box(nq, far), d);
}

// The bound for the clusters of at most some pixels within a box stays at or
// under the distance to each of them, whatever their shapes and places and
// the shape correction: leaves and merged nodes (whose moment boxes reach
// past their atoms) against queries inside, beside and far from the box.
TEST(DensityTree, TheBoundForClustersWithinABoxHoldsForEachOfThem) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> corner(0, 60), extent(1, 9);
  for (const Correction correction : {Correction::kNone, Correction::kHeightenFlat, Correction::kWidenTall}) {
    DensityTree tree;
    tree.set_fast_power_function(inverse_up_to_400());
    if (correction == Correction::kHeightenFlat) tree.set_heighten_flat_boxes(true, 1.0);
    if (correction == Correction::kWidenTall) tree.set_widen_tall_boxes(true, 0.6);
    std::vector<DensityTree::NodeId> clusters;
    for (int k = 0; k < 60; ++k) {
      const double x = corner(random), y = corner(random);
      const Box box{x + extent(random), y + extent(random), x, y};
      const int pixels = 1 + static_cast<int>(random() % static_cast<unsigned>(box.width() * box.height()));
      clusters.push_back(tree.add_leaf(k, box, ink(box, pixels)));
    }
    for (int k = 0; k + 1 < 40; k += 2) clusters.push_back(tree.merge(clusters[k], clusters[k + 1]));
    for (int trial = 0; trial < 200; ++trial) {
      const double x = corner(random), y = corner(random);
      const Box region{x + 4 * extent(random), y + 4 * extent(random), x, y};
      const DensityTree::NodeId query = clusters[random() % clusters.size()];
      for (const DensityTree::NodeId& c : clusters) {
        const Box& m = tree.moment_box(c);
        const bool inside =
            m.x_min >= region.x_min && m.y_min >= region.y_min && m.x_max <= region.x_max && m.y_max <= region.y_max;
        if (c == query || !inside) continue;
        const double d = tree.distance(query, c);
        EXPECT_LE(tree.distance_to_clusters_within(query, region, tree.nb_pixels(c)), d);
        EXPECT_LE(tree.distance_to_clusters_within(query, region, tree.nb_pixels(c) + 50), d);
      }
    }
  }
}

// Without a fast power function whose rise is bounded there is no bound.
TEST(DensityTree, NoBoundWhereThePowerFunctionMayGrow) {
  auto growing = std::make_shared<common::FastPowerFunction>();
  growing->assign(1.0, 1.0, 0.0, -1.0, 1, {1.0, 0.5}, {});
  DensityTree tree;
  tree.set_fast_power_function(growing);
  const Box box{4, 4, 0, 0};
  const auto q = tree.add_leaf(0, box, ink(box, 16));
  EXPECT_EQ(tree.distance_to_clusters_within(q, Box{40, 40, 30, 30}, 1), 0.0);
}

TEST(DensityTree, MergeMakesTheEvenBoxOfTheMoments) {
  DensityTree tree;
  tree.set_fast_power_function(inverse_up_to_400());
  const Box a{10, 10, 0, 0}, b{20, 10, 10, 0};
  const auto na = tree.add_leaf(3, a, ink(a, 40));
  const auto nb = tree.add_leaf(4, b, ink(b, 40));
  EXPECT_DOUBLE_EQ(tree.max_density(), 0.4);
  const auto m = tree.merge(na, nb);
  const Box& moment = tree.moment_box(m);
  EXPECT_NEAR(moment.x_max, 20.0, 1e-12);
  EXPECT_NEAR(moment.y_max, 10.0, 1e-12);
  EXPECT_NEAR(moment.x_min, 0.0, 1e-12);
  EXPECT_NEAR(moment.y_min, 0.0, 1e-12);
  EXPECT_EQ(tree.bounding_box(m), (Box{20, 10, 0, 0}));
  EXPECT_EQ(tree.nb_pixels(m), 80);
  EXPECT_DOUBLE_EQ(tree.merge_distance(m), 200.0 / 80.0);
  EXPECT_TRUE(tree.is_top_level(m));
  EXPECT_FALSE(tree.is_top_level(na));
  EXPECT_FALSE(tree.is_top_level(nb));
  EXPECT_EQ(tree.value(m), -1);
  EXPECT_EQ(tree.value(na), 3);
  EXPECT_EQ(tree.first_child(m), na);
  EXPECT_EQ(tree.second_child(m), nb);
  EXPECT_FALSE(tree.is_leaf(m));

  // Three quarters of the pixels on the left: mean 7.5, half extent
  // sqrt(0.75 (25 + 3 x 6.25) + 0.25 (25 + 3 x 56.25)).
  DensityTree weighted;
  weighted.set_fast_power_function(inverse_up_to_400());
  const auto wa = weighted.add_leaf(0, a, ink(a, 60));
  const auto wb = weighted.add_leaf(1, b, ink(b, 20));
  const Box& w = weighted.moment_box(weighted.merge(wa, wb));
  const double half = std::sqrt(0.75 * (25 + 3 * 6.25) + 0.25 * (25 + 3 * 56.25));
  EXPECT_NEAR(w.x_max, 7.5 + half, 1e-12);
  EXPECT_NEAR(w.x_min, 7.5 - half, 1e-12);
  EXPECT_NEAR(w.y_max, 10.0, 1e-12);
  EXPECT_DOUBLE_EQ(weighted.max_density(), 0.6);
  EXPECT_EQ(weighted.max_nb_pixels(), 80);
}

TEST(DensityTree, CorrectAspectWorksAboutTheCentre) {
  DensityTree tree;
  tree.set_widen_tall_boxes(true, 0.5);
  Box tall{12, 40, 8, 0};  // 4 x 40: widened to 80 columns
  tree.correct_aspect(tall);
  EXPECT_EQ(tall, (Box{50, 40, -30, 0}));
  Box line{12, 0, 8, 0};  // no height: left alone
  tree.correct_aspect(line);
  EXPECT_EQ(line, (Box{12, 0, 8, 0}));

  DensityTree flat_tree;
  flat_tree.set_heighten_flat_boxes(true, 1.0);
  Box flat{20, 12, 0, 8};
  flat_tree.correct_aspect(flat);
  EXPECT_EQ(flat, (Box{20, 20, 0, 0}));
  Box column{5, 12, 5, 8};  // no width: left alone
  flat_tree.correct_aspect(column);
  EXPECT_EQ(column, (Box{5, 12, 5, 8}));
}

TEST(DensityTree, DistancesNeedTheFastPowerFunction) {
  DensityTree tree;
  const Box a{10, 10, 0, 0};
  const auto na = tree.add_leaf(0, a, ink(a, 5));
  const auto nb = tree.add_leaf(1, a, ink(a, 5));
  EXPECT_THROW(tree.distance(na, nb), std::string);
}

TEST(BoundingBoxTree, RepresentativeBoxAndKeepMarks) {
  {
    BoundingBoxTree tree;
    const Box a{10, 10, 0, 0}, b{20, 10, 10, 0};
    const auto na = tree.add_leaf(0, a, ink(a, 50));
    const auto nb = tree.add_leaf(1, b, ink(b, 50));
    const auto m = tree.merge(na, nb);
    EXPECT_EQ(tree.moment_box(m), (Box{20, 10, 0, 0}));
    EXPECT_FALSE(tree.keep_mark(na));
    EXPECT_FALSE(tree.keep_mark(nb));
    EXPECT_EQ(tree.nb_pixels(m), 100);
  }
  {
    BoundingBoxTree tree;
    const Box big{40, 40, 0, 0}, small{50, 10, 45, 5};
    const auto nb = tree.add_leaf(0, big, ink(big, 1000));
    const auto ns = tree.add_leaf(1, small, ink(small, 10));
    const auto m = tree.merge(nb, ns);
    EXPECT_EQ(tree.moment_box(m), big);
    EXPECT_EQ(tree.bounding_box(m), (Box{50, 40, 0, 0}));
    EXPECT_FALSE(tree.keep_mark(nb));
    EXPECT_TRUE(tree.keep_mark(ns));
  }
}

TEST(BoxGeometry, MostlyWithin) {
  const Box outer{100, 10, 0, 0};
  struct Case {
    const char* name;
    Box inner;
    bool within;
  } cases[] = {
      {"inside", Box{50, 8, 10, 2}, true},
      {"95 % inside", Box{105, 10, 5, 0}, true},
      {"exactly 90 % inside", Box{110, 10, 10, 0}, false},
      {"touching an edge", Box{120, 10, 100, 0}, false},
      {"apart", Box{220, 10, 200, 0}, false},
      {"no area, identical", Box{100, 10, 0, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(box_mostly_within(outer, c.inner, 0.1), c.within) << c.name;
  const Box point{5, 5, 5, 5};
  EXPECT_TRUE(box_mostly_within(point, point, 0.1) == false);  // no positive overlap
  const Box flat{50, 5, 10, 5};
  EXPECT_FALSE(box_mostly_within(outer, flat, 0.1));  // inside, but no area and not identical
}

TEST(ClusterTree, RemovalFreesTheIdentifierAndReleasesTheChildren) {
  DensityTree tree;
  tree.set_fast_power_function(inverse_up_to_400());
  const Box a{10, 10, 0, 0}, b{20, 10, 10, 0}, c{30, 10, 20, 0};
  const auto na = tree.add_leaf(0, a, ink(a, 10));
  const auto nb = tree.add_leaf(1, b, ink(b, 10));
  const auto nc = tree.add_leaf(2, c, ink(c, 10));
  const auto m = tree.merge(na, nb);
  tree.set_keep_mark(m);
  EXPECT_TRUE(tree.keep_mark(m));
  tree.remove_node(m);
  EXPECT_TRUE(tree.is_top_level(na));
  EXPECT_TRUE(tree.is_top_level(nb));
  std::vector<int32_t> live;
  tree.for_each_node([&](const DensityTree::NodeId& id) { live.push_back(id.get()); });
  EXPECT_EQ(live, (std::vector<int32_t>{na.get(), nb.get(), nc.get()}));

  const auto again = tree.merge(nb, nc);
  EXPECT_EQ(again, m);
  EXPECT_FALSE(tree.keep_mark(again));  // the slot was reset
  EXPECT_EQ(tree.first_child(again), nb);

  // A leaf goes without touching anything else.
  tree.remove_node(na);
  live.clear();
  tree.for_each_node([&](const DensityTree::NodeId& id) { live.push_back(id.get()); });
  EXPECT_EQ(live, (std::vector<int32_t>{nb.get(), nc.get(), again.get()}));
  EXPECT_EQ(tree.add_leaf(9, a, ink(a, 1)), na);

  BoundingBoxTree boxes;
  const auto x = boxes.add_leaf(0, a, ink(a, 1));
  const auto y = boxes.add_leaf(1, b, ink(b, 1));
  const auto xy = boxes.merge(x, y);
  boxes.remove_node(xy);
  EXPECT_TRUE(boxes.is_top_level(x) && boxes.is_top_level(y));
  EXPECT_EQ(boxes.add_leaf(2, c, ink(c, 1)), xy);
}

}  // namespace
