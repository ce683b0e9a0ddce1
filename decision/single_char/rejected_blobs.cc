// Rejected blobs (no reading, engine kind 5) that keep a line covered where
// no reading did, and the running estimate of one Asian character's extent
// along the line.
//
// The estimate is refined by every well-read character, scaled through the
// font metrics: local = ref x extent / avg, where avg is the character's
// average extent over the fonts and ref that of the page language's
// reference character. The second sample weighs two thirds against the
// line's initial guess, later ones make a running mean.
#include <cmath>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/text/character_classes.h"
#include "language_models/font_metrics/font_metrics.h"

namespace ocr {

int32_t EarlyStopOCRResultBuilder::add_rejected_blob(const Box& box, int32_t nb_pixels, int32_t next_blob) {
  BasicBlob blob(next_blob, -1, -1, 0.0, 0.0, 0.0, std::u16string(), box, 0, 100, nb_pixels, kEngineUnset, false);
  return result_->blobs().add(blob);
}

void EarlyStopOCRResultBuilder::create_rejected_blob_at_furthest_start_point() {
  ++blob_counter_;
  if (logging()) log() << "creating rejected blob number " << blob_counter_ << std::endl;
  StartPoint* s = furthest_start_point_;
  if (s == nullptr) return;
  const int32_t i = s->atom;
  // A cut remainder begins at its own first pixel: the cut blob before it
  // ends one pixel earlier, so no column is lost.
  const int32_t first = s->has_first_pixel ? s->first_pixel : first_pixel_of_index(i);
  const int32_t last = last_pixel_of_index(i);
  if (first > last) return;
  Box box;
  const auto image = build_blob_image(i, i + 1, first, last, box, false);
  const int32_t nb_pixels = common::count_black_pixels(*image);
  if (nb_pixels == 0) return;
  if (print_debug_images_) save_debug_image(*image, "blob_" + std::to_string(blob_counter_) + "_(rejected).tiff");
  const int32_t id = add_rejected_blob(box, nb_pixels, -1);
  attach_blob_to_start_point(*s, id);
  if (i + 1 < static_cast<int32_t>(line_atoms_.size())) {
    StartPoint next(i + 1);
    if (!line_atoms_[i + 1].begins_word) next.previous_blobs.push_back(id);
    add_start_point(next, true);
  } else {
    line_finished_ = true;
  }
}

void EarlyStopOCRResultBuilder::create_rejected_blob_after_empty_start_point(
    size_t position, const std::vector<StartPoint*>& sorted) {
  StartPoint& s = *sorted[position];
  StartPoint* n = position + 1 < sorted.size() ? sorted[position + 1] : nullptr;
  ++blob_counter_;
  if (logging()) {
    log() << "creating rejected blob number " << blob_counter_ << " (after empty start point " << s << " )"
          << std::endl;
  }
  const int32_t first = s.has_first_pixel ? s.first_pixel : first_pixel_of_index(s.atom);
  int32_t e = s.atom;
  int32_t last = last_pixel_of_index(s.atom);
  if (n != nullptr) {
    if (n->has_first_pixel) {
      e = n->atom;
      last = n->first_pixel - 1;
    } else {
      e = n->atom - 1;
      last = last_pixel_of_index(e);
    }
  }
  if (first > last || e < s.atom) {
    if (logging()) log() << " firstPixel=" << first << " > lastPixel=" << last << " ==> return" << std::endl;
    return;
  }
  Box box;
  const auto image = build_blob_image(s.atom, e + 1, first, last, box, s.has_first_pixel);
  const int32_t nb_pixels = common::count_black_pixels(*image);
  if (nb_pixels == 0) return;
  if (print_debug_images_) {
    save_debug_image(*image, "blob_" + std::to_string(blob_counter_) + "_(after_empty_start_point).tiff");
  }
  int32_t next = -1;
  const bool joins_next = n != nullptr && !line_atoms_[n->atom].begins_word;
  if (n != nullptr) {
    if (joins_next) next = n->next_blob_id;
    if (logging()) {
      log() << " (before start point " << *n << " )" << std::endl;
      if (next < 0) log() << " CAUTION : next start point is empty" << std::endl;
    }
  }
  const int32_t id = add_rejected_blob(box, nb_pixels, next);
  if (logging()) log() << " creating rejected blob of id=" << id << std::endl;
  attach_blob_to_start_point(s, id);
  if (joins_next) n->previous_blobs.push_back(id);
}

double EarlyStopOCRResultBuilder::average_char_extent(char16_t c) const {
  if (font_metrics_ == nullptr) return 0.0;
  return along_extent(font_metrics_->average_box(c, false));
}

void EarlyStopOCRResultBuilder::update_char_width_estimate(const Box& box, char16_t c) {
  if (common::has_look_alike_character(c) || common::is_punctuation(c)) return;
  if (rescale_enabled_ && c <= 0x024F) return;
  // Without font metrics there is nothing to scale by.
  if (font_metrics_ == nullptr) return;
  const double extent = along_extent(box);
  const double avg = average_char_extent(c);
  char16_t ref_char = 0;
  double factor = 1.0;
  switch (language_) {
    case common::JAPANESE: ref_char = 0x5834; break;
    case common::KOREAN: ref_char = 0xD2C0; break;
    case common::SCHINESE: ref_char = 0x4E8B; factor = 1.1; break;
    case common::TCHINESE: ref_char = 0x9AD4; break;
    default: break;
  }
  const double ref = average_char_extent(ref_char) * factor;
  if (0.6 * ref > avg) {
    if (logging()) log() << "no update of char width estimate : narrow character " << std::endl;
    return;
  }
  // Neither extent known (a language without a reference character, or a
  // character no font describes): the ratio says nothing.
  if (!(avg > 0.0) || !(ref > 0.0)) return;
  const double local = ref * extent / avg;
  if (!(local > 0.0) || !std::isfinite(local)) return;
  const double w = char_width_estimate_;
  if (local / w < 0.6 && char_width_samples_ > 1) {
    if (logging()) log() << "no update of char width estimate : too much difference " << std::endl;
    return;
  }
  const double n = char_width_samples_;
  const double new_w = char_width_samples_ == 1 ? (2 * local + w) / 3.0 : (n * w + local) / (n + 1);
  const double new_v = (n * char_width_variance_ + (local - w) * (local - w)) / (n + 1);
  char_width_estimate_ = new_w;
  char_width_variance_ = new_v;
  char_width_samples_ += 1;
  if (logging()) {
    log() << "new estimate of asian char max width = " << new_w << "  (variance = " << new_v
          << " , nb samples = " << char_width_samples_ << " , local estimate = " << local << ") " << std::endl;
  }
}

}  // namespace ocr
