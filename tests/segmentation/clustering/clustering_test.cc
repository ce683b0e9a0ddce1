// The one-level segmentor: the reading order as a table and its quicksort
// against the plain recursive description, the pair queue's tie and stale
// rules, drawn pages clustered and cut into their zones (paragraph level)
// and words (line level), and the clean-up passes with their merge tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/clustering/one_level_segmentor.h"
#include "tests/segmentation/clustering/drawn_atoms.h"
#include "tests/test_out_dir.h"

namespace {

using namespace ocr_asian;
using clustering_test::ink;
using Id = DensityTree::NodeId;
using LineId = BoundingBoxTree::NodeId;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The atoms (leaf values) below each top-level cluster, in list order.
template <class S>
std::vector<std::vector<int32_t>> zones(S& s) {
  std::vector<std::vector<int32_t>> result;
  for (auto it = s.top_level_begin(); it != s.top_level_end(); ++it) {
    std::vector<int32_t> atoms;
    std::vector<typename S::NodeId> stack{typename S::NodeId(*it)};
    while (!stack.empty()) {
      const auto n = stack.back();
      stack.pop_back();
      if (s.is_leaf(n)) {
        atoms.push_back(s.value(n));
        continue;
      }
      stack.push_back(s.second_child(n));
      stack.push_back(s.first_child(n));
    }
    std::sort(atoms.begin(), atoms.end());
    result.push_back(atoms);
  }
  return result;
}

std::string describe(const std::vector<std::vector<int32_t>>& zs) {
  std::ostringstream out;
  for (const auto& z : zs) {
    out << "{";
    for (const int32_t a : z) out << a << " ";
    out << "} ";
  }
  return out.str();
}

struct OrderCase {
  const char* name;
  uint32_t direction;
  bool single_axis;
  Box a;
  Box b;
  bool a_first;
  bool b_first;
};

TEST(ReadingOrder, ComesBefore) {
  const OrderCase cases[] = {
      {"row: centre inside the taller box, by x", 2, false, Box{10, 10, 0, 0}, Box{30, 100, 20, 0}, true, false},
      {"the same backwards", 0, false, Box{10, 10, 0, 0}, Box{30, 100, 20, 0}, false, true},
      {"apart on both axes, no x-intersection: by x", 2, false, Box{100, 10, 90, 0}, Box{10, 30, 0, 20}, false, true},
      {"one above the other: by y", 2, false, Box{50, 10, 0, 0}, Box{60, 40, 10, 30}, true, false},
      // Tiers of vertical text read from the top, as in direction 2.
      {"direction 0: one above the other, top first", 0, false, Box{50, 10, 0, 0}, Box{60, 40, 10, 30}, true, false},
      // Direction 1 widens the y extents by a fifth of the height.
      {"columns side by side: by x", 1, false, Box{10, 50, 0, 0}, Box{40, 60, 30, 10}, true, false},
      {"one column: by y", 1, false, Box{10, 10, 0, 0}, Box{10, 40, 0, 30}, true, false},
      {"the y margin joins a row", 1, false, Box{10, 50, 0, 0}, Box{40, 105, 30, 55}, true, false},
      {"single axis, direction 1: by y alone", 1, true, Box{100, 10, 90, 0}, Box{10, 40, 0, 30}, true, false},
      {"single axis, direction 2: by x alone", 2, true, Box{100, 10, 90, 0}, Box{10, 40, 0, 30}, false, true},
      {"equal centres", 2, false, Box{10, 10, 0, 0}, Box{10, 10, 0, 0}, false, false},
      {"unknown direction", 3, false, Box{10, 10, 0, 0}, Box{30, 10, 20, 0}, false, false},
  };
  for (const OrderCase& k : cases) {
    LineSegmentor s(0);
    s.set_reading_direction(k.direction);
    s.set_single_axis_order(k.single_axis);
    const LineId a = s.add_leaf(0, k.a, ink(k.a));
    const LineId b = s.add_leaf(1, k.b, ink(k.b));
    EXPECT_EQ(s.comes_before(a, b), k.a_first) << k.name;
    EXPECT_EQ(s.comes_before(b, a), k.b_first) << k.name;
  }
}

// The sort as its description reads, recursion and all.
void reference_sort(LineSegmentor& s, std::vector<int32_t>& v, size_t begin, size_t end) {
  while (end - begin >= 2) {
    const size_t n = end - begin, last = end - 1;
    const int32_t pivot = v[begin + n / 2];
    std::swap(v[begin + n / 2], v[last]);
    size_t i = begin;
    for (size_t j = begin; j < last; ++j) {
      if (s.comes_before(LineId(v[j]), LineId(pivot))) std::swap(v[j], v[i++]);
    }
    std::swap(v[i], v[last]);
    reference_sort(s, v, begin, i);
    begin = i + 1;
  }
}

TEST(ReadingOrder, TopLevelListFollowsTheQuicksortOnIdentifierOrder) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> corner(0, 200), extent(1, 40);
  for (const uint32_t direction : {0u, 1u, 2u}) {
    LineSegmentor s(0);
    s.set_reading_direction(direction);
    for (int k = 0; k < 300; ++k) {
      const double x = corner(random), y = corner(random);
      const Box box{x + extent(random), y + extent(random), x, y};
      s.add_leaf(k, box, ink(box, 1));
    }
    // Some merges, so the list skips identifiers.
    for (int32_t k = 0; k < 40; k += 2) s.merge(LineId(k), LineId(k + 1));
    std::vector<int32_t> expected;
    s.for_each_node([&](const LineId& id) {
      if (s.is_top_level(id)) expected.push_back(id.get());
    });
    reference_sort(s, expected, 0, expected.size());
    const std::vector<int32_t> listed(s.top_level_begin(), s.top_level_end());
    EXPECT_EQ(listed, expected) << direction;
    EXPECT_EQ(listed.size(), 300u - 20u);
  }
}

