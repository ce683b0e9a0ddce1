// The A* search of the decision: ocr::AStarShortestPath over an explicit
// transducer, its result ocr::ShortestPathResult (per-node cost, parent and
// time stamp, the best weight and the node where the best path ends),
// ocr::BestArcVisitor, which finds the arc between a parent and its child,
// and the search log ocr::ShortestPathDebugLog.
//
// The method, in three parts kept apart:
//  - Queue: a binary max-heap of (node, priority, time stamp) under
//    is_better, with no decrease-key; an improved node is pushed again, and
//    an element whose time stamp is not its node's current one is stale and
//    skipped when it comes up.
//  - Estimate: the priority of a node is combine(its cost, its distance to
//    the end), the distance coming from a DistanceToEndMap; a node is pushed
//    only when combine(new cost, distance) beats the best complete path.
//  - Stop rule: the search ends when the best live priority is not better
//    than the best complete path (or the queue is empty). Stopping there is
//    correct when the distances never rank below the true best completion
//    (they are exact on the graph they were computed on, and the step-2
//    models are left out of them) and extending two paths that reach one
//    node by the same arcs keeps their order, which holds when the paths to
//    a node cover the same ink. Otherwise the search is a best-first
//    heuristic: an improvement found for a node already visited is dropped
//    (and logged as a violation).
// A visited node becomes the best node when its termination weight,
// combine(cost, final weight), beats the best so far; the best starts as the
// final weight of the initial node, not combined with anything.
//
// Nodes are keyed by identifier value (equal composed pairs are one node).
// The result holds identifiers of the graph searched: it must be gone before
// the graph, and the graph must outlive every call of get_parent_arc.
#ifndef DECISION_WFST_SHORTEST_PATH_H_
#define DECISION_WFST_SHORTEST_PATH_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decision/graph/decision_graph.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/wfst.h"
#include "foundation/resources/file_devices.h"
#include "foundation/text/utf8.h"

namespace ocr {

// What the result and the best-arc visitor need of a graph type.
template <class G>
struct SearchTraits;

template <>
struct SearchTraits<ExplicitGraph> {
  using Graph = ExplicitGraph;
  using Node = NodeID;
  using Arc = ArcID;
  using Weight = AverageProba;
  static Node target(Graph& graph, const Arc& arc) { return graph.target_node(arc); }
  static Weight arc_weight(Graph& graph, const Arc& arc) { return graph.arc_weight(arc); }
  static void visit_arcs(Graph& graph, const Node& node, ArcVisitor<Arc>& visitor) { graph.visit_arcs(node, visitor); }
  static bool better(const Weight& a, const Weight& b) { return is_better(a, b); }
  static Node none() { return Node(); }
};

// Plain indices (-1 for none), and a strictly greater probability alone.
template <>
struct SearchTraits<DecisionGraph> {
  using Graph = const DecisionGraph;
  using Node = common::ID<DecisionGraphNode>;
  using Arc = common::ID<DecisionGraphEdge>;
  using Weight = DecisionGraphWeight;
  static Node target(Graph& graph, const Arc& arc) { return Node(graph.target(arc.id)); }
  static Weight arc_weight(Graph& graph, const Arc& arc) { return graph.arc_weight(arc.id); }
  static void visit_arcs(Graph& graph, const Node& node, ArcVisitor<Arc>& visitor) {
    graph.visit_arcs(node.id, visitor);
  }
  static bool better(const Weight& a, const Weight& b) { return a.proba > b.proba; }
  static Node none() { return Node(); }
};

template <class G>
struct NodeData {
  using Traits = SearchTraits<G>;
  // The best path found from the initial node to this node.
  typename Traits::Weight cost{};
  // The node before this one on that path; the initial node is its own.
  typename Traits::Node parent{};
  // 0 when recorded, one more at each improvement of cost.
  uint32_t time_stamp = 0;
};

// Keeps the best arc into target_ among the arcs visited, the first on a tie.
template <class G>
class BestArcVisitor : public ArcVisitor<typename SearchTraits<G>::Arc> {
 public:
  using Traits = SearchTraits<G>;

  BestArcVisitor(const typename Traits::Node& target, typename Traits::Graph* graph)
      : target_(target), graph_(graph) {}

  void visit(const typename Traits::Arc& arc) override {
    if (!(Traits::target(*graph_, arc) == target_)) return;
    const typename Traits::Weight weight = Traits::arc_weight(*graph_, arc);
    if (found_ && !Traits::better(weight, best_weight_)) return;
    found_ = true;
    best_arc_ = arc;
    best_weight_ = weight;
  }

  bool found() const { return found_; }
  const typename Traits::Arc& best_arc() const { return best_arc_; }

 private:
  bool found_ = false;
  typename Traits::Arc best_arc_{};
  typename Traits::Weight best_weight_{};
  const typename Traits::Node& target_;
  typename Traits::Graph* graph_;
};

template <class G = ExplicitGraph>
class AStarShortestPath;

template <class G = ExplicitGraph>
class ShortestPathResult {
 public:
  using Traits = SearchTraits<G>;
  using Node = typename Traits::Node;
  using Arc = typename Traits::Arc;
  using Weight = typename Traits::Weight;

