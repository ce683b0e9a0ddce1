// The stored form of common::StaticHashTable, for both resource readers:
// after the table's own version, the i32 "sizePointersArray_" and then the
// vector "values" of records, each read by the reader's read(name, record);
// the buckets are then checked and rebuilt (prepare_after_read).
//
// Counts in the file are never trusted for allocation: the records vector
// grows one record at a time as records are actually read, so a count larger
// than the file fails at the end of the data, and a bucket count is refused
// when it is far larger than the records it indexes (the bucket vector is
// sized from it). A table without records allocates no bucket at all.
#ifndef SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_
#define SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/exceptions.h"
#include "foundation/core/static_hash_table.h"

namespace vesk_serialization {

template <class T>
struct Record;

namespace internal {

// A table may hold this many buckets beyond 16 per record, enough for any
// sparse table a tool writes and small enough that a crafted count cannot
// make the reader allocate much more than the file's own size.
inline constexpr int64_t kBucketSlack = 1 << 16;

// A vector element: "size_vect" (XML) or a u32 count (binary), then that
// many items, appended as they are read.
template <class Reader, class T>
void read_growing_vector(Reader& reader, const char* name, std::vector<T>& items) {
  items.clear();
  uint32_t count = 0;
  if constexpr (requires { reader.begin_element(); }) {
    reader.begin_element();
    reader.read_unsigned("size_vect", count);
  } else {
    count = reader.read_u32();
  }
  for (uint32_t i = 0; i < count; ++i) {
    T item{};
    reader.read("item", item);
    items.push_back(std::move(item));
  }
  if constexpr (requires { reader.end_element(); }) reader.end_element();
}

}  // namespace internal

template <class R, class Traits>
struct Record<common::StaticHashTable<R, Traits>> {
  template <class Reader>
  static void read(Reader& reader, common::StaticHashTable<R, Traits>& table, uint32_t version) {
    reader.read_int("sizePointersArray_", table.sizePointersArray_);
    internal::read_growing_vector(reader, "values", table.values);
    if (table.values.empty()) {
      // Nothing to index: the lookups find nothing whatever the count says,
      // so no bucket is built.
      const int32_t bucket_count = table.sizePointersArray_;
      table.release();
      if (bucket_count < 0) {
        throw common::BasicException("malformed hash table in a data file: negative bucket count",
                                     common::kCorruptDataFileCode);
      }
      table.sizePointersArray_ = bucket_count;
      return;
    }
    const int64_t limit = 16 * static_cast<int64_t>(table.values.size()) + internal::kBucketSlack;
    if (table.sizePointersArray_ > limit) {
      const std::string why = std::to_string(table.sizePointersArray_) + " buckets for " +
                              std::to_string(table.values.size()) + " records";
      table.release();
      throw common::BasicException("malformed hash table in a data file: " + why, common::kCorruptDataFileCode);
    }
    table.prepare_after_read();
  }
};

}  // namespace vesk_serialization

namespace common {

// Bridge to the readers' read_fields lookup, until they call Record directly.
template <class Reader, class R, class Traits>
void read_fields(Reader& r, StaticHashTable<R, Traits>& o, uint32_t v) {
  vesk_serialization::Record<StaticHashTable<R, Traits>>::read(r, o, v);
}

}  // namespace common

#endif  // SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_
