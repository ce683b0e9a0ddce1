// The page and line drivers of the early-stop builder, the atom order of a
// line and the start-point registry.
#include "decision/single_char/early_stop_builder.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace ocr {

namespace {

// Turns segmented lines into linked line, word and blob records, working from the last line to the
// first so that the id of the following line is known. For a line, build_line resets the width and
// rescaling state, and process_line orders the atoms, puts a start point at the beginning of the
// words and grows blobs until the queue is empty. Growing calls back into register_follower and
// add_start_point, which queue further start points and link blobs to their successors. The
// registry, the queue and the furthest start point share the same StartPoint objects, so they are
// reset together for a new line.
bool is_preferred_language(int32_t tag) {
  return tag == common::JAPANESE || tag == common::MALAY || tag == common::KOREAN ||
         tag == common::SCHINESE || tag == common::TCHINESE;
}

}  // namespace

// Takes the first preferred language the recognizer lists. If there is none, the last one listed
// is used, and NOLANGUAGE when the list is empty.
common::LanguageTag page_language(const SingleCharRecognizer& recognizer) {
  int32_t last = common::NOLANGUAGE;
  const int n = recognizer.get_nb_languages();
  for (int i = 0; i < n; ++i) {
    last = recognizer.get_nth_language(i);
    if (is_preferred_language(last)) break;
  }
  return static_cast<common::LanguageTag>(last);
}

std::filesystem::path early_stop_debug_directory(const std::filesystem::path& debug_log_dir) {
  return debug_log_dir / "EarlyStopOCRResultBuilder";
}

// Compares keys alone; two points with different blobs attached are still equal.
bool start_point_key_equal(const StartPoint& a, const StartPoint& b) { return key_of(a) == key_of(b); }

// Orders by position on the line: the start of an atom comes before the points inside it, and
// those follow by pixel. Example: atom 3, atom 3 at pixel 40, atom 3 at pixel 52, atom 4.
bool start_point_before(const StartPoint& a, const StartPoint& b) {
  if (a.atom != b.atom) return a.atom < b.atom;
  if (a.has_first_pixel != b.has_first_pixel) return b.has_first_pixel;
  return a.has_first_pixel && a.first_pixel < b.first_pixel;
}

std::ostream& operator<<(std::ostream& stream, const StartPoint& s) {
  stream << "atom = " << s.atom;
  if (s.has_first_pixel) stream << "  first pix = " << s.first_pixel;
  if (s.next_blob_id >= 0) stream << " next blob id = " << s.next_blob_id;
  if (!s.previous_blobs.empty()) stream << " nb previous blobs = " << s.previous_blobs.size();
  return stream;
}

// The result and the text are kept as pointers and must outlive the builder. recognizer_monitor_
// is built from progress_monitor_, so progress_monitor_ has to be declared before it in the class.
// Errors are thrown as std::string, which a handler for std::exception does not catch.
EarlyStopOCRResultBuilder::EarlyStopOCRResultBuilder(BasicOCRResult& result,
                                                     const ocr_asian::SegmentedText& text,
                                                     const SingleCharStageSettings& settings)
    : result_(&result),
      segmented_text_(&text),
      font_metrics_(settings.font_metrics),
      recognizer_(settings.recognizer),
      latin_recognizer_(settings.latin_recognizer),
      recovery_engine_(settings.recovery_engine),
      blob_fit_functions_(settings.blob_fit_functions),
      debug_directory_(settings.debug_directory),
      language_(settings.language),
      progress_monitor_(settings.progress_monitor != nullptr ? settings.progress_monitor : &no_monitor_),
      recognizer_monitor_(progress_monitor_),
      metadata_(settings.metadata),
      print_debug_images_(settings.print_debug_images),
      prepro_functions_(settings.prepro_functions),
      direction_(text.get_text_direction()) {
  if (recognizer_ == nullptr) throw std::string("EarlyStopOCRResultBuilder: no recognizer given");
  rescaled_recognizer_ = recognizer_->clone_single_char(true);
  if (!rescaled_recognizer_) throw std::string("EarlyStopOCRResultBuilder: the recognizer gave no clone");
}

