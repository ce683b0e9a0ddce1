// The outside engine as a single-character recognizer: code conversion,
// resources, the library road with its confidence cases, clones and the
// engine face.
#include "adapters/corvane/corvane_recognizer.h"

#include <algorithm>
#include <iostream>

#include "foundation/image/basic_image.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/legacy_encodings.h"

namespace ocr {

namespace {

// Recognises one character image with the library and, when a sub-recognizer is set, can let that
// one decide among the library's candidates. recognise_ex runs this combined road:
// collect_candidates fills result_ with converted, widened and sorted candidates, and confidence
// rules then choose between answering them and calling the sub-recognizer. recognise skips the
// library whenever a sub-recognizer exists. load_ressources must have run before the library road
// is used, and answers are handed out as pointers to objects this recognizer or its sub-recognizer
// keeps.
constexpr const char* kInitDoing = "while initializing CorvaneSingleCharRecognizer";

// Japanese codes of vertical forms: (first code, last code, first JIS code).
struct VerticalRange {
  uint16_t first, last, target;
};
// Both ends of a range are included and the offset inside it carries over: 0x2270 lies 2 past
// 0x226E, so it maps to 0x214A + 2 = 0x214C.
constexpr VerticalRange kVerticalForms[] = {
    {0x2248, 0x2248, 0x213C}, {0x2252, 0x2252, 0x213E}, {0x2253, 0x2253, 0x2141}, {0x225A, 0x225A, 0x2144},
    {0x225B, 0x225B, 0x2145}, {0x226E, 0x2271, 0x214A}, {0x227A, 0x227D, 0x214E}, {0x235B, 0x235B, 0x2152},
    {0x235C, 0x2360, 0x2153}, {0x237B, 0x237E, 0x2158},
};

// A compact bilevel copy of an image the library cannot read as it is.
std::unique_ptr<common::BasicImage> compact_bilevel(const common::Image& image) {
  // Null means the image can be used as it is: already bilevel, with its first pixel on a byte
  // boundary.
  if (image.get_type() == common::kBilevelImage && image.get_first_bit_offset() == 0) return nullptr;
  auto copy = std::make_unique<common::BasicImage>(image);
  // The order matters: a colour copy turns grey here and is then picked up by the grey test on the
  // next line. Any type still not bilevel after both is refused.
  if (copy->get_type() == common::kColourImage) copy->convert_rgb_to_grey(false);
  if (copy->get_type() == common::kGreyImage) copy->binarize(127);
  if (copy->get_type() != common::kBilevelImage) {
    throw std::string("error in CorvaneSingleCharRecognizer, the image is neither bilevel, grey nor colour");
  }
  return copy;
}

}  // namespace

common::ExtendedUnicode convert_library_code(const std::vector<common::LanguageTag>& languages, uint16_t code) {
  // Only the first language counts. With no language, or one outside the four cases, each code
  // converts to {0, 0}.
  const common::LanguageTag first = languages.empty() ? common::NOLANGUAGE : languages.front();
  switch (first) {
    case common::JAPANESE:
      // These two runs are mapped by offset, without the legacy table: 0x2323 gives U+2162 (Roman
      // numeral three) and 0x2744 gives U+2462 (circled digit three).
      if (code >= 0x2321 && code <= 0x232A) return {static_cast<uint16_t>(0x2160 + (code - 0x2321)), 0};
      if (code >= 0x2742 && code <= 0x2750) return {static_cast<uint16_t>(0x2460 + (code - 0x2742)), 0};
      for (const VerticalRange& r : kVerticalForms) {
        if (code >= r.first && code <= r.last) {
          // The code of the horizontal form is looked up and the second field, 1, records that the
          // character was seen in its vertical form.
          return {common::legacy_code_to_unicode(1, static_cast<uint16_t>(r.target + (code - r.first))), 1};
        }
      }
      return {common::legacy_code_to_unicode(1, code), 0};
    case common::KOREAN: return {common::legacy_code_to_unicode(4, code), 0};
    case common::SCHINESE: return {common::legacy_code_to_unicode(5, code), 0};
    case common::TCHINESE: return {common::legacy_code_to_unicode(6, code), 0};
    default: return {0, 0};
  }
}

CorvaneSingleCharRecognizer::CorvaneSingleCharRecognizer() = default;

CorvaneSingleCharRecognizer::~CorvaneSingleCharRecognizer() {
  // Nothing to end when loading never got as far as a handle. The dictionary and the table are
  // members, so they are still alive during the call below.
  if (engine_handle_ == nullptr || !functions_ || functions_->Olvu_ore_term == nullptr) return;
  const int32_t status = functions_->Olvu_ore_term(&engine_handle_);
  if (status == 0) {
    engine_handle_ = nullptr;
    return;
  }
  try {
    std::cerr << corvane_error_text(status, "Olvu_ore_term", "while terminating CorvaneSingleCharRecognizer") << "\n";
  } catch (...) {
  }
}

int32_t CorvaneSingleCharRecognizer::language_code(int n) const {
  // The negative test comes first because the cast would turn -1 into a huge index. With one
  // language, n = 0 is the only valid value.
  if (n < 0 || static_cast<size_t>(n) >= languages.size()) {
    throw std::string("error in CorvaneSingleCharRecognizer::get_nth_language, no language ") + std::to_string(n);
  }
  return languages[static_cast<size_t>(n)];
}

void CorvaneSingleCharRecognizer::set_option_value(uint32_t value) {
  text_direction_ = value;
  // Only a sub-recognizer already attached gets the value; one attached later has to be set
  // separately.
  if (sub_recognizer) sub_recognizer->set_option_value(value);
}

void CorvaneSingleCharRecognizer::set_debug_log_dir(const std::u16string& directory) {
  debug_log_dir = directory;
  if (sub_recognizer) sub_recognizer->set_debug_log_dir(directory);
}

void CorvaneSingleCharRecognizer::set_character_set(const CharacterSet& characters) {
  if (sub_recognizer) {
    // The set is kept by whichever recognizer recognise will use, so with a sub-recognizer the own
    // set is cleared and not filled.
    charset_.clear(true);
    sub_recognizer->set_character_set(characters);
  } else {
    charset_ = characters;
  }
}

CharacterSet CorvaneSingleCharRecognizer::get_default_character_set() const {
  return sub_recognizer ? sub_recognizer->get_default_character_set() : CharacterSet(true);
}

std::shared_ptr<common::RessourcesManager> CorvaneSingleCharRecognizer::create_ressources_manager() {
  // The sub-recognizer's manager travels inside this one, and is null when there is no
  // sub-recognizer; load_ressources takes it out again.
  return std::make_shared<CorvaneSCRRessourceManager>(sub_recognizer ? sub_recognizer->create_ressources_manager()
                                                                     : nullptr);
}

void CorvaneSingleCharRecognizer::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                                  common::RessourcesManager& manager) {
  // The flag is set on the last line only, so a load that threw halfway runs again on the next
  // call, while a completed one is never repeated.
  if (ressources_loaded_) return;
  auto* own = dynamic_cast<CorvaneSCRRessourceManager*>(&manager);
  if (own == nullptr) {
    throw std::string("error, CorvaneSingleCharRecognizer needs a CorvaneSCRRessourceManager, not a ") +
        manager.get_class_name();
  }
  const std::vector<std::filesystem::path> directories(first, last);
  functions_ = own->get_functions();
  dictionary_ = own->get_dictionary(dico_filename, directories);
  // A retry after a later step failed finds the handle already made and keeps it; a second init
  // would overwrite it and leak the first.
  if (engine_handle_ == nullptr) {
    const int32_t status = functions_->Olvu_ore_init(dictionary_.get(), &engine_handle_);
    if (status != 0) {
      // Cleared so that neither the destructor nor a retry takes a value left by the failed call
      // for a live engine.
      engine_handle_ = nullptr;
      throw corvane_error_text(status, "orec_new", kInitDoing);
    }
  }
  // The table is optional. Without it same_proba_ stays null and widen passes characters through
  // unchanged.
  if (!same_proba_file.empty()) {
    const std::filesystem::path path =
        common::find_file_in_search_path(common::utf16_to_path(same_proba_file), directories);
    same_proba_ = own->get_same_proba(path);
  }
  if (sub_recognizer) {
    std::shared_ptr<common::RessourcesManager> sub_manager = own->sub_manager();
    // The manager may have been made without a sub-manager, for instance before the sub-recognizer
    // was attached; one is then created for this load.
    if (!sub_manager) sub_manager = sub_recognizer->create_ressources_manager();
    sub_recognizer->load_ressources(first, last, *sub_manager);
  }
  result_.clear_alternatives();
  ressources_loaded_ = true;
}

