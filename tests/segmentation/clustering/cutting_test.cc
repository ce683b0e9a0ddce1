// The cutting trees: the paragraph factors and scores as tables of drawn
// nodes, the best-first cut (noise, ties, stale entries, the decisions around
// a chosen grandchild), the orientation score, and the word-space threshold
// of the line tree (Otsu on Korean pages, atom widths otherwise).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/cutting/best_first_cut_tree.h"
#include "segmentation/cutting/line_cutting_tree.h"
#include "segmentation/cutting/paragraph_cutting_tree.h"
#include "segmentation/trees/bounding_box_tree.h"
#include "segmentation/trees/density_tree.h"
#include "tests/segmentation/clustering/drawn_atoms.h"
#include "tests/test_out_dir.h"

namespace {

using namespace ocr_asian;
using clustering_test::ink;
using Scoring = ParagraphCuttingTree2<DensityTree>;
using CutTree = BestFirstCutTree<ParagraphCuttingTree2<DensityTree>>;
using LineTree = LineCuttingTree<BoundingBoxTree>;
using Id = DensityTree::NodeId;
// Stands for "no node": passed as the parent of a top-level cluster, or as the previous zone when
// there is none. In the factor table below, a missing parent, brother or previous zone leaves the
// factor at the neutral 1.0.
const Id kNone = Id::none();

// Adds one leaf of value 0 to either kind of tree. The default of -1 pixels means a wholly inked
// box: the 40 x 20 atom of OneAtomIsTheOnlyZone counts 800 pixels. Tests that need a given density
// pass the count themselves.
template <class Tree>
typename Tree::NodeId atom(Tree& tree, const Box& box, int pixels = -1) {
  return tree.add_leaf(0, box, ink(box, pixels));
}

// Reads the whole file through a stream of its own, so whatever the writer still buffers is
// missed: flush the log first. A file that can't be opened gives an empty string, which then shows
// up as a failed text comparison.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One row of the factor table. The factor is held as a callable and runs in the loop at the end,
// so a mismatch is reported under the row's name.
struct FactorCase {
  const char* name;
  std::function<double()> factor;
  double expected;
};

// All nodes live in one tree and are set apart by their rows, so a box added or changed for one
// case can disturb another: the width case, for one, divides by the longest cluster of the tree.
// Lengths run along x and thickness along y here, as no text orientation is set.
TEST(ParagraphScoring, FactorsOfDrawnNodes) {
  Scoring tree;
  tree.set_fast_power_function(clustering_test::inverse_function());
  // Merged nodes get the moment boxes the cases need.
  auto shape = [&](Id id, const Box& box) { tree.node(id).moment_box_ = box; };
  const Id a = atom(tree, Box{40, 10, 0, 0});   // ratio 4
  const Id b = atom(tree, Box{50, 30, 0, 20});  // ratio 5
  // Under p the smaller child ratio counts: 4 over p's own 2, giving 2 / (4 / 2 + 1) = 2/3. The
  // child of ratio 5 does not enter.
  const Id p = tree.merge(a, b);
  shape(p, Box{40, 20, 0, 0});  // ratio 2
  const Id c = atom(tree, Box{30, 60, 0, 50});  // ratio 3
  const Id d = atom(tree, Box{40, 80, 0, 70});
  // q gets the same box as p, so the two cases differ in their children alone: with c at ratio 3
  // the factor stays 1.0, although d has ratio 4.
  const Id q = tree.merge(c, d);
  shape(q, Box{40, 20, 0, 0});
  // Rows 104 to 110 are common to f1 and f2, which leaves 4 of f1's 10 rows apart from its
  // brother: the expected 4 / 10.
  const Id f1 = atom(tree, Box{40, 110, 0, 100});
  const Id f2 = atom(tree, Box{40, 114, 0, 104});  // overlapping brother
  const Id fp = tree.merge(f1, f2);
  // The gap of 10 rows equals g1's thickness, enough for a full 1.0 in the distance factor. The
  // thicknesses 10 and 30 give a similarity of 0.5, not 10 / 30. From f1's end at 110 to g1's
  // start at 200 are the 90 rows of the previous-zone case.
  const Id g1 = atom(tree, Box{40, 210, 0, 200});
  const Id g2 = atom(tree, Box{40, 250, 0, 220});  // 10 rows below, 30 high
  const Id gp = tree.merge(g1, g2);
  // h1 has ratio 2 and hp 60 / 11, about 5.45. Because hp is hardly thicker than h1, the longer
  // parent counts against the child: 2 / (5.45 / 2 + 1), about 0.54. Under p, twice as thick as a,
  // the same factor stays 1.0.
  const Id h1 = atom(tree, Box{20, 310, 0, 300});
  const Id h2 = atom(tree, Box{60, 311, 40, 300});
  const Id hp = tree.merge(h1, h2);
  shape(hp, Box{60, 311, 0, 300});  // 10 % thicker than h1, ratio 60 / 11
  const Id z = atom(tree, Box{40, 410, 0, 400});
  // A ratio over a thickness of zero would divide by zero; the factors concerned must give 0.0
  // instead.
  shape(z, Box{40, 400, 0, 400});  // no thickness
  (void)q;

  const FactorCase cases[] = {
      {"children of an atom", [&] { return tree.better_height_width_ratio_than_children(a); }, 1.0},
      {"children of ratios 4 and 5 under 2", [&] { return tree.better_height_width_ratio_than_children(p); },
       2.0 / (4.0 / 2.0 + 1.0)},
      {"a child of ratio 3", [&] { return tree.better_height_width_ratio_than_children(q); }, 1.0},
      {"no parent", [&] { return tree.better_height_width_ratio_than_parent(a, kNone); }, 1.0},
      {"parent twice as thick", [&] { return tree.better_height_width_ratio_than_parent(a, p); }, 1.0},
      {"parent as thick, longer", [&] { return tree.better_height_width_ratio_than_parent(h1, hp); },
       2.0 / ((60.0 / 11.0) / 2.0 + 1.0)},
      {"parent of a node without thickness", [&] { return tree.better_height_width_ratio_than_parent(z, p); }, 0.0},
      {"good ratio of 4", [&] { return tree.good_height_width_ratio(a); }, 1.0 / (3.0 / 4.0 + 1.0)},
      {"good ratio without thickness", [&] { return tree.good_height_width_ratio(z); }, 0.0},
      {"width against the longest (60)", [&] { return tree.width_close_to_max_width(a); }, 40.0 / 60.0},
      {"as high as the reference", [&] { return tree.height_close_to_best_height(a, b); }, 1.0},
      {"twice as high", [&] { return tree.height_close_to_best_height(p, a); }, 0.5},
      {"half as high", [&] { return tree.height_close_to_best_height(a, p); }, 0.5},
      {"far from brother, top-level", [&] { return tree.far_from_brother(f1, kNone); }, 1.0},
      {"far from an overlapping brother", [&] { return tree.far_from_brother(f1, fp); }, 4.0 / 10.0},
      {"far from a brother 10 rows away", [&] { return tree.far_from_brother(g1, gp); }, 1.0},
      {"similar to an equal brother", [&] { return tree.similar_to_brother(f2, fp); }, 1.0},
      {"similar to a brother 3 times thicker", [&] { return tree.similar_to_brother(g1, gp); }, 0.5},
      {"similar, top-level", [&] { return tree.similar_to_brother(g1, kNone); }, 1.0},
      {"close to a previous zone 90 rows away", [&] { return tree.close_to_previous(g1, f1); }, 10.0 / 90.0},
      {"close to an overlapping previous zone", [&] { return tree.close_to_previous(f2, f1); }, 1.0},
      {"close to no previous zone", [&] { return tree.close_to_previous(f2, kNone); }, 1.0},
      {"similar to the previous zone", [&] { return tree.similar_to_previous(g2, g1); }, 0.5},
      {"similar to no previous zone", [&] { return tree.similar_to_previous(g2, kNone); }, 1.0},
  };
  // The expected values are written as formulas that may round differently from the tree's own
  // arithmetic, hence the comparison within a few units in the last place.
  for (const FactorCase& k : cases) EXPECT_DOUBLE_EQ(k.factor(), k.expected) << k.name;
}

TEST(ParagraphScoring, VerticalLinesUseTheConstantOfThreeTimesOnePointTwo) {
  Scoring tree;
  // Orientation 1 swaps the roles of the axes: the height of 40 becomes the length and the width
  // of 10 the thickness, so the ratio is 4, as for the 40 x 10 atom of the horizontal table. There
  // the constant is 3, here 3 x 1.2.
  tree.set_text_orientation(1);
  const Id a = atom(tree, Box{10, 40, 0, 0});  // a column: length 40, thickness 10
  EXPECT_EQ(tree.thickness(a), 10.0);
  // The literal is the double nearest to the computed product 3 * 1.2, just under 3.6. It is
  // spelled out because this comparison is exact.
  EXPECT_EQ(tree.good_height_width_ratio(a), 1.0 / (3.5999999999999996 / 4.0 + 1.0));
}

TEST(ParagraphScoring, HeightBigEnoughForOcrByTruncatedHeight) {
  Scoring tree;
  const Id a = atom(tree, Box{10, 10, 0, 0});
  // The height is cut to a whole number before the lookup: 2.9 counts as 2 and 8.9 as 8.
  // Truncation goes towards zero, so -0.5 falls into the row of 0, while -1.5 becomes -1, which no
  // row holds, and gives 1.0 like the heights from 9 up.
  const struct {
    double height;
    double expected;
  } cases[] = {{0.5, 0.0001}, {1, 0.001}, {2.9, 0.01}, {3, 0.1}, {4, 0.2}, {5, 0.4}, {6, 0.5},
               {7, 0.6},      {8.9, 0.7}, {9.0, 1.0}, {30, 1.0}, {-0.5, 0.0001}, {-1.5, 1.0}};
  for (const auto& k : cases) {
    // One atom serves all rows. The score has to read the moment box at the call; a value kept
    // from an earlier row would fail the next one.
    tree.node(a).moment_box_ = Box{10, k.height, 0, 0};
    EXPECT_EQ(tree.height_big_enough_for_ocr(a), k.expected) << k.height;
  }
}

// The statistics mix two sets of atoms: the expected height comes from the tall ones alone, while
// ink and area are summed over all three.
TEST(ParagraphScoring, AtomStatisticsAndTheExpectedHeight) {
  for (const int32_t language : {0, 55}) {
    Scoring tree;
    tree.set_fast_power_function(clustering_test::inverse_function());
    tree.set_paragraph_language(language);
    atom(tree, Box{10, 10, 0, 0}, 50);   // tall (10), area 100
    atom(tree, Box{10, 40, 0, 20}, 100);  // tall (20), area 200
    atom(tree, Box{10, 55, 0, 50}, 50);  // 5 high: not tall, area 50
    EXPECT_TRUE(tree.has_tall_atom());
    // The mean of the tall heights 10 and 20 is 15. Language 55, Korean in the threshold tests
    // below, scales it by 1.4 to 21; language 0 by 1.2 to 18.
    EXPECT_DOUBLE_EQ(tree.expected_height(), 15.0 * (language == 55 ? 1.4 : 1.2)) << language;
    EXPECT_DOUBLE_EQ(tree.atom_density(), 200.0 / 350.0);
    // The area of all three atoms is divided by the number of tall ones: 350 / 2 = 175, not 350 /
    // 3.
    EXPECT_DOUBLE_EQ(tree.mean_atom_area(), 350.0 / 2.0);
  }
}

TEST(ParagraphScoring, NoAtomTallerThanEightPixelsMakesEveryScoreZero) {
  Scoring tree;
  tree.set_fast_power_function(clustering_test::inverse_function());
  // Both atoms are exactly 8 high, the largest height that does not count as tall.
  const Id a = atom(tree, Box{20, 8, 0, 0});
  const Id b = atom(tree, Box{50, 8, 25, 0});
  const Id p = tree.merge(a, b);
  // The second pass asks again once the statistics have been taken, so a result kept from the
  // first pass must be zero as well.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Id id : {a, b, p}) {
      EXPECT_EQ(tree.height_close_to_expected_height(id), 0.0);
      EXPECT_EQ(tree.height_close_to_best_height(id, kNone), 0.0);
      EXPECT_EQ(tree.cluster_score(id, kNone, kNone), 0.0);
      EXPECT_EQ(tree.orientation_cluster_score(id, kNone, a, kNone), 0.0);
    }
  }
  // An atom added later is seen: the statistics are taken again.
  const Id tall = atom(tree, Box{80, 20, 60, 0});
  EXPECT_TRUE(tree.has_tall_atom());
  EXPECT_GT(tree.cluster_score(tall, kNone, kNone), 0.0);
}

