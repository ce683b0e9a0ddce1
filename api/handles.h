// The two opaque handles of the exported interface and the registry that
// tells a live handle from a stale or foreign pointer.
//
// Conventions of the C boundary:
//  1. A handle is valid from the call that made it until asian_close /
//     asian_delete_*; every export checks its handle against the registry
//     first, so a foreign or null handle is refused, never read, and so is
//     a closed one until a new handle happens to get its address (the two
//     cannot be told apart then).
//  2. A ResultHandle is made either for a result or for a resources manager
//     and keeps that kind; passing it as the other kind is refused, except
//     that either delete releases a live handle of either kind.
//  3. An EngineHandle owns its engine (shared with clones' members) and its
//     last failure text; a ResultHandle owns its result, which outlives the
//     engine that made it.
//  4. One handle is used by one thread at a time, except a resources-manager
//     handle, which engines created on several threads share: its manager
//     is filled under the handle's own lock. The registry locks too.
#ifndef ENGINE_API_HANDLES_H_
#define ENGINE_API_HANDLES_H_

#include <memory>
#include <mutex>
#include <string>

#include "asian_ocr.h"

namespace common {
class RessourcesManager;
}
namespace ocr {
class OCREngine;
class OCRResult;
}  // namespace ocr

struct EngineHandle {
  std::shared_ptr<ocr::OCREngine> engine_;
  std::string last_error_;
};

struct ResultHandle {
  enum class Kind { kResult, kRessourcesManager };
  explicit ResultHandle(Kind kind) : kind_(kind) {}

  const Kind kind_;
  std::shared_ptr<ocr::OCRResult> result_;
  // Filled by the first engine created with the handle; guarded by manager_mutex_.
  std::shared_ptr<common::RessourcesManager> manager_;
  std::mutex manager_mutex_;
};

namespace ocr::api {

// Registered handles: made by new, released by the matching release call.
EngineHandle* new_engine_handle();
void release_engine_handle(EngineHandle* handle);
ResultHandle* new_result_handle(ResultHandle::Kind kind);
void release_result_handle(ResultHandle* handle);

bool is_live(const EngineHandle* handle);
// True when handle is live and of that kind.
bool is_live(const ResultHandle* handle, ResultHandle::Kind kind);

}  // namespace ocr::api

#endif  // ENGINE_API_HANDLES_H_
