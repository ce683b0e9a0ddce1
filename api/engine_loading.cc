// Engine creation steps that reach past the engine interface.
#include "api/engine_loading.h"

#include <mutex>

#include "adapters/kov/kov_engine.h"
#include "adapters/prepro/prepro_library.h"
#include "api/registry_table.h"
#include "decision/engine/decision_engine.h"
#include "engine/ocr_engine.h"
#include "foundation/resources/search_path.h"
#include "segmentation/segmentor/prepro_source.h"
#include "serialization/engine_loading.h"

namespace ocr::api {

void register_resource_classes() {
  // A mutex and a flag rather than std::call_once: the table allocates, and
  // an exception leaving call_once aborts the process once the unwinder is
  // linked statically (-static-libgcc, as the shared library is). A failed
  // attempt leaves the flag down, so the next creation tries again.
  static std::mutex mutex;
  static bool done = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (done) return;
  add_registry_table();
  // Segmentors reach the preprocessing library through the adapters, which
  // sit above them.
  ocr_asian::set_prepro_table_source(&load_prepro_library);
  done = true;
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

void disable_latin_auto_init(OCREngine& engine) {
  // Only the decision engine and the general engine adapter load the Latin
  // resources by themselves; the others refuse when told.
  if (auto* decision = dynamic_cast<DecisionEngine*>(&engine)) decision->set_auto_init_latin_resources(false);
  if (auto* kov = dynamic_cast<OCREngineFromKOV*>(&engine)) kov->set_auto_init_latin_resources(false);
}

}  // namespace ocr::api
