// DensityTree: leaves, the moment merge, the density value with its shape
// correction, and the distance and its two bounds.
#include "segmentation/trees/density_tree.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/image/image_algorithms.h"

namespace ocr_asian {

namespace {

// Mean and half extent along one axis of the even box with the mean and the
// variance of two even boxes weighted by their pixels (an even box of extent
// E has variance E^2 / 12, so its half extent is sqrt(3 variance)).
void merge_axis(double wa, double ca, double ea, double wb, double cb, double eb, double& mean, double& half) {
  mean = wa * ca + wb * cb;
  half = std::sqrt(wa * (ea * ea / 4.0 + 3.0 * (ca - mean) * (ca - mean)) +
                   wb * (eb * eb / 4.0 + 3.0 * (cb - mean) * (cb - mean)));
}

}  // namespace

DensityTree::NodeId DensityTree::add_leaf(int32_t atom_id, const Box& atom_box, const common::Image& atom_image) {
  const NodeId id = add_node(leaf_node(atom_id, atom_box, common::count_black_pixels(atom_image)));
  note_new_node(id);
  return id;
}

DensityTree::NodeId DensityTree::merge(const NodeId& first, const NodeId& second) {
  DensityTreeNode& a = node(first);
  DensityTreeNode& b = node(second);
  a.top_level_ = 0;
  b.top_level_ = 0;
  const double total = static_cast<double>(a.nb_pixels_) + static_cast<double>(b.nb_pixels_);
  const double wa = a.nb_pixels_ / total;
  const double wb = b.nb_pixels_ / total;
  const Box& ma = a.moment_box_;
  const Box& mb = b.moment_box_;
  double mx = 0, hx = 0, my = 0, hy = 0;
  merge_axis(wa, centre_x(ma), ma.width(), wb, centre_x(mb), mb.width(), mx, hx);
  merge_axis(wa, centre_y(ma), ma.height(), wb, centre_y(mb), mb.height(), my, hy);

  DensityTreeNode made;
  made.top_level_ = 1;
  made.moment_box_ = Box{mx + hx, my + hy, mx - hx, my - hy};
  made.bounding_box_ = box_union(a.bounding_box_, b.bounding_box_);
  made.merge_distance_ = distance(first, second);
  made.nb_pixels_ = a.nb_pixels_ + b.nb_pixels_;
  made.first_child_ = first.get();
  made.second_child_ = second.get();
  made.value_ = -1;
  // a and b are not used past this point: the add may move the pool.
  const NodeId id = add_node(made);
  note_new_node(id);
  return id;
}

void DensityTree::note_new_node(const NodeId& id) {
  const DensityTreeNode& n = node(id);
  const double d = density(id);
  if (d > max_density_) max_density_ = d;
  if (n.nb_pixels_ > max_nb_pixels_) max_nb_pixels_ = n.nb_pixels_;
}

double DensityTree::density_value(double count, double area) const {
  if (fast_power_function_ == nullptr) {
    throw std::string("DensityTree: no fast power function was set before the distances were asked");
  }
  return (*fast_power_function_)(area) * count;
}

void DensityTree::correct_aspect(Box& box) const {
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

double DensityTree::distance(const NodeId& a, const NodeId& b) const {
  const DensityTreeNode& na = node(a);
  const DensityTreeNode& nb = node(b);
  Box u = box_union(na.moment_box_, nb.moment_box_);
  correct_aspect(u);
  return 1.0 / density_value(static_cast<double>(na.nb_pixels_) + nb.nb_pixels_, box_area(u));
}

double DensityTree::distance_to_box(const NodeId& query, const Box& box) const {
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
    if (box.x_min > reach.x_max) reach.x_max = box.x_min;
    if (box.y_min > reach.y_max) reach.y_max = box.y_min;
    if (box.x_max < reach.x_min) reach.x_min = box.x_max;
    if (box.y_max < reach.y_min) reach.y_min = box.y_max;
    correct_aspect(reach);
    area = box_area(reach);
  }
  return std::max(0.0, 1.0 / density_value(count, area) - 0.0001);
}

double DensityTree::upper_distance_to_box(const NodeId& query, const Box& box) const {
  const DensityTreeNode& q = node(query);
  Box u = box_union(q.moment_box_, box);
  correct_aspect(u);
  return 1.0 / density_value(q.nb_pixels_ + 1.0, box_area(u)) * 1.000001;
}

}  // namespace ocr_asian