// Follows one atom through the whole score. The energy term is about 0.898 and weighs 16, the
// other terms add up to about 14.68, and the height factor is 0.96875, which makes about 28.13 in
// all.
TEST(ParagraphScoring, ScoreOfOneAtomByHand) {
  Scoring tree;
  tree.set_fast_power_function(clustering_test::inverse_function());
  const Id a = atom(tree, Box{10, 20, 0, 0}, 100);  // 10 wide, 20 high, half inked
  // Ratio 0.5; expected height 24; density 0.5 against the atoms' 0.5.
  const double sum = 5.0 * (1.0 / (3.0 / 0.5 + 1.0)) + (5.0 * 1.0 + 1.5 * 1.0) + 0.8 * 1.0 + 2.0 * (20.0 / 24.0) +
                     2.0 * 1.0 + 2.0 * 1.0 + 1.0 * 1.0;
  const double area = 200.0 + 200.0 * 8.0;
  // With p = 100 / 1800 this is p * (1 - p) * 1800, about 94.4: it grows with the ink and shrinks
  // as the ink fills the area.
  const double part1 = 100.0 / area * (area - 100.0);
  // 2 * 30 equals the perimeter of the 10 x 20 box; times the root of its area this is about
  // 848.5, of which the energy takes a fiftieth, about 17.
  const double part2 = std::sqrt(200.0) * 2.0 * 30.0;
  EXPECT_DOUBLE_EQ(tree.mumford_shah_energy_part1(a), part1);
  EXPECT_DOUBLE_EQ(tree.mumford_shah_energy_part2(a), part2);
  // The energy is taken per ink pixel and inverted, so a lower energy gives a higher score: 1 /
  // ((94.4 + 17.0) / 100).
  const double energy_score = 1.0 / ((part1 + 0.02 * part2) / 100.0);
  const double expected_height_factor = 1.0 - 20.0 / 96.0 * 0.15;
  EXPECT_DOUBLE_EQ(tree.height_close_to_expected_height(a), expected_height_factor);
  // Many terms are added here, possibly in another order than in the tree, so a small absolute
  // tolerance replaces the exact comparison.
  EXPECT_NEAR(tree.cluster_score(a, kNone, kNone), (16.0 * energy_score + sum) * expected_height_factor, 1e-12);

  // The orientation score: density tripled, previous-zone factors, the
  // thickness over length of 2 dividing by sqrt(2.15), and 0.75 for an atom
  // not marked apart; compared with itself the height factor is 1.0.
  const double orientation_sum = 5.0 * (1.0 / 7.0) + (5.0 + 1.5) + 0.8 + 2.0 * 1.0 + 2.0 * 3.0 + 2.0 * 2.0 * 1.0 +
                                 1.0 * 3.0 + 16.0 * energy_score;
  const double orientation = orientation_sum / std::sqrt(2.0 + 0.15) * expected_height_factor;
  EXPECT_NEAR(tree.orientation_cluster_score(a, kNone, a, kNone), orientation * 0.75, 1e-12);
  // Nothing but the mark changes between the two calls, so the factor 0.75 is seen alone: about
  // 18.5 before and 24.7 after.
  tree.set_apart_mark(a, true);
  EXPECT_NEAR(tree.orientation_cluster_score(a, kNone, a, kNone), orientation, 1e-12);
}

