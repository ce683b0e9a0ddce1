// The feature-based recognizer's cache of dictionaries and of its
// same-probability table.
#include "recognizers/feature_based/fbscr_ressource_manager.h"

#include <utility>

namespace ocr {

FBSCRRessourceManager::FBSCRRessourceManager(std::shared_ptr<common::RessourcesManager> extractor_manager,
                                             std::shared_ptr<common::RessourcesManager> sub_recognizer_manager)
    : extractor_manager_(std::move(extractor_manager)), sub_recognizer_manager_(std::move(sub_recognizer_manager)) {}

std::shared_ptr<FeatureTree> FBSCRRessourceManager::get_feature_tree(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i] == path) return feature_trees_[i];
  }
  // Entered only once read, so a failed read is never handed out.
  auto tree = std::make_shared<FeatureTree>();
  tree->load(path);
  paths_.push_back(path);
  feature_trees_.push_back(tree);
  return tree;
}

std::shared_ptr<FeatureTree> FBSCRRessourceManager::find_feature_tree(const std::filesystem::path& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i] == path) return feature_trees_[i];
  }
  return nullptr;
}

std::shared_ptr<SameProba> FBSCRRessourceManager::get_same_proba(const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!same_proba_) {
    auto table = std::make_shared<SameProba>();
    table->load(path);
    same_proba_ = table;
  }
  return same_proba_;
}

}  // namespace ocr
