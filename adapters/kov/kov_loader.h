// Loading the general OCR engine library ("kov15.dll", libkov15.so here) and
// its data files into a loaded-form common::KOVRessources, and the resources
// manager that shares that record between the engines given it.
//
// The library module is opened once per process, beside our own module
// (platform/dynamic_library.h), and kept until process end; a failed open
// marks nothing, so the next load tries again. The data files ("latin.ocr",
// "eng.vlex" or "nop.vlex", the optional Asian and second-pass engine files)
// are loaded once per manager. A failed load releases, in reverse order, the
// handles it had obtained, and stores no record.
#ifndef ADAPTERS_KOV_KOV_LOADER_H_
#define ADAPTERS_KOV_KOV_LOADER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapters/kov/kov_ressources.h"
#include "foundation/resources/ressources_manager.h"

namespace ocr {

class SameProba;

class KOVRessourceManager : public common::RessourcesManager {
 public:
  KOVRessourceManager(bool load_english_decision, bool load_mervo_engine, bool load_asian_engine)
      : load_english_decision(load_english_decision),
        load_asian_engine(load_asian_engine),
        load_mervo_engine(load_mervo_engine) {}
  ~KOVRessourceManager() override;
  static constexpr const char* kClassName = "KOVRessourceManager";
  std::string get_class_name() const override { return kClassName; }

  std::shared_ptr<common::KOVRessources> kov_ressources;
  std::shared_ptr<SameProba> same_proba;
  bool load_english_decision;
  bool load_asian_engine;
  bool load_mervo_engine;
};

// Loads the library (once per process) and the data files the manager's
// flags ask for, found in the directories; replaces the manager's record.
// Throws a text on failure.
void load_kov_ressources(KOVRessourceManager& manager, const std::vector<std::u16string>& directories,
                         const std::u16string& asian_engine, const std::u16string& mervo_engine);

// The exported function of that name in the loaded module, or null.
void* get_kov_function(const char* name);

// The number of times this process has opened the library module.
int kov_module_loads();

namespace internal {

// Replaces the text at context (a std::string) by the library's report.
int kov_error_callback(void* context, int32_t owner, int32_t severity, int32_t code);

}  // namespace internal

}  // namespace ocr

#endif  // ADAPTERS_KOV_KOV_LOADER_H_
