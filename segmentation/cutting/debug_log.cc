// The cutting trees' debug log over the library's file device.
#include "segmentation/cutting/debug_log.h"

#include <ios>

#include "foundation/resources/file_devices.h"

namespace ocr_asian {

std::ostream* CuttingDebugLog::open() {
  if (!debug_) return nullptr;
  if (debug_log_ == nullptr) {
    // A path set once the stream is open does not move the log, because later calls return the
    // stream already held.
    debug_log_ = std::make_shared<common::FileOutputStream>(debug_log_path_, std::ios_base::in | std::ios_base::out);
  }
  return debug_log_.get();
}

std::ostream* CuttingDebugLog::reopen(const std::filesystem::path& path) {
  if (!debug_) return nullptr;
  // The old stream is let go before the new one is built; debug_log_path_ keeps its earlier value.
  debug_log_.reset();
  debug_log_ = std::make_shared<common::FileOutputStream>(path, std::ios_base::in | std::ios_base::out);
  return debug_log_.get();
}

}  // namespace ocr_asian
