// Transducer adapters: pooled identifiers of the decision graph and of a
// model, weights converted, arcs freed after their visit, defaults of models
// without texts.
#include "decision/wfst/wfst_adapters.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/toy_model.h"

namespace ocr {
namespace {

using testing::add_line;
using testing::Candidate;
using testing::ToyLanguageModel;
using testing::ToyModel;
using testing::WordPlan;

// Keeps a copy of every arc it is given.
struct ArcCollector : ArcVisitor<ArcID> {
  std::vector<ArcID> arcs;
  // The copies keep the arcs' records in use after visit_arcs returns, so tests can go on asking
  // for their labels, weights and targets.
  void visit(const ArcID& arc) override { arcs.push_back(arc); }
};

// Keeps no copy, so nothing holds an arc once its visit is over; the test of freed arcs relies on
// this.
struct ArcCounter : ArcVisitor<ArcID> {
  int count = 0;
  void visit(const ArcID&) override { ++count; }
};

// A model with only the operations every model must have.
class BareModel {
 public:
  using node_type = common::ID<int>;
  struct arc_type {
    DecisionGraphLabelPointer label;
    friend bool operator==(const arc_type&, const arc_type&) = default;
    // A constant is a valid hash, since equal arcs still hash alike; telling arcs apart is left to
    // the comparison of labels.
    uint64_t hash() const { return 0; }
  };
  // The model has a single state, which is both where it starts and where each arc leads.
  node_type initial_node() const { return node_type(0); }
  node_type target_node(const arc_type&) const { return node_type(0); }
  void visit_arcs(const DecisionGraphLabelPointer& label, const node_type&, ArcVisitor<arc_type>& v) const {
    v.visit(arc_type{label});
  }
  DecisionGraphWeight arc_weight(const arc_type&) const { return {0.5, 0}; }
  std::string arc_text(const arc_type&) const { return "bare"; }
};

class WfstAdaptersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One word "ab" whose first atom has a second candidate "x".
    WordPlan word{{{{u'a', 0.9}, {u'x', 0.4}}, {{u'b', 0.8}}}, {300, 20}, 1.0};
    add_line(result_, {word});
    // The graph gets the address of result_, so the line has to be added before this point and the
    // result must outlive the graph.
    graph_ = std::make_shared<DecisionGraph>(&result_);
    wfst_ = make_decision_graph_wfst(graph_);
  }

  // Members are destroyed in reverse order, so the result declared first goes last, after the
  // graph and the adapter built on it.
  BasicOCRResult result_;
  std::shared_ptr<DecisionGraph> graph_;
  std::shared_ptr<ExplicitGraph> wfst_;
};

TEST_F(WfstAdaptersTest, EveryNodeAskedForIsARecordOfItsOwn) {
  // The cast reaches the pools and the unwrapping calls, which the ExplicitGraph interface is not
  // used for here. On a reference it throws if the adapter is of another type.
  const auto& adapter = dynamic_cast<const DecisionGraphAdapter&>(*wfst_);
  {
    const NodeID a = wfst_->initial_node();
    const NodeID b = wfst_->initial_node();
    EXPECT_NE(a.id, b.id);
    // Ids differ but equality and hash follow the wrapped node, so a hashed container treats the
    // two records as one key.
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    EXPECT_EQ(adapter.wrapped_node(a).id, graph_->initial_node());
    EXPECT_EQ(adapter.node_pool().live_count(), 2);
  }
  // Both identifiers ended with the block, and their records went back to the pool with them.
  EXPECT_EQ(adapter.node_pool().live_count(), 0);
}

TEST_F(WfstAdaptersTest, DecisionGraphArcsAndWeights) {
  const auto& adapter = dynamic_cast<const DecisionGraphAdapter&>(*wfst_);
  const NodeID initial = wfst_->initial_node();
  ArcCollector collector;
  wfst_->visit_arcs(initial, collector);
  ASSERT_EQ(collector.arcs.size(), 2u);
  // The alternate's edge comes first; then the head's, of 300 pixels.
  EXPECT_EQ(wfst_->arc_label(collector.arcs[0]).value(), u"x");
  // The integer pixel count of the decision graph fills both pixel fields of the converted weight.
  const AverageProba head = wfst_->arc_weight(collector.arcs[1]);
  EXPECT_EQ(head.proba, 0.9);
  EXPECT_EQ(head.real_nb_pixels, 300.0);
  EXPECT_EQ(head.nb_pixels, 300.0);

  const AverageProba inner = wfst_->final_weight(initial);
  // An inner node may not end a line: 0 over a million pixels drags down whatever path stops
  // there.
  EXPECT_EQ(inner.proba, 0.0);
  EXPECT_EQ(inner.real_nb_pixels, 1000000.0);
  EXPECT_EQ(inner.nb_pixels, 1000000.0);
  const NodeID next = wfst_->target_node(collector.arcs[1]);
  ArcCollector last;
  wfst_->visit_arcs(next, last);
  ASSERT_EQ(last.arcs.size(), 1u);
  const NodeID final_node = wfst_->target_node(last.arcs[0]);
  const AverageProba end = wfst_->final_weight(final_node);
  // 1.0 over 0 pixels is the opposite case, an end that adds no ink to the path.
  EXPECT_EQ(end.proba, 1.0);
  EXPECT_EQ(end.nb_pixels, 0.0);
  ArcCounter none;
  wfst_->visit_arcs(final_node, none);
  EXPECT_EQ(none.count, 0);
  EXPECT_EQ(wfst_->node_text(final_node), "");
  EXPECT_EQ(wfst_->final_weight_text(final_node), "OCR final weight= 1.000000000000000 ( nb pixels=0)");
  // The graph's own text needs its plain index, so the pooled arc is unwrapped first.
  EXPECT_EQ(wfst_->arc_text(last.arcs[0]), graph_->arc_text(adapter.wrapped_arc(last.arcs[0]).id));
}

