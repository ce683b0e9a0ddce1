// Binning and drawing of text histograms.
#include "foundation/resources/histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace common {
namespace {

constexpr int kBarColumns = 40;

std::string format_default(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

std::string format_g17(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", 17, value);
  return buffer;
}

// n copies of c; none when n is 0, negative or not a number.
std::string repeat(double n, char c) {
  if (!(n >= 1)) return std::string();
  const double capped = std::min(n, 1e9);
  return std::string(static_cast<std::size_t>(capped), c);
}

int bin_count(int32_t count) {
  if (count <= 16) return 4;
  return std::min(20, static_cast<int>(std::sqrt(static_cast<double>(count))));
}

}  // namespace

void ValueStatistics::add(double x) {
  values.push_back(x);
  ++count;
  minimum = std::min(minimum, x);
  maximum = std::max(maximum, x);
}

void TextHistogram::fill_from(const ValueStatistics& statistics) {
  title_ = statistics.title;
  axis_label_ = statistics.axis_label;
  const int b = bin_count(statistics.count);
  const double lo = statistics.minimum;
  const double hi = statistics.maximum == 0 ? 1 : statistics.maximum;
  const double width = hi - lo;

  bins_.assign(b, Bin());
  for (int i = 0; i < b; ++i) {
    bins_[i].label = "from " + format_default(static_cast<double>(i) / b * width + lo) + " to " +
                     format_default(static_cast<double>(i + 1) / b * width + lo);
  }
  for (double x : statistics.values) {
    const double t = b * (x - lo) / width;
    if (std::isnan(t)) continue;
    // Rounding may carry the maximum a hair past the last boundary; values
    // outside the range (statistics filled by hand) go to the end bins.
    int k = t <= 0 ? 0 : t >= b ? b : static_cast<int>(t);
    if (t == k && k != 0) --k;
    bins_[std::min(k, b - 1)].count += 1;
  }
}

double TextHistogram::scale_maximum() const {
  double largest = 0;
  for (const Bin& bin : bins_) largest = std::max(largest, bin.count);
  if (!(largest >= 1)) return 0;
  const double whole = std::ceil(largest);
  double power = 1;
  while (power * 10 <= whole) power *= 10;
  for (double step : {1.0, 2.0, 5.0, 10.0}) {
    if (step * power >= whole) return step * power;
  }
  return 10 * power;
}

void TextHistogram::print(std::ostream& out) const {
  std::size_t longest = 0;
  for (const Bin& bin : bins_) longest = std::max(longest, bin.label.size());
  const double l = static_cast<double>(longest);
  const double m = scale_maximum();
  const std::string s = format_g17(m);

  out << title_ << '\n';
  out << repeat(l + kBarColumns + 2 - static_cast<double>(s.size() / 2), ' ') << s << '\n';
  out << repeat(l + 1, '-') << '+' << repeat(kBarColumns, '-') << "+---> nb elems\n";
  out << repeat(l + 1, ' ') << "|\n";
  for (const Bin& bin : bins_) {
    out << bin.label << repeat(l + 1 - static_cast<double>(bin.label.size()), ' ') << '|';
    if (m > 0) out << repeat(bin.count * kBarColumns / m, '*');
    out << '\n';
  }
  out << repeat(l + 1, ' ') << "|\n";
  out << repeat(l + 1, ' ') << "V\n";
  out << repeat(l + 1 - static_cast<double>(axis_label_.size() / 2), ' ') << axis_label_ << '\n';
}

std::ostream& print_histogram(std::ostream& out, const ValueStatistics& statistics) {
  TextHistogram histogram;
  histogram.fill_from(statistics);
  histogram.print(out);
  return out;
}

std::ostream& print_value_histogram(std::ostream& out, const ValueStatistics& statistics) {
  return print_histogram(out, statistics);
}

}  // namespace common
