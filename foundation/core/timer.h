// Timer, a stopwatch on the microsecond clock, and ScopedTimer, which files
// the time of a stage into a list of common::TimeResult when its scope ends.
#ifndef FOUNDATION_CORE_TIMER_H_
#define FOUNDATION_CORE_TIMER_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace common {

// One stage timing.
struct TimeResult {
  boost::posix_time::time_duration duration;
  std::string name;
};

}  // namespace common

class Timer {
 public:
  Timer(const std::string& name, bool print_on_destroy, std::ostream& stream);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  virtual ~Timer();

  void start();
  void stop();
  // The sum of finished runs, plus the current run while running.
  boost::posix_time::time_duration elapsed() const;

  bool running() const { return running_; }
  int32_t calls() const { return calls_; }
  const std::string& name() const { return name_; }

 protected:
  void report();

 private:
  std::string name_;
  std::ostream* stream_;
  bool running_ = false;
  boost::posix_time::ptime start_;  // not-a-date-time before the first start
  boost::posix_time::time_duration elapsed_;
  int32_t calls_ = 0;
  bool print_on_destroy_;
};

class ScopedTimer : public Timer {
 public:
  // sink must outlive the timer.
  ScopedTimer(const std::string& name, std::vector<common::TimeResult>* sink);
  ~ScopedTimer() override;

 private:
  std::vector<common::TimeResult>* sink_;
};

#endif  // FOUNDATION_CORE_TIMER_H_
