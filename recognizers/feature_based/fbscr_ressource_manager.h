// ocr::FBSCRRessourceManager: the resources manager of the feature-based
// recognizer. It reads each dictionary file once per path and hands the same
// shared ocr::FeatureTree to every recognizer and clone that names the path,
// reads the same-probability table on its first request, and carries the
// managers of the recognizer's extractor and sub-recognizer.
//
// Lookups and loads run under the manager's own lock, so engines sharing a
// manager may load on different threads. A file that fails to read leaves
// nothing behind: the next request for it reads it again. Paths are compared
// as paths, not as files (a relative and an absolute name are two keys).
#ifndef RECOGNIZERS_FEATURE_BASED_FBSCR_RESSOURCE_MANAGER_H_
#define RECOGNIZERS_FEATURE_BASED_FBSCR_RESSOURCE_MANAGER_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/resources/ressources_manager.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/same_proba.h"

namespace ocr {

class FBSCRRessourceManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "FBSCRRessourceManager";

  FBSCRRessourceManager(std::shared_ptr<common::RessourcesManager> extractor_manager,
                        std::shared_ptr<common::RessourcesManager> sub_recognizer_manager);

  std::string get_class_name() const override { return kClassName; }

  // The dictionary of the path, read on the first request.
  std::shared_ptr<FeatureTree> get_feature_tree(const std::filesystem::path& path);
  // The dictionary already read from the path, or null; never reads.
  std::shared_ptr<FeatureTree> find_feature_tree(const std::filesystem::path& path) const;
  // The table, read from path on the first successful request; later
  // requests return it whatever path they give.
  std::shared_ptr<SameProba> get_same_proba(const std::filesystem::path& path);

  const std::shared_ptr<common::RessourcesManager>& extractor_manager() const { return extractor_manager_; }
  const std::shared_ptr<common::RessourcesManager>& sub_recognizer_manager() const {
    return sub_recognizer_manager_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FeatureTree>> feature_trees_;
  std::vector<std::filesystem::path> paths_;
  std::shared_ptr<SameProba> same_proba_;
  std::shared_ptr<common::RessourcesManager> extractor_manager_;
  std::shared_ptr<common::RessourcesManager> sub_recognizer_manager_;
};

}  // namespace ocr

#endif  // RECOGNIZERS_FEATURE_BASED_FBSCR_RESSOURCE_MANAGER_H_
