// Adapters from plain graphs and models to the transducer interfaces of
// wfst.h: ocr::VirtualExplicitWFST (and its FromSharedPtr form, which also
// owns the graph), ocr::VirtualImplicitWFST, the pooling visitor between
// them and the wrapped object, ocr::OriginalGraphVisitor, and the two thin
// wrappers that hand DecisionGraphWeight on as AverageProba,
// ocr::SmallestErrorExplicitWFST (over the decision graph) and
// ocr::SmallestErrorImplicitWFST (over a language model).
//
// What an adapter needs of the object it wraps
//  - Explicit graph G: types node_type and arc_type (default-constructible,
//    copyable values with a hash() member or std::hash, and operator==), and
//    reset(), initial_node(), target_node(arc),
//    visit_arcs(node, ArcVisitor<arc_type>&), final_weight(node) and
//    arc_weight(arc) as AverageProba, arc_label(arc), arc_text(arc),
//    final_weight_text(node), node_text(node).
//  - Model M: node_type and arc_type as above, initial_node(),
//    target_node(arc), visit_arcs(label, node, ArcVisitor<arc_type>&),
//    arc_weight(arc) as DecisionGraphWeight and arc_text(arc). Optional, with
//    the defaults every model without them has: reset() (nothing),
//    final_weight(node) ({1.0, 0}), arc_label(arc) (the arc's `label`),
//    final_weight_text(node) and node_text(node) (empty).
//
// An adapter stores every value the wrapped object yields in one of its two
// reference-counted pools and hands out the identifier; reading an
// identifier reads its record. The wrapped object is called directly; only
// the interfaces and the visitors are virtual.
#ifndef DECISION_WFST_WFST_ADAPTERS_H_
#define DECISION_WFST_WFST_ADAPTERS_H_

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "decision/graph/decision_graph.h"
#include "decision/wfst/wfst.h"
#include "foundation/core/id.h"
#include "foundation/core/ref_counted_pool.h"

namespace ocr {

// Between a wrapped object and the caller of visit_arcs: pools each arc the
// object reports and hands the identifier on. Lives for one visit_arcs call.
template <class G, class V>
class OriginalGraphVisitor : public ArcVisitor<typename G::arc_type> {
 public:
  // Neither pointer is owned.
  OriginalGraphVisitor(ArcVisitor<ArcID>* visitor, V* adapter) : visitor_(visitor), adapter_(adapter) {}

  void visit(const typename G::arc_type& arc) override {
    const ArcID id = adapter_->store_arc(arc);
    visitor_->visit(id);
  }

 private:
  ArcVisitor<ArcID>* visitor_;
  V* adapter_;
};

template <class G>
class VirtualExplicitWFST : public ExplicitGraph {
 public:
  using Node = typename G::node_type;
  using Arc = typename G::arc_type;

  // Not owned: the graph outlives the adapter.
  explicit VirtualExplicitWFST(G* graph) : graph_(graph) {}
  VirtualExplicitWFST(const VirtualExplicitWFST&) = delete;
  VirtualExplicitWFST& operator=(const VirtualExplicitWFST&) = delete;

  void reset() override { graph_->reset(); }
  NodeID initial_node() override { return store_node(graph_->initial_node()); }
  NodeID target_node(const ArcID& arc) override { return store_node(graph_->target_node(arcs_.get(arc.id))); }
  void visit_arcs(const NodeID& node, ArcVisitor<ArcID>& visitor) override {
    // A copy: the visitor may store nodes while the graph still reads this
    // one, and a growing pool moves its records.
    const Node value = nodes_.get(node.id);
    OriginalGraphVisitor<G, VirtualExplicitWFST> pooling(&visitor, this);
    graph_->visit_arcs(value, pooling);
  }
  AverageProba final_weight(const NodeID& node) override { return graph_->final_weight(nodes_.get(node.id)); }
  AverageProba arc_weight(const ArcID& arc) override { return graph_->arc_weight(arcs_.get(arc.id)); }
  DecisionGraphLabelPointer arc_label(const ArcID& arc) override { return graph_->arc_label(arcs_.get(arc.id)); }
  std::string arc_text(const ArcID& arc) override { return graph_->arc_text(arcs_.get(arc.id)); }
  std::string final_weight_text(const NodeID& node) override {
    return graph_->final_weight_text(nodes_.get(node.id));
  }
  std::string node_text(const NodeID& node) override { return graph_->node_text(nodes_.get(node.id)); }

