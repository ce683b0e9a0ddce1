// DensityTree: leaves and the moment merge (the distances, which the
// clustering's search calls most, are inline in the header).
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

void DensityTree::throw_missing_power_function() {
  throw std::string("DensityTree: no fast power function was set before the distances were asked");
}

}  // namespace ocr_asian
