// The box index: its splits and absorptions on small drawn cases, the tie of
// equal distances, and the nearest search against a plain scan on random
// boxes (many of them identical, some without area), through insertions and
// removals.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "segmentation/box_index/box_index.h"
#include "segmentation/trees/bounding_box_tree.h"
#include "segmentation/trees/density_tree.h"
#include "tests/segmentation/clustering/drawn_atoms.h"

namespace {

using namespace ocr_asian;
using clustering_test::ink;

template <class Tree>
int32_t leaf(Tree& tree, const Box& box) {
  return tree.add_leaf(0, box, ink(box)).get();
}

// Depth of the deepest node and the number of identifiers held below.
template <class Tree>
void measure(const BoxIndexNode<Tree>& node, int& depth, size_t& count) {
  std::vector<const BoxIndexNode<Tree>*> stack{&node};
  while (!stack.empty()) {
    const auto* n = stack.back();
    stack.pop_back();
    depth = std::max(depth, n->depth());
    count += n->ids().size();
    if (n->lower() != nullptr) stack.push_back(n->lower());
    if (n->upper() != nullptr) stack.push_back(n->upper());
  }
}

TEST(BoxIndex, ElevenIdenticalBoxesSinkIntoOneChainOfHalves) {
  BoundingBoxTree tree;
  const Box region{64, 64, 0, 0};
  BoxIndexNode<BoundingBoxTree> index(tree, region);
  std::vector<int32_t> ids;
  for (int k = 0; k < 11; ++k) ids.push_back(leaf(tree, Box{6, 6, 2, 2}));
  for (int k = 0; k < 10; ++k) index.insert(ids[k]);
  EXPECT_EQ(index.lower(), nullptr);
  EXPECT_EQ(index.ids().size(), 10u);
  index.insert(ids[10]);
  // Only the lower halves hold the box: 64 -> 32 x 64 -> 32 x 32 -> ... down
  // to 8 x 8, whose halves (4 wide) no longer hold a 4-wide box at 2..6.
  const BoxIndexNode<BoundingBoxTree>* node = &index;
  int levels = 0;
  while (node->lower() != nullptr) {
    EXPECT_EQ(node->upper(), nullptr) << "level " << levels;
    EXPECT_TRUE(node->ids().empty()) << "level " << levels;
    node = node->lower();
    ++levels;
  }
  EXPECT_EQ(node->upper(), nullptr);
  EXPECT_EQ(node->ids().size(), 11u);
  EXPECT_EQ(node->region(), (Box{8, 8, 0, 0}));
  EXPECT_EQ(levels, 6);
}

TEST(BoxIndex, ManyIdenticalOrEmptyBoxesStopSplitting) {
  BoundingBoxTree tree;
  for (const Box& box : {Box{5, 5, 5, 5}, Box{3, 7, 3, 2}, Box{10, 10, 0, 0}}) {
    BoxIndexNode<BoundingBoxTree> index(tree, Box{10, 10, 0, 0});
    std::vector<int32_t> ids;
    for (int k = 0; k < 500; ++k) {
      ids.push_back(leaf(tree, box));
      index.insert(ids.back());
    }
    int depth = 0;
    size_t count = 0;
    measure(index, depth, count);
    EXPECT_EQ(count, 500u);
    EXPECT_LE(depth, BoxIndexNode<BoundingBoxTree>::kMaxDepth);
    for (const int32_t id : ids) EXPECT_TRUE(index.remove(id));
    count = 0;
    measure(index, depth, count);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(index.lower(), nullptr);
    EXPECT_EQ(index.upper(), nullptr);
  }
}

TEST(BoxIndex, ABoxAcrossTheSplitLineStaysWithTheParent) {
  BoundingBoxTree tree;
  BoxIndexNode<BoundingBoxTree> index(tree, Box{100, 10, 0, 0});
  for (int k = 0; k < 10; ++k) index.insert(leaf(tree, Box{10.0 + k, 10, 1.0 + k, 1}));
  const int32_t across = leaf(tree, Box{60, 10, 40, 1});
  index.insert(across);
  ASSERT_NE(index.lower(), nullptr);
  EXPECT_EQ(index.upper(), nullptr);  // nothing fits in x 50 .. 100
  EXPECT_EQ(index.ids(), std::vector<int32_t>{across});
  EXPECT_EQ(index.lower()->ids().size(), 10u);
}

TEST(BoxIndex, RemovingTheLastOfAChildlessChildAbsorbsIt) {
  BoundingBoxTree tree;
  BoxIndexNode<BoundingBoxTree> index(tree, Box{100, 10, 0, 0});
  std::vector<int32_t> left, right;
  for (int k = 0; k < 10; ++k) left.push_back(leaf(tree, Box{10.0 + k, 10, 1.0 + k, 1}));
  right.push_back(leaf(tree, Box{90, 10, 80, 1}));
  for (const int32_t id : left) index.insert(id);
  index.insert(right[0]);
  ASSERT_NE(index.lower(), nullptr);
  ASSERT_NE(index.upper(), nullptr);
  EXPECT_TRUE(index.remove(right[0]));
  EXPECT_EQ(index.upper(), nullptr);
  // The lower child (10) and the root (0) hold 10 together: absorbed as well.
  EXPECT_EQ(index.lower(), nullptr);
  EXPECT_EQ(index.ids().size(), 10u);
  // An identifier that is not held.
  EXPECT_FALSE(index.remove(right[0]));
}

TEST(BoxIndex, EqualDistancesGoToTheLaterInListOrder) {
  BoundingBoxTree tree;
  const int32_t query = leaf(tree, Box{20, 10, 10, 0});
  const int32_t a = leaf(tree, Box{5, 10, 0, 0});    // 5 to the left
  const int32_t b = leaf(tree, Box{30, 10, 25, 0});  // 5 to the right
  BoxIndexNode<BoundingBoxTree> index(tree, Box{30, 10, 0, 0});
  index.insert(a);
  index.insert(b);
  int32_t found = -1;
  EXPECT_DOUBLE_EQ(index.find_nearest(query, found), 5.0);
  EXPECT_EQ(found, b);
  // Removing a moves b (the last) into a's place; a comes back after it.
  index.remove(a);
  index.insert(a);
  EXPECT_EQ(index.ids(), (std::vector<int32_t>{b, a}));
  EXPECT_DOUBLE_EQ(index.find_nearest(query, found), 5.0);
  EXPECT_EQ(found, a);
}

TEST(BoxIndex, EmptyIndexFindsNothing) {
  BoundingBoxTree tree;
  const int32_t query = leaf(tree, Box{20, 10, 10, 0});
  BoxIndexNode<BoundingBoxTree> index(tree, Box{30, 10, 0, 0});
  int32_t found = 77;
  EXPECT_EQ(index.find_nearest(query, found), -1.0);
  EXPECT_EQ(index.find_nearest_exhaustive(query, found), -1.0);
  EXPECT_EQ(found, 77);
}

// A region's upper bound assumes a cluster of at least one pixel inside it;
// clusters without ink undercut it, and the search then returns that bound
// with no cluster.
TEST(BoxIndex, AnUpperBoundBelowEveryCandidateGivesADistanceWithoutCluster) {
  DensityTree tree;
  tree.set_fast_power_function(clustering_test::inverse_function());
  const Box inked{10, 10, 0, 0}, empty{210, 10, 200, 0};
  const int32_t query = tree.add_leaf(0, inked, ink(inked, 1)).get();
  BoxIndexNode<DensityTree> index(tree, Box{210, 10, 190, 0});
  for (int k = 0; k < 11; ++k) index.insert(tree.add_leaf(k + 1, empty, ink(empty, 0)).get());
  ASSERT_EQ(index.lower(), nullptr);
  ASSERT_NE(index.upper(), nullptr);
  int32_t found = -1;
  const double d = index.find_nearest(query, found);
  EXPECT_EQ(found, -1);
  EXPECT_DOUBLE_EQ(d, 210.0 * 10.0 / 2.0 * 1.000001);
  EXPECT_DOUBLE_EQ(index.find_nearest_exhaustive(query, found), 2100.0);
  EXPECT_GE(found, 1);
}

// Random boxes on a small grid, so that many are identical; the query is
// kept out of the index, as the clustering does.
// With `exact` the tree's bounds are true bounds and the search must find the
// scan's minimum. The density tree's lower bound assumes the densest node so
// far inside a region, which can overestimate the distance to a sparser one:
// its search is checked for consistency only.
template <class Tree>
void check_against_scan(Tree& tree, unsigned seed, bool allow_empty, bool exact) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> corner(0, 40), extent(allow_empty ? 0 : 1, 6), pick(0, 3);
  std::vector<Box> shapes;
  for (int k = 0; k < 25; ++k) {
    const double x = corner(random), y = corner(random);
    shapes.push_back(Box{x + extent(random), y + extent(random), x, y});
  }
  std::uniform_int_distribution<size_t> shape(0, shapes.size() - 1);
  std::vector<int32_t> all;
  for (int k = 0; k < 400; ++k) {
    // One in four boxes is a fresh one, the others repeat 25 shapes.
    Box box = shapes[shape(random)];
    if (pick(random) == 0) {
      const double x = corner(random), y = corner(random);
      box = Box{x + extent(random), y + extent(random), x, y};
    }
    all.push_back(tree.add_leaf(k, box, ink(box)).get());
  }
  BoxIndexNode<Tree> index(tree, Box{46, 46, 0, 0});
  std::vector<int32_t> held;
  std::uniform_int_distribution<size_t> any(0, all.size() - 1);
  std::vector<bool> in(all.size(), false);
  for (int step = 0; step < 3000; ++step) {
    const size_t k = any(random);
    if (in[k] && pick(random) == 0) {
      ASSERT_TRUE(index.remove(all[k]));
      in[k] = false;
      held.erase(std::find(held.begin(), held.end(), all[k]));
    } else if (!in[k]) {
      index.insert(all[k]);
      in[k] = true;
      held.push_back(all[k]);
    }
    if (step % 7 != 0) continue;
    // Query a cluster outside the index.
    size_t q = any(random);
    while (in[q]) q = any(random);
    const typename Tree::NodeId query(all[q]);
    double best = -1.0;
    for (const int32_t c : held) {
      const double d = tree.distance(query, typename Tree::NodeId(c));
      if (best < 0.0 || d < best) best = d;
    }
    int32_t found = -1;
    const double d = index.find_nearest(all[q], found);
    if (!exact) {
      if (held.empty()) EXPECT_EQ(d, -1.0);
      if (found >= 0) {
        EXPECT_TRUE(in[static_cast<size_t>(found)]);
        EXPECT_GE(d, best);
        EXPECT_LE(d, tree.distance(query, typename Tree::NodeId(found)));
      }
      continue;
    }
    ASSERT_EQ(d, best) << "step " << step;
    if (held.empty()) continue;
    ASSERT_GE(found, 0) << "step " << step;
    ASSERT_TRUE(in[static_cast<size_t>(found)]);
    EXPECT_EQ(tree.distance(query, typename Tree::NodeId(found)), best) << "step " << step;
    int32_t exhaustive = -1;
    EXPECT_EQ(index.find_nearest_exhaustive(all[q], exhaustive), best);
    EXPECT_EQ(tree.distance(query, typename Tree::NodeId(exhaustive)), best);
  }
  int depth = 0;
  size_t count = 0;
  measure(index, depth, count);
  EXPECT_EQ(count, held.size());
}

