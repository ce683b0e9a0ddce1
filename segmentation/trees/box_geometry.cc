// The "mostly within" test of two boxes.
#include "segmentation/trees/box_geometry.h"

namespace ocr_asian {

// Compares the overlap with inner's area, using strict limits: for an inner area of 100 and
// tolerance 0.1, an overlap of 95 gives -0.05 and passes, while 90 gives -0.1 and fails.
bool box_mostly_within(const Box& outer, const Box& inner, double tolerance) {
  if (!boxes_overlap(outer, inner)) return false;
  const double inner_area = box_area(inner);
  const double intersection = (std::min(outer.x_max, inner.x_max) - std::max(outer.x_min, inner.x_min)) *
                              (std::min(outer.y_max, inner.y_max) - std::max(outer.y_min, inner.y_min));
  if (inner_area == 0.0) return outer == inner;
  const double r = (intersection - inner_area) / inner_area;
  return -tolerance < r && r < tolerance;
}

}  // namespace ocr_asian
