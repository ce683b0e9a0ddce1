// The latin and recovery searches: second readings of the spans that begin
// at a start point (one atom, two, ... up to the best try's count; only the
// start atom in horizontal text) by another recognizer. Every answer is
// written beside the blobs already there, with engine kind 2. An answer
// below 0.001 is replaced by the start point's saved candidates, when those
// are any better.
#include <algorithm>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/text/utf8.h"

namespace ocr {

// Shares its whole body with the recovery search; the two differ in the recognizer, the debug
// image's name and the string whose length sets the half-width flag. The recognizer pointer is
// dereferenced untested and the settings may leave it null, so callers must check it first.
double EarlyStopOCRResultBuilder::create_latin_blobs(StartPoint& s, int max_atoms, const SingleBlobResult* fallback) {
  return create_second_opinion_blobs(s, max_atoms, fallback, *latin_recognizer_, true);
}

double EarlyStopOCRResultBuilder::create_recovery_blobs(StartPoint& s, int max_atoms,
                                                        const SingleBlobResult* fallback) {
  return create_second_opinion_blobs(s, max_atoms, fallback, *recovery_engine_, false);
}

// Returns the best probability the second recognizer itself gave. A 0.0 from an early exit does
// not mean that nothing was written: blobs made for shorter spans in earlier passes stay attached.
double EarlyStopOCRResultBuilder::create_second_opinion_blobs(StartPoint& s, int max_atoms,
                                                              const SingleBlobResult* fallback,
                                                              SingleCharRecognizer& recognizer, bool latin) {
  const int32_t first = s.has_first_pixel ? s.first_pixel : first_pixel_of_index(s.atom);
  if (direction_ == ocr_asian::kHorizontalText) max_atoms = 1;
  if (max_atoms < 1) return 0.0;
  double best = 0.0;
  const int32_t size = static_cast<int32_t>(line_atoms_.size());
  for (int n = 1; n <= max_atoms; ++n) {
    ++blob_counter_;
    if (logging()) log() << "creating blob number " << blob_counter_ << " (for latin char) with " << n << " atoms" << std::endl;
    // Spans only get longer, so the first one past the line's end stops the loop. With 5 atoms and
    // a start at index 3, n = 1 and 2 are read and n = 3 would need index 5.
    if (s.atom + n - 1 >= size) break;
    const int32_t last = last_pixel_of_index(s.atom + n - 1);
    // An empty span is skipped rather than ending the search, since a longer one ends at a later
    // atom.
    if (first > last) {
      if (logging()) log() << " firstPixel=" << first << " > lastPixel=" << last << " ==> return" << std::endl;
      continue;
    }
    Box box;
    const auto image = build_blob_image(s.atom, s.atom + n, first, last, box, s.has_first_pixel);
    const int32_t nb_pixels = common::count_black_pixels(*image);
    if (nb_pixels == 0) continue;
    if (print_debug_images_) {
      save_debug_image(*image, "blob_" + std::to_string(blob_counter_) +
                                   (latin ? "_latin.tiff" : "_recovery_recognizer.tiff"));
      point_debug_directory(recognizer);
    }
    const bool vert = direction_ != ocr_asian::kHorizontalText;
    const SingleBlobResult* r = recognizer.recognise_ex(*image, n, &recognizer_monitor_, metadata_, vert, nullptr, nullptr);
    const double p = r->get_best_proba();
    best = std::max(best, p);
    if (logging()) {
      log() << "match proba = " << p;
      const int32_t a = r->get_first_alternative();
      if (a >= 0) {
        int count = 0;
        for (int32_t c = a; c >= 0; c = r->get_next_alternative(c)) ++count;
        log() << " best value = " << common::encode_utf8(r->get_alternative_value(a)) << std::endl
              << " nb candidates found = " << count << std::endl;
      } else {
        log() << " (no match found) " << std::endl;
      }
    }
    // The fallback replaces only the reading; box and pixel count stay those of the current span,
    // and best keeps the recognizer's own value. With p = 0.0004 and a fallback at 0.05, the blob
    // takes the fallback's alternatives while best gains only 0.0004.
    if (p < 0.001) {
      if (fallback == nullptr) return 0.0;
      if (fallback->get_best_proba() < 0.001) {
        if (logging()) log() << "match proba too low, aborting latin char search " << std::endl;
        return 0.0;
      }
      r = fallback;
    }
    double max_proba = 0.0;
    const int32_t id = add_blob_with_alternates(true, r->get_first_alternative(), *r, box, nb_pixels, kEngineKov,
                                                max_proba);
    if (id < 0) {
      if (logging()) log() << "no blob created (rejected or latin)" << std::endl;
      return 0.0;
    }
    if (logging()) log() << "creating latin blob (and alternates) of id=" << id << std::endl;
    // Lengths are in UTF-16 units, so a reading of "ab" gives 2 and sets the flag, on the head
    // blob alone.
    const size_t units = latin ? result_->blobs()[id].value.size()
                               : r->get_alternative_value(r->get_first_alternative()).size();
    if (units > 1) result_->blobs()[id].is_side_to_side_half_width = true;
    // Must precede the attaching: the follower records the chain from id as its previous blobs,
    // and attaching links the start point's older groups, which may end elsewhere, behind that
    // chain.
    register_follower(s.atom + n, id);
    attach_blob_to_start_point(s, id);
  }
  return best;
}

}  // namespace ocr