TEST(ParagraphScoring, Explanations) {
  Scoring tree;
  tree.set_fast_power_function(clustering_test::inverse_function());
  const Id a = atom(tree, Box{10, 20, 0, 0}, 100);
  // Its height of 5 falls in the 0.4 row of the height table, so its explanation has the extra
  // line; the 20 high atom has the factor 1.0 and no such line.
  const Id small = atom(tree, Box{30, 5, 20, 0});
  const std::string cut = tree.explain_cluster_score(a, kNone, kNone);
  // Searching backwards from position 0 can match at the very start alone, so this checks a
  // prefix. The two explanations differ in small ways, such as the space before a colon, and the
  // expected strings keep those differences.
  EXPECT_EQ(cut.rfind("cluster box = ", 0), 0u) << cut;
  EXPECT_NE(cut.find(" goodDensity = 3 (density =0.5 atom density = "), std::string::npos) << cut;
  EXPECT_NE(cut.find(" height close to expected height: result *= "), std::string::npos) << cut;
  EXPECT_EQ(cut.find("height big enough"), std::string::npos) << cut;
  const std::string orientation = tree.explain_orientation_cluster_score(a, kNone, a, kNone);
  EXPECT_NE(orientation.find(" goodDensity = 1 (density ="), std::string::npos) << orientation;
  EXPECT_NE(orientation.find(" height close to expected height : result *= "), std::string::npos) << orientation;
  EXPECT_NE(tree.explain_cluster_score(small, kNone, kNone).find(" height big enough for ocr : result *= 0.4"),
            std::string::npos);
}

