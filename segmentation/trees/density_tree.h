// ocr_asian::DensityTree: the cluster tree of the paragraph level (the zones
// of a page).
//
// Method. Each node carries a moment box: the box over which its pixels,
// spread evenly, would have the cluster's mean and variance along each
// axis. The distance of two clusters is the inverse of the density that
// their merge would have: 1 / (F(area) x pixels), with F the fast power
// function and the area that of the union of the two moment boxes, after an
// optional shape correction (tall boxes widened, flat boxes heightened to a
// ratio), so that dense groups merge before sparse ones and lines of the
// reading direction are favoured. The bounds towards a box of the search
// index assume the densest node made so far lies inside it.
#ifndef SEGMENTATION_TREES_DENSITY_TREE_H_
#define SEGMENTATION_TREES_DENSITY_TREE_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "foundation/core/box.h"
#include "foundation/image/image.h"
#include "segmentation/power/fast_power_function.h"
#include "segmentation/trees/box_geometry.h"
#include "segmentation/trees/cluster_tree.h"
#include "segmentation/trees/directed_distance.h"

namespace ocr_asian {

class DensityTree : public ClusterTree<DensityTreeNode>,
                    public common::DirectedDistance<common::ID<DensityTreeNode>> {
 public:
  DensityTree() = default;
  DensityTree(const DensityTree&) = default;
  DensityTree& operator=(const DensityTree&) = default;
  ~DensityTree() = default;

  // A top-level leaf for an atom; its pixel count is the image's black
  // pixels.
  NodeId add_leaf(int32_t atom_id, const Box& atom_box, const common::Image& atom_image);
  // A top-level node over two distinct top-level nodes.
  NodeId merge(const NodeId& first, const NodeId& second);

  bool accept_candidate(const NodeId&, const NodeId&) const override { return true; }
  bool use_upper_bound(const NodeId&, const Box&) const override { return true; }
  bool explore_box(const NodeId&, const Box&) const override { return true; }
  double distance(const NodeId& a, const NodeId& b) const override;
  double distance_to_box(const NodeId& query, const Box& box) const override;
  double upper_distance_to_box(const NodeId& query, const Box& box) const override;
  // A lower bound of the distance from the query to every cluster of at most
  // max_pixels pixels whose moment box lies inside box, sound for any shape:
  // their union holds the query's moment box stretched to reach the box.
  // F may rise with the area by greatest_rise(); where nothing bounds its
  // rise there is no bound either, and it is 0.
  double distance_to_clusters_within(const NodeId& query, const Box& box, int32_t max_pixels) const;

  // F(area) x count. Needs the fast power function.
  double density_value(double count, double area) const {
    if (fast_power_function_ == nullptr) throw_missing_power_function();
    return (*fast_power_function_)(area) * count;
  }
  // The shape correction, in place, about the box's centre.
  void correct_aspect(Box& box) const;

  void set_fast_power_function(std::shared_ptr<const common::FastPowerFunction> function) {
    fast_power_function_ = std::move(function);
  }
  const std::shared_ptr<const common::FastPowerFunction>& fast_power_function() const {
    return fast_power_function_;
  }
  // Tall boxes are widened to height / width = ratio.
  void set_widen_tall_boxes(bool on, double max_height_width_ratio) {
    widen_tall_boxes_ = on;
    max_height_width_ratio_ = max_height_width_ratio;
  }
  // Flat boxes are heightened to height / width = ratio.
  void set_heighten_flat_boxes(bool on, double min_height_width_ratio) {
    heighten_flat_boxes_ = on;
    min_height_width_ratio_ = min_height_width_ratio;
  }
  bool widen_tall_boxes() const { return widen_tall_boxes_; }
  double max_height_width_ratio() const { return max_height_width_ratio_; }
  bool heighten_flat_boxes() const { return heighten_flat_boxes_; }
  double min_height_width_ratio() const { return min_height_width_ratio_; }
  // Largest density and pixel count of any node made so far; never lowered.
  double max_density() const { return max_density_; }
  int32_t max_nb_pixels() const { return max_nb_pixels_; }

 private:
  void note_new_node(const NodeId& id);
  [[noreturn]] static void throw_missing_power_function();

  bool widen_tall_boxes_ = false;
  double max_height_width_ratio_ = 1.0;
  bool heighten_flat_boxes_ = false;
  double min_height_width_ratio_ = 1.0;
  std::shared_ptr<const common::FastPowerFunction> fast_power_function_;
  double max_density_ = 0.0;
  int32_t max_nb_pixels_ = 0;
};

// The distances, inline: the search of the clustering calls them for every
// candidate and region it examines.

inline void DensityTree::correct_aspect(Box& box) const {
  if (widen_tall_boxes_) {
    const double w = box.width();
    const double h = box.height();
    const double q = w == 0.0 ? 0.0 : h / w;
    if (q > max_height_width_ratio_ && h != 0.0) {
      const double d = (h / max_height_width_ratio_ - w) / 2.0;
      box.x_max += d;
      box.x_min -= d;
    }
  }
  if (heighten_flat_boxes_) {
    const double w = box.width();
    const double h = box.height();
    const double q = w == 0.0 ? 0.0 : h / w;
    if (min_height_width_ratio_ > q && w != 0.0) {
      const double d = (min_height_width_ratio_ * w - h) / 2.0;
      box.y_max += d;
      box.y_min -= d;
    }
  }
}

inline double DensityTree::distance(const NodeId& a, const NodeId& b) const {
  const DensityTreeNode& na = node(a);
  const DensityTreeNode& nb = node(b);
  Box u = box_union(na.moment_box_, nb.moment_box_);
  correct_aspect(u);
  return 1.0 / density_value(static_cast<double>(na.nb_pixels_) + nb.nb_pixels_, box_area(u));
}

inline double DensityTree::distance_to_box(const NodeId& query, const Box& box) const {
  const DensityTreeNode& q = node(query);
  const double most_pixels = std::min(box_area(box) * max_density_, static_cast<double>(max_nb_pixels_));
  const double count = q.nb_pixels_ + most_pixels;
  Box reach = q.moment_box_;
  double area = 0.0;
  if (boxes_overlap(box, q.moment_box_)) {
    correct_aspect(reach);
    // With no density yet the densest node holds nothing and needs no area.
    const double densest_area = max_density_ > 0.0 ? most_pixels / max_density_ : 0.0;
    area = std::max(densest_area, box_area(reach));
  } else {
    stretch_to_reach(reach, box);
    correct_aspect(reach);
    area = box_area(reach);
  }
  return std::max(0.0, 1.0 / density_value(count, area) - 0.0001);
}

inline double DensityTree::distance_to_clusters_within(const NodeId& query, const Box& box,
                                                       int32_t max_pixels) const {
  if (fast_power_function_ == nullptr) return 0.0;
  const double rise = fast_power_function_->greatest_rise();
  if (!(rise < std::numeric_limits<double>::infinity())) return 0.0;
  const DensityTreeNode& q = node(query);
  Box reach = q.moment_box_;
  stretch_to_reach(reach, box);
  correct_aspect(reach);
  // The margin keeps the bound under the distances it stands for through
  // the rounding of their areas and quotients.
  constexpr double kMargin = 1.0 - 1e-9;
  return kMargin / (density_value(static_cast<double>(q.nb_pixels_) + max_pixels, box_area(reach) * kMargin) * rise);
}

inline double DensityTree::upper_distance_to_box(const NodeId& query, const Box& box) const {
  const DensityTreeNode& q = node(query);
  Box u = box_union(q.moment_box_, box);
  correct_aspect(u);
  return 1.0 / density_value(q.nb_pixels_ + 1.0, box_area(u)) * 1.000001;
}

}  // namespace ocr_asian

#endif  // SEGMENTATION_TREES_DENSITY_TREE_H_
