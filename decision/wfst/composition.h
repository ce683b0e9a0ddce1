// Lazy composition of an explicit transducer with a language model:
// ocr::ComposedGraphFromSharedPtr, its node and arc values ocr::ComposedNode
// and ocr::ComposedArc, and the two visitors that pair the arcs.
//
// The method: a composed node is a pair (node e of the explicit operand E,
// state i of the model). Its arcs are the pairs (x, y) of an arc x leaving e
// and a model arc y leaving i that reads x's label; nothing advances on one
// side only, so an explicit arc the model does not read from i has no
// composed counterpart. Arcs come out grouped by explicit arc in E's order,
// and for one explicit arc in the model's order. Weights are
// fuse(E's weight, the model's weight): each level fuses what lies below
// with its own model, the explicit operand first. The label of a composed arc
// is the model arc's label, which every model copies from the label it was
// given, so every level reads the same decision-graph candidate.
//
// This is the one place where the search is lazy: nothing is composed ahead
// of time, every node and arc is made when asked for and stored by the
// composed adapter (wfst_adapters.h) in its pools, and nothing is cached:
// asking twice for the arcs of a node asks the operand and the model twice.
#ifndef DECISION_WFST_COMPOSITION_H_
#define DECISION_WFST_COMPOSITION_H_

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "decision/wfst/wfst.h"
#include "decision/wfst/wfst_adapters.h"

namespace ocr {

// A node of a composition; each half holds one reference.
struct ComposedNode {
  NodeID explicit_half;
  NodeID implicit_half;

  uint64_t hash() const { return 33 * explicit_half.hash() + implicit_half.hash(); }
  friend bool operator==(const ComposedNode&, const ComposedNode&) = default;
};

// An arc of a composition; each half holds one reference.
struct ComposedArc {
  ArcID explicit_half;
  ArcID implicit_half;

  uint64_t hash() const { return 33 * explicit_half.hash() + implicit_half.hash(); }
  friend bool operator==(const ComposedArc&, const ComposedArc&) = default;
};

// For each arc y of the model reading the explicit arc's label: hands the
// pair (x, y) to the caller.
template <class E, class I>
class ImplicitArcVisitor : public ArcVisitor<ArcID> {
 public:
  ImplicitArcVisitor(const ArcID& explicit_arc, ArcVisitor<ComposedArc>& visitor)
      : explicit_arc_(explicit_arc), visitor_(visitor) {}

  void visit(const ArcID& arc) override { visitor_.visit(ComposedArc{explicit_arc_, arc}); }

 private:
  const ArcID& explicit_arc_;
  ArcVisitor<ComposedArc>& visitor_;
};

// For each arc x of the explicit operand: asks the model for the arcs that
// leave the implicit half and read x's label.
template <class E, class I>
class ExplicitArcVisitor : public ArcVisitor<ArcID> {
 public:
  ExplicitArcVisitor(E* explicit_graph, I* implicit_graph, NodeID implicit_node, ArcVisitor<ComposedArc>& visitor)
      : explicit_(explicit_graph), implicit_(implicit_graph), implicit_node_(std::move(implicit_node)),
        visitor_(visitor) {}

  void visit(const ArcID& arc) override {
    const DecisionGraphLabelPointer label = explicit_->arc_label(arc);
    ImplicitArcVisitor<E, I> pairing(arc, visitor_);
    implicit_->visit_arcs(label, implicit_node_, pairing);
  }

 private:
  E* explicit_;
  I* implicit_;
  NodeID implicit_node_;
  ArcVisitor<ComposedArc>& visitor_;
};

template <class E, class I>
class ComposedGraphFromSharedPtr {
 public:
  using node_type = ComposedNode;
  using arc_type = ComposedArc;

  ComposedGraphFromSharedPtr(std::shared_ptr<E> explicit_graph, std::shared_ptr<I> implicit_graph)
      : explicit_(explicit_graph.get()), implicit_(implicit_graph.get()),
        explicit_owner_(std::move(explicit_graph)), implicit_owner_(std::move(implicit_graph)) {
    if (explicit_ == nullptr || implicit_ == nullptr) {
      throw std::invalid_argument("a composition needs an explicit graph and a language model");
    }
  }

  void reset() {
    explicit_->reset();
    implicit_->reset();
  }
  // The model's half first, then the graph's.
  ComposedNode initial_node() {
    NodeID implicit_half = implicit_->initial_node();
    NodeID explicit_half = explicit_->initial_node();
    return ComposedNode{std::move(explicit_half), std::move(implicit_half)};
  }
  ComposedNode target_node(const ComposedArc& arc) {
    NodeID implicit_half = implicit_->target_node(arc.implicit_half);
    NodeID explicit_half = explicit_->target_node(arc.explicit_half);
    return ComposedNode{std::move(explicit_half), std::move(implicit_half)};
  }
  void visit_arcs(const ComposedNode& node, ArcVisitor<ComposedArc>& visitor) {
    ExplicitArcVisitor<E, I> expanding(explicit_, implicit_, node.implicit_half, visitor);
    explicit_->visit_arcs(node.explicit_half, expanding);
  }
  AverageProba final_weight(const ComposedNode& node) {
    const AverageProba below = explicit_->final_weight(node.explicit_half);
    return fuse(below, implicit_->final_weight(node.implicit_half));
  }
  AverageProba arc_weight(const ComposedArc& arc) {
    const AverageProba below = explicit_->arc_weight(arc.explicit_half);
    return fuse(below, implicit_->arc_weight(arc.implicit_half));
  }
  DecisionGraphLabelPointer arc_label(const ComposedArc& arc) { return implicit_->arc_label(arc.implicit_half); }
  std::string arc_text(const ComposedArc& arc) {
    return explicit_->arc_text(arc.explicit_half) + "\n" + implicit_->arc_text(arc.implicit_half);
  }
  std::string final_weight_text(const ComposedNode& node) {
    return explicit_->final_weight_text(node.explicit_half) + "\n" + implicit_->final_weight_text(node.implicit_half);
  }
  std::string node_text(const ComposedNode& node) {
    return explicit_->node_text(node.explicit_half) + "\n" + implicit_->node_text(node.implicit_half);
  }

  E* explicit_graph() const { return explicit_; }
  I* implicit_graph() const { return implicit_; }

 private:
  // Every operation works through the plain pointers; the owners only keep
  // the operands alive.
  E* explicit_;
  I* implicit_;
  std::shared_ptr<E> explicit_owner_;
  std::shared_ptr<I> implicit_owner_;
};

using ModelOperand = SmallestErrorImplicitWFST<ModelWFST>;
using ComposedDecisionGraph = ComposedGraphFromSharedPtr<ExplicitGraph, ModelOperand>;
// The transducer of a composition level.
using ComposedAdapter = VirtualExplicitWFST<ComposedDecisionGraph>;

// One more composition level: `below` composed with `model`, owning both.
inline std::shared_ptr<ExplicitGraph> compose(std::shared_ptr<ExplicitGraph> below, std::shared_ptr<ModelWFST> model) {
  auto operand = std::make_shared<ModelOperand>(std::move(model));
  return std::make_shared<VirtualExplicitWFSTFromSharedPtr<ComposedDecisionGraph>>(
      std::make_shared<ComposedDecisionGraph>(std::move(below), std::move(operand)));
}

}  // namespace ocr

#endif  // DECISION_WFST_COMPOSITION_H_