// A line-level segmentor over atoms of the given boxes, logging.
struct LoggedLine {
  LineSegmentor s{0};
  std::filesystem::path log;

  explicit LoggedLine(const std::vector<Box>& boxes) {
    log = test_support::test_out_dir("segmentation_clustering") / "clustering.log";
    s.set_debug(true);
    s.set_debug_log_path(log);
    for (size_t k = 0; k < boxes.size(); ++k) s.add_leaf(static_cast<int32_t>(k), boxes[k], ink(boxes[k]));
  }
  std::string text() {
    s.debug_log()->flush();
    return read_text(log);
  }
};

TEST(NearestPairClustering, OneAtomStaysAlone) {
  LoggedLine line({Box{10, 10, 0, 0}});
  line.s.cluster();
  EXPECT_EQ(std::vector<int32_t>(line.s.top_level_begin(), line.s.top_level_end()), std::vector<int32_t>{0});
  EXPECT_EQ(line.text(), "clustering .......\ndone clustering .......\n\n\n");
}

TEST(NearestPairClustering, TwoAtomsMergeTheFirstReadFirst) {
  // Identifier 0 is the right-hand atom.
  LoggedLine line({Box{40, 10, 30, 0}, Box{10, 10, 0, 0}});
  line.s.cluster();
  const std::vector<int32_t> top(line.s.top_level_begin(), line.s.top_level_end());
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(line.s.first_child(LineId(top[0])).get(), 1);
  EXPECT_EQ(line.s.second_child(LineId(top[0])).get(), 0);
  EXPECT_EQ(line.text(),
            "clustering .......\n"
            "poping pair : (dist = 20 ids = 0,1)\n"
            "creating cluster 2 from 1 and 0\n"
            "done clustering .......\n\n\n");
}

