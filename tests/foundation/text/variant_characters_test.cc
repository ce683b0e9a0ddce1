// Tests of the variant-character table and map.
#include "foundation/text/variant_characters.h"

#include <gtest/gtest.h>

#include <set>

namespace common {
namespace {

// A group is a fixed-width row: the key, its variants, then a zero. Keys must rise strictly, and
// since previous_key starts at 0 the first key cannot be zero either.
TEST(VariantCharacters, TableGroupsAreWellFormed) {
  ASSERT_GT(internal::kVariantGroupCount, 1000u);
  char16_t previous_key = 0;
  for (size_t g = 0; g < internal::kVariantGroupCount; ++g) {
    const char16_t* group = internal::kVariantGroups[g];
    EXPECT_GT(group[0], previous_key) << "groups sorted by a unique key, group " << g;
    previous_key = group[0];
    size_t length = 0;
    while (length < internal::kVariantGroupUnits && group[length] != 0) ++length;
    // The scan stops at the row width, so a length equal to it means that no zero was found. At
    // least 2 units are needed, the key and one variant.
    ASSERT_LT(length, internal::kVariantGroupUnits) << "group " << g << " is not terminated";
    EXPECT_GE(length, 2u) << "group " << g;
    std::set<char16_t> distinct(group, group + length);
    EXPECT_EQ(distinct.size(), length) << "repeated character in group " << g;
  }
}

TEST(VariantCharacters, MapHoldsTraditionalAndSimplifiedForms) {
  VariantCharactersMap map;
  // The stale entry shows that init clears what the map held before it adds one entry per group.
  map[u'x'] = u"stale";
  variant_characters_map_init(map);
  EXPECT_EQ(map.size(), internal::kVariantGroupCount);
  EXPECT_EQ(map.count(u'x'), 0u);
  struct Case {
    char16_t key;
    char16_t variant;
  } cases[] = {
      {0x4E07, 0x842C},  // 万 -> 萬
      {0x842C, 0x4E07},  // 萬 -> 万
      {0x8AAA, 0x8BF4},  // 說 -> 说
      {0x9F8D, 0x9F99},  // 龍 -> 龙
      {0x9FA5, 0x7C72},
  };
  for (const Case& c : cases) {
    const auto it = map.find(c.key);
    ASSERT_NE(it, map.end()) << std::hex << unsigned{c.key};
    EXPECT_NE(it->second.find(c.variant), std::u16string::npos) << std::hex << unsigned{c.key};
    EXPECT_EQ(it->second.find(c.key), std::u16string::npos) << "no self reference";
  }
  EXPECT_EQ(map.count(u'A'), 0u);
  variant_characters_map_destroy(map);
  EXPECT_TRUE(map.empty());
}

// The zero high byte changes nothing in the xor, but its multiplication still counts. The cast
// drops the upper bits where size_t is narrower than 64 bits.
TEST(VariantCharacters, HashIsFnv1aOverTheLowThenTheHighByte) {
  // FNV-1a of the bytes 0x41, 0x00.
  uint64_t expected = 14695981039346656037ull;
  expected = (expected ^ 0x41) * 1099511628211ull;
  expected = (expected ^ 0x00) * 1099511628211ull;
  EXPECT_EQ(VariantKeyHash()(u'A'), static_cast<size_t>(expected));
  // These keys hold the same two bytes in opposite order, so a hash that ignored byte order would
  // fail.
  EXPECT_NE(VariantKeyHash()(0x0100), VariantKeyHash()(0x0001));
}

}  // namespace
}  // namespace common
