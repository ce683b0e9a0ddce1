// The failure texts of pool accesses and removals.
#include "foundation/core/pool.h"

namespace common {

std::string pool_identifier_error(int64_t id, size_t size) {
  return "invalid identifier " + std::to_string(id) + " for a pool of " + std::to_string(size) +
         " records";
}

std::string pool_remove_error(int64_t id, size_t size) {
  if (id < 0 || static_cast<uint64_t>(id) >= size) return pool_identifier_error(id, size);
  return "identifier " + std::to_string(id) + " names no live record: it cannot be removed";
}

}  // namespace common
