// The reprocessing pass: the two walks, the closing of a run and the
// re-reading and merging of one run.
#include "decision/kov_reprocessing/kov_reprocessor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "decision/kov_reprocessing/result_merge.h"
#include "foundation/core/progress.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"

namespace ocr {

using common::is_latin_charset_character;
using common::is_punctuation;
using common::to_half_width;

namespace {

bool is_latin(char16_t h) { return is_latin_charset_character(h); }

// The signs - . < I O _ i l o. In a vertical line they join a run even when upright, but even when
// rotated they do not open one.
bool is_ambiguous(char16_t h) {
  switch (h) {
    case 0x2D: case 0x2E: case 0x3C: case 0x49: case 0x4F: case 0x5F: case 0x69: case 0x6C: case 0x6F:
      return true;
    default:
      return false;
  }
}

// Quotes and brackets of all shapes. They can join a vertical run that is already open, but cannot
// begin one.
bool is_quote_or_bracket(char16_t h) {
  switch (h) {
    case 0x22: case 0x27: case 0x28: case 0x29: case 0x5B: case 0x5D: case 0x7B: case 0x7D:
      return true;
    default:
      return false;
  }
}

bool is_closing_sign(char16_t h) { return h == 0x29 || h == 0x2C || h == 0x3A || h == 0x3B; }
bool is_opening_bracket(char16_t c) { return c == 0x28 || c == 0x5B || c == 0x7B; }

// Callers write !(area > 0.0) and not area <= 0.0, so that a box with a NaN coordinate is refused
// as well.
double area(const Box& b) { return (b.x_max - b.x_min) * (b.y_max - b.y_min); }

std::filesystem::path join(const std::u16string& dir, const std::string& name) {
  return common::utf16_to_path(dir) / name;
}

}  // namespace

// What the walk knows about the current line. One is made per line, so no run crosses a line end.
// The counters describe the current run, while before_word and before_blob name its left
// neighbour, the blob that closed the previous run.
struct KOVReprocessor::RunState {
  std::vector<int32_t> run;
  Box box;
  int32_t length = 0, counted = 0, upper = 0, lower = 0, strong = 0;
  bool open = false;
  int32_t before_word = -1, before_blob = -1;
  int32_t classified = 0;  // blobs with a value classified in the line
  // The vertical line's own image, or the horizontal line's page image
  // made at its first re-read run (the runs of a line share it).
  std::shared_ptr<common::Image> line_image;

