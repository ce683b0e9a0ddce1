// Stand-in members of a decision engine for its tests: a recognizer, an
// engine, a segmentor and a language model that answer with a marker read
// from their records and write every call they receive into one call log,
// so that tests can check which member was reached, in which order, with
// which manager and flag.
#ifndef TESTS_DECISION_ENGINE_ENGINE_PARTS_H_
#define TESTS_DECISION_ENGINE_ENGINE_PARTS_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "decision/engine/decision_engine_records.h"
#include "engine/single_char_recognizer.h"
#include "foundation/resources/ressources_manager.h"
#include "language_models/model/language_model.h"
#include "language_models/resources/decision_engine_ressources_manager.h"
#include "serialization/loader_catalogue.h"

namespace engine_parts {

// Being inline, the function shares one static vector among all translation units. It returns a
// reference, so a caller can clear the log between steps. That access does not take the mutex in
// note, so read or clear it only while no other thread is cloning.
inline std::vector<std::string>& call_log() {
  static std::vector<std::string> log;
  return log;
}
// Clones may come from several threads at once.
inline void note(const std::string& who, const std::string& what) {
  // One mutex for the whole process, because all parts append to the same vector. Entries from
  // parallel clones stay whole, but their order depends on the threads.
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  // Gives entries such as "recognizer2 clone 1": the part's kind and marker, then the call and its
  // arguments.
  call_log().push_back(who + " " + what);
}

// A manager that knows whose it is.
class PartManager : public common::RessourcesManager {
 public:
  explicit PartManager(std::string owner, std::string class_name = "PartManager")
      : owner(std::move(owner)), class_name(std::move(class_name)) {}
  // Answers from the member, so one C++ type can pose as managers of different classes.
  std::string get_class_name() const override { return class_name; }
  std::string owner;
  std::string class_name;
};

// The pointer form of dynamic_cast gives null for any other manager type instead of throwing, and
// the log then shows "?" as the owner.
inline std::string owner_of(common::RessourcesManager& manager) {
  auto* part = dynamic_cast<PartManager*>(&manager);
  return part == nullptr ? "?" : part->owner;
}

// The set a part answers as its default: the one character of its marker.
inline CharacterSet marker_set(int32_t marker) {
  CharacterSet set(false);
  // Marker 0 gives A, marker 1 gives B and marker 13 gives N, so parts with different markers
  // answer with different sets.
  set.add(common::ExtendedUnicode{static_cast<uint16_t>(u'A' + marker), 0});
  return set;
}

class FakeRecognizer : public ocr::SingleCharRecognizer {
 public:
  static constexpr const char* kClassName = "FakeRecognizer";
  std::string get_class_name() const override { return kClassName; }
  // Built on each call because the marker is filled in by the record after construction. Until
  // then the name is "recognizer0".
  std::string who() const { return "recognizer" + std::to_string(marker); }

  // The entry carries the original's name, and the copy keeps the marker, so later entries of the
  // two look alike. Only clone_generation tells them apart: 0 for a loaded part, 1 for its clone,
  // 2 for a clone of that. The character set is not copied, and the flag is only logged.
  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool flag) override {
    note(who(), std::string("clone ") + (flag ? "1" : "0"));
    auto copy = std::make_shared<FakeRecognizer>();
    copy->marker = marker;
    copy->clone_generation = clone_generation + 1;
    copy->manager_class = manager_class;
    return copy;
  }
  const ocr::SingleBlobResult* recognise(const common::Image&, common::ProgressMonitor*, ocr::MetaData*, bool,
                                         const std::vector<int>*, unsigned char*) override {
    return nullptr;
  }
  // Logs whose manager arrived, not the directories. "recognizer2 load recognizer2" means the part
  // got its own manager back, while another name at the end means it was handed one made by a
  // different part.
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager& manager) override {
    note(who(), "load " + owner_of(manager));
  }
  // Each call makes a new manager marked with this part's name, which owner_of later reads back in
  // load_ressources.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    note(who(), "manager");
    return std::make_shared<PartManager>(who(), manager_class);
  }
  int get_nb_languages() const override { return 2; }
  // Index 0 gives 55 and every other index gives 37; the index is not checked against
  // get_nb_languages.
  int32_t get_nth_language(int n) const override { return n == 0 ? 55 : 37; }
  void set_option_value(uint32_t) override {}
  void set_debug_log_dir(const std::u16string& directory) override {
    // Each UTF-16 unit is narrowed to one char, so only ASCII directory names appear unchanged in
    // the log.
    note(who(), "debug " + std::string(directory.begin(), directory.end()));
  }
  void set_print_debug_log(bool print) override { note(who(), std::string("print ") + (print ? "1" : "0")); }
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>&) override { note(who(), "latin"); }
  void set_auto_init_latin_resources(bool auto_init) override {
    note(who(), std::string("auto_init ") + (auto_init ? "1" : "0"));
  }
  // The log says only that a set arrived. The set itself is kept in charset, where a test can
  // compare it.
  void set_character_set(const CharacterSet& characters) override {
    note(who(), "charset");
    charset = characters;
  }
  CharacterSet get_default_character_set() const override { return marker_set(marker); }

  int32_t marker = 0;
  int clone_generation = 0;
  // Sets the class name that this part's managers report, without changing their owner. Clones
  // inherit it.
  std::string manager_class = "PartManager";
  CharacterSet charset{true};
};

