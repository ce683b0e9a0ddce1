// Progress monitors: how a long computation reports how far it is, and how
// the host cancels it.
//
// A percent runs from 0 to 100; every monitor treats values above 100 as 100.
// KovProgressMonitor maps the percent onto the host's range and calls the
// host's callback; a negative answer throws common::ProgressMonitorStop.
// SubProgressMonitor maps its percent into a window of a parent, one window
// per step. TestProgressMonitor records (time, percent) pairs; reads without
// a callback use it.
#ifndef FOUNDATION_CORE_PROGRESS_H_
#define FOUNDATION_CORE_PROGRESS_H_

#include <cstdint>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "foundation/core/timer.h"

namespace common {

class ProgressMonitor {
 public:
  virtual ~ProgressMonitor() = default;
  virtual void progress(double percent) = 0;
};

// A monitor that reports nowhere.
class DummyProgressMonitor : public ProgressMonitor {
 public:
  void progress(double) override {}
};

using HostProgressCallback = int (*)(void* handle, int extra, int value, int range_end);

class KovProgressMonitor : public ProgressMonitor {
 public:
  KovProgressMonitor(HostProgressCallback callback, void* handle, int32_t range_start,
                     int32_t range_end, int32_t extra);
  // Throws ProgressMonitorStop when the callback answers a negative value.
  void progress(double percent) override;

 private:
  HostProgressCallback callback_;
  int32_t range_end_;
  int32_t range_start_;
  int32_t extra_;
  void* handle_;  // no callback is made while null
};

class SubProgressMonitor : public ProgressMonitor {
 public:
  // parent may be null; then nothing is reported.
  explicit SubProgressMonitor(ProgressMonitor* parent) : parent_(parent) {}
  void progress(double percent) override;
  // Opens the next window, of the given width in the parent's percent, right
  // after the current one, and reports its start to the parent.
  void start_next_step(double width);

 private:
  double width_ = 0;
  double offset_ = 0;
  ProgressMonitor* parent_;
};

class TestProgressMonitor : public ProgressMonitor {
 public:
  using Record = std::pair<boost::posix_time::time_duration, double>;

  explicit TestProgressMonitor(ProgressMonitor* forward = nullptr);
  void progress(double percent) override;
  // A copy taken under the records' lock.
  std::vector<Record> records() const;

 private:
  std::vector<Record> records_;
  Timer timer_;
  ProgressMonitor* forward_;
};

}  // namespace common

#endif  // FOUNDATION_CORE_PROGRESS_H_
