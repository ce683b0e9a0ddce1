// Loading a clustered dictionary file through its records.
#include "recognizers/clustering/clustered_dictionary_records.h"
#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "serialization/resource_loading.h"

namespace ocr {

void FeatureTreeWithClustering::load(const std::filesystem::path& path) {
  common::load_object_from_file(*this, kRootName, path);
}

}  // namespace ocr