// Works like FakeRecognizer, except that its managers always report the default class name. As an
// OCREngine it can fill the slots that hold a nested engine.
class FakeEngine : public ocr::OCREngine {
 public:
  static constexpr const char* kClassName = "FakeEngine";
  std::string get_class_name() const override { return kClassName; }
  std::string who() const { return "engine" + std::to_string(marker); }

  // As with the recognizer, the copy takes the marker and a raised generation but starts with the
  // default character set.
  std::shared_ptr<ocr::OCREngine> clone(bool flag) override {
    note(who(), std::string("clone ") + (flag ? "1" : "0"));
    auto copy = std::make_shared<FakeEngine>();
    copy->marker = marker;
    copy->clone_generation = clone_generation + 1;
    return copy;
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    note(who(), "manager");
    return std::make_shared<PartManager>(who());
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager& manager) override {
    note(who(), "load " + owner_of(manager));
  }
  void latin_engine_hook() override { note(who(), "hook"); }
  std::shared_ptr<ocr::OCRResult> read(const common::Image&, common::ProgressMonitor*, ocr::MetaData*) override {
    return nullptr;
  }
  int get_nb_languages() const override { return 1; }
  common::LanguageTag get_nth_language(int) const override { return common::KOREAN; }
  void set_text_direction(int) override {}
  // Records only that the call came; the resources are not kept.
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>&) override { note(who(), "latin"); }
  void set_auto_init_latin_resources(bool auto_init) override {
    note(who(), std::string("auto_init ") + (auto_init ? "1" : "0"));
  }
  void set_character_set(const CharacterSet& characters) override {
    note(who(), "charset");
    charset = characters;
  }
  CharacterSet get_default_character_set() const override { return marker_set(marker); }

  int32_t marker = 0;
  int clone_generation = 0;
  CharacterSet charset{true};
};

// Logs argument values as well as calls, so "segmentor6 despeckle 3 4" shows both which part was
// reached and in which order the two numbers were passed.
class FakeSegmentor : public ocr_asian::TextSegmentor {
 public:
  static constexpr const char* kClassName = "FakeSegmentor";
  std::string get_class_name() const override { return kClassName; }
  std::string who() const { return "segmentor" + std::to_string(marker); }

  // Can log although it is const, because the log lives outside the object.
  std::shared_ptr<ocr_asian::TextSegmentor> clone(bool flag) const override {
    note(who(), std::string("clone ") + (flag ? "1" : "0"));
    auto copy = std::make_shared<FakeSegmentor>();
    copy->marker = marker;
    copy->clone_generation = clone_generation + 1;
    return copy;
  }
  // Logs the word "load", as load_ressources does in the other parts, so one expected list can
  // cover every kind of part.
  void set_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                      common::RessourcesManager& manager) override {
    note(who(), "load " + owner_of(manager));
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    note(who(), "manager");
    return std::make_shared<PartManager>(who());
  }
  ocr_asian::SegmentedText* segment(const common::Image*, const common::Image&, common::LanguageTag,
                                    common::ProgressMonitor*, ocr::MetaData*) override {
    return nullptr;
  }
  void set_debug_directory(const std::filesystem::path& directory) override {
    note(who(), "debug " + directory.string());
  }
  void set_text_direction(uint32_t direction) override { note(who(), "direction " + std::to_string(direction)); }
  void set_despeckle(uint32_t a, uint32_t b) override {
    note(who(), "despeckle " + std::to_string(a) + " " + std::to_string(b));
  }
  void set_lines_removal(bool h, bool v) override {
    note(who(), std::string("lines ") + (h ? "1" : "0") + " " + (v ? "1" : "0"));
  }

  int32_t marker = 0;
  int clone_generation = 0;
};

