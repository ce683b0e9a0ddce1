// Progress monitors: mapping onto the host's range, windows, cancellation.
#include "foundation/core/progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/core/exceptions.h"

namespace {

// Follows a percentage from nested windows to the host's callback, and the host's answer back as a
// cancellation. record_call plays the host: it appends its arguments to calls and returns answer.
// Both are globals shared by the tests, so a test that counts calls clears the list first, and
// answer has to be left non-negative for the tests that follow. Recorder stands in for a parent
// monitor where the raw percentages matter.
struct Call {
  void* handle;
  int extra, value, range_end;
};
std::vector<Call> calls;
// What the host returns: a negative value cancels, zero or more lets the work go on.
int answer = 0;

int record_call(void* handle, int extra, int value, int range_end) {
  calls.push_back({handle, extra, value, range_end});
  return answer;
}

// The expected value is start + (end - start) * percent / 100, truncated: 100 to 200 at 99.9 gives
// 199.9, so 199. A falling range works the same way: 1000 to 0 at 25 gives 750.
struct MappingCase {
  int start, end;
  double percent;
  int expected;
};

class KovMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(KovMapping, MapsPercentOntoTheHostRange) {
  const MappingCase c = GetParam();
  calls.clear();
  answer = 0;
  // Only its address is used, as a non-null handle that must reach the callback unchanged.
  int context = 0;
  common::KovProgressMonitor monitor(record_call, &context, c.start, c.end, 1);
  monitor.progress(c.percent);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].value, c.expected);
  // The host gets the end of its own range with each value, even when that end is the lower bound.
  EXPECT_EQ(calls[0].range_end, c.end);
  EXPECT_EQ(calls[0].extra, 1);
  EXPECT_EQ(calls[0].handle, &context);
}

INSTANTIATE_TEST_SUITE_P(Cases, KovMapping,
                         ::testing::Values(MappingCase{0, 1000, 50, 500},
                                           MappingCase{0, 1000, 150, 1000},  // above 100 is 100
                                           MappingCase{0, 1000, 33.3333, 333},  // truncated
                                           MappingCase{100, 200, 0, 100},
                                           MappingCase{100, 200, 99.9, 199},
                                           MappingCase{0, 1000, -10, -100},  // below 0 passes on
                                           MappingCase{1000, 0, 25, 750}));

TEST(KovProgressMonitor, NullHandleNeverCalls) {
  calls.clear();
  common::KovProgressMonitor monitor(record_call, nullptr, 0, 100, 1);
  monitor.progress(10);
  monitor.progress(200);
  EXPECT_TRUE(calls.empty());
}

TEST(KovProgressMonitor, NegativeAnswerCancels) {
  int context = 0;
  common::KovProgressMonitor monitor(record_call, &context, 0, 100, 1);
  for (int a : {0, 1, 1000}) {
    answer = a;
    EXPECT_NO_THROW(monitor.progress(10)) << a;
  }
  answer = -1;
  // Cancellation arrives as a thrown std::string, not as a class derived from std::exception.
  try {
    monitor.progress(10);
    FAIL() << "no cancellation";
  } catch (const std::string& stop) {
    EXPECT_EQ(stop, "computation was canceled");
  }
  // Later tests share this global and would be cancelled by a leftover -1.
  answer = 0;
}

// A parent that remembers what it was told.
struct Recorder : common::ProgressMonitor {
  std::vector<double> seen;
  // Stores the percentage unclamped, so any limit seen in a test comes from the monitor that
  // called it.
  void progress(double percent) override { seen.push_back(percent); }
};

TEST(SubProgressMonitor, MapsIntoItsWindow) {
  Recorder parent;
  common::SubProgressMonitor sub(&parent);
  // The argument is the width of the window, not its end; each window opens where the last one
  // closed, and opening it reports its start.
  sub.start_next_step(10);  // window [0, 10)
  sub.start_next_step(50);  // window [10, 60)
  sub.progress(50);
  sub.progress(120);
  // 0 and 10 come from the two starts, 35 is 10 + 50 * 0.5, and 120 is cut to 100 and lands on the
  // window's end, 60.
  EXPECT_EQ(parent.seen, (std::vector<double>{0, 10, 35, 60}));
}

TEST(SubProgressMonitor, StepsReportTheirStart) {
  Recorder parent;
  common::SubProgressMonitor sub(&parent);
  sub.start_next_step(20);
  sub.start_next_step(30);
  EXPECT_EQ(parent.seen, (std::vector<double>{0, 20}));
}

TEST(SubProgressMonitor, NestedWindowsReachTheHost) {
  calls.clear();
  answer = 0;
  int context = 0;
  common::KovProgressMonitor host(record_call, &context, 0, 1000, 1);
  common::SubProgressMonitor stage(&host);
  stage.start_next_step(50);
  common::SubProgressMonitor inner(&stage);
  inner.start_next_step(40);
  inner.progress(50);  // 20% of the stage, 10% of the read
  // Each of the two window starts reports a 0 to the host before the real progress arrives as 10%
  // of 1000.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls.back().value, 100);
}

TEST(SubProgressMonitor, WithoutParentReportsNothing) {
  common::SubProgressMonitor sub(nullptr);
  EXPECT_NO_THROW(sub.start_next_step(10));
  EXPECT_NO_THROW(sub.progress(10));
}

TEST(TestProgressMonitor, RecordsEveryCallInOrderAndForwards) {
  Recorder forward;
  common::TestProgressMonitor monitor(&forward);
  monitor.progress(5);
  monitor.progress(250);
  const auto records = monitor.records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].second, 5);
  // Recorded and forwarded as given: this monitor does not cut 250 to 100.
  EXPECT_EQ(records[1].second, 250);
  // Equal is allowed, since two calls in quick succession may get the same first member.
  EXPECT_LE(records[0].first, records[1].first);
  EXPECT_EQ(forward.seen, (std::vector<double>{5, 250}));
}

TEST(BasicException, KeepsMessageAndCode) {
  const common::BasicException e("file not found", -15001);
  const common::BasicException copy(e);
  EXPECT_STREQ(copy.what(), "file not found");
  EXPECT_EQ(copy.code(), -15001);
}

}  // namespace