int32_t EarlyStopOCRResultBuilder::count_lines() const {
  int32_t n = 0;
  for (ocr_asian::LineId l = segmented_text_->get_first_line(); l.id >= 0; l = segmented_text_->get_next_line(l)) ++n;
  return n;
}

void EarlyStopOCRResultBuilder::build() {
  // Adds a placeholder directory level. build_line replaces the last level with the id of its line
  // through parent_path(), and the end of this method removes it again.
  if (print_debug_images_) debug_directory_ /= "-1";
  progress_monitor_->progress(0.0);
  recognizer_->set_option_value(direction_);
  max_gap_factor_ = vertical() ? 0.8 : 1.0;
  if (const common::Image* page = segmented_text_->get_binarized_image()) {
    // Box takes its maxima first: x_max, y_max, x_min, y_min.
    result_->set_page_bounding_box(Box{static_cast<double>(page->get_width()),
                                       static_cast<double>(page->get_height()), 0.0, 0.0});
  } else {
    result_->set_page_bounding_box(Box{});
  }
  const int32_t n = count_lines();
  // Leaves before the division by n; the page box is already set by then.
  if (n == 0) return;
  const double step = 100.0 / n;
  if (result_->get_first_page() < 0) throw std::string("BasicOcrResult should always have a page");

  // Lines are finished from the last to the first, each knowing the id of
  // the line after it; a list replaces the recursion over the line chain.
  std::vector<ocr_asian::LineId> lines;
  for (ocr_asian::LineId l = segmented_text_->get_first_line(); l.id >= 0; l = segmented_text_->get_next_line(l)) {
    lines.push_back(l);
  }
  line_step_ = step;
  recognizer_monitor_.start_next_step(step);
  int32_t next_id = -1;
  // The index is unsigned, so it is tested before it is decremented. After the loop next_id is the
  // id of the first line, because that one was built last.
  for (size_t k = lines.size(); k-- > 0;) {
    next_id = build_line(lines[k], static_cast<uint32_t>(k), next_id);
  }
  const int32_t first_line = next_id;
  // A zone holding the lines is made when the page has none yet.
  if (result_->get_first_text_zone(result_->get_first_page()) < 0) {
    const int32_t zone = result_->zones().add(BasicZone(-1, first_line, -1, Box{}, direction_, 0));
    result_->set_first_zone(zone);
    result_->set_zone_text_direction(zone, static_cast<int32_t>(direction_));
  }
  progress_monitor_->progress(100.0);
  if (print_debug_images_) debug_directory_ = debug_directory_.parent_path();
  debug_log_.reset();
}

// Builds one line and returns its id, which the caller passes in as next_id for the line before
// it.
int32_t EarlyStopOCRResultBuilder::build_line(const ocr_asian::LineId& line, uint32_t line_number,
                                              int32_t next_id) {
  current_line_ = line;
  if (print_debug_images_) {
    debug_directory_ = debug_directory_.parent_path() / std::to_string(line.id);
    debug_log_.reset();
    std::filesystem::create_directories(debug_directory_);
    debug_log_ = std::make_unique<std::ofstream>(debug_directory_ / "debug.log", std::ios::out | std::ios::trunc);
    if (!debug_log_->is_open()) {
      throw std::string("EarlyStopOCRResultBuilder: cannot open ") + (debug_directory_ / "debug.log").string();
    }
    log() << "starting line : " << line.id << std::endl;
  }
  const Box& line_box = segmented_text_->get_line_box(line);
  // h is the thickness of the line across the reading direction: its width in vertical text, its
  // height otherwise.
  const double h = vertical() ? line_box.x_max - line_box.x_min : line_box.y_max - line_box.y_min;
  char_width_estimate_ = 0.9 * h;
  char_width_samples_ = 1;
  rescale_enabled_ = false;
  rescale_ratio_ = 1.0;
  rescale_min_height_ = 0.0;
  if (language_ != common::KOREAN) decide_rescaling(line, h);

  const int32_t first_word = process_line(segmented_text_->get_first_word(line), line_number, line);
  BasicLine record(next_id, first_word, 0.0, segmented_text_->get_line_image_box(line), false,
                   segmented_text_->get_line_keep_mark(line), segmented_text_->get_line_image(line));
  progress_monitor_->progress(result_->lines().live_count() * line_step_);
  const int32_t out = result_->lines().add(record);
  result_->lines()[out].next_line_in_page = next_id;
  return out;
}

