// The decision engine's cache of bigram tables, font metrics and word lists.
#include "language_models/resources/decision_engine_ressources_manager.h"

#include <utility>

#include "language_models/bigrams/bigrams.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/lexicon/lexicon.h"

namespace ocr {
namespace {

// The cached object of the path, or a fresh one read by load and entered
// only once the read succeeded. The caller holds the lock.
template <class T, class Load>
std::shared_ptr<T> find_or_load(std::map<std::filesystem::path, std::shared_ptr<T>>& cache,
                                const std::filesystem::path& path, Load load) {
  // Keys compare as written, so "dir/x.bin" and "dir/./x.bin" are two entries and are read twice.
  const auto found = cache.find(path);
  if (found != cache.end()) return found->second;
  auto object = std::make_shared<T>();
  load(*object, path);
  // The map keeps its own reference, so an entry stays cached after its requesters have let go of
  // it.
  cache.emplace(path, object);
  return object;
}

}  // namespace

DecisionEngineRessourcesManager::DecisionEngineRessourcesManager(
    std::shared_ptr<common::RessourcesManager> recognizer_manager,
    std::shared_ptr<common::RessourcesManager> latin_recognizer_manager,
    std::shared_ptr<common::RessourcesManager> latin_recognizer_with_decision_manager,
    std::shared_ptr<common::RessourcesManager> other_engine_manager,
    std::shared_ptr<common::RessourcesManager> recovery_engine_manager,
    std::shared_ptr<common::RessourcesManager> segmentor_manager)
    : recognizer_manager_(std::move(recognizer_manager)),
      latin_recognizer_manager_(std::move(latin_recognizer_manager)),
      latin_recognizer_with_decision_manager_(std::move(latin_recognizer_with_decision_manager)),
      other_engine_manager_(std::move(other_engine_manager)),
      recovery_engine_manager_(std::move(recovery_engine_manager)),
      segmentor_manager_(std::move(segmentor_manager)) {}

// Drops just the manager's own references; a table that a requester still holds outlives the
// manager.
DecisionEngineRessourcesManager::~DecisionEngineRessourcesManager() = default;

std::shared_ptr<Bigrams> DecisionEngineRessourcesManager::get_bigrams(const std::filesystem::path& path) {
  // Held through the whole read, so two threads asking for one new path cause a single load. The
  // one mutex serves all three caches: a slow read here also delays font metrics and word lists.
  // It is not recursive, so a loader must not call back into this manager.
  std::lock_guard<std::mutex> lock(mutex_);
  // The lambda fits the three-argument loader to the (object, path) call of find_or_load by
  // supplying the root name.
  return find_or_load(bigram_tables_, path,
                      [](Bigrams& table, const std::filesystem::path& p) { load_bigrams(table, "bigrams", p); });
}

std::shared_ptr<AllFontMetrics> DecisionEngineRessourcesManager::get_font_metrics(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Each kind of data has its own map, so a path requested here never yields an object cached by
  // another getter.
  return find_or_load(font_metrics_, path, [](AllFontMetrics& metrics, const std::filesystem::path& p) {
    load_font_metrics_file(metrics, "font_metrics", p);
  });
}

std::shared_ptr<Lexicon> DecisionEngineRessourcesManager::get_lexicon(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // No root name is passed here because Lexicon::load supplies it.
  return find_or_load(lexicons_, path, [](Lexicon& lexicon, const std::filesystem::path& p) { lexicon.load(p); });
}

}  // namespace ocr
