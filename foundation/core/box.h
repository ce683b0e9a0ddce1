// Box: the rectangle of every result node, image view and diagram object.
// Four doubles, maximum corner first; for images the maximum is exclusive.
#ifndef FOUNDATION_CORE_BOX_H_
#define FOUNDATION_CORE_BOX_H_

struct Box {
  double x_max = 0;
  double y_max = 0;
  double x_min = 0;
  double y_min = 0;

  double width() const { return x_max - x_min; }
  double height() const { return y_max - y_min; }
  friend bool operator==(const Box&, const Box&) = default;
};

#endif  // FOUNDATION_CORE_BOX_H_