// Compares the widths of the full-size blobs with the line thickness to find lines whose
// characters are stretched or squeezed. When it returns early, the defaults set by build_line stay
// and the line is read without rescaling.
void EarlyStopOCRResultBuilder::decide_rescaling(const ocr_asian::LineId& line, double h) {
  std::vector<double> widths;
  int narrow = 0;
  for (ocr_asian::WordId w = segmented_text_->get_first_word(line); w.id >= 0; w = segmented_text_->get_next_word(w)) {
    for (ocr_asian::BlobId b = segmented_text_->get_first_blob(w); b.id >= 0; b = segmented_text_->get_next_blob(b)) {
      const Box& box = segmented_text_->get_blob_box(b);
      const double w_ = box.x_max - box.x_min;
      const double t = box.y_max - box.y_min;
      if (vertical()) {
        // Blobs too small across the line or too long along it are left out, so that marks and
        // joined characters do not distort the statistics. With h at 30 in vertical text, the
        // width must exceed 20 and the height stay below 57.
        if (w_ > h / 1.5 && t < 1.9 * h) widths.push_back(w_);
      } else if (t > h / 1.5 && w_ < 1.9 * h) {
        widths.push_back(w_);
        if (w_ < 0.5 * h) ++narrow;
      }
    }
  }
  if (!(h > 10.0)) return;
  const int n = static_cast<int>(widths.size());
  // Needs at least 13 blobs, or at least 7 that are not narrow. Narrow ones are not counted in
  // vertical text, so 7 blobs are enough there. This also ensures that the accesses to widths
  // below find an element.
  if (n <= 12 && n - narrow <= 6) return;
  std::stable_sort(widths.begin(), widths.end(), std::greater<double>());
  // The widths are in descending order, so q is exceeded by at most about a quarter of them and m
  // is the widest.
  const double q = widths[n / 4];
  const double m = widths.front();
  double ratio;
  if (q > 1.2 * h) {
    // Wide characters give a ratio below 1: h of 40 and q of 50 give 0.8.
    ratio = h / q;
  } else if (h / 1.4 > m) {
    // This case applies when even the widest blob is narrow: with h of 42 and m of 28, the limit
    // is 30 and the ratio becomes 1.5.
    ratio = h / m;
  } else {
    return;
  }
  // The estimate is kept in pixels of the unscaled line, so it moves against the ratio: 36 becomes
  // 45 for a ratio of 0.8.
  char_width_estimate_ /= ratio;
  // recognize_blob_image rescales only images higher than this, which leaves small marks in their
  // own proportions.
  rescale_min_height_ = h / 1.5;
  rescale_ratio_ = ratio;
  rescale_enabled_ = true;
}

// Returns the id of the first word record, or -1 for a line without atoms.
int32_t EarlyStopOCRResultBuilder::process_line(const ocr_asian::WordId& first_word, uint32_t line_number,
                                                const ocr_asian::LineId& line) {
  // pending_start_points_ and furthest_start_point_ point into start_points_, so clearing the map
  // without them would leave dangling pointers. The map must also keep its elements in place when
  // new ones are inserted.
  start_points_.clear();
  pending_start_points_.clear();
  line_atoms_.clear();
  furthest_start_point_ = nullptr;
  line_finished_ = false;
  for (ocr_asian::WordId w = first_word; w.id >= 0; w = segmented_text_->get_next_word(w)) collect_word_atoms(w);
  sort_line_atoms();
  if (line_atoms_.empty()) return -1;
  init_start_points(line_number, line);

  // line_finished_ is set when a blob reaches the last atom, but the inner loop still empties the
  // queue, so the remaining start points are grown too.
  while (!line_finished_) {
    while (!pending_start_points_.empty()) {
      StartPoint* s = pending_start_points_.back();
      pending_start_points_.pop_back();
      if (!s->seeded) grow_blobs_at_start_point(*s, line_number);
    }
    if (line_finished_) break;
    // The queue ran dry before the end of the line was reached, so a rejected blob is made at the
    // furthest point. If that queues nothing new, the line is ended, which keeps this loop from
    // running forever.
    create_rejected_blob_at_furthest_start_point();
    if (pending_start_points_.empty()) line_finished_ = true;
  }

  std::vector<StartPoint*> sorted;
  sorted.reserve(start_points_.size());
  for (auto& [key, s] : start_points_) sorted.push_back(&s);
  std::sort(sorted.begin(), sorted.end(),
            [](const StartPoint* a, const StartPoint* b) { return start_point_before(*a, *b); });
  for (size_t i = 0; i < sorted.size(); ++i) {
    // This must come before the word records are written, since they copy next_blob_id from their
    // start points.
    if (sorted[i]->next_blob_id < 0) create_rejected_blob_after_empty_start_point(i, sorted);
  }

  int32_t prev = -1;
  // Words are written from last to first, as the lines are, so that prev holds the id of the
  // following word. The lookup uses the key without a pixel, the one init_start_points registered
  // for the first atom of a word.
  for (size_t i = line_atoms_.size(); i-- > 0;) {
    if (!line_atoms_[i].begins_word) continue;
    const StartPoint* s = find_start_point(StartPointKey{static_cast<int32_t>(i), false, 0});
    const ocr_asian::WordId word(line_atoms_[i].word);
    BasicWord record(prev, s != nullptr ? s->next_blob_id : -1, -1, segmented_text_->get_word_proba(word), 0.0,
                     segmented_text_->get_word_box(word), false);
    prev = result_->words().add(record);
  }
  return prev;
}

