// libFuzzer target: a feature-extractor resource (the block Gabor extractor,
// the PCA extractor around it) in either form, the first byte choosing the
// form. Any outcome but a clean read or a reader's failure exception is a
// finding.
#include <cstddef>
#include <cstdint>

#include "features/feature_extractor.h"
#include "features/records/extractor_records.h"
#include "foundation/core/exceptions.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vesk_serialization::add_resource_class<common::FeatureExtractor, ocr::GaborFeatureExtractorInlinedByBlock>();
  vesk_serialization::add_resource_class<common::FeatureExtractor, ocr::FeatureExtractorWithPCA>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const common::ResourceForm form = data[0] % 2 == 0 ? common::ResourceForm::kBinary : common::ResourceForm::kXml;
  common::FileReadBuffer buffer(data + 1, size - 1);
  try {
    auto root = common::read_resource_root<common::FeatureExtractor>(buffer, form, "extractor");
  } catch (const std::string&) {
  } catch (const char*) {
  } catch (const common::BasicException&) {
  }
  return 0;
}
