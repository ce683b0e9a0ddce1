// common::BoxedImage: a view on a rectangle of another image. It owns and
// copies nothing; the inner image must outlive the view and keep its buffer.
//
// The view shows inner columns x_min up to x_max (exclusive) and rows y_min up
// to y_max (exclusive), coordinates truncated toward zero. Rows are not
// compacted: the stride is the inner image's, and a bilevel view's column 0
// lies get_first_bit_offset() bits into the row it returns (offsets of nested
// views add up and may exceed 31). The box is not checked against the inner
// image: pixels outside it must not be addressed.
#ifndef FOUNDATION_IMAGE_BOXED_IMAGE_H_
#define FOUNDATION_IMAGE_BOXED_IMAGE_H_

#include <cstdint>

#include "foundation/core/box.h"
#include "foundation/image/image.h"

namespace common {

class BoxedImage : public Image {
 public:
  // Non-owning: `inner` must outlive the view.
  BoxedImage(const Image& inner, const Box& box) : inner_(&inner), box_(box) {}
  BoxedImage(const Image& inner, const double& x_max, const double& y_max, const double& x_min,
             const double& y_min)
      : inner_(&inner), box_{x_max, y_max, x_min, y_min} {}
  ~BoxedImage() override {}

  int32_t get_height() const override;
  int32_t get_width() const override;
  int32_t get_bytes_per_row() const override { return inner_->get_bytes_per_row(); }
  int32_t get_x_resolution() const override { return inner_->get_x_resolution(); }
  int32_t get_y_resolution() const override { return inner_->get_y_resolution(); }
  int32_t get_type() const override { return inner_->get_type(); }
  uint8_t* get_row(int32_t y) const override;
  int32_t get_first_bit_offset() const override;
  uint32_t get_pixel(int32_t x, int32_t y) const override;
  // Writes through to the inner image's buffer.
  void set_pixel(int32_t x, int32_t y, uint32_t value) override;

  const Image& get_inner_image() const { return *inner_; }
  const Box& get_box() const { return box_; }

 private:
  const Image* inner_;
  Box box_;
};

}  // namespace common

#endif  // FOUNDATION_IMAGE_BOXED_IMAGE_H_
