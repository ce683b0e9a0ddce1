// Progress monitors.
#include "foundation/core/progress.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "foundation/core/exceptions.h"

namespace common {

namespace {

// Serialises the appending of records of every TestProgressMonitor.
std::mutex& progress_records_mutex() {
  // Built on first use, with initialisation that C++ makes thread-safe, and shared by all
  // instances.
  static std::mutex mutex;
  return mutex;
}

}  // namespace

KovProgressMonitor::KovProgressMonitor(HostProgressCallback callback, void* handle,
                                       int32_t range_start, int32_t range_end, int32_t extra)
    : callback_(callback), range_end_(range_end), range_start_(range_start), extra_(extra),
      handle_(handle) {}

// Maps linearly onto the host's range: with range 20 to 60, 50 percent gives 0.5 * 40 + 20 = 40.
void KovProgressMonitor::progress(double percent) {
  if (handle_ == nullptr || callback_ == nullptr) return;
  // Only the upper end is capped; a negative percent gives a value below range_start_.
  const double p = std::min(100.0, percent);
  const int32_t span = static_cast<int32_t>(static_cast<int64_t>(range_end_) - range_start_);
  const double scaled = p / 100.0 * span + range_start_;
  // Truncation toward zero, clamped so that a wild percent cannot overflow.
  const double clamped = std::clamp(scaled, -2147483648.0, 2147483647.0);
  const int32_t value = static_cast<int32_t>(clamped);
  if (callback_(handle_, extra_, value, range_end_) < 0) throw ProgressMonitorStop();
}

// With offset 20 and width 30, 50 percent reaches the parent as 35. Before the first
// start_next_step() the width is 0, so any finite percent reports 0.
void SubProgressMonitor::progress(double percent) {
  if (parent_ != nullptr) parent_->progress(std::min(percent, 100.0) * width_ / 100.0 + offset_);
}

// Steps of width 30 and then 50 open the windows 0 to 30 and 30 to 80.
void SubProgressMonitor::start_next_step(double width) {
  offset_ += width_;
  width_ = width;
  if (parent_ != nullptr) parent_->progress(offset_);
}

TestProgressMonitor::TestProgressMonitor(ProgressMonitor* forward)
    : timer_("", false, std::cout), forward_(forward) {
  timer_.start();
}

void TestProgressMonitor::progress(double percent) {
  // Forwarded before the lock is taken, because the target may be another TestProgressMonitor that
  // locks the same non-recursive mutex. If it throws, nothing is recorded.
  if (forward_ != nullptr) forward_->progress(percent);
  const auto t = timer_.elapsed();
  std::lock_guard<std::mutex> lock(progress_records_mutex());
  records_.emplace_back(t, percent);
}

std::vector<TestProgressMonitor::Record> TestProgressMonitor::records() const {
  std::lock_guard<std::mutex> lock(progress_records_mutex());
  return records_;
}

}  // namespace common
