// power_table_generator DIRECTORY: writes the engine's fast power-function
// table, fast_invert_x_power_y.bin and .xml, into DIRECTORY.
#include <exception>
#include <iostream>
#include <string>

#include "tools/power_table/power_table.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: power_table_generator DIRECTORY\n";
    return 2;
  }
  try {
    power_table::write_power_table_files(argv[1], power_table::make_inverse_table());
  } catch (const std::string& text) {
    std::cerr << "power_table_generator: " << text << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "power_table_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
