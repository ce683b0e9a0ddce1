// The clean-up passes of the paragraph level: dissolving split clusters
// (with and without kept noise children), removing noise, the merge tests
// with their apart marks and the Korean rule, the run-head test, and the
// merge passes (noise of merged zones, passes repeated to a fixed point).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "segmentation/clustering/one_level_segmentor.h"
#include "tests/segmentation/clustering/drawn_atoms.h"

namespace {

using namespace ocr_asian;
using clustering_test::ink;
using Id = DensityTree::NodeId;

struct Page {
  ParagraphSegmentor s;
  Page() { s.set_fast_power_function(clustering_test::inverse_function()); }
  Id zone(const Box& box) { return s.add_atom(0, box, ink(box)); }
  std::set<int32_t> top() { return std::set<int32_t>(s.top_level_begin(), s.top_level_end()); }
};

// Four atoms: ab and cd under the root.
struct FourAtoms : Page {
  Id a, b, c, d, ab, cd, root;
  FourAtoms() {
    a = zone(Box{10, 10, 0, 0});
    b = zone(Box{30, 10, 20, 0});
    c = zone(Box{10, 40, 0, 30});
    d = zone(Box{30, 40, 20, 30});
    ab = s.merge(a, b);
    cd = s.merge(c, d);
    root = s.merge(ab, cd);
    for (const Id id : {a, b, c, d}) s.set_cut_value(id, 0.0);
  }
};

TEST(DissolveCut, SplitClustersGiveWayToTheirChildren) {
  const struct {
    const char* name;
    double root, ab, cd;
    bool noise_ab;
    bool keep_marked;
    std::vector<const char*> expected;
  } cases[] = {
      {"root split", 1.0, 0.0, 0.0, false, false, {"ab", "cd"}},
      {"a chain of splits", 1.0, 1.0, 0.0, false, false, {"a", "b", "cd"}},
      {"down to the leaves", 1.0, 1.0, 1.0, false, false, {"a", "b", "c", "d"}},
      {"nothing split", 0.0, 1.0, 1.0, false, false, {"root"}},
      {"a kept noise child stays whole", 1.0, 1.0, 0.0, true, true, {"ab", "cd"}},
      {"a noise child not kept is dissolved", 1.0, 1.0, 0.0, true, false, {"a", "b", "cd"}},
  };
  for (const auto& k : cases) {
    FourAtoms page;
    page.s.set_cut_value(page.root, k.root);
    page.s.set_cut_value(page.ab, k.ab);
    page.s.set_cut_value(page.cd, k.cd);
    if (k.noise_ab) page.s.mark_as_noise(page.ab);
    page.s.set_keep_marked_children(k.keep_marked);
    page.s.dissolve_cut_clusters();
    const std::map<std::string, Id> names{{"a", page.a},   {"b", page.b},   {"c", page.c},      {"d", page.d},
                                          {"ab", page.ab}, {"cd", page.cd}, {"root", page.root}};
    std::set<int32_t> expected;
    for (const char* name : k.expected) expected.insert(names.at(name).get());
    EXPECT_EQ(page.top(), expected) << k.name;
  }
}

TEST(RemoveNoise, ANoiseZoneLeavesWithItsAtoms) {
  FourAtoms page;
  page.s.set_cut_value(page.root, 1.0);
  page.s.set_cut_value(page.ab, 0.0);
  page.s.set_cut_value(page.cd, 0.0);
  page.s.mark_as_noise(page.ab);
  page.s.dissolve_cut_clusters();
  const int32_t live = page.s.nodes().live_count();
  page.s.remove_noise_clusters();
  EXPECT_EQ(page.s.nodes().live_count(), live - 3);
  EXPECT_EQ(page.top(), std::set<int32_t>{page.cd.get()});
  EXPECT_TRUE(page.s.top_level_valid());
  // Nothing more to remove.
  page.s.remove_noise_clusters();
  EXPECT_EQ(page.s.nodes().live_count(), live - 3);
}

struct MergeCase {
  const char* name;
  uint32_t direction;
  uint32_t language;
  Box a;
  Box b;
  bool merge;            // should_merge
  bool merge_or_apart;   // should_merge_or_mark_apart
  bool apart;            // marks set by it
};

TEST(MergeTests, Table) {
  const MergeCase cases[] = {
      // Horizontal pages (directions 0 and 2) compare x centres.
      {"one above the other, centres overlapping", 2, 0, Box{100, 20, 0, 0}, Box{90, 40, 10, 25}, true, true, false},
      {"side by side", 2, 0, Box{100, 20, 0, 0}, Box{300, 20, 200, 0}, false, false, false},
      {"gap above three times the width: apart", 0, 0, Box{5, 100, 0, 0}, Box{5, 220, 0, 120}, true, false, true},
      {"gap above the larger height: apart", 2, 0, Box{100, 20, 0, 0}, Box{100, 75, 0, 55}, true, false, true},
      {"gap of three widths or less", 2, 0, Box{5, 100, 0, 0}, Box{5, 114, 0, 102}, true, true, false},
      {"a narrow zone beside a wide one", 2, 0, Box{200, 10, 0, 0}, Box{215, 30, 205, 20}, false, true, false},
      // Vertical pages (direction 1) compare y centres and the vertical gap.
      {"columns at one height", 1, 0, Box{10, 100, 0, 0}, Box{30, 100, 20, 0}, true, true, false},
      {"small vertical gap", 1, 0, Box{10, 30, 0, 0}, Box{10, 65, 0, 40}, true, true, false},
      // Four pixels apart, out of the reach of the test of a row of lower
      // parts, which would take the one for the other's.
      {"flat zones: the gap rule fails", 1, 0, Box{60, 10, 0, 0}, Box{60, 24, 0, 14}, false, false, false},
      {"flat zones, Korean", 1, 55, Box{60, 10, 0, 0}, Box{60, 22, 0, 12}, true, true, false},
      {"flat zones, Korean, too far", 1, 55, Box{60, 10, 0, 0}, Box{60, 24, 0, 14}, false, false, false},
      {"columns far apart: apart", 1, 0, Box{10, 100, 0, 0}, Box{120, 100, 110, 0}, true, false, true},
      {"unknown direction", 3, 0, Box{100, 20, 0, 0}, Box{90, 40, 10, 25}, false, false, false},
  };
  for (const MergeCase& k : cases) {
    for (const bool swapped : {false, true}) {
      Page page;
      page.s.set_reading_direction(k.direction);
      page.s.set_language(k.language);
      Id a = page.zone(k.a), b = page.zone(k.b);
      if (swapped) std::swap(a, b);
      EXPECT_EQ(page.s.should_merge(a, b), k.merge) << k.name << (swapped ? ", swapped" : "");
      EXPECT_EQ(page.s.should_merge_or_mark_apart(a, b), k.merge_or_apart) << k.name << (swapped ? ", swapped" : "");
      EXPECT_EQ(page.s.apart_mark(a), k.apart) << k.name;
      EXPECT_EQ(page.s.apart_mark(b), k.apart) << k.name;
    }
  }
}

TEST(MergeTests, KoreanRuleCountsAtomsAndTheirWidth) {
  Page page;
  page.s.set_reading_direction(1);
  page.s.set_language(55);
  // Eight atoms on one row are too many.
  std::vector<Id> row;
  for (int k = 0; k < 8; ++k) row.push_back(page.zone(Box{8.0 * k + 7, 10, 8.0 * k, 0}));
  Id line = row[0];
  for (size_t k = 1; k < row.size(); ++k) line = page.s.merge(line, row[k]);
  const Id below = page.zone(Box{60, 22, 0, 12});
  double widest = 0.0;
  int32_t count = 0;
  page.s.count_atoms_and_max_width(line, widest, count);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(widest, 7.0);
  EXPECT_FALSE(page.s.korean_lines_should_merge(2.0, Box{63, 10, 0, 0}, Box{60, 22, 0, 12}, line, below));
  // Seven atoms, but none wider than 1.2 times the height.
  const Id seven = page.s.first_child(line);
  EXPECT_FALSE(page.s.korean_lines_should_merge(2.0, Box{55, 10, 0, 0}, Box{60, 22, 0, 12}, seven, below));
  const Id wide = page.zone(Box{60, 10, 0, 0});
  EXPECT_TRUE(page.s.korean_lines_should_merge(2.0, Box{60, 10, 0, 0}, Box{60, 22, 0, 12}, wide, below));
  EXPECT_FALSE(page.s.korean_lines_should_merge(0.0, Box{60, 10, 0, 0}, Box{60, 22, 0, 12}, wide, below));
}

TEST(RunHead, AColumnHeadAboveARunOfWideZones) {
  // On a vertical page p is a narrow, tall zone; the run holds zones three
  // times wider than p, as high as the first one within a factor 2.
  const Box p{10, 100, 0, 0};
  const struct {
    const char* name;
    uint32_t direction;
    std::vector<Box> run;
    bool head;
  } cases[] = {
      {"one joined, then one aligned below", 1, {Box{40, 90, 0, 50}, Box{40, 170, 0, 130}}, true},
      {"no joined zone before the aligned one", 1, {Box{40, 170, 0, 130}}, false},
      {"a joined zone away from the first", 1, {Box{40, 90, 0, 50}, Box{45, 80, 5, 50}, Box{40, 170, 0, 130}}, false},
      {"a zone too narrow", 1, {Box{40, 90, 0, 50}, Box{20, 170, 0, 130}}, false},
      {"a run that never stops", 1, {Box{40, 90, 0, 50}, Box{40, 95, 0, 55}}, false},
      {"horizontal page", 2, {Box{40, 90, 0, 50}, Box{40, 170, 0, 130}}, false},
      {"empty run", 1, {}, false},
  };
  for (const auto& k : cases) {
    Page page;
    page.s.set_reading_direction(k.direction);
    const Id head = page.zone(p);
    std::vector<int32_t> run;
    for (const Box& box : k.run) run.push_back(page.zone(box).get());
    EXPECT_EQ(page.s.is_run_head(head, run), k.head) << k.name;
  }
}

TEST(MergePasses, MergedNoiseZonesStayNoise) {
  for (const bool both_noise : {true, false}) {
    Page page;
    const Id a = page.zone(Box{100, 20, 0, 0});
    const Id b = page.zone(Box{90, 40, 10, 25});
    page.s.mark_as_noise(a);
    if (both_noise) page.s.mark_as_noise(b);
    page.s.merge_adjacent_zones();
    const std::set<int32_t> top = page.top();
    ASSERT_EQ(top.size(), 1u);
    const Id made(*top.begin());
    EXPECT_EQ(page.s.first_child(made), a);
    EXPECT_EQ(page.s.get_cut_value(made), 0.0);
    EXPECT_TRUE(page.s.has_cut_value(made));
    EXPECT_EQ(page.s.is_noise(made), both_noise);
  }
}

TEST(MergePasses, RepeatUntilNothingMerges) {
  // In reading order a, b, c: a does not reach b, b and c merge, and only
  // the merged bc reaches a, on the second pass.
  Page page;
  const Id a = page.zone(Box{10, 10, 0, 0});
  const Id b = page.zone(Box{40, 40, 20, 30});
  const Id c = page.zone(Box{44, 80, 0, 70});
  EXPECT_EQ(std::vector<int32_t>(page.s.top_level_begin(), page.s.top_level_end()),
            (std::vector<int32_t>{a.get(), b.get(), c.get()}));
  EXPECT_FALSE(page.s.should_merge(b, a));
  EXPECT_TRUE(page.s.should_merge(c, b));
  page.s.merge_adjacent_zones();
  EXPECT_EQ(page.top().size(), 1u);
}

TEST(MergePasses, ARunHeadIsMarkedAndNotMerged) {
  Page page;
  page.s.set_reading_direction(1);
  const Id head = page.zone(Box{10, 100, 0, 0});
  page.zone(Box{40, 90, 0, 50});
  page.zone(Box{40, 170, 0, 130});
  page.s.merge_adjacent_zones_by_overlap();
  EXPECT_TRUE(page.s.keep_mark(head));
  EXPECT_EQ(page.top().size(), 3u);
}

// Rows of drawn Hangul-like syllables, 50 pixels apart: an initial and a
// vowel side by side on top, a final consonant under both.
struct SyllableRows : Page {
  enum Drawn { kTops, kFinals, kWhole };
  // One zone of the given parts of n syllables from x0, top at y0.
  Id row(int n, double x0, double y0, Drawn drawn) {
    Id zone = Id::none();
    for (int k = 0; k < n; ++k) {
      const double x = x0 + 50.0 * k;
      std::vector<Box> boxes;
      if (drawn != kFinals) {
        boxes.push_back(Box{x + 20, y0 + 20, x, y0});       // initial
        boxes.push_back(Box{x + 34, y0 + 30, x + 25, y0});  // vowel
      }
      if (drawn != kTops) boxes.push_back(Box{x + 38, y0 + 45, x + 4, y0 + 29});
      for (const Box& box : boxes) {
        const Id atom = this->zone(box);
        zone = zone.is_none() ? atom : s.merge(zone, atom);
      }
    }
    return zone;
  }
};

TEST(MergeTests, FinalConsonantsJoinTheirSyllables) {
  using Drawn = SyllableRows::Drawn;
  const struct {
    const char* name;
    uint32_t direction;
    int32_t language;    // of the page
    Drawn upper;         // 12 syllables from x 0, top at y 0
    Drawn lower;         // 12 syllables from lower_x, top at lower_y
    double lower_x, lower_y;
    bool underline;      // the lower zone is a rule instead
    bool merge;
  } cases[] = {
      {"the finals under their syllables", 1, 55, Drawn::kTops, Drawn::kFinals, 0, 0, false, true},
      // A page segmented under another language (an engine of several
      // scripts labels it with its first): the rows still join.
      {"a page under another language", 1, 0, Drawn::kTops, Drawn::kFinals, 0, 0, false, true},
      {"vertical page", 2, 55, Drawn::kTops, Drawn::kFinals, 0, 0, false, false},
      {"finals beyond the line's end", 1, 55, Drawn::kTops, Drawn::kFinals, 300, 0, false, false},
      {"finals a gap below", 1, 55, Drawn::kTops, Drawn::kFinals, 0, 12, false, false},
      {"a rule under the line", 1, 55, Drawn::kTops, Drawn::kFinals, 0, 0, true, false},
      // Lines 60 pixels apart, a leading of a fifth of their size: a whole
      // line under a whole line, and the upper row of a split line under a
      // whole line.
      {"a closely set line under a line", 1, 55, Drawn::kWhole, Drawn::kWhole, 0, 60, false, false},
      {"a closely set upper row under a line", 1, 55, Drawn::kWhole, Drawn::kTops, 0, 60, false, false},
  };
  for (const auto& k : cases) {
    SyllableRows page;
    page.s.set_reading_direction(k.direction);
    page.s.set_paragraph_language(k.language);
    page.s.set_language(k.language);
    const Id upper = page.row(12, 0, 0, k.upper);
    const Id lower = k.underline ? page.zone(Box{600, 47, 0, 45}) : page.row(12, k.lower_x, k.lower_y, k.lower);
    EXPECT_EQ(page.s.final_consonants_should_merge(upper, lower), k.merge) << k.name;
    EXPECT_EQ(page.s.final_consonants_should_merge(lower, upper), k.merge) << k.name << ", swapped";
    if (k.direction != 1) continue;  // other directions compare x centres
    EXPECT_EQ(page.s.should_merge(lower, upper), k.merge) << k.name;
    EXPECT_EQ(page.s.should_merge_or_mark_apart(lower, upper), k.merge) << k.name;
  }
}

TEST(MergePasses, TheFinalConsonantsRowJoinsItsLineOnly) {
  // Two lines 80 pixels apart, each cut into its upper row and its row of
  // finals: the passes give the two lines back.
  SyllableRows page;
  page.s.set_reading_direction(1);
  page.s.set_paragraph_language(55);
  for (const double y : {0.0, 80.0}) {
    page.row(20, 0, y, SyllableRows::kTops);
    page.row(20, 0, y, SyllableRows::kFinals);
  }
  page.s.merge_adjacent_zones();
  const std::set<int32_t> zones = page.top();
  ASSERT_EQ(zones.size(), 2u);
  for (const int32_t z : zones) {
    const Box& box = page.s.bounding_box(Id(z));
    EXPECT_EQ(box.height(), 45.0);
    EXPECT_EQ(box.width(), 988.0);
  }
}

}  // namespace