// A cut tree with its log in the test's own directory.
struct LoggedCut {
  CutTree tree;
  std::filesystem::path log;

  LoggedCut() {
    tree.set_fast_power_function(clustering_test::inverse_function());
    log = test_support::test_out_dir("segmentation_cutting") / "cut.log";
    tree.set_debug(true);
    tree.set_debug_log_path(log);
  }
  // Flushes before reading, since the file is read back through a second stream. The log pointer
  // is checked for null, so a tree without an open log still returns what the file holds.
  std::string text() {
    if (std::ostream* out = tree.debug_log()) out->flush();
    return read_text(log);
  }
};

TEST(BestFirstCut, OneAtomIsTheOnlyZone) {
  LoggedCut cut;
  const Id a = atom(cut.tree, Box{40, 20, 0, 0});
  cut.tree.compute_best_cut();
  EXPECT_TRUE(cut.tree.has_cut_value(a));
  EXPECT_EQ(cut.tree.get_cut_value(a), 0.0);
  EXPECT_FALSE(cut.tree.is_noise(a));
  EXPECT_EQ(cut.tree.best_nb_pixels(), 800.0);
  EXPECT_EQ(cut.text().rfind("starting computation of best cut\n\nfound cluster 0 with score: ", 0), 0u);
}

// Without candidates the log ends after its header: no cluster line and no average over zero
// zones.
TEST(BestFirstCut, EmptyTreeDecidesNothing) {
  LoggedCut cut;
  cut.tree.compute_best_cut();
  EXPECT_EQ(cut.tree.best_nb_pixels(), 0.0);
  EXPECT_EQ(cut.text(), "starting computation of best cut\n\n");
}