  // Leaves before_word, before_blob, classified and line_image alone, because they belong to the
  // line and must survive from one run to the next.
  void reset() {
    run.clear();
    box = Box{};
    length = counted = upper = lower = strong = 0;
    open = false;
  }
  // Does not add the blob to run, which the walk has done before it decides. A character counts
  // for the case test if it is at most 0x24F or was read with a probability under 0.1; the others
  // only add to length and box.
  void join(const BasicOCRResult& r, int32_t blob, char16_t c, double p) {
    ++length;
    if (c <= 0x24F || p < 0.1) {
      ++counted;
      if (is_latin_capital(c)) ++upper;
      if (is_latin_small(c)) ++lower;
    }
    widen_box(box, r.get_blob_box(blob));
  }
};

void reprocess_with_kov(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                        const common::Image* page_image, std::u16string debug_log_dir, bool print_images,
                        uint32_t* run_counter) {
  KOVReprocessor(std::move(result), std::move(engine), page_image, std::move(debug_log_dir), print_images,
                 run_counter)
      .reprocess_vertical_lines();
}

void reprocess_with_kov_direction2(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                                   const common::Image* page_image, std::u16string debug_log_dir,
                                   bool print_images, uint32_t* run_counter) {
  KOVReprocessor(std::move(result), std::move(engine), page_image, std::move(debug_log_dir), print_images,
                 run_counter)
      .reprocess_horizontal_lines();
}

KOVReprocessor::KOVReprocessor(std::shared_ptr<OCRResult> result, std::shared_ptr<OCREngine> engine,
                               const common::Image* page_image, std::u16string debug_log_dir, bool print_images,
                               uint32_t* run_counter)
    : result_(std::move(result)),
      engine_(std::move(engine)),
      latin_lookalikes_{0x0648, 0x0665, 0x0661, 0x06F0, 0x0667, 0x0660, 0x0668, 0x0664},
      page_image_(page_image),
      debug_log_dir_(std::move(debug_log_dir)),
      print_images_(print_images),
      run_counter_(run_counter) {
  // This check is what allows result() to use a plain static_cast afterwards.
  if (dynamic_cast<BasicOCRResult*>(result_.get()) == nullptr) {
    throw std::string("error, the reprocessing pass needs a BasicOCRResult");
  }
  if (engine_ == nullptr) throw std::string("error, the reprocessing pass has no latin engine");
}

BasicOCRResult& KOVReprocessor::result() { return static_cast<BasicOCRResult&>(*result_); }

void KOVReprocessor::reprocess_vertical_lines() {
  walk(true);
  // Done once after the whole walk, since the merges cut words and put others in between them.
  recompute_word_boxes(result());
}

void KOVReprocessor::reprocess_horizontal_lines() {
  walk(false);
  recompute_word_boxes(result());
}

void KOVReprocessor::walk(bool vertical) {
  BasicOCRResult& r = result();
  for (int32_t page = r.get_first_page(); page >= 0; page = r.get_next_page(page)) {
    // Collected before any run of this page is merged, so the boxes and areas used for clearing
    // neighbours are those of the first reading, whatever the walk changes later.
    if (!vertical && page_image_ != nullptr) collect_page_blobs(page);
    std::unordered_set<int32_t> zones;
    // The sets of visited ids end a loop when a chain comes back to an item already seen. Lines,
    // words and blobs are guarded in the same way.
    for (int32_t zone = r.get_first_text_zone(page); zone >= 0 && zones.insert(zone).second;
         zone = r.get_next_text_zone(zone)) {
      bool first_in_zone = true;
      std::unordered_set<int32_t> lines;
      for (int32_t line = r.get_first_line(zone); line >= 0 && lines.insert(line).second; line = r.get_next_line(line)) {
        RunState s;
        Box line_box = r.get_line_box(line);
        if (vertical) {
          s.line_image = r.lines()[line].segmented_line;
        } else if (page_image_ != nullptr) {
          // The line's box clipped to the page.
          line_box.x_min = std::max(line_box.x_min, 0.0);
          line_box.y_min = std::max(line_box.y_min, 0.0);
          line_box.x_max = std::min(line_box.x_max, static_cast<double>(page_image_->get_width()));
          line_box.y_max = std::min(line_box.y_max, static_cast<double>(page_image_->get_height()));
        }
        std::unordered_set<int32_t> words;
        for (int32_t word = r.get_first_word(line); word >= 0 && words.insert(word).second;
             word = r.get_next_word_or_none(word)) {
          // Becomes true once a run has been replaced. The blob loop must then stop, because word
          // now names what the merge returned, and the outer loop goes on from the word after it.
          bool done = false;
          std::unordered_set<int32_t> blobs;
          for (int32_t blob = r.get_first_blob(word); blob >= 0 && !done && blobs.insert(blob).second;
               blob = r.get_next_blob(blob)) {
            const std::u16string value = r.get_blob_value(blob);
            const double p = r.get_blob_local_proba(blob);
            if (vertical) {
              if (s.open && value.empty()) {
                ++s.length;
                widen_box(s.box, r.get_blob_box(blob));
              }
              // The blob is stored before it is known whether it joins, so the blob that closes a
              // run is also the last entry of run. close_run relies on this.
              s.run.push_back(blob);
              if (value.empty()) continue;
              const char16_t c = value[0];
              const char16_t h = to_half_width(c);
              const bool may_start = s.open || !is_quote_or_bracket(h);
              bool joins = false;
              // A doubtful blob is drawn in when its probability is below the share of strong
              // blobs in the run. With 2 strong of 4, the share is 0.5 and p = 0.3 joins (1.67 >
              // 1). With 1 strong of 5, the same p gives 0.67 and does not join by this rule.
              if (s.length > 1 && p < 0.4 && (static_cast<double>(s.strong) / s.length) / p > 1.0) {
                joins = true;
              } else if (is_latin(h) && may_start) {
                // In vertical text a rotated Latin letter is the real evidence for a Latin run.
                // One that is unambiguous and above 0.5 opens the run and counts as strong; a
                // weaker one joins without opening it, and close_run does not re-read a vertical
                // run that was not opened.
                if (r.is_blob_rotated(blob)) {
                  if (!is_ambiguous(h) && p > 0.5) {
                    s.open = true;
                    ++s.strong;
                  }
                  joins = true;
                } else {
                  joins = is_ambiguous(h);
                }
              }
              if (joins) {
                s.join(r, blob, c, p);
              } else {
                close_run(s, true, line, line_box, blob, word, done);
              }
              continue;
            }
            s.run.push_back(blob);
            // A blob without a value neither closes a run nor counts as classified, but its box is
            // kept so that the crop covers it.
            if (value.empty()) {
              ++s.length;
              widen_box(s.box, r.get_blob_box(blob));
              continue;
            }
            const char16_t c = value[0];
            const char16_t h = to_half_width(c);
            bool may_join = true;
            // Applies to the first blob of a run, except at the start of a zone. There "(" may
            // begin a run, while a comma or a closing bracket may not. Once the run has a length,
            // these signs are free to join.
            if (s.length == 0 && !first_in_zone) {
              if (is_closing_sign(h)) may_join = false;
              if (is_punctuation(h)) may_join = is_opening_bracket(c);
            }
            if (is_punctuation(h) && !punctuation_leads_to_latin(value.substr(1), blob)) may_join = false;
            // The last two tests stand outside may_join: a character listed in latin_lookalikes_,
            // or one read with less than 0.1, joins whatever the punctuation rules said.
            const bool joins = (is_latin(h) && may_join) || latin_lookalikes_.count(c) != 0 || p < 0.1;
            first_in_zone = false;
            // Counts joining and closing blobs alike, so at the line end a value of 1 means that
            // the line held a single blob with a value.
            ++s.classified;
            if (joins) {
              s.join(r, blob, c, p);
            } else {
              close_run(s, false, line, line_box, blob, word, done);
            }
          }
        }
        // A run still pending at the end of the line has no blob to close it and would be lost
        // without this call.
        close_at_line_end(s, vertical, line, line_box);
      }
    }
  }
}

const std::shared_ptr<common::Image>& KOVReprocessor::line_image(RunState& s, bool vertical, int32_t line,
                                                                 const Box& line_box) const {
  // Built at the first run that needs it and kept in s, so the neighbours are cleared once per
  // line. The result stays null without a page image or with an empty line box, and reprocess_run
  // then declines the run.
  if (!vertical && s.line_image == nullptr && page_image_ != nullptr && area(line_box) > 0.0) {
    s.line_image = horizontal_line_image(line, line_box);
  }
  return s.line_image;
}

void KOVReprocessor::close_run(RunState& s, bool vertical, int32_t line, const Box& line_box, int32_t closing_blob,
                               int32_t& word, bool& done) {
  // A run is worth reading again when it has at least two blobs and one counted character. A
  // vertical run must also have been opened by a strong letter.
  if (s.counted > 0 && s.length > 1 && (!vertical || s.open)) {
    // The case is forced only if all counted characters agree. "AB3" has counted 3 but upper 2, so
    // the new reading keeps its own case.
    const bool make_upper = s.upper == s.counted;
    const bool make_lower = s.lower == s.counted && !make_upper;
    const std::shared_ptr<common::Image>& image = line_image(s, vertical, line, line_box);
    std::vector<int32_t> run = s.run;
    // Drops the closing blob, which the walk had already stored, so that it does not enter the
    // mean of the old reading.
    if (!run.empty()) run.pop_back();
    int32_t after_blob = closing_blob;
    done = reprocess_run(s.box, image, line_box, s.before_blob, s.before_word, after_blob, word, line, vertical,
                         make_lower, make_upper, run);
  }
  // Read after the call on purpose: reprocess_run may have changed word, and the next run must
  // attach to the word that now holds the closing blob's place.
  s.before_word = word;
  s.before_blob = closing_blob;
  s.reset();
}

void KOVReprocessor::close_at_line_end(RunState& s, bool vertical, int32_t line, const Box& line_box) {
  // A horizontal run of one blob is accepted here only when it is the line's sole blob with a
  // value. A single letter after other text is left as it was read.
  const bool reread = vertical ? s.counted > 0 && s.length > 1 && s.open
                               : s.counted > 0 && (s.length > 1 || s.classified == 1);
  if (reread) {
    const bool make_upper = s.upper == s.counted;
    const bool make_lower = s.lower == s.counted && !make_upper;
    const std::shared_ptr<common::Image>& image = line_image(s, vertical, line, line_box);
    // With no closing blob, -1 stands for "nothing follows", and reprocess_run then looks up no
    // next word. The run goes in whole, as no closing blob was stored in it.
    int32_t after_blob = -1, word = -1;
    reprocess_run(s.box, image, line_box, s.before_blob, s.before_word, after_blob, word, line, vertical,
                  make_lower, make_upper, s.run);
  }
  s.reset();
}

void KOVReprocessor::collect_page_blobs(int32_t page) {
  page_blobs_.clear();
  line_areas_.clear();
  const BasicOCRResult& r = result();
  std::unordered_set<int32_t> zones;
  for (int32_t zone = r.get_first_text_zone(page); zone >= 0 && zones.insert(zone).second;
       zone = r.get_next_text_zone(zone)) {
    std::unordered_set<int32_t> lines;
    for (int32_t line = r.get_first_line(zone); line >= 0 && lines.insert(line).second; line = r.get_next_line(line)) {
      std::unordered_set<int32_t> words;
      for (int32_t word = r.get_first_word(line); word >= 0 && words.insert(word).second;
           word = r.get_next_word_or_none(word)) {
        std::unordered_set<int32_t> blobs;
        for (int32_t blob = r.get_first_blob(word); blob >= 0 && blobs.insert(blob).second;
             blob = r.get_next_blob(blob)) {
          const Box box = r.get_blob_box(blob);
          page_blobs_.emplace_back(line, box);
          // The 1.0 counts the last pixel, which belongs to the box: 10 to 19 by 0 to 9 gives 10 *
          // 10 = 100. The sums decide which of two overlapping lines gives way.
          line_areas_[line] += (box.x_max - box.x_min + 1.0) * (box.y_max - box.y_min + 1.0);
        }
      }
    }
  }
}

std::shared_ptr<common::Image> KOVReprocessor::horizontal_line_image(int32_t line, const Box& line_box) const {
  auto image = std::make_shared<common::BasicImage>(common::BoxedImage(*page_image_, line_box));
  const int32_t type = image->get_type();
  // Images of other types come back uncleared, because no paper value is known for them here.
  if (type != common::kGreyImage && type != common::kColourImage && type != common::kBilevelImage) return image;
  const uint32_t paper = type == common::kBilevelImage ? 0u : type == common::kColourImage ? 0xFFFFFFu : 255u;
  const int32_t width = image->get_width(), height = image->get_height();
  // The columns and rows of a blob box (its last pixel included) that fall
  // in the image, whose column and row 0 are the line box's first ones.
  const double origin_x = std::trunc(line_box.x_min), origin_y = std::trunc(line_box.y_min);
  // Clamps while the value is still a double, since converting one that is out of int32_t's range,
  // or NaN, is undefined.
  const auto index = [](double v, int32_t low, int32_t high) {
    if (!(v >= low)) return low;  // below, or not a number
    return v > high ? high : static_cast<int32_t>(v);
  };
  const auto pixels = [&](const Box& box, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) {
    x0 = index(std::floor(box.x_min - origin_x), 0, width);
    y0 = index(std::floor(box.y_min - origin_y), 0, height);
    // The upper ends are clamped to a range one lower than the starts, so a box outside the image
    // comes out empty. At width 100, a box from 120 to 130 gives x0 = 100 and x1 = 99, and one
    // from -20 to -5 gives 0 and -1.
    x1 = index(std::floor(box.x_max - origin_x), -1, width - 1);
    y1 = index(std::floor(box.y_max - origin_y), -1, height - 1);
    return x0 <= x1 && y0 <= y1;
  };
  const auto area_of = [&](int32_t l) {
    const auto found = line_areas_.find(l);
    return found == line_areas_.end() ? 0.0 : found->second;
  };
  const double own_area = area_of(line);
  std::vector<uint8_t> own;  // 1 inside a blob box of the line
  // The first pass marks the pixels of this line's own blobs; the second paints the blobs of other
  // lines with paper, except where marked. The order matters, as painting first would erase
  // strokes where the boxes overlap.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [owner, box] : page_blobs_) {
      // Only lines with a strictly larger blob area are painted out. If this line has 400, a
      // neighbour with 900 is cleared and one with 400 or less stays.
      if (pass == 0 ? owner != line : owner == line || !(area_of(owner) > own_area)) continue;
      int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
      if (!pixels(box, x0, x1, y0, y1)) continue;
      // Allocated at the first box that touches the image, in either pass. If none of the line's
      // own boxes did, the mask is all zero and the second pass paints freely.
      if (own.empty()) own.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
      for (int32_t y = y0; y <= y1; ++y) {
        uint8_t* row = own.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = x0; x <= x1; ++x) {
          if (pass == 0) {
            row[x] = 1;
          } else if (row[x] == 0) {
            image->set_pixel(x, y, paper);
          }
        }
      }
    }
  }
  return image;
}

