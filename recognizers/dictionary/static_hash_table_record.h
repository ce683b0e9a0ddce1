// The stored form of a common::StaticHashTable, as a member record of its
// owner:
//   binary  u32 version (given to the record, not used), i32
//           sizePointersArray_, u32 record count, the records;
//   XML     "sizePointersArray_", then "values" ("size_vect" and one "item"
//           element a record).
// Each record is read by read_static_table_item(reader, record), found by
// argument-dependent lookup for the record type. The records are appended as
// they are read; a bucket count far beyond what the records need is refused
// before the buckets are built, and prepare_after_read refuses the other
// malformed tables and regroups split buckets.
#ifndef RECOGNIZERS_DICTIONARY_STATIC_HASH_TABLE_RECORD_H_
#define RECOGNIZERS_DICTIONARY_STATIC_HASH_TABLE_RECORD_H_

#include <cstdint>
#include <string>

#include "foundation/core/exceptions.h"
#include "foundation/core/static_hash_table.h"
#include "recognizers/dictionary/record_forms.h"

namespace ocr::record_forms {

// The most buckets a table may have: four per record, and never fewer than
// this floor, so a small table can keep its usual prime bucket count.
inline constexpr int64_t kMinBucketAllowance = int64_t{1} << 20;

}  // namespace ocr::record_forms

template <class R, class Traits>
struct vesk_serialization::Record<common::StaticHashTable<R, Traits>> {
  template <class Reader>
  static void read(Reader& reader, common::StaticHashTable<R, Traits>& table, uint32_t version) {
    table.release();
    int32_t buckets = 0;
    reader.read_int("sizePointersArray_", buckets);
    ocr::record_forms::read_list(reader, "values", [&] {
      table.values.emplace_back();
      read_static_table_item(reader, table.values.back());
    });
    table.sizePointersArray_ = buckets;
    const int64_t allowance =
        std::max(ocr::record_forms::kMinBucketAllowance, 4 * static_cast<int64_t>(table.values.size()));
    if (buckets > allowance) {
      table.release();
      throw common::BasicException("malformed hash table in a data file: " + std::to_string(buckets) +
                                       " buckets for " + std::to_string(table.values.size()) + " records",
                                   common::kCorruptDataFileCode);
    }
    table.prepare_after_read();
  }
};

#endif  // RECOGNIZERS_DICTIONARY_STATIC_HASH_TABLE_RECORD_H_
