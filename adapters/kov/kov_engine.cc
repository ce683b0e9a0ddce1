// ocr::OCREngineFromKOV: resources, set-up of the library instance, reading a
// page, clones, character sets and the single-character path.
#include "adapters/kov/kov_engine.h"

#include <filesystem>
#include <typeinfo>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/dot_dump.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "recognizers/dictionary/same_proba.h"

namespace ocr {

namespace kov = common::kov;

namespace internal {

// Runs an outside recognition library through a table of its functions and turns its output into
// the program's own result types. The table must arrive first, by load_ressources or
// set_latin_resources; both then have init_kov_engine borrow the host's instance or create and
// configure one. read hands over the image, as one memory block or row by row through a callback,
// and copies the outcome before the library's output is freed. The single-character path is a read
// followed by a widening of its candidates. An ownership flag beside the handle decides whether it
// is destroyed here.
int supply_image_row(void* row_source, int32_t restart, unsigned char* buffer) {
  auto* source = static_cast<KovRowSource*>(row_source);
  if (source == nullptr || buffer == nullptr) return -1;
  // A zero restart rewinds to the top row; other values go on from the row after the last one
  // supplied.
  if (restart == 0) source->current_row = 0;
  if (source->current_row >= source->height) return -1;
  // Copies the pixels alone, without the padding that bytes_per_row may include.
  const std::size_t bytes = static_cast<std::size_t>(source->width) * source->bytes_per_pixel;
  const uint8_t* row = source->first_row + static_cast<std::ptrdiff_t>(source->current_row) * source->bytes_per_row;
  std::copy(row, row + bytes, buffer);
  ++source->current_row;
  return 0;
}

}  // namespace internal

namespace {

// Registered in the Asian set-up as the status report; it answers 0 whatever it is told.
int32_t ignore_status(void*, int32_t, int32_t) { return 0; }

// A 32-bit page (four bytes a pixel, colour in the first three) as grey.
std::unique_ptr<common::BasicImage> grey_of_32_bit(const common::Image& page) {
  auto grey = std::make_unique<common::BasicImage>(page.get_height(), page.get_width(), 2, page.get_x_resolution(),
                                                   page.get_y_resolution());
  for (int32_t y = 0; y < page.get_height(); ++y) {
    const uint8_t* in = page.get_row(y);
    uint8_t* out = grey->get_row(y);
    for (int32_t x = 0; x < page.get_width(); ++x) {
      // The sum is computed as int, so it cannot overflow a byte before the division: 10, 20, 40
      // gives 70 / 3 = 23. A plain mean also makes the order of the colour channels irrelevant.
      out[x] = static_cast<uint8_t>((in[4 * x] + in[4 * x + 1] + in[4 * x + 2]) / 3);
    }
  }
  return grey;
}

// Frees the library's output however the read ends.
struct OutputGuard {
  const common::KOVRessources& table;
  void* kov;
  void* output = nullptr;
  ~OutputGuard() {
    if (output != nullptr) table.entry<kov::kovFreeOnlyOutput>()(kov, output);
  }
};

}  // namespace

OCREngineFromKOV::OCREngineFromKOV() = default;

OCREngineFromKOV::~OCREngineFromKOV() { release_handle(); }

// Must run while kov_ressources_ is still the table that made the handle, since the destroy
// function comes from there. A borrowed handle is only forgotten. The members are cleared in both
// cases, so a second call does nothing.
void OCREngineFromKOV::release_handle() {
  if (owns_kov_handle_ && kov_handle_ != nullptr && kov_ressources_ != nullptr) {
    if (const auto destroy = kov_ressources_->entry<kov::kovD_destroy_kov>()) destroy(kov_handle_);
  }
  kov_handle_ = nullptr;
  owns_kov_handle_ = false;
}

std::shared_ptr<common::RessourcesManager> OCREngineFromKOV::create_ressources_manager() {
  return std::make_shared<KOVRessourceManager>(load_english_decision, load_mervo_engine, load_asian_engine);
}

void OCREngineFromKOV::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                       common::RessourcesManager& manager) {
  fill_kov_variant_table(variants_);
  // A manager of another type makes this reference cast throw std::bad_cast.
  auto& m = dynamic_cast<KOVRessourceManager&>(manager);
  if (auto_init_latin_resources) {
    // The manager holds the loaded table, so engines given the same manager share it and only the
    // first one loads it.
    if (m.kov_ressources == nullptr) {
      load_kov_ressources(m, std::vector<std::u16string>(first, last), asian_engine, mervo_engine);
    }
    // An instance made through another table is destroyed through that one.
    if (m.kov_ressources != kov_ressources_) release_handle();
    kov_ressources_ = m.kov_ressources;
  }
  if (!same_proba_file.empty()) {
    const auto path = common::find_file_in_search_path(common::utf16_to_path(same_proba_file), first, last);
    if (m.same_proba == nullptr) {
      m.same_proba = std::make_shared<SameProba>();
      try {
        m.same_proba->load(path);
      } catch (...) {
        m.same_proba.reset();  // a failed load is not kept as loaded
        throw;
      }
    }
    same_proba_ = m.same_proba;
  }
  // Comes last because it needs the final table; without one the engine stays without an instance
  // and read refuses to work.
  if (kov_ressources_ != nullptr) init_kov_engine();
}

