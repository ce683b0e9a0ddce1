// Reference-counted pools and identifiers: reuse order, counting through
// copies and assignments, cascades into inner pools, and equality and hash
// by value.
#include "foundation/core/ref_counted_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "foundation/core/id.h"

namespace common {
namespace {

struct NodeTag {};
using NodeID = RefCountedID<NodeTag>;

// A value with its own hash and equality, counting how often the pool asks.
struct Letter {
  char c = 0;
  static inline int hash_calls = 0;
  static inline int equal_calls = 0;
  uint64_t hash() const {
    ++hash_calls;
    return static_cast<uint64_t>(c);
  }
  friend bool operator==(const Letter& a, const Letter& b) {
    ++equal_calls;
    return a.c == b.c;
  }
};

// A value made of two identifiers into inner pools, hashed as 33 h(a) + h(b).
struct Pair {
  NodeID first;
  NodeID second;
  uint64_t hash() const { return 33 * first.hash() + second.hash(); }
  friend bool operator==(const Pair&, const Pair&) = default;
};

TEST(IDTest, DefaultIsMinusOneAndHashSignExtends) {
  const ID<int> none;
  EXPECT_EQ(none.id, -1);
  EXPECT_EQ(none, ID<int>(-1));
  EXPECT_EQ(std::hash<ID<int>>{}(none), ~size_t{0});
  EXPECT_EQ(ID<int>(7).hash(), 7u);
  EXPECT_NE(ID<int>(7), ID<int>(8));
  EXPECT_LT(ID<int>(7), ID<int>(8));
  EXPECT_TRUE(ID<int>::none().is_none());
  EXPECT_EQ(ID<int>(7).get(), 7);
}

TEST(RefCountedPoolTest, FreedIndicesAreReusedLastFreedFirst) {
  RefCountedPool<ID<int>> pool;
  std::vector<NodeID> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(pool.add<NodeTag>(ID<int>(i * 10)));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ids[static_cast<size_t>(i)].id, i);

