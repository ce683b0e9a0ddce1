// ocr::DecisionEngineRessourcesManager: the resources manager of the decision
// engine. It carries the managers of the engine's members (so that one
// object reaches the engine's load_ressources and each member gets its own
// back), and it holds the read-only data of the decision stage: the bigram
// tables, the font metrics and the Korean word list.
//
// Each data file is read on its first request for its path and the same
// shared object is handed to every later requester of that path: models,
// clones and every engine created with the same manager. Paths are compared
// as given (the callers pass what the resource search found). A file that
// fails to read leaves nothing behind, so the next request reads it again
// and fails again with the same error rather than getting half a table.
// Lookups and loads run under the manager's own lock.
#ifndef LANGUAGE_MODELS_RESOURCES_DECISION_ENGINE_RESSOURCES_MANAGER_H_
#define LANGUAGE_MODELS_RESOURCES_DECISION_ENGINE_RESSOURCES_MANAGER_H_

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/resources/ressources_manager.h"

namespace ocr {

class AllFontMetrics;
class Bigrams;
class Lexicon;

class DecisionEngineRessourcesManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "DecisionEngineRessourcesManager";

  // The managers of "recognizer", "latin_recognizer",
  // "latin_recognizer_with_decision", "other_engine", "recovery_engine" and
  // "segmentor", in this order; any may be null (no such member).
  DecisionEngineRessourcesManager(std::shared_ptr<common::RessourcesManager> recognizer_manager,
                                  std::shared_ptr<common::RessourcesManager> latin_recognizer_manager,
                                  std::shared_ptr<common::RessourcesManager> latin_recognizer_with_decision_manager,
                                  std::shared_ptr<common::RessourcesManager> other_engine_manager,
                                  std::shared_ptr<common::RessourcesManager> recovery_engine_manager,
                                  std::shared_ptr<common::RessourcesManager> segmentor_manager);
  DecisionEngineRessourcesManager(const DecisionEngineRessourcesManager&) = delete;
  DecisionEngineRessourcesManager& operator=(const DecisionEngineRessourcesManager&) = delete;
  ~DecisionEngineRessourcesManager() override;

  std::string get_class_name() const override { return kClassName; }

  // The object read from the (resolved) path, read on the first request.
  // Reading errors pass unchanged (-15000, -15001, -15002 and the file
  // buffer's own); nothing is kept for a path that failed.
  std::shared_ptr<Bigrams> get_bigrams(const std::filesystem::path& path);
  std::shared_ptr<AllFontMetrics> get_font_metrics(const std::filesystem::path& path);
  std::shared_ptr<Lexicon> get_lexicon(const std::filesystem::path& path);

  const std::shared_ptr<common::RessourcesManager>& recognizer_manager() const { return recognizer_manager_; }
  const std::shared_ptr<common::RessourcesManager>& latin_recognizer_manager() const {
    return latin_recognizer_manager_;
  }
  const std::shared_ptr<common::RessourcesManager>& latin_recognizer_with_decision_manager() const {
    return latin_recognizer_with_decision_manager_;
  }
  const std::shared_ptr<common::RessourcesManager>& other_engine_manager() const { return other_engine_manager_; }
  const std::shared_ptr<common::RessourcesManager>& recovery_engine_manager() const {
    return recovery_engine_manager_;
  }
  const std::shared_ptr<common::RessourcesManager>& segmentor_manager() const { return segmentor_manager_; }

 private:
  // Declared so that destruction releases the data first, then the
  // sub-managers from the last to the first.
  std::shared_ptr<common::RessourcesManager> recognizer_manager_;
  std::shared_ptr<common::RessourcesManager> latin_recognizer_manager_;
  std::shared_ptr<common::RessourcesManager> latin_recognizer_with_decision_manager_;
  std::shared_ptr<common::RessourcesManager> other_engine_manager_;
  std::shared_ptr<common::RessourcesManager> recovery_engine_manager_;
  std::shared_ptr<common::RessourcesManager> segmentor_manager_;
  std::mutex mutex_;
  std::map<std::filesystem::path, std::shared_ptr<Bigrams>> bigram_tables_;
  std::map<std::filesystem::path, std::shared_ptr<AllFontMetrics>> font_metrics_;
  std::map<std::filesystem::path, std::shared_ptr<Lexicon>> lexicons_;
};

}  // namespace ocr

#endif  // LANGUAGE_MODELS_RESOURCES_DECISION_ENGINE_RESSOURCES_MANAGER_H_
