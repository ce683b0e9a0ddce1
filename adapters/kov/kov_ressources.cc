// common::KOVRessources.
#include "adapters/kov/kov_ressources.h"

#include <algorithm>

namespace common {

KOVRessources::KOVRessources(const Function* table, void* host_value_1, void* host_value_2)
    : host_value_1_(host_value_1), host_value_2_(host_value_2) {
  if (table != nullptr) std::copy(table, table + kFunctionCount, functions_.begin());
}

}  // namespace common
