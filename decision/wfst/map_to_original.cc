// The walks down the map chain: each step reads the explicit half of a
// composed arc or node in the link's adapter and goes on in the link below.
#include "decision/wfst/map_to_original.h"

#include <stdexcept>
#include <string>

namespace ocr {

// Checks the chain while building it and then walks it unchecked: a constructor casts its graph to
// the adapter type it needs and throws std::invalid_argument when that fails, a null graph
// included. The walks can then follow the raw adapter pointers, which borrow from the shared
// pointers kept beside them. An arc or node must come from the graph its walk starts at, since
// identifiers are looked up in that graph's pools.
MapToOriginalDecisionGraph::MapToOriginalDecisionGraph(std::shared_ptr<ExplicitGraph> original_graph)
    : original_graph_(std::move(original_graph)) {
  original_adapter_ = dynamic_cast<const DecisionGraphAdapter*>(original_graph_.get());
  if (original_adapter_ == nullptr) {
    throw std::invalid_argument("the level-0 link of a map chain needs the decision graph's transducer");
  }
}

MapToOriginalDecisionGraph::MapToOriginalDecisionGraph(std::shared_ptr<ExplicitGraph> graph,
                                                       std::shared_ptr<const MapToOriginalDecisionGraph> previous,
                                                       uint32_t level)
    : level_(level), graph_(std::move(graph)), previous_(std::move(previous)) {
  if (previous_ == nullptr) throw std::invalid_argument("a map link above level 0 needs the link below");
  if (level_ != 1 && level_ != 2) {
    throw std::invalid_argument("a map link above level 0 has level 1 or 2, not " + std::to_string(level_));
  }
  composed_adapter_ = dynamic_cast<const ComposedAdapter*>(graph_.get());
  // Object identity is compared, not equality: the explicit half of a composed arc is an
  // identifier from the operand's own pools and means nothing in another graph object.
  if (composed_adapter_ == nullptr || composed_adapter_->wrapped_graph()->explicit_graph() != previous_->graph().get()) {
    throw std::invalid_argument("a map link needs the composition of the graph of the link below");
  }
  original_graph_ = previous_->original_graph_;
  original_adapter_ = previous_->original_adapter_;
}

common::ID<DecisionGraphEdge> MapToOriginalDecisionGraph::original_edge(const ArcID& arc) const {
  const MapToOriginalDecisionGraph* link = this;
  ArcID current = arc;
  while (link->level_ != 0) {
    // The half read here belongs to the graph below, so link has to step down after this line, not
    // before it.
    current = ArcID(link->composed_adapter_->wrapped_arc(current).explicit_half);
    link = link->previous_.get();
  }
  return link->original_adapter_->wrapped_arc(current);
}

common::ID<DecisionGraphEdge> MapToOriginalDecisionGraph::original_edge_of_intermediate_arc(const ArcID& arc) const {
  // Level-2 links are passed without unwrapping, because the arc already belongs to the graph
  // below them. With levels 0, 1, 1, 2, 2 the walk skips two links and original_edge() unwraps
  // two.
  const MapToOriginalDecisionGraph* link = this;
  while (link->level_ == 2) link = link->previous_.get();
  return link->original_edge(arc);
}

NodeID MapToOriginalDecisionGraph::intermediate_node(const NodeID& node) const {
  const MapToOriginalDecisionGraph* link = this;
  NodeID current = node;
  while (link->level_ == 2) {
    current = NodeID(link->composed_adapter_->wrapped_node(current).explicit_half);
    link = link->previous_.get();
  }
  return current;
}

AverageProba MapToOriginalDecisionGraph::primary_weight(const ArcID& arc, uint32_t level) const {
  common::ID<DecisionGraphEdge> edge;
  // The level names the graph the arc comes from, not how far to walk.
  switch (level) {
    case 2: edge = original_edge(arc); break;
    case 1: edge = original_edge_of_intermediate_arc(arc); break;
    case 0: edge = original_adapter_->wrapped_arc(arc); break;
    default: throw std::invalid_argument("primary_weight of level " + std::to_string(level));
  }
  return AverageProba(decision_graph().arc_weight(edge.id));
}

}  // namespace ocr