TEST_F(WfstAdaptersTest, ArcsNotKeptByTheVisitorAreFreedAtOnce) {
  const auto& adapter = dynamic_cast<const DecisionGraphAdapter&>(*wfst_);
  const NodeID initial = wfst_->initial_node();
  ArcCounter counter;
  wfst_->visit_arcs(initial, counter);
  EXPECT_EQ(counter.count, 2);
  // live_count is what is still held, size is how many records were ever made: two arcs were
  // visited, yet one record was enough.
  EXPECT_EQ(adapter.arc_pool().live_count(), 0);
  EXPECT_EQ(adapter.arc_pool().size(), 1u);  // the second arc reused the first's record
}

TEST_F(WfstAdaptersTest, ModelAdapterGivesOneArcPerLabel) {
  // The list is static and shared by all toy models, so names left by earlier tests are cleared
  // before the exact comparison at the end.
  ToyModel::resets.clear();
  ToyLanguageModel model(ToyModel("toy"));
  const NodeID start = model.initial_node();
  ArcCollector graph_arcs;
  wfst_->visit_arcs(wfst_->initial_node(), graph_arcs);
  ArcCollector model_arcs;
  // Arc 1 is the head candidate a, with 300 pixels; the model takes only its label, not the arc
  // itself.
  model.visit_arcs(wfst_->arc_label(graph_arcs.arcs[1]), start, model_arcs);
  ASSERT_EQ(model_arcs.arcs.size(), 1u);
  EXPECT_EQ(model.arc_label(model_arcs.arcs[0]), wfst_->arc_label(graph_arcs.arcs[1]));
  // The toy model reads the pixel count from the label, so it must come through the adapter
  // unchanged.
  EXPECT_EQ(model.arc_weight(model_arcs.arcs[0]).nb_pixels, 300);
  EXPECT_EQ(model.final_weight(start).proba, 1.0);
  // The state reached is the last character of the label read, here a.
  EXPECT_EQ(model.node_text(model.target_node(model_arcs.arcs[0])), "toy after a");
  model.reset();
  EXPECT_EQ(ToyModel::resets, std::vector<std::string>{"toy"});
}

TEST_F(WfstAdaptersTest, ModelsWithoutOptionalOperationsGetTheDefaults) {
  BareModel bare;
  VirtualImplicitWFST<BareModel> model(&bare);
  // BareModel has no reset, final weight or node text of its own, so these calls compile and
  // answer only through the adapter's defaults.
  model.reset();  // nothing to do
  const NodeID start = model.initial_node();
  const DecisionGraphWeight end = model.final_weight(start);
  // The default end weight is 1.0 over 0 pixels, so a model that says nothing about endings allows
  // them all.
  EXPECT_EQ(end.proba, 1.0);
  EXPECT_EQ(end.nb_pixels, 0);
  EXPECT_EQ(model.final_weight_text(start), "");
  EXPECT_EQ(model.node_text(start), "");
  ArcCollector graph_arcs;
  wfst_->visit_arcs(wfst_->initial_node(), graph_arcs);
  ArcCollector arcs;
  model.visit_arcs(wfst_->arc_label(graph_arcs.arcs[0]), start, arcs);
  ASSERT_EQ(arcs.arcs.size(), 1u);
  EXPECT_EQ(model.arc_label(arcs.arcs[0]).value(), u"x");  // the label's default: the arc's own
  // The start and the target are separate records; they compare equal because both wrap node 0.
  EXPECT_EQ(model.target_node(arcs.arcs[0]), start);       // one state: all equal
}

TEST(WfstAdaptersRefusalTest, NullGraphsAndModelsAreRefused) {
  // The null is refused on construction, before any call could go through it.
  EXPECT_THROW(make_decision_graph_wfst(nullptr), std::invalid_argument);
  EXPECT_THROW(VirtualImplicitWFST<ToyModel>(nullptr), std::invalid_argument);
  EXPECT_THROW(SmallestErrorImplicitWFST<ModelWFST>(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace ocr
