// Handle allocation and the registry of live handles.
#include "api/handles.h"

#include <mutex>
#include <unordered_set>

#include "engine/ocr_engine.h"
#include "engine/result/ocr_result.h"
#include "foundation/resources/ressources_manager.h"

namespace ocr::api {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_set<const void*> engines;
  std::unordered_set<const void*> results;
};

Registry& registry() {
  static Registry* instance = new Registry;  // never destroyed: handles may outlive static teardown
  return *instance;
}

}  // namespace

EngineHandle* new_engine_handle() {
  auto* handle = new EngineHandle;
  Registry& r = registry();
  // The insertion can throw, and the handle is then deleted, so a caller never holds one that the
  // registry does not know.
  try {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.engines.insert(handle);
  } catch (...) {
    delete handle;
    throw;
  }
  return handle;
}

void release_engine_handle(EngineHandle* handle) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    // Erasing is also the test: it uses the address alone, so an unknown pointer is not read, and
    // of two releases only the first gets to the delete.
    if (r.engines.erase(handle) == 0) return;
  }
  // Deleted after the lock is dropped, so that tearing down an engine does not hold up checks of
  // other handles.
  delete handle;
}

ResultHandle* new_result_handle(ResultHandle::Kind kind) {
  auto* handle = new ResultHandle(kind);
  Registry& r = registry();
  try {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.results.insert(handle);
  } catch (...) {
    delete handle;
    throw;
  }
  return handle;
}

void release_result_handle(ResultHandle* handle) {
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.results.erase(handle) == 0) return;
  }
  delete handle;
}

bool is_live(const EngineHandle* handle) {
  if (handle == nullptr) return false;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.engines.count(handle) != 0;
}

bool is_live(const ResultHandle* handle, ResultHandle::Kind kind) {
  if (handle == nullptr) return false;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // The lookup comes first, so kind_ is read only from a registered handle, and the lock keeps a
  // release from deleting it in between.
  return r.results.count(handle) != 0 && handle->kind_ == kind;
}

}  // namespace ocr::api
