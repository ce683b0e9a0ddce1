// Box arithmetic shared by the cluster trees: union, area, centre, positive
// overlap and the "mostly within" test. Boxes are max x, max y, min x, min y,
// maxima one past the last pixel.
#ifndef SEGMENTATION_TREES_BOX_GEOMETRY_H_
#define SEGMENTATION_TREES_BOX_GEOMETRY_H_

#include <algorithm>

#include "foundation/core/box.h"

namespace ocr_asian {

inline Box box_union(const Box& a, const Box& b) {
  return Box{std::max(a.x_max, b.x_max), std::max(a.y_max, b.y_max), std::min(a.x_min, b.x_min),
             std::min(a.y_min, b.y_min)};
}

inline double box_area(const Box& b) { return b.width() * b.height(); }
inline double centre_x(const Box& b) { return (b.x_max + b.x_min) / 2.0; }
inline double centre_y(const Box& b) { return (b.y_max + b.y_min) / 2.0; }

// The boxes share an area of positive extent (touching edges do not count).
inline bool boxes_overlap(const Box& a, const Box& b) {
  return b.x_max > a.x_min && b.y_max > a.y_min && a.x_max > b.x_min && a.y_max > b.y_min;
}

// Stretches box, along each axis on which it lies apart from target, to the
// target's near edge: the least box holding box and a point of target.
inline void stretch_to_reach(Box& box, const Box& target) {
  if (target.x_min > box.x_max) box.x_max = target.x_min;
  if (target.y_min > box.y_max) box.y_max = target.y_min;
  if (target.x_max < box.x_min) box.x_min = target.x_max;
  if (target.y_max < box.y_min) box.y_min = target.y_max;
}

// True when all but a `tolerance` share of inner's area lies in outer: the
// intersection differs from inner's area by less than tolerance times it. An
// inner box without area is within only an identical box.
bool box_mostly_within(const Box& outer, const Box& inner, double tolerance);

}  // namespace ocr_asian

#endif  // SEGMENTATION_TREES_BOX_GEOMETRY_H_
