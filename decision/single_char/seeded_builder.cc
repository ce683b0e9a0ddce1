// The seeded early-stop builder: matching the other engine's lines, placing
// its characters on the builder's atoms, the reprocessing test and the line
// read by the other engine alone.
#include "decision/single_char/seeded_builder.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/imageio/image_files.h"
#include "foundation/text/utf8.h"

namespace ocr {

namespace {

// Turns a second engine's reading of the page into blobs and start points, so that the builder's
// own search begins from characters already placed. The constructor obtains the page result once;
// init_start_points then takes one line at a time, finds its counterpart in that result and hands
// it to seed_line, or has the line cut out and read separately. Both routes end in seed_line,
// which works in page coordinates through offset_, so offset_ must suit the result being placed.
// line_offset_ carries what one line's match taught to the next line. Failures to place a
// character travel as a std::string exception, and the points placed before the throw remain.
const char* const kStartPointNotFound =
    "error in SeededEarlyStopOCRResultBuilder::find_corresponding_start_point, start point not found";

// Probabilities are compared in single precision: 0.7 stored as a float is
// below 0.7, 0.1 above 0.1.
double single(double p) { return static_cast<double>(static_cast<float>(p)); }

// True for basic Latin digits and punctuation too, not only letters, because the test is on the
// code unit's range; an empty value is not Latin.
bool begins_latin(const std::u16string& value) { return !value.empty() && value[0] < 0x0250; }

// The first page's first text zone's first line of a result, -1 for none.
int32_t first_seed_line(const OCRResult& seed, int32_t& zone) {
  // zone is an output that callers rely on: find_seed_line restarts its search from it. It is -1
  // whenever the page or the zone is missing.
  zone = -1;
  const int32_t page = seed.get_first_page();
  if (page < 0) return -1;
  zone = seed.get_first_text_zone(page);
  if (zone < 0) return -1;
  return seed.get_first_line(zone);
}

// The text of a result's first page, a line a row: the head of every
// alternate chain, words apart by a space.
std::string page_text(const OCRResult& seed) {
  std::u16string text;
  int32_t zone = -1;
  for (int32_t line = first_seed_line(seed, zone); line >= 0; line = seed.get_next_line(line)) {
    if (!text.empty()) text += u'\n';
    bool first_word = true;
    for (int32_t word = seed.get_first_word(line); word >= 0; word = seed.get_next_word(word)) {
      if (!first_word) text += u' ';
      first_word = false;
      for (int32_t blob = seed.get_first_blob(word); blob >= 0; blob = seed.get_next_blob(blob)) {
        text += seed.get_blob_value(blob);
      }
    }
  }
  return common::encode_utf8(text);
}

// Keeps a box within the image before it is cut. A box wholly outside collapses to zero width or
// height, which the caller tests for.
Box clipped_to(const Box& box, const common::Image& image) {
  const double w = image.get_width();
  const double h = image.get_height();
  return Box{std::clamp(box.x_max, 0.0, w), std::clamp(box.y_max, 0.0, h), std::clamp(box.x_min, 0.0, w),
             std::clamp(box.y_min, 0.0, h)};
}

}  // namespace

SeededEarlyStopOCRResultBuilder::SeededEarlyStopOCRResultBuilder(BasicOCRResult& result,
                                                                 const ocr_asian::SegmentedText& text,
                                                                 OCREngine* other_engine,
                                                                 const SingleCharStageSettings& settings,
                                                                 bool fast_combination)
    : EarlyStopOCRResultBuilder(result, text, settings), other_engine_(other_engine),
      fast_combination_(fast_combination) {
  if (other_engine_ == nullptr) throw std::string("SeededEarlyStopOCRResultBuilder: no other engine given");
  const common::Image* page = text.get_binarized_image();
  if (page == nullptr) throw std::string("SeededEarlyStopOCRResultBuilder: the segmented page has no image");
  MetaData local;
  // The result may be null; init_start_points then treats each line as unmatched and has it read
  // on its own.
  seed_result_ = other_engine_->read(*page, progress_monitor_, &local);
  if (metadata_ != nullptr) metadata_->add_time_results(local, "corvane");
}

bool SeededEarlyStopOCRResultBuilder::lines_overlap(const Box& a, const Box& b) const {
  // Lines of horizontal text are told apart by y, lines of vertical text by x; the position along
  // the line plays no part.
  const bool across_is_y = direction_ == ocr_asian::kHorizontalText;
  const double a_min = across_is_y ? a.y_min : a.x_min;
  const double a_max = across_is_y ? a.y_max : a.x_max;
  const double b_min = across_is_y ? b.y_min : b.x_min;
  const double b_max = across_is_y ? b.y_max : b.x_max;
  const double lo = a_min - 0.2 * (a_max - a_min);
  // The upper tolerance is taken from lo, which is already lowered, so the band is not symmetric.
  // For a from 100 to 200, lo is 80 and hi is 200 + 0.2 * 120 = 224; b from 85 to 220 passes, b
  // from 85 to 224 does not, as both bounds are strict.
  const double hi = a_max + 0.2 * (a_max - lo);
  return b_min > lo && b_max < hi;
}

int32_t SeededEarlyStopOCRResultBuilder::find_seed_line(const OCRResult& seed, uint32_t line_number,
                                                        const Box& line_box) {
  int32_t zone = -1;
  int32_t line = first_seed_line(seed, zone);
  if (line < 0) return -1;
  // The sum is formed in 64 bits because the offset can be negative; a negative count of steps
  // skips the loop and tries the first line.
  const int64_t steps = static_cast<int64_t>(line_offset_) + line_number;
  for (int64_t k = 0; k < steps && line >= 0; ++k) line = seed.get_next_line(line);
  if (line < 0) return -1;
  // The test runs both ways, since one way alone would accept a thin line lying inside a much
  // taller one.
  const auto matches = [&](int32_t candidate) {
    const Box s = seed.get_line_box(candidate);
    return lines_overlap(line_box, s) && lines_overlap(s, line_box);
  };
  if (matches(line)) return line;
  int32_t j = 0;
  for (int32_t candidate = seed.get_first_line(zone); candidate >= 0; candidate = seed.get_next_line(candidate), ++j) {
    if (matches(candidate)) {
      line_offset_ = j - static_cast<int32_t>(line_number);
      return candidate;
    }
  }
  return -1;
}

void SeededEarlyStopOCRResultBuilder::init_start_points(uint32_t line_number, const ocr_asian::LineId& line) {
  const int32_t seed_line_id =
      seed_result_ ? find_seed_line(*seed_result_, line_number, segmented_text_->get_line_box(line)) : -1;
  if (seed_line_id < 0) {
    read_line_with_other_engine(line_number);
    return;
  }
  try {
    // seed_line throws when a character begins after the line's last atom. An empty offset suits
    // the page result, whose boxes are already in page coordinates.
    seed_line(*seed_result_, seed_line_id, Box{});
  } catch (const std::string& error) {
    if (logging()) log() << error << std::endl;
    read_line_with_other_engine(line_number);
  }
  EarlyStopOCRResultBuilder::init_start_points(line_number, line);
}

Box SeededEarlyStopOCRResultBuilder::seed_box(const OCRResult& seed, int32_t blob) const {
  Box box = seed.get_blob_box(blob);
  // Both edges move by the offset's minimum corner, which keeps the box's size. A character at x
  // 10 to 30 in a line cut out at x 200 lands at 210 to 230.
  box.x_min += offset_.x_min;
  box.x_max += offset_.x_min;
  box.y_min += offset_.y_min;
  box.y_max += offset_.y_min;
  return box;
}

SeedAnchor SeededEarlyStopOCRResultBuilder::find_corresponding_start_point(const Box& box) const {
  const int32_t p = static_cast<int32_t>(vertical() ? box.y_min : box.x_min);
  for (size_t k = 0; k < line_atoms_.size(); ++k) {
    const int32_t index = static_cast<int32_t>(k);
    // Atoms are taken in reading order, so the first one not ending before p wins. With atoms at
    // 10 to 19 and 25 to 40, p = 22 in the gap gives the second atom from its beginning, while p =
    // 30 gives the same atom cut at pixel 30.
    if (last_pixel_of_index(index) < p) continue;
    SeedAnchor anchor;
    anchor.start = StartPoint(index);
    if (first_pixel_of_index(index) < p) {
      anchor.start.has_first_pixel = true;
      anchor.start.first_pixel = p;
    }
    anchor.word = line_atoms_[k].word;
    anchor.begins_word = line_atoms_[k].begins_word;
    return anchor;
  }
  throw std::string(kStartPointNotFound);
}

// Places one line of a reading on line_atoms_, which must not be empty. Each character is anchored
// at its own beginning and ends where the next one begins. Where the two anchors don't enclose a
// usable stretch, only start points are added, and the builder grows its own blobs from them.
void SeededEarlyStopOCRResultBuilder::seed_line(const OCRResult& seed, int32_t line, const Box& offset) {
  offset_ = offset;
  bool leading = true;
  bool split = false;
  int32_t prev = -1;
  for (int32_t word = seed.get_first_word(line); word >= 0; word = seed.get_next_word(word)) {
    for (int32_t b = seed.get_first_blob(word); b >= 0; prev = b, b = seed.get_next_blob(b)) {
      // A vertical stack of readings side by side: only the last one counts.
      if (vertical()) {
        for (int32_t n = seed.get_next_blob(b); n >= 0; n = seed.get_next_blob(b)) {
          const Box bb = seed.get_blob_box(b);
          const Box nn = seed.get_blob_box(n);
          const double t = bb.y_max - bb.y_min;
          // The next reading belongs to the same stack when its y range stays within this one's,
          // widened by a fifth of its height at both ends. With y from 100 to 140, a neighbour
          // from 95 to 145 is in the stack and one from 141 to 180 ends it.
          if (!(nn.y_min > bb.y_min - 0.2 * t && nn.y_max < bb.y_max + 0.2 * t)) break;
          prev = b;
          b = n;
        }
      }
      const std::u16string& value = seed.get_blob_value(b);
      if (!value.empty() && value[0] == u' ') continue;

      const Box box = seed_box(seed, b);
      SeedAnchor a;
      // The first character that is not a space is tied to atom 0 wherever its box begins, so ink
      // before it is not left without a blob.
      if (leading) {
        leading = false;
        a.start = StartPoint(0);
        a.word = line_atoms_[0].word;
      } else {
        a = find_corresponding_start_point(box);
      }
      int32_t nb = seed.get_next_blob(b);
      // The end may come from the next word's first blob, as the last character of a word has no
      // successor inside it.
      if (nb < 0) {
        const int32_t next_word = seed.get_next_word(word);
        if (next_word >= 0) nb = seed.get_first_blob(next_word);
      }
      SeedAnchor b_anchor;
      const bool has_b = nb >= 0;
      if (!has_b) {
        line_finished_ = true;
        b_anchor.word = line_atoms_.back().word;
      } else {
        b_anchor = find_corresponding_start_point(seed_box(seed, nb));
        // Both characters begin at the same place, so this one would cover nothing. It is dropped
        // and the next one takes the start point.
        if (key_of(a.start) == key_of(b_anchor.start)) continue;
        const StartPoint& sa = a.start;
        const StartPoint& sb = b_anchor.start;
        const int32_t first = sa.has_first_pixel ? sa.first_pixel : first_pixel_of_index(sa.atom);
        const int32_t last =
            !sb.has_first_pixel && sb.atom > 0 ? last_pixel_of_index(sb.atom - 1) : sb.first_pixel;
        // The next character begins before this one, for instance this at pixel 50 and the next
        // one's stretch ending at 39. Both places become plain start points, and split makes the
        // following character add only start points as well.
        if (first > last) {
          add_start_point(sa, true);
          add_start_point(sb, true);
          split = true;
          continue;
        }
      }
      if (split) {
        split = false;
        add_start_point(a.start, true);
        if (has_b) add_start_point(b_anchor.start, true);
        continue;
      }
      const bool same_word = a.word == b_anchor.word;
      // A blob may end at another word only if that is the word directly after and the end lies on
      // the atom that begins it. Otherwise the blob would swallow part of a neighbouring word, so
      // just its start point is kept. A last character fails this test too when further words
      // follow its own.
      if (!same_word) {
        const ocr_asian::WordId after = segmented_text_->get_next_word(ocr_asian::WordId(a.word));
        const bool ends_at_next_word = after.id >= 0 && static_cast<uint32_t>(after.id) == b_anchor.word &&
                                       b_anchor.begins_word;
        if (!ends_at_next_word) {
          add_start_point(a.start, true);
          continue;
        }
      }

      const int32_t id = create_seeded_blob(seed, b, true, a.start, has_b ? &b_anchor.start : nullptr, -1, box);
      if (print_debug_images_) {
        if (const common::Image* page = segmented_text_->get_binarized_image()) {
          const Box part = clipped_to(box, *page);
          if (part.x_max > part.x_min && part.y_max > part.y_min) {
            const common::BasicImage cut(common::BoxedImage(*page, part));
            save_debug_image(cut, "blob(seeded)_" + std::to_string(blob_counter_) + ".tiff");
          }
        }
        point_debug_directory(*recognizer_);
      }
      if (logging()) log() << "creating seeded blob (from other engine): " << blob_counter_ << std::endl;
      if (id < 0) continue;

      // The seeded chain alone: once attached it runs on into the chain
      // already at the start point, whose blobs end elsewhere.
      const std::vector<int32_t> seeded_chain = chain_of(id);
      StartPoint* r = add_start_point(a.start, true);
      attach_blob_to_start_point(*r, id);
      if (fast_combination_) {
        const bool again = needs_reprocessing(seed, prev, b, a.start);
        r->seeded = !again;
        if (!again && logging()) {
          log() << "skipping reporcessing of seeded blob (from other engine): " << blob_counter_ << std::endl;
        }
      }
      if (has_b) {
        StartPoint next = b_anchor.start;
        // The chain is linked to its successor only inside a word; a start point that opens the
        // next word gets no previous blobs from here.
        if (same_word) next.previous_blobs = seeded_chain;
        add_start_point(next, true);
      }
      const BasicBlob& written = result_->blobs()[id];
      // Only a confident head reading of a single UTF-16 unit feeds the width estimate, as a
      // longer value would give the width of several characters.
      if (written.local_proba > 0.8 && written.value.size() == 1) {
        update_char_width_estimate(written.coordinates, written.value[0]);
      }
    }
  }
  add_missing_word_starts();
}

// Counts the black pixels between two start points and sets box through build_blob_image. With a
// at atom 2, a b at the beginning of atom 5 gives atoms 2 to 4; a b cut at pixel 47 of atom 5
// gives atoms 2 to 5 with 47 as the last pixel. A null b means up to the line's end.
int32_t SeededEarlyStopOCRResultBuilder::count_seeded_pixels(const StartPoint& a, const StartPoint* b,
                                                             Box& box) const {
  const int32_t size = static_cast<int32_t>(line_atoms_.size());
  const int32_t first = a.has_first_pixel ? a.first_pixel : first_pixel_of_index(a.atom);
  int32_t end;
  int32_t last;
  if (b == nullptr) {
    end = size;
    last = last_pixel_of_index(size - 1);
  } else if (b->has_first_pixel) {
    end = b->atom + 1;
    last = b->first_pixel;
  } else {
    end = b->atom;
    // No atom before b's: nothing lies between the two.
    if (end <= a.atom) return -1;
    last = last_pixel_of_index(end - 1);
  }
  if (end > size || end <= a.atom || first > last) return -1;
  const auto image = build_blob_image(a.atom, end, first, last, box, a.has_first_pixel);
  return common::count_black_pixels(*image);
}

int32_t SeededEarlyStopOCRResultBuilder::create_seeded_blob(const OCRResult& seed, int32_t blob, bool flag,
                                                            const StartPoint& a, const StartPoint* b, int32_t n,
                                                            Box box) {
  // Counts the head even if the call then returns -1; the loop below therefore counts only the
  // alternates.
  ++blob_counter_;
  if (n < 0) {
    Box image_box;
    n = count_seeded_pixels(a, b, image_box);
    if (n < 0) return -1;
    // A seed box without area says nothing about position, so the box of the cut image replaces
    // it. This happens only when n is counted here.
    if ((box.x_max - box.x_min) * (box.y_max - box.y_min) == 0) box = image_box;
  }
  // The seed blob, then its alternates, each written after the one before;
  // a loop in a foreign result's alternates ends the chain.
  int32_t head = -1;
  int32_t previous = -1;
  std::unordered_set<int32_t> seen;
  for (int32_t current = blob; current >= 0 && seen.insert(current).second;
       current = seed.get_next_alternate_blob(current), flag = false) {
    if (current != blob) ++blob_counter_;
    const std::u16string& value = seed.get_blob_value(current);
    const double distance = seed.get_distance_to_model(current);
    double d = distance;
    double p = seed.get_blob_local_proba(current);
    // Latin readings are capped in both distance and probability. A distance of 5000 with
    // probability 0.95 is recorded as 3500 and 0.7, while the fit function below keeps the
    // uncapped 5000 beside the capped 0.7.
    if (begins_latin(value)) {
      d = std::min(d, 3500.0);
      p = std::min(p, 0.7);
    }
    BasicBlob record(-1, -1, -1, p, 0.0, d, value, box, seed.get_blob_point_size(current), 100, n, false,
                     seed.is_blob_rotated(current), false, kEngineCorvane, flag);
    const int32_t id = result_->blobs().add(record);
    if (blob_fit_functions_ != nullptr) (*blob_fit_functions_)[id] = LogisticFunction{distance, p};
    if (previous >= 0) {
      result_->blobs()[previous].first_alternate = id;
    } else {
      head = id;
    }
    previous = id;
  }
  return head;
}

bool SeededEarlyStopOCRResultBuilder::needs_reprocessing(const OCRResult& seed, int32_t previous, int32_t blob,
                                                         const StartPoint& a) {
  const auto note = [&](const char* text) {
    if (logging()) log() << text << std::endl;
  };
  // A stored 0.7 counts as too low here, and an alternate at 0.1 counts as ambiguous below,
  // because of the rounding in single.
  if (single(seed.get_blob_local_proba(blob)) < 0.7) {
    note("match proba too low: reporcessing needed");
    return true;
  }
  std::unordered_set<int32_t> seen{blob};
  for (int32_t alt = seed.get_next_alternate_blob(blob); alt >= 0 && seen.insert(alt).second;
       alt = seed.get_next_alternate_blob(alt)) {
    const double p = seed.get_blob_local_proba(alt);
    if (single(p) > 0.1) {
      if (logging()) {
        log() << "has ambiguous alternate" << std::endl;
        log() << "value = " << common::encode_utf8(seed.get_blob_value(alt)) << std::endl;
        log() << "proba = " << p << std::endl;
      }
      return true;
    }
  }
  if (previous >= 0 && single(seed.get_blob_local_proba(previous)) < 0.2) {
    note("previous match proba too low: reporcessing needed");
    return true;
  }
  // Looks no further than the word's end, whereas previous may be the last blob of the word
  // before.
  const int32_t next = seed.get_next_blob(blob);
  if (next >= 0 && single(seed.get_blob_local_proba(next)) < 0.2) {
    if (logging()) {
      log() << "next match proba too low: reporcessing needed (" << seed.get_blob_local_proba(next) << ")"
            << std::endl;
    }
    return true;
  }
  int32_t first = 0;
  const int m = count_blob_atoms(a, 5, first);
  if (m == 0) return true;
  const int32_t end = last_pixel_of_index(a.atom + m - 1);
  const Box s = seed_box(seed, blob);
  const double s_min = vertical() ? s.y_min : s.x_min;
  const double s_max = vertical() ? s.y_max : s.x_max;
  if (first != s_min) {
    note("bad first pix: reporcessing needed");
    return true;
  }
  // The box's maximum is one past the last pixel: atoms covering 40 to 59 need a box from 40 to
  // 60. The comparison is exact, so a fractional edge also leads to reprocessing.
  if (end + 1 != s_max) {
    if (logging()) {
      log() << "bad last pix: reprocessing needed" << std::endl;
      log() << "(got " << end << (vertical() ? " , expected: " : " , expected (other engine): ") << s_max << ")"
            << std::endl;
    }
    return true;
  }
  if (next >= 0) {
    const Box bb = seed.get_blob_box(blob);
    const Box nn = seed.get_blob_box(next);
    // The raw boxes suffice, since an offset would shift both alike. A box ending at 60 needs its
    // neighbour to begin beyond 61.
    const double gap = vertical() ? nn.y_min - bb.y_max : nn.x_min - bb.x_max;
    if (gap <= 1.0) {
      note("too close to next blob: reporcessing needed");
      return true;
    }
  }
  // The set is emptied because this walk starts at the blob itself, whose own value is tested
  // along with its alternates'.
  seen = {};
  for (int32_t alt = blob; alt >= 0 && seen.insert(alt).second; alt = seed.get_next_alternate_blob(alt)) {
    const std::u16string& value = seed.get_blob_value(alt);
    if (value.size() != 1) continue;
    const char16_t c = value[0];
    if (c <= 0x024F) {
      note("has latin alternate");
      return true;
    }
    if ((c >= 0xFF00 && c <= 0xFF5F) || c == 0x2026 || c == 0x3007 || c == 0x9593) return true;
  }
  return false;
}

void SeededEarlyStopOCRResultBuilder::read_line_with_other_engine(uint32_t) {
  const int32_t size = static_cast<int32_t>(line_atoms_.size());
  if (size == 0) return;
  const int32_t first = first_pixel_of_index(0);
  const int32_t last = last_pixel_of_index(size - 1);
  Box line_box;
  // line_box receives the place of the cut image on the page; seed_line needs it to bring the
  // reading's boxes back to page coordinates.
  const auto image = build_blob_image(0, size, first, last, line_box, false);
  if (print_debug_images_) save_debug_image(*image, "line_given_to_other_recognize.tiff");
  common::DummyProgressMonitor monitor;
  MetaData metadata;
  const std::shared_ptr<OCRResult> line_result = other_engine_->read(*image, &monitor, &metadata);
  if (line_result == nullptr) {
    add_missing_word_starts();
    return;
  }
  if (logging()) log() << "local result for line: " << page_text(*line_result) << std::endl;
  int32_t zone = -1;
  const int32_t line = first_seed_line(*line_result, zone);
  // Only a reading of exactly one line can be laid on these atoms. For none or several, the word
  // beginnings alone are added.
  if (line < 0 || line_result->get_next_line(line) >= 0) {
    add_missing_word_starts();
    return;
  }
  try {
    seed_line(*line_result, line, line_box);
  } catch (const std::string& error) {
    // A character the line read places beyond the line's atoms: what was
    // placed stays, and the word beginnings keep the line covered.
    if (logging()) log() << error << std::endl;
    add_missing_word_starts();
  }
}

void SeededEarlyStopOCRResultBuilder::add_missing_word_starts() {
  for (size_t k = 0; k < line_atoms_.size(); ++k) {
    if (!line_atoms_[k].begins_word) continue;
    const int32_t index = static_cast<int32_t>(k);
    // Only a point at the atom's very beginning counts; one cut inside the atom leaves the word's
    // first pixels uncovered. Points already there are kept, so repeated calls add nothing.
    if (find_start_point(StartPointKey{index, false, 0}) != nullptr) continue;
    if (logging()) log() << "adding missing beging of word for atom index: " << k << std::endl;
    add_start_point(StartPoint(index), true);
  }
}

}  // namespace ocr