// One percent of the best zone's 1000 pixels is 10. The speck of 5 is noise, 15 is kept but logged
// as near the limit, and 25 is kept without a line.
TEST(BestFirstCut, NoiseIsBelowOnePercentOfTheBestZone) {
  const struct {
    int pixels;
    bool noise;
    bool logged;
  } cases[] = {{5, true, false}, {15, false, true}, {25, false, false}};
  for (const auto& k : cases) {
    LoggedCut cut;
    const Id big = atom(cut.tree, Box{100, 20, 0, 0}, 1000);
    const Id speck = atom(cut.tree, Box{210, 10, 200, 0}, k.pixels);
    cut.tree.compute_best_cut();
    EXPECT_EQ(cut.tree.best_nb_pixels(), 1000.0);
    EXPECT_FALSE(cut.tree.is_noise(big));
    EXPECT_EQ(cut.tree.is_noise(speck), k.noise) << k.pixels;
    const std::string text = cut.text();
    // The leading line break matters: the noise message holds the same parenthesis in the middle
    // of a line, and for 5 pixels that must not count as the separate line.
    const std::string line = "\n(nb pixels = " + std::to_string(k.pixels) + " best nb pixles = 1000 )\n";
    EXPECT_EQ(text.find(line) != std::string::npos, k.logged) << text;
    EXPECT_EQ(text.find(" -- cluster is noise (nb pixels = 5 best nb pixles = 1000 )") != std::string::npos, k.noise);
    EXPECT_NE(text.find("\n average score = "), std::string::npos);
    EXPECT_NE(text.find("\n best    score = "), std::string::npos);
  }
}