// Only cloning, resources and the debug directory reach the log. The graph methods return default
// values and visit_arcs never calls its visitor, so the model offers no arcs to a search.
class FakeModel : public ocr::LanguageModel {
 public:
  static constexpr const char* kClassName = "FakeModel";
  std::string get_class_name() const override { return kClassName; }
  std::string name() const override { return kClassName; }
  std::string who() const { return "model" + std::to_string(marker); }

  void reset() override {}
  ocr::NodeID initial_node() override { return {}; }
  ocr::NodeID target_node(const ocr::ArcID&) override { return {}; }
  void visit_arcs(const ocr::DecisionGraphLabelPointer&, const ocr::NodeID&, ocr::ArcVisitor<ocr::ArcID>&) override {}
  ocr::DecisionGraphWeight final_weight(const ocr::NodeID&) override { return {}; }
  ocr::DecisionGraphWeight arc_weight(const ocr::ArcID&) override { return {}; }
  ocr::DecisionGraphLabelPointer arc_label(const ocr::ArcID&) override { return {}; }
  std::string arc_text(const ocr::ArcID&) override { return ""; }
  std::string final_weight_text(const ocr::NodeID&) override { return ""; }
  std::string node_text(const ocr::NodeID&) override { return ""; }

  std::shared_ptr<ocr::LanguageModel> clone(bool flag) override {
    note(who(), std::string("clone ") + (flag ? "1" : "0"));
    auto copy = std::make_shared<FakeModel>();
    copy->marker = marker;
    copy->clone_generation = clone_generation + 1;
    return copy;
  }
  // The manager has a different type here from the other parts' managers, so the entry ends with
  // its class name and not with an owner.
  void set_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                      ocr::DecisionEngineRessourcesManager& manager) override {
    note(who(), "load " + manager.get_class_name());
  }
  void set_mode(uint32_t) override {}
  void set_debug_directory(const std::u16string& directory) override {
    note(who(), "debug " + std::string(directory.begin(), directory.end()));
  }
  void set_debug(bool) override {}

  int32_t marker = 0;
  int clone_generation = 0;
};

}  // namespace engine_parts

// Each part's record is its marker.
template <>
struct vesk_serialization::Record<engine_parts::FakeRecognizer> {
  // Reads the single integer that write_part stores under the same name, and ignores the version.
  // A change to the name, type or number of fields must be made on both sides. These
  // specializations stand before register_parts because C++ requires them to be declared before a
  // use that would instantiate the general template.
  template <class Reader>
  static void read(Reader& reader, engine_parts::FakeRecognizer& part, uint32_t) {
    reader.read_int("marker", part.marker);
  }
};
template <>
struct vesk_serialization::Record<engine_parts::FakeEngine> {
  template <class Reader>
  static void read(Reader& reader, engine_parts::FakeEngine& part, uint32_t) {
    reader.read_int("marker", part.marker);
  }
};
template <>
struct vesk_serialization::Record<engine_parts::FakeSegmentor> {
  template <class Reader>
  static void read(Reader& reader, engine_parts::FakeSegmentor& part, uint32_t) {
    reader.read_int("marker", part.marker);
  }
};
template <>
struct vesk_serialization::Record<engine_parts::FakeModel> {
  template <class Reader>
  static void read(Reader& reader, engine_parts::FakeModel& part, uint32_t) {
    reader.read_int("marker", part.marker);
  }
};

namespace engine_parts {

// Registers the parts and the decision engine (once per process is enough;
// again changes nothing).
inline void register_parts() {
  // The first argument is the base and the second the class registered under it. DecisionEngine
  // and FakeEngine share the base OCREngine, so a file can name either one where an engine is
  // expected.
  vesk_serialization::add_resource_class<ocr::OCREngine, ocr::DecisionEngine>();
  vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, FakeRecognizer>();
  vesk_serialization::add_resource_class<ocr::OCREngine, FakeEngine>();
  vesk_serialization::add_resource_class<ocr_asian::TextSegmentor, FakeSegmentor>();
  vesk_serialization::add_resource_class<ocr::LanguageModel, FakeModel>();
}

}  // namespace engine_parts

#endif  // TESTS_DECISION_ENGINE_ENGINE_PARTS_H_
