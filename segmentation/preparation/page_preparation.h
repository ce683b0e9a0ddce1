// ocr_asian::PagePreparation: one text zone, found by the paragraph-level
// clustering, cut anew into atoms.
//
// Method. The zone image is redrawn from the atoms the clustering put in the
// zone (their union box is the zone box), rules along the text are removed
// when asked, specks are removed at a size that follows the text's extent
// across the lines (the smallest of three strips, so that one tall graphic
// does not set it), and a copy of the result, the transformed image, has the
// strokes of each character joined (join_runs, extend_atoms). The components
// of the transformed image become the new atoms, each with the ink of the
// cleaned zone image under it, moved to page coordinates.
//
// All images of the zone are in zone coordinates: pixel (0, 0) is the
// zone box's (x_min, y_min). Debug images are written only when their paths
// were given (set_debug_images, set_color_image).
#ifndef SEGMENTATION_PREPARATION_PAGE_PREPARATION_H_
#define SEGMENTATION_PREPARATION_PAGE_PREPARATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/joining/stroke_joining.h"

namespace ocr_asian {

// The speck size for a zone image: the text's extent across the lines (the
// smallest over three strips along them, for zones longer than 50 pixels;
// widened by a tenth for vertical text), at least a third of the zone's
// size across, times despeckle_max_pixels / 40. A strip without ink does
// not take part.
int32_t despeckle_speck_size(const common::Image& zone, uint32_t direction, uint32_t despeckle_max_pixels);

class PagePreparation {
 public:
  // Nothing is owned: the pools, the lists and the table outlive the object.
  // direction: 0 horizontal text lines, 1 vertical text columns. remove_lines
  // removes the rules along the text; despeckle_max_pixels is the speck size
  // in fortieths of the text's extent.
  PagePreparation(AtomPool& output_atoms, const AtomPool& input_atoms, std::vector<int32_t>& output_ids,
                  const std::vector<int32_t>& input_ids, uint32_t direction,
                  const common::PreproFunctions* prepro, bool remove_lines, uint32_t despeckle_max_pixels);
  PagePreparation(const PagePreparation&) = delete;
  PagePreparation& operator=(const PagePreparation&) = delete;

  // TIFF files of the zone image (with a "_withoutDespeckle.tiff" twin) and
  // of the transformed image.
  void set_debug_images(const std::u16string& zone_image_path, const std::u16string& transformed_image_path);
  // A PPM file of the input atoms, each in a colour of its own.
  void set_color_image(const std::u16string& path);

  // Runs once; afterwards the output list names the zone's new atoms, in
  // page coordinates. A zone without input atoms gives none and leaves the
  // images as they were.
  void prepare();

  // The zone box on the page (the union of the input atoms' boxes).
  const Box& zone_box() const { return zone_box_; }
  // The zone before despeckling (after rule removal when asked): the image
  // the segmentor keeps for the zone's lines. Null before prepare().
  const std::shared_ptr<common::BasicImage>& image_without_despeckle() const { return image_without_despeckle_; }
  const std::shared_ptr<common::BasicImage>& zone_image() const { return zone_image_; }
  const std::shared_ptr<common::BasicImage>& transformed_image() const { return transformed_image_; }

 private:
  void rebuild_zone_image();
  void remove_lines();
  void despeckle();
  void dump_atoms_in_color();
  void write_debug_images() const;

  AtomPool& output_atoms_;
  const AtomPool& input_atoms_;
  const std::vector<int32_t>& input_ids_;
  std::vector<int32_t>& output_ids_;
  const common::PreproFunctions* prepro_;
  std::shared_ptr<common::BasicImage> zone_image_;
  std::u16string zone_image_path_;
  Box zone_box_;
  bool print_images_ = false;
  std::shared_ptr<common::BasicImage> transformed_image_;
  std::u16string transformed_image_path_;
  common::BasicImage color_image_{0, 0, common::kColourImage, 300, 300};
  std::u16string color_image_path_;
  bool print_color_image_ = false;
  uint32_t direction_;
  bool remove_lines_;
  uint32_t despeckle_max_pixels_;
  std::shared_ptr<common::BasicImage> image_without_despeckle_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_PREPARATION_PAGE_PREPARATION_H_