// The two atoms have the same size and full ink and stand apart without a parent, so their scores
// are equal and the identifier alone decides the order.
TEST(BestFirstCut, EqualScoresComeOutLargerIdentifierFirst) {
  LoggedCut cut;
  atom(cut.tree, Box{40, 20, 0, 0});
  atom(cut.tree, Box{140, 20, 100, 0});
  cut.tree.compute_best_cut();
  const std::string text = cut.text();
  const size_t one = text.find("found cluster 1 ");
  const size_t zero = text.find("found cluster 0 ");
  // The "not found" position is the largest size_t, so the order test below would pass if cluster
  // 0 were missing from the log. Both have to be checked first.
  ASSERT_NE(one, std::string::npos);
  ASSERT_NE(zero, std::string::npos);
  EXPECT_LT(one, zero);
}

TEST(BestFirstCut, ChosenGrandchildSplitsItsAncestorsAndFreesTheirOtherChildren) {
  LoggedCut cut;
  CutTree& tree = cut.tree;
  // A line of two atoms (G), a blob below it (Y), both under P; a second
  // line far below (X); all under T.
  const Id g1 = atom(tree, Box{20, 10, 0, 0});
  const Id g2 = atom(tree, Box{42, 10, 22, 0});
  const Id g = tree.merge(g1, g2);
  const Id y = atom(tree, Box{30, 40, 10, 20});
  const Id p = tree.merge(g, y);
  const Id x1 = atom(tree, Box{20, 110, 0, 100});
  const Id x2 = atom(tree, Box{42, 110, 22, 100});
  const Id x = tree.merge(x1, x2);
  const Id t = tree.merge(p, x);
  tree.compute_best_cut();
  const std::string text = cut.text();
  // 1.0 marks a cluster that is split, 0.0 a zone or anything inside one. Choosing G forces 1.0 on
  // P and T above it and 0.0 on its atoms; Y and X then become zones of their own.
  const struct {
    Id id;
    double value;
  } decisions[] = {{t, 1.0}, {p, 1.0}, {g, 0.0}, {g1, 0.0}, {g2, 0.0}, {y, 0.0}, {x, 0.0}, {x1, 0.0}, {x2, 0.0}};
  for (const auto& k : decisions) {
    EXPECT_TRUE(tree.has_cut_value(k.id)) << k.id.get();
    EXPECT_EQ(tree.get_cut_value(k.id), k.value) << k.id.get() << "\n" << text;
  }
  // G is chosen first; Y and X come back as top-level candidates and are
  // chosen with their fresh scores (never below the old ones: the factors
  // of a parent are at most 1.0), their old entries skipped as decided.
  const size_t found_g = text.find("found cluster " + std::to_string(g.get()) + " ");
  const size_t found_y = text.find("found cluster " + std::to_string(y.get()) + " ");
  const size_t found_x = text.find("found cluster " + std::to_string(x.get()) + " ");
  ASSERT_NE(found_g, std::string::npos) << text;
  EXPECT_NE(found_y, std::string::npos) << text;
  EXPECT_NE(found_x, std::string::npos) << text;
  EXPECT_LT(found_g, found_y);
  EXPECT_LT(found_g, found_x);
  EXPECT_NE(text.find("skipping cluster " + std::to_string(x.get()) + " "), std::string::npos) << text;
}

