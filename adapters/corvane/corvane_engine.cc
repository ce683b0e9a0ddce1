// The outside engine as a page engine: resources, the page read, clones and
// the single-character face.
#include "adapters/corvane/corvane_engine.h"

#include <iostream>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "foundation/core/timer.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/preprocessing/preprocessing_images.h"
#include "segmentation/text/segmented_text.h"

namespace ocr {

namespace {

// Reads a page by framing it, deriving grey and bilevel versions and passing a 1-bit copy to the
// library, whose output words become the result object. load_ressources has to come first: it
// fills the function table, the dictionary and the segmentor and creates the handle that read
// passes along. recognise is a thin layer over read that keeps its answer in blob_result_. The
// text direction is state kept between calls, because a page read while it is open settles it for
// later pages and clones.
constexpr const char* kInitDoing = "while initializing OCREngineFromCorvane";

// Subtracts, so a positive dx moves the box to the left: with a margin of 10, an x_min of 25
// becomes 15.
void move_box(Box& box, double dx, double dy) {
  box.x_max -= dx;
  box.x_min -= dx;
  box.y_max -= dy;
  box.y_min -= dy;
}

}  // namespace

std::string corvane_error_text(int32_t code, const char* function, const char* doing) {
  return "error " + std::to_string(code) + " in " + function + "() " + doing;
}

void shift_result_boxes(BasicOCRResult& result, double dx, double dy) {
  result.blobs().for_each_live([&](int32_t, BasicBlob& b) { move_box(b.coordinates, dx, dy); });
  result.words().for_each_live([&](int32_t, BasicWord& w) { move_box(w.coordinates, dx, dy); });
  result.lines().for_each_live([&](int32_t, BasicLine& l) { move_box(l.coordinates, dx, dy); });
}

OCREngineFromCorvane::~OCREngineFromCorvane() {
  // table() would throw without a table, so the pointers are tested directly. Members are
  // destroyed after this body, so the dictionary and the table still exist while the handle is
  // ended.
  if (engine_handle_ != nullptr && functions_ && functions_->Olvu_ore_term != nullptr) {
    const int32_t status = functions_->Olvu_ore_term(&engine_handle_);
    if (status == 0) {
      engine_handle_ = nullptr;
    } else {
      // Building or writing the text can throw, and an exception leaving a destructor would end
      // the process.
      try {
        std::cerr << corvane_error_text(status, "Olvu_ore_term", "while terminating OCREngineFromCorvane") << "\n";
      } catch (...) {
      }
    }
  }
}

const Corvane_functions& OCREngineFromCorvane::table() const {
  if (!functions_) throw std::string("error, OCREngineFromCorvane is used before its resources are loaded");
  return *functions_;
}

std::shared_ptr<common::RessourcesManager> OCREngineFromCorvane::create_ressources_manager() {
  return std::make_shared<CorvaneRessourceManager>();
}

void OCREngineFromCorvane::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                           common::RessourcesManager& manager) {
  prepro_ = load_prepro_library();
  const std::vector<std::filesystem::path> directories(first, last);
  // Either manager will do, so a page engine can share the table and dictionary held by a
  // single-character recognizer's manager. Any other class is refused by name.
  if (auto* page_manager = dynamic_cast<CorvaneRessourceManager*>(&manager)) {
    functions_ = page_manager->get_functions();
    dictionary_ = page_manager->get_dictionary(dico_file_name_, directories);
  } else if (auto* scr_manager = dynamic_cast<CorvaneSCRRessourceManager*>(&manager)) {
    functions_ = scr_manager->get_functions();
    dictionary_ = scr_manager->get_dictionary(dico_file_name_, directories);
  } else {
    throw std::string("error, OCREngineFromCorvane cannot load its resources through a ") +
        manager.get_class_name();
  }
  void* handle = nullptr;
  const int32_t status = table().Olvu_ore_init(dictionary_.get(), &handle);
  if (status != 0) throw corvane_error_text(status, "Olvu_ore_init", kInitDoing);
  // A second load replaces the engine; the first one is ended, not leaked.
  if (engine_handle_ != nullptr) table().Olvu_ore_term(&engine_handle_);
  engine_handle_ = handle;
  const std::shared_ptr<common::RessourcesManager> segmentor_manager = segmentor_.create_ressources_manager();
  segmentor_.set_ressources(first, last, *segmentor_manager);
}