  // The way down from a composed graph to the graph below it.
  G* wrapped_graph() const { return graph_; }
  const Node& wrapped_node(const NodeID& node) const { return nodes_.get(node.id); }
  const Arc& wrapped_arc(const ArcID& arc) const { return arcs_.get(arc.id); }

  NodeID store_node(Node value) { return nodes_.template add<WFSTNode>(std::move(value)); }
  ArcID store_arc(Arc value) { return arcs_.template add<WFSTArc>(std::move(value)); }
  const common::RefCountedPool<Node>& node_pool() const { return nodes_; }
  const common::RefCountedPool<Arc>& arc_pool() const { return arcs_; }

 private:
  G* graph_;
  // Declared in this order so that the arc pool goes first.
  common::RefCountedPool<Node> nodes_;
  common::RefCountedPool<Arc> arcs_;
};

namespace internal {

// A base of the owning adapters, so that the owner outlives the pools: the
// records are released (and with them their references into the pools of
// the levels below) while the graph, which holds those levels, still lives.
template <class G>
struct SharedGraphHolder {
  std::shared_ptr<G> shared_graph_;
};

template <class G>
G* checked_graph(const std::shared_ptr<G>& graph) {
  if (graph == nullptr) throw std::invalid_argument("a transducer adapter needs a graph");
  return graph.get();
}

}  // namespace internal

template <class G>
class VirtualExplicitWFSTFromSharedPtr : private internal::SharedGraphHolder<G>, public VirtualExplicitWFST<G> {
 public:
  explicit VirtualExplicitWFSTFromSharedPtr(std::shared_ptr<G> graph)
      : internal::SharedGraphHolder<G>{std::move(graph)},
        VirtualExplicitWFST<G>(internal::checked_graph(this->shared_graph_)) {}
};

template <class M>
class VirtualImplicitWFST : public ModelWFST {
 public:
  using Node = typename M::node_type;
  using Arc = typename M::arc_type;

  // Not owned: the model outlives the adapter.
  explicit VirtualImplicitWFST(M* model) : model_(model) {
    if (model == nullptr) throw std::invalid_argument("a language-model adapter needs a model");
  }
  VirtualImplicitWFST(const VirtualImplicitWFST&) = delete;
  VirtualImplicitWFST& operator=(const VirtualImplicitWFST&) = delete;

  void reset() override {
    if constexpr (requires { model_->reset(); }) model_->reset();
  }
  NodeID initial_node() override { return nodes_.template add<WFSTNode>(model_->initial_node()); }
  NodeID target_node(const ArcID& arc) override {
    return nodes_.template add<WFSTNode>(model_->target_node(arcs_.get(arc.id)));
  }
  void visit_arcs(const DecisionGraphLabelPointer& label, const NodeID& node, ArcVisitor<ArcID>& visitor) override {
    const Node value = nodes_.get(node.id);  // see VirtualExplicitWFST::visit_arcs
    OriginalGraphVisitor<M, VirtualImplicitWFST> pooling(&visitor, this);
    model_->visit_arcs(DecisionGraphLabelPointer(label), value, pooling);
  }
  DecisionGraphWeight final_weight(const NodeID& node) override {
    if constexpr (requires(const Node& n) { model_->final_weight(n); }) {
      return model_->final_weight(nodes_.get(node.id));
    } else {
      return kEndAllowed;
    }
  }
  DecisionGraphWeight arc_weight(const ArcID& arc) override { return model_->arc_weight(arcs_.get(arc.id)); }
  DecisionGraphLabelPointer arc_label(const ArcID& arc) override {
    if constexpr (requires(const Arc& a) { model_->arc_label(a); }) {
      return model_->arc_label(arcs_.get(arc.id));
    } else {
      return arcs_.get(arc.id).label;
    }
  }
  std::string arc_text(const ArcID& arc) override { return model_->arc_text(arcs_.get(arc.id)); }
  std::string final_weight_text(const NodeID& node) override {
    if constexpr (requires(const Node& n) { model_->final_weight_text(n); }) {
      return model_->final_weight_text(nodes_.get(node.id));
    } else {
      return std::string();
    }
  }
  std::string node_text(const NodeID& node) override {
    if constexpr (requires(const Node& n) { model_->node_text(n); }) {
      return model_->node_text(nodes_.get(node.id));
    } else {
      return std::string();
    }
  }