TEST(NearestPairClustering, TiesAndPairsWhoseClustersWereMerged) {
  // Three atoms at equal gaps of 5: the pairs (5, 1, 0) and (5, 2, 1) tie on
  // distance and come out by `first`. The second then finds its neighbour
  // merged away and searches again among every indexed cluster.
  LoggedLine line({Box{10, 10, 0, 0}, Box{25, 10, 15, 0}, Box{40, 10, 30, 0}});
  line.s.cluster();
  EXPECT_EQ(line.text(),
            "clustering .......\n"
            "poping pair : (dist = 5 ids = 1,0)\n"
            "creating cluster 3 from 0 and 1\n"
            "poping pair : (dist = 5 ids = 2,1)\n"
            "poping pair : (dist = 5 ids = 2,3)\n"
            "creating cluster 4 from 3 and 2\n"
            "poping pair : (dist = 5 ids = 3,2)\n"
            "done clustering .......\n\n\n");
  EXPECT_EQ(zones(line.s), (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
}

TEST(NearestPairClustering, EveryAtomEndsUnderOneRoot) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> corner(0, 300), extent(1, 12);
  std::vector<Box> boxes;
  for (int k = 0; k < 500; ++k) {
    const double x = corner(random), y = corner(random);
    boxes.push_back(Box{x + extent(random), y + extent(random), x, y});
  }
  for (int k = 0; k < 40; ++k) boxes.push_back(boxes[static_cast<size_t>(k)]);  // identical atoms
  LineSegmentor s(0);
  for (size_t k = 0; k < boxes.size(); ++k) s.add_leaf(static_cast<int32_t>(k), boxes[k], ink(boxes[k]));
  s.cluster();
  const auto z = zones(s);
  ASSERT_EQ(z.size(), 1u);
  EXPECT_EQ(z[0].size(), boxes.size());
  EXPECT_EQ(s.nodes().live_count(), static_cast<int32_t>(2 * boxes.size() - 1));
}

// Atoms without ink: the index's upper bound of a region (one pixel more than
// the query) undercuts every distance to them, so the search reports a
// distance without a neighbour. The pair is reported on standard output,
// queued with no partner and dropped when it comes out (not searched again,
// which could fail the same way).
TEST(NearestPairClustering, APairWithoutPartnerIsReportedAndDropped) {
  ParagraphSegmentor s;
  s.set_fast_power_function(clustering_test::inverse_function());
  const Box inked{10, 10, 0, 0}, empty{210, 10, 200, 0};
  s.add_atom(0, inked, ink(inked, 1));
  for (int k = 1; k < 12; ++k) s.add_atom(k, empty, ink(empty, 0));
  testing::internal::CaptureStdout();
  s.cluster();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "problem while pushing nearest pair in GenericOneLevelSegmentor:\n"
            "dist = 2100\n"
            "nearest box = [(0,0) ; (10,10)[  (nb pixels = 1)\n"
            "original box = [(200,0) ; (210,10)[  (nb pixels = 0)\n");
  // The atom left without partner is taken up when a pair naming it merges.
  EXPECT_EQ(zones(s).size(), 1u);
}

// A page of horizontal text: blocks of `lines` rows of `per_line` atoms
// (10 x 14, 4 apart, rows 22 apart), each block at its own corner.
struct Block {
  double x;
  double y;
  int lines;
  int per_line;
};

std::vector<Box> draw_blocks(const std::vector<Block>& blocks) {
  std::vector<Box> boxes;
  for (const Block& b : blocks) {
    for (int line = 0; line < b.lines; ++line) {
      for (int k = 0; k < b.per_line; ++k) {
        const double x = b.x + 14.0 * k, y = b.y + 22.0 * line;
        boxes.push_back(Box{x + 10, y + 14, x, y});
      }
    }
  }
  return boxes;
}

// The paragraph level as a horizontal run configures it, through the cut
// and the clean-up passes.
std::vector<std::vector<int32_t>> paragraph_zones(const std::vector<Box>& boxes, const char* log_name = nullptr) {
  ParagraphSegmentor s;
  s.set_fast_power_function(clustering_test::inverse_function());
  s.set_widen_tall_boxes(true, 0.6);
  s.set_keep_marked_children(true);
  s.set_reading_direction(1);
  s.set_text_orientation(0);
  if (log_name != nullptr) {
    s.set_debug(true);
    s.set_debug_log_path(test_support::test_out_dir("segmentation_clustering") / log_name);
  }
  for (size_t k = 0; k < boxes.size(); ++k) s.add_atom(static_cast<int32_t>(k), boxes[k], ink(boxes[k]));
  s.cluster();
  s.compute_best_cut();
  s.dissolve_cut_clusters();
  s.merge_adjacent_zones();
  s.remove_noise_clusters();
  return zones(s);
}

std::vector<int32_t> range(int32_t begin, int32_t end) {
  std::vector<int32_t> v;
  for (int32_t k = begin; k < end; ++k) v.push_back(k);
  return v;
}

