// The default operations of the single-character recognizer interfaces.
#include "engine/single_char_recognizer.h"

#include "foundation/resources/ressources_manager.h"

namespace ocr {

std::shared_ptr<SingleCharRecognizer> SingleCharRecognizer::clone_single_char(bool) {
  throw std::string("clone_single_char() function not redefined for class : ") + get_class_name();
}

const SingleBlobResult* SingleCharRecognizer::recognise_ex(const common::Image& image, int,
                                                           common::ProgressMonitor* monitor,
                                                           MetaData* meta_data, bool allow_rotated,
                                                           const std::vector<int>* preselection,
                                                           unsigned char* extraction_flags) {
  return recognise(image, monitor, meta_data, allow_rotated, preselection, extraction_flags);
}

void SingleCharRecognizer::init_ressources(const SearchDirectories& directories) {
  init_ressources(directories.begin(), directories.end());
}

void SingleCharRecognizer::init_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last) {
  const std::shared_ptr<common::RessourcesManager> manager = create_ressources_manager();
  if (!manager) throw std::string("no resources manager was created by class ") + get_class_name();
  load_ressources(first, last, *manager);
}

void SingleCharRecognizer::set_latin_resources(const std::shared_ptr<common::KOVRessources>&) {
  throw "error in SingleCharRecognizer, this single char recognizer does not support set_latin_resources";
}

void SingleCharRecognizer::set_auto_init_latin_resources(bool) {
  throw "error in SingleCharRecognizer, this single char recognizer does not support "
        "set_auto_init_latin_resources";
}

std::shared_ptr<SingleCharRecognizer> SingleCharRecognizerFromFeatureVec::clone_single_char(bool clone) {
  return clone_single_char_from_feature_vec(clone);
}

std::shared_ptr<SingleCharRecognizerFromFeatureVec>
SingleCharRecognizerFromFeatureVec::clone_single_char_from_feature_vec(bool) {
  throw std::string("clone_single_char_from_feature_vec() function not redefined for class : ") +
      get_class_name();
}

}  // namespace ocr