void CorvaneSingleCharRecognizer::widen(const common::ExtendedUnicode& c,
                                        std::vector<common::ExtendedUnicode>& out) const {
  const std::vector<common::ExtendedUnicode>* list = same_proba_ ? same_proba_->find(c) : nullptr;
  if (list == nullptr) {
    out.push_back(c);
  } else {
    // The list replaces c, so c itself is kept only if its own list names it.
    out.insert(out.end(), list->begin(), list->end());
  }
}

// Appends to result_.candidates without clearing them, so the caller must empty the list first, as
// recognise_ex does.
void CorvaneSingleCharRecognizer::collect_candidates(const common::Image& image) {
  if (!functions_ || engine_handle_ == nullptr) {
    throw std::string("error, CorvaneSingleCharRecognizer is used before its resources are loaded");
  }
  // record stores a raw row address, so a converted copy has to live until the library call is
  // over.
  const std::unique_ptr<common::BasicImage> converted = compact_bilevel(image);
  const common::Image& bits = converted ? *converted : image;
  KvolnumxImage record{};
  record.first_row = reinterpret_cast<uintptr_t>(bits.get_row(0));
  record.bytes_per_row = static_cast<uint32_t>(bits.get_bytes_per_row());
  record.width = static_cast<uint32_t>(bits.get_width());
  record.height = static_cast<uint32_t>(bits.get_height());
  record.x_resolution = static_cast<uint32_t>(bits.get_x_resolution());
  record.y_resolution = static_cast<uint32_t>(bits.get_y_resolution());
  record.magic = KVOLNUMX_IMAGE_MAGIC;
  const KvolnumxArea area{0, 0, bits.get_width(), bits.get_height()};
  // Zeroed beforehand, because the loop below takes the first score of 0 as the end of the list;
  // entries the library leaves untouched are therefore not read.
  uint16_t codes[8] = {};
  uint16_t scores[8] = {};
  functions_->Olvu_ore_one_character_recognition(engine_handle_, &record, &area, 7, codes, scores, 8);
  std::vector<common::ExtendedUnicode> widened;
  for (int i = 0; i < 8 && scores[i] != 0; ++i) {
    const common::ExtendedUnicode c = convert_library_code(languages, codes[i]);
    // Turns a score, where more is better, into a distance, where less is better: 9800 gives 200
    // and 9000 gives 1000.
    const double distance = 10000.0 - scores[i];
    widened.clear();
    widen(c, widened);
    // Each character from the same list gets the same distance, so widening adds alternatives
    // without ranking them against each other.
    for (const common::ExtendedUnicode& w : widened) {
      result_.candidates.push_back(CharacterCandidate{std::u16string(1, static_cast<char16_t>(w.unicode)), distance,
                                                      w.is_rotated != 0});
    }
  }
  // recognise_ex takes front() as the best candidate and cuts the tail at the first weak one, so
  // it relies on this order.
  std::sort(result_.candidates.begin(), result_.candidates.end(), character_candidate_before);
}

