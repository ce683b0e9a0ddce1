// Loading a feature dictionary file through its records.
#include "recognizers/dictionary/dictionary_records.h"
#include "recognizers/dictionary/feature_tree.h"
#include "serialization/resource_loading.h"

namespace ocr {

void FeatureTree::load(const std::filesystem::path& path) { common::load_object_from_file(*this, kRootName, path); }

}  // namespace ocr