// After a cut of a clustered page every cluster is decided: the chosen
// zones hold 0.0 with everything below them, everything above them holds
// 1.0, and the zones cover every atom exactly once.
TEST(ParagraphClustering, TheCutDecidesEveryClusterConsistently) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int> lines(1, 6), per_line(1, 25), place(0, 900);
  for (int page = 0; page < 6; ++page) {
    std::vector<Block> blocks;
    for (int b = 0; b < 4; ++b) {
      blocks.push_back(Block{1000.0 * b + place(random), 1.0 * place(random), lines(random), per_line(random)});
    }
    const std::vector<Box> boxes = draw_blocks(blocks);
    ParagraphSegmentor s;
    s.set_fast_power_function(clustering_test::inverse_function());
    s.set_widen_tall_boxes(true, 0.6);
    s.set_reading_direction(1);
    for (size_t k = 0; k < boxes.size(); ++k) s.add_atom(static_cast<int32_t>(k), boxes[k], ink(boxes[k]));
    s.cluster();
    s.compute_best_cut();
    std::vector<int32_t> covered(boxes.size(), 0);
    // (node, the decision above it: -1 none, else its parent's value)
    std::vector<std::pair<Id, double>> stack;
    for (auto it = s.top_level_begin(); it != s.top_level_end(); ++it) stack.emplace_back(Id(*it), -1.0);
    while (!stack.empty()) {
      const auto [n, above] = stack.back();
      stack.pop_back();
      ASSERT_TRUE(s.has_cut_value(n)) << n.get();
      const double v = s.get_cut_value(n);
      ASSERT_TRUE(v == 0.0 || v == 1.0);
      if (above == 0.0) EXPECT_EQ(v, 0.0) << "below a zone";
      if (s.is_leaf(n)) {
        EXPECT_EQ(v, 0.0) << "an atom is never split";
        covered[static_cast<size_t>(s.value(n))] += 1;
        continue;
      }
      stack.emplace_back(s.second_child(n), v);
      stack.emplace_back(s.first_child(n), v);
    }
    for (const int32_t c : covered) EXPECT_EQ(c, 1);
    s.dissolve_cut_clusters();
    for (auto it = s.top_level_begin(); it != s.top_level_end(); ++it) {
      EXPECT_EQ(s.get_cut_value(Id(*it)), 0.0) << "a split cluster left at the top";
    }
  }
}

// The zone score favours long thin clusters, so the zones of a page of
// horizontal text are its lines; a line's zone never reaches into another
// block, and a speck far from the text is noise and leaves the page.
TEST(ParagraphClustering, DrawnPagesFallIntoTheirLines) {
  {
    std::vector<Box> page = draw_blocks({{0, 0, 4, 12}, {400, 11, 3, 8}});
    page.push_back(Box{302, 402, 300, 400});
    const auto z = paragraph_zones(page, "two_blocks.log");
    // Read as the order has it: a row of one block comes before the rows of
    // the other that start below it.
    EXPECT_EQ(z, (std::vector<std::vector<int32_t>>{range(0, 12), range(12, 24), range(48, 56), range(24, 36),
                                                    range(56, 64), range(36, 48), range(64, 72)}))
        << describe(z);
  }
  {
    const auto z = paragraph_zones(draw_blocks({{0, 0, 2, 20}, {0, 300, 3, 20}}), "stacked_blocks.log");
    EXPECT_EQ(z, (std::vector<std::vector<int32_t>>{range(0, 20), range(20, 40), range(40, 60), range(60, 80),
                                                    range(80, 100)}))
        << describe(z);
  }
}

// Rows of two blocks side by side at the same heights share their zones:
// on a page of horizontal text the merge joins zones that overlap
// vertically, and the reading order takes such rows one after the other.
TEST(ParagraphClustering, AlignedRowsOfTwoBlocksJoin) {
  const auto z = paragraph_zones(draw_blocks({{0, 0, 2, 12}, {400, 0, 2, 12}}));
  std::vector<int32_t> first = range(0, 12), second = range(12, 24);
  for (int32_t k = 24; k < 36; ++k) first.push_back(k);
  for (int32_t k = 36; k < 48; ++k) second.push_back(k);
  EXPECT_EQ(z, (std::vector<std::vector<int32_t>>{first, second})) << describe(z);
}

TEST(LineClustering, AZoneFallsIntoItsWords) {
  // Two lines of three words of four atoms: 3 apart inside a word, 15
  // between words, the lines 8 apart; the threshold is 0.6 x 10.
  std::vector<Box> boxes;
  for (int line = 0; line < 2; ++line) {
    double x = 0;
    for (int word = 0; word < 3; ++word) {
      for (int k = 0; k < 4; ++k) {
        boxes.push_back(Box{x + 10, 22.0 * line + 14, x, 22.0 * line});
        x += 13;
      }
      x += 12;
    }
  }
  LineSegmentor s(0);
  for (size_t k = 0; k < boxes.size(); ++k) s.add_leaf(static_cast<int32_t>(k), boxes[k], ink(boxes[k]));
  s.cluster_and_cut();
  EXPECT_DOUBLE_EQ(s.word_space_threshold(), 6.0);
  auto z = zones(s);
  std::sort(z.begin(), z.end());
  EXPECT_EQ(z, (std::vector<std::vector<int32_t>>{range(0, 4), range(4, 8), range(8, 12), range(12, 16), range(16, 20),
                                                  range(20, 24)}))
      << describe(z);
}

}  // namespace
