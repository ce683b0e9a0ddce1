// Engine creation steps that reach past the engine interface.
#include "api/engine_loading.h"

#include <mutex>

#include "engine/ocr_engine.h"
#include "features/records/extractor_records.h"
#include "foundation/resources/search_path.h"
#include "serialization/engine_loading.h"
#include "serialization/result_records.h"

namespace ocr::api {

void register_resource_classes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ocr::register_result_classes();
    ocr::register_feature_extractor_records();
  });
}

void load_engine(std::shared_ptr<OCREngine>& engine, const std::u16string& file,
                 const std::vector<std::u16string>& directories) {
  std::vector<std::filesystem::path> paths;
  paths.reserve(directories.size());
  for (const std::u16string& d : directories) paths.push_back(common::utf16_to_path(d));
  register_resource_classes();
  common::load_ocr_engine(engine, common::utf16_to_path(file), paths);
  if (!engine) throw std::string("the engine file names no engine class, so no engine was created");
}

void disable_latin_auto_init(OCREngine&) {
  // No engine of this library initialises Latin recognizers by itself yet.
}

}  // namespace ocr::api