// The pixel bounds prune only what the search would not take. Two density
// trees hold the same clusters (specks of one or two pixels among wholly
// inked boxes of up to 81, many identical, and a fifth across the root's
// split line, so that its own list runs long); one has the generator's power
// function, the other the same tables with a tail that grows, which serves
// the scene's areas alike but bounds no rise, so its index prunes by the
// general bound alone. Through the same insertions and removals both
// searches find the same cluster at the same distance, ties included.
TEST(BoxIndex, PixelBoundsLeaveTheNearestAsItWas) {
  const auto bounded = clustering_test::inverse_function();
  auto unbounded = std::make_shared<common::FastPowerFunction>(*bounded);
  unbounded->assign(1.0, bounded->get_multiplicator_factor(), 0.0, bounded->get_max_x_for_fast_computation(),
                    bounded->get_last_x_in_first_array(), bounded->get_first_array(), bounded->get_second_array());
  ASSERT_LT(bounded->greatest_rise(), 1.0001);
  ASSERT_EQ(unbounded->greatest_rise(), std::numeric_limits<double>::infinity());
  for (unsigned seed = 21; seed <= 24; ++seed) {
    DensityTree with, without;
    with.set_fast_power_function(bounded);
    without.set_fast_power_function(unbounded);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> corner(0, 80), extent(1, 9), pick(0, 3);
    std::vector<Box> shapes;
    for (int k = 0; k < 20; ++k) {
      const double x = corner(random), y = corner(random);
      shapes.push_back(Box{x + extent(random), y + extent(random), x, y});
    }
    std::vector<int32_t> all;
    for (int k = 0; k < 500; ++k) {
      Box box = shapes[random() % shapes.size()];
      if (pick(random) == 0) {
        const double x = corner(random), y = corner(random);
        box = Box{x + extent(random), y + extent(random), x, y};
      }
      if (k % 5 == 0) {
        const double y = corner(random);
        box = Box{45.0 + extent(random), y + extent(random), 45.0 - extent(random), y};
      }
      const int pixels = pick(random) == 0 ? -1 : 1 + pick(random) % 2;
      all.push_back(with.add_leaf(k, box, ink(box, pixels)).get());
      ASSERT_EQ(without.add_leaf(k, box, ink(box, pixels)).get(), all.back());
    }
    BoxIndexNode<DensityTree> index_with(with, Box{90, 90, 0, 0}), index_without(without, Box{90, 90, 0, 0});
    size_t longest_root_list = 0;
    std::vector<bool> in(all.size(), false);
    for (int step = 0; step < 4000; ++step) {
      const size_t k = random() % all.size();
      if (in[k] && pick(random) == 0) {
        ASSERT_TRUE(index_with.remove(all[k]));
        ASSERT_TRUE(index_without.remove(all[k]));
        in[k] = false;
      } else if (!in[k]) {
        index_with.insert(all[k]);
        index_without.insert(all[k]);
        in[k] = true;
      }
      longest_root_list = std::max(longest_root_list, index_with.size());
      if (step % 5 != 0) continue;
      size_t q = random() % all.size();
      while (in[q]) q = random() % all.size();
      int32_t found_with = -1, found_without = -1;
      const double d_with = index_with.find_nearest(all[q], found_with);
      const double d_without = index_without.find_nearest(all[q], found_without);
      ASSERT_EQ(d_with, d_without) << "seed " << seed << " step " << step;
      ASSERT_EQ(found_with, found_without) << "seed " << seed << " step " << step;
    }
    EXPECT_GT(longest_root_list, 3 * BoxIndexNode<DensityTree>::kRun);
  }
}

TEST(BoxIndex, NearestAgreesWithAScanOnBoundingBoxTrees) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    BoundingBoxTree tree;
    check_against_scan(tree, seed, seed % 2 == 0, true);
  }
}

TEST(BoxIndex, NearestIsConsistentOnDensityTrees) {
  for (unsigned seed = 11; seed <= 14; ++seed) {
    DensityTree tree;
    tree.set_fast_power_function(clustering_test::inverse_function());
    check_against_scan(tree, seed, false, false);
  }
}

}  // namespace
