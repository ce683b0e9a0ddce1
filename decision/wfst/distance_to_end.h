// Distances to the end: the estimate of the best weight with which a path
// can go on from a node to an end, which the A* search combines with the
// cost of the node (greater is better, as everywhere in the search).
//
// ocr::DistanceToEndMaper computes exact distances for every node reachable
// in a graph (the intermediate graph of a decision) into an
// ocr::SimpleDistanceToEndMap, by an iterative post-order depth-first walk:
// the distance of a node n is the best, under is_better, of its final weight
// and, for each out arc a in visiting order, combine(weight of a, distance of
// a's target); a candidate replaces the best only when strictly better, so
// among equal candidates the first is kept. The finish entry of a node lies
// below the entries of its targets on the stack, so every target is done
// before the node; the graphs of the search are acyclic, and equal nodes
// (equal identifier values) are expanded and finished once.
//
// ocr::MappedDistanceToEnd answers for a node of the final graph with the
// distance of the intermediate node it extends (through the map chain): the
// step-2 models do not enter the estimate.
#ifndef DECISION_WFST_DISTANCE_TO_END_H_
#define DECISION_WFST_DISTANCE_TO_END_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decision/wfst/map_to_original.h"
#include "decision/wfst/wfst.h"

namespace ocr {

class DistanceToEndMap {
 public:
  virtual ~DistanceToEndMap() = default;
  virtual AverageProba distance(const NodeID& node) const = 0;
};

// The table of a walk. Its keys hold a reference each: the map must be gone
// before the graph whose nodes it holds.
class SimpleDistanceToEndMap : public DistanceToEndMap, public std::unordered_map<NodeID, AverageProba> {
 public:
  ~SimpleDistanceToEndMap() override = default;
  // The stored distance; the default weight for a node never reached.
  AverageProba distance(const NodeID& node) const override;
};

class MappedDistanceToEnd : public DistanceToEndMap {
 public:
  // Neither is owned; both outlive this object.
  MappedDistanceToEnd(const DistanceToEndMap* distances, const MapToOriginalDecisionGraph* map);
  AverageProba distance(const NodeID& node) const override;

 private:
  const DistanceToEndMap* distances_;
  const MapToOriginalDecisionGraph* map_;
};

class DistanceToEndMaper : public ArcVisitor<ArcID> {
 public:
  // Not owned; the graph outlives the maper.
  explicit DistanceToEndMaper(ExplicitGraph* graph);
  virtual ~DistanceToEndMaper() = default;

  // The one walk of this maper.
  std::shared_ptr<SimpleDistanceToEndMap> compute();
  // Mode 0 pushes the arc's target; any other mode combines.
  void visit(const ArcID& arc) override;

 private:
  ExplicitGraph* graph_;
  std::shared_ptr<SimpleDistanceToEndMap> distances_;
  // (node, 0 to expand / 1 to finish)
  std::vector<std::pair<NodeID, int32_t>> stack_;
  AverageProba best_;
  int32_t mode_ = 2;
  std::unordered_set<NodeID> visited_;
};

// The distances of every node reachable in the graph.
std::shared_ptr<SimpleDistanceToEndMap> compute_distances_to_end(ExplicitGraph& graph);

}  // namespace ocr

#endif  // DECISION_WFST_DISTANCE_TO_END_H_