const SingleBlobResult* CorvaneSingleCharRecognizer::answer_fitted() {
  // Both results are members, so the pointer returned lives as long as this recognizer, and a
  // later call hands out the same object again.
  fitted_result_.set_fit_source(&result_);
  return &fitted_result_;
}

const SingleBlobResult* CorvaneSingleCharRecognizer::recognise_ex(const common::Image& image, int mode,
                                                                  common::ProgressMonitor* monitor,
                                                                  MetaData* meta_data, bool allow_rotated,
                                                                  const std::vector<int>*, unsigned char*) {
  result_.clear_alternatives();
  collect_candidates(image);
  std::vector<CharacterCandidate>& candidates = result_.candidates;
  if (!candidates.empty()) {
    // p is the fitted probability of the best candidate alone; k is the width class of its first
    // character, or of 0 for an empty value.
    const double p = logistic_of(proba_fit_, candidates.front().distance);
    const int k = common::character_width_class(candidates.front().value.empty() ? 0 : candidates.front().value[0]);
    // Below 0.2 the library's own answer is returned and the sub-recognizer is not asked, unless
    // mode is 2.
    if (p < 0.2 && mode != 2) return answer_fitted();
    // A strong best candidate of width class 0 drops rivals below 60 % of its probability. With
    // 0.95, 0.60 and 0.50 the bar is 0.57, so two stay and the third is cut.
    if (p > 0.9 && k == 0) {
      size_t keep = 1;
      while (keep < candidates.size() && logistic_of(proba_fit_, candidates[keep].distance) >= 0.6 * p) ++keep;
      candidates.resize(keep);
      // One survivor settles the matter without the sub-recognizer; with two or more, the
      // shortened list goes on to it.
      if (keep == 1) return answer_fitted();
    }
  }
  // Without a sub-recognizer the remaining candidates are the answer, including an empty list.
  if (!sub_recognizer) return answer_fitted();
  std::vector<common::ExtendedUnicode> characters;
  for (const CharacterCandidate& c : candidates) {
    widen(common::ExtendedUnicode{c.value.empty() ? uint16_t{0} : static_cast<uint16_t>(c.value[0]),
                                  static_cast<uint8_t>(c.is_rotated ? 1 : 0)},
          characters);
  }
  std::sort(characters.begin(), characters.end());
  std::vector<int> to_try;
  to_try.reserve(characters.size());
  // Character and rotation share one int, with rotation in the lowest bit: U+4E00 upright is
  // 0x9C00 and rotated 0x9C01. The arithmetic is done in int, so 16-bit codes cannot overflow.
  for (const common::ExtendedUnicode& c : characters) to_try.push_back(c.unicode * 2 + (c.is_rotated != 0 ? 1 : 0));
  return sub_recognizer->recognise(image, monitor, meta_data, allow_rotated, &to_try, nullptr);
}

