// Tests of common::StaticHashTable: lookups, equal keys, split buckets and
// the refusal of malformed stored tables.
#include "foundation/core/static_hash_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// The tests tell records apart by value, so two entries can share a code and still show which of
// them a lookup returned.
struct Entry {
  uint16_t code = 0;
  int value = 0;
};

struct CodeTraits {
  using Key = uint16_t;
  // The key is its own hash, which makes bucket placement readable in the tests: with 4 buckets,
  // codes 1, 5 and 9 all belong to bucket 1. record_hash must give the same number for a record as
  // hash gives for its key, or lookups would search the wrong bucket.
  static uint32_t hash(const Key& key) { return key; }
  static uint32_t record_hash(const Entry& entry) { return entry.code; }
  static bool matches(const Entry& entry, const Key& key) { return entry.code == key; }
};

using Table = common::StaticHashTable<Entry, CodeTraits>;

// Fills the two stored fields by hand, as if they had been read from a file, then runs
// prepare_after_read before any lookup. An exception from that step passes straight to the calling
// test.
Table make_table(int32_t buckets, std::vector<Entry> values) {
  Table table;
  table.sizePointersArray_ = buckets;
  table.values = std::move(values);
  table.prepare_after_read();
  return table;
}

// Returns -1 for a missing code, so no entry in these tests may carry the value -1.
int value_of(const Table& table, uint16_t code) {
  const Entry* entry = table.find(code);
  return entry ? entry->value : -1;
}

TEST(StaticHashTableTest, EmptyTableFindsNothing) {
  Table table;
  EXPECT_EQ(table.find(5), nullptr);
  table.prepare_after_read();
  EXPECT_EQ(table.find(5), nullptr);
}

TEST(StaticHashTableTest, FindsEachRecordAndTheFirstOfEqualKeys) {
  // Buckets of 4: codes 1 and 5 share bucket 1; bucket 2 stays empty.
  Table table = make_table(4, {{1, 10}, {5, 50}, {5, 51}, {3, 30}, {0, 7}});
  EXPECT_EQ(value_of(table, 1), 10);
  EXPECT_EQ(value_of(table, 5), 50);
  EXPECT_EQ(value_of(table, 3), 30);
  EXPECT_EQ(value_of(table, 0), 7);
  EXPECT_EQ(value_of(table, 2), -1);
  // Code 9 belongs to the occupied bucket 1, so this miss depends on comparing keys. Code 2 above
  // misses because its bucket is empty.
  EXPECT_EQ(value_of(table, 9), -1);
  EXPECT_EQ(table.buckets()[2].count, 0);
}

TEST(StaticHashTableTest, BucketStoredInTwoRunsIsRegroupedStably) {
  // Bucket 1 is stored as {1} ... {5, 9}: every record stays reachable, and of
  // the two records with code 9 the one stored first is found.
  Table table = make_table(4, {{1, 10}, {2, 20}, {5, 50}, {9, 90}, {9, 91}, {3, 30}});
  EXPECT_EQ(value_of(table, 1), 10);
  EXPECT_EQ(value_of(table, 5), 50);
  EXPECT_EQ(value_of(table, 9), 90);
  EXPECT_EQ(value_of(table, 2), 20);
  EXPECT_EQ(value_of(table, 3), 30);
  ASSERT_EQ(table.values.size(), 6u);
  EXPECT_EQ(table.values[0].code, 1);
  EXPECT_EQ(table.values[1].code, 5);
  // After regrouping the codes run 1, 5, 9, 9, 2, 3. Index 3 is the second 9, and its value 91
  // shows that equal keys kept their stored order.
  EXPECT_EQ(table.values[3].value, 91);
  EXPECT_EQ(table.values[4].code, 2);
}

TEST(StaticHashTableTest, MalformedStoredTablesAreRefusedAndLeftEmpty) {
  // The refused inputs are zero buckets, a negative count with and without records, and 32768
  // records in one bucket, one more than the 32767 accepted at the end.
  const std::vector<std::pair<int32_t, std::vector<Entry>>> cases = {
      {0, {{1, 1}}},
      {-3, {{1, 1}}},
      {-1, {}},
      {1, std::vector<Entry>(32768, Entry{4, 0})},
  };
  for (const auto& [buckets, values] : cases) {
    Table table;
    table.sizePointersArray_ = buckets;
    table.values = values;
    try {
      table.prepare_after_read();
      // ADD_FAILURE, unlike FAIL, does not return, so the emptiness checks and the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << buckets << " buckets for " << values.size() << " records";
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), common::kCorruptDataFileCode);
    }
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(table.find(1), nullptr);
  }
  // The limit itself is accepted.
  Table full = make_table(1, std::vector<Entry>(32767, Entry{4, 0}));
  EXPECT_EQ(full.buckets()[0].count, 32767);
}

}  // namespace
