// Tests of common::Pool: identifier reuse, reset, checked access and the
// records' defaults and copies.
#include "foundation/core/pool.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/result/records.h"
#include "foundation/image/basic_image.h"

namespace {

using common::Pool;

// Drives common::Pool with several record types from the result model. Removing or clearing leaves
// the slots in place and puts their identifiers on a free list, which add() uses up before it
// grows the pool. The tests therefore check the identifier that add() returns together with
// live_count(), size() and the contents of the slot. The remaining cases pin the default field
// values, what survives a growth of the storage and the names given to engine kinds.
TEST(PoolTest, ClearReusesIdentifiersFromTheHighestDown) {
  Pool<ocr::BasicZone> pool;
  EXPECT_EQ(pool.add(ocr::BasicZone()), 0);
  EXPECT_EQ(pool.add(ocr::BasicZone()), 1);
  EXPECT_EQ(pool.add(ocr::BasicZone()), 2);
  EXPECT_EQ(pool.live_count(), 3);

  // Moved off its default of 2 first; otherwise the check after clear() would pass even without a
  // reset.
  pool[1].text_direction = 1;
  pool.clear();
  EXPECT_EQ(pool.live_count(), 0);
  EXPECT_EQ(pool.size(), 3u);
  EXPECT_EQ(pool[1].text_direction, 2) << "a reset gives every record its defaults";
  EXPECT_FALSE(pool.is_live(1));

  // Three slots are free after the clear, so three adds reuse 2, 1 and 0, and the fourth finds
  // nothing free and grows the pool to identifier 3.
  const int32_t expected[] = {2, 1, 0, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pool.add(ocr::BasicZone()), expected[i]);
    EXPECT_EQ(pool.live_count(), i + 1);
  }
}

TEST(PoolTest, AddTakesTheMostRecentlyFreedIdentifierFirst) {
  Pool<ocr::BasicRow> pool;
  for (int i = 0; i < 4; ++i) pool.add(ocr::BasicRow());
  // A stored pool whose entry 2 is free.
  pool.elements()[2].second = false;
  pool.free_ids() = {2};
  EXPECT_EQ(pool.live_count(), 3);
  EXPECT_EQ(pool.add(ocr::BasicRow(7, -1, -1)), 2);
  EXPECT_EQ(pool[2].first_cell, 7);
  // The free list is used up by the add before, so this one appends after entries 0 to 3.
  EXPECT_EQ(pool.add(ocr::BasicRow()), 4);
}

TEST(PoolTest, FreeListEntriesThatNameNoFreeRecordAreSkipped) {
  Pool<ocr::BasicRow> pool;
  pool.add(ocr::BasicRow(5, -1, -1));
  pool.free_ids() = {0, 99, -3};  // as a corrupt stored pool might hold
  // 0 is live, 99 lies past the end and -3 is negative, so all three are discarded and the record
  // is appended as 1.
  EXPECT_EQ(pool.add(ocr::BasicRow()), 1);
  EXPECT_EQ(pool[0].first_cell, 5) << "a live record is never overwritten";
  EXPECT_TRUE(pool.free_ids().empty());
}

TEST(PoolTest, AccessOutsideThePoolThrows) {
  Pool<ocr::BasicWord> pool;
  pool.add(ocr::BasicWord());
  // Covers the value below the range, the first one past the end (the size is 1) and one far
  // outside.
  for (int32_t id : {-1, 1, 1000000}) {
    try {
      (void)pool[id];
      FAIL() << "no failure for " << id;
    } catch (const std::string& message) {
      EXPECT_EQ(message, "invalid identifier " + std::to_string(id) + " for a pool of 1 records");
    }
  }
  EXPECT_NO_THROW((void)pool[0]);
}

TEST(PoolTest, DefaultBlob) {
  const ocr::BasicBlob blob;
  EXPECT_TRUE(blob.value.empty());
  EXPECT_EQ(blob.font_size, 110);
  EXPECT_EQ(blob.aux_size, 100);
  EXPECT_EQ(blob.engine_kind, 5);
  EXPECT_EQ(blob.direction_code, 2);
  EXPECT_EQ(blob.next_blob, -1);
  EXPECT_EQ(blob.first_alternate, -1);
  EXPECT_EQ(blob.original_blob, -1);
}

TEST(PoolTest, BlobCopiesKeepEngineKindsWhenStorageGrows) {
  Pool<ocr::BasicBlob> pool;
  ocr::BasicBlob blob(-1, -1, -1, 0.5, 0.6, 1.0, u"x", Box{}, 110, 100, 12, 2, true);
  blob.other_engine_kinds = {1, 4};
  const int32_t id = pool.add(blob);
  // A hundred more adds force the storage to grow, so the first record has to be carried over with
  // its vector member intact.
  for (int i = 0; i < 100; ++i) pool.add(ocr::BasicBlob());
  EXPECT_EQ(pool[id].other_engine_kinds, (std::vector<uint32_t>{1, 4}));
  EXPECT_EQ(pool[id].aux_size, 100);
  EXPECT_EQ(pool[id].engine_kind, 2);
  EXPECT_TRUE(pool[id].engine_flag);
  EXPECT_EQ(pool[id].direction_code, 2);
}

TEST(PoolTest, ResetReleasesTheSharedLineData) {
  auto image = std::make_shared<common::BasicImage>();
  Pool<ocr::BasicLine> pool;
  pool.add(ocr::BasicLine(-1, -1, 0.0, Box{}, false, true, image));
  // One owner is the local pointer, the other the record in the pool; the temporary line is
  // already gone here.
  EXPECT_EQ(image.use_count(), 2);
  pool.clear();
  EXPECT_EQ(image.use_count(), 1);
}

TEST(PoolTest, EngineKindNames) {
  const struct {
    int32_t kind;
    const char* name;
  } cases[] = {{0, "VESK engine"}, {1, "CORVANE engine"}, {2, "KOV engine"}, {3, "OLD_VESK engine"},
               {4, "VESK_RNN"},    {5, "UNKNOWN engine"}, {-1, "UNKNOWN engine"}};
  for (const auto& c : cases) EXPECT_EQ(ocr::engine_kind_name(c.kind), c.name) << c.kind;
}

}  // namespace
