// Cutting touching characters: assume a character of the usual width W
// begins at the start point, look near first + W for the column (row in
// vertical text) that the least ink crosses, and when an atom of the line
// straddles that line, read the part before it as a blob of its own. The
// straddling atom's remainder becomes a start point with a first pixel, so
// that the growing goes on behind the cut.
#include <algorithm>
#include <cmath>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/text/utf8.h"

namespace ocr {

namespace {

// The line box clipped to the page image, so the view reads no pixel
// outside it.
Box clip_to_image(Box box, const common::Image& image) {
  box.x_min = std::max(box.x_min, 0.0);
  box.y_min = std::max(box.y_min, 0.0);
  box.x_max = std::min(box.x_max, static_cast<double>(image.get_width()));
  box.y_max = std::min(box.y_max, static_cast<double>(image.get_height()));
  return box;
}

}  // namespace

double EarlyStopOCRResultBuilder::cut_blob(StartPoint& s, double best, uint32_t line_number, bool& single_latin,
                                           bool force) {
  ++blob_counter_;
  const double w = char_width_estimate_;
  const int32_t first = s.has_first_pixel ? s.first_pixel : first_pixel_of_index(s.atom);
  const int32_t expected_cut = static_cast<int32_t>((w - 0.5) + first);

  // The line being built (the line number only counts lines; it is no id).
  const ocr_asian::LineId line = current_line_;
  const common::Image* page = segmented_text_->get_grey_image();
  if (page == nullptr) page = segmented_text_->get_binarized_image();
  if (line.id < 0 || page == nullptr) return 0.0;
  const Box line_box = clip_to_image(segmented_text_->get_line_image_box(line), *page);
  if (!(line_box.x_max > line_box.x_min) || !(line_box.y_max > line_box.y_min)) return 0.0;
  const common::BoxedImage view(*page, line_box);
  const int32_t radius = static_cast<int32_t>((w + 5.0) / 10.0);
  int32_t cut;
  if (vertical()) {
    cut = static_cast<int32_t>(
        common::find_cut_row(view, static_cast<int32_t>(expected_cut - line_box.y_min), radius) + line_box.y_min);
  } else {
    cut = static_cast<int32_t>(
        common::find_cut_column(view, static_cast<int32_t>(expected_cut - line_box.x_min), radius) + line_box.x_min);
  }

  const int32_t size = static_cast<int32_t>(line_atoms_.size());
  int k = 0;
  bool straddles = false;
  for (int32_t i = s.atom; i < size; ++i) {
    ++k;
    if (k > 1) {
      const int32_t gap = first_pixel_of_index(i) - last_pixel_of_index(i - 1);
      if (gap > max_gap_factor_ * w) {
        if (logging()) log() << "gap between atoms too big, stop" << std::endl;
        return 0.0;
      }
      if (line_atoms_[i - 1].word != line_atoms_[i].word) {
        if (logging()) log() << "atoms do not belong to same word, stop cut" << std::endl;
        return 0.0;
      }
    }
    if (last_pixel_of_index(i) > cut + 0.1 * w) {
      straddles = first_pixel_of_index(i) < cut - 0.1 * w;
      break;
    }
  }
  if (!straddles) {
    if (logging()) log() << "no atom found on cut line : no cut performed " << std::endl;
    return 0.0;
  }
  if (logging()) log() << "cutting blob with " << k << " atoms" << std::endl;
  if (first > cut) {
    if (logging()) log() << " firstPixel=" << first << " > lastPixel=" << cut << " ==> return" << std::endl;
    return 0.0;
  }
  Box box;
  const auto image = build_blob_image(s.atom, s.atom + k, first, cut, box, true);
  const int32_t nb_pixels = common::count_black_pixels(*image);
  if (nb_pixels == 0) return 0.0;
  if (print_debug_images_) {
    save_debug_image(*image, "blob_" + std::to_string(blob_counter_) + "_(cut).tiff");
    point_debug_directory(*recognizer_);
  }
  const SingleBlobResult* r = recognize_blob_image(*image, k, vertical(), nullptr);
  const double p = r->get_best_proba();
  if (logging()) {
    log() << "match proba = " << p;
    const int32_t a = r->get_first_alternative();
    if (a >= 0) {
      log() << " best value = " << common::encode_utf8(r->get_alternative_value(a));
    } else {
      log() << " (no match found) ";
    }
    log() << " (nb atoms = " << k << ")" << std::endl;
  }
  if (!force && best > 1.5 * p) return 0.0;
  for (int32_t a = r->get_first_alternative(); a >= 0; a = r->get_next_alternative(a)) {
    if (r->get_alternative_global_proba(a) < 0.5) break;
    const std::u16string& v = r->get_alternative_value(a);
    if (v.size() == 1 && is_latin_like_char(v[0])) {
      single_latin = true;
      break;
    }
  }
  double max_proba = 0.0;
  const int32_t id = add_blob_with_alternates(true, r->get_first_alternative(), *r, box, nb_pixels, kEngineVesk,
                                              max_proba);
  if (id < 0) {
    if (logging()) log() << "no blob created (rejected or latin)" << std::endl;
    return 0.0;
  }
  if (logging()) log() << "creating cut blob (and alternates) of id=" << id << std::endl;
  StartPoint rest(s.atom + k - 1);
  rest.has_first_pixel = true;
  rest.first_pixel = cut + 1;
  rest.previous_blobs = chain_of(id);
  add_start_point(rest, true);
  attach_blob_to_start_point(s, id);
  return max_proba;
}

}  // namespace ocr
