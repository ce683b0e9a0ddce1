// Composition with toy models at 0, 1 and 3 levels: the composed arcs, their
// weights and labels, dead ends, texts, reset order, and the map chain back
// to the decision graph.
#include "decision/wfst/composition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decision/wfst/map_to_original.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/toy_model.h"

namespace ocr {
namespace {

using testing::add_line;
using testing::ToyLanguageModel;
using testing::ToyModel;
using testing::WordPlan;

struct ArcCollector : ArcVisitor<ArcID> {
  std::vector<ArcID> arcs;
  void visit(const ArcID& arc) override { arcs.push_back(arc); }
};

std::vector<ArcID> arcs_of(ExplicitGraph& graph, const NodeID& node) {
  ArcCollector collector;
  graph.visit_arcs(node, collector);
  return collector.arcs;
}

// The labels of a node's arcs, in order.
std::u16string labels_of(ExplicitGraph& graph, const NodeID& node) {
  std::u16string labels;
  for (const ArcID& arc : arcs_of(graph, node)) labels += graph.arc_label(arc).value();
  return labels;
}

// The first arc of the node whose label reads c.
ArcID arc_reading(ExplicitGraph& graph, const NodeID& node, char16_t c) {
  for (const ArcID& arc : arcs_of(graph, node)) {
    if (graph.arc_label(arc).value() == std::u16string(1, c)) return arc;
  }
  ADD_FAILURE() << "no arc reads " << static_cast<int>(c);
  return ArcID();
}

// The node reached from `node` by the first path (in arc order) whose labels
// read `path` from position `at`; null when none does.
NodeID find_path(ExplicitGraph& graph, const NodeID& node, const std::u16string& path, size_t at) {
  if (at == path.size()) return node;
  for (const ArcID& arc : arcs_of(graph, node)) {
    if (graph.arc_label(arc).value() != std::u16string(1, path[at])) continue;
    NodeID reached = find_path(graph, graph.target_node(arc), path, at + 1);
    if (!reached.is_null()) return reached;
  }
  return NodeID();
}

NodeID follow(ExplicitGraph& graph, const std::u16string& path) {
  NodeID node = find_path(graph, graph.initial_node(), path, 0);
  EXPECT_FALSE(node.is_null()) << "no path reads the labels";
  return node;
}

void expect_weight(const AverageProba& actual, double proba, double real, double pixels) {
  EXPECT_NEAR(actual.proba, proba, 1e-12);
  EXPECT_EQ(actual.real_nb_pixels, real);
  EXPECT_EQ(actual.nb_pixels, pixels);
}

class CompositionTest : public ::testing::Test {
 protected:
  // "ab" (or "xb") then "c": I -x,a-> N -b-> P -space-> Q -c-> F, and N -b-> Q.
  void SetUp() override {
    ToyModel::resets.clear();
    const WordPlan first{{{{u'a', 0.9}, {u'x', 0.6}}, {{u'b', 0.8}}}, {10, 20}, 1.0};
    const WordPlan second{{{{u'c', 0.7}}}, {30}, 1.0};
    add_line(result_, {first, second});
    graph_ = std::make_shared<DecisionGraph>(&result_);
    level0_ = make_decision_graph_wfst(graph_);
    map0_ = std::make_shared<MapToOriginalDecisionGraph>(level0_);
  }

  std::shared_ptr<ToyLanguageModel> model(ToyModel toy) { return std::make_shared<ToyLanguageModel>(std::move(toy)); }

  // Composes one more level and links it.
  std::shared_ptr<ExplicitGraph> add_level(std::shared_ptr<ExplicitGraph> below,
                                           std::shared_ptr<const MapToOriginalDecisionGraph>& map,
                                           std::shared_ptr<ToyLanguageModel> toy, uint32_t level) {
    auto composed = compose(std::move(below), std::move(toy));
    map = std::make_shared<MapToOriginalDecisionGraph>(composed, map, level);
    return composed;
  }

