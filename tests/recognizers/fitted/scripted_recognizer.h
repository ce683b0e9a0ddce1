// A single-character recognizer whose answers are written by the test: the
// local values of the next answer's alternatives, or a failure. It logs
// every operation it receives, with the arguments that matter, so a test
// can see what a wrapping recognizer handed on. Its record holds one int,
// "tag".
#ifndef TESTS_RECOGNIZERS_FITTED_SCRIPTED_RECOGNIZER_H_
#define TESTS_RECOGNIZERS_FITTED_SCRIPTED_RECOGNIZER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/single_char_recognizer.h"
#include "engine/single_char_result.h"
#include "foundation/resources/ressources_manager.h"
#include "serialization/record.h"

namespace fitted_test {

// Gives scripted answers and keeps a trace of what was asked, for tests of a recognizer wrapped
// around it. Both recognition methods end in answer_for, which logs the call, stores its
// arguments, then either throws once or builds an answer from next_answer. The other operations
// mostly add a line to the log, so a test can compare the order of calls as a list of strings. The
// arguments are stored as bare pointers, meant for comparing addresses. A record specialisation at
// the end lets the class be read as the inner part of another record.
class ScriptedRecognizer : public ocr::SingleCharRecognizer {
 public:
  static constexpr const char* kClassName = "ScriptedSingleCharRecognizer";

  // Local values of the next answer, one alternative each ("a", "b", ...).
  std::vector<double> next_answer;
  // Good for one recognition: answer_for sets it back to false as it throws.
  bool fail_next = false;
  int tag = 0;
  // Set on a clone: the flag it was made with and its original.
  bool made_by_clone = false;
  bool clone_flag = false;
  // Points back without owning, so it is meaningful while the original lives.
  const ScriptedRecognizer* original = nullptr;
  std::vector<std::string> log;
  // The arguments of the last recognition.
  const common::Image* last_image = nullptr;
  common::ProgressMonitor* last_monitor = nullptr;
  ocr::MetaData* last_meta_data = nullptr;
  bool last_allow_rotated = false;
  const std::vector<int>* last_preselection = nullptr;
  unsigned char* last_flags = nullptr;
  // Written by recognise_ex alone; a plain recognise leaves the value of an earlier call in place.
  int last_hint = -1;
  std::shared_ptr<common::RessourcesManager> manager = std::make_shared<common::RessourcesManager>();
  const common::RessourcesManager* loaded_with = nullptr;
  // Refilled by each successful recognition and returned by address, so an earlier result changes
  // with the next one.
  ocr::BasicSingleCharResult answer;

  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool clone) override {
    log.push_back(std::string("clone ") + (clone ? "true" : "false"));
    // A new object rather than a copy: apart from tag, the clone starts with an empty log, no
    // scripted values and a manager of its own. A test has to set next_answer on the clone before
    // using it.
    auto copy = std::make_shared<ScriptedRecognizer>();
    copy->tag = tag;
    copy->made_by_clone = true;
    copy->clone_flag = clone;
    copy->original = this;
    return copy;
  }
  const ocr::SingleBlobResult* recognise_ex(const common::Image& image, int hint, common::ProgressMonitor* monitor,
                                            ocr::MetaData* meta_data, bool allow_rotated,
                                            const std::vector<int>* preselection,
                                            unsigned char* extraction_flags) override {
    last_hint = hint;
    return answer_for("recognise_ex", image, monitor, meta_data, allow_rotated, preselection, extraction_flags);
  }
  const ocr::SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor* monitor,
                                         ocr::MetaData* meta_data, bool allow_rotated,
                                         const std::vector<int>* preselection,
                                         unsigned char* extraction_flags) override {
    return answer_for("recognise", image, monitor, meta_data, allow_rotated, preselection, extraction_flags);
  }
  void load_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                       common::RessourcesManager& manager_given) override {
    // Logs how many directories the range holds, so two directories give "load_ressources 2".
    log.push_back("load_ressources " + std::to_string(last - first));
    loaded_with = &manager_given;
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    log.push_back("create_ressources_manager");
    return manager;
  }
  int get_nb_languages() const override { return 3; }
  // An arbitrary but recognisable value that depends on n, which shows whether a wrapper passed
  // the index on.
  int32_t get_nth_language(int n) const override { return 100 + n; }
  void set_option_value(uint32_t value) override { log.push_back("set_option_value " + std::to_string(value)); }
  std::string get_class_name() const override { return kClassName; }
  void set_debug_log_dir(const std::u16string& directory) override {
    // The length is logged because a UTF-16 string cannot be appended to this log's narrow
    // strings.
    log.push_back("set_debug_log_dir " + std::to_string(directory.size()));
  }
  void set_print_debug_log(bool print) override {
    log.push_back(std::string("set_print_debug_log ") + (print ? "true" : "false"));
  }
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override {
    log.push_back(std::string("set_latin_resources ") + (resources ? "some" : "none"));
  }
  void set_auto_init_latin_resources(bool auto_init) override {
    log.push_back(std::string("set_auto_init_latin_resources ") + (auto_init ? "true" : "false"));
  }
  void set_character_set(const CharacterSet& characters) override { log.push_back("set_character_set"); }
  CharacterSet get_default_character_set() const override {
    CharacterSet set;
    set.assign_from_text(u"xyz", false);
    return set;
  }

 private:
  const ocr::SingleBlobResult* answer_for(const char* operation, const common::Image& image,
                                          common::ProgressMonitor* monitor, ocr::MetaData* meta_data,
                                          bool allow_rotated, const std::vector<int>* preselection,
                                          unsigned char* extraction_flags) {
    // Logged and stored before the failure check, so a recognition that throws still leaves its
    // trace.
    log.push_back(operation);
    last_image = &image;
    last_monitor = monitor;
    last_meta_data = meta_data;
    last_allow_rotated = allow_rotated;
    last_preselection = preselection;
    last_flags = extraction_flags;
    if (fail_next) {
      // Reset before the throw, because nothing after it runs; otherwise the following
      // recognitions would fail too.
      fail_next = false;
      // Thrown as a std::string, the type the tests catch, and before answer is cleared, so the
      // previous answer survives a failure.
      throw std::string("scripted failure");
    }
    answer.clear_alternatives();
    for (size_t i = 0; i < next_answer.size(); ++i) {
      // Labels follow the position: values {2.0, 3.0} become "a" at 2.0 and "b" at 3.0. No sorting
      // takes place, so the first scripted value is the first alternative.
      answer.candidates.push_back({std::u16string(1, static_cast<char16_t>(u'a' + i)), next_answer[i], false});
    }
    return &answer;
  }
};

}  // namespace fitted_test

// Makes the class readable by the record reader in either form. The member name "tag" has to match
// the one the test's writers use, and the version is accepted without a check.
template <>
struct vesk_serialization::Record<fitted_test::ScriptedRecognizer> {
  template <class Reader>
  static void read(Reader& reader, fitted_test::ScriptedRecognizer& recognizer, uint32_t version) {
    reader.read_int("tag", recognizer.tag);
  }
};

#endif  // TESTS_RECOGNIZERS_FITTED_SCRIPTED_RECOGNIZER_H_
