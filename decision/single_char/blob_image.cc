// The image of a blob and its reading. A blob is a span of consecutive atoms
// of the line, possibly beginning or ending inside an atom: its image is
// assembled by OR-ing the atoms' own images (the first and last clipped at
// the span's ends, the middle ones whole) into a white image over the
// span's box, optionally despeckled and cropped to its ink. On a line marked
// for rescaling, squeezed (and complex widened) images are also read from a
// horizontally rescaled copy by the second recognizer; the better reading
// above 0.1 wins.
#include <algorithm>
#include <cmath>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/imageio/image_files.h"
#include "foundation/normalize/rescale.h"
#include "foundation/preprocessing/preprocessing_images.h"

namespace ocr {

namespace {

// ORs the part of an atom image inside rect (atom coordinates, maxima
// exclusive) into destination with rect's corner at (x, y). The rectangle
// is clipped to the atom image first, so no pixel outside it is read.
void paste_atom_part(common::Image& destination, const common::Image& atom, Box rect, double x, double y) {
  const double w = atom.get_width();
  const double h = atom.get_height();
  const double dx = std::max(0.0, -rect.x_min);
  const double dy = std::max(0.0, -rect.y_min);
  rect.x_min = std::max(rect.x_min, 0.0);
  rect.y_min = std::max(rect.y_min, 0.0);
  rect.x_max = std::min(rect.x_max, w);
  rect.y_max = std::min(rect.y_max, h);
  if (!(rect.x_max > rect.x_min) || !(rect.y_max > rect.y_min)) return;
  const common::BoxedImage view(atom, rect);
  common::paste_bilevel_image(destination, view, x + dx, y + dy);
}

int colour_changes_along_column(const common::Image& image, int32_t x) {
  int changes = 0;
  for (int32_t y = 1; y < image.get_height(); ++y) changes += image.get_pixel(x, y) != image.get_pixel(x, y - 1);
  return changes;
}

int colour_changes_along_row(const common::Image& image, int32_t y) {
  int changes = 0;
  for (int32_t x = 1; x < image.get_width(); ++x) changes += image.get_pixel(x, y) != image.get_pixel(x - 1, y);
  return changes;
}

}  // namespace

bool is_complex_blob_image(const common::Image& image) {
  const int32_t h = image.get_height();
  const int32_t w = image.get_width();
  if (h <= 0 || w <= 0) return false;
  int changes = colour_changes_along_column(image, w / 3) + colour_changes_along_column(image, (2 * w) / 3);
  changes += colour_changes_along_row(image, h / 3) + colour_changes_along_row(image, (2 * h) / 3);
  return changes >= 20;
}

std::shared_ptr<common::BasicImage> EarlyStopOCRResultBuilder::build_blob_image(int32_t first, int32_t end,
                                                                                int32_t first_pixel,
                                                                                int32_t last_pixel, Box& box,
                                                                                bool despeckle) const {
  const bool vert = vertical();
  Box b0 = atom_box_of_index(first);
  if (vert) {
    if (first_pixel > b0.y_min) b0.y_min = first_pixel;
  } else if (first_pixel > b0.x_min) {
    b0.x_min = first_pixel;
  }
  const bool single = end - 1 == first;
  Box b1 = single ? b0 : atom_box_of_index(end - 1);
  const double e = static_cast<double>(last_pixel) + 1.0;
  if (vert) {
    if (b1.y_max > e) b1.y_max = e;
  } else if (b1.x_max > e) {
    b1.x_max = e;
  }
  if (single) b0 = b1;
  box = Box{std::max(b0.x_max, b1.x_max), std::max(b0.y_max, b1.y_max), std::min(b0.x_min, b1.x_min),
            std::min(b0.y_min, b1.y_min)};
  for (int32_t i = first + 1; i < end - 1; ++i) {
    const Box& a = atom_box_of_index(i);
    box = Box{std::max(box.x_max, a.x_max), std::max(box.y_max, a.y_max), std::min(box.x_min, a.x_min),
              std::min(box.y_min, a.y_min)};
  }
  const int32_t height = std::max(0, static_cast<int32_t>(box.y_max - box.y_min));
  const int32_t width = std::max(0, static_cast<int32_t>(box.x_max - box.x_min));
  auto image = std::make_shared<common::BasicImage>(height, width, common::kBilevelImage, 300, 300);
  for (int32_t i = first; i < end; ++i) {
    const Box& own = atom_box_of_index(i);
    const common::Image& atom = segmented_text_->get_atom_image(ocr_asian::AtomId(line_atoms_[i].atom));
    if (i == first || i == end - 1) {
      const Box& clip = i == first ? b0 : b1;
      paste_atom_part(*image, atom,
                      Box{clip.x_max - own.x_min, clip.y_max - own.y_min, clip.x_min - own.x_min,
                          clip.y_min - own.y_min},
                      clip.x_min - box.x_min, clip.y_min - box.y_min);
    } else {
      common::paste_bilevel_image(*image, atom, own.x_min - box.x_min, own.y_min - box.y_min);
    }
  }
  if (despeckle) {
    if (prepro_functions_ != nullptr && prepro_functions_->despeckl_c_mem != nullptr && width > 0 && height > 0) {
      DespeckledImage clean(*image, prepro_functions_, 5, 1);
      image->Swap(clean);
    }
    Box ink;
    common::find_black_bounding_box(*image, ink);
    box.y_max = box.y_min + ink.y_max;
    box.y_min = box.y_min + ink.y_min;
    box.x_max = box.x_min + ink.x_max;
    box.x_min = box.x_min + ink.x_min;
    common::BasicImage cropped(common::BoxedImage(*image, ink));
    image->Swap(cropped);
  }
  return image;
}

const SingleBlobResult* EarlyStopOCRResultBuilder::recognize_blob_image(const common::BasicImage& image, int nb_atoms,
                                                                        bool vert, unsigned char* flags) {
  const bool rescaled = rescale_enabled_ && image.get_height() > rescale_min_height_ &&
                        (rescale_ratio_ < 1.0 || is_complex_blob_image(image));
  if (!rescaled) {
    return recognizer_->recognise_ex(image, nb_atoms, &recognizer_monitor_, metadata_, vert, nullptr, flags);
  }
  const int32_t target = static_cast<int32_t>(std::max(image.get_width() * rescale_ratio_, 2.0));
  common::BasicImage scaled;
  common::rescale_width(image, scaled, target);
  unsigned char flags1[3] = {0, 0, 0};
  unsigned char flags2[3] = {0, 0, 0};
  const SingleBlobResult* r1 =
      rescaled_recognizer_->recognise_ex(scaled, nb_atoms, &recognizer_monitor_, metadata_, vert, nullptr, flags1);
  const SingleBlobResult* r2 =
      recognizer_->recognise_ex(image, nb_atoms, &recognizer_monitor_, metadata_, vert, nullptr, flags2);
  const double p1 = r1->get_best_proba();
  const double p2 = r2->get_best_proba();
  const bool take_rescaled = p1 > p2 && p1 > 0.1;
  if (flags != nullptr) std::copy(take_rescaled ? flags1 : flags2, (take_rescaled ? flags1 : flags2) + 3, flags);
  return take_rescaled ? r1 : r2;
}

void EarlyStopOCRResultBuilder::save_debug_image(const common::Image& image, const std::string& name) const {
  common::save_image(image, (debug_directory_ / name).u16string());
}

void EarlyStopOCRResultBuilder::point_debug_directory(SingleCharRecognizer& recognizer) const {
  recognizer.set_debug_log_dir((debug_directory_ / "single_char_recognizer" / std::to_string(blob_counter_)).u16string());
}

}  // namespace ocr