void EarlyStopOCRResultBuilder::collect_word_atoms(const ocr_asian::WordId& word) {
  for (ocr_asian::BlobId b = segmented_text_->get_first_blob(word); b.id >= 0; b = segmented_text_->get_next_blob(b)) {
    const int32_t n = segmented_text_->get_nb_atoms_of_blob(b);
    for (int32_t k = 0; k < n; ++k) {
      // The true for begins_word is provisional; sort_line_atoms sets the real value once the
      // order is known.
      line_atoms_.push_back({static_cast<uint32_t>(word.id),
                             static_cast<uint32_t>(segmented_text_->get_atom_of_blob(b, k).id), true});
    }
  }
}

void EarlyStopOCRResultBuilder::sort_line_atoms() {
  // Words by their centres, then by id, so that two words of one centre
  // stay apart; the atoms of a word by their own centres, then by their box
  // and id. This is a strict weak order, which the plain comparison of
  // centres across words is not.
  const bool vert = vertical();
  auto key = [&](const LineAtom& a) {
    const Box& ab = segmented_text_->get_atom_box(ocr_asian::AtomId(a.atom));
    const Box& wb = segmented_text_->get_word_box(ocr_asian::WordId(a.word));
    const double word_centre = vert ? (wb.y_min + wb.y_max) / 2 : (wb.x_min + wb.x_max) / 2;
    const double atom_centre = vert ? (ab.y_min + ab.y_max) / 2 : (ab.x_min + ab.x_max) / 2;
    return std::make_tuple(word_centre, a.word, atom_centre, ab.x_min, ab.y_min, ab.x_max, ab.y_max, a.atom);
  };
  std::vector<std::pair<decltype(key(LineAtom{})), LineAtom>> keyed;
  keyed.reserve(line_atoms_.size());
  for (const LineAtom& a : line_atoms_) keyed.emplace_back(key(a), a);
  // Compares the precomputed keys only. Having the word id ahead of the atom centre keeps the
  // atoms of a word adjacent, which the begins_word test below relies on.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) {
    line_atoms_[i] = keyed[i].second;
    line_atoms_[i].begins_word = i == 0 || line_atoms_[i].word != line_atoms_[i - 1].word;
  }
  if (!logging() || line_atoms_.empty()) return;
  double x0 = 0, y0 = 0;
  for (size_t i = 0; i < line_atoms_.size(); ++i) {
    const Box& b = atom_box_of_index(static_cast<int32_t>(i));
    x0 = i == 0 ? b.x_min : std::min(x0, b.x_min);
    y0 = i == 0 ? b.y_min : std::min(y0, b.y_min);
  }
  log() << "here is the list of sorted atoms: " << std::endl;
  log() << "-------------------------------- " << std::endl;
  for (size_t i = 0; i < line_atoms_.size(); ++i) {
    const Box& b = atom_box_of_index(static_cast<int32_t>(i));
    log() << i << " :  local bounding box: " << "[" << "(" << b.x_min - x0 << "," << b.y_min - y0 << ")" << " ; "
          << "(" << b.x_max - x0 << "," << b.y_max - y0 << ")" << "]";
    if (line_atoms_[i].begins_word) log() << " is begining of word";
    log() << std::endl;
  }
  log() << "-------------------------------- " << std::endl;
}

