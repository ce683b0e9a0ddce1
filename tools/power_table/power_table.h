// The fast power-function table of our engine files, F(x) = 1 / x, and its
// writer for both resource forms.
//
// The segmentation's density tree evaluates F at box areas (pixels^2), so
// the distance it computes becomes an inverse density. The bounds:
//   firstArray  x = 0 .. 4096, entry i = 1 / i; entry 0 is 1, the value of a
//               one-pixel area, so a degenerate box gets a finite density;
//   secondArray x up to 262144, bucket k (x in [16 k, 16 k + 16)) holds F at
//               its middle, 16 k + 8; 16385 buckets;
//   beyond      y = -1 with multiplicatorFactor = fast_pow's whole-power
//               factor (0.9710078239440918), so the computed branch gives
//               exactly 1 / x and joins the tables without a step.
// errorPercentageTolerated is the worst relative error of a served bucket,
// in percent (at the first bucket above the first table).
#ifndef TOOLS_POWER_TABLE_POWER_TABLE_H_
#define TOOLS_POWER_TABLE_POWER_TABLE_H_

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/resource_writer/resource_writer.h"

namespace power_table {

struct PowerTable {
  double y = 0.0;
  double multiplicatorFactor = 0.0;
  double errorPercentageTolerated = 0.0;
  double maxXForFastComputation = 0.0;
  int32_t lastXInFirstArray = 0;
  std::vector<double> firstArray;
  std::vector<double> secondArray;
};

inline constexpr int32_t kLastXInFirstArray = 4096;
inline constexpr double kMaxXForFastComputation = 262144.0;
inline constexpr uint32_t kRecordVersion = 0;

// The table described above.
PowerTable make_inverse_table();

// One record "fastPowerFunction" of the table.
template <class Writer>
void write_power_table(Writer& writer, const PowerTable& table) {
  writer.begin_object("fastPowerFunction", kRecordVersion);
  writer.write_double("y", table.y);
  writer.write_double("multiplicatorFactor", table.multiplicatorFactor);
  writer.write_double("errorPercentageTolerated", table.errorPercentageTolerated);
  writer.write_double("maxXForFastComputation", table.maxXForFastComputation);
  writer.write_int("lastXInFirstArray", table.lastXInFirstArray);
  for (const auto* array : {&table.firstArray, &table.secondArray}) {
    const char* name = array == &table.firstArray ? "firstArray" : "secondArray";
    writer.begin_vector(name, static_cast<uint32_t>(array->size()));
    for (double value : *array) writer.write_double("item", value);
    writer.end_vector(name);
  }
  writer.end_object("fastPowerFunction");
}

// Writes directory/fast_invert_x_power_y.bin and .xml (the directory is
// created); throws a std::string when a file cannot be written.
void write_power_table_files(const std::filesystem::path& directory, const PowerTable& table);

}  // namespace power_table

#endif  // TOOLS_POWER_TABLE_POWER_TABLE_H_
