// Building the inverse table and writing its two files.
#include "tools/power_table/power_table.h"

namespace power_table {

// Tabulates reciprocals, one for each integer at first and then one for each 16-wide bucket, and
// saves a table in binary and XML form.
PowerTable make_inverse_table() {
  PowerTable table;
  table.y = -1.0;
  table.multiplicatorFactor = 0.9710078239440918;
  table.lastXInFirstArray = kLastXInFirstArray;
  table.maxXForFastComputation = kMaxXForFastComputation;
  table.firstArray.resize(static_cast<size_t>(kLastXInFirstArray) + 1);
  // Zero has no reciprocal; the slot is filled so that the index equals x.
  table.firstArray[0] = 1.0;
  for (int32_t i = 1; i <= kLastXInFirstArray; ++i) table.firstArray[static_cast<size_t>(i)] = 1.0 / i;
  // The extra bucket holds the maximum itself.
  const size_t buckets = static_cast<size_t>(kMaxXForFastComputation / 16) + 1;
  table.secondArray.resize(buckets);
  // Bucket 2 starts at 32 and stores 1/40, its middle.
  for (size_t k = 0; k < buckets; ++k) table.secondArray[k] = 1.0 / (16.0 * static_cast<double>(k) + 8.0);
  // At a bucket's ends the middle value is off by 8 / (16 k + 8) at most.
  const double first_served = static_cast<double>(kLastXInFirstArray / 16);
  // The error shrinks as k grows, so the lowest bucket in use sets the bound.
  table.errorPercentageTolerated = 100.0 * 8.0 / (16.0 * first_served + 8.0);
  return table;
}

void write_power_table_files(const std::filesystem::path& directory, const PowerTable& table) {
  std::filesystem::create_directories(directory);
  resource_writer::BinaryWriter binary;
  write_power_table(binary, table);
  binary.save(directory / "fast_invert_x_power_y.bin");
  resource_writer::XmlWriter xml;
  write_power_table(xml, table);
  xml.save(directory / "fast_invert_x_power_y.xml");
}

}  // namespace power_table
