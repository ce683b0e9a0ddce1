// ocr::MapToOriginalDecisionGraph: the chain of links, one per composition
// level, that leads from an arc of any composed graph back to the
// decision-graph edge it stands for, and from a node of the final graph down
// to the node of the intermediate graph that it extends; and
// ocr::PrimaryWeight, the decision-graph weight behind an arc, which the
// transducer dumps print.
//
// A chain is built bottom-up: the level-0 link over the decision graph's
// transducer, then one link per composition in the order of composition,
// level 1 for the step-1 models and 2 for the step-2 models. The topmost
// link of level 1 (or the level-0 link when step 1 is empty) is the
// intermediate graph's. Each walk goes down one link per step, so its cost
// grows with the number of models, not with the size of the graphs.
#ifndef DECISION_WFST_MAP_TO_ORIGINAL_H_
#define DECISION_WFST_MAP_TO_ORIGINAL_H_

#include <cstdint>
#include <memory>

#include "decision/wfst/composition.h"
#include "decision/wfst/wfst.h"
#include "decision/wfst/wfst_adapters.h"

namespace ocr {

class PrimaryWeight {
 public:
  // The weight of the decision-graph edge behind an arc of the graph of the
  // given level: 2 the graph of the link asked, 1 the intermediate graph, 0
  // the level-0 graph.
  virtual AverageProba primary_weight(const ArcID& arc, uint32_t level) const = 0;

 protected:
  // Destroyed through the shared pointers that made them.
  ~PrimaryWeight() = default;
};

class MapToOriginalDecisionGraph : public PrimaryWeight {
 public:
  // The level-0 link. The graph must be the decision graph's transducer
  // (make_decision_graph_wfst); anything else is refused.
  explicit MapToOriginalDecisionGraph(std::shared_ptr<ExplicitGraph> original_graph);
  // The link of a composition (level 1 or 2) whose explicit operand is the
  // graph of `previous`; anything else is refused.
  MapToOriginalDecisionGraph(std::shared_ptr<ExplicitGraph> graph,
                             std::shared_ptr<const MapToOriginalDecisionGraph> previous, uint32_t level);
  MapToOriginalDecisionGraph(const MapToOriginalDecisionGraph&) = delete;
  MapToOriginalDecisionGraph& operator=(const MapToOriginalDecisionGraph&) = delete;
  ~MapToOriginalDecisionGraph() = default;

  // The decision-graph edge behind an arc of this link's graph.
  common::ID<DecisionGraphEdge> original_edge(const ArcID& arc) const;
  // The same for an arc of the intermediate graph, asked at or above the
  // intermediate graph's link.
  common::ID<DecisionGraphEdge> original_edge_of_intermediate_arc(const ArcID& arc) const;
  // The intermediate-graph node that a node of this link's graph extends
  // (the step-2 states stripped); the node itself below level 2.
  NodeID intermediate_node(const NodeID& node) const;
  AverageProba primary_weight(const ArcID& arc, uint32_t level) const override;

  uint32_t level() const { return level_; }
  // This link's graph: the composed graph, or the level-0 graph.
  const std::shared_ptr<ExplicitGraph>& graph() const { return level_ == 0 ? original_graph_ : graph_; }
  const std::shared_ptr<ExplicitGraph>& original_graph() const { return original_graph_; }
  const DecisionGraph& decision_graph() const { return original_adapter_->wrapped_graph()->graph(); }

 private:
  // Members in this order, so that the link below goes first, then this
  // link's graph, then the level-0 graph.
  uint32_t level_ = 0;
  std::shared_ptr<ExplicitGraph> original_graph_;
  std::shared_ptr<ExplicitGraph> graph_;
  std::shared_ptr<const MapToOriginalDecisionGraph> previous_;
  // The two graphs seen through their adapters (checked at construction).
  const DecisionGraphAdapter* original_adapter_ = nullptr;
  const ComposedAdapter* composed_adapter_ = nullptr;
};

}  // namespace ocr

#endif  // DECISION_WFST_MAP_TO_ORIGINAL_H_
