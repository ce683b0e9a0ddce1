// Text forms of the decision weights.
//
// A probability is written with 16 significant digits: the exponent e is the
// decimal exponent of x and m = x * 10^(15 - e), computed in double and
// truncated, is the 16-digit mantissa. Taking e from logarithms alone is off
// by one for many exact powers of ten (ln 1000 / ln 10 < 3), and the scale
// is not exact beyond 10^22, so e is corrected until m has exactly 16 digits,
// and a value that is the double nearest a power of ten is written as that
// power outright.
#include "decision/weights/decision_weight.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <ios>
#include <sstream>
#include <string>

namespace ocr {
namespace {

constexpr int kMinExponent = -330;
constexpr int kMaxExponent = 310;

// The doubles nearest to 10^k, read back from their decimal text (correctly
// rounded by strtod), so that comparing with them is exact.
const std::array<double, kMaxExponent - kMinExponent + 1>& powers_of_ten() {
  static const auto table = [] {
    std::array<double, kMaxExponent - kMinExponent + 1> t{};
    for (int k = kMinExponent; k <= kMaxExponent; ++k) {
      const std::string text = "1e" + std::to_string(k);
      t[static_cast<size_t>(k - kMinExponent)] = std::strtod(text.c_str(), nullptr);
    }
    return t;
  }();
  return table;
}

bool is_power_of_ten(double x, int k) {
  return k >= kMinExponent && k <= kMaxExponent && powers_of_ten()[static_cast<size_t>(k - kMinExponent)] == x;
}

// x * 10^k in double, without overflowing the scale for the tiny values.
double scale_by_power_of_ten(double x, int k) {
  if (k < 0) return x / std::pow(10.0, -k);
  if (k > 300) return (x * 1e300) * std::pow(10.0, k - 300);
  return x * std::pow(10.0, k);
}

void write_exponent(std::ostream& out, int e) {
  if (e == 0) return;
  out << 'e';
  if (e > 0) out << '+';
  out << e;
}

// Restores a stream's format after writing counts with the default one.
class DefaultDoubleFormat {
 public:
  explicit DefaultDoubleFormat(std::ostream& out) : out_(out), flags_(out.flags()), precision_(out.precision()) {
    out_.flags(std::ios_base::dec);
    out_.precision(6);
  }
  ~DefaultDoubleFormat() {
    out_.flags(flags_);
    out_.precision(precision_);
  }

 private:
  std::ostream& out_;
  std::ios_base::fmtflags flags_;
  std::streamsize precision_;
};

}  // namespace

void write_probability(std::ostream& out, double x) {
  if (std::isnan(x)) {
    out << "nan";
    return;
  }
  if (x < 0.0) {
    out << '-';
    x = -x;
  }
  if (std::isinf(x)) {
    out << "inf";
    return;
  }
  if (x == 0.0) {
    out << '0';
    return;
  }
  int e = static_cast<int>(std::floor(std::log10(x)));
  for (int k : {e, e + 1, e - 1}) {
    if (is_power_of_ten(x, k)) {
      out << "1.000000000000000";
      write_exponent(out, k);
      return;
    }
  }
  double m = scale_by_power_of_ten(x, 15 - e);
  // At most two corrections: log10 is off by less than one.
  for (int i = 0; i < 2 && (m >= 1e16 || m < 1e15); ++i) {
    e += m >= 1e16 ? 1 : -1;
    m = scale_by_power_of_ten(x, 15 - e);
  }
  // m has 16 digits: the point goes after the first.
  const std::string digits = std::to_string(static_cast<int64_t>(m));
  out << digits[0] << '.' << (digits.c_str() + 1);
  write_exponent(out, e);
}

void write_decision_graph_weight(std::ostream& out, const DecisionGraphWeight& weight) {
  write_probability(out, weight.proba);
  out << " ( nb pixels=" << weight.nb_pixels << ")";
}

void write_average_proba(std::ostream& out, const AverageProba& weight) {
  write_probability(out, weight.proba);
  out << " (";
  DefaultDoubleFormat format(out);
  out << " real nb pixels = " << weight.real_nb_pixels << " nb pixels = " << weight.nb_pixels << ")";
}

std::string to_string(const DecisionGraphWeight& weight) {
  std::ostringstream out;
  write_decision_graph_weight(out, weight);
  return out.str();
}

std::string to_string(const AverageProba& weight) {
  std::ostringstream out;
  write_average_proba(out, weight);
  return out.str();
}

}  // namespace ocr
