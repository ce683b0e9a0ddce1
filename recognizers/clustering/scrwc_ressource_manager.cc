// The clustering recognizer's cache of its one clustered dictionary.
#include "recognizers/clustering/scrwc_ressource_manager.h"

#include <utility>

namespace ocr {

// Loads the clustered dictionary once and shares it between the recognizers that use this manager,
// while passively holding the extractor's and sub-recognizer's managers, either of which may be
// null.
SCRWCRessourceManager::SCRWCRessourceManager(std::shared_ptr<common::RessourcesManager> extractor_manager,
                                             std::shared_ptr<common::RessourcesManager> sub_recognizer_manager)
    : extractor_ressources_manager_(std::move(extractor_manager)),
      sub_recognizer_ressources_manager_(std::move(sub_recognizer_manager)) {}

std::shared_ptr<FeatureTreeWithClustering> SCRWCRessourceManager::get_feature_tree(
    const std::filesystem::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Paths are compared by their elements, without consulting the file system: "a/./b" and "a/b"
  // count as two dictionaries.
  if (path.compare(feature_tree_path_) == 0) return feature_tree_;
  if (!feature_tree_path_.empty()) throw kTwoFeatureTreesError;
  auto tree = std::make_shared<FeatureTreeWithClustering>();
  // Runs with the lock held, so concurrent requests wait for this read instead of starting their
  // own.
  tree->load(path);
  feature_tree_path_ = path;
  feature_tree_ = tree;
  return tree;
}

}  // namespace ocr
