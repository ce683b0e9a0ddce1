// Loading and checking the fast power function.
#include "segmentation/power/fast_power_function.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <system_error>
#include <utility>

#include "foundation/core/exceptions.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"

namespace common {
namespace {

constexpr double kExponentLimit = 2147483648.0;  // 2^31

std::string text_of(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

size_t first_array_entries_needed(int32_t last_x_in_first_array) {
  return last_x_in_first_array < 0 ? 0 : static_cast<size_t>(last_x_in_first_array) + 1;
}

size_t second_array_entries_needed(double max_x_for_fast_computation) {
  // NaN and negative bounds serve no x from the table.
  if (!(max_x_for_fast_computation >= 0.0)) return 0;
  const double entries = std::floor(max_x_for_fast_computation * 0.0625) + 1.0;
  // A bound no vector could meet: the caller's size comparison fails.
  if (entries >= 1e18) return static_cast<size_t>(-1);
  return static_cast<size_t>(entries);
}

void FastPowerFunction::throw_negative_argument(double x) {
  throw std::string("FastPowerFunction: no value for x = ") + text_of(x) + ", x must be a number >= 0";
}

void FastPowerFunction::assign(double y_value, double multiplicator_factor, double error_percentage_tolerated,
                               double max_x_for_fast_computation, int32_t last_x_in_first_array,
                               std::vector<double> first_array, std::vector<double> second_array) {
  if (!(std::fabs(y_value) < kExponentLimit)) {
    throw std::string("FastPowerFunction: the exponent y = ") + text_of(y_value) +
        " is refused, its magnitude must stay below 2^31";
  }
  const size_t first_needed = first_array_entries_needed(last_x_in_first_array);
  if (first_array.size() < first_needed) {
    throw std::string("FastPowerFunction: firstArray holds ") + std::to_string(first_array.size()) +
        " values, lastXInFirstArray = " + std::to_string(last_x_in_first_array) + " needs " +
        std::to_string(first_needed);
  }
  // The second table serves only the x above the first one's bound.
  const bool second_used = max_x_for_fast_computation > static_cast<double>(last_x_in_first_array);
  const size_t second_needed = second_used ? second_array_entries_needed(max_x_for_fast_computation) : 0;
  if (second_array.size() < second_needed) {
    throw std::string("FastPowerFunction: secondArray holds ") + std::to_string(second_array.size()) +
        " values, maxXForFastComputation = " + text_of(max_x_for_fast_computation) + " needs " +
        (second_needed == static_cast<size_t>(-1) ? std::string("more than any file holds")
                                                  : std::to_string(second_needed));
  }
  y = y_value;
  multiplicatorFactor = multiplicator_factor;
  errorPercentageTolerated = error_percentage_tolerated;
  maxXForFastComputation = max_x_for_fast_computation;
  lastXInFirstArray = last_x_in_first_array;
  firstArray = std::move(first_array);
  secondArray = std::move(second_array);
  greatest_rise_ = find_greatest_rise();
}

double FastPowerFunction::find_greatest_rise() const {
  // Walks the values in the order of the x they serve; `least` is the least
  // value met so far.
  constexpr double kUnbounded = std::numeric_limits<double>::infinity();
  double least = kUnbounded;
  double rise = 1.0;
  const auto take = [&](double value) {
    if (!(value > 0.0)) return false;
    if (value > least) {
      rise = std::max(rise, value / least);
    } else {
      least = value;
    }
    return true;
  };
  for (int32_t i = 0; i <= lastXInFirstArray; ++i) {
    if (!take(firstArray[static_cast<size_t>(i)])) return kUnbounded;
  }
  double tables_end = std::max(0.0, static_cast<double>(lastXInFirstArray));
  // The second table serves the x >= 0 above the first one's bound, up to its
  // own; a bound below 0 serves none.
  if (maxXForFastComputation > static_cast<double>(lastXInFirstArray) && maxXForFastComputation >= 0.0) {
    // The first x past the first table falls in the entry of its own 16.
    const auto first = static_cast<size_t>(tables_end * 0.0625);
    const auto last = static_cast<size_t>(maxXForFastComputation * 0.0625);
    for (size_t k = first; k <= last; ++k) {
      if (!take(secondArray[k])) return kUnbounded;
    }
    tables_end = maxXForFastComputation;
  }
  // fast_pow grows with x for an exponent >= 0, so the computed part falls
  // for y <= 0 and a positive factor, and the most it reaches is where it
  // begins.
  if (!(y <= 0.0 && multiplicatorFactor > 0.0) || !take(computed(tables_end))) return kUnbounded;
  return rise;
}

void FastPowerFunction::load_from_buffer(FileReadBuffer& buffer, ResourceForm form) {
  if (form == ResourceForm::kXml) {
    XmlReader reader(buffer);
    reader.read_body("fastPowerFunction", *this);
  } else {
    BinaryReader reader(buffer);
    reader.read_body("fastPowerFunction", *this);
  }
}

void FastPowerFunction::load(const std::filesystem::path& path) {
  const ResourceForm form = internal::resource_form_of(path, -15000, "");
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    throw BasicException("file : " + path.string() + " not found", -15001);
  }
  FileReadBuffer buffer(path, true);
  load_from_buffer(buffer, form);
}

}  // namespace common
