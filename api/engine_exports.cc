// Exported engine life cycle, options, character sets and the hand-over of
// the outside libraries' tables.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

#include "adapters/corvane/corvane_library.h"
#include "adapters/kov/kov_ressources.h"
#include "adapters/prepro/prepro_library.h"
#include "api/engine_loading.h"
#include "api/guarded.h"
#include "api/handles.h"
#include "engine/ocr_engine.h"
#include "foundation/resources/ressources_manager.h"
#include "foundation/text/character_set.h"
#include "foundation/text/utf8.h"

using ocr::api::is_live;
using ocr::api::run_guarded;
using ocr::api::run_or;

namespace {

// Common entry check of the exports that take an engine handle: a dead
// handle is refused (no text can be stored anywhere); a live one without an
// engine (its creation failed) is refused with a text saying so.
bool usable(EngineHandle* handle) {
  if (!is_live(handle)) return false;
  if (handle->engine_ != nullptr) return true;
  ocr::api::store_text(handle->last_error_, ocr::api::kNoEngineText);
  return false;
}

// The manager engines created with the handle share: the first creation
// fills it, under the handle's lock, since creations may run on several
// threads at once with one handle.
std::shared_ptr<common::RessourcesManager> shared_manager(ResultHandle& handle, ocr::OCREngine& engine) {
  // The lock is held across both the test and the creation, so two creations racing on one handle
  // end up with the same manager. The returned shared pointer is copied before the lock is
  // released. If create_ressources_manager throws, manager_ stays empty and the next creation
  // tries again.
  std::lock_guard<std::mutex> lock(handle.manager_mutex_);
  if (!handle.manager_) handle.manager_ = engine.create_ressources_manager();
  return handle.manager_;
}

// Reads a half-open range: with end equal to begin + 2, exactly two directories are decoded, in
// their order. A missing or reversed range counts as no directories, whereas a null entry inside a
// valid range throws, so call this only where exceptions are caught.
std::vector<std::u16string> decode_directories(const char* const* begin, const char* const* end) {
  std::vector<std::u16string> dirs;
  if (begin == nullptr || end == nullptr || end < begin) return dirs;
  for (const char* const* d = begin; d != end; ++d) {
    if (*d == nullptr) throw std::string("a search directory is a null pointer");
    dirs.push_back(common::decode_utf8(*d));
  }
  return dirs;
}

}  // namespace

extern "C" {

// The handle is handed out before the engine is loaded, so a failed creation still leaves the
// caller a handle that carries the error text. The caller therefore has to close it after an error
// code too, unless *out is null.
ASIAN_API int asian_create_engine(EngineHandle** out, const char* engine_file, const char* const* dirs_begin,
                                  const char* const* dirs_end, bool auto_init_latin_resources,
                                  ResultHandle* ressources_manager) {
  if (out == nullptr) return ASIAN_ERROR_ENGINE;
  *out = nullptr;
  EngineHandle* handle = run_or<EngineHandle*>(nullptr, [] { return ocr::api::new_engine_handle(); });
  if (handle == nullptr) return ASIAN_ERROR_ENGINE;
  *out = handle;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&]() -> int {
    if (engine_file == nullptr) throw std::string("no engine file was given");
    // A null manager handle is allowed and selects the initialisation without a shared manager
    // below. A non-null one has to be live and of the right kind before shared_manager touches its
    // mutex.
    if (ressources_manager != nullptr &&
        !is_live(ressources_manager, ResultHandle::Kind::kRessourcesManager)) {
      throw std::string("the resources manager handle is not a live resources manager handle");
    }
    const std::u16string file = common::decode_utf8(engine_file);
    const std::vector<std::u16string> dirs = decode_directories(dirs_begin, dirs_end);
    ocr::api::load_engine(handle->engine_, file, dirs);
    // Needs the object load_engine has just created, and comes before init_ressources so that the
    // setting is already in place when resources are initialised.
    if (!auto_init_latin_resources) ocr::api::disable_latin_auto_init(*handle->engine_);
    if (ressources_manager == nullptr) {
      handle->engine_->init_ressources(dirs);
    } else {
      std::shared_ptr<common::RessourcesManager> manager = shared_manager(*ressources_manager, *handle->engine_);
      handle->engine_->init_ressources(dirs, manager);
    }
    return ASIAN_OK;
  });
}

