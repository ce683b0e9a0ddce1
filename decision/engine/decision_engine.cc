// The decision engine's configuration operations, its cloning and the
// debug path helpers.
#include "decision/engine/decision_engine.h"

#include <mutex>
#include <string>

#include "foundation/resources/search_path.h"

namespace ocr {
namespace {

// Held while a clone takes its number and its debug directory, so that the
// engines of one family never get the same number.
std::mutex& clone_mutex() {
  // A function-local static is built on the first call, and C++ makes that first call thread-safe,
  // so the lock exists before any clone needs it.
  static std::mutex mutex;
  return mutex;
}

template <class T>
std::shared_ptr<SingleCharRecognizer> clone_recognizer(const std::shared_ptr<T>& recognizer, bool flag) {
  // An absent companion stays absent in the clone, so clone() can pass each optional member
  // without testing it.
  return recognizer == nullptr ? nullptr : recognizer->clone_single_char(flag);
}

std::shared_ptr<OCREngine> clone_engine(const std::shared_ptr<OCREngine>& engine, bool flag) {
  return engine == nullptr ? nullptr : engine->clone(flag);
}

}  // namespace

// The counter is shared, not a plain integer, so that a whole family can count on it; clone()
// replaces a copy's fresh counter with its source's.
DecisionEngine::DecisionEngine() : cloneCounter_(std::make_shared<int32_t>(0)) {}

DecisionEngine::~DecisionEngine() = default;

SingleCharRecognizer& DecisionEngine::required_recognizer() const {
  // The refusal is thrown as a std::string, so a handler for std::exception does not catch it. The
  // returned reference points into the component and lasts only while that component is held.
  if (components_.recognizer == nullptr) throw std::string(kNoRecognizer);
  return *components_.recognizer;
}

ocr_asian::TextSegmentor& DecisionEngine::required_segmentor() const {
  if (components_.segmentor == nullptr) throw std::string(kNoSegmentor);
  return *components_.segmentor;
}

std::shared_ptr<OCREngine> DecisionEngine::clone(bool flag) {
  auto copy = std::make_shared<DecisionEngine>();
  DecisionEngineComponents& c = copy->components_;
  c.recognizer = clone_recognizer(components_.recognizer, flag);
  c.latinRecognizer_ = clone_recognizer(components_.latinRecognizer_, flag);
  c.latinRecognizerWithDecision_ = clone_engine(components_.latinRecognizerWithDecision_, flag);
  c.recovery_engine = clone_recognizer(components_.recovery_engine, flag);
  c.other_engine = clone_engine(components_.other_engine, flag);
  if (components_.segmentor != nullptr) c.segmentor = components_.segmentor->clone(flag);
  clone_models_into(*copy, flag);

  // This copy brings the source's debug directory along, so it has to come before the directory is
  // rewritten below.
  copy->settings_ = settings_;
  copy->nbDecidedLines_ = nbDecidedLines_;
  copy->nbReads_ = nbReads_;
  copy->preproFunctions_ = preproFunctions_;
  copy->lexicon_ = lexicon_;
  copy->fontMetrics_ = fontMetrics_;

  // The deep copies above are made before the lock is taken, so other clones wait only for the
  // numbering. Every family uses this one mutex, though each has its own counter.
  std::lock_guard<std::mutex> lock(clone_mutex());
  copy->cloneCounter_ = cloneCounter_;
  // The increment comes first, so the first clone gets 1 and 0 stays the mark of an engine that is
  // not a clone, which the test below relies on.
  copy->cloneIndex_ = static_cast<uint32_t>(++*cloneCounter_);
  // A reference into the copy's settings: the source keeps its own directory.
  std::filesystem::path& directory = copy->settings_.debug_log_dir;
  // A clone of a clone numbers itself beside its source, not below it.
  if (cloneIndex_ != 0) directory = directory.parent_path();
  // With the original at /tmp/dbg, its first clone gets /tmp/dbg/1. Cloning that clone drops the 1
  // again and gives /tmp/dbg/2, not /tmp/dbg/1/2.
  directory = join_path(directory, std::to_string(copy->cloneIndex_));
  return copy;
}

void DecisionEngine::latin_engine_hook() {
  if (components_.latinRecognizerWithDecision_ != nullptr) components_.latinRecognizerWithDecision_->latin_engine_hook();
}

void DecisionEngine::set_debug_log_directory(const std::u16string& directory) {
  // Both required components are fetched before anything is changed, so a refusal leaves the old
  // directory in place everywhere.
  SingleCharRecognizer& recognizer = required_recognizer();
  ocr_asian::TextSegmentor& segmentor = required_segmentor();
  settings_.debug_log_dir = common::utf16_to_path(directory);
  recognizer.set_debug_log_dir(directory);
  set_models_debug_directory(directory);
  segmentor.set_debug_directory(settings_.debug_log_dir);
}

std::u16string DecisionEngine::get_debug_log_directory() const { return settings_.debug_log_dir.u16string(); }

void DecisionEngine::set_print_debug_log(bool print) {
  // Fetched first so that a missing recognizer is refused before the three flags change.
  SingleCharRecognizer& recognizer = required_recognizer();
  settings_.print_decision_graph = print;
  settings_.print_shortest_path_log = print;
  settings_.print_segmented_text = print;
  recognizer.set_print_debug_log(print);
}

bool DecisionEngine::get_print_debug_log() const {
  // The flags can also be set one by one through settings(), so this reports true only when all
  // three are on; a graph dump without the path log gives false.
  return settings_.print_decision_graph && settings_.print_shortest_path_log && settings_.print_segmented_text;
}

std::shared_ptr<OCRResult> DecisionEngine::read(const common::Image&, common::ProgressMonitor*, MetaData*) {
  throw std::string(kReadNotAvailable);
}

int DecisionEngine::get_nb_languages() const { return required_recognizer().get_nb_languages(); }

common::LanguageTag DecisionEngine::get_nth_language(int n) const {
  return static_cast<common::LanguageTag>(required_recognizer().get_nth_language(n));
}

void DecisionEngine::set_text_direction(int direction) {
  // The direction is not kept in the settings; it goes straight to the segmentor.
  required_segmentor().set_text_direction(static_cast<uint32_t>(direction));
}

void DecisionEngine::set_filter_spaces_between_asian_chars(bool filter) {
  settings_.filter_spaces_between_asian_chars = filter;
}

bool DecisionEngine::get_filter_spaces_between_asian_chars() const {
  return settings_.filter_spaces_between_asian_chars;
}

void DecisionEngine::set_despeckle(int first, int second) {
  required_segmentor().set_despeckle(static_cast<uint32_t>(first), static_cast<uint32_t>(second));
}

void DecisionEngine::set_deskew(bool deskew) { settings_.deskew_image = deskew; }

void DecisionEngine::set_binarization_parameters(unsigned contrast, unsigned threshold, unsigned smooth) {
  settings_.contrast = static_cast<int32_t>(contrast);
  settings_.threshold = static_cast<int32_t>(threshold);
  settings_.smooth = static_cast<int32_t>(smooth);
}

void DecisionEngine::set_lines_removal(bool horizontal, bool vertical) {
  required_segmentor().set_lines_removal(horizontal, vertical);
}

void DecisionEngine::scale_image(double factor) {
  // Exact comparison is enough because 1.0 has an exact double value. Calling with 2.0 and later
  // with 1.0 turns resizing off again.
  settings_.change_image_size = factor != 1.0;
  settings_.scale_factor = factor;
}

void DecisionEngine::set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) {
  // These refusals throw string literals, so they are caught as const char*, unlike the
  // std::string of the required components.
  if (components_.latinRecognizer_ == nullptr) {
    throw "error while setting latin resources, DecisionEngine's latinRecognizer_ was not initialized - try using "
          "chinese.bin instead of chinese_no_latin.bin";
  }
  if (components_.latinRecognizerWithDecision_ == nullptr) {
    throw "error while setting latin resources, DecisionEngine's latinRecognizerWithDecision_ was not initialized "
          "- try using chinese.bin instead of chinese_no_latin.bin";
  }
  components_.latinRecognizer_->set_latin_resources(resources);
  components_.latinRecognizerWithDecision_->set_latin_resources(resources);
  // This comes last because the default set is gathered from the recognizer and both Latin
  // members, which have just received their resources.
  if (components_.other_engine != nullptr) components_.other_engine->set_character_set(get_default_character_set());
}

