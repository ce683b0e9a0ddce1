// The decision engine's resources: the manager it makes over its members'
// managers, the loading that hands each member its part, and the parts of
// cloning and debug set-up that reach the language models.
#include "decision/engine/decision_engine.h"

#include <string>

#include "foundation/resources/search_path.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/lexicon/lexicon.h"
#include "language_models/model/language_model.h"
#include "language_models/resources/decision_engine_ressources_manager.h"
#include "segmentation/segmentor/prepro_source.h"

namespace ocr {
namespace {

// An optional member that is absent gives a null manager, which keeps its place among the
// constructor's arguments. Loading skips absent members, so that null is not asked for there.
template <class T>
std::shared_ptr<common::RessourcesManager> manager_of(const std::shared_ptr<T>& member) {
  return member == nullptr ? nullptr : member->create_ressources_manager();
}

// A member's sub-manager; the member made one, so an empty one means the
// manager was built for another engine.
common::RessourcesManager& sub_manager(const std::shared_ptr<common::RessourcesManager>& manager,
                                       const char* member) {
  if (manager == nullptr) {
    throw std::string("the DecisionEngineRessourcesManager holds no resources manager for the engine's ") + member;
  }
  return *manager;
}

}  // namespace

std::shared_ptr<common::RessourcesManager> DecisionEngine::create_ressources_manager() {
  // The two mandatory members are fetched before any manager is made. The others may be null.
  SingleCharRecognizer& recognizer = required_recognizer();
  ocr_asian::TextSegmentor& segmentor = required_segmentor();
  auto latin = manager_of(components_.latinRecognizer_);
  auto latin_engine = manager_of(components_.latinRecognizerWithDecision_);
  auto other = manager_of(components_.other_engine);
  auto recovery = manager_of(components_.recovery_engine);
  auto segmentor_manager = segmentor.create_ressources_manager();
  auto recognizer_manager = recognizer.create_ressources_manager();
  // The new manager takes over the managers made above. The language models contribute none: they
  // are given the whole manager when the resources are loaded.
  return std::make_shared<DecisionEngineRessourcesManager>(std::move(recognizer_manager), std::move(latin),
                                                           std::move(latin_engine), std::move(other),
                                                           std::move(recovery), std::move(segmentor_manager));
}

// The manager must be of the kind create_ressources_manager returns, made while the engine had the
// same members. A latin recognizer added after the manager was made, for instance, finds no
// sub-manager and the load throws. Members loaded before a failure keep what they were given, as
// nothing is rolled back.
void DecisionEngine::load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                     common::RessourcesManager& manager) {
  // Always first: a read cannot binarise without the table.
  preproFunctions_ = ocr_asian::prepro_table_from_source();
  auto* decision_manager = dynamic_cast<DecisionEngineRessourcesManager*>(&manager);
  // Thrown as a plain C string, while sub_manager throws std::string; a handler needs both types.
  if (decision_manager == nullptr) throw "can't cast ref to DecisionEngineRessourcesManager";
  DecisionEngineRessourcesManager& m = *decision_manager;
  SingleCharRecognizer& recognizer = required_recognizer();
  ocr_asian::TextSegmentor& segmentor = required_segmentor();

  segmentor.set_ressources(first, last, sub_manager(m.segmentor_manager(), "segmentor"));
  recognizer.load_ressources(first, last, sub_manager(m.recognizer_manager(), "recognizer"));
  // From here on the engines are optional: an absent one is passed over, whereas a present one
  // without its manager is an error.
  if (components_.recovery_engine != nullptr) {
    components_.recovery_engine->load_ressources(first, last,
                                                 sub_manager(m.recovery_engine_manager(), "recovery_engine"));
  }
  if (components_.latinRecognizer_ != nullptr) {
    components_.latinRecognizer_->load_ressources(first, last,
                                                  sub_manager(m.latin_recognizer_manager(), "latin_recognizer"));
  }
  if (components_.latinRecognizerWithDecision_ != nullptr) {
    components_.latinRecognizerWithDecision_->load_ressources(
        first, last, sub_manager(m.latin_recognizer_with_decision_manager(), "latin_recognizer_with_decision"));
  }
  if (components_.other_engine != nullptr) {
    // With the outside single-character engine as recognizer, the seed
    // engine works through the recognizer's manager, so that one manager
    // holds the outside engine.
    const bool outside_engine =
        m.recognizer_manager() != nullptr && m.recognizer_manager()->get_class_name() == "CorvaneSCRRessourceManager";
    // In the shared case the other engine's own sub-manager is not looked at, so it may be null.
    // The recognizer has already been loaded through the shared manager above, an order to keep
    // when moving these blocks.
    common::RessourcesManager& other_manager =
        outside_engine ? *m.recognizer_manager() : sub_manager(m.other_engine_manager(), "other_engine");
    components_.other_engine->load_ressources(first, last, other_manager);
    // Follows the load, so the character set is applied to an engine that has its resources.
    components_.other_engine->set_character_set(get_default_character_set());
  }
  // The models receive the whole manager rather than a part of it, after every engine has been
  // loaded. The pointers are used without a test, so the lists must hold no null entries; reading
  // the record drops them.
  for (const auto& model : components_.language_models_step1) model->set_ressources(first, last, m);
  for (const auto& model : components_.language_models_step2) model->set_ressources(first, last, m);

  // The font metrics are looked up on every load, even when no file name is set. The dictionary is
  // optional, and an empty name leaves lexicon_ as it was.
  fontMetrics_ = m.get_font_metrics(common::find_file_in_search_path(settings_.font_metrics_file_name, first, last));
  if (!settings_.korean_dictionary_file_name.empty()) {
    lexicon_ = m.get_lexicon(common::find_file_in_search_path(settings_.korean_dictionary_file_name, first, last));
  }
}

// Appends to the target's lists without clearing them, so they must be empty beforehand or the
// target ends up with extra models. The order within each list is kept, and flag goes unchanged to
// each model's clone.
void DecisionEngine::clone_models_into(DecisionEngine& target, bool flag) const {
  for (const auto& model : components_.language_models_step1) {
    target.components_.language_models_step1.push_back(model->clone(flag));
  }
  for (const auto& model : components_.language_models_step2) {
    target.components_.language_models_step2.push_back(model->clone(flag));
  }
}

// Covers both lists, so the models of the two steps write below the same directory.
void DecisionEngine::set_models_debug_directory(const std::u16string& directory) {
  for (const auto& model : components_.language_models_step1) model->set_debug_directory(directory);
  for (const auto& model : components_.language_models_step2) model->set_debug_directory(directory);
}

}  // namespace ocr
