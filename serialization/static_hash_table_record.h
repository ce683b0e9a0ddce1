// The record reader of common::StaticHashTable, for every resource that
// stores one, and the growing vector read it is built on.
//
// Stored form, under the owner's key (the table's own version is not used):
//   XML     "sizePointersArray_" (int), then "values": "size_vect" and that
//           many "item" elements;
//   binary  u32 version, i32 bucket count, u32 record count, the records.
// One stored record is read by TableRecordReader<Record>::read, which a
// record type specialises when its stored form is not the reader's own
// read("item", record) (a pair of a character and a record, for instance).
//
// Counts read from a file never size anything: a count that the bytes left
// cannot hold is refused up front, and the vector grows one record at a time
// while the data lasts. A bucket count beyond any use for the records read
// (more than 16 per record plus 65536) is refused, so that a crafted file
// cannot make the bucket array huge; prepare_after_read then refuses the
// other malformed tables (records without buckets, buckets of more than 32767
// records). Every refusal is a common::BasicException with code -15002.
#ifndef SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_
#define SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "foundation/core/static_hash_table.h"
#include "serialization/binary_reader.h"
#include "serialization/xml_reader.h"

namespace vesk_serialization {

template <class T>
struct Record;

// How one stored record of a table is read; see the file comment.
template <class R>
struct TableRecordReader {
  template <class Reader>
  static void read(Reader& reader, R& record) {
    reader.read("item", record);
  }
};

namespace internal {

// The largest bucket count accepted for a table of record_count records.
inline int64_t max_stored_buckets(size_t record_count) {
  return 16 * static_cast<int64_t>(record_count) + 65536;
}

[[noreturn]] inline void refuse_count(uint32_t count, size_t bytes_left) {
  throw common::BasicException("a count of " + std::to_string(count) + " items does not fit in the " +
                                   std::to_string(bytes_left) + " bytes left",
                               common::kCorruptDataFileCode);
}

}  // namespace internal

// A vector read without trusting its count: binary form, a u32 count whose
// items of at least min_item_bytes each must fit in the bytes left.
template <class Buffer, class T, class ItemReader>
void read_growing_vector(common::VeskSerializeReaderBinary<Buffer>& reader, const char* name,
                         std::vector<T>& items, ItemReader read_item, size_t min_item_bytes) {
  const uint32_t count = reader.read_u32();
  const size_t left = reader.buffer().remaining();
  if (min_item_bytes > 0 && count > left / min_item_bytes) internal::refuse_count(count, left);
  items.clear();
  for (uint32_t i = 0; i < count; ++i) {
    items.emplace_back();
    read_item(reader, items.back());
  }
}

// The same in the XML form: the vector's element, "size_vect", the items;
// an item takes at least four bytes ("<a>" and more), whatever the binary
// size says.
template <class Buffer, class T, class ItemReader>
void read_growing_vector(common::VeskSerializeReaderXml<Buffer>& reader, const char* name,
                         std::vector<T>& items, ItemReader read_item, size_t min_item_bytes) {
  reader.begin_element();
  uint32_t count = 0;
  reader.read_unsigned("size_vect", count);
  const size_t left = reader.buffer().remaining();
  if (count > left / 4) internal::refuse_count(count, left);
  items.clear();
  for (uint32_t i = 0; i < count; ++i) {
    items.emplace_back();
    read_item(reader, items.back());
  }
  reader.end_element();
}

// The least a stored record of R takes in the binary form; a record type
// whose records are larger may say so to refuse impossible counts sooner.
template <class R>
struct TableRecordMinBytes {
  static constexpr size_t value = 1;
};

template <class R, class Traits>
struct Record<common::StaticHashTable<R, Traits>> {
  template <class Reader>
  static void read(Reader& reader, common::StaticHashTable<R, Traits>& table, uint32_t version) {
    table.release();
    int32_t buckets = 0;
    reader.read_int("sizePointersArray_", buckets);
    read_growing_vector(
        reader, "values", table.values, [](Reader& r, R& record) { TableRecordReader<R>::read(r, record); },
        TableRecordMinBytes<R>::value);
    if (buckets > internal::max_stored_buckets(table.values.size())) {
      const size_t records = table.values.size();
      table.release();
      throw common::BasicException("malformed hash table in a data file: " + std::to_string(buckets) +
                                       " buckets for " + std::to_string(records) + " records",
                                   common::kCorruptDataFileCode);
    }
    table.sizePointersArray_ = buckets;
    table.prepare_after_read();
  }
};

}  // namespace vesk_serialization

#endif  // SERIALIZATION_STATIC_HASH_TABLE_RECORD_H_
