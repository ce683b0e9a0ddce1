// Tests of common::Pool's removal and its walk over live records, against a
// plain model of the pool (a map of live records and a stack of freed
// identifiers) on random sequences of adds, removes and clears.
#include "foundation/core/pool.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using common::Pool;

// Runs a pool and a simple model through the same operations and compares them after each step,
// including the identifiers that add returns, so the order of reuse is part of what is checked.
// Fixed cases then cover reuse, release of held objects, refused removals and moves. A record's
// value defaults to -1, outside the 0 to 999 that the random test stores, so a freed slot that was
// not reset is noticed.
struct Record {
  int value = -1;
  std::shared_ptr<int> held;  // released by a reset
};

// What the pool must hold: the live records and the order identifiers come
// back in.
struct Model {
  // Sorted by identifier, which is the order the pool's walk is expected to follow.
  std::map<int32_t, int> live;
  // The back is the next identifier to be reused.
  std::vector<int32_t> free_stack;
  // Slots created so far, freed ones included; removes and clears do not lower it.
  int32_t size = 0;

  int32_t add(int value) {
    int32_t id;
    if (!free_stack.empty()) {
      id = free_stack.back();
      free_stack.pop_back();
    } else {
      id = size++;
    }
    live[id] = value;
    return id;
  }
  // The identifier must be live: a second remove would push it twice, and two later adds would
  // share it.
  void remove(int32_t id) {
    live.erase(id);
    free_stack.push_back(id);
  }
  void clear() {
    live.clear();
    free_stack.clear();
    // Pushed in rising order, so the highest comes back first: with size 3, the next adds get 2,
    // 1, 0.
    for (int32_t i = 0; i < size; ++i) free_stack.push_back(i);
  }
};

void expect_same(const Pool<Record>& pool, const Model& model) {
  std::vector<std::pair<int32_t, int>> walked;
  pool.for_each_live([&](int32_t id, const Record& r) { walked.emplace_back(id, r.value); });
  const std::vector<std::pair<int32_t, int>> expected(model.live.begin(), model.live.end());
  ASSERT_EQ(walked, expected);
  ASSERT_EQ(pool.live_count(), static_cast<int32_t>(model.live.size()));
  ASSERT_EQ(pool.size(), static_cast<size_t>(model.size));
  for (int32_t id = 0; id < model.size; ++id) {
    ASSERT_EQ(pool.is_live(id), model.live.count(id) == 1) << id;
    // Freed slots stay readable through operator[], and must have let go of what they held.
    if (!pool.is_live(id)) {
      ASSERT_EQ(pool[id].value, -1) << "a freed record holds the default";
      ASSERT_EQ(pool[id].held, nullptr);
    }
  }
}

TEST(PoolRemoveTest, RandomSequencesMatchTheModel) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    Pool<Record> pool;
    Model model;
    for (int step = 0; step < 400; ++step) {
      const uint32_t choice = random() % 100;
      // Out of 100 draws about 55 add, 43 remove and 2 clear. An empty model forces an add, since
      // the remove branch would take a remainder by zero.
      if (choice < 55 || model.live.empty()) {
        const int value = static_cast<int>(random() % 1000);
        ASSERT_EQ(pool.add(Record{value, std::make_shared<int>(value)}), model.add(value));
      } else if (choice < 98) {
        auto it = model.live.begin();
        std::advance(it, random() % model.live.size());
        const int32_t id = it->first;
        pool.remove(id);
        model.remove(id);
      } else {
        pool.clear();
        model.clear();
      }
      expect_same(pool, model);
    }
  }
}

TEST(PoolRemoveTest, FreedIdentifiersComeBackLastFreedFirst) {
  Pool<Record> pool;
  for (int i = 0; i < 5; ++i) pool.add(Record{i, nullptr});
  pool.remove(4);
  pool.remove(2);
  EXPECT_EQ(pool.add(Record{}), 2);
  EXPECT_EQ(pool.add(Record{}), 4);
  // Both freed identifiers are used up, so the pool grows by a sixth slot.
  EXPECT_EQ(pool.add(Record{}), 5);
}

TEST(PoolRemoveTest, RemoveReleasesWhatTheRecordHeld) {
  auto shared = std::make_shared<int>(3);
  Pool<Record> pool;
  const int32_t id = pool.add(Record{1, shared});
  // The owners are the local pointer and the pool's record; the temporary Record is already gone.
  EXPECT_EQ(shared.use_count(), 2);
  pool.remove(id);
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(PoolRemoveTest, RemovingWhatIsNotLiveIsRefusedAndChangesNothing) {
  Pool<Record> pool;
  pool.add(Record{7, nullptr});
  pool.add(Record{8, nullptr});
  // Leaves identifier 1 in range but not live, which has its own message. Identifier 2 is the
  // first past the end, because the pool's size still counts the freed slot.
  pool.remove(1);
  const struct {
    int32_t id;
    const char* message;
  } cases[] = {
      {1, "identifier 1 names no live record: it cannot be removed"},
      {-1, "invalid identifier -1 for a pool of 2 records"},
      {2, "invalid identifier 2 for a pool of 2 records"},
  };
  for (const auto& c : cases) {
    try {
      pool.remove(c.id);
      ADD_FAILURE() << "no failure for " << c.id;
    } catch (const std::string& message) {
      EXPECT_EQ(message, c.message);
    }
  }
  // The refused second removal must not list 1 again.
  EXPECT_EQ(pool.free_ids(), (std::vector<int32_t>{1}));
  EXPECT_EQ(pool.live_count(), 1);
  EXPECT_EQ(pool[0].value, 7);
}

TEST(PoolMoveTest, MovedFromPoolIsEmpty) {
  Pool<Record> pool;
  pool.add(Record{1, nullptr});
  pool.add(Record{2, nullptr});
  pool.remove(0);
  Pool<Record> moved(std::move(pool));
  EXPECT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved.free_ids(), (std::vector<int32_t>{0}));
  EXPECT_EQ(pool.size(), 0u);  // NOLINT(bugprone-use-after-move): the state is specified
  EXPECT_EQ(pool.live_count(), 0);
  Pool<Record> assigned;
  assigned.add(Record{9, nullptr});
  assigned = std::move(moved);
  // Identifier 0 was free in the source, so the surviving record is looked up at 1; the record 9
  // held before the assignment is replaced.
  EXPECT_EQ(assigned[1].value, 2);
  EXPECT_EQ(moved.size(), 0u);  // NOLINT(bugprone-use-after-move)
  // A moved-from pool can be filled again, with identifiers starting at 0.
  EXPECT_EQ(moved.add(Record{}), 0);
}

}  // namespace