TEST(BestFirstCut, OrientationScore) {
  {
    CutTree tree;
    tree.set_fast_power_function(clustering_test::inverse_function());
    const Id a = atom(tree, Box{40, 20, 0, 0});
    // An empty list, and below it a list without a decided zone, give the neutral cost 1.0 and no
    // division by a zero count.
    EXPECT_EQ(tree.text_orientation_score({}), 1.0);
    // Never cut: no zone counts.
    EXPECT_EQ(tree.text_orientation_score({a.get()}), 1.0);
  }
  LoggedCut cut;
  const Id a = atom(cut.tree, Box{40, 20, 0, 0});
  cut.tree.compute_best_cut();
  // One zone compared with itself: the cost is one over its score.
  const double s = cut.tree.orientation_cluster_score(a, kNone, a, kNone);
  EXPECT_DOUBLE_EQ(cut.tree.text_orientation_score({a.get()}), 1.0 / s);
  // Its log is a file of its own beside the cut's.
  const std::filesystem::path own = cut.log.parent_path() / "cut_text_orientation_score.log";
  // The separate log begins with the cut's own text and continues with the score lines, so both
  // are looked for in this one file.
  if (std::ostream* out = cut.tree.debug_log()) out->flush();
  const std::string text = read_text(own);
  EXPECT_EQ(text.rfind("starting computation of best cut\n\nfound cluster 0 with score: ", 0), 0u) << text;
  EXPECT_NE(text.find("\n final score = 0.7 * "), std::string::npos) << text;
  // A zone too thin to count.
  const Id thin = atom(cut.tree, Box{140, 6, 100, 0});
  // The reference score is computed again instead of reusing s: the new atom enters the
  // statistics, where the mean atom area goes from 800 to (800 + 240) / 1 = 1040, as 6 high is not
  // tall.
  EXPECT_DOUBLE_EQ(cut.tree.text_orientation_score({a.get(), thin.get()}),
                   1.0 / cut.tree.orientation_cluster_score(a, kNone, a, kNone));
}

// Pairs of atoms side by side, one pair per row band, at the given gaps.
LineTree::NodeId pair_at(LineTree& tree, double gap, double row, const Box& left_shape = Box{10, 10, 0, 0},
                         double right_width = 10.0) {
  // The row offset moves the pair along y alone. Pairs are never merged with each other, so a tree
  // built this way has one split distance per pair, the gap asked for.
  const Box left{left_shape.x_max, row + left_shape.y_max, left_shape.x_min, row + left_shape.y_min};
  // With a left atom 20 wide, a gap of 12 and a right width of 20, the right atom spans x 32 to 52
  // on the same rows.
  const Box right{left.x_max + gap + right_width, left.y_max, left.x_max + gap, left.y_min};
  const auto a = atom(tree, left);
  const auto b = atom(tree, right);
  return tree.merge(a, b);
}

// For Korean the threshold is 1.8 times a gap: in the first row the ones are dropped and the tens
// remain, in the second the split falls after 3. For other languages the gaps play no part: it is
// 0.6 of the mean width of the square atoms, or 0.4 of the widest atom when none is square.
TEST(WordSpaceThreshold, OtsuOnKoreanPagesAndAtomWidthsOtherwise) {
  const struct {
    const char* name;
    int32_t language;
    std::vector<double> gaps;
    Box atom_shape;
    double expected;
  } cases[] = {
      {"korean, equal values after the cut", 55, {1, 1, 1, 10, 10, 10}, Box{10, 10, 0, 0}, 18.0},
      {"korean, split after 3", 55, {2, 2, 3, 9, 9, 10}, Box{10, 10, 0, 0}, 3 * 1.8},
      {"square atoms 20 wide", 0, {1, 50}, Box{20, 20, 0, 0}, 12.0},
      {"no square atom, widest 50", 0, {1, 50}, Box{50, 10, 0, 0}, 20.0},
      {"height over width of 0.6 is not square", 0, {4}, Box{10, 6, 0, 0}, 4.0},
      {"height over width of 1.6 is not square", 0, {4}, Box{10, 16, 0, 0}, 4.0},
  };
  for (const auto& k : cases) {
    LineTree tree(k.language);
    double row = 0;
    for (const double gap : k.gaps) {
      pair_at(tree, gap, row, k.atom_shape, k.atom_shape.width());
      row += 100;
    }
    EXPECT_DOUBLE_EQ(tree.compute_word_space_threshold(), k.expected) << k.name;
    // The computation both returns the threshold and stores it; the two must agree.
    EXPECT_DOUBLE_EQ(tree.word_space_threshold(), k.expected) << k.name;
  }
  // Square atoms of widths 20 and 30.
  LineTree tree(0);
  const Box left{20, 20, 0, 0};
  const auto a = atom(tree, left);
  const auto b = atom(tree, Box{55, 30, 25, 0});
  tree.merge(a, b);
  // The mean width of 20 and 30 is 25, and 0.6 x 25 = 15.
  EXPECT_DOUBLE_EQ(tree.compute_word_space_threshold(), 15.0);
}

