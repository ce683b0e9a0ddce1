// The post-order walk of DistanceToEndMaper and the two distance maps.
#include "decision/wfst/distance_to_end.h"

#include <stdexcept>

namespace ocr {

AverageProba SimpleDistanceToEndMap::distance(const NodeID& node) const {
  const auto found = find(node);
  // Uses find because operator[] would insert an entry for a missing node, and with it one more
  // node reference to hold.
  return found == end() ? AverageProba() : found->second;
}

MappedDistanceToEnd::MappedDistanceToEnd(const DistanceToEndMap* distances, const MapToOriginalDecisionGraph* map)
    : distances_(distances), map_(map) {
  if (distances_ == nullptr || map_ == nullptr) throw std::invalid_argument("mapped distances need a map and a chain");
}

AverageProba MappedDistanceToEnd::distance(const NodeID& node) const {
  return distances_->distance(map_->intermediate_node(node));
}

DistanceToEndMaper::DistanceToEndMaper(ExplicitGraph* graph)
    : graph_(graph), distances_(std::make_shared<SimpleDistanceToEndMap>()) {
  if (graph_ == nullptr) throw std::invalid_argument("distances to the end need a graph");
}

std::shared_ptr<SimpleDistanceToEndMap> DistanceToEndMaper::compute() {
  stack_.emplace_back(graph_->initial_node(), 0);
  while (!stack_.empty()) {
    // The entry leaves the stack as a local copy first, since visit pushes onto the same vector
    // and could move its storage.
    auto [node, flag] = std::move(stack_.back());
    stack_.pop_back();
    mode_ = flag;
    if (flag == 0) {
      // If A leads to B and C, and both lead to D, D is pushed twice; its second expand entry
      // fails the insert here and is dropped.
      if (!visited_.insert(node).second) continue;
      stack_.emplace_back(node, 1);
      graph_->visit_arcs(node, *this);
    } else {
      // Seeding with the final weight gives a node without arcs a distance of its own, and visit
      // then only has to improve on it.
      best_ = graph_->final_weight(node);
      graph_->visit_arcs(node, *this);
      (*distances_)[node] = best_;
    }
  }
  return distances_;
}

void DistanceToEndMaper::visit(const ArcID& arc) {
  if (mode_ == 0) {
    stack_.emplace_back(graph_->target_node(arc), 0);
    return;
  }
  const NodeID target = graph_->target_node(arc);
  const AverageProba candidate = combine(graph_->arc_weight(arc), distances_->distance(target));
  if (is_better(candidate, best_)) best_ = candidate;
}

std::shared_ptr<SimpleDistanceToEndMap> compute_distances_to_end(ExplicitGraph& graph) {
  DistanceToEndMaper maper(&graph);
  return maper.compute();
}

}  // namespace ocr
