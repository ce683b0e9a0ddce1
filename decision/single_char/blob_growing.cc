// Growing blobs at one start point: how many atoms a group may take, one
// try (image, reading, writing its chain), the writing of a chain from a
// recognizer result, its attachment to the start point, the one-atom
// fallback, and the decisions that chain them (early stop, cut, latin and
// recovery readings).
#include <algorithm>
#include <cmath>

#include "decision/single_char/early_stop_builder.h"
#include "decision/single_char/saved_candidates.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"

namespace ocr {

// Reads groups of consecutive atoms from one start point, longest first, and records the readings
// as linked blobs in the result. grow_blobs_at_start_point drives the work: count_blob_atoms sets
// the group length, create_blobs_for_atoms reads the group and stores its alternatives, and the
// outcome decides whether a shorter group, a cut, the latin recognizer, the recovery engine or the
// fallback comes next. A stored group also registers a start point at the atom after it, which is
// how the line advances. The character tests steer these choices, and the character width
// estimate, fed by strong readings, limits the later groups.
bool is_latin_like_char(char16_t c) {
  if (c <= 0x024F) return true;
  if (c >= 0xFF01 && c <= 0xFF5E) return true;
  switch (c) {
    case 0x3002: case 0x3003: case 0x3007: case 0x300E: case 0x3014: case 0x3015: case 0x301C:
    case 0x301D: case 0x301E: case 0x309C: case 0x5DE5: case 0x201C: case 0x201D:
      return true;
    default:
      return false;
  }
}

// A true result asks for more tries: grow_blobs_at_start_point does not stop early on such a
// reading, and with a probability above 0.5 it becomes a candidate for cutting. The vertical
// branch returns before the other table and the language are looked at.
bool may_be_part_of_larger_char(char16_t c, bool vertical, common::LanguageTag language) {
  if (vertical) {
    return c == 0x4E00 || c == 0x002D || c == 0x005F || c == 0x30FC || c == 0x7530 || c == 0xFF3F;
  }
  static constexpr char16_t kPieces[] = {
      0x0022, 0x0027, 0x0060, 0x007C, 0x201C, 0x201D, 0x201E, 0x201F, 0x529B,
      0x304B, 0x304D, 0x304F, 0x3051, 0x3053, 0x3055, 0x3057, 0x3059, 0x305B, 0x305D,
      0x305F, 0x3061, 0x3064, 0x3066, 0x3068, 0x306F, 0x3072, 0x3075, 0x307B,
      0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD,
      0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB};
  if (std::find(std::begin(kPieces), std::end(kPieces), c) != std::end(kPieces)) return true;
  if (language == common::KOREAN) {
    static constexpr char16_t kKorean[] = u"017ACDIOlo";
    // The array comes from a string literal and ends with a zero unit; the minus one leaves it
    // out, otherwise c == 0 would match.
    return std::find(std::begin(kKorean), std::end(kKorean) - 1, c) != std::end(kKorean) - 1;
  }
  return false;
}

bool is_narrow_latin_char(char16_t c) {
  // The bound covers the punctuation test too, so punctuation above 0x024F does not count as
  // narrow.
  return c <= 0x024F && (common::is_punctuation(c) || c == 0x0031 || c == 0x0049 || c == 0x006C || c == 0x00B7);
}

// Counts the atoms from s.atom on that fit into one character, and sets first_pixel even when it
// returns 0. char_width_samples_ must be at least 1 because it is a divisor; build_line starts it
// at 1. The count is 0 for a max_atoms of 0 or less, or when the first atom already ends past the
// limit.
int EarlyStopOCRResultBuilder::count_blob_atoms(const StartPoint& s, int max_atoms, int32_t& first_pixel) {
  const double n = char_width_samples_;
  double sd = std::sqrt(char_width_variance_);
  // Widens the spread while samples are few: by 1.5 for three samples, by 1.1 for eleven.
  if (char_width_samples_ > 2) sd = n * sd / (n - 1);
  const double w = char_width_estimate_;
  // The tolerance shrinks with the square root of the sample count, so with four samples it weighs
  // half as much as with one.
  double extent_limit = w * (1 + width_tolerance_ / std::sqrt(n)) + 1.1 * sd;
  first_pixel = s.has_first_pixel ? s.first_pixel : first_pixel_of_index(s.atom);
  if (char_width_samples_ < 2) {
    // With a single sample the limit is stretched to take the first atom whole. Later on, a first
    // atom that is too wide gives a count of 0.
    extent_limit = std::max(extent_limit, static_cast<double>(last_pixel_of_index(s.atom) - first_pixel));
  }
  const int32_t end_limit = static_cast<int32_t>(first_pixel + extent_limit);
  int count = 0;
  const int32_t size = static_cast<int32_t>(line_atoms_.size());
  if (max_atoms > 0) {
    for (int32_t i = s.atom; i < size; ++i) {
      if (i > s.atom) {
        // Last pixels are inclusive, so touching atoms have a gap of 1, for example pixel 19
        // followed by pixel 20.
        const int32_t gap = first_pixel_of_index(i) - last_pixel_of_index(i - 1);
        if (gap > max_gap_factor_ * w) {
          if (logging()) log() << "gap between atoms too big, stop" << std::endl;
          break;
        }
        // Comparing with the neighbour is enough, because sort_line_atoms keeps the atoms of a
        // word together.
        if (line_atoms_[i].word != line_atoms_[i - 1].word) {
          if (logging()) log() << "atoms do not belong to same word, stop" << std::endl;
          break;
        }
      }
      if (last_pixel_of_index(i) > end_limit) break;
      if (++count >= max_atoms) break;
    }
  }
  if (logging()) log() << "nb atoms found =" << count << std::endl;
  return count;
}

// Makes one try and reports it in outcome. nb_atoms is set before the early returns because the
// caller derives the next group size from it. A reading below kMinBlobProbability keeps its
// probability in the outcome but stores no blob.
void EarlyStopOCRResultBuilder::create_blobs_for_atoms(StartPoint& s, int max_atoms, BlobTryOutcome& outcome) {
  ++blob_counter_;
  if (logging()) log() << "creating blob number " << blob_counter_ << std::endl;
  int32_t first = 0;
  const int nb = count_blob_atoms(s, max_atoms, first);
  outcome.nb_atoms = nb;
  if (nb == 0) return;
  const int32_t last = last_pixel_of_index(s.atom + nb - 1);
  if (first > last) {
    if (logging()) log() << " firstPixel=" << first << " > lastPixel=" << last << " ==> return" << std::endl;
    return;
  }
  const auto image = build_blob_image(s.atom, s.atom + nb, first, last, outcome.box, s.has_first_pixel);
  const int32_t nb_pixels = common::count_black_pixels(*image);
  if (nb_pixels == 0) return;
  if (print_debug_images_) {
    save_debug_image(*image, "blob_" + std::to_string(blob_counter_) + ".tiff");
    point_debug_directory(*recognizer_);
  }
  unsigned char flags[3] = {0, 0, 0};
  const SingleBlobResult* r = recognize_blob_image(*image, nb, vertical(), flags);
  outcome.recognition = r;
  outcome.ink_beyond_window = (direction_ == ocr_asian::kHorizontalText ? flags[0] : flags[1]) != 0;
  outcome.proba = r->get_best_proba();
  outcome.latin_like = false;
  const int32_t a0 = r->get_first_alternative();
  if (a0 < 0) return;
  const std::u16string best_value = r->get_alternative_value(a0);
  if (best_value.size() == 1) {
    const char16_t c = best_value[0];
    outcome.part_of_larger_char = may_be_part_of_larger_char(c, vertical(), language_);
    if (c <= 0x024F) outcome.narrow_latin = is_narrow_latin_char(c);
  }
  bool first_alt = true;
  for (int32_t a = a0; a >= 0; a = r->get_next_alternative(a), first_alt = false) {
    // The first alternative counts however low it is, the later ones down to 0.5. One latin-like
    // character among them marks the whole try.
    if (r->get_alternative_global_proba(a) < 0.5 && !first_alt) break;
    const std::u16string& v = r->get_alternative_value(a);
    if (v.size() == 1 && is_latin_like_char(v[0])) {
      outcome.latin_like = true;
      break;
    }
  }
  if (logging()) {
    log() << "match proba = " << outcome.proba << " best value = " << common::encode_utf8(best_value)
          << " (nb atoms = " << nb << ")" << std::endl;
  }
  if (outcome.proba < kMinBlobProbability) {
    if (logging()) log() << "match proba too low, abort " << std::endl;
    return;
  }
  // Restarts from zero so that the outcome reports the best probability among the blobs really
  // stored. If the alternatives are all dropped it stays 0, and the caller cannot take this try as
  // its best.
  outcome.proba = 0.0;
  const int32_t id = add_blob_with_alternates(true, a0, *r, outcome.box, nb_pixels, kEngineVesk, outcome.proba);
  if (id < 0) {
    if (logging()) log() << "no blob created. (only latin or rejected char)" << std::endl;
    return;
  }
  if (logging()) log() << "creating blob (and alternates) of id=" << id << std::endl;
  // The follower is registered before the attachment. register_follower copies the chain of id as
  // the predecessors of the next start point; attaching first would append the older blobs of s to
  // that chain, and those may end at another atom.
  register_follower(s.atom + nb, id);
  attach_blob_to_start_point(s, id);
  // While the width rests on one sample, a probability above 0.65 is enough to feed the estimate;
  // after that it takes more than 0.8.
  if (outcome.proba > 0.8 || (char_width_samples_ < 2 && outcome.proba > 0.65)) {
    if (best_value.size() == 1) update_char_width_estimate(outcome.box, best_value[0]);
  }
}

// Returns the head of the new chain, or -1 when nothing was kept; linking it to a start point is
// left to the caller. max_proba is input and output: it enters as the maximum so far and is raised
// by the kept alternatives.
int32_t EarlyStopOCRResultBuilder::add_blob_with_alternates(bool best_flag, int32_t alternative,
                                                            const SingleBlobResult& r, const Box& box,
                                                            int32_t nb_pixels, int32_t engine_kind,
                                                            double& max_proba) {
  // One blob per kept alternative, in alternative order, each the
  // first_alternate of the one before; the chain ends at the first dropped
  // alternative (below 0.01 and below the first). The characters that share
  // the first's score (。, o and O in one group) are kept with it however
  // low it is, so that the language models choose among them, not their
  // order in the group.
  const int32_t first_alternative = r.get_first_alternative();
  const double first_proba = first_alternative >= 0 ? r.get_alternative_global_proba(first_alternative) : 0.0;
  int32_t head = -1;
  int32_t previous = -1;
  for (int32_t a = alternative; a >= 0;) {
    const double d = r.get_alternative_local_proba(a);
    const double p = r.get_alternative_global_proba(a);
    if (p < 0.01 && p < first_proba) break;
    const int32_t next = r.get_next_alternative(a);
    const std::u16string& v = r.get_alternative_value(a);
    // In vertical text a value of two or three units stays only as a number string or a latin
    // word, and four units or more are dropped even then. The best flag is cleared with the
    // dropped value, not handed to the next one.
    if (vertical() && (v.size() > 3 || (v.size() >= 2 && !common::is_number_string(v) && !common::is_latin_word(v)))) {
      best_flag = false;
      a = next;
      continue;
    }
    // An alternative within 0.01 of the maximum so far is flagged as best too: after 0.90, one of
    // 0.895 is flagged and one of 0.88 is not.
    if (p + 0.01 > max_proba && max_proba > p - 0.01) best_flag = true;
    max_proba = std::max(p, max_proba);
    BasicBlob blob(-1, -1, -1, p, 0.0, d, v, box, r.get_alternative_point_size(a), 100, nb_pixels, false,
                   r.is_alternative_rotated(a), false, engine_kind, best_flag);
    const int32_t id = result_->blobs().add(blob);
    if (blob_fit_functions_ != nullptr) (*blob_fit_functions_)[id] = LogisticFunction{d, p};
    if (previous >= 0) {
      result_->blobs()[previous].first_alternate = id;
    } else {
      head = id;
    }
    previous = id;
    best_flag = false;
    a = next;
  }
  return head;
}

// Puts the chain headed by id in front of the blobs already at s and points the predecessors of s
// to the new head, so the tries at one start point form a single list, latest first. The chain
// must not be attached to s yet, or the tail link would close a loop.
void EarlyStopOCRResultBuilder::attach_blob_to_start_point(StartPoint& s, int32_t id) {
  if (id < 0) return;
  if (s.next_blob_id >= 0) {
    const std::vector<int32_t> chain = chain_of(id);
    result_->blobs()[chain.back()].first_alternate = s.next_blob_id;
  }
  s.next_blob_id = id;
  for (int32_t p : s.previous_blobs) result_->set_next_blob(p, id);
}

void EarlyStopOCRResultBuilder::grow_blobs_at_start_point(StartPoint& s, uint32_t line_number) {
  const double w0 = char_width_estimate_;
  double best = 0.0;
  int nb_best = 1;
  bool narrow_best = false;
  bool single_latin = false;
  bool try_cut = false;
  Box box;
  const SingleBlobResult* r0 = nullptr;
  for (int max_atoms = 5; max_atoms > 0;) {
    if (logging()) {
      log() << std::endl << "start point: " << s << " creating blob with max " << max_atoms << " atoms" << std::endl;
    }
    BlobTryOutcome outcome;
    // The box is carried over, so a try that returns before building an image leaves the previous
    // box for the checks below.
    outcome.box = box;
    create_blobs_for_atoms(s, max_atoms, outcome);
    box = outcome.box;
    r0 = outcome.recognition;
    if (outcome.latin_like && outcome.nb_atoms == 1) single_latin = true;
    if (outcome.proba > best) {
      best = outcome.proba;
      try_cut = outcome.proba > 0.5 && outcome.part_of_larger_char;
      narrow_best = outcome.narrow_latin;
      nb_best = outcome.nb_atoms;
    }
    if (!outcome.part_of_larger_char) {
      // With an estimate of 40, a box narrower than 22 pixels asks for a cut, unless the single
      // atom was read as latin.
      if (direction_ == ocr_asian::kHorizontalText && 0.55 * char_width_estimate_ > box.x_max - box.x_min &&
          !single_latin) {
        try_cut = true;
      }
      if (!outcome.ink_beyond_window && outcome.proba > kEarlyStopProbability) {
        if (logging()) log() << "got a good proba, breaking..." << std::endl;
        if (!outcome.latin_like) break;
      }
    }
    // Continues from the count that really fitted: if 3 atoms fit under a maximum of 5, the next
    // maximum is 2, so the same group is not read twice. A count of 0 gives -1 and ends the loop.
    max_atoms = outcome.nb_atoms - 1;
  }
  bool not_good = best < 0.8;
  const double extent = along_extent(box);
  // w0 is the estimate from before the tries, which may have moved it. With w0 at 40, an extent
  // below 28 makes even a strong result count as not good.
  if (single_latin && 0.7 * w0 > extent) not_good = true;
  // The candidates of the last try, copied before the cut reads again with
  // the same recognizer: the latin, recovery and fallback steps read these.
  SavedCandidates saved;
  const SingleBlobResult* fallback = nullptr;
  if (r0 != nullptr) {
    saved.assign(*r0);
    fallback = &saved;
  }
  bool ideograph = false;
  bool punct = false;
  if (fallback != nullptr && fallback->get_first_alternative() >= 0) {
    const std::u16string& v = fallback->get_alternative_value(fallback->get_first_alternative());
    if (!v.empty()) {
      ideograph = common::is_cjk_ideograph_to_9faf(v[0]);
      punct = common::is_punctuation(v[0]);
    }
  }
  bool cut = false;
  bool latin_ok = true;
  if (try_cut) {
    const int32_t k = s.atom + nb_best;
    const double end = vertical() ? box.y_max : box.x_max;
    // A next atom starting at most one pixel past the box end forces the cut even after a strong
    // reading. With a wider gap, or at the end of the line, not_good decides.
    if (k < static_cast<int32_t>(line_atoms_.size()) && first_pixel_of_index(k) - end <= 1.0) {
      cut = true;
    } else {
      cut = not_good;
    }
  } else if (not_good) {
    // A middling reading of something narrow that is not an ideograph is left uncut, and it also
    // loses the general reason for a latin reading below.
    if (best > 0.5 && !ideograph && 0.7 * char_width_estimate_ > extent) {
      latin_ok = false;
    } else {
      cut = true;
    }
  }
  if (cut) {
    if (logging()) log() << "trying to cut..." << std::endl;
    best = std::max(best, cut_blob(s, best, line_number, single_latin, punct));
  }
  // Start points inside an atom are not given to the latin recognizer here. The thresholds are
  // tested after the cut, so a cut that raised best can make this step and the next ones
  // unnecessary.
  if (latin_recognizer_ != nullptr && !s.has_first_pixel &&
      (narrow_best || (single_latin && best < 0.8) || (latin_ok && best < 0.7))) {
    best = std::max(best, create_latin_blobs(s, nb_best, fallback));
  }
  if (best < 0.5 && recovery_engine_ != nullptr) {
    best = std::max(best, create_recovery_blobs(s, nb_best, fallback));
  }
  if (best < kMinBlobProbability) create_fallback_blob(s, fallback);
}

// Stores the last reading under the box of one atom without running a recognizer; the image serves
// for the box and the pixel count. With no reading, or none kept, id stays -1: the attachment then
// does nothing, but the next atom still becomes a start point and the line goes on.
void EarlyStopOCRResultBuilder::create_fallback_blob(StartPoint& s, const SingleBlobResult* r0) {
  int32_t first = 0;
  const int nb = count_blob_atoms(s, 1, first);
  if (nb == 0) return;
  const int32_t last = last_pixel_of_index(s.atom);
  if (first > last) {
    if (logging()) log() << " firstPixel=" << first << " > lastPixel=" << last << " ==> return" << std::endl;
    return;
  }
  Box box;
  const auto image = build_blob_image(s.atom, s.atom + 1, first, last, box, false);
  const int32_t nb_pixels = common::count_black_pixels(*image);
  if (nb_pixels == 0) return;
  double max_proba = 0.0;
  int32_t id = -1;
  if (r0 != nullptr) {
    id = add_blob_with_alternates(true, r0->get_first_alternative(), *r0, box, nb_pixels, kEngineUnset, max_proba);
  }
  if (logging()) {
    if (id < 0) log() << "no blob created (rejected)" << std::endl;
    log() << "creating latin blob (and alternates) of id=" << id << std::endl;
  }
  register_follower(s.atom + 1, id);
  attach_blob_to_start_point(s, id);
}

}  // namespace ocr
