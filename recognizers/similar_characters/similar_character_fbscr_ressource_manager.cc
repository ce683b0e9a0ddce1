// The similar-characters recognizer's cache of its dictionary and tables.
#include "recognizers/similar_characters/similar_character_fbscr_ressource_manager.h"

#include <utility>

#include "recognizers/feature_based/fbscr_ressource_manager.h"

namespace ocr {

namespace {
// Hands out the dictionary and the two tables as shared pointers, so that recognizers using the
// same manager share one copy in memory. Each getter holds mutex_ for its whole run, file reading
// included, so a second thread waits for the first one's load instead of reading again. The mutex
// is not recursive, so no getter may call another.
constexpr const char* kTwoFeatureTreesError = "problem: two different feature trees are loaded simultaneously.";
}  // namespace

SimilarCharacterFBSCRRessourceManager::SimilarCharacterFBSCRRessourceManager(
    std::shared_ptr<common::RessourcesManager> extractor_manager,
    std::shared_ptr<common::RessourcesManager> sub_recognizer_manager)
    : extractor_ressources_manager_(std::move(extractor_manager)),
      sub_recognizer_ressources_manager_(std::move(sub_recognizer_manager)) {}

std::shared_ptr<FeatureTree> SimilarCharacterFBSCRRessourceManager::get_feature_tree(
    const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Paths are compared by their elements, not by the file they lead to, so another spelling of the
  // same file counts as a different path.
  if (path.compare(feature_tree_path_) == 0) return feature_tree_;
  if (!feature_tree_path_.empty()) throw kTwoFeatureTreesError;
  if (auto* sub = dynamic_cast<FBSCRRessourceManager*>(sub_recognizer_ressources_manager_.get())) {
    if (std::shared_ptr<FeatureTree> shared = sub->find_feature_tree(path)) {
      // feature_tree_path_ stays empty on this branch, so the next request asks the
      // sub-recognizer's manager again and the check for a second path does not apply.
      feature_tree_ = shared;  // the sub-recognizer's manager keeps the path
      return shared;
    }
  }
  auto tree = std::make_shared<FeatureTree>();
  tree->load(path);
  feature_tree_path_ = path;
  feature_tree_ = tree;
  return tree;
}

std::shared_ptr<SameProba> SimilarCharacterFBSCRRessourceManager::get_same_proba(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!same_proba_) {
    auto table = std::make_shared<SameProba>();
    table->load(path);
    same_proba_ = table;
  }
  return same_proba_;
}

std::shared_ptr<SimilarCharactersDifferentiation> SimilarCharacterFBSCRRessourceManager::get_similar_characters(
    const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!similar_characters_) {
    auto table = std::make_shared<SimilarCharactersDifferentiation>();
    table->load(path);
    similar_characters_ = table;
  }
  return similar_characters_;
}

}  // namespace ocr
