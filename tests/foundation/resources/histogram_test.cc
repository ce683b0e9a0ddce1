// Text histograms: binning, labels, the drawing and its scale.
#include "foundation/resources/histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks text histograms from the collected values through to the printed drawing. Values go into
// a ValueStatistics one at a time through add, which also keeps the range and the count. A test
// then either fills a TextHistogram from it and reads bins, labels and scale, or prints it into a
// string and compares the text. Expected drawings spell their long runs of blanks, dashes and
// stars by length, so that the columns can be counted.
common::ValueStatistics make(const std::vector<double>& values, const std::string& title = "spaces",
                             const std::string& axis = "distance") {
  common::ValueStatistics statistics;
  statistics.title = title;
  statistics.axis_label = axis;
  for (double v : values) statistics.add(v);
  return statistics;
}

std::string draw(const common::ValueStatistics& statistics) {
  std::ostringstream out;
  common::print_histogram(out, statistics);
  return out.str();
}

std::string n(int count, char c) { return std::string(count, c); }

// The expected range is that of the values together with 0: {3, 5} gives 0 to 5 and {-2, -7} gives
// -7 to 0. The values themselves must keep the order in which they were added.
TEST(ValueStatistics, RangeAlwaysHoldsZero) {
  const struct {
    std::vector<double> values;
    double minimum, maximum;
  } cases[] = {
      {{}, 0, 0},
      {{3, 5}, 0, 5},
      {{-2, -7}, -7, 0},
      {{-1.5, 2.5}, -1.5, 2.5},
  };
  for (const auto& c : cases) {
    const common::ValueStatistics s = make(c.values);
    EXPECT_EQ(s.count, static_cast<int>(c.values.size()));
    EXPECT_EQ(s.values, c.values);
    EXPECT_EQ(s.minimum, c.minimum);
    EXPECT_EQ(s.maximum, c.maximum);
  }
}

// The table fits the whole part of the square root of the count, held between 4 and 20: 99 values
// give 9 bins, 17 still give 4, and 10000 stop at 20.
TEST(TextHistogram, NumberOfBinsFollowsTheCount) {
  const struct {
    int count;
    std::size_t bins;
  } cases[] = {{0, 4}, {1, 4}, {16, 4}, {17, 4}, {25, 5}, {99, 9}, {400, 20}, {10000, 20}};
  for (const auto& c : cases) {
    common::ValueStatistics s = make({});
    // The values run from 0 to count - 1, so for counts 0 and 1 the maximum stays 0 and the bins
    // must still be usable.
    for (int i = 0; i < c.count; ++i) s.add(i);
    common::TextHistogram h;
    h.fill_from(s);
    EXPECT_EQ(h.bins().size(), c.bins) << c.count;
    double total = 0;
    for (const auto& bin : h.bins()) total += bin.count;
    EXPECT_EQ(total, c.count) << "every value lands in a bin";
  }
}

// Four bins over 0 to 4 are each 1 wide, and a value on an edge belongs to the bin below it. So 0
// and 1 share the first bin, giving 2, 1, 1, 1; sending edges upwards would give 1, 1, 1, 2.
TEST(TextHistogram, BoundaryValuesFallIntoTheLowerBin) {
  common::TextHistogram h;
  h.fill_from(make({0, 1, 2, 3, 4}));
  ASSERT_EQ(h.bins().size(), 4u);
  const char* labels[] = {"from 0 to 1", "from 1 to 2", "from 2 to 3", "from 3 to 4"};
  const double counts[] = {2, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(h.bins()[i].label, labels[i]);
    EXPECT_EQ(h.bins()[i].count, counts[i]) << i;
  }
}

// Rounding in the bin width could push the maximum past the last edge, so the maxima include
// fractions that are inexact in binary and very small and very large sizes. The count is 1 because
// a third of the maximum falls into the second of the four bins.
TEST(TextHistogram, TheMaximumAlwaysLandsInTheLastBin) {
  for (double maximum : {0.3, 0.7, 1e-9, 123.456, 1e300}) {
    common::TextHistogram h;
    h.fill_from(make({0, maximum / 3, maximum}));
    EXPECT_EQ(h.bins().back().count, 1) << maximum;
  }
}

// Without a positive value the collected maximum is 0, and the bins then end at 1. The range -2 to
// 1 in four bins gives a width of 0.75, so the first ends at -1.25 and -1 falls into the second.
TEST(TextHistogram, OnlyNegativeValuesEndAtOne) {
  common::TextHistogram h;
  h.fill_from(make({-2, -1}));
  ASSERT_EQ(h.bins().size(), 4u);
  EXPECT_EQ(h.bins()[0].label, "from -2 to -1.25");
  EXPECT_EQ(h.bins()[3].label, "from 0.25 to 1");
  EXPECT_EQ(h.bins()[0].count, 1);
  EXPECT_EQ(h.bins()[1].count, 1);
}