std::shared_ptr<OCRResult> OCREngineFromCorvane::read(const common::Image& image, common::ProgressMonitor*,
                                                      MetaData* meta_data) {
  // The timers get a target even when the caller passes no metadata. local_timings is declared
  // outside the timed scope so that it outlives them.
  MetaData local_timings;
  MetaData* timings = meta_data != nullptr ? meta_data : &local_timings;
  std::shared_ptr<OCRResult> answer;
  {
    ScopedTimer total("total_read_time", timings);
    const int32_t m = white_surrounding;
    common::BasicImage framed;
    // A page 100 wide and 50 high with m = 10 becomes 120 by 70, with the original pasted at
    // offset 10, 10.
    if (m > 0) {
      framed.reset(image.get_height() + 2 * m, image.get_width() + 2 * m, image.get_type(), 300, 300);
      framed.fill_white();
      common::paste_image(framed, image, m, m);
    }
    // page may refer to framed, and the two plain pointers below to page or to their owners, so
    // framed and the owners are declared at this level and not inside the switch.
    const common::Image& page = m > 0 ? static_cast<const common::Image&>(framed) : image;
    std::unique_ptr<common::BasicImage> grey_owned;
    std::unique_ptr<common::BasicImage> bilevel_owned;
    const common::Image* grey = nullptr;
    const common::Image* bilevel = nullptr;
    {
      ScopedTimer binarization("binarization", timings);
      // The segmentor takes both versions and the library takes the bilevel one. Whatever the page
      // already is gets used in place and only the missing version is built; a colour page needs
      // two steps, as its bilevel version is made from the grey one.
      switch (page.get_type()) {
        case common::kBilevelImage:
          bilevel = &page;
          grey_owned = std::make_unique<common::GreyLevelImage>(page);
          grey = grey_owned.get();
          break;
        case common::kGreyImage:
          grey = &page;
          bilevel_owned = std::make_unique<BinarizedImage>(page, prepro_, 40, 128, 0xF8);
          bilevel = bilevel_owned.get();
          break;
        case common::kColourImage:
          grey_owned = std::make_unique<common::GreyLevelImage>(page);
          grey = grey_owned.get();
          bilevel_owned = std::make_unique<BinarizedImage>(*grey, prepro_, 40, 128, 0xF8);
          bilevel = bilevel_owned.get();
          break;
        default:
          throw "error in OCREngineFromCorvane::read, only bilevel, grey and colour pages can be read";
      }
    }
    // The segmentor's answer overwrites the open value 3, so later pages use it as it stands until
    // a setter puts 3 back.
    if (text_direction_ == 3) {
      common::TestProgressMonitor silent;
      MetaData dropped;
      const ocr_asian::SegmentedText* text = segmentor_.segment(grey, *bilevel, common::SCHINESE, &silent, &dropped);
      text_direction_ = text->get_text_direction();
    }
    const uint16_t vertical = text_direction_ == 1 ? 1 : 0;
    // record holds only the raw address of the first row, so compact must stay alive until the
    // recognition call returns.
    const common::BasicImage compact(static_cast<const common::Image&>(*bilevel));
    KvolnumxImage record{};
    record.first_row = reinterpret_cast<uintptr_t>(compact.get_row(0));
    record.bytes_per_row = static_cast<uint32_t>(compact.get_bytes_per_row());
    record.width = static_cast<uint32_t>(compact.get_width());
    record.height = static_cast<uint32_t>(compact.get_height());
    record.x_resolution = static_cast<uint32_t>(compact.get_x_resolution());
    record.y_resolution = static_cast<uint32_t>(compact.get_y_resolution());
    record.magic = KVOLNUMX_IMAGE_MAGIC;
    const KvolnumxArea area{0, 0, compact.get_width(), compact.get_height()};
    // Each page gets its own zeroed buffer of 1 MiB (262144 words of 4 bytes).
    std::vector<uint32_t> buffer(kBufferWords, 0);
    uint64_t has_result = 0;
    table().Olvu_ore_recognition(engine_handle_, &record, &area, buffer.data(), kBufferWords, &has_result, vertical,
                                 263, nullptr);
    // has_result starts at 0, so the buffer is parsed only if the library sets it; otherwise the
    // caller gets a default-made result object, not null.
    if (has_result == 0) {
      answer = std::make_shared<OCRResultFromCorvane>();
    } else {
      auto result = std::make_shared<OCRResultFromCorvane>(buffer.data(), buffer.size(), language,
                                                           first_candidate_proba, other_candidate_penalty, charset_,
                                                           static_cast<int32_t>(text_direction_), skip_latin);
      if (m > 0) shift_result_boxes(*result, m, m);
      answer = std::move(result);
    }
  }
  return answer;
}

std::shared_ptr<OCREngineFromCorvane> OCREngineFromCorvane::make_clone() const {
  auto copy = std::make_shared<OCREngineFromCorvane>();
  copy->functions_ = functions_;
  copy->dictionary_ = dictionary_;
  copy->dico_file_name_ = dico_file_name_;
  copy->language = language;
  copy->prepro_ = prepro_;
  copy->white_surrounding = white_surrounding;
  copy->first_candidate_proba = first_candidate_proba;
  copy->other_candidate_penalty = other_candidate_penalty;
  copy->charset_ = charset_;
  copy->text_direction_ = text_direction_;
  // An engine without a handle gives a clone without one. Otherwise the clone gets a new handle
  // over the shared dictionary, so that each destructor ends only its own.
  if (engine_handle_ != nullptr) {
    const int32_t status = table().Olvu_ore_init(dictionary_.get(), &copy->engine_handle_);
    if (status != 0) throw corvane_error_text(status, "Olvu_ore_init", kInitDoing);
  }
  copy->segmentor_ = segmentor_;
  copy->skip_latin = skip_latin;
  return copy;
}

std::shared_ptr<OCREngine> OCREngineFromCorvane::clone(bool) { return make_clone(); }

std::shared_ptr<SingleCharRecognizer> OCREngineFromCorvane::clone_single_char(bool) { return make_clone(); }

const SingleBlobResult* OCREngineFromCorvane::recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                                        MetaData* meta_data, bool, const std::vector<int>*,
                                                        unsigned char*) {
  const std::shared_ptr<OCRResult> result = read(image, monitor, meta_data);
  // The pointer returned leads to a member, so the next call rebuilds the answer a caller may
  // still hold.
  blob_result_.build_word_candidates(*result, 10, 100.0, true);
  return &blob_result_;
}

}  // namespace ocr
