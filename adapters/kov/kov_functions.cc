// Names of the general OCR engine library's entries.
#include "adapters/kov/kov_functions.h"

#include <algorithm>

namespace common {
namespace kov {

namespace {
// The list's k is ignored here, so each name lands by its position: the list must stay in index
// order for kNames[k] to name entry k.
#define ASIAN_KOV_NAME(k, name, result, parameters) #name,
constexpr const char* kNames[kNamedEntries] = {KOV15_FUNCTIONS(ASIAN_KOV_NAME)};
#undef ASIAN_KOV_NAME
}  // namespace

const char* entry_name(std::size_t k) { return k < kNamedEntries ? kNames[k] : "reserved"; }

}  // namespace kov

// A non-null table must hold 88 readable entries, since the copy takes no length.
KOVFunctionTable::KOVFunctionTable(const Function* table) {
  if (table != nullptr) std::copy(table, table + kFunctionCount, functions_.begin());
}

// Throws a std::string, so a handler for std::exception misses it; an index of 88 or more raises
// std::out_of_range from at() instead.
void KOVFunctionTable::require(std::initializer_list<std::size_t> entries) const {
  for (const std::size_t k : entries) {
    if (functions_.at(k) == nullptr) throw missing_entry_text(k);
  }
}

std::string KOVFunctionTable::missing_entry_text(std::size_t index) {
  return std::string("error, ") + kov::entry_name(index) + " was not set in KOV functions";
}

}  // namespace common
