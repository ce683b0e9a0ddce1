// The per-file index tables of the resource readers.
#include "serialization/reader_base.h"

namespace common {

std::string nesting_too_deep_error() {
  return "error, records are nested more than " + std::to_string(kMaxObjectNesting) + " levels deep";
}

namespace internal {

std::string index_reused_error(const char* table, uint32_t index) {
  return std::string("error, the ") + table + " index " + std::to_string(index) +
         " is used for objects of two different classes";
}

}  // namespace internal

SerializeReaderBase::SerializeReaderBase() {
  pointers_.max_load_factor(1.0f);
  pointers_.rehash(8);
  shared_pointers_.max_load_factor(1.0f);
  shared_pointers_.rehash(8);
}

}  // namespace common
