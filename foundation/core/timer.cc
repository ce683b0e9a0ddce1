// Timer and ScopedTimer.
#include "foundation/core/timer.h"

#include <iostream>

#include <boost/date_time/posix_time/posix_time.hpp>

namespace pt = boost::posix_time;

Timer::Timer(const std::string& name, bool print_on_destroy, std::ostream& stream)
    : name_(name), stream_(&stream), elapsed_(0, 0, 0, 0), print_on_destroy_(print_on_destroy) {}

Timer::~Timer() {
  if (print_on_destroy_) report();
}

void Timer::start() {
  running_ = true;
  // A second start without a stop moves start_ forward: the time since the earlier start is
  // dropped, yet calls_ still grows.
  start_ = pt::microsec_clock::local_time();
  ++calls_;
}

void Timer::stop() {
  running_ = false;
  // Needs an earlier start, since subtracting a not-a-date-time start_ would spoil the sum for
  // good.
  elapsed_ += pt::microsec_clock::local_time() - start_;
}

pt::time_duration Timer::elapsed() const {
  if (!running_) return elapsed_;
  return elapsed_ + (pt::microsec_clock::local_time() - start_);
}

void Timer::report() {
  std::ostream& out = *stream_;
  out << name_ << ":";
  if (calls_ > 1) {
    // Averages finished runs: 3 calls totalling 6 ms print 2 ms.
    out << " called " << calls_ << " times" << " average elapsed time: " << elapsed_ / calls_;
  }
  out << " total elapsed time: " << elapsed_ << "\n";
  out.flush();
}

ScopedTimer::ScopedTimer(const std::string& name, std::vector<common::TimeResult>* sink)
    : Timer(name, false, std::cout), sink_(sink) {
  start();
}

ScopedTimer::~ScopedTimer() {
  // Closes an open run first, so elapsed() below returns a settled sum.
  if (running()) stop();
  sink_->push_back(common::TimeResult{elapsed(), name()});
}