void EarlyStopOCRResultBuilder::init_start_points(uint32_t, const ocr_asian::LineId&) {
  for (size_t i = line_atoms_.size(); i-- > 0;) {
    if (!line_atoms_[i].begins_word) continue;
    // Pushing the words in reverse leaves the first word on top of the stack, so it is grown
    // first. The assignment overrides what add_start_point chose: the furthest point ends up at
    // the first atom and then follows the growth, instead of standing at the last word from the
    // start.
    furthest_start_point_ = add_start_point(StartPoint(static_cast<int32_t>(i)), true);
  }
}

StartPoint* EarlyStopOCRResultBuilder::find_start_point(const StartPointKey& key) {
  auto it = start_points_.find(key);
  return it == start_points_.end() ? nullptr : &it->second;
}

// Registers s or merges it into the stored point with the same key, and returns the stored one. A
// merge does not queue the point again; it adds the new predecessors and links them to the current
// head blob, which may still be -1. In that case attach_blob_to_start_point links them later.
StartPoint* EarlyStopOCRResultBuilder::add_start_point(const StartPoint& s, bool push) {
  StartPoint* stored = find_start_point(key_of(s));
  if (stored != nullptr) {
    stored->previous_blobs.insert(stored->previous_blobs.end(), s.previous_blobs.begin(), s.previous_blobs.end());
    for (int32_t p : s.previous_blobs) result_->set_next_blob(p, stored->next_blob_id);
  } else {
    stored = &start_points_.emplace(key_of(s), s).first->second;
    if (push) pending_start_points_.push_back(stored);
  }
  if (furthest_start_point_ == nullptr || start_point_before(*furthest_start_point_, *stored)) {
    furthest_start_point_ = stored;
  }
  return stored;
}

const Box& EarlyStopOCRResultBuilder::atom_box_of_index(int32_t index) const {
  return segmented_text_->get_atom_box(ocr_asian::AtomId(line_atoms_[index].atom));
}

int32_t EarlyStopOCRResultBuilder::first_pixel_of_atom(uint32_t atom) const {
  const Box& b = segmented_text_->get_atom_box(ocr_asian::AtomId(atom));
  return static_cast<int32_t>(vertical() ? b.y_min : b.x_min);
}

// Box maxima are exclusive, so a box from 10 to 20 has 19 as its last pixel.
int32_t EarlyStopOCRResultBuilder::last_pixel_of_atom(uint32_t atom) const {
  const Box& b = segmented_text_->get_atom_box(ocr_asian::AtomId(atom));
  return static_cast<int32_t>(vertical() ? b.y_max - 1.0 : b.x_max - 1.0);
}

// Lists id and its alternates in link order. A negative id gives an empty list; any other gives at
// least one entry, which attach_blob_to_start_point needs for back().
std::vector<int32_t> EarlyStopOCRResultBuilder::chain_of(int32_t id) const {
  std::vector<int32_t> chain;
  // A chain visits each blob once; the bound guards against a loop written
  // by someone else.
  const size_t bound = result_->blobs().size();
  for (int32_t b = id; b >= 0 && chain.size() <= bound; b = result_->blobs()[b].first_alternate) chain.push_back(b);
  return chain;
}

// Opens a start point at atom k, the one after a blob, or marks the line as finished when k is
// past the last atom. An id of -1 still opens the point, only without predecessors.
void EarlyStopOCRResultBuilder::register_follower(int32_t k, int32_t id) {
  if (k < static_cast<int32_t>(line_atoms_.size())) {
    StartPoint next(k);
    // Blobs are linked within a word only. When k begins a word, no predecessors are passed, so
    // the blob chain ends there and the word records carry on the order.
    if (id >= 0 && !line_atoms_[k].begins_word) next.previous_blobs = chain_of(id);
    add_start_point(next, true);
  } else {
    line_finished_ = true;
  }
}

}  // namespace ocr
