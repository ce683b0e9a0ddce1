// The read of the decision engine: five stages, each timed and given its
// share of the progress range through one SubProgressMonitor (binarisation
// 10, segmentation 15, single-character recognition 50, decision 20, final
// pass 5), then the result files.
//
// The read catches nothing: an exception of a stage, or the cancellation a
// host's monitor throws from progress, leaves the read, releasing what it
// made; the stage timings appended so far stay in the metadata, a stage
// still running appends nothing. Pages pass between the stages by pointer:
// a grey or binary page of the caller is used in place, and every image the
// binarisation makes replaces its predecessor in one of two holders that
// live until the read returns (the final pass reads the grey page).
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "decision/engine/decision_engine.h"
#include "decision/kov_reprocessing/kov_reprocessor.h"
#include "engine/result/dot_dump.h"
#include "engine/result/text_dump.h"
#include "foundation/core/timer.h"
#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/normalize/rescale.h"
#include "foundation/preprocessing/preprocessing_images.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "language_models/model/language_model.h"
#include "segmentation/diagrams/segmentation_diagrams.h"

namespace ocr {
namespace {

// A stage timing, appended only when the stage finishes.
class StageTimer {
 public:
  // The clock starts at construction, so where a StageTimer is declared decides what it measures.
  explicit StageTimer(const std::string& name) : timer_(name, false, std::cout) { timer_.start(); }
  void stop() {
    // The test lets stop be called twice: segmentation is stopped when its stage ends and passes
    // through here again when it is appended at the end of the read.
    if (timer_.running()) timer_.stop();
  }
  void append_to(MetaData& meta_data) {
    stop();
    meta_data.push_back(common::TimeResult{timer_.elapsed(), timer_.name()});
  }

 private:
  Timer timer_;
};

// While a read writes below its numbered sub-directory: takes the engine
// back to the parent directory when the read ends, however it ends.
class ReadDirectoryScope {
 public:
  // The read count must be raised before this runs, because the count names the sub-directory:
  // with "logs" as directory and a count of 3, the read writes below "logs/3". The base is copied
  // before the engine is given its new directory. An inactive scope touches nothing, here or on
  // restoring.
  ReadDirectoryScope(DecisionEngine& engine, bool active) : engine_(engine), active_(active) {
    if (!active_) return;
    const std::filesystem::path base = engine_.settings().debug_log_dir;
    engine_.set_debug_log_directory(join_path(base, std::to_string(engine_.reads())).u16string());
  }
  ReadDirectoryScope(const ReadDirectoryScope&) = delete;
  ReadDirectoryScope& operator=(const ReadDirectoryScope&) = delete;
  void restore() {
    if (!active_) return;
    // Cleared before the call, so that a restore that throws is not tried a second time by the
    // destructor.
    active_ = false;
    // Works from the directory in the settings at this moment and strips one level, "logs/3" back
    // to "logs". It therefore relies on nothing else having changed that directory during the
    // read.
    engine_.set_debug_log_directory(engine_.settings().debug_log_dir.parent_path().u16string());
  }
  ~ReadDirectoryScope() {
    // A destructor that lets an exception out ends the program, so the failure stops here. On the
    // normal path the read calls restore itself, where a failure still reaches the caller.
    try {
      restore();
    } catch (...) {
      // The read's own failure is the one the caller needs; a member that
      // refuses the directory now refused it at the start already.
    }
  }

 private:
  DecisionEngine& engine_;
  bool active_;
};

// A page of four bytes a pixel as colour (its first three bytes, red, green
// and blue; the fourth is not read).
std::shared_ptr<common::Image> colour_of_four_byte_page(const common::Image& page) {
  const int32_t width = page.get_width();
  const int32_t height = page.get_height();
  // The constructor takes the height before the width. The resolution is carried over from the
  // page.
  auto colour = std::make_shared<common::BasicImage>(height, width, common::kColourImage, page.get_x_resolution(),
                                                     page.get_y_resolution());
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = page.get_row(y);
    uint8_t* out = colour->get_row(y);
    if (in == nullptr || out == nullptr) continue;
    for (int32_t x = 0; x < width; ++x) {
      // Steps of four bytes in, three out: pixel 2 is read from bytes 8 to 10 and written to bytes
      // 6 to 8.
      out[3 * x] = in[4 * x];
      out[3 * x + 1] = in[4 * x + 1];
      out[3 * x + 2] = in[4 * x + 2];
    }
  }
  return colour;
}

// Settings are plain ints while the binarisation takes bytes. A bare cast would wrap 300 to 44;
// here it becomes 255, and -5 becomes 0.
uint8_t clamp_byte(int32_t value) { return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value); }

