// ocr::ArcVisitor: the one-operation visitor through which every graph of
// the decision search hands out the arcs that leave a node.
//
// A graph calls visit once per arc, in its own arc order, and never stops
// early; a visitor that wants fewer arcs ignores the rest. Visitors are
// never destroyed through this interface, so its destructor is protected
// and not virtual.
#ifndef DECISION_GRAPH_ARC_VISITOR_H_
#define DECISION_GRAPH_ARC_VISITOR_H_

namespace ocr {

template <class Arc>
class ArcVisitor {
 public:
  virtual void visit(const Arc& arc) = 0;

 protected:
  ArcVisitor() = default;
  ArcVisitor(const ArcVisitor&) = default;
  ArcVisitor& operator=(const ArcVisitor&) = default;
  ~ArcVisitor() = default;
};

}  // namespace ocr

#endif  // DECISION_GRAPH_ARC_VISITOR_H_