  // Declared first, destroyed last: the graphs' pools go before the result.
  BasicOCRResult result_;
  std::shared_ptr<DecisionGraph> graph_;
  std::shared_ptr<ExplicitGraph> level0_;
  std::shared_ptr<const MapToOriginalDecisionGraph> map0_;
};

TEST_F(CompositionTest, LevelZeroIsTheDecisionGraph) {
  const NodeID initial = level0_->initial_node();
  EXPECT_EQ(labels_of(*level0_, initial), u"xa");
  const NodeID n = follow(*level0_, u"a");
  EXPECT_EQ(labels_of(*level0_, n), u"bb");
  const ArcID b = arc_reading(*level0_, n, u'b');
  expect_weight(level0_->arc_weight(b), 0.8, 20, 20);
  EXPECT_EQ(map0_->original_edge(b).id, graph_->out_edges(4).front());
  EXPECT_EQ(map0_->original_edge_of_intermediate_arc(b), map0_->original_edge(b));
  EXPECT_EQ(map0_->intermediate_node(n), n);
  expect_weight(map0_->primary_weight(b, 0), 0.8, 20, 20);
}

TEST_F(CompositionTest, OneLevelPairsArcsAndEndsForbiddenPaths) {
  auto toy = model(ToyModel("m1", u'a', u'b'));
  toy->toy().probas[{u'x', u'b'}] = 0.9;
  std::shared_ptr<const MapToOriginalDecisionGraph> map = map0_;
  auto level1 = add_level(level0_, map, toy, 1);

  const NodeID initial = level1->initial_node();
  const std::vector<ArcID> first = arcs_of(*level1, initial);
  ASSERT_EQ(first.size(), 2u);
  // The model is neutral on these: the graph's probabilities stay.
  expect_weight(level1->arc_weight(first[0]), 0.6, 10, 10);
  expect_weight(level1->arc_weight(first[1]), 0.9, 10, 10);
  EXPECT_EQ(level1->arc_label(first[1]), level0_->arc_label(arc_reading(*level0_, level0_->initial_node(), u'a')));

  // After "a" the model reads no "b": a dead end that may not end a path.
  const NodeID after_a = follow(*level1, u"a");
  EXPECT_TRUE(arcs_of(*level1, after_a).empty());
  EXPECT_EQ(level1->final_weight(after_a).proba, 0.0);

  // After "x" both "b" arcs exist, weighted by the model.
  const NodeID after_x = follow(*level1, u"x");
  const std::vector<ArcID> b_arcs = arcs_of(*level1, after_x);
  ASSERT_EQ(b_arcs.size(), 2u);
  expect_weight(level1->arc_weight(b_arcs[0]), 0.72 / (0.72 + 0.02), 20, 20);
  EXPECT_EQ(map->original_edge(b_arcs[0]).id, graph_->out_edges(4)[0]);
  EXPECT_EQ(map->original_edge(b_arcs[1]).id, graph_->out_edges(4)[1]);

  // The line end: the graph's final node and a model state where paths may end.
  const NodeID end = follow(*level1, u"xb c");
  expect_weight(level1->final_weight(end), 1.0, 0, 0);
  EXPECT_EQ(level1->final_weight_text(end), "OCR final weight= 1.000000000000000 ( nb pixels=0)\n");
  EXPECT_EQ(level1->node_text(end), "\nm1 after c");
}

TEST_F(CompositionTest, ThreeLevelsFuseInOrderAndMapBackToTheEdge) {
  auto m1 = model(ToyModel("m1"));
  auto m2 = model(ToyModel("m2", u' ', u'c'));  // no "c" after a space
  auto m3 = model(ToyModel("m3"));
  m1->toy().probas[{u'x', u'b'}] = 0.9;
  m2->toy().probas[{u'x', u'b'}] = 0.3;
  m3->toy().probas[{u'b', u'c'}] = 0.2;
  std::shared_ptr<const MapToOriginalDecisionGraph> map = map0_;
  auto level1 = add_level(level0_, map, m1, 1);
  auto level2 = add_level(level1, map, m2, 1);
  const auto intermediate_map = map;
  auto level3 = add_level(level2, map, m3, 2);

  const NodeID after_x = follow(*level3, u"x");
  const std::vector<ArcID> b_arcs = arcs_of(*level3, after_x);
  ASSERT_EQ(b_arcs.size(), 2u);
  const AverageProba w0(DecisionGraphWeight{0.8, 20});
  const AverageProba expected =
      fuse(fuse(fuse(w0, AverageProba(0.9, 20, 20)), AverageProba(0.3, 20, 20)), AverageProba(0.5, 20, 20));
  expect_weight(level3->arc_weight(b_arcs[0]), expected.proba, 20, 20);
  const int32_t edge = graph_->out_edges(4)[0];
  EXPECT_EQ(map->original_edge(b_arcs[0]).id, edge);
  expect_weight(map->primary_weight(b_arcs[0], 2), 0.8, 20, 20);
  EXPECT_EQ(level2->arc_text(arcs_of(*level2, follow(*level2, u"x"))[0]),
            graph_->arc_text(edge) + "\nm1 x>b\nm2 x>b");

  // The space path dies at level 2: after "xb " no arc reads "c".
  const NodeID after_space = level3->target_node(arc_reading(*level3, level3->target_node(b_arcs[0]), u' '));
  EXPECT_TRUE(arcs_of(*level3, after_space).empty());
  const NodeID end = follow(*level3, u"xbc");
  expect_weight(level3->final_weight(end), 1.0, 0, 0);

  // Nodes of the final graph map to the intermediate graph's nodes.
  const NodeID intermediate = map->intermediate_node(end);
  EXPECT_EQ(intermediate, follow(*level2, u"xbc"));
  const NodeID q = level2->target_node(arcs_of(*level2, follow(*level2, u"x"))[1]);
  const ArcID c_arc = arc_reading(*level2, q, u'c');
  EXPECT_EQ(map->original_edge_of_intermediate_arc(c_arc), intermediate_map->original_edge(c_arc));
  expect_weight(map->primary_weight(c_arc, 1), 0.7, 30, 30);
}

// A model that reads every label twice, once per pixel count it knows.
class TwiceModel {
 public:
  using node_type = common::ID<int>;
  struct arc_type {
    DecisionGraphLabelPointer label;
    int32_t pixels = 0;
    uint64_t hash() const { return static_cast<uint64_t>(pixels); }
    friend bool operator==(const arc_type&, const arc_type&) = default;
  };
  node_type initial_node() const { return node_type(0); }
  node_type target_node(const arc_type&) const { return node_type(0); }
  void visit_arcs(const DecisionGraphLabelPointer& label, const node_type&, ArcVisitor<arc_type>& visitor) const {
    visitor.visit(arc_type{label, 5});
    visitor.visit(arc_type{label, 40});
  }
  DecisionGraphWeight arc_weight(const arc_type& arc) const { return {0.5, arc.pixels}; }
  std::string arc_text(const arc_type&) const { return "twice"; }
};

struct TwiceLanguageModel : TwiceModel, VirtualImplicitWFST<TwiceModel> {
  TwiceLanguageModel() : VirtualImplicitWFST<TwiceModel>(static_cast<TwiceModel*>(this)) {}
};

TEST_F(CompositionTest, TwoModelArcsForOneLabelGiveTwoComposedArcs) {
  auto composed = compose(level0_, std::make_shared<TwiceLanguageModel>());
  const auto& adapter = dynamic_cast<const ComposedAdapter&>(*composed);
  const std::vector<ArcID> arcs = arcs_of(*composed, composed->initial_node());
  ASSERT_EQ(arcs.size(), 4u);  // x twice, then a twice
  EXPECT_EQ(adapter.wrapped_arc(arcs[0]).explicit_half, adapter.wrapped_arc(arcs[1]).explicit_half);
  // A neutral model keeps the probability; the pixel count is the greater.
  expect_weight(composed->arc_weight(arcs[0]), 0.6, 10, 10);
  expect_weight(composed->arc_weight(arcs[1]), 0.6, 10, 40);
  EXPECT_EQ(composed->arc_label(arcs[2]).value(), u"a");
}

TEST_F(CompositionTest, ResetGoesDownTheLevelsAndLeavesThePools) {
  std::shared_ptr<const MapToOriginalDecisionGraph> map = map0_;
  auto level1 = add_level(level0_, map, model(ToyModel("m1")), 1);
  auto level2 = add_level(level1, map, model(ToyModel("m2")), 2);
  const NodeID kept = follow(*level2, u"ab");
  const auto& adapter = dynamic_cast<const ComposedAdapter&>(*level2);
  const int32_t live = adapter.node_pool().live_count();
  level2->reset();
  EXPECT_EQ(ToyModel::resets, (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(adapter.node_pool().live_count(), live);
  EXPECT_EQ(map->intermediate_node(kept), NodeID(adapter.wrapped_node(kept).explicit_half));
}

TEST_F(CompositionTest, MapLinksRefuseGraphsTheyCannotWalk) {
  auto level1 = compose(level0_, model(ToyModel("m1")));
  EXPECT_THROW(MapToOriginalDecisionGraph{nullptr}, std::invalid_argument);
  EXPECT_THROW(MapToOriginalDecisionGraph{level1}, std::invalid_argument);
  EXPECT_THROW(MapToOriginalDecisionGraph(level0_, map0_, 1), std::invalid_argument);
  EXPECT_THROW(MapToOriginalDecisionGraph(level1, nullptr, 1), std::invalid_argument);
  EXPECT_THROW(MapToOriginalDecisionGraph(level1, map0_, 3), std::invalid_argument);
  auto unrelated = compose(make_decision_graph_wfst(graph_), model(ToyModel("m2")));
  EXPECT_THROW(MapToOriginalDecisionGraph(unrelated, map0_, 1), std::invalid_argument);
  EXPECT_THROW(compose(level0_, nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace ocr
