// The nodes of the segmentation's cluster trees and what both trees share:
// the node pool, the readers, the keep mark and node removal.
//
// A cluster tree is a forest built bottom-up by agglomerative clustering:
// every atom becomes a top-level leaf, and each merge makes a new top-level
// node over two top-level nodes, which stop being top-level. Nodes live in a
// common::Pool and are addressed by its identifiers (common::ID over the
// node type); a node is a leaf when it has no first child.
//
// Conventions:
//   1. Identifiers passed in are trusted to name nodes in use (the pool still
//      refuses one outside it, with a std::string).
//   2. remove_node frees an identifier; the next node added takes it.
//   3. A reference to a node dies at the next add (the pool may grow): keep
//      identifiers, not references, across add_leaf and merge.
//   4. Every walk over the nodes is a loop in increasing identifier order.
#ifndef SEGMENTATION_TREES_CLUSTER_TREE_H_
#define SEGMENTATION_TREES_CLUSTER_TREE_H_

#include <cstdint>
#include <utility>

#include "foundation/core/box.h"
#include "foundation/core/id.h"
#include "foundation/core/pool.h"
#include "segmentation/trees/box_geometry.h"

namespace ocr_asian {

// The layout both trees' nodes share.
struct ClusterNode {
  uint8_t top_level_ = 0;   // 1 while the node has no parent
  uint8_t keep_mark_ = 0;   // read by the segmentor and the clean-up passes
  double merge_distance_ = 0.0;  // distance of the two children at the merge
  int32_t nb_pixels_ = 0;   // black pixels of the cluster
  Box bounding_box_;        // union of the member atoms' boxes
  Box moment_box_;          // the box that stands for the cluster
  int32_t first_child_ = -1;
  int32_t second_child_ = -1;
  int32_t value_ = -1;      // the atom's identifier, for a leaf
  uint8_t apart_mark_ = 0;  // set and read by the zone-merge tests and scoring
};

struct DensityTreeNode : ClusterNode {};
struct BoundingBoxTreeNode : ClusterNode {};

template <class Node>
class ClusterTree {
 public:
  using NodeId = common::ID<Node>;
  using NodePool = common::Pool<Node>;

  bool is_top_level(const NodeId& id) const { return node(id).top_level_ != 0; }
  bool keep_mark(const NodeId& id) const { return node(id).keep_mark_ != 0; }
  void set_keep_mark(const NodeId& id) { node(id).keep_mark_ = 1; }
  bool apart_mark(const NodeId& id) const { return node(id).apart_mark_ != 0; }
  void set_apart_mark(const NodeId& id, bool mark) { node(id).apart_mark_ = mark ? 1 : 0; }
  int32_t value(const NodeId& id) const { return node(id).value_; }
  NodeId first_child(const NodeId& id) const { return NodeId(node(id).first_child_); }
  NodeId second_child(const NodeId& id) const { return NodeId(node(id).second_child_); }
  bool is_leaf(const NodeId& id) const { return node(id).first_child_ < 0; }
  int32_t nb_pixels(const NodeId& id) const { return node(id).nb_pixels_; }
  double merge_distance(const NodeId& id) const { return node(id).merge_distance_; }
  const Box& bounding_box(const NodeId& id) const { return node(id).bounding_box_; }
  const Box& moment_box(const NodeId& id) const { return node(id).moment_box_; }
  // Pixels over the area of the bounding box.
  double density(const NodeId& id) const {
    const Node& n = node(id);
    return static_cast<double>(n.nb_pixels_) / box_area(n.bounding_box_);
  }

  // Deletes a node; its children become top-level again.
  void remove_node(const NodeId& id) {
    const Node& n = node(id);
    if (n.first_child_ >= 0) {
      nodes_[n.first_child_].top_level_ = 1;
      nodes_[n.second_child_].top_level_ = 1;
    }
    // The next add() takes this identifier.
    nodes_.remove(id.get());
  }

  // Calls visit(id) for every node in use, in increasing identifier order.
  template <class Visit>
  void for_each_node(Visit&& visit) const {
    const auto& elements = nodes_.elements();
    for (size_t i = 0; i < elements.size(); ++i) {
      if (elements[i].second) visit(NodeId(static_cast<int32_t>(i)));
    }
  }

  Node& node(const NodeId& id) { return nodes_[id.get()]; }
  const Node& node(const NodeId& id) const { return nodes_[id.get()]; }
  NodePool& nodes() { return nodes_; }
  const NodePool& nodes() const { return nodes_; }

 protected:
  ClusterTree() = default;
  ~ClusterTree() = default;

  NodeId add_node(const Node& n) { return NodeId(nodes_.add(n)); }

  // A top-level leaf of one atom: both boxes are the atom's box.
  static Node leaf_node(int32_t atom_id, const Box& box, int32_t nb_pixels) {
    Node n;
    n.top_level_ = 1;
    n.nb_pixels_ = nb_pixels;
    n.bounding_box_ = box;
    n.moment_box_ = box;
    n.value_ = atom_id;
    return n;
  }

  NodePool nodes_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_TREES_CLUSTER_TREE_H_