ASIAN_API int asian_clone_engine(EngineHandle* source, EngineHandle** out) {
  if (out == nullptr) return ASIAN_ERROR_ENGINE;
  *out = nullptr;
  // Checked before the new handle exists: a closed source whose address the
  // new handle got would otherwise pass for live.
  const bool source_live = is_live(source);
  EngineHandle* handle = run_or<EngineHandle*>(nullptr, [] { return ocr::api::new_engine_handle(); });
  if (handle == nullptr) return ASIAN_ERROR_ENGINE;
  *out = handle;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&]() -> int {
    // A dead source has no usable text of its own, so the refusal is reported through the new
    // handle, which the caller already holds.
    if (!source_live) throw std::string(ocr::api::kBadEngineHandle);
    // A live source without an engine gives a handle without one and still answers ASIAN_OK; later
    // calls on that handle are then refused by usable().
    if (source->engine_ != nullptr) handle->engine_ = source->engine_->clone(true);
    return ASIAN_OK;
  });
}

ASIAN_API void asian_close(EngineHandle* handle) {
  if (handle == nullptr) return;
  run_or<int>(0, [&] {
    ocr::api::release_engine_handle(handle);
    return 0;
  });
}

ASIAN_API const char* asian_get_last_error(EngineHandle* handle) {
  if (!is_live(handle)) return ocr::api::kBadEngineHandle;
  // The pointer refers to the handle's own string, so it holds only until that text changes or the
  // handle is closed. Callers that keep the message have to copy it.
  return handle->last_error_.c_str();
}

ASIAN_API void asian_set_debug_log_directory(EngineHandle* handle, const char* dir) {
  if (!usable(handle) || dir == nullptr) return;
  run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    handle->engine_->set_debug_log_directory(common::decode_utf8(dir));
    return 0;
  });
}

ASIAN_API int asian_set_text_direction(EngineHandle* handle, int direction) {
  if (!usable(handle)) return 0;
  run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    handle->engine_->set_text_direction(direction);
    return 0;
  });
  // The answer is 0 on every path, so the return value does not tell whether the direction was
  // accepted.
  return 0;
}

ASIAN_API int asian_set_despeckle_parameters(EngineHandle* handle, int first, int second) {
  if (!usable(handle)) return ASIAN_ERROR_DESPECKLE;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_DESPECKLE, false, [&] {
    handle->engine_->set_despeckle(first, second);
    return ASIAN_OK;
  });
}

ASIAN_API int asian_set_character_set(EngineHandle* handle, const char16_t* text) {
  if (!usable(handle)) return ASIAN_ERROR_ENGINE;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    // A null text is taken as an empty string instead of being refused. Otherwise the text is read
    // up to its terminating zero unit.
    const std::u16string characters = text != nullptr ? std::u16string(text) : std::u16string();
    handle->engine_->set_character_set(CharacterSet(characters, true));
    return ASIAN_OK;
  });
}

ASIAN_API int asian_get_default_character_set(EngineHandle* handle, char16_t* buffer, int buffer_size) {
  if (!usable(handle)) return ASIAN_ERROR_ENGINE;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    const std::u16string text = handle->engine_->get_default_character_set().to_text(true, true);
    // Sizes here are in bytes, not characters: two per UTF-16 unit plus two for the terminator, so
    // a text of 3 units needs 8. The sum is made in 64 bits so that doubling a long text cannot
    // overflow.
    const int64_t needed = 2 * static_cast<int64_t>(text.size()) + 2;
    // A null buffer serves as a size query, with the needed size given in the error text. A zero
    // or negative buffer_size also ends here, as needed is at least 2. Nothing is written to the
    // buffer.
    if (buffer == nullptr || needed > buffer_size) {
      ocr::api::store_text(handle->last_error_, "get_default_character_set: need buffer size of at least " +
                                                    std::to_string(needed) + " bytes");
      return ASIAN_ERROR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, text.c_str(), static_cast<size_t>(needed));
    return ASIAN_OK;
  });
}

