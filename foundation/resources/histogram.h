// Text histograms of measured values, for the debug logs.
//
// ValueStatistics collects values; print_histogram sorts them into B equal
// bins between the minimum and the maximum (both start at 0, so the range
// always holds 0; a maximum of 0 counts as 1), B being 4 for up to 16 values
// and otherwise the square root of the count, at most 20. A value on the
// boundary of two bins falls into the lower one. Each bin is drawn as a bar
// of asterisks, 40 columns standing for the scale value written above the
// frame:
//
//   spaces
//                          5
//   --------------+----------------------------------------+---> nb elems
//                 |
//   from 0 to 1   |****************
//   ...
//                 |
//                 V
//          distance
#ifndef FOUNDATION_RESOURCES_HISTOGRAM_H_
#define FOUNDATION_RESOURCES_HISTOGRAM_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace common {

// A named record of values: the title heads the histogram, the axis label
// closes it.
struct ValueStatistics {
  std::string title;
  std::string axis_label;
  int32_t count = 0;
  double minimum = 0;
  double maximum = 0;
  std::vector<double> values;

  void add(double x);
};

// The bins of one printing.
class TextHistogram {
 public:
  struct Bin {
    double count = 0;
    std::string label;
  };

  void fill_from(const ValueStatistics& statistics);
  void print(std::ostream& out) const;
  // The count a full 40-column bar stands for: the largest bin count rounded
  // up to 1, 2 or 5 times a power of ten (0 when every bin is empty).
  double scale_maximum() const;

  const std::vector<Bin>& bins() const { return bins_; }

 private:
  std::string title_;
  std::string axis_label_;
  std::vector<Bin> bins_;
};

// Writes the histogram of the statistics; returns the stream.
std::ostream& print_histogram(std::ostream& out, const ValueStatistics& statistics);
// The same operation under the name the segmentation logs use.
std::ostream& print_value_histogram(std::ostream& out, const ValueStatistics& statistics);

}  // namespace common

#endif  // FOUNDATION_RESOURCES_HISTOGRAM_H_