// The old handle goes before the table is replaced, because releasing it needs the old table.
// Passing null leaves the engine with neither table nor handle.
void OCREngineFromKOV::set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) {
  if (resources != kov_ressources_) release_handle();
  kov_ressources_ = resources;
  if (kov_ressources_ != nullptr) init_kov_engine();
}

void OCREngineFromKOV::init_kov_engine() {
  const common::KOVRessources& r = *kov_ressources_;
  // Every entry this configuration will call, before the first call.
  r.require(kov::kReadEntries);
  r.require(kov::kViewEntries);
  // A host instance is used as it is: the early return skips all the settings below, and the
  // cleared ownership flag keeps release_handle from destroying it.
  void* host = load_english_decision ? r.host_engine_english() : r.host_engine_other();
  if (host != nullptr) {
    release_handle();
    kov_handle_ = host;
    owns_kov_handle_ = false;
    return;
  }
  r.require(kov::kEngineEntries);
  // These checks follow the same flags as the branches below; a call added to a branch needs its
  // entry in the matching list.
  r.require(load_asian_engine ? kov::kAsianEntries : kov::kCharsetEntries);
  if (load_mervo_engine) r.require(kov::kMervoEntries);
  if (load_mervo_engine && print_debug_log) r.require(kov::kMervoDebugEntries);

  release_handle();
  // Emptied first so that a message found after the create call belongs to that call. The library
  // receives the address of this member, so an instance is tied to the engine object that created
  // it.
  error_text_.clear();
  void* handle = r.call<kov::kovD_create_kov>(&internal::kov_error_callback, &error_text_);
  if (handle == nullptr) {
    throw error_text_.empty() ? std::string("error, kovD_create_kov gave no engine") : error_text_;
  }
  // Stored before any setting is made: set_character_set returns at once without a handle, and if
  // a later step throws, the instance is already owned and will be released.
  kov_handle_ = handle;
  owns_kov_handle_ = true;
  const auto& h = r.handles();
  r.call<kov::kovD_set_env_ocr>(handle, h.ocr);
  void* lexicon = nullptr;
  if (load_english_decision) {
    if (!load_mervo_engine) r.call<kov::kov_set_best_accuracy>(handle, 1);
    lexicon = h.eng_lex;
  } else {
    // Without the English decision, best accuracy is turned off and the nop_lex handle takes the
    // place of the English lexicon.
    r.call<kov::kov_set_best_accuracy>(handle, 0);
    lexicon = h.nop_lex;
  }
  r.call<kov::kovD_set_env_lex>(handle, common::KOVRessources::vesklex_handle(), lexicon);
  if (load_asian_engine) {
    // From here on set-up failures are thrown as const char*, while a failed creation above throws
    // std::string; a caller has to catch both.
    if (r.call<kov::kovD_set_env_asianocr>(handle, h.asian_library, h.asian_ocr) < 0) {
      throw "error while loading asian environement in kov";
    }
    r.call<kov::kov_set_script>(handle, 1);
    r.call<kov::kovD_set_status_report>(handle, &ignore_status, nullptr);
  } else {
    // The default set is cut with itself in there, so this limits the instance to exactly the
    // library's own set.
    set_character_set(get_default_character_set());
  }
  if (load_mervo_engine) {
    if (r.call<kov::kov_set_mervo_reprocessing>(handle, 1) < 0) throw "error while setting mervo reprocessing kov";
    if (r.call<kov::kov_set_work_depth>(handle, mervoWorkdepth) < 0) {
      throw "error while setting mervo workdepth in kov";
    }
    if (r.call<kov::set_env_mervo>(handle, h.mervo_library, h.mervo_engine) < 0) {
      throw "error while loading asian environement in kov";
    }
    if (print_debug_log) {
      r.call<kov::kov_set_debug_mervo_postprocessing>(handle, uint8_t{1});
      r.call<kov::kov_set_debug_mervo>(handle, uint8_t{1});
    }
  }
}

