// Distances to the end: the post-order walk on table graphs and on a decision
// graph, ties, shared nodes, and distances mapped through a step-2 level.
#include "decision/wfst/distance_to_end.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "decision/wfst/composition.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/table_graph.h"
#include "tests/decision/wfst/toy_model.h"

namespace ocr {
namespace {

using testing::TableGraph;
using testing::TableWFST;

// A probability of 0 over a million pixels swamps any short path: combined with 0.5 over 10 pixels
// it gives 5 / 1000010. The allowed end has no pixels, so it widens nothing and adds 5 to the
// numerator: 0.5 over 10 pixels becomes (5 + 5) / 10 = 1.0.
const AverageProba kForbiddenEnd(0.0, 1000000, 1000000);
const AverageProba kAllowedEnd(1.0, 0, 0);

// The distance of table node n, asked through a new identifier of it.
AverageProba distance_of(TableWFST& wfst, const SimpleDistanceToEndMap& map, int32_t node) {
  // The lookup must work by the node an identifier stands for, since this identifier is not the
  // one the walk stored. It is a temporary and is gone when the call returns, which the live
  // counts checked below rely on.
  return map.distance(wfst.store_node(TableGraph::node_type(node)));
}

TEST(DistanceToEndTest, AnInitialNodeWithoutArcsKeepsItsFinalWeight) {
  TableGraph table;
  // With no arc there is nothing to combine, so the weight must come back as it is. The real and
  // pixel counts differ to show that they are not mixed up.
  table.add_node(AverageProba(0.25, 3, 4));
  TableWFST wfst(&table);
  const auto map = compute_distances_to_end(wfst);
  EXPECT_EQ(map->size(), 1u);
  EXPECT_EQ(table.listings[0], 2);  // expanded, then finished
  EXPECT_EQ(distance_of(wfst, *map, 0).proba, 0.25);
  EXPECT_EQ(distance_of(wfst, *map, 0).nb_pixels, 4.0);
}

TEST(DistanceToEndTest, SharedNodesAreDoneOnceAndTheBestBranchWins) {
  // 0 -> 1 -> 3 and 0 -> 2 -> 3; node 3 is pushed twice.
  TableGraph table;
  // Nodes 0 to 2 may not end a path, so their distances have to come from their arcs.
  for (int i = 0; i < 3; ++i) table.add_node(kForbiddenEnd);
  table.add_node(kAllowedEnd);
  table.add_arc(0, 1, AverageProba(0.5, 10, 10));
  table.add_arc(0, 2, AverageProba(0.9, 10, 10));
  table.add_arc(1, 3, AverageProba(0.5, 10, 10));
  table.add_arc(2, 3, AverageProba(0.5, 10, 10));
  TableWFST wfst(&table);
  const auto map = compute_distances_to_end(wfst);
  EXPECT_EQ(map->size(), 4u);
  // Each node is listed once to expand it and once to finish it. Node 3 also shows 2, so its
  // second push was dropped without listing its arcs again.
  EXPECT_EQ(table.listings, (std::vector<int>{2, 2, 2, 2}));
  // The nesting follows the walk, from the end backwards. From node 1 or 2 the distance is (5 + 5)
  // / 10 = 1.0 over 10 pixels, so via1 is (5 + 10) / 20 = 0.75 and via2 is (9 + 10) / 20 = 0.95.
  const AverageProba via1 = combine(AverageProba(0.5, 10, 10), combine(AverageProba(0.5, 10, 10), kAllowedEnd));
  const AverageProba via2 = combine(AverageProba(0.9, 10, 10), combine(AverageProba(0.5, 10, 10), kAllowedEnd));
  EXPECT_EQ(distance_of(wfst, *map, 1).proba, combine(AverageProba(0.5, 10, 10), kAllowedEnd).proba);
  EXPECT_EQ(distance_of(wfst, *map, 0).proba, via2.proba);
  EXPECT_TRUE(is_better(via2, via1));
  // No identifier of the walk is left but the map's keys.
  EXPECT_EQ(wfst.node_pool().live_count(), 4);
  EXPECT_EQ(wfst.arc_pool().live_count(), 0);
}

TEST(DistanceToEndTest, AmongEqualCandidatesTheFirstIsKept) {
  // Both arcs combine with the end to probability 1.0 and 10 real pixels;
  // only their pixel counts tell them apart.
  TableGraph table;
  table.add_node(kForbiddenEnd);
  table.add_node(kAllowedEnd);
  table.add_arc(0, 1, AverageProba(0.5, 10, 10));
  // The first arc gives (5 + 5) / 10 and this one (15 + 5) / 20, both exactly 1.0. Were a later
  // equal allowed to replace the first, the pixel count below would be 20.
  table.add_arc(0, 1, AverageProba(0.75, 10, 20));
  TableWFST wfst(&table);
  const auto map = compute_distances_to_end(wfst);
  const AverageProba d = distance_of(wfst, *map, 0);
  EXPECT_EQ(d.proba, 1.0);
  EXPECT_EQ(d.nb_pixels, 10.0);
}

TEST(DistanceToEndTest, OneBlobWithTwoCandidates) {
  BasicOCRResult result;
  testing::add_line(result, {testing::WordPlan{{{{u'a', 0.9}, {u'b', 0.4}}}, {30}, 1.0}});
  // The decision graph keeps a pointer to the result, so the result is declared first and outlives
  // it.
  auto wfst = make_decision_graph_wfst(std::make_shared<DecisionGraph>(&result));
  {
    // The map's keys are identifiers from the graph's pool, so the inner block lets the map go
    // while the graph still stands.
    const auto map = compute_distances_to_end(*wfst);
    EXPECT_EQ(map->size(), 2u);
    const NodeID start = wfst->initial_node();
    // The two candidates are parallel arcs between the same two nodes. The better gives (27 + 5) /
    // 30, about 1.07, and the other (12 + 5) / 30, about 0.57.
    const AverageProba expected = combine(AverageProba(0.9, 30, 30), kAllowedEnd);
    EXPECT_EQ(map->distance(start).proba, expected.proba);
    EXPECT_EQ(map->distance(start).real_nb_pixels, 30.0);
    EXPECT_GT(expected.proba, 0.0);
  }
}

TEST(DistanceToEndTest, MappedDistancesReadTheIntermediateNode) {
  BasicOCRResult result;
  testing::add_line(result, {testing::WordPlan{{{{u'a', 0.9}, {u'b', 0.4}}, {{u'c', 0.7}}}, {30, 20}, 1.0}});
  auto level0 = make_decision_graph_wfst(std::make_shared<DecisionGraph>(&result));
  auto map0 = std::make_shared<MapToOriginalDecisionGraph>(level0);
  auto step2 = std::make_shared<testing::ToyLanguageModel>(testing::ToyModel("m2"));
  // This strong opinion of the model changes weights in the composed graph only. The distances
  // below are computed on level0, so it must not show in them.
  step2->toy().probas[{u'a', u'c'}] = 0.99;
  auto final_graph = compose(level0, step2);
  auto top = std::make_shared<MapToOriginalDecisionGraph>(final_graph, map0, 2);
  {
    const auto distances = compute_distances_to_end(*level0);
    // The mapped distances are built from raw pointers, so the distances and both map links are
    // declared before them and outlive them.
    const MappedDistanceToEnd over_level0(distances.get(), map0.get());
    const MappedDistanceToEnd over_final(distances.get(), top.get());
    const NodeID start = level0->initial_node();
    EXPECT_EQ(over_level0.distance(start).proba, distances->distance(start).proba);
    const NodeID final_start = final_graph->initial_node();
    // The final node is first mapped to its level0 node and the distance is read there. The
    // numbers are therefore equal exactly, not just nearly.
    EXPECT_EQ(over_final.distance(final_start).proba, distances->distance(start).proba);
  }
  EXPECT_THROW(MappedDistanceToEnd(nullptr, top.get()), std::invalid_argument);
}

}  // namespace
}  // namespace ocr
