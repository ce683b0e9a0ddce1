// ocr_asian::BoundingBoxTree: the cluster tree of the line level inside one
// zone.
//
// Method. The distance of two clusters is the weighted horizontal plus
// vertical gap between their bounding boxes, never below the distance at
// which either was itself made, so merge distances grow towards the root.
// A merged node's moment box is a representative box: of the two children's
// boxes and their union, the one whose centre lies nearest (weighted) to the
// pixel-weighted mean centre, the union's deviation counted at half weight.
// A child that does not lie mostly within it gets the keep mark: it stands
// apart from the cluster it was merged into.
#ifndef SEGMENTATION_TREES_BOUNDING_BOX_TREE_H_
#define SEGMENTATION_TREES_BOUNDING_BOX_TREE_H_

#include <cstdint>

#include "foundation/core/box.h"
#include "foundation/image/image.h"
#include "segmentation/trees/cluster_tree.h"
#include "segmentation/trees/directed_distance.h"

namespace ocr_asian {

class BoundingBoxTree : public ClusterTree<BoundingBoxTreeNode>,
                        public common::DirectedDistance<common::ID<BoundingBoxTreeNode>> {
 public:
  BoundingBoxTree() = default;
  BoundingBoxTree(const BoundingBoxTree&) = default;
  BoundingBoxTree& operator=(const BoundingBoxTree&) = default;
  ~BoundingBoxTree() = default;

  NodeId add_leaf(int32_t atom_id, const Box& atom_box, const common::Image& atom_image);
  // A top-level node over two distinct top-level nodes; marks the children
  // that stand apart from its representative box.
  NodeId merge(const NodeId& first, const NodeId& second);

  bool accept_candidate(const NodeId&, const NodeId&) const override { return true; }
  bool use_upper_bound(const NodeId&, const Box&) const override { return true; }
  bool explore_box(const NodeId&, const Box&) const override { return true; }
  double distance(const NodeId& a, const NodeId& b) const override;
  double distance_to_box(const NodeId& query, const Box& box) const override;
  double upper_distance_to_box(const NodeId& query, const Box& box) const override;
  // The gaps do not grow with the clusters' pixels: no bound beyond
  // distance_to_box.
  double distance_to_clusters_within(const NodeId&, const Box&, int32_t) const { return 0.0; }

  Box representative_box(const NodeId& a, const NodeId& b) const;

  double horizontal_weight() const { return horizontal_weight_; }
  double vertical_weight() const { return vertical_weight_; }
  double union_box_weight() const { return union_box_weight_; }
  // The weight of the union's deviation in the representative box.
  void set_union_box_weight(double weight) { union_box_weight_ = weight; }

 private:
  double weighted_gap(const Box& a, const Box& b) const;
  // d raised to the node's merge distance when it is not a leaf.
  double at_least_merge_distance(double d, const BoundingBoxTreeNode& n) const;

  double horizontal_weight_ = 1.0;
  double vertical_weight_ = 1.0;
  double union_box_weight_ = 0.5;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_TREES_BOUNDING_BOX_TREE_H_