  ArcID store_arc(Arc value) { return arcs_.template add<WFSTArc>(std::move(value)); }
  const common::RefCountedPool<Node>& node_pool() const { return nodes_; }
  const common::RefCountedPool<Arc>& arc_pool() const { return arcs_; }

 private:
  M* model_;
  common::RefCountedPool<Node> nodes_;
  common::RefCountedPool<Arc> arcs_;
};

// The decision graph as a plain explicit graph over its node and edge
// indices, weights converted to AverageProba.
template <class G = DecisionGraph>
class SmallestErrorExplicitWFST {
 public:
  using node_type = common::ID<DecisionGraphNode>;
  using arc_type = common::ID<DecisionGraphEdge>;

  explicit SmallestErrorExplicitWFST(std::shared_ptr<const G> graph) : graph_(std::move(graph)) {
    if (graph_ == nullptr) throw std::invalid_argument("a decision-graph transducer needs a decision graph");
  }

  void reset() {}
  node_type initial_node() const { return node_type(graph_->initial_node()); }
  node_type target_node(const arc_type& arc) const { return node_type(graph_->target(arc.id)); }
  void visit_arcs(const node_type& node, ArcVisitor<arc_type>& visitor) const { graph_->visit_arcs(node.id, visitor); }
  AverageProba final_weight(const node_type& node) const { return AverageProba(graph_->final_weight(node.id)); }
  AverageProba arc_weight(const arc_type& arc) const { return AverageProba(graph_->arc_weight(arc.id)); }
  DecisionGraphLabelPointer arc_label(const arc_type& arc) const { return graph_->arc_label(arc.id); }
  std::string arc_text(const arc_type& arc) const { return graph_->arc_text(arc.id); }
  std::string final_weight_text(const node_type& node) const { return graph_->final_weight_text(node.id); }
  std::string node_text(const node_type& node) const { return std::string(); }

  const G& graph() const { return *graph_; }

 private:
  std::shared_ptr<const G> graph_;
};

// A language model's implicit operations, weights converted to
// AverageProba; the model operand of a composition.
template <class M = ModelWFST>
class SmallestErrorImplicitWFST {
 public:
  explicit SmallestErrorImplicitWFST(std::shared_ptr<M> model) : model_(std::move(model)) {
    if (model_ == nullptr) throw std::invalid_argument("a composition needs a language model");
  }

  void reset() { model_->reset(); }
  NodeID initial_node() { return model_->initial_node(); }
  NodeID target_node(const ArcID& arc) { return model_->target_node(arc); }
  void visit_arcs(const DecisionGraphLabelPointer& label, const NodeID& node, ArcVisitor<ArcID>& visitor) {
    model_->visit_arcs(label, node, visitor);
  }
  AverageProba final_weight(const NodeID& node) { return AverageProba(model_->final_weight(node)); }
  AverageProba arc_weight(const ArcID& arc) { return AverageProba(model_->arc_weight(arc)); }
  DecisionGraphLabelPointer arc_label(const ArcID& arc) { return model_->arc_label(arc); }
  std::string arc_text(const ArcID& arc) { return model_->arc_text(arc); }
  std::string final_weight_text(const NodeID& node) { return model_->final_weight_text(node); }
  std::string node_text(const NodeID& node) { return model_->node_text(node); }

  M& model() const { return *model_; }

 private:
  std::shared_ptr<M> model_;
};

using DecisionGraphWFST = SmallestErrorExplicitWFST<DecisionGraph>;
// The level-0 transducer of a decision.
using DecisionGraphAdapter = VirtualExplicitWFST<DecisionGraphWFST>;

// The decision graph as the level-0 transducer, owning its wrapper.
inline std::shared_ptr<ExplicitGraph> make_decision_graph_wfst(std::shared_ptr<const DecisionGraph> graph) {
  return std::make_shared<VirtualExplicitWFSTFromSharedPtr<DecisionGraphWFST>>(
      std::make_shared<DecisionGraphWFST>(std::move(graph)));
}

}  // namespace ocr

#endif  // DECISION_WFST_WFST_ADAPTERS_H_
