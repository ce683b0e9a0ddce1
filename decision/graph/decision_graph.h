// ocr::DecisionGraph: the candidates of an OCR result as an explicit weighted
// automaton, and ocr::DecisionGraphLabelPointer, the label through which the
// language models read a candidate.
//
// Every path from the initial node to the final node spells one reading of a
// line (or of the lines of the first text zone): one candidate per group of
// atoms, an optional space between two words, a newline between two lines.
// The node where a blob, a word or a line begins is shared by every path
// that reaches it, so the graph stays linear in the size of the result.
//
// Conventions:
//  1. Nodes and edges live in two common::Pools and name each other by int32
//     index; the final node is the one node no edge leaves, node 0 of a new
//     graph, and the initial node is node 1.
//  2. Node and edge ids, and the order of every node's out edges, are those
//     of the depth-first build (decision_graph_builder.h): the edges of the
//     last alternate of a chain come first, the chain's head last. The
//     search breaks ties by that order.
//  3. The graph does not own its result; the result outlives the graph and
//     every label pointer handed out. After construction no edge is added or
//     removed (replace_word edits in place), so a label pointer stays valid
//     as long as its graph.
//  4. Ids given to the operations are checked by the pools and the result
//     (an id outside them throws a std::string).
#ifndef DECISION_GRAPH_DECISION_GRAPH_H_
#define DECISION_GRAPH_DECISION_GRAPH_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "decision/graph/arc_visitor.h"
#include "decision/weights/decision_weight.h"
#include "engine/result/basic_ocr_result.h"
#include "foundation/core/box.h"
#include "foundation/core/id.h"
#include "foundation/core/pool.h"

namespace ocr {

struct DecisionGraphNode {
  // The edges that leave the node, in the order they were added.
  std::vector<int32_t> out_edges;
};

// Label types of an edge.
inline constexpr int32_t kBlobLabel = 0;
inline constexpr int32_t kSpaceLabel = 1;
inline constexpr int32_t kNewlineLabel = 2;
inline constexpr int32_t kNoLabel = 3;

struct DecisionGraphEdge {
  // Blob edge: the blob's local probability times the word factor; 1.0 for
  // spaces and newlines.
  double proba = 0.0;
  int32_t label_type = kNoLabel;
  int32_t target = -1;
  // Blob edge: blob, then its word. Space edge: the word before the space,
  // then the next word. Newline edge: the line before, then the next line.
  int32_t first_id = -1;
  int32_t second_id = -1;
};

// The label of every transducer of the decision search: the edge it stands
// for and the result that edge names. Copied by value; owns nothing.
class DecisionGraphLabelPointer {
 public:
  DecisionGraphLabelPointer() = default;
  DecisionGraphLabelPointer(const DecisionGraphEdge* edge, const BasicOCRResult* result)
      : edge(edge), result(result) {}

  bool is_blob() const { return edge->label_type == kBlobLabel; }
  // The blob's value, " " or "\n"; a label of no type throws the
  // std::u16string "error while getting value (DecisionGraphLabel)".
  const std::u16string& value() const;
  // The value, as "rotated(" value ")" for a rotated blob; never throws.
  std::u16string to_wstring() const;
  // The blob's box; a zero box for other labels (callers test is_blob).
  Box coordinates() const;
  double nb_pixels() const;
  bool is_rotated() const;
  bool is_side_to_side_half_width() const;
  // kEngineUnset (5) for other labels.
  int32_t engine_kind() const;
  // The blob's list of other engines' kinds; null for other labels.
  const std::vector<uint32_t>* other_engine_kinds() const;
  bool engine_flag() const;

  friend bool operator==(const DecisionGraphLabelPointer&, const DecisionGraphLabelPointer&) = default;

  // Not owned: the graph's edge record and the graph's result.
  const DecisionGraphEdge* edge = nullptr;
  const BasicOCRResult* result = nullptr;
};

// Writes the label's to_wstring, in UTF-8.
void write_decision_graph_label(std::ostream& out, const DecisionGraphLabelPointer& label);

class DecisionGraph {
 public:
  // The graph of one line (-1: two nodes and no edge).
  DecisionGraph(int32_t line, const BasicOCRResult* result);
  // The graph of the lines of the first text zone of the first page.
  explicit DecisionGraph(const BasicOCRResult* result);

  DecisionGraph(const DecisionGraph&) = delete;
  DecisionGraph& operator=(const DecisionGraph&) = delete;

  int32_t initial_node() const { return initial_node_; }
  int32_t target(int32_t edge) const { return edges_[edge].target; }
  int32_t label_type(int32_t edge) const { return edges_[edge].label_type; }
  int32_t first_id(int32_t edge) const { return edges_[edge].first_id; }
  int32_t second_id(int32_t edge) const { return edges_[edge].second_id; }

  // {proba, the blob's pixel count} for a blob edge, {proba, 0} otherwise.
  DecisionGraphWeight arc_weight(int32_t edge) const;
  // kEndForbidden when the node has an out edge, kEndAllowed otherwise.
  DecisionGraphWeight final_weight(int32_t node) const;
  DecisionGraphLabelPointer arc_label(int32_t edge) const { return {&edges_[edge], result_}; }
  void visit_arcs(int32_t node, ArcVisitor<common::ID<DecisionGraphEdge>>& visitor) const;

  std::string arc_text(int32_t edge) const;
  std::string final_weight_text(int32_t node) const;
  std::string node_text(int32_t node) const { return std::string(); }

  // Every edge that names word old_word names new_word instead: blob edges
  // in their word, space edges in both ids; newline edges are left alone.
  void replace_word(int32_t old_word, int32_t new_word);

  // Structure, for walks and dumps.
  int32_t nb_nodes() const { return static_cast<int32_t>(nodes_.size()); }
  int32_t nb_edges() const { return static_cast<int32_t>(edges_.size()); }
  const std::vector<int32_t>& out_edges(int32_t node) const { return nodes_[node].out_edges; }
  const DecisionGraphEdge& edge(int32_t edge) const { return edges_[edge]; }
  const BasicOCRResult* result() const { return result_; }

 private:
  friend class DecisionGraphBuilder;

  common::Pool<DecisionGraphNode> nodes_;
  common::Pool<DecisionGraphEdge> edges_;
  int32_t initial_node_ = -1;
  // Not owned; outlives the graph.
  const BasicOCRResult* result_ = nullptr;
};

}  // namespace ocr

#endif  // DECISION_GRAPH_DECISION_GRAPH_H_