const SingleBlobResult* CorvaneSingleCharRecognizer::recognise(const common::Image& image,
                                                               common::ProgressMonitor* monitor, MetaData* meta_data,
                                                               bool allow_rotated,
                                                               const std::vector<int>* preselection,
                                                               unsigned char*) {
  // Mode 0 keeps the weak-candidate exit active. A caller who wants the library and the
  // sub-recognizer combined has to call recognise_ex directly.
  if (!sub_recognizer) return recognise_ex(image, 0, monitor, meta_data, allow_rotated, preselection, nullptr);
  return sub_recognizer->recognise(image, monitor, meta_data, allow_rotated, preselection, nullptr);
}

std::shared_ptr<OCRResult> CorvaneSingleCharRecognizer::read(const common::Image& page,
                                                             common::ProgressMonitor* monitor, MetaData* meta_data) {
  const SingleBlobResult* answer = recognise(page, monitor, meta_data, true, nullptr, nullptr);
  auto result = std::make_shared<BasicSingleCharResult>();
  // The alternatives are copied out because answer belongs to a recognizer that reuses it on the
  // next call; a negative id ends the chain.
  for (int32_t id = answer->get_first_alternative(); id >= 0; id = answer->get_next_alternative(id)) {
    result->candidates.push_back(CharacterCandidate{answer->get_alternative_value(id),
                                                    answer->get_alternative_local_proba(id),
                                                    answer->is_alternative_rotated(id)});
  }
  return result;
}

std::shared_ptr<CorvaneSingleCharRecognizer> CorvaneSingleCharRecognizer::make_clone(bool flag) const {
  auto copy = std::make_shared<CorvaneSingleCharRecognizer>();
  copy->nb_alternates = nb_alternates;
  copy->result_.candidates = result_.candidates;
  copy->languages = languages;
  copy->print_debug_log_ = print_debug_log_;
  copy->debug_log_dir = debug_log_dir;
  // flag matters only here. The sub-recognizer is cloned, not shared, while the tables and the
  // dictionary below are shared.
  if (sub_recognizer) copy->sub_recognizer = sub_recognizer->clone_single_char(flag);
  copy->same_proba_file = same_proba_file;
  copy->same_proba_ = same_proba_;
  copy->text_direction_ = text_direction_;
  // A clone of a loaded recognizer counts as loaded, so load_ressources on it returns at once; its
  // handle must therefore be made here.
  copy->ressources_loaded_ = ressources_loaded_;
  copy->charset_ = charset_;
  copy->dico_filename = dico_filename;
  copy->functions_ = functions_;
  copy->dictionary_ = dictionary_;
  if (engine_handle_ != nullptr) {
    const int32_t status = functions_->Olvu_ore_init(dictionary_.get(), &copy->engine_handle_);
    if (status != 0) {
      // The throw destroys the unfinished copy, and its destructor must not end a handle that was
      // never properly made.
      copy->engine_handle_ = nullptr;
      throw corvane_error_text(status, "orec_new", kInitDoing);
    }
  }
  return copy;
}

std::shared_ptr<SingleCharRecognizer> CorvaneSingleCharRecognizer::clone_single_char(bool flag) {
  return make_clone(flag);
}

}  // namespace ocr
