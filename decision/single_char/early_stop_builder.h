// ocr::EarlyStopOCRResultBuilder: the single-character stage of a read. It
// turns a segmented page into a first OCR result: one text zone, its lines,
// their words and, at every place of a line where a character may begin (a
// start point), a chain of alternative blobs with their readings.
//
// Method, per line (lines are finished from the last to the first, so every
// line knows the result id of the one after it):
//  1. the line's atoms are put in reading order (words by their centres, the
//     atoms of a word by theirs) and every word-beginning atom gets a start
//     point, pushed on a stack;
//  2. a start point taken off the stack is grown: groups of at most five
//     atoms, then fewer, are cut out and read; every group that reads at 0.1
//     or better is written as a chain of blobs (one per kept alternative) and
//     registers the start point after it. Growth stops early at a reading
//     above 0.8 that is not the first piece of a larger character. A start
//     point that read poorly may then try a cut inside an atom, a latin and a
//     recovery reading, and last a one-atom fallback blob;
//  3. when the stack runs dry before a blob reaches the line's end, the
//     furthest start point gets a one-atom rejected blob (no reading), and
//     every start point left without a blob gets one up to the next start
//     point, so that the line stays covered;
//  4. the words (their first blob is the chain at their first atom) and the
//     line are added to the result.
//
// The blob graph: the blobs that begin at one start point chain through
// first_alternate, the newest group first; a blob's next_blob is the head of
// the chain where it ends, except across a word boundary (-1 there).
//
// Text direction 1 is vertical (the along-line coordinate is y), any other
// value horizontal (x). Boxes are (x_max, y_max, x_min, y_min), maxima one
// past the last pixel; along-line pixel spans are inclusive.
//
// The builder takes what the decision engine would hand it as one settings
// struct; it keeps no pointer to the settings, only to what they name. One
// builder serves one page on one thread: construct, build once, destroy.
#ifndef DECISION_SINGLE_CHAR_EARLY_STOP_BUILDER_H_
#define DECISION_SINGLE_CHAR_EARLY_STOP_BUILDER_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "decision/single_char/start_points.h"
#include "engine/logistic_function.h"
#include "engine/meta_data.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/result/enum_names.h"
#include "engine/single_blob_result.h"
#include "engine/single_char_recognizer.h"
#include "foundation/core/box.h"
#include "foundation/core/progress.h"
#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/text/segmented_text.h"

