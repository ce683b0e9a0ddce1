// A small explicit graph given by tables, for the tests of the algorithms on
// transducers: nodes 0..n-1 (0 is initial) with final weights, arcs with
// weights and one-character labels, and a count of how often each node's
// arcs were listed.
#ifndef TESTS_DECISION_WFST_TABLE_GRAPH_H_
#define TESTS_DECISION_WFST_TABLE_GRAPH_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "decision/wfst/wfst_adapters.h"
#include "engine/result/basic_ocr_result.h"

namespace ocr::testing {

struct TableNodeTag {};
struct TableArcTag {};

class TableGraph {
 public:
  using node_type = common::ID<TableNodeTag>;
  using arc_type = common::ID<TableArcTag>;

  int32_t add_node(AverageProba final_weight = AverageProba(1.0, 0, 0)) {
    finals_.push_back(final_weight);
    out_.emplace_back();
    listings.push_back(0);
    return static_cast<int32_t>(finals_.size() - 1);
  }
  // Also a blob of the label's character, which the arc's label points to.
  int32_t add_arc(int32_t from, int32_t to, AverageProba weight, char16_t label = u'a') {
    BasicBlob blob;
    blob.value = std::u16string(1, label);
    blob.nb_pixels = static_cast<int32_t>(weight.real_nb_pixels);
    DecisionGraphEdge edge;
    edge.label_type = kBlobLabel;
    edge.first_id = result_.blobs().add(blob);
    edges_.push_back(edge);
    arcs_.push_back(Arc{to, weight});
    out_[static_cast<size_t>(from)].push_back(static_cast<int32_t>(arcs_.size() - 1));
    return static_cast<int32_t>(arcs_.size() - 1);
  }
  void set_final(int32_t node, AverageProba weight) { finals_[static_cast<size_t>(node)] = weight; }

  void reset() { ++resets; }
  node_type initial_node() const { return node_type(0); }
  node_type target_node(const arc_type& arc) const { return node_type(arcs_[static_cast<size_t>(arc.id)].to); }
  void visit_arcs(const node_type& node, ArcVisitor<arc_type>& visitor) {
    ++listings[static_cast<size_t>(node.id)];
    for (int32_t arc : out_[static_cast<size_t>(node.id)]) visitor.visit(arc_type(arc));
  }
  AverageProba final_weight(const node_type& node) const { return finals_[static_cast<size_t>(node.id)]; }
  AverageProba arc_weight(const arc_type& arc) const { return arcs_[static_cast<size_t>(arc.id)].weight; }
  DecisionGraphLabelPointer arc_label(const arc_type& arc) const {
    return DecisionGraphLabelPointer(&edges_[static_cast<size_t>(arc.id)], &result_);
  }
  std::string arc_text(const arc_type& arc) const { return "arc " + std::to_string(arc.id); }
  std::string final_weight_text(const node_type& node) const { return std::string(); }
  std::string node_text(const node_type& node) const { return std::string(); }

  int32_t nb_nodes() const { return static_cast<int32_t>(finals_.size()); }
  const std::vector<int32_t>& out_arcs(int32_t node) const { return out_[static_cast<size_t>(node)]; }
  int32_t arc_target(int32_t arc) const { return arcs_[static_cast<size_t>(arc)].to; }

  std::vector<int> listings;  // visit_arcs calls per node
  int resets = 0;

 private:
  struct Arc {
    int32_t to;
    AverageProba weight;
  };
  BasicOCRResult result_;
  std::deque<DecisionGraphEdge> edges_;  // stable addresses for the labels
  std::vector<Arc> arcs_;
  std::vector<AverageProba> finals_;
  std::vector<std::vector<int32_t>> out_;
};

using TableWFST = VirtualExplicitWFST<TableGraph>;

}  // namespace ocr::testing

#endif  // TESTS_DECISION_WFST_TABLE_GRAPH_H_
