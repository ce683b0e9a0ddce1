// ocr::GraphVizWFSTExporter: the GraphViz (dot) dump of a decision graph or
// of a graph composed from it, for debugging; with what a best-path search
// made of it when a search result and distances are given.
//
// The file: three header lines, one line per node and one per arc, a closing
// brace. Nodes are numbered 1, 2, 3 ... in the order their lines are written
// (the initial node is 1); a node's line always comes before the first arc
// line that points to it. The walk is depth first and iterative: the arcs
// chosen at a node are pushed on a stack of (source, arc) pairs and written
// as they are taken off, so long chains never deepen the call stack, and a
// node's arcs are listed once, when the node is first met.
//
// Which arcs are followed: all of them without a primary-weight provider
// (the last arc of a node comes out first). With a provider, which is how
// the composed graphs are dumped, the arcs of a node are followed in
// visiting order but only while a per-node budget lasts; arcs of the
// search tree (red) and arcs that keep a node's distance to the end
// (optimal, green) pass in any case. With a search result, nodes the search
// never reached are left out with every arc into them; the best path is
// drawn red and thick.
//
// Labels go through escape_dot_label, so any text of a graph can stand
// inside the quotes of the file.
#ifndef DECISION_WFST_GRAPHVIZ_EXPORTER_H_
#define DECISION_WFST_GRAPHVIZ_EXPORTER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "decision/graph/arc_visitor.h"
#include "decision/graph/decision_graph.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/map_to_original.h"
#include "decision/wfst/shortest_path.h"
#include "decision/wfst/wfst.h"
#include "foundation/resources/file_devices.h"

namespace ocr {

// Distances to the end over the decision graph itself, for its dumps.
class DecisionGraphDistanceToEndMap {
 public:
  virtual ~DecisionGraphDistanceToEndMap() = default;
  virtual DecisionGraphWeight distance(const common::ID<DecisionGraphNode>& node) const = 0;
};

// What the exporter needs of a graph type.
template <class G>
struct GraphVizTraits;

template <>
struct GraphVizTraits<DecisionGraph> {
  using Graph = const DecisionGraph;
  using Node = common::ID<DecisionGraphNode>;
  using Arc = common::ID<DecisionGraphEdge>;
  using Weight = DecisionGraphWeight;
  using Distances = DecisionGraphDistanceToEndMap;
  using Search = ShortestPathResult<DecisionGraph>;

  static Node initial_node(Graph& g) { return Node(g.initial_node()); }
  static Node target_node(Graph& g, const Arc& a) { return Node(g.target(a.id)); }
  static void visit_arcs(Graph& g, const Node& n, ArcVisitor<Arc>& v) { g.visit_arcs(n.id, v); }
  static Weight final_weight(Graph& g, const Node& n) { return g.final_weight(n.id); }
  static Weight arc_weight(Graph& g, const Arc& a) { return g.arc_weight(a.id); }
  static DecisionGraphLabelPointer arc_label(Graph& g, const Arc& a) { return g.arc_label(a.id); }
  static std::string arc_text(Graph& g, const Arc& a) { return g.arc_text(a.id); }
  static std::string final_weight_text(Graph& g, const Node& n) { return g.final_weight_text(n.id); }
  static std::string node_text(Graph&, const Node&) { return std::string(); }
  static void write(std::ostream& out, const Weight& w) { write_decision_graph_weight(out, w); }
  // distance(s) == distance(t) + weight(a), both fields exactly.
  static bool keeps_distance(const Weight& source, const Weight& arc, const Weight& target) {
    return source.proba == target.proba + arc.proba && source.nb_pixels == target.nb_pixels + arc.nb_pixels;
  }
};

template <>
struct GraphVizTraits<ExplicitGraph> {
  using Graph = ExplicitGraph;
  using Node = NodeID;
  using Arc = ArcID;
  using Weight = AverageProba;
  using Distances = DistanceToEndMap;
  using Search = ShortestPathResult<ExplicitGraph>;

