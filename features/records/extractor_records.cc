// Registration of the feature extractor records.
#include "features/records/extractor_records.h"

#include "serialization/loader_catalogue.h"

namespace ocr {

void register_feature_extractor_records() {
  using vesk_serialization::add_resource_class;
  const std::string base = common::FeatureExtractor::get_base_class_name();
  add_resource_class<common::FeatureExtractor, GaborFeatureExtractorInlinedByBlock>(
      "GaborFeatureExtractorInlinedByBlock", base);
  add_resource_class<common::FeatureExtractor, FeatureExtractorWithPCA>("FeatureExtractorWithPCA", base);
}

}  // namespace ocr