// Replaces an existing file. Binary mode keeps the bytes as encoded, without line-end translation.
void write_text_file(const std::filesystem::path& path, const std::string& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw std::string("cannot write the result file ") + path.string();
  out << bytes;
  // Output is buffered, so a full disk may show only on the flush. Left to the stream's
  // destructor, that failure would go unnoticed.
  if (!out.flush()) throw std::string("cannot write the result file ") + path.string();
}

}  // namespace

// The order of the recognizer's languages matters: the first Asian one is taken and later ones are
// not looked at. A recognizer without any makes the read fail when it reaches the segmentation.
common::LanguageTag DecisionEngine::page_language() const {
  const SingleCharRecognizer& recognizer = required_recognizer();
  for (int i = 0; i < recognizer.get_nb_languages(); ++i) {
    const int32_t language = recognizer.get_nth_language(i);
    if (common::is_asian_language(language)) return static_cast<common::LanguageTag>(language);
  }
  throw std::string(kNoPageLanguage);
}

// Leaves both pointers set, whatever the type of the page. Callers must keep the two holders alive
// as long as they use the pointers, since a pointer may refer to a held image; binary may also
// point at the caller's own page.
void DecisionEngine::binarize(const common::Image& page, const common::Image*& grey, const common::Image*& binary,
                              std::shared_ptr<common::Image>& grey_holder,
                              std::shared_ptr<common::Image>& binary_holder) const {
  const common::Image* source = nullptr;
  std::shared_ptr<common::Image> source_holder;
  grey = nullptr;
  binary = nullptr;
  // After the switch exactly one of source, grey and binary is set, and the steps below choose
  // their work by which one it is. A type not named here is taken as binary.
  switch (page.get_type()) {
    case common::kColourImage:
      source = &page;
      break;
    case common::kGreyImage:
      grey = &page;
      break;
    case common::kFourByteImage:
      // Four bytes a pixel are colour with a spare byte, never bilevel.
      source_holder = colour_of_four_byte_page(page);
      source = source_holder.get();
      break;
    default:
      binary = &page;
      break;
  }
  // Scaling is done on grey levels, so a binary or colour page is converted first and its own
  // pointer cleared. Afterwards only grey is set, and a page that came in binary will be binarised
  // again below.
  if (settings_.change_image_size) {
    // Written as a negated comparison so that a NaN factor is refused along with zero and negative
    // ones.
    if (!(settings_.scale_factor > 0.0)) throw std::string(kBadScaleFactor);
    if (binary != nullptr) {
      grey_holder = std::make_shared<common::GreyLevelImage>(*binary);
      binary = nullptr;
      grey = grey_holder.get();
    } else if (source != nullptr) {
      grey_holder = std::make_shared<common::GreyLevelImage>(*source);
      source = nullptr;
      grey = grey_holder.get();
    }
    // The cast drops the fraction: a width of 1001 at a factor of 0.5 gives 500.
    const auto width = static_cast<int32_t>(grey->get_width() * settings_.scale_factor);
    const auto height = static_cast<int32_t>(grey->get_height() * settings_.scale_factor);
    // The grey image read here may be the one grey_holder owns. The new image is complete before
    // the assignment releases the old one, and the raw pointer must be renewed right after it. The
    // deskewing below follows the same pattern.
    grey_holder = common::rescale_image(*grey, width, height);
    grey = grey_holder.get();
  }
  // The page is straightened in the form it has at this point: colour, binary or grey. It comes
  // after the scaling and before the binarisation, so a page that is still colour or grey is
  // binarised from its straightened image.
  if (settings_.deskew_image) {
    if (source != nullptr) {
      source_holder = std::make_shared<DeskewedImage>(*source, preproFunctions_);
      source = source_holder.get();
      grey = nullptr;
      binary = nullptr;
    } else if (grey == nullptr) {
      binary_holder = std::make_shared<DeskewedImage>(*binary, preproFunctions_);
      binary = binary_holder.get();
    } else {
      grey_holder = std::make_shared<DeskewedImage>(*grey, preproFunctions_);
      grey = grey_holder.get();
      binary = nullptr;
    }
  }
  // A page that came in binary and was not scaled skips this, so contrast, threshold and smooth
  // have no effect on it. Colour is preferred as input when present.
  if (binary == nullptr) {
    binary_holder = std::make_shared<BinarizedImage>(source != nullptr ? *source : *grey, preproFunctions_,
                                                     clamp_byte(settings_.contrast), clamp_byte(settings_.threshold),
                                                     clamp_byte(settings_.smooth));
    binary = binary_holder.get();
  }
  // From here source must not be read, as it may point at the image released here. The colour copy
  // goes before the next page-sized image is allocated.
  source_holder.reset();
  // The grey page handed on is made from the binary one in every case, even when the caller passed
  // a grey page. Both images thus have the same size and the same deskewing.
  grey_holder = std::make_shared<common::GreyLevelImage>(*binary);
  grey = grey_holder.get();

  if (settings_.print_binarized_image && !settings_.debug_log_dir.empty()) {
    const std::filesystem::path path =
        std::filesystem::absolute(join_path(settings_.debug_log_dir, settings_.binarized_image_file));
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    common::write_tiff(common::BasicImage(*binary), path.u16string());
    // The PNG sits beside the TIFF under the same name, "page.tif" giving "page.png", and shows
    // the grey page made just above.
    if (settings_.deskew_image) {
      std::filesystem::path png = path;
      png.replace_extension(".png");
      common::write_png(common::BasicImage(*grey), png.u16string());
    }
  }
}