  // Not owned.
  explicit ShortestPathResult(typename Traits::Graph* graph) : graph_(graph) {}
  virtual ~ShortestPathResult() = default;

  // Null (or -1) until a search has run.
  const Node& get_best_node() const { return best_node_; }
  const Weight& get_best_weight() const { return best_weight_; }
  bool contains(const Node& node) const { return node_data_.count(node) != 0; }
  // The default weight for a node the result does not hold.
  Weight get_cost(const Node& node) const {
    const auto found = node_data_.find(node);
    return found == node_data_.end() ? Weight{} : found->second.cost;
  }
  // The null node for a node the result does not hold.
  Node get_parent(const Node& node) const {
    const auto found = node_data_.find(node);
    return found == node_data_.end() ? Traits::none() : found->second.parent;
  }
  // The best arc from the node's parent into the node; the null arc when the
  // result does not hold the node or no arc of the parent reaches it.
  Arc get_parent_arc(const Node& node) const {
    const auto found = node_data_.find(node);
    if (found == node_data_.end()) return Arc{};
    BestArcVisitor<G> best(node, graph_);
    Traits::visit_arcs(*graph_, found->second.parent, best);
    return best.best_arc();
  }
  // The arcs of the best path from the initial node to the best node; empty
  // when the best node is the initial node or no search has run.
  std::vector<Arc> best_path() const {
    std::vector<Arc> path;
    Node node = best_node_;
    // A parent chain is at most as long as there are records.
    for (size_t steps = 0; contains(node) && steps < node_data_.size(); ++steps) {
      Node parent = get_parent(node);
      if (parent == node) break;
      path.push_back(get_parent_arc(node));
      node = std::move(parent);
    }
    return std::vector<Arc>(path.rbegin(), path.rend());
  }

  const std::unordered_map<Node, NodeData<G>>& node_data() const { return node_data_; }

 private:
  friend class AStarShortestPath<G>;

  std::unordered_map<Node, NodeData<G>> node_data_;
  Weight best_weight_{};
  Node best_node_ = Traits::none();
  typename Traits::Graph* graph_;
};

// The search log: a text file, one record a line, flushed after each line.
// Nodes are numbered 0, 1, 2 ... in the order the log first mentions them.
// Its numbers hold node identifiers: the log must be gone before the graph.
template <class G = ExplicitGraph>
class ShortestPathDebugLog : public common::FileOutputStream {
 public:
  using Node = typename SearchTraits<G>::Node;

  // Creates missing directories and replaces an existing file.
  explicit ShortestPathDebugLog(const std::filesystem::path& path)
      : common::FileOutputStream(boost::iostreams::easy_file_sink<char>(path, std::ios_base::in | std::ios_base::out)) {}

  int32_t node_number(const Node& node) {
    const auto [entry, added] = node_numbers_.try_emplace(node, static_cast<int32_t>(node_numbers_.size()));
    return entry->second;
  }
  // Ends a record.
  void end_line() {
    *this << '\n';
    this->flush();
  }

 private:
  std::unordered_map<Node, int32_t> node_numbers_;
};

template <class G>
class AStarShortestPath : public ArcVisitor<ArcID> {
 public:
  // None is owned; all outlive the search. A null log writes nothing.
  AStarShortestPath(G* graph, const DistanceToEndMap* distance_to_end, ShortestPathDebugLog<G>* debug_log);
  virtual ~AStarShortestPath() = default;

  // The one search of this object.
  std::shared_ptr<ShortestPathResult<G>> run();
  // The relaxation of one arc of the node being visited.
  void visit(const ArcID& arc) override;

 private:
  struct StackedElement {
    NodeID node;
    AverageProba priority;
    uint32_t time_stamp = 0;
  };

  StackedElement priority(const NodeID& node) const;
  void push(const NodeID& node);
  StackedElement pop();
  void sift_up(size_t position, StackedElement element);
  void visit_node(const NodeID& node);

  // Log lines; each does nothing without a log.
  void log_weight(const AverageProba& weight);
  void log_element(const char* what, const StackedElement& element, const char* priority_text);
  void log_visit(const AverageProba& final_weight, const AverageProba& termination);
  void log_arc(const ArcID& arc, const NodeID& target, const AverageProba& weight);

  G* graph_;
  AverageProba current_cost_;
  NodeID current_node_;
  const DistanceToEndMap* distance_to_end_;
  std::vector<StackedElement> stack_;
  std::shared_ptr<ShortestPathResult<G>> result_;
  std::unordered_set<NodeID> visited_nodes_;
  ShortestPathDebugLog<G>* debug_log_;
};

extern template class AStarShortestPath<ExplicitGraph>;

}  // namespace ocr

#endif  // DECISION_WFST_SHORTEST_PATH_H_
