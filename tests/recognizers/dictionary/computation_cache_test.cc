// The computation cache: table layout, code packing, the quantisation tree
// walks, and the settings refused before a table is built.
#include "recognizers/dictionary/computation_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/recognizers/tiny_dictionary.h"

namespace {

using ocr::ComputationChache;
using ocr::QuantizationTree;

// Depth 2: root cut 0, upper child cut 1, lower child cut -1, four leaves.
QuantizationTree two_level_tree() {
  QuantizationTree t;
  t.bit_depth = 2;
  t.boundaries = {{0.0, 1, 2}, {1.0, 3, 4}, {-1.0, 5, 6}, {30.0, -1, -1}, {20.0, -1, -1}, {10.0, -1, -1}, {5.0, -1, -1}};
  return t;
}

TEST(QuantizationTreeTest, EncodesAndDecodesLikeTheWorkedExample) {
  const QuantizationTree t = two_level_tree();
  EXPECT_EQ(t.encode(0.5), 2u);
  EXPECT_EQ(t.encode(1.0), 3u);
  EXPECT_EQ(t.encode(7.0), 3u);
  EXPECT_EQ(t.encode(-0.5), 1u);
  EXPECT_EQ(t.encode(-3.0), 0u);
  EXPECT_EQ(t.encode(std::nan("")), 3u);
  EXPECT_EQ(t.decode(2), 20.0);  // the upper child's lower leaf
  EXPECT_EQ(t.decode(0), 5.0);
  QuantizationTree flat;
  flat.boundaries = {{4.5, -1, -1}};
  EXPECT_EQ(flat.encode(100.0), 0u);
  EXPECT_EQ(flat.decode(7), 4.5);
}

TEST(QuantizationTreeTest, RefusesTreesTheWalksWouldLeave) {
  EXPECT_NO_THROW(two_level_tree().check_walkable());
  QuantizationTree missing = two_level_tree();
  missing.boundaries[1].lower = -1;
  EXPECT_ANY_THROW(missing.check_walkable());
  QuantizationTree deep = two_level_tree();
  deep.bit_depth = 9;
  EXPECT_ANY_THROW(deep.check_walkable());
  QuantizationTree outside = two_level_tree();
  outside.boundaries[2].upper = 70;
  EXPECT_ANY_THROW(outside.check_walkable());
  EXPECT_ANY_THROW(QuantizationTree().check_walkable());
}

TEST(ComputationCacheTest, TinyTableAndName) {
  const auto cache = tiny::cache();
  EXPECT_EQ(cache->data, (std::vector<int32_t>{6, 2, 0, 0}));
  EXPECT_EQ(cache->get_class_name(), "ComputationCache");
  EXPECT_EQ(cache->get_pointer_at(3), cache->data.data() + 3);
  EXPECT_EQ(cache->get_pointer_at(4), nullptr);
  EXPECT_EQ(cache->get_pointer_at(-1), nullptr);
  EXPECT_EQ(cache->get_index_of(cache->data.data() + 2), 2);
  EXPECT_TRUE(cache->is_valid_model_position(1));  // the largest code is 1
  EXPECT_FALSE(cache->is_valid_model_position(0));
  EXPECT_TRUE(cache->sums_are_monotone());
}

TEST(ComputationCacheTest, OneDimensionBlocksCompareALevelWithItselfAtZero) {
  // 2 bits a value (L = 4), 1 bit a weight: two blocks of 8 entries.
  auto cache = tiny::cache();
  cache->data.clear();
  cache->nb_bits_per_dim = 2;
  cache->max_average = 4.0;
  cache->sqrt_inv_cov_bit_depth_ = 1;
  cache->sqrt_inv_cov_discretiser.bit_depth = 1;
  cache->sqrt_inv_cov_discretiser.boundaries = {{0.0, 1, 2}, {10.0, -1, -1}, {3.0, -1, -1}};
  cache->build_cache();
  ASSERT_EQ(cache->data.size(), 16u);
  EXPECT_EQ(cache->data[4], 0);
  EXPECT_EQ(cache->data[8 + 4], 0);
  // Block 0 is weight decode(0) = 3: entry 0 is trunc(0.01 x ((0 - 4.5) x 3)^2).
  EXPECT_EQ(cache->data[0], 1);
  EXPECT_EQ(cache->data[8], 20);  // weight 10: 0.01 x 45^2 = 20.25
}

TEST(ComputationCacheTest, PairTableHasSquareBlocks) {
  auto cache = tiny::cache();
  cache->data.clear();
  cache->nb_dim_per_group = 2;
  cache->end_dim = 320;
  cache->build_cache();
  EXPECT_EQ(cache->data.size(), 16u);  // S^2 (2L)^2 with L = 2, S = 1
  EXPECT_EQ(cache->data[2 * 4 + 2], 0);  // both levels at the centre
}

TEST(ComputationCacheTest, RefusesExponentsAndAbsurdSettings) {
  auto settings_error = [](auto change) -> std::string {
    auto cache = tiny::cache();
    cache->data.clear();
    change(*cache);
    try {
      cache->build_cache();
    } catch (const char* text) {
      return text;
    } catch (const std::string& text) {
      return text;
    }
    return "built";
  };
  const std::string exponent =
      "This function can manage exponents untill 62 included only. A negative exponent is forbidden.";
  EXPECT_EQ(settings_error([](ComputationChache& c) { c.sqrt_inv_cov_bit_depth_ = 63; }), exponent);
  EXPECT_EQ(settings_error([](ComputationChache& c) { c.sqrt_inv_cov_bit_depth_ = -1; }), exponent);
  EXPECT_EQ(settings_error([](ComputationChache& c) { c.nb_bits_per_dim = 63; }), exponent);
  EXPECT_NE(settings_error([](ComputationChache& c) { c.nb_bits_per_dim = 40; }).find("absurd table"), std::string::npos);
  EXPECT_NE(settings_error([](ComputationChache& c) { c.nb_bits_per_dim = 24; }).find("absurd table"), std::string::npos);
  // A pair table of 2^30 weights squared times a side of 4: 2^64 entries,
  // which a product in 64 bits counts as none.
  EXPECT_NE(settings_error([](ComputationChache& c) {
              c.nb_dim_per_group = 2;
              c.end_dim = 320;
              c.sqrt_inv_cov_bit_depth_ = 30;
            }).find("absurd table"),
            std::string::npos);
  EXPECT_NE(settings_error([](ComputationChache& c) { c.end_dim = 159; }).find("fewer than the 160"), std::string::npos);
  EXPECT_NE(settings_error([](ComputationChache& c) { c.nb_dim_per_group = 0; }).find("fewer than the 160"),
            std::string::npos);
  EXPECT_EQ(settings_error([](ComputationChache& c) { c.sqrt_inv_cov_discretiser.bit_depth = 2; }),
            "quantization tree node without both children");
  EXPECT_EQ(settings_error([](ComputationChache&) {}), "built");
}

TEST(CompressorTest, LevelsClampAndSelectGroups) {
  auto cache = tiny::cache();
  std::vector<int32_t> x(160, 0);
  x[0] = 5;    // above the range: the top level
  x[1] = -3;   // below: level 0
  x[70] = 1;   // not selected
  x[71] = 1;   // selection slot 70
  x[159] = 2;  // the last slot
  const std::vector<int32_t> codes = cache->compress(x);
  ASSERT_EQ(codes.size(), 115u);
  EXPECT_EQ(codes[0], 1);
  EXPECT_EQ(codes[1], 0);
  EXPECT_EQ(codes[70], 1);
  EXPECT_EQ(codes[114], 1);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 1), 3);
  cache->max_average = cache->min_average;
  EXPECT_EQ(cache->compress(x), std::vector<int32_t>(115, 0));
  EXPECT_ANY_THROW(cache->compress(std::vector<int32_t>(100, 0)));
}

TEST(CompressorTest, PairGroupsPadAnOddRangeAndPack) {
  auto cache = tiny::cache();
  cache->nb_dim_per_group = 2;
  cache->end_dim = 321;  // odd: one zero code is appended
  EXPECT_EQ(cache->packed_group_count(), 161);
  std::vector<int32_t> x(321, 0);
  x[0] = 1;  // high half of group 0
  x[3] = 1;  // low half of group 1
  const std::vector<int32_t> codes = cache->compress(x);
  EXPECT_EQ(codes[0], 1 << 2);
  EXPECT_EQ(codes[1], 1);
  EXPECT_EQ(cache->largest_group_code(), (1 << 2) | 1);
}

}  // namespace
