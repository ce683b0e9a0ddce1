// ocr::SCRWCRessourceManager: the resources manager of the recognizer with
// clustering. It holds one clustered dictionary, read on the first request
// and handed to every later request for the same path, and carries the
// managers of the recognizer's extractor and sub-recognizer.
//
// Requests run under the manager's own lock. A dictionary and its path are
// stored only once the file has been read whole: a failed read leaves the
// manager as it was, and the next request reads the file again. Once a path
// is stored, a request for another one throws the C string
// "problem: two different feature trees are loaded simultaneously.".
#ifndef RECOGNIZERS_CLUSTERING_SCRWC_RESSOURCE_MANAGER_H_
#define RECOGNIZERS_CLUSTERING_SCRWC_RESSOURCE_MANAGER_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/resources/ressources_manager.h"
#include "recognizers/clustering/feature_tree_with_clustering.h"

namespace ocr {

inline constexpr const char* kTwoFeatureTreesError =
    "problem: two different feature trees are loaded simultaneously.";

class SCRWCRessourceManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "SCRWCRessourceManager";

  SCRWCRessourceManager(std::shared_ptr<common::RessourcesManager> extractor_manager,
                        std::shared_ptr<common::RessourcesManager> sub_recognizer_manager);

  std::string get_class_name() const override { return kClassName; }

  // The dictionary of the path (an empty path while none is stored: null,
  // nothing read).
  std::shared_ptr<FeatureTreeWithClustering> get_feature_tree(const std::filesystem::path& path);

  const std::shared_ptr<common::RessourcesManager>& extractor_ressources_manager() const {
    return extractor_ressources_manager_;
  }
  const std::shared_ptr<common::RessourcesManager>& sub_recognizer_ressources_manager() const {
    return sub_recognizer_ressources_manager_;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<FeatureTreeWithClustering> feature_tree_;
  std::filesystem::path feature_tree_path_;
  std::shared_ptr<common::RessourcesManager> extractor_ressources_manager_;
  std::shared_ptr<common::RessourcesManager> sub_recognizer_ressources_manager_;
};

}  // namespace ocr

#endif  // RECOGNIZERS_CLUSTERING_SCRWC_RESSOURCE_MANAGER_H_