std::shared_ptr<OCRResult> OCREngineFromKOV::read(const common::Image& page, common::ProgressMonitor*,
                                                  MetaData*) {
  // Both are needed: the table for the calls and the handle to make them on.
  if (kov_ressources_ == nullptr || kov_handle_ == nullptr) {
    throw std::string("error, OCREngineFromKOV has no latin resources");
  }
  const common::KOVRessources& r = *kov_ressources_;
  // A boxed view is copied once; a 32-bit page goes over as grey.
  std::unique_ptr<common::BasicImage> copy;
  if (page.get_type() == 4) {
    copy = grey_of_32_bit(page);
  } else if (dynamic_cast<const common::BoxedImage*>(&page) != nullptr) {
    copy = std::make_unique<common::BasicImage>(page);
  }
  const common::Image& image = copy != nullptr ? static_cast<const common::Image&>(*copy) : page;
  const int32_t offset = image.get_first_bit_offset();
  const int32_t width = image.get_width();
  const int32_t height = image.get_height();
  // The zone edges below are 16-bit, so the right edge must not pass 65535: offset 3 with width
  // 65533 is refused. The sum is made in 64 bits so that it cannot overflow before the test.
  if (width < 0 || height < 0 || static_cast<int64_t>(offset) + width > 65535) {
    throw std::string("error, the image is too wide for kov: ") + std::to_string(width) + " pixels";
  }
  internal::KovRowSource rows;
  if (image.get_type() == 1) {
    // A 1-bit image is passed with its full row width in bits, padding included. A row of 12 bytes
    // counts as 96 wide, and for 80 pixels starting at bit 3 the zone edges below narrow it to
    // 3..83.
    r.call<kov::kov_set_image>(kov_handle_, image.get_row(0), image.get_bytes_per_row() * 8, height,
                               image.get_bytes_per_row());
  } else {
    // Declared outside the branch because the library is given its address and it has to outlive
    // the calls that may use it. With no rows the first row stays null, and the callback returns
    // -1 before touching it.
    rows = {height, width, image.get_type() == 2 ? 1 : 3, 0, height > 0 ? image.get_row(0) : nullptr,
            image.get_bytes_per_row()};
    if (image.get_type() == 2) {
      r.call<kov::kov_set_image_grey>(kov_handle_, &internal::supply_image_row, &rows, width, height);
    } else {
      r.call<kov::kov_set_image_color>(kov_handle_, &internal::supply_image_row, &rows, width, height);
    }
  }
  const auto x0 = static_cast<uint16_t>(offset);
  const auto x1 = static_cast<uint16_t>(offset + width);
  uint16_t zone = 0, line = 0;
  // The instance is used again for each page, so the zones of the last one are cleared. The page
  // is then described as one zone holding one line with one box over the full area, its sides
  // given at the top and at the bottom.
  r.call<kov::kov_set_clear_all_zones>(kov_handle_);
  r.call<kov::kov_set_add_zone>(kov_handle_, 0, 0, &zone);
  r.call<kov::kov_set_add_side>(kov_handle_, zone, 0, x0, x1);
  r.call<kov::kov_set_add_side>(kov_handle_, zone, height, x0, x1);
  r.call<kov::kov_set_add_line_in_zone>(kov_handle_, zone, &line);
  r.call<kov::kov_set_add_box_in_line>(kov_handle_, line, x0, x1, 0, height, 0);
  // Fixed, whatever resolution the image itself states.
  r.call<kov::kov_set_resolution>(kov_handle_, 300);
  // Dumps only into a directory that is set: an empty one would put them in
  // the host's working directory.
  const bool dump = print_debug_log && !debug_log_dir.empty();
  if (dump) {
    r.call<kov::kov_set_debug_directory>(kov_handle_, common::utf16_to_path(debug_log_dir).string().c_str());
  }
  OutputGuard output{r, kov_handle_};
  if (r.call<kov::kovOcr>(kov_handle_, &output.output) != 0) {
    // After a failed call the pointer is dropped, so the guard does not hand it to the free
    // function.
    output.output = nullptr;
    throw std::string(error_text_);
  }
  std::shared_ptr<OCRResult> result;
  {
    // The view works on the library's handle, so it lives in an inner block and ends before the
    // guard frees the output. What leaves the method is the BasicOCRResult built from it.
    const auto view = std::make_shared<OCRResultFromKOV>(kov_handle_, &r, &variants_);
    if (dump) {
      // The directory is numbered by current_char_index, which only the single-character path
      // advances; direct reads in a row write to the same one.
      const std::filesystem::path dir =
          common::utf16_to_path(debug_log_dir) / std::to_string(current_char_index);
      common::create_directories_checked(dir);
      const char* name = image.get_type() == 1 ? "image.tiff" : "image.png";
      common::save_image(image, common::decode_utf8((dir / name).string()));
      write_dot_file(dir / "result.dot", *view);
    }
    result = std::make_shared<BasicOCRResult>(*view);
  }
  return result;
}

