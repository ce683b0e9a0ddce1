// The failure text of a pool access out of range.
#include "foundation/core/pool.h"

namespace common {

std::string pool_identifier_error(int64_t id, size_t size) {
  return "invalid identifier " + std::to_string(id) + " for a pool of " + std::to_string(size) +
         " records";
}

}  // namespace common