// Every return of false comes before the first change to the result, so a refused run keeps its
// old reading. On success, current_word is replaced and the caller must go on from the new value.
bool KOVReprocessor::reprocess_run(const Box& run_box, const std::shared_ptr<common::Image>& image,
                                   const Box& line_box, int32_t& before_blob, int32_t& before_word,
                                   int32_t& after_blob, int32_t& current_word, int32_t line, bool vertical,
                                   bool make_lower, bool make_upper, const std::vector<int32_t>& run) {
  if (!(area(run_box) > 0.0) || image == nullptr || image->get_width() <= 0 || image->get_height() <= 0) {
    return false;
  }
  // The crop is relative to the line's image: with the line starting at 100, a run from 130 to 160
  // becomes 30 to 60.
  Box crop{run_box.x_max - line_box.x_min, run_box.y_max - line_box.y_min, run_box.x_min - line_box.x_min,
           run_box.y_min - line_box.y_min};
  double origin_x = run_box.x_min, origin_y = run_box.y_min;
  // The crop follows the run along the line but takes the line's full extent across it. The origin
  // moves to the line's edge on that axis, because copy_subtree_from needs it to place the new
  // boxes on the page.
  if (vertical) {
    origin_x = line_box.x_min;
    crop.x_min = 0;
    crop.x_max = line_box.x_max - line_box.x_min;
    crop.y_min = std::max(crop.y_min, 0.0);
  } else {
    origin_y = line_box.y_min;
    crop.y_min = 0;
    crop.y_max = line_box.y_max - line_box.y_min;
    crop.x_min = std::max(crop.x_min, 0.0);
  }
  crop.x_max = std::min(crop.x_max, static_cast<double>(image->get_width()));
  crop.y_max = std::min(crop.y_max, static_cast<double>(image->get_height()));
  if (!(area(crop) > 0.0)) return false;
  const common::BoxedImage view(*image, crop);
  std::shared_ptr<common::BasicImage> turned;
  // Letters that lie on their side in a vertical line are turned upright for the engine. turned is
  // declared outside the branch because read_image refers to it until the end.
  if (vertical) turned = common::rotate_image_counterclockwise(view);
  const common::Image& read_image = vertical ? static_cast<const common::Image&>(*turned) : view;

  BasicOCRResult& r = result();
  double run_mean = 0.0;
  for (const int32_t blob : run) run_mean += r.get_blob_local_proba(blob);
  if (!run.empty()) run_mean /= static_cast<double>(run.size());

  common::TestProgressMonitor monitor(nullptr);
  MetaData meta;
  if (print_images_) {
    engine_->set_print_debug_log(true);
    engine_->set_debug_log_directory(common::decode_utf8(join(debug_log_dir_, "KOV_reprocessing_logs").string()));
  }
  std::shared_ptr<OCRResult> read = engine_->read(read_image, &monitor, &meta);
  if (read == nullptr) return false;
  const double latin_mean = mean_blob_local_proba(*read);
  // The old reading wins only by a clear margin. Against a new mean of 0.6 the limit is 0.72, so
  // an old mean of 0.66 is replaced and 0.8 is kept. An empty run has mean 0 and is not refused
  // here.
  if (run_mean > 1.2 * latin_mean) return false;
  // A reading without a first blob would only cut the words of the run.
  if (!first_word_has_blob(*read)) return false;
  auto latin = std::dynamic_pointer_cast<BasicOCRResult>(read);
  // The merge needs a BasicOCRResult, so a reading of another type is converted into one.
  if (latin == nullptr) latin = std::make_shared<BasicOCRResult>(*read);
  if (make_lower) {
    to_lower_case_if_all_upper(*latin);
  } else if (make_upper) {
    to_upper_case_if_all_lower(*latin);
  }
  // Runs are numbered through the caller's counter, which advances only after both files are
  // written. A null counter turns this output off.
  if (print_images_ && run_counter_ != nullptr) {
    const std::filesystem::path dir = join(debug_log_dir_, "KOV_reprocessing") / std::to_string(*run_counter_);
    common::create_directories_checked(dir);
    const char* name = read_image.get_type() == 1 ? "image.tiff" : "image.png";
    common::save_image(read_image, common::decode_utf8((dir / name).string()));
    std::ofstream out(dir / "result.txt", std::ios::binary | std::ios::trunc);
    if (!out) throw std::string("error, could not open ") + (dir / "result.txt").string();
    out << common::encode_utf8(page_text(*latin, latin->get_first_page()));
    ++*run_counter_;
  }
  // The word is split before next_word is asked for, so the neighbours handed to the merge are
  // those the cut leaves behind. From here on the result is being changed.
  cut_word_at_blob(r, after_blob, current_word);
  const int32_t next_word = current_word != -1 ? r.get_next_word_or_none(current_word) : -1;
  current_word = copy_subtree_from(r, *latin, line, before_word, next_word, before_blob, after_blob, origin_x,
                                   origin_y, vertical);
  return true;
}

