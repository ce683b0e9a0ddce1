// The two weighted-transducer interfaces of the decision search,
// ocr::ExplicitWFST and ocr::ImplicitWFST, and the contract that every graph,
// model and algorithm of the search is written against.
//
// States and arcs
//  - A state (node) or an arc crosses both interfaces as a pooled identifier,
//    NodeID = common::RefCountedID<WFSTNode> or ArcID = RefCountedID<WFSTArc>
//    (foundation/core/ref_counted_pool.h), never as a pointer. Each handed-out
//    identifier is a fresh pool record holding one reference: asking twice
//    for the same state gives two records whose identifiers compare equal
//    and hash alike. Maps and sets keyed by identifiers therefore meet equal
//    states as one key; nothing else merges them.
//  - An identifier is only meaningful to the transducer that made it, and it
//    must be gone before that transducer (its pools) is destroyed.
//  - The graphs of the search are acyclic: every arc advances along the
//    line, so post-order walks and A* need no cycle handling.
//
// Operations (both interfaces, in this order)
//  - reset(): drops what the transducer caches between two searches (called
//    once at the start of every search); pools are left alone.
//  - initial_node(), target_node(arc).
//  - visit_arcs: explicit (node, visitor) lists every out arc of the node;
//    implicit (label, node, visitor) lists the arcs of the node that read the
//    label. Every arc is visited, in the transducer's own order, with no
//    early stop; an arc identifier that the visitor does not copy is freed
//    when its visit returns.
//  - final_weight(node): the weight of ending a path there ({1.0, 0} allowed,
//    {0.0, 1000000} forbidden); arc_weight(arc); arc_label(arc).
//  - arc_text, final_weight_text, node_text: one-line texts for the dumps, the
//    empty string where there is nothing to say.
//
// Weights: explicit transducers carry ocr::AverageProba, implicit ones (the
// language models) ocr::DecisionGraphWeight, converted to AverageProba
// ({p, n, n}) where they meet. What the algorithms use of a weight, with the
// laws stated in full in decision/weights/decision_weight.h:
//  - the default weight {0, 0, 0}, the cost of the empty path;
//  - fuse(below, model): one composition level; 0.5 is neutral, and a model
//    that speaks for more pixels never lifts the probability;
//  - combine(path, step): one more arc, final weight or distance; symmetric,
//    pixel counts add up, and a step of fewer than 5 pixels lifts the mean
//    (results above 1 occur and keep their rank);
//  - is_better(a, b): strict, greater probability first, then more real
//    pixels; everything searched is a maximum under it.
// Labels are ocr::DecisionGraphLabelPointer everywhere: every model of a
// chain of compositions reads the same decision-graph candidate.
//
// The concrete graphs and models below the interfaces do not know
// identifiers: they offer plain values, wrapped by the adapters of
// wfst_adapters.h, which hold the pools. Laziness lives in one place, the
// composed graph of composition.h: nothing in the search is built before it
// is asked for, and nothing is cached.
#ifndef DECISION_WFST_WFST_H_
#define DECISION_WFST_WFST_H_

#include <string>

#include "decision/graph/arc_visitor.h"
#include "decision/graph/decision_graph.h"
#include "decision/weights/decision_weight.h"
#include "foundation/core/ref_counted_pool.h"

namespace ocr {

// Tags of node and arc identifiers; they hold nothing.
struct WFSTNode {};
struct WFSTArc {};

using NodeID = common::RefCountedID<WFSTNode>;
using ArcID = common::RefCountedID<WFSTArc>;

template <class W, class L>
class ExplicitWFST {
 public:
  using Weight = W;
  using Label = L;

  virtual ~ExplicitWFST() = default;
  virtual void reset() = 0;
  virtual NodeID initial_node() = 0;
  virtual NodeID target_node(const ArcID& arc) = 0;
  virtual void visit_arcs(const NodeID& node, ArcVisitor<ArcID>& visitor) = 0;
  virtual W final_weight(const NodeID& node) = 0;
  virtual W arc_weight(const ArcID& arc) = 0;
  virtual L arc_label(const ArcID& arc) = 0;
  virtual std::string arc_text(const ArcID& arc) = 0;
  virtual std::string final_weight_text(const NodeID& node) = 0;
  virtual std::string node_text(const NodeID& node) = 0;
};

template <class W, class L>
class ImplicitWFST {
 public:
  using Weight = W;
  using Label = L;

  virtual ~ImplicitWFST() = default;
  virtual void reset() = 0;
  virtual NodeID initial_node() = 0;
  virtual NodeID target_node(const ArcID& arc) = 0;
  virtual void visit_arcs(const L& label, const NodeID& node, ArcVisitor<ArcID>& visitor) = 0;
  virtual W final_weight(const NodeID& node) = 0;
  virtual W arc_weight(const ArcID& arc) = 0;
  virtual L arc_label(const ArcID& arc) = 0;
  virtual std::string arc_text(const ArcID& arc) = 0;
  virtual std::string final_weight_text(const NodeID& node) = 0;
  virtual std::string node_text(const NodeID& node) = 0;
};

// The two instances of the search.
using ExplicitGraph = ExplicitWFST<AverageProba, DecisionGraphLabelPointer>;
using ModelWFST = ImplicitWFST<DecisionGraphWeight, DecisionGraphLabelPointer>;

}  // namespace ocr

#endif  // DECISION_WFST_WFST_H_