  static Node initial_node(Graph& g) { return g.initial_node(); }
  static Node target_node(Graph& g, const Arc& a) { return g.target_node(a); }
  static void visit_arcs(Graph& g, const Node& n, ArcVisitor<Arc>& v) { g.visit_arcs(n, v); }
  static Weight final_weight(Graph& g, const Node& n) { return g.final_weight(n); }
  static Weight arc_weight(Graph& g, const Arc& a) { return g.arc_weight(a); }
  static DecisionGraphLabelPointer arc_label(Graph& g, const Arc& a) { return g.arc_label(a); }
  static std::string arc_text(Graph& g, const Arc& a) { return g.arc_text(a); }
  static std::string final_weight_text(Graph& g, const Node& n) { return g.final_weight_text(n); }
  static std::string node_text(Graph& g, const Node& n) { return g.node_text(n); }
  static void write(std::ostream& out, const Weight& w) { write_average_proba(out, w); }
  // distance(s) == combine(weight(a), distance(t)) on the probability and
  // the real pixel count.
  static bool keeps_distance(const Weight& source, const Weight& arc, const Weight& target) {
    const AverageProba through = combine(arc, target);
    return source.proba == through.proba && source.real_nb_pixels == through.real_nb_pixels;
  }
};

// The arcs of one node, in the order the graph hands them over.
template <class G>
class ArcVectorVisitor : public std::vector<typename GraphVizTraits<G>::Arc>,
                         public ArcVisitor<typename GraphVizTraits<G>::Arc> {
 public:
  void visit(const typename GraphVizTraits<G>::Arc& arc) override { this->push_back(arc); }
};

template <class G>
class GraphVizWFSTExporter : public ArcVisitor<typename GraphVizTraits<G>::Arc> {
 public:
  using Traits = GraphVizTraits<G>;
  using Node = typename Traits::Node;
  using Arc = typename Traits::Arc;

  // Opens (creates or replaces) the file; errors of the file device pass
  // out. None of the pointers is owned and all may be null except the
  // graph; they must outlive the exporter. The provider's presence alone
  // switches on the budgeted choice of arcs.
  GraphVizWFSTExporter(typename Traits::Graph* graph, const std::filesystem::path& path,
                       const typename Traits::Search* search, const typename Traits::Distances* distances,
                       bool print_texts, const PrimaryWeight* primary_weight, uint32_t composition_level,
                       int32_t max_out_transitions);

  // Writes the whole file; once per exporter.
  void export_graph();
  // Queues the arc out of the node whose arcs are being chosen.
  void visit(const Arc& arc) override;

 private:
  void write_node(const Node& node);
  void choose_arcs(const Node& node);
  void write_arc(const Node& source, const Arc& arc);
  bool is_visited(const Node& node) const { return search_ == nullptr || search_->contains(node); }
  bool is_search_tree_arc(const Node& source, const Arc& arc, const Node& target) const;
  bool is_optimal(const Node& source, const Arc& arc, const Node& target);
  bool is_on_best_path(const Node& node);
  void collect_best_path();
  void end_line();

  common::FileOutputStream out_;
  typename Traits::Graph* graph_;
  std::unordered_map<Node, int32_t> node_numbers_;
  std::vector<std::pair<Node, Arc>> pending_arcs_;
  int32_t node_counter_ = 0;
  Node current_node_{};
  const typename Traits::Search* search_;
  const typename Traits::Distances* distances_;
  bool print_texts_;
  const PrimaryWeight* primary_weight_;
  uint32_t composition_level_;
  int32_t max_out_transitions_;
  std::unordered_set<Node> best_path_nodes_;
  bool best_path_collected_ = false;
};

extern template class GraphVizWFSTExporter<DecisionGraph>;
extern template class GraphVizWFSTExporter<ExplicitGraph>;

// One dump: constructs the exporter, writes the file and closes it before
// returning.
template <class G>
void write_graph_dump(typename GraphVizTraits<G>::Graph* graph, const std::filesystem::path& path,
                      const typename GraphVizTraits<G>::Search* search,
                      const typename GraphVizTraits<G>::Distances* distances, bool print_texts,
                      const PrimaryWeight* primary_weight, uint32_t composition_level, int32_t max_out_transitions) {
  GraphVizWFSTExporter<G> exporter(graph, path, search, distances, print_texts, primary_weight, composition_level,
                                   max_out_transitions);
  exporter.export_graph();
}

}  // namespace ocr

#endif  // DECISION_WFST_GRAPHVIZ_EXPORTER_H_