void OCREngineFromKOV::copy_settings_into(OCREngineFromKOV& copy) const {
  copy.load_english_decision = load_english_decision;
  copy.auto_init_latin_resources = auto_init_latin_resources;
  copy.concatenate_multiple_chars = concatenate_multiple_chars;
  copy.print_debug_log = print_debug_log;
  // The table has to be in the copy before its handle, because the copy releases an owned handle
  // through its own table.
  copy.kov_ressources_ = kov_ressources_;
  copy.same_proba_ = same_proba_;
  copy.variants_ = variants_;
  copy.load_mervo_engine = load_mervo_engine;
  copy.asian_engine = asian_engine;
  copy.mervo_engine = mervo_engine;
  copy.mervoWorkdepth = mervoWorkdepth;
  // An owned instance is cloned by the library, with the copy's own error text behind it. A
  // borrowed one is shared, so the original and the copy then drive the same instance.
  if (kov_handle_ != nullptr && owns_kov_handle_) {
    void* handle = kov_ressources_->call<kov::kovD_create_kov_clone>(kov_handle_, &internal::kov_error_callback,
                                                                     &copy.error_text_);
    if (handle == nullptr) {
      throw copy.error_text_.empty() ? std::string("error, kovD_create_kov_clone gave no engine")
                                     : copy.error_text_;
    }
    copy.kov_handle_ = handle;
    copy.owns_kov_handle_ = true;
  } else {
    copy.kov_handle_ = kov_handle_;
    copy.owns_kov_handle_ = false;
  }
  if (load_mervo_engine && copy.kov_handle_ != nullptr) {
    // The entry is tested because with a host instance set-up returns before requiring the Mervo
    // functions.
    if (const auto f = kov_ressources_->entry<kov::kov_set_work_depth>()) f(copy.kov_handle_, mervoWorkdepth);
  }
}

std::shared_ptr<OCREngine> OCREngineFromKOV::clone(bool) {
  auto copy = std::make_shared<OCREngineFromKOV>();
  copy_settings_into(*copy);
  return copy;
}

