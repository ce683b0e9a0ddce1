// common::FastPowerFunction: F(x) ~ multiplicatorFactor * x^y, served from
// two tables for x up to a bound and computed (fast_pow) beyond it. The
// density tree of the segmentation evaluates it once per distance.
//
// Tables: firstArray[i] is F at x = i for i = 0 .. lastXInFirstArray;
// secondArray[k] is F for x in [16 k, 16 k + 16), for k = 0 ..
// floor(maxXForFastComputation / 16). x is truncated, never interpolated.
//
// The resource file, ".xml" or ".bin" (extension compared byte for byte),
// holds one record: its version (not used), then y, multiplicatorFactor,
// errorPercentageTolerated, maxXForFastComputation (doubles),
// lastXInFirstArray (int), firstArray and secondArray (vectors of doubles).
//
// Loading refuses what evaluation could not serve safely: tables shorter
// than their bounds need, and an exponent that is not a number or whose
// magnitude reaches 2^31. Evaluation refuses a negative or NaN x.
#ifndef SEGMENTATION_POWER_FAST_POWER_FUNCTION_H_
#define SEGMENTATION_POWER_FAST_POWER_FUNCTION_H_

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "segmentation/power/fast_pow.h"
#include "serialization/file_read_buffer.h"
#include "serialization/resource_loading.h"

namespace common {

class FastPowerFunction {
 public:
  static constexpr const char* kDefaultFileName = "fast_invert_x_power_y.bin";

  FastPowerFunction() = default;

  // Fills the object from a resource file. Throws BasicException -15000 for
  // an extension other than ".xml" and ".bin" (before looking for the file),
  // -15001 "file : <path> not found" for a missing file; the readers' texts
  // for a file that does not read, and a std::string for values refused. The
  // object must not be used after a failure.
  void load(const std::filesystem::path& path);
  // The same from bytes already in memory.
  void load_from_buffer(FileReadBuffer& buffer, ResourceForm form);

  // Replaces every member; throws a std::string (and changes nothing) when
  // the values are refused (see above).
  void assign(double y, double multiplicator_factor, double error_percentage_tolerated,
              double max_x_for_fast_computation, int32_t last_x_in_first_array, std::vector<double> first_array,
              std::vector<double> second_array);

  // F(x) for x >= 0; throws a std::string for a negative or NaN x.
  double operator()(double x) const {
    if (!(x >= 0.0)) throw_negative_argument(x);
    if (x <= static_cast<double>(lastXInFirstArray)) return firstArray[static_cast<size_t>(x)];
    if (x <= maxXForFastComputation) return secondArray[static_cast<size_t>(x * 0.0625)];
    return computed(x);
  }
  // The most that F at any x exceeds F at a smaller x, as a factor (1 when F
  // never grows with x), tables and computed part together; infinity when
  // nothing bounds it (a value of 0 or below, NaN, or a computed part that
  // grows). A bigger area makes a cluster denser by no more than this, which
  // the bounds of the clustering's search build on. The tables sample F in
  // the middle of each step, so at the end of the second one F rises by a
  // few parts in 10^5.
  double greatest_rise() const { return greatest_rise_; }

  double get_y() const { return y; }
  double get_multiplicator_factor() const { return multiplicatorFactor; }
  double get_error_percentage_tolerated() const { return errorPercentageTolerated; }
  double get_max_x_for_fast_computation() const { return maxXForFastComputation; }
  int32_t get_last_x_in_first_array() const { return lastXInFirstArray; }
  const std::vector<double>& get_first_array() const { return firstArray; }
  const std::vector<double>& get_second_array() const { return secondArray; }

  friend bool operator==(const FastPowerFunction&, const FastPowerFunction&) = default;

 private:
  [[noreturn]] static void throw_negative_argument(double x);
  // F beyond the tables.
  double computed(double x) const {
    if (y >= 0.0) return fast_pow(x, y) * multiplicatorFactor;
    return (1.0 / fast_pow(x, -y)) * multiplicatorFactor;
  }
  double find_greatest_rise() const;

  double y = 0.0;
  double multiplicatorFactor = 0.0;
  double errorPercentageTolerated = 0.0;  // kept from the file, not used
  double maxXForFastComputation = 0.0;
  int32_t lastXInFirstArray = 0;
  std::vector<double> firstArray;
  std::vector<double> secondArray;
  double greatest_rise_ = std::numeric_limits<double>::infinity();
};

// The number of entries each table needs for its bound.
size_t first_array_entries_needed(int32_t last_x_in_first_array);
size_t second_array_entries_needed(double max_x_for_fast_computation);

}  // namespace common

namespace vesk_serialization {
template <class T>
struct Record;

template <>
struct Record<common::FastPowerFunction> {
  template <class Reader>
  static void read(Reader& reader, common::FastPowerFunction& function, uint32_t version) {
    double y = 0.0, factor = 0.0, tolerance = 0.0, max_x = 0.0;
    int32_t last_x = 0;
    std::vector<double> first, second;
    reader.read("y", y);
    reader.read("multiplicatorFactor", factor);
    reader.read("errorPercentageTolerated", tolerance);
    reader.read("maxXForFastComputation", max_x);
    reader.read("lastXInFirstArray", last_x);
    reader.read("firstArray", first);
    reader.read("secondArray", second);
    function.assign(y, factor, tolerance, max_x, last_x, std::move(first), std::move(second));
  }
};
}  // namespace vesk_serialization

#endif  // SEGMENTATION_POWER_FAST_POWER_FUNCTION_H_
