// Timers and stage timings.
#include "foundation/core/timer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

namespace pt = boost::posix_time;

TEST(ScopedTimer, RecordsOneNamedDuration) {
  std::vector<common::TimeResult> sink;
  { ScopedTimer timer("segmentation", &sink); }
  // The timer's scope has already closed here, because the entry is looked for only after
  // destruction.
  ASSERT_EQ(sink.size(), 1u);
  EXPECT_EQ(sink[0].name, "segmentation");
  EXPECT_FALSE(sink[0].duration.is_special());
  EXPECT_GE(sink[0].duration, pt::time_duration(0, 0, 0, 0));
}

TEST(ScopedTimer, StoppedEarlyRecordsTheSpanUpToTheStop) {
  std::vector<common::TimeResult> sink;
  {
    ScopedTimer timer("stage", &sink);
    timer.stop();
    // The sleep lies between stop() and destruction and is longer than the 25 ms limit below. A
    // destructor that measured again would exceed the limit, and one that recorded again would
    // give two entries.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ASSERT_EQ(sink.size(), 1u);
  EXPECT_LT(sink[0].duration, pt::milliseconds(25));
}

TEST(Timer, NeverStartedIsZero) {
  std::ostringstream out;
  Timer timer("t", false, out);
  EXPECT_EQ(timer.elapsed(), pt::time_duration(0, 0, 0, 0));
}

TEST(Timer, ReportCountsCallsAndSumsRuns) {
  std::ostringstream out;
  {
    Timer timer("ocr", true, out);
    timer.start();
    timer.stop();
    timer.start();
    timer.stop();
    EXPECT_EQ(timer.calls(), 2);
  }
  // Read after the timer's scope has ended, so that text written by its destructor is included.
  const std::string text = out.str();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("ocr: called 2 times average elapsed time: ", 0), 0u) << text;
  EXPECT_NE(text.find(" total elapsed time: "), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

TEST(Timer, SingleRunReportHasNoAverage) {
  std::ostringstream out;
  {
    Timer timer("one", true, out);
    timer.start();
    timer.stop();
  }
  EXPECT_EQ(out.str().rfind("one: total elapsed time: ", 0), 0u) << out.str();
}