ASIAN_API int asian_get_nb_languages(EngineHandle* handle) {
  if (!usable(handle)) return 0;
  int count = 0;
  run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    count = handle->engine_->get_nb_languages();
    return 0;
  });
  return count;
}

ASIAN_API int asian_get_nth_language(EngineHandle* handle, int n) {
  if (!usable(handle)) return common::NOLANGUAGE;
  int language = common::NOLANGUAGE;
  run_guarded(&handle->last_error_, ASIAN_ERROR_ENGINE, false, [&] {
    // With 3 languages, 0 to 2 are accepted and 3 throws. The throw comes before language is
    // assigned, so the caller then gets NOLANGUAGE.
    if (n < 0 || n >= handle->engine_->get_nb_languages()) {
      throw std::string("language index ") + std::to_string(n) + " is out of range";
    }
    language = static_cast<int>(handle->engine_->get_nth_language(n));
    return 0;
  });
  return language;
}

ASIAN_API int asian_set_kov_ressources(EngineHandle* handle, const void* kov_functions, void* host_value_1,
                                       void* host_value_2) {
  if (!is_live(handle)) return ASIAN_ERROR_KOV_RESOURCES;
  return run_guarded(&handle->last_error_, ASIAN_ERROR_KOV_RESOURCES, false, [&] {
    if (kov_functions == nullptr) throw std::string("error, no KOV function table was given");
    const auto resources = std::make_shared<common::KOVRessources>(
        static_cast<const common::KOVRessources::Function*>(kov_functions), host_value_1, host_value_2);
    // The table is judged before the engine, whether or not there is one.
    if (resources->function(common::KOVRessources::kCreateKovClone) == nullptr) {
      // Stored and returned directly instead of thrown, so that this case keeps its own code,
      // apart from ASIAN_ERROR_KOV_RESOURCES.
      ocr::api::store_text(handle->last_error_, "error, kovD_create_kov_clone was not set in KOV functions");
      return ASIAN_ERROR_KOV_CLONE_MISSING;
    }
    if (handle->engine_ == nullptr) throw std::string(ocr::api::kNoEngineText);
    handle->engine_->set_latin_resources(resources);
    return ASIAN_OK;
  });
}

ASIAN_API int asian_set_prepro(const void* prepro_functions) {
  run_or<int>(0, [&] {
    // Acts on the process-wide table, so no engine handle is involved. A null table changes
    // nothing, and the false it yields is dropped.
    ocr::set_prepro_functions(static_cast<const common::PreproFunctions*>(prepro_functions));
    return 0;
  });
  return 0;
}

ASIAN_API int load_corvane_libraries(const char* dir) {
  try {
    const std::u16string directory = dir != nullptr ? common::decode_utf8(dir) : std::u16string();
    std::shared_ptr<common::shared_library> record = common::load_corvane_libraries_impl(directory, false);
    record.reset();
    return ASIAN_OK;
  } catch (const std::string& text) {
    // There is no handle to hold a text here, so it goes to standard output. Building or writing
    // it could throw as well, and run_or keeps that from leaving a C function.
    run_or<int>(0, [&] {
      std::cout << "error while loading corvane library : " << text << "\n";
      return 0;
    });
  } catch (const char* text) {
    run_or<int>(0, [&] {
      // Streaming a null character pointer is undefined, hence the empty text in its place.
      std::cout << "error while loading corvane library : " << (text != nullptr ? text : "") << "\n";
      return 0;
    });
  } catch (...) {
  }
  // Reached from all three handlers; exceptions of other types end here without a message.
  return ASIAN_ERROR_CORVANE_LOAD;
}

ASIAN_API int close_corvane_libraries(void) {
  try {
    common::close_corvane_engine_library();
  } catch (...) {
    // Returning here means the recognizer library is not closed when the engine library's closing
    // throws. The two codes tell the caller which step failed.
    return ASIAN_ERROR_CORVANE_ENGINE_CLOSE;
  }
  try {
    common::close_corvane_scr_library();
  } catch (...) {
    return ASIAN_ERROR_CORVANE_RECOGNIZER_CLOSE;
  }
  return ASIAN_OK;
}

}  // extern "C"