namespace ocr {

class AllFontMetrics;

// What the engine hands the stage besides the page and the result.
struct SingleCharStageSettings {
  SingleCharRecognizer* recognizer = nullptr;        // "recognizer"; required
  SingleCharRecognizer* latin_recognizer = nullptr;  // "latin_recognizer"
  SingleCharRecognizer* recovery_engine = nullptr;   // "recovery_engine"
  const AllFontMetrics* font_metrics = nullptr;      // may be null
  // Where the per-line debug files go (early_stop_debug_directory of the
  // engine's "debug_log_dir").
  std::filesystem::path debug_directory;
  bool print_debug_images = false;  // "print_stuck_characters_and_cut_images"
  common::LanguageTag language = common::NOLANGUAGE;  // page_language
  common::ProgressMonitor* progress_monitor = nullptr;
  MetaData* metadata = nullptr;
  // Despeckling of blob images; without a table (or its despeckl_c_mem
  // entry) blob images are only cropped to their ink.
  const common::PreproFunctions* prepro_functions = nullptr;
  // When given, a fit function (a = distance, b = probability) per blob.
  std::map<int32_t, LogisticFunction>* blob_fit_functions = nullptr;
};

// The first of the recognizer's languages that is JAPANESE, MALAY, KOREAN,
// SCHINESE or TCHINESE, else its last language, NOLANGUAGE when it has none.
common::LanguageTag page_language(const SingleCharRecognizer& recognizer);
// debug_log_dir / "EarlyStopOCRResultBuilder".
std::filesystem::path early_stop_debug_directory(const std::filesystem::path& debug_log_dir);

// What one growing try reports to the start-point processing.
struct BlobTryOutcome {
  double proba = 0.0;
  int nb_atoms = 0;
  Box box;
  bool latin_like = false;
  bool ink_beyond_window = false;
  bool part_of_larger_char = false;
  bool narrow_latin = false;
  const SingleBlobResult* recognition = nullptr;  // the recognizer's own
};

// Above this probability a growing try stops the growing at its start
// point (unless the reading may be a piece of a larger one, or ink lies
// beyond its window): the smaller groups are not tried.
inline constexpr double kEarlyStopProbability = 0.8;
// Under this probability a growing try makes no blob (and a start point
// where no try made one takes the one-atom fallback).
inline constexpr double kMinBlobProbability = 0.1;

// The character tests of a try.
bool is_latin_like_char(char16_t c);
bool may_be_part_of_larger_char(char16_t c, bool vertical, common::LanguageTag language);
bool is_narrow_latin_char(char16_t c);
// 20 or more colour changes along the columns at 1/3 and 2/3 of the width
// and the rows at 1/3 and 2/3 of the height.
bool is_complex_blob_image(const common::Image& image);

class EarlyStopOCRResultBuilder {
 public:
  // Clones the recognizer (clone_single_char with true) for the rescaled
  // readings. Throws a std::string when settings.recognizer is null.
  EarlyStopOCRResultBuilder(BasicOCRResult& result, const ocr_asian::SegmentedText& text,
                            const SingleCharStageSettings& settings);
  EarlyStopOCRResultBuilder(const EarlyStopOCRResultBuilder&) = delete;
  EarlyStopOCRResultBuilder& operator=(const EarlyStopOCRResultBuilder&) = delete;
  // Not virtual on purpose: the stage destroys the builder by its own type.
  ~EarlyStopOCRResultBuilder() = default;

  // Fills the result for the whole page. Throws the text "BasicOcrResult
  // should always have a page" for a result without a page; exceptions of
  // the recognizers (cancellation included) and of the pools pass through,
  // what was written stays.
  void build();

 protected:
  using StartPointMap = std::unordered_map<StartPointKey, StartPoint, StartPointKeyHash>;

  // --- lines ---
  // Registers the first start points of a line: every word-beginning atom,
  // from the last to the first, so the line's first atom is processed first.
  virtual void init_start_points(uint32_t line_number, const ocr_asian::LineId& line);
  int32_t build_line(const ocr_asian::LineId& line, uint32_t line_number, int32_t next_id);
  int32_t process_line(const ocr_asian::WordId& first_word, uint32_t line_number,
                       const ocr_asian::LineId& line);
  void decide_rescaling(const ocr_asian::LineId& line, double thickness);
  int32_t count_lines() const;

  // --- atoms and start points ---
  void collect_word_atoms(const ocr_asian::WordId& word);
  void sort_line_atoms();
  StartPoint* add_start_point(const StartPoint& s, bool push);
  StartPoint* find_start_point(const StartPointKey& key);
  int32_t first_pixel_of_atom(uint32_t atom) const;
  int32_t last_pixel_of_atom(uint32_t atom) const;
  int32_t first_pixel_of_index(int32_t index) const { return first_pixel_of_atom(line_atoms_[index].atom); }
  int32_t last_pixel_of_index(int32_t index) const { return last_pixel_of_atom(line_atoms_[index].atom); }
  // The blob ids of the chain that begins at id, in chain order.
  std::vector<int32_t> chain_of(int32_t id) const;
  // Registers the start point after a blob ending before atom index k (or
  // ends the line when k is past the last atom). The chain from id becomes
  // its previous blobs unless atom k begins a word or id is negative.
  void register_follower(int32_t k, int32_t id);

