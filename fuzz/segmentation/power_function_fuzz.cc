// libFuzzer target: the fast power-function file in either form, the first
// byte choosing the form. A table that loads is evaluated across and beyond
// its bounds. Any outcome but a clean read or a reader's failure is a
// finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/core/exceptions.h"
#include "segmentation/power/fast_power_function.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const common::ResourceForm form = data[0] % 2 == 0 ? common::ResourceForm::kBinary : common::ResourceForm::kXml;
  common::FileReadBuffer buffer(data + 1, size - 1);
  common::FastPowerFunction function;
  try {
    function.load_from_buffer(buffer, form);
  } catch (const std::string&) {
    return 0;
  } catch (const char*) {
    return 0;
  } catch (const common::BasicException&) {
    return 0;
  }
  const double bounds[] = {0.0, static_cast<double>(function.get_last_x_in_first_array()),
                           function.get_max_x_for_fast_computation()};
  volatile double sink = 0.0;
  for (double bound : bounds) {
    for (double x : {bound - 0.5, bound, bound + 0.5, bound * 2.0 + 17.0}) {
      try {
        sink = sink + function(x);
      } catch (const std::string&) {
      }
    }
  }
  return 0;
}
