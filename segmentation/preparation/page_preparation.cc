// PagePreparation: the zone rebuilt from its atoms, freed of rules and
// specks, joined and cut into atoms again.
#include "segmentation/preparation/page_preparation.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/imageio/image_files.h"
#include "foundation/preprocessing/preprocessing_images.h"
#include "segmentation/preparation/atom_extraction.h"

namespace ocr_asian {

namespace {

// Below this many pixels along the lines a zone is measured whole, not in
// three strips.
constexpr int32_t kStripMinLength = 50;
// Vertical columns get their speck size from a slightly wider extent.
constexpr double kVerticalExtentFactor = 1.1;
constexpr int32_t kDespeckleMode = 1;
// The colour dump draws its colours from a fixed seed, so that two runs give
// the same file.
constexpr uint32_t kColourSeed = 1;

// The smallest text extent across the lines over three strips along them:
// rows of black (horizontal text) or columns of black (vertical text).
int32_t smallest_strip_extent(const common::Image& zone, bool vertical, int32_t start) {
  const int32_t w = zone.get_width();
  const int32_t h = zone.get_height();
  // The start value is a ceiling: a strip can only lower it, and a zone without black in any strip
  // returns it unchanged.
  int32_t extent = start;
  // Integer division: a length of 100 gives a step of 33 and strips cut at 0, 33, 66 and 99, so
  // the last strip stops short of the end by the remainder.
  const int32_t step = (vertical ? h : w) / 3;
  for (int32_t k = 0; k < 3; ++k) {
    const double from = static_cast<double>(k) * step;
    const double to = static_cast<double>(k + 1) * step;
    Box ink;
    bool holds_black = false;
    if (vertical) {
      const common::BoxedImage strip(zone, w, to, 0.0, from);
      common::find_black_x_extent(strip, ink);
      holds_black = ink.x_max > ink.x_min;
      // The x extent is copied into the y fields so that the one subtraction after the branches
      // serves both directions.
      ink.y_max = ink.x_max;
      ink.y_min = ink.x_min;
    } else {
      const common::BoxedImage strip(zone, to, h, from, 0.0);
      holds_black = common::find_black_y_extent(strip, ink) && ink.y_max > ink.y_min;
    }
    // Without this skip a blank strip would count as an extent of zero and win as the smallest.
    if (!holds_black) continue;
    const double t = ink.y_max - ink.y_min;
    if (t < extent) extent = static_cast<int32_t>(t);
  }
  return extent;
}

}  // namespace

// Example: a horizontal zone 600 wide and 120 high whose strips measure 90, 30 and 100 has an
// extent of 30; the floor of 120 / 3 = 40 is larger and wins, and with despeckle_max_pixels 10 the
// size is 40 * 10 / 40 = 10. The floor keeps one nearly blank strip from pushing the size towards
// zero.
int32_t despeckle_speck_size(const common::Image& zone, uint32_t direction, uint32_t despeckle_max_pixels) {
  const bool vertical = direction == kVerticalColumns;
  const int32_t across = vertical ? zone.get_width() : zone.get_height();
  const int32_t along = vertical ? zone.get_height() : zone.get_width();
  int32_t extent = along > kStripMinLength ? smallest_strip_extent(zone, vertical, across) : across;
  if (vertical) extent = static_cast<int32_t>(extent * kVerticalExtentFactor);
  // The product is formed in 64 bits and divided last, so small settings are not rounded away
  // early and large ones do not overflow; the next line caps the result to the int32_t range.
  const int64_t size = static_cast<int64_t>(std::max(extent, across / 3)) * despeckle_max_pixels / 40;
  return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

// The two images start as empty 0 x 0 objects, not null, so zone_image() and transformed_image()
// can be dereferenced before prepare().
PagePreparation::PagePreparation(AtomPool& output_atoms, const AtomPool& input_atoms,
                                 std::vector<int32_t>& output_ids, const std::vector<int32_t>& input_ids,
                                 uint32_t direction, const common::PreproFunctions* prepro, bool remove_lines,
                                 uint32_t despeckle_max_pixels)
    : output_atoms_(output_atoms),
      input_atoms_(input_atoms),
      input_ids_(input_ids),
      output_ids_(output_ids),
      prepro_(prepro),
      zone_image_(std::make_shared<common::BasicImage>(0, 0, common::kGreyImage, 300, 300)),
      transformed_image_(std::make_shared<common::BasicImage>(0, 0, common::kGreyImage, 300, 300)),
      direction_(direction),
      remove_lines_(remove_lines),
      despeckle_max_pixels_(despeckle_max_pixels) {}

// Takes effect only when called before prepare(), which reads the flag and the paths while it
// runs.
void PagePreparation::set_debug_images(const std::u16string& zone_image_path,
                                       const std::u16string& transformed_image_path) {
  zone_image_path_ = zone_image_path;
  transformed_image_path_ = transformed_image_path;
  print_images_ = true;
}

void PagePreparation::set_color_image(const std::u16string& path) {
  color_image_path_ = path;
  print_color_image_ = true;
}

void PagePreparation::prepare() {
  // rebuild_zone_image reads the first identifier unconditionally, so an empty list must stop
  // here.
  if (input_ids_.empty()) return;
  rebuild_zone_image();
  if (print_images_) write_debug_images();
  // Joining works on transformed_image_, while zone_image_ keeps the strokes as drawn;
  // extract_atoms later takes shapes from the first and ink from the second.
  join_runs(transformed_image_, direction_);
  extend_atoms(input_atoms_, input_ids_, zone_box_, direction_, *zone_image_, *transformed_image_);
  if (print_images_) common::write_tiff(*transformed_image_, transformed_image_path_);

  // The output list may already hold atoms of earlier zones. Their boxes are in page coordinates
  // and must not be shifted again, so only the entries from this index on are moved.
  const size_t first_new = output_ids_.size();
  AtomExtraction extraction;
  extraction.ink_image_ = zone_image_.get();
  extraction.component_image_ = transformed_image_.get();
  extraction.atoms_ = &output_atoms_;
  extraction.atom_ids_ = &output_ids_;
  extract_atoms(extraction, false);
  for (size_t k = first_new; k < output_ids_.size(); ++k) {
    // The maxima and minima move by the same offset: with the zone at x_min 200, an atom box from
    // 5 to 25 becomes 205 to 225. Records that were not listed are not reached by this loop and
    // stay in zone coordinates.
    Box& box = output_atoms_[output_ids_[k]].box;
    box.x_max += zone_box_.x_min;
    box.x_min += zone_box_.x_min;
    box.y_max += zone_box_.y_min;
    box.y_min += zone_box_.y_min;
  }
}

void PagePreparation::rebuild_zone_image() {
  // The union starts from a real atom box; a default box could stretch it to a place where the
  // zone has no atom.
  zone_box_ = input_atoms_[input_ids_.front()].box;
  for (int32_t id : input_ids_) {
    const Box& box = input_atoms_[id].box;
    zone_box_.x_max = std::max(zone_box_.x_max, box.x_max);
    zone_box_.y_max = std::max(zone_box_.y_max, box.y_max);
    zone_box_.x_min = std::min(zone_box_.x_min, box.x_min);
    zone_box_.y_min = std::min(zone_box_.y_min, box.y_min);
  }
  // Height comes before width here. Boxes spanning x from 10 to 110 give 101 columns, so a pixel
  // at the maximum still fits.
  auto image = std::make_shared<common::BasicImage>(static_cast<int32_t>(zone_box_.y_max - zone_box_.y_min + 1),
                                                    static_cast<int32_t>(zone_box_.x_max - zone_box_.x_min + 1),
                                                    common::kBilevelImage, 300, 300);
  image->fill_white();
  for (int32_t id : input_ids_) {
    const BasicSegmentedAtom& atom = input_atoms_[id];
    common::paste_bilevel_image(*image, atom.image, atom.box.x_min - zone_box_.x_min,
                                atom.box.y_min - zone_box_.y_min);
  }
  zone_image_ = std::move(image);
  if (remove_lines_) {
    remove_lines();
  } else {
    // Both pointers share one image at this point. That is enough, because despeckle() puts a new
    // object into zone_image_ instead of changing the old one.
    image_without_despeckle_ = zone_image_;
  }
  // Rules go first, so that the speck size is measured on the zone without them.
  despeckle();
  // A separate copy is needed: joining strokes in a shared image would also alter the ink that the
  // new atoms receive.
  auto transformed = std::make_shared<common::BasicImage>();
  transformed->copy_grey_rows(*zone_image_);
  transformed_image_ = std::move(transformed);
  if (print_color_image_) dump_atoms_in_color();
}

// Exactly one of the two direction flags is set, the one for rules that run along the text; the
// size passed is the zone's full extent across the lines.
void PagePreparation::remove_lines() {
  const bool horizontal = direction_ != kVerticalColumns;
  const int32_t size = horizontal ? zone_image_->get_height() : zone_image_->get_width();
  // The old image stays in place until the new one is complete.
  std::shared_ptr<common::BasicImage> cleaned =
      std::make_shared<ocr::LineRemovalImage>(*zone_image_, prepro_, horizontal, !horizontal, size);
  zone_image_ = cleaned;
  image_without_despeckle_ = std::move(cleaned);
}

void PagePreparation::despeckle() {
  const int32_t size = despeckle_speck_size(*zone_image_, direction_, despeckle_max_pixels_);
  zone_image_ = std::make_shared<ocr::DespeckledImage>(*zone_image_, prepro_, size, kDespeckleMode);
}

void PagePreparation::write_debug_images() const {
  common::write_tiff(*zone_image_, zone_image_path_);
  // Set by every rebuild_zone_image() run, so it is null only on an object that has not rebuilt a
  // zone.
  if (image_without_despeckle_ == nullptr) return;
  const std::filesystem::path zone_path(zone_image_path_);
  // "dir/original_image_4.tiff" gives "dir/original_image_4_withoutDespeckle.tiff", the same form
  // as NearestNeighborSegmentor::original_image_without_despeckle_path; the two must change
  // together.
  const std::filesystem::path twin =
      zone_path.parent_path() / (zone_path.stem().u16string() + u"_withoutDespeckle.tiff");
  common::write_tiff(*image_without_despeckle_, twin.u16string());
}

void PagePreparation::dump_atoms_in_color() {
  color_image_.reset(static_cast<int32_t>(zone_box_.y_max - zone_box_.y_min + 1),
                     static_cast<int32_t>(zone_box_.x_max - zone_box_.x_min + 1), common::kColourImage, 300, 300);
  color_image_.fill_white();
  std::mt19937 colours(kColourSeed);
  const int32_t width = color_image_.get_width();
  const int32_t height = color_image_.get_height();
  for (int32_t id : input_ids_) {
    const BasicSegmentedAtom& atom = input_atoms_[id];
    // One draw per atom, made before its pixels are looked at, so a colour depends only on the
    // atom's position in the input list. The remainder keeps 24 bits.
    const uint32_t colour = colours() % (1u << 24);
    const auto ox = static_cast<int64_t>(atom.box.x_min - zone_box_.x_min);
    const auto oy = static_cast<int64_t>(atom.box.y_min - zone_box_.y_min);
    for (int32_t y = 0; y < atom.image.get_height(); ++y) {
      for (int32_t x = 0; x < atom.image.get_width(); ++x) {
        if (atom.image.get_pixel(x, y) == 0) continue;
        const int64_t cx = x + ox;
        const int64_t cy = y + oy;
        // Pixels outside the canvas are dropped, since an atom's image is not checked against its
        // box. Where atoms overlap, the later one in the list shows.
        if (cx < 0 || cy < 0 || cx >= width || cy >= height) continue;
        color_image_.set_pixel(static_cast<int32_t>(cx), static_cast<int32_t>(cy), colour);
      }
    }
  }
  common::write_ppm(color_image_, color_image_path_);
}

}  // namespace ocr_asian