  // --- growing ---
  void grow_blobs_at_start_point(StartPoint& s, uint32_t line_number);
  int count_blob_atoms(const StartPoint& s, int max_atoms, int32_t& first_pixel);
  void create_blobs_for_atoms(StartPoint& s, int max_atoms, BlobTryOutcome& outcome);
  int32_t add_blob_with_alternates(bool best_flag, int32_t alternative, const SingleBlobResult& r,
                                   const Box& box, int32_t nb_pixels, int32_t engine_kind,
                                   double& max_proba);
  void attach_blob_to_start_point(StartPoint& s, int32_t id);
  void create_fallback_blob(StartPoint& s, const SingleBlobResult* r0);

  // --- rejected blobs and the width estimate ---
  void create_rejected_blob_at_furthest_start_point();
  void create_rejected_blob_after_empty_start_point(size_t position, const std::vector<StartPoint*>& sorted);
  int32_t add_rejected_blob(const Box& box, int32_t nb_pixels, int32_t next_blob);
  void update_char_width_estimate(const Box& box, char16_t c);
  double average_char_extent(char16_t c) const;

  // --- blob images and reading ---
  std::shared_ptr<common::BasicImage> build_blob_image(int32_t first, int32_t end, int32_t first_pixel,
                                                       int32_t last_pixel, Box& box, bool despeckle) const;
  const SingleBlobResult* recognize_blob_image(const common::BasicImage& image, int nb_atoms, bool vertical,
                                               unsigned char* flags);

  // --- second opinions and cuts ---
  double create_latin_blobs(StartPoint& s, int max_atoms, const SingleBlobResult* fallback);
  double create_recovery_blobs(StartPoint& s, int max_atoms, const SingleBlobResult* fallback);
  double create_second_opinion_blobs(StartPoint& s, int max_atoms, const SingleBlobResult* fallback,
                                     SingleCharRecognizer& recognizer, bool latin);
  double cut_blob(StartPoint& s, double best, uint32_t line_number, bool& single_latin, bool force);

  // --- geometry and debug output ---
  bool vertical() const { return direction_ == ocr_asian::kVerticalText; }
  double along_extent(const Box& b) const { return vertical() ? b.y_max - b.y_min : b.x_max - b.x_min; }
  const Box& atom_box_of_index(int32_t index) const;
  bool logging() const { return debug_log_ != nullptr && debug_log_->is_open(); }
  std::ostream& log() { return *debug_log_; }
  void save_debug_image(const common::Image& image, const std::string& name) const;
  void point_debug_directory(SingleCharRecognizer& recognizer) const;

  BasicOCRResult* result_;
  const ocr_asian::SegmentedText* segmented_text_;
  const AllFontMetrics* font_metrics_;
  SingleCharRecognizer* recognizer_;
  std::shared_ptr<SingleCharRecognizer> rescaled_recognizer_;
  SingleCharRecognizer* latin_recognizer_;
  SingleCharRecognizer* recovery_engine_;
  std::vector<LineAtom> line_atoms_;
  StartPointMap start_points_;
  std::vector<StartPoint*> pending_start_points_;
  bool line_finished_ = false;
  StartPoint* furthest_start_point_ = nullptr;
  std::map<int32_t, LogisticFunction>* blob_fit_functions_;
  std::filesystem::path debug_directory_;
  common::LanguageTag language_;
  common::DummyProgressMonitor no_monitor_;
  common::ProgressMonitor* progress_monitor_;
  common::SubProgressMonitor recognizer_monitor_;
  MetaData* metadata_;
  double char_width_estimate_ = 0.0;
  double char_width_variance_ = 0.0;
  uint32_t char_width_samples_ = 0;
  double width_tolerance_ = 0.3;
  bool print_debug_images_;
  uint32_t blob_counter_ = 0;
  double max_gap_factor_ = 1.0;
  bool rescale_enabled_ = false;
  double rescale_ratio_ = 1.0;
  double rescale_min_height_ = 0.0;
  std::unique_ptr<std::ofstream> debug_log_;
  const common::PreproFunctions* prepro_functions_;
  uint32_t direction_;
  double line_step_ = 0.0;  // progress of one line, in percent
  ocr_asian::LineId current_line_;
};

}  // namespace ocr

#endif  // DECISION_SINGLE_CHAR_EARLY_STOP_BUILDER_H_