// Casts across from one base class to the other; the engine is both an OCREngine and a
// SingleCharRecognizer.
std::shared_ptr<SingleCharRecognizer> OCREngineFromKOV::clone_single_char(bool flag) {
  return std::dynamic_pointer_cast<SingleCharRecognizer>(clone(flag));
}

CharacterSet OCREngineFromKOV::get_default_character_set() const {
  if (kov_handle_ == nullptr || kov_ressources_ == nullptr) return CharacterSet(true);
  const common::KOVRessources& r = *kov_ressources_;
  // Two calls: the first asks for the length, the second fills a buffer of that length. A length
  // of zero or less gives an empty set.
  const int32_t n = r.call<kov::kov_get_charset_lang_size>(1);
  if (n <= 0) return CharacterSet(std::u16string(), false);
  std::u16string buffer(static_cast<std::size_t>(n), u'\0');
  r.call<kov::kov_get_charset_lang>(1, n, buffer.data());
  // Drops the last unit, then cuts at the first zero. With n = 6 and "abc" followed by zeros, five
  // units remain and the text ends up three long.
  buffer.pop_back();
  buffer.resize(std::char_traits<char16_t>::length(buffer.c_str()));
  return CharacterSet(buffer, false);
}

// Characters the library does not have are removed by the intersection before the limit is set.
// Without an instance the call has no effect.
void OCREngineFromKOV::set_character_set(const CharacterSet& characters) {
  if (kov_handle_ == nullptr || kov_ressources_ == nullptr) return;
  const CharacterSet both = characters & get_default_character_set();
  const std::u16string text = both.to_text(true, true);
  if (kov_ressources_->call<kov::kov_set_limit_charset>(kov_handle_, text.c_str()) != 0) {
    throw "error while trying to set latin character set";
  }
}

const SingleBlobResult* OCREngineFromKOV::recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                                    MetaData* meta_data, bool allow_rotated,
                                                    const std::vector<int>* preselection, unsigned char*) {
  if (preselection != nullptr) throw "Class OCREngineFromKOV can not use a list of chars to try.";
  return recognise_single_char(image, monitor, meta_data, allow_rotated);
}

const SingleBlobResult* OCREngineFromKOV::recognise_single_char(const common::Image& image,
                                                                common::ProgressMonitor* monitor,
                                                                MetaData* meta_data, bool allow_rotated) {
  // If the read throws, blob_result_ and the character counter keep their earlier values.
  std::shared_ptr<OCRResult> local = read(image, monitor, meta_data);
  blob_result_.build_word_candidates(*local, 10, 100.0, concatenate_multiple_chars);
  if (same_proba_ != nullptr) {
    // New candidates are gathered apart, since adding to the list while looping over it could
    // invalidate the loop's iterators.
    std::vector<SingleCharCandidate> extra;
    for (const SingleCharCandidate& candidate : blob_result_.alternatives()) {
      // The equivalents are listed for single characters, so longer readings are passed over; an
      // empty one is looked up as U+0000.
      if (candidate.value.size() > 1) continue;
      const common::ExtendedUnicode key{static_cast<uint16_t>(candidate.value.empty() ? 0 : candidate.value[0]), 0};
      const auto* equivalents = same_proba_->find(key);
      if (equivalents == nullptr) continue;
      for (const common::ExtendedUnicode& c : *equivalents) {
        if (!allow_rotated && c.is_rotated == 1) continue;
        // Copying the whole candidate gives the equivalent the same probability; only the
        // character and its rotation are replaced.
        SingleCharCandidate copy = candidate;
        copy.value = std::u16string(1, static_cast<char16_t>(c.unicode));
        copy.is_rotated = c.is_rotated != 0;
        extra.push_back(std::move(copy));
      }
    }
    if (!extra.empty()) {
      auto& all = blob_result_.alternatives();
      all.insert(all.end(), extra.begin(), extra.end());
      // Merged again with the arguments of the first build, and only when something was added.
      blob_result_.merge_word_candidates(10, 100.0);
    }
  }
  ++current_char_index;
  // Points into this engine, so the answer holds only until its next recognition.
  return &blob_result_;
}

}  // namespace ocr
