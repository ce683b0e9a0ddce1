// The one place where failures become the exported codes.
//
// A guarded step classifies what it catches, in this order:
//   common::BasicException   -> its own code, its message
//   ProgressMonitorStop      -> (reads) -10004, "Processing has been canceled"
//   std::string / const char* -> the export's fixed code, the text
//   std::exception           -> the export's fixed code, what()
//   anything else            -> the export's fixed code, a fixed text
// The text replaces the handle's last error when there is a handle; bytes
// that are not UTF-8 (from a file or a path) are stored as "\xNN".
#ifndef ENGINE_API_GUARDED_H_
#define ENGINE_API_GUARDED_H_

#include <exception>
#include <string>
#include <string_view>

#include "api/error_text.h"
#include "api/handles.h"
#include "foundation/core/exceptions.h"

namespace ocr::api {

inline constexpr const char* kCanceledText = "Processing has been canceled";
inline constexpr const char* kBadEngineHandle = "invalid engine handle";
inline constexpr const char* kNoEngineText = "the engine handle holds no engine";

// Stores a failure text as the host will read it. Never throws: without
// memory for the text, the text is left empty.
inline void store_text(std::string& target, std::string_view message) noexcept {
  try {
    target = printable_utf8(message);
  } catch (...) {
    target.clear();
  }
}

// Runs step (returning an int code); on a failure returns its code and, when
// text is not null, stores the failure's text there. Never throws.
template <typename Step>
int run_guarded(std::string* text, int fixed_code, bool reading, Step&& step) noexcept {
  auto store = [text](std::string_view message) noexcept {
    if (text != nullptr) store_text(*text, message);
  };
  try {
    return step();
  } catch (const common::BasicException& e) {
    store(e.message());
    return e.code();
  } catch (const common::ProgressMonitorStop& stop) {
    if (reading) {
      store(kCanceledText);
    } else {
      store(stop);
    }
    return fixed_code;
  } catch (const std::string& message) {
    store(message);
    return fixed_code;
  } catch (const char* message) {
    store(message != nullptr ? message : "unknown failure");
    return fixed_code;
  } catch (const std::exception& e) {
    store(e.what());
    return fixed_code;
  } catch (...) {
    store("unknown failure");
    return fixed_code;
  }
}

// For exports without a code: runs step, answering fallback on any failure.
template <typename T, typename Step>
T run_or(T fallback, Step&& step) noexcept {
  try {
    return step();
  } catch (...) {
    return fallback;
  }
}

}  // namespace ocr::api

#endif  // ENGINE_API_GUARDED_H_