TEST(WordSpaceThreshold, ADistanceEqualToTheThresholdIsAWordSpace) {
  LineTree tree(0);
  const auto at = pair_at(tree, 12.0, 0, Box{20, 20, 0, 0}, 20.0);
  const auto below = pair_at(tree, 11.5, 100, Box{20, 20, 0, 0}, 20.0);
  // The threshold is computed on the first question about a word space, not when the atoms are
  // added. Atoms 20 wide give 12, so the gap of 12 is a word space and 11.5 is not.
  EXPECT_FALSE(tree.threshold_computed());
  EXPECT_EQ(tree.is_word_space(at), 1.0);
  EXPECT_TRUE(tree.threshold_computed());
  EXPECT_EQ(tree.word_space_threshold(), 12.0);
  EXPECT_EQ(tree.is_word_space(below), 0.0);
}

// A single Korean atom has no merge and so no distance to split on; the histogram step has to cope
// with an empty list.
TEST(WordSpaceThreshold, NoSplitLeavesTheThresholdAtZero) {
  LineTree tree(55);
  atom(tree, Box{10, 10, 0, 0});
  EXPECT_EQ(tree.compute_word_space_threshold(), 0.0);
  EXPECT_EQ(tree.word_space_threshold(), 0.0);
  EXPECT_TRUE(tree.split_distances().empty());
}

TEST(WordSpaceThreshold, KoreanDebugLog) {
  LineTree tree(55);
  const std::filesystem::path log = test_support::test_out_dir("segmentation_cutting") / "line.log";
  tree.set_debug(true);
  tree.set_debug_log_path(log);
  double row = 0;
  for (const double gap : {1, 1, 1, 10, 10, 10}) {
    pair_at(tree, gap, row);
    row += 100;
  }
  tree.compute_word_space_threshold();
  tree.debug_log()->flush();
  const std::string text = read_text(log);
  EXPECT_EQ(text.rfind("distance histogram at begining: \nspaces\n", 0), 0u) << text;
  EXPECT_NE(text.find("distance histogram afer small values have been removed: \nspaces two\n"), std::string::npos);
  // After the ones are removed three equal tens remain: deviation 0, mean 10, threshold 10 x 1.8 =
  // 18.
  EXPECT_NE(text.find("\nstd dev = 0\nmean = 10\nthreshold (otsu) for korean = 18\n"), std::string::npos) << text;
}

// The comparisons are exact, so they fix how the list is divided and not just the mean: up to 1000
// values are summed in one pass, and longer lists are cut at n / 2, with each half's mean weighted
// by its count. The uneven values make another grouping likely to round differently.
TEST(PairwiseMean, LongListsSplitInHalves) {
  EXPECT_EQ(pairwise_mean({}), 0.0);
  std::vector<double> values;
  for (int i = 0; i < 1001; ++i) values.push_back(0.1 * i + 1.0 / (i + 3));
  auto plain = [&](size_t begin, size_t end) {
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += values[i];
    return sum / static_cast<double>(end - begin);
  };
  EXPECT_EQ(pairwise_mean(std::vector<double>(values.begin(), values.begin() + 1000)), plain(0, 1000));
  // 1001 values split into 500 and 501, the odd one going to the upper half.
  EXPECT_EQ(pairwise_mean(values), (plain(500, 1001) * 501 + 500 * plain(0, 500)) / 1001);
  // Two levels: 2600 = 1300 + 1300, each 650 + 650.
  values.resize(2600, 7.25);
  // The mean of n values after one split: for n = 1300, two plain means of 650 values, each
  // weighted by 650, over 1300. The 2600 values need this twice because each half of 1300 is still
  // above 1000.
  auto level = [&](size_t begin, size_t n) {
    const size_t k = n / 2;
    const double rest = plain(begin + k, begin + n) * static_cast<double>(n - k);
    return (rest + static_cast<double>(k) * plain(begin, begin + k)) / static_cast<double>(n);
  };
  EXPECT_EQ(pairwise_mean(values), (level(1300, 1300) * 1300 + 1300 * level(0, 1300)) / 2600);
}

}  // namespace
