// ocr::SimilarCharacterFBSCRRessourceManager: the resources manager of the
// similar-characters recognizer. It holds one feature dictionary (the one
// its sub-recognizer's manager already read for the same path when there
// is one), the same-probability table and the table of look-alike
// characters, and carries the managers of the recognizer's extractor and
// sub-recognizer.
//
// Requests run under the manager's own lock. An object is stored only once
// its file has been read whole, so a failed read leaves nothing behind. The
// two tables are read on their first request; later requests get the same
// table whatever path they give. A dictionary path, once this manager has
// read it, is the only one it serves.
#ifndef RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTER_FBSCR_RESSOURCE_MANAGER_H_
#define RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTER_FBSCR_RESSOURCE_MANAGER_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/resources/ressources_manager.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/same_proba.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"

namespace ocr {

class SimilarCharacterFBSCRRessourceManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "SimilarCharacterFBSCRRessourceManager";

  SimilarCharacterFBSCRRessourceManager(std::shared_ptr<common::RessourcesManager> extractor_manager,
                                        std::shared_ptr<common::RessourcesManager> sub_recognizer_manager);

  std::string get_class_name() const override { return kClassName; }

  // The dictionary of the path; throws the C string "problem: two different
  // feature trees are loaded simultaneously." for a second path once one was
  // read here.
  std::shared_ptr<FeatureTree> get_feature_tree(const std::filesystem::path& path);
  std::shared_ptr<SameProba> get_same_proba(const std::filesystem::path& path);
  std::shared_ptr<SimilarCharactersDifferentiation> get_similar_characters(const std::filesystem::path& path);

  const std::shared_ptr<common::RessourcesManager>& extractor_ressources_manager() const {
    return extractor_ressources_manager_;
  }
  const std::shared_ptr<common::RessourcesManager>& sub_recognizer_ressources_manager() const {
    return sub_recognizer_ressources_manager_;
  }

 private:
  std::mutex mutex_;
  std::shared_ptr<FeatureTree> feature_tree_;
  std::shared_ptr<SameProba> same_proba_;
  std::shared_ptr<SimilarCharactersDifferentiation> similar_characters_;
  std::filesystem::path feature_tree_path_;
  std::shared_ptr<common::RessourcesManager> extractor_ressources_manager_;
  std::shared_ptr<common::RessourcesManager> sub_recognizer_ressources_manager_;
};

}  // namespace ocr

#endif  // RECOGNIZERS_SIMILAR_CHARACTERS_SIMILAR_CHARACTER_FBSCR_RESSOURCE_MANAGER_H_