// The plain mean over all blobs, where a long word weighs more than a short one. It follows first
// and next links and asks for no alternates.
double KOVReprocessor::mean_blob_local_proba(const OCRResult& result) {
  double sum = 0.0;
  std::size_t count = 0;
  for (int32_t page = result.get_first_page(); page >= 0; page = result.get_next_page(page)) {
    for (int32_t zone = result.get_first_text_zone(page); zone >= 0; zone = result.get_next_text_zone(zone)) {
      for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
        for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
          for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
            sum += result.get_blob_local_proba(b);
            ++count;
          }
        }
      }
    }
  }
  // A reading without blobs gives 0.0 and avoids a division by zero. Any run with a positive mean
  // is then kept as it was.
  return count == 0 ? 0.0 : sum / static_cast<double>(count);
}

bool KOVReprocessor::punctuation_leads_to_latin(const std::u16string& rest, int32_t blob) const {
  for (const char16_t c : rest) {
    const char16_t h = to_half_width(c);
    if (is_latin(h)) return false;
    if (!is_punctuation(h)) return true;
  }
  const OCRResult& r = *result_;
  std::unordered_set<int32_t> seen;
  // Goes on past blobs with an empty value and across no word boundary of its own; the set ends
  // the walk if the chain returns to a blob already seen.
  for (int32_t b = r.get_next_blob(blob); b >= 0 && seen.insert(b).second; b = r.get_next_blob(b)) {
    for (const char16_t c : r.get_blob_value(b)) {
      const char16_t h = to_half_width(c);
      if (!is_latin(h)) return false;
      if (!is_punctuation(h)) return true;
    }
  }
  return true;
}

}  // namespace ocr
