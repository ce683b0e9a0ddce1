// BoundingBoxTree: leaves, the merge with its representative box and keep
// marks, and the gap distance and its two bounds.
#include "segmentation/trees/bounding_box_tree.h"

#include <algorithm>
#include <cmath>

#include "foundation/image/image_algorithms.h"

namespace ocr_asian {

namespace {

// Builds clusters from atoms and measures how far apart they are. A leaf starts with its atom's
// box and ink count, and each merge combines two nodes' boxes and counts, then uses the counts to
// choose the box that stands for the pair. Distances start from the weighted gap between bounding
// boxes and are raised to the merge distances of the nodes involved, so a parent is never recorded
// as closer than its children.
constexpr double kMostlyWithinTolerance = 0.1;

}  // namespace

BoundingBoxTree::NodeId BoundingBoxTree::add_leaf(int32_t atom_id, const Box& atom_box,
                                                  const common::Image& atom_image) {
  return add_node(leaf_node(atom_id, atom_box, common::count_black_pixels(atom_image)));
}

BoundingBoxTree::NodeId BoundingBoxTree::merge(const NodeId& first, const NodeId& second) {
  BoundingBoxTreeNode& a = node(first);
  BoundingBoxTreeNode& b = node(second);
  a.top_level_ = 0;
  b.top_level_ = 0;
  const Box representative = representative_box(first, second);

  BoundingBoxTreeNode made;
  made.top_level_ = 1;
  made.bounding_box_ = box_union(a.bounding_box_, b.bounding_box_);
  // Only reads happen between fetching a and b and the final add, so both references still hold
  // here.
  made.merge_distance_ = distance(first, second);
  made.nb_pixels_ = a.nb_pixels_ + b.nb_pixels_;
  // The representative is the outer box and the child the inner one. If the union was chosen, a
  // child with positive area is fully covered and stays unmarked; if one child's box was chosen,
  // the other is marked unless that box covers nearly all of it.
  if (!box_mostly_within(representative, a.bounding_box_, kMostlyWithinTolerance)) a.keep_mark_ = 1;
  if (!box_mostly_within(representative, b.bounding_box_, kMostlyWithinTolerance)) b.keep_mark_ = 1;
  made.moment_box_ = representative;
  made.first_child_ = first.get();
  made.second_child_ = second.get();
  made.value_ = -1;
  // a and b are not used past this point: the add may move the pool.
  return add_node(made);
}

Box BoundingBoxTree::representative_box(const NodeId& a, const NodeId& b) const {
  const BoundingBoxTreeNode& na = node(a);
  const BoundingBoxTreeNode& nb = node(b);
  const Box& ba = na.bounding_box_;
  const Box& bb = nb.bounding_box_;
  const Box u = box_union(ba, bb);
  const double total = static_cast<double>(na.nb_pixels_) + nb.nb_pixels_;
  // Take equal y ranges, a at x 0 to 10 with 30 pixels and b at x 20 to 30 with 10. The mean is
  // (30*5 + 10*25) / 40 = 10, so the costs are 5 for a, 15 for b and 5 * 0.5 = 2.5 for the union,
  // which wins.
  const double mx = (na.nb_pixels_ * centre_x(ba) + nb.nb_pixels_ * centre_x(bb)) / total;
  const double my = (na.nb_pixels_ * centre_y(ba) + nb.nb_pixels_ * centre_y(bb)) / total;
  auto deviation = [&](const Box& box) {
    return std::abs(centre_x(box) - mx) * horizontal_weight_ + std::abs(centre_y(box) - my) * vertical_weight_;
  };
  const double cost_a = deviation(ba);
  const double cost_b = deviation(bb);
  const double cost_u = deviation(u) * union_box_weight_;
  // Ties go to a first, then to b; the union must be strictly cheaper than both.
  if (cost_u >= cost_a && cost_b >= cost_a) return ba;
  if (cost_a >= cost_b && cost_u >= cost_b) return bb;
  return u;
}

double BoundingBoxTree::weighted_gap(const Box& a, const Box& b) const {
  // For proper boxes at most one difference is positive, and overlapping or touching ranges give
  // 0.
  const double gx = std::max({0.0, b.x_min - a.x_max, a.x_min - b.x_max});
  const double gy = std::max({0.0, b.y_min - a.y_max, a.y_min - b.y_max});
  return gx * horizontal_weight_ + gy * vertical_weight_;
}

double BoundingBoxTree::at_least_merge_distance(double d, const BoundingBoxTreeNode& n) const {
  return n.first_child_ >= 0 ? std::max(d, n.merge_distance_) : d;
}

double BoundingBoxTree::distance(const NodeId& a, const NodeId& b) const {
  const BoundingBoxTreeNode& na = node(a);
  const BoundingBoxTreeNode& nb = node(b);
  const double d = weighted_gap(na.bounding_box_, nb.bounding_box_);
  return at_least_merge_distance(at_least_merge_distance(d, na), nb);
}

double BoundingBoxTree::distance_to_box(const NodeId& query, const Box& box) const {
  const BoundingBoxTreeNode& q = node(query);
  // A box inside this one cannot have a smaller gap to the query, so this is a lower bound for the
  // nodes it encloses.
  return at_least_merge_distance(weighted_gap(q.bounding_box_, box), q);
}

double BoundingBoxTree::upper_distance_to_box(const NodeId& query, const Box& box) const {
  const BoundingBoxTreeNode& q = node(query);
  const Box& own = q.bounding_box_;
  // This measures how far box sticks out past the query. With the query at x 0 to 10 and box at 20
  // to 50, the x gap is 10 but this gives 40, the most a box inside could reach.
  const double ox = std::max({0.0, box.x_max - own.x_max, own.x_min - box.x_min});
  const double oy = std::max({0.0, box.y_max - own.y_max, own.y_min - box.y_min});
  return at_least_merge_distance(oy * vertical_weight_ + ox * horizontal_weight_, q);
}

}  // namespace ocr_asian
