// CuttingDebugLog: the debug log of a cutting tree, which the one-level
// segmentor built on the tree writes into as well.
//
// The log is written only while it is enabled, and its file is created (an
// existing one replaced) on the first request, through the library's own
// file device. Nothing touches the disk while the log is disabled.
#ifndef SEGMENTATION_CUTTING_DEBUG_LOG_H_
#define SEGMENTATION_CUTTING_DEBUG_LOG_H_

#include <filesystem>
#include <memory>
#include <ostream>

namespace ocr_asian {

class CuttingDebugLog {
 public:
  bool enabled() const { return debug_; }
  void set_enabled(bool on) { debug_ = on; }
  const std::filesystem::path& path() const { return debug_log_path_; }
  void set_path(std::filesystem::path path) { debug_log_path_ = std::move(path); }

  // The open log, opening it first when enabled; null while disabled.
  std::ostream* open();
  // The log when it is open and enabled, else null; never opens a file.
  std::ostream* get() const { return debug_ ? debug_log_.get() : nullptr; }
  // Replaces the open log by a new file at `path` (the old one is released);
  // does nothing while disabled.
  std::ostream* reopen(const std::filesystem::path& path);

 private:
  bool debug_ = false;
  std::filesystem::path debug_log_path_;
  std::shared_ptr<std::ostream> debug_log_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_CUTTING_DEBUG_LOG_H_
