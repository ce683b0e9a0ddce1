// The fitted single-character recognizer: forwarding and re-scoring.
#include "recognizers/fitted/fitted_single_char_recognizer.h"

#include <utility>

#include "foundation/resources/ressources_manager.h"

namespace ocr {

// Passes each request to the wrapped recognizer and attaches the answer of a recognition to
// result_, which supplies the re-scored view of it. All forwarding goes through sub(), the single
// place that checks that a wrapped recognizer is present. Because result_ is built on the
// addresses of the two functions, parameters read into them after construction apply without
// rebuilding it.
FittedSingleCharRecognizer2::FittedSingleCharRecognizer2() : result_(&has_a_solution_, &is_best_solution_) {}

// The addresses given to result_ are those of the members, not of the parameters, which may be
// temporaries that end with the call. The functions are declared before result_, so they are
// already initialised when it is built.
FittedSingleCharRecognizer2::FittedSingleCharRecognizer2(std::shared_ptr<SingleCharRecognizer> sub_recognizer,
                                                         const LogisticFunction& has_a_solution,
                                                         const LogisticFunction& is_best_solution)
    : sub_recognizer_(std::move(sub_recognizer)),
      has_a_solution_(has_a_solution),
      is_best_solution_(is_best_solution),
      result_(&has_a_solution_, &is_best_solution_) {}

// The thrown object is a std::string, so a handler for std::exception does not catch it. The
// reference is not const even though the method is, which lets the const getters share this check.
SingleCharRecognizer& FittedSingleCharRecognizer2::sub(const char* operation) const {
  if (!sub_recognizer_) {
    throw std::string("FittedSingleCharRecognizer2: ") + operation + " needs a sub_recognizer, and none was given";
  }
  return *sub_recognizer_;
}

std::shared_ptr<SingleCharRecognizer> FittedSingleCharRecognizer2::clone_single_char(bool clone) {
  // The wrapped recognizer is cloned first, so if that throws, no new wrapper has been made.
  std::shared_ptr<SingleCharRecognizer> sub_clone = sub("clone_single_char").clone_single_char(clone);
  return std::make_shared<FittedSingleCharRecognizer2>(std::move(sub_clone), has_a_solution_, is_best_solution_);
}

const SingleBlobResult* FittedSingleCharRecognizer2::recognise_ex(const common::Image& image, int hint,
                                                                  common::ProgressMonitor* monitor,
                                                                  MetaData* meta_data, bool allow_rotated,
                                                                  const std::vector<int>* preselection,
                                                                  unsigned char* extraction_flags) {
  const SingleBlobResult* answer = sub("recognise_ex").recognise_ex(image, hint, monitor, meta_data, allow_rotated,
                                                                    preselection, extraction_flags);
  // Reached only when the wrapped call returned normally. The answer is handed over as a pointer,
  // so the wrapped recognizer must not be replaced while the result is still being read.
  result_.set_fit_source(answer);
  return &result_;
}

const SingleBlobResult* FittedSingleCharRecognizer2::recognise(const common::Image& image,
                                                               common::ProgressMonitor* monitor, MetaData* meta_data,
                                                               bool allow_rotated,
                                                               const std::vector<int>* preselection,
                                                               unsigned char* extraction_flags) {
  const SingleBlobResult* answer =
      sub("recognise").recognise(image, monitor, meta_data, allow_rotated, preselection, extraction_flags);
  // The same hand-over as in recognise_ex, into the same result_, so a call to either method
  // replaces what the other returned.
  result_.set_fit_source(answer);
  return &result_;
}

void FittedSingleCharRecognizer2::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                                  common::RessourcesManager& manager) {
  sub("load_ressources").load_ressources(first, last, manager);
}

std::shared_ptr<common::RessourcesManager> FittedSingleCharRecognizer2::create_ressources_manager() {
  return sub("create_ressources_manager").create_ressources_manager();
}

int FittedSingleCharRecognizer2::get_nb_languages() const { return sub("get_nb_languages").get_nb_languages(); }

int32_t FittedSingleCharRecognizer2::get_nth_language(int n) const {
  return sub("get_nth_language").get_nth_language(n);
}

// Settings are forwarded and not remembered here. A wrapped recognizer installed later through
// set_sub_recognizer does not receive values that were set before it, and this holds for the
// setters below as well.
void FittedSingleCharRecognizer2::set_option_value(uint32_t value) {
  sub("set_option_value").set_option_value(value);
}

void FittedSingleCharRecognizer2::set_debug_log_dir(const std::u16string& directory) {
  sub("set_debug_log_dir").set_debug_log_dir(directory);
}

void FittedSingleCharRecognizer2::set_print_debug_log(bool print) {
  sub("set_print_debug_log").set_print_debug_log(print);
}

void FittedSingleCharRecognizer2::set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) {
  sub("set_latin_resources").set_latin_resources(resources);
}

void FittedSingleCharRecognizer2::set_auto_init_latin_resources(bool auto_init) {
  sub("set_auto_init_latin_resources").set_auto_init_latin_resources(auto_init);
}

void FittedSingleCharRecognizer2::set_character_set(const CharacterSet& characters) {
  sub("set_character_set").set_character_set(characters);
}

CharacterSet FittedSingleCharRecognizer2::get_default_character_set() const {
  return sub("get_default_character_set").get_default_character_set();
}

}  // namespace ocr