  ids[4] = NodeID();  // frees 4
  ids[2] = NodeID();  // frees 2
  EXPECT_FALSE(pool.is_live(2));
  EXPECT_EQ(pool.get(2), ID<int>());  // a freed record holds the default value
  const NodeID a = pool.add<NodeTag>(ID<int>(1));
  const NodeID b = pool.add<NodeTag>(ID<int>(2));
  const NodeID c = pool.add<NodeTag>(ID<int>(3));
  EXPECT_EQ(a.id, 2);
  EXPECT_EQ(b.id, 4);
  EXPECT_EQ(c.id, 5);  // no free index left: the vector grows
}

TEST(RefCountedPoolTest, ClearFreesEveryRecordAndReusesFromTheTop) {
  RefCountedPool<ID<int>> pool;
  for (int i = 0; i < 5; ++i) {
    NodeID id = pool.add<NodeTag>(ID<int>(i));
    id.counter = nullptr;  // keep the record alive without an identifier to release
  }
  pool.clear();
  EXPECT_EQ(pool.live_count(), 0);
  const NodeID first = pool.add<NodeTag>(ID<int>(0));
  const NodeID second = pool.add<NodeTag>(ID<int>(0));
  EXPECT_EQ(first.id, 4);
  EXPECT_EQ(second.id, 3);
}

TEST(RefCountedPoolTest, CopiesAndAssignmentsCountReferences) {
  RefCountedPool<ID<int>> pool;
  NodeID a = pool.add<NodeTag>(ID<int>(1));
  EXPECT_EQ(pool.ref_count(0), 1);
  {
    const NodeID copy = a;
    EXPECT_EQ(pool.ref_count(0), 2);
  }
  EXPECT_EQ(pool.ref_count(0), 1);

  // Self-assignment of the only reference must not free the record.
  NodeID& alias = a;
  a = alias;
  EXPECT_EQ(pool.ref_count(0), 1);
  EXPECT_TRUE(pool.is_live(0));

  NodeID b = pool.add<NodeTag>(ID<int>(2));
  b = a;  // b's record dies, a's gains one
  EXPECT_FALSE(pool.is_live(1));
  EXPECT_EQ(pool.ref_count(0), 2);

  NodeID moved = std::move(b);
  EXPECT_TRUE(b.is_null());
  EXPECT_EQ(pool.ref_count(0), 2);
  moved = NodeID();
  a = NodeID();
  EXPECT_FALSE(pool.is_live(0));
}

TEST(RefCountedPoolTest, AssigningFromAValueTheTargetOwnsKeepsTheSourceAlive) {
  // The target's old record holds the only reference to the source's record:
  // releasing first would free the source before it is taken.
  RefCountedPool<ID<int>> inner;
  RefCountedPool<Pair> outer;
  NodeID pair = outer.add<NodeTag>(Pair{inner.add<NodeTag>(ID<int>(5)), NodeID()});
  pair = outer.get(pair.id).first;  // pair now names the inner record
  ASSERT_EQ(pair.counter, &inner);
  EXPECT_TRUE(inner.is_live(0));
  EXPECT_EQ(inner.ref_count(0), 1);
  EXPECT_FALSE(outer.is_live(0));
}

TEST(RefCountedPoolTest, ReleasingAComposedValueCascadesIntoItsHalves) {
  RefCountedPool<ID<int>> left;
  RefCountedPool<ID<int>> right;
  RefCountedPool<Pair> composed;
  NodeID shared_right = right.add<NodeTag>(ID<int>(9));
  NodeID node = composed.add<NodeTag>(Pair{left.add<NodeTag>(ID<int>(1)), shared_right});
  EXPECT_EQ(left.ref_count(0), 1);
  EXPECT_EQ(right.ref_count(0), 2);

  node = NodeID();
  EXPECT_FALSE(composed.is_live(0));
  EXPECT_FALSE(left.is_live(0));  // nothing else held it
  EXPECT_TRUE(right.is_live(0));  // still held by shared_right
  EXPECT_EQ(right.ref_count(0), 1);
  EXPECT_TRUE(composed.get(0).first.is_null());
}

TEST(RefCountedPoolTest, IdentifiersCompareAndHashByValue) {
  RefCountedPool<Letter> pool;
  const NodeID a = pool.add<NodeTag>(Letter{'x'});
  const NodeID b = pool.add<NodeTag>(Letter{'x'});
  const NodeID c = pool.add<NodeTag>(Letter{'y'});
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.hash(), b.hash());
  std::unordered_set<NodeID> set{a, b, c};
  EXPECT_EQ(set.size(), 2u);

  Letter::equal_calls = 0;
  EXPECT_EQ(a, a);  // same index: the pool is not asked
  EXPECT_EQ(Letter::equal_calls, 0);
}

TEST(RefCountedPoolTest, NullIdentifiersAndOtherPools) {
  RefCountedPool<Letter> pool;
  RefCountedPool<Letter> other;
  const NodeID a = pool.add<NodeTag>(Letter{'x'});
  const NodeID b = other.add<NodeTag>(Letter{'x'});
  const NodeID null;
  EXPECT_EQ(null, NodeID());
  EXPECT_NE(null, a);
  EXPECT_NE(a, null);
  EXPECT_EQ(null.hash(), 0u);
  // Equal values and equal indices in two pools are still two nodes.
  EXPECT_EQ(a.id, b.id);
  EXPECT_NE(a, b);
  NodeID copy = null;  // touches no pool
  copy = null;
  EXPECT_TRUE(copy.is_null());
}

TEST(RefCountedPoolTest, ComposedHashWithANullHalf) {
  RefCountedPool<ID<int>> inner;
  RefCountedPool<Pair> composed;
  const NodeID half = inner.add<NodeTag>(ID<int>(6));
  const NodeID node = composed.add<NodeTag>(Pair{half, NodeID()});
  EXPECT_EQ(node.hash(), 33u * 6u);
}

}  // namespace
}  // namespace common