void DecisionEngine::recognize_characters(BasicOCRResult& result, const ocr_asian::SegmentedText& text,
                                          common::ProgressMonitor* monitor, MetaData* meta_data) {
  // Set before the stage runs, so the result already has the option while the stage fills it.
  result.set_filter_spaces_between_asian_chars(settings_.filter_spaces_between_asian_chars);
  if (!single_char_stage_) throw std::string(kNoSingleCharStage);
  single_char_stage_(*this, result, text, monitor, meta_data);
  // Dumps the result as the recognition left it: the read filters the alternates only after this
  // method returns.
  if (settings_.print_result_before_decision && !settings_.debug_log_dir.empty()) {
    const std::filesystem::path path = join_path(settings_.debug_log_dir, "result_before_decision.dot");
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    write_dot_file(path, result);
  }
}

// Without a debug directory nothing is written, even when the text or dot output is switched on.
void DecisionEngine::write_result_files(const BasicOCRResult& result) const {
  if (settings_.debug_log_dir.empty()) return;
  if (settings_.print_result_as_text) {
    // The text file holds the first page of the result, while the dot file is given the whole
    // result.
    const std::u16string text = get_page_text(result, result.get_first_page());
    write_text_file(join_path(settings_.debug_log_dir, settings_.result_as_text_file), common::encode_utf8(text));
  }
  if (settings_.print_result_as_dot) {
    const std::filesystem::path path = join_path(settings_.debug_log_dir, settings_.result_as_dot_file);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    write_dot_file(path, result);
  }
}

