// common::StaticHashTable: the read-only hash table of resource files.
//
// The records sit in one vector, grouped by bucket, in the order of the file;
// a small bucket vector, never stored, points into it and is rebuilt once the
// records are read (prepare_after_read). A lookup hashes the key, takes it
// modulo the bucket count and scans that bucket's records in order: the first
// record with an equal key is the answer. Nothing is allocated by a lookup,
// and lookups after loading need no lock.
//
// Each user supplies its own record type and a traits class:
//   struct Traits {
//     using Key = ...;
//     static uint32_t hash(const Key& key);               // unsigned 32-bit
//     static uint32_t record_hash(const Record& record);  // hash of its key
//     static bool matches(const Record& record, const Key& key);
//   };
//
// A stored table must hold at least one bucket when it holds records, and no
// bucket may hold more than 32767 records; prepare_after_read refuses such a
// table with the data-file corruption code. Records of one bucket stored in
// several runs are regrouped (stably: the bucket's records keep their order,
// buckets the order of their first record), so every record can be found.
#ifndef FOUNDATION_CORE_STATIC_HASH_TABLE_H_
#define FOUNDATION_CORE_STATIC_HASH_TABLE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"

namespace common {

// The code of a data file whose content is malformed.
constexpr int kCorruptDataFileCode = -15002;

template <class Record, class Traits>
class StaticHashTable {
 public:
  using Key = typename Traits::Key;

  struct Bucket {
    int32_t first_index = 0;
    int16_t count = 0;
  };

  static constexpr int32_t kMaxBucketRecords = 32767;

  // The stored parts, filled by the resource readers.
  std::vector<Record> values;
  int32_t sizePointersArray_ = 0;

  // Checks the stored parts and rebuilds the buckets; on a refusal the table
  // is left empty and a BasicException (kCorruptDataFileCode) is thrown.
  void prepare_after_read() {
    try {
      check_and_regroup();
      rebuild_buckets();
    } catch (...) {
      release();
      throw;
    }
  }

  // The buckets from values and sizePointersArray_, which must be valid.
  void rebuild_buckets() {
    pointersArray_.assign(static_cast<size_t>(sizePointersArray_ > 0 ? sizePointersArray_ : 0), Bucket{});
    size_t i = 0;
    while (i < values.size()) {
      const uint32_t b = bucket_of(values[i]);
      const size_t start = i++;
      while (i < values.size() && bucket_of(values[i]) == b) ++i;
      pointersArray_[b] = Bucket{static_cast<int32_t>(start), static_cast<int16_t>(i - start)};
    }
  }

  // The first record whose key equals key, or null.
  const Record* find(const Key& key) const {
    if (sizePointersArray_ <= 0 || pointersArray_.empty()) return nullptr;
    const Bucket& bucket = pointersArray_[Traits::hash(key) % static_cast<uint32_t>(sizePointersArray_)];
    for (int32_t k = 0; k < bucket.count; ++k) {
      const Record& record = values[static_cast<size_t>(bucket.first_index + k)];
      if (Traits::matches(record, key)) return &record;
    }
    return nullptr;
  }

  // Frees the buckets, then the records.
  void release() {
    std::vector<Bucket>().swap(pointersArray_);
    std::vector<Record>().swap(values);
    sizePointersArray_ = 0;
  }

  size_t size() const { return values.size(); }
  bool empty() const { return values.empty(); }
  const std::vector<Bucket>& buckets() const { return pointersArray_; }

 private:
  uint32_t bucket_of(const Record& record) const {
    return Traits::record_hash(record) % static_cast<uint32_t>(sizePointersArray_);
  }

  static void refuse(const std::string& why) {
    throw BasicException("malformed hash table in a data file: " + why, kCorruptDataFileCode);
  }

  void check_and_regroup() {
    if (values.empty()) {
      if (sizePointersArray_ < 0) refuse("negative bucket count");
      return;
    }
    if (sizePointersArray_ <= 0) refuse(std::to_string(values.size()) + " records but no bucket");
    // Counts per bucket and the order in which buckets first appear.
    std::vector<int32_t> counts(static_cast<size_t>(sizePointersArray_), 0);
    std::vector<uint32_t> order;
    bool split = false;
    uint32_t previous = 0;
    for (size_t i = 0; i < values.size(); ++i) {
      const uint32_t b = bucket_of(values[i]);
      if (counts[b] == 0) {
        order.push_back(b);
      } else if (i > 0 && b != previous) {
        split = true;
      }
      if (++counts[b] > kMaxBucketRecords) refuse("a bucket holds more than 32767 records");
      previous = b;
    }
    if (!split) return;
    // Stable regrouping: each bucket's records in stored order, buckets in
    // the order of their first record.
    std::vector<size_t> start(counts.size(), 0);
    size_t next = 0;
    for (uint32_t b : order) {
      start[b] = next;
      next += static_cast<size_t>(counts[b]);
    }
    std::vector<Record> grouped(values.size());
    for (Record& record : values) grouped[start[bucket_of(record)]++] = std::move(record);
    values.swap(grouped);
  }

  std::vector<Bucket> pointersArray_;
};

}  // namespace common

#endif  // FOUNDATION_CORE_STATIC_HASH_TABLE_H_