// The scale climbs in steps of 1, 2 and 5 times a power of ten: 3 becomes 5, 11 becomes 20 and 101
// becomes 200. A count that is already a step, such as 10, stays, and 0 stays 0.
TEST(TextHistogram, ScaleIsTheLargestCountRoundedUp) {
  const struct {
    int largest;
    double scale;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 5}, {5, 5}, {7, 10}, {10, 10}, {11, 20}, {40, 50}, {99, 100}, {101, 200}};
  for (const auto& c : cases) {
    common::ValueStatistics s = make({});
    // Equal values share one bin, which makes the largest bin count equal to the number added.
    for (int i = 0; i < c.largest; ++i) s.add(0);
    common::TextHistogram h;
    h.fill_from(s);
    EXPECT_EQ(h.scale_maximum(), c.scale) << c.largest;
  }
}

// The labels are 11 wide, so the bar column is 12 and the right corner lies 41 further, at 53,
// under the scale. With a scale of 2, a count of 2 fills all 40 places and a count of 1 fills 20.
// The 8 letters of the axis label are centred on column 12 and so start at 8.
TEST(PrintHistogram, DrawsTheFrameBarsAndAxis) {
  const std::string expected = "spaces\n" + n(53, ' ') + "2\n" +
                               n(12, '-') + "+" + n(40, '-') + "+---> nb elems\n" +
                               n(12, ' ') + "|\n" +
                               "from 0 to 1 |" + n(40, '*') + "\n" +
                               "from 1 to 2 |" + n(20, '*') + "\n" +
                               "from 2 to 3 |" + n(20, '*') + "\n" +
                               "from 3 to 4 |" + n(20, '*') + "\n" +
                               n(12, ' ') + "|\n" + n(12, ' ') + "V\n" + n(8, ' ') + "distance\n";
  EXPECT_EQ(draw(make({0, 1, 2, 3, 4})), expected);
}

// The widest label, "from 0.25 to 0.5", has 16 characters and moves the bar column to 17; shorter
// labels are padded to it. Scale and counts are both 0, so there is no ratio to draw and the bars
// must stay empty.
TEST(PrintHistogram, EmptySetDrawsEmptyBinsUnderAZeroScale) {
  const std::string expected = "empty\n" + n(58, ' ') + "0\n" +
                               n(17, '-') + "+" + n(40, '-') + "+---> nb elems\n" +
                               n(17, ' ') + "|\n" +
                               "from 0 to 0.25" + n(3, ' ') + "|\n" +
                               "from 0.25 to 0.5 |\n" +
                               "from 0.5 to 0.75 |\n" +
                               "from 0.75 to 1" + n(3, ' ') + "|\n" +
                               n(17, ' ') + "|\n" + n(17, ' ') + "V\n" + n(17, ' ') + "\n";
  EXPECT_EQ(draw(make({}, "empty", "")), expected);
}

TEST(PrintHistogram, SingleValueFillsTheLastBar) {
  const std::string text = draw(make({5}, "one", "width"));
  EXPECT_NE(text.find("from 3.75 to 5   |" + n(40, '*') + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("from 0 to 1.25" + n(3, ' ') + "|\n"), std::string::npos) << text;
  EXPECT_NE(text.find(n(57, ' ') + "1\n"), std::string::npos) << text;
}

TEST(PrintHistogram, BarsStayInsideTheFrameAndScaleIsCentredOnTheCorner) {
  common::ValueStatistics s = make({}, "many", "d");
  for (int i = 0; i < 1234; ++i) s.add(std::sin(i) * 100);
  std::istringstream lines(draw(s));
  std::string line, scale_line, frame;
  std::getline(lines, line);
  std::getline(lines, scale_line);
  std::getline(lines, frame);
  // The first plus sign marks the bar column, the second the right corner.
  const std::size_t corner = frame.find('+', frame.find('+') + 1);
  const std::size_t digits_start = scale_line.find_first_not_of(' ');
  const std::size_t digits = scale_line.size() - digits_start;
  // The whole-number half shifts the digits left: three digits start one column before the corner.
  EXPECT_EQ(digits_start, corner - digits / 2);
  const std::size_t bar_column = frame.find('+');
  while (std::getline(lines, line)) {
    if (line.find('*') == std::string::npos) continue;
    EXPECT_EQ(line[bar_column], '|');
    // A full bar ends just before the corner, so the line may be as long as the corner's column
    // number but no longer.
    EXPECT_LE(line.size(), corner) << line;
  }
}

// A NaN fails every ordered comparison and belongs to no bin, so the total is 2 for three values.
// For infinities, where the range has no finite width, the test asks just that drawing finishes
// with some text.
TEST(PrintHistogram, NotANumberIsLeftOutWithoutHarm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  common::TextHistogram h;
  h.fill_from(make({1, nan, 2}));
  double total = 0;
  for (const auto& bin : h.bins()) total += bin.count;
  EXPECT_EQ(total, 2);
  EXPECT_FALSE(draw(make({nan, inf, -inf, 1})).empty());
}

TEST(PrintHistogram, ValueHistogramIsTheSameOperationAndReturnsTheStream) {
  const common::ValueStatistics s = make({0.5, 1.5, 1.5}, "spaces two", "distance");
  std::ostringstream a, b;
  // Comparing addresses proves that the stream handed in comes back, not a copy.
  EXPECT_EQ(&common::print_value_histogram(a, s), &a);
  common::print_histogram(b, s) << "end";
  EXPECT_EQ(a.str() + "end", b.str());
}

}  // namespace