void DecisionEngine::set_auto_init_latin_resources(bool auto_init) {
  if (components_.latinRecognizer_ == nullptr) {
    throw "error while setting auto init latin resources, DecisionEngine's latinRecognizer_ was not initialized - "
          "try using chinese.bin instead of chinese_no_latin.bin";
  }
  if (components_.latinRecognizerWithDecision_ == nullptr) {
    throw "error while setting setting auto init latin resources, DecisionEngine's latinRecognizerWithDecision_ "
          "was not initialized - try using chinese.bin instead of chinese_no_latin.bin";
  }
  components_.latinRecognizer_->set_auto_init_latin_resources(auto_init);
  components_.latinRecognizerWithDecision_->set_auto_init_latin_resources(auto_init);
}

void DecisionEngine::set_character_set(const CharacterSet& characters) {
  // The required recognizer goes first, so an engine without one refuses before any companion is
  // changed.
  required_recognizer().set_character_set(characters);
  if (components_.latinRecognizer_ != nullptr) components_.latinRecognizer_->set_character_set(characters);
  if (components_.latinRecognizerWithDecision_ != nullptr) {
    components_.latinRecognizerWithDecision_->set_character_set(characters);
  }
  if (components_.other_engine != nullptr) components_.other_engine->set_character_set(characters);
}

CharacterSet DecisionEngine::get_default_character_set() const {
  // Starts from the recognizer's set and joins in those of the Latin members that are present; the
  // recovery and seed engines add nothing.
  CharacterSet set = required_recognizer().get_default_character_set();
  if (components_.latinRecognizer_ != nullptr) set = set | components_.latinRecognizer_->get_default_character_set();
  if (components_.latinRecognizerWithDecision_ != nullptr) {
    set = set | components_.latinRecognizerWithDecision_->get_default_character_set();
  }
  return set;
}

std::filesystem::path join_path(const std::filesystem::path& directory, const std::filesystem::path& name) {
  // Binding native() to a std::string works where paths are stored as char, as on POSIX systems.
  const std::string& head = directory.native();
  const std::string& tail = name.native();
  // An empty name gives the directory back without a trailing separator, and this return also
  // keeps front() below from being called on an empty string.
  if (tail.empty()) return directory;
  std::string joined = head;
  // "log" and "a.txt" give "log/a.txt", an empty directory gives just "a.txt", and "/d" with "/x"
  // gives "/d/x", where operator/ would give "/x".
  if (!head.empty() && head.back() != '/' && tail.front() != '/') joined += '/';
  joined += tail;
  return joined;
}

std::string path_component_to_string(const std::filesystem::path& path) {
  // Only the last extension is dropped: "models/a.bin" gives "a" and "x.tar.gz" gives "x.tar". A
  // path ending in a separator has an empty last component and gives an empty string.
  return path.filename().stem().string();
}

}  // namespace ocr