std::shared_ptr<OCRResult> DecisionEngine::read(const common::Image& page, common::ProgressMonitor* monitor,
                                                MetaData* meta_data) {
  MetaData local_meta_data;
  // The stages can append without testing for null; with no metadata from the caller, the timings
  // are dropped with the local list.
  MetaData& meta = meta_data != nullptr ? *meta_data : local_meta_data;
  StageTimer total("total_read_time");
  common::SubProgressMonitor stages(monitor);
  latin_engine_hook();
  // Fetched before the read is counted and the directory moved, so that a failure here leaves both
  // as they were.
  ocr_asian::TextSegmentor& segmentor = required_segmentor();
  auto result = std::make_shared<BasicOCRResult>();
  ++nbReads_;
  // Stays after the increment of nbReads_, which supplies the sub-directory's name, and before the
  // first stage, so that the dumps of the stages land in it.
  ReadDirectoryScope directory(*this, settings_.add_zone_to_debug_log_dir);

  const common::Image* grey = nullptr;
  const common::Image* binary = nullptr;
  std::shared_ptr<common::Image> grey_holder;
  std::shared_ptr<common::Image> binary_holder;
  {
    StageTimer timer("binarization");
    stages.start_next_step(10);
    binarize(page, grey, binary, grey_holder, binary_holder);
    timer.append_to(meta);
  }

  StageTimer segmentation("segmentation");
  stages.start_next_step(15);
  stages.progress(0);
  // The segmentor gets the grey page made from the binary one. The read never deletes the returned
  // text, and it uses the object until the direction is fetched below.
  ocr_asian::SegmentedText* text = segmentor.segment(grey, *binary, page_language(), &stages, &meta);
  if (text == nullptr) throw std::string(kNoSegmentedText);
  if (settings_.print_segmented_text && !settings_.debug_log_dir.empty()) {
    const std::filesystem::path path = join_path(settings_.debug_log_dir, settings_.segmented_text_file);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    ocr_asian::export_segmented_text_to_dia(*text, path);
  }
  stages.progress(100);
  // Stopped here but appended at the end of the read, so its entry follows those of recognition
  // and decision. A read that fails in between leaves no segmentation entry.
  segmentation.stop();

  {
    StageTimer timer("single_char_OCR");
    stages.start_next_step(50);
    stages.progress(0);
    recognize_characters(*result, *text, &stages, &meta);
    // The recognition has taken what it needs from the text. The object itself must outlive this
    // call, as its direction is still asked for below.
    text->clear_all_blobs_words_and_lines();
    stages.progress(100);
    timer.append_to(meta);
  }
  // The alternates are filtered after the dump made before the decision and ahead of the language
  // models, so the decision works on the filtered set.
  result->filter_all_alternates();
  result->collect_all_other_engine_kinds();

  const uint32_t direction = text->get_text_direction();
  {
    StageTimer timer("decision");
    stages.start_next_step(20);
    stages.progress(0);
    // Both model lists must know the text direction before decide runs.
    for (const std::shared_ptr<LanguageModel>& model : components_.language_models_step1) model->set_mode(direction);
    for (const std::shared_ptr<LanguageModel>& model : components_.language_models_step2) model->set_mode(direction);
    decide(*result, &stages);
    stages.progress(100);
    timer.append_to(meta);
  }

  stages.start_next_step(5);
  stages.progress(0);
  if (settings_.kov_post_processing) {
    // Checked at this point, so a missing engine shows only after the decision has been made. The
    // exception is a plain C string, unlike the std::string the read throws elsewhere, and a
    // handler must catch both types.
    if (components_.latinRecognizerWithDecision_ == nullptr) {
      throw "error, kov_post_processing needs DecisionEngine's latinRecognizerWithDecision_";
    }
    const common::Image* page_image = grey != nullptr ? grey : binary;
    // The scope is still active, so with numbered directories this is the directory of the current
    // read.
    const std::u16string dir = common::decode_utf8(settings_.debug_log_dir.string());
    if (direction == 2) {
      reprocess_with_kov_direction2(result, components_.latinRecognizerWithDecision_, page_image, dir,
                                    settings_.print_images_KOV_reprossessing, &nbReprocessingDumps_);
    } else {
      reprocess_with_kov(result, components_.latinRecognizerWithDecision_, page_image, dir,
                         settings_.print_images_KOV_reprossessing, &nbReprocessingDumps_);
    }
  }
  // Runs after the reprocessing, so it sees the result with those changes in it, and before the
  // result files, which therefore show the final state.
  final_pass(*result, direction);
  write_result_files(*result);
  // Must follow write_result_files, which would otherwise write into the parent directory. The
  // explicit call lets a failure reach the caller, which the destructor would swallow.
  directory.restore();

  stages.progress(100);
  if (monitor != nullptr) monitor->progress(100);
  segmentation.append_to(meta);
  // Appended last, so a total_read_time entry marks a read that came through all its stages.
  total.append_to(meta);
  return result;
}

}  // namespace ocr
