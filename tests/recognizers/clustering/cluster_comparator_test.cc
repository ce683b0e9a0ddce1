// The comparator's codes and costs: quantizing at the edges of the coded
// range, the packed layout, the four costs on the tiny dictionary (worked
// out by hand), refusals instead of reads out of range, the map key hash and
// the explanation text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "features/feature_extractor.h"
#include "recognizers/clustering/cluster_comparator.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"

namespace {

using Corrections = std::vector<std::pair<int32_t, int32_t>>;

// Gives 16 dimensions the same minimum and fills in no cost tables, so the result serves
// discretize and encode but not the table costs. Sixteen minima leave room for the nine-value case
// below, since encode throws when it gets more values than there are minima.
ocr::ClusterComparator plain(int32_t bits, int32_t bucket, int32_t minimum = 0, double factor = 1.0,
                             double inverse = 1.0) {
  ocr::ClusterComparator c;
  c.max_nb_bits_per_dim = bits;
  c.bucket_size = bucket;
  c.discretization_factor = factor;
  c.inv_discretization_actor = inverse;
  c.min_values.assign(16, minimum);
  c.max_values.assign(16, 100);
  return c;
}

// With 3 bits the codes run from 0 to 7. A value below the range gets code 0 and the truncated
// offset less one as its correction: 8 - 10 = -2 gives -3. One above gets code 7 and the excess
// over 8, times the inverse factor: 26 - 10 = 16, 16 - 8 = 8, 8 x 0.5 = 4.
TEST(ClusterComparatorTest, QuantizesAtTheEdgesOfTheCodedRange) {
  struct Case {
    const char* what;
    uint32_t value;
    int32_t minimum;
    double factor, inverse;
    uint32_t code;
    Corrections corrections;
  };
  // An offset of exactly 8 must still leave a correction, even though its amount is 0. Without the
  // entry it would look the same as an offset of 7, which has the same code.
  const Case cases[] = {
      {"at the minimum", 10, 10, 1.0, 1.0, 0, {}},
      {"inside", 15, 10, 1.0, 1.0, 5, {}},
      {"half a step below, truncated toward zero", 9, 10, 0.5, 1.0, 0, {{0, -1}}},
      {"two below", 8, 10, 1.0, 1.0, 0, {{0, -3}}},
      {"exactly 2^b", 18, 10, 1.0, 1.0, 7, {{0, 0}}},
      {"three above the top", 21, 10, 1.0, 1.0, 7, {{0, 3}}},
      {"excess scaled back", 26, 10, 1.0, 0.5, 7, {{0, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ocr::ClusterComparator comparator = plain(3, 16, c.minimum, c.factor, c.inverse);
    Corrections corrections;
    std::vector<uint32_t> codes;
    comparator.discretize({c.value}, corrections, codes);
    EXPECT_EQ(codes, std::vector<uint32_t>{c.code});
    EXPECT_EQ(corrections, c.corrections);
  }
}

// Each field is one bit wider than the code, so 3 bits take 4 and a 16-bit word holds four: 1, 2,
// 3, 4 pack to 0x1234. A partly filled last word is not shifted up, so the ninth value 5 stays in
// the low bits as 0x5.
TEST(ClusterComparatorTest, PacksFieldsFirstDimensionHighestAndClosesWordsThatCannotHoldAField) {
  struct Case {
    const char* what;
    int32_t bits, bucket;
    std::vector<uint32_t> values;
    std::vector<uint32_t> words;
  };
  const Case cases[] = {
      {"four fields a 16-bit word, nine dimensions in three words", 3, 16, {1, 2, 3, 4, 5, 6, 7, 0, 5},
       {0x1234, 0x5670, 0x5}},
      {"two fields in 10 bits, two bits left empty", 3, 10, {1, 2, 3}, {0x12, 0x3}},
      {"a full last word is still appended once", 3, 16, {1, 2, 3, 4}, {0x1234}},
      {"no dimension: one empty word", 3, 16, {}, {0}},
      {"no bits: every field empty", 0, 16, {4, 5}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ocr::DiscretizedFeatures code;
    plain(c.bits, c.bucket).encode(c.values, code);
    EXPECT_EQ(code.cache, c.words);
    // The raw values travel with the packed words because the exact distance is computed from
    // them, not from the codes.
    EXPECT_EQ(code.data, c.values);
  }
}

// The tables are indexed by the reference word minus the query word. The ten words hold one
// dimension each, so every word difference is the difference of a single code.
TEST(ClusterComparatorTest, CostsOfTheTinyDictionaryAreTheHandWorkedOnes) {
  const auto t = tiny_clustered::dictionary();
  const ocr::ClusterComparator& c = t->clusterComparator;
  ocr::DiscretizedFeatures query;
  c.encode(tiny_clustered::query(), query);
  ASSERT_EQ(query.cache.size(), 10u);
  EXPECT_TRUE(query.corrections.empty());
  const ocr::ClusterAverage& a = t->all_clusters[0].average;  // +1 on four dimensions
  EXPECT_EQ(c.discretized_cost(a, query), 40);
  EXPECT_EQ(c.min_discretized_cost(a, query), 0);   // 4 x (1 - 1)^2 + 6 x 0
  EXPECT_EQ(c.max_discretized_cost(a, query), 22);  // 4 x (1 + 1)^2 + 6 x 1
  EXPECT_EQ(c.squared_distance(a, query), 4);
  // Here the difference is negative, which no index can express, so the table costs return
  // nullopt. The exact distance needs no table and still answers 1.
  const ocr::ClusterAverage& d = t->all_clusters[3].average;  // below the query: no table entry
  EXPECT_EQ(c.discretized_cost(d, query), std::nullopt);
  EXPECT_EQ(c.min_discretized_cost(d, query), std::nullopt);
  EXPECT_EQ(c.squared_distance(d, query), 1);
}

// An input outside the coded range has lost part of its distance in the codes, and the correction
// puts it back into both bounds. The other nine input values sit on the minimum, so dimension 0
// alone carries a correction.
TEST(ClusterComparatorTest, CorrectionsAddTheirEdgeTermsToTheBounds) {
  // Minima 2: an input value of 0 lies two below the range, correction -3.
  ocr::ClusterComparator c = tiny_clustered::comparator();
  // The minima have to be changed before either vector is encoded, since codes are offsets from
  // them.
  c.min_values.assign(tiny_clustered::kDims, 2);
  std::vector<uint32_t> input(tiny_clustered::kDims, 2);
  input[0] = 0;
  std::vector<uint32_t> reference(tiny_clustered::kDims, 2);
  // One above the minimum gives code 1 and no correction, so only the input side contributes a
  // correction term.
  reference[0] = 3;
  ocr::DiscretizedFeatures in, ref;
  c.encode(input, in);
  c.encode(reference, ref);
  ASSERT_EQ(in.corrections, (Corrections{{0, -3}}));
  const ocr::ClusterAverage r{ref.cache, ref.data};
  // e = 0 - 3 + 2 = -1. Lower: u = -4, (u + 2e) u = 24; word 0 differs by
  // 1 (cache_min 0), the others by 0. Upper: u = -3, 1 + (u + 2e) u = 16;
  // cache_max[1] = 4 and nine times cache_max[0] = 1.
  EXPECT_EQ(c.min_discretized_cost(r, in), 24);
  EXPECT_EQ(c.max_discretized_cost(r, in), 16 + 4 + 9);
}

// All these costs return nullopt for operands that don't fit, while encode throws a std::string.
// Callers need to handle both.
TEST(ClusterComparatorTest, RefusesWhatItCannotReadInsteadOfReadingIt) {
  const ocr::ClusterComparator c = tiny_clustered::comparator();
  ocr::DiscretizedFeatures short_query;
  c.encode(std::vector<uint32_t>(9, 2), short_query);
  ocr::DiscretizedFeatures query;
  c.encode(std::vector<uint32_t>(10, 2), query);
  // One field a word means nine values make nine words, one short of the ten that discretized_cost
  // needs on either side.
  const ocr::ClusterAverage nine{short_query.cache, short_query.data};
  const ocr::ClusterAverage ten{query.cache, query.data};
  EXPECT_EQ(c.discretized_cost(nine, query), std::nullopt) << "a reference of nine words";
  EXPECT_EQ(c.discretized_cost(ten, short_query), std::nullopt) << "a query of nine words";
  EXPECT_EQ(c.min_discretized_cost(nine, query), std::nullopt) << "fewer reference words than the query's";
  ocr::ClusterAverage above = ten;
  // The change is in the last word, so the index check has to cover all ten words and not just the
  // first ones.
  above.cache[9] = 2 + 8;  // a difference of 8: one past the table
  EXPECT_EQ(c.discretized_cost(above, query), std::nullopt);
  EXPECT_EQ(c.max_discretized_cost(above, query), std::nullopt);
  // The exact distance runs over the common length.
  EXPECT_EQ(c.squared_distance({5, 5, 5}, {2, 1}), 9 + 16);
  // Only the first pair counts: (1 - 4)^2 = 9. The two extra values on the right add nothing.
  EXPECT_EQ(c.squared_distance({1}, {4, 9, 9}), 9);
  EXPECT_THROW(c.encode(std::vector<uint32_t>(11, 2), query), std::string) << "more values than minima";
}

// A default comparator is enough because the exact distance uses no setting. A 64-bit sum would
// give 8590065665 here instead of 131073.
TEST(ClusterComparatorTest, ExactDistanceWrapsIn32Bits) {
  const ocr::ClusterComparator c;
  // (2^16)^2 = 2^32 wraps to 0; (2^16 + 1)^2 wraps to 2^17 + 1.
  EXPECT_EQ(c.squared_distance({65536, 65537}, {0, 0}), 131073);
}

// Values enter the hash modulo 32, so {33} and {1} both hash to 2. The map therefore depends on
// equal_bits to tell such keys apart, and that compares order and length as well as values.
TEST(BitsKeyTest, HashAndEquality) {
  EXPECT_EQ(ocr::hash_bits({}), 0u);
  EXPECT_EQ(ocr::hash_bits({{33}}), 2u);
  EXPECT_EQ(ocr::hash_bits({{1, 2}}), 20u);  // (0 + 1) << 1 = 2, (4 + 1) << 2 = 20
  EXPECT_EQ(ocr::hash_bits({{-1}}), 1u << 31);  // -1 as unsigned, mod 32 = 31
  EXPECT_TRUE(ocr::equal_bits({{1, 2}}, {{1, 2}}));
  EXPECT_FALSE(ocr::equal_bits({{1, 2}}, {{2, 1}}));
  EXPECT_FALSE(ocr::equal_bits({{1}}, {{1, 0}}));
  ocr::BitsMap map;
  map[{{1, 2}}] = 3;
  map[{{1, 2}}] = 4;
  EXPECT_EQ(map.size(), 1u);
  EXPECT_EQ(map.at({{1, 2}}), 4);
}

TEST(ClusterExplanationTest, TableThenSummaryOfAllFourCosts) {
  const auto t = tiny_clustered::dictionary();
  const ocr::ClusterComparator& c = t->clusterComparator;
  ocr::DiscretizedFeatures query;
  c.encode(tiny_clustered::query(), query);
  // The first cluster is the reference and the query the input. In the row for index 0 checked
  // below, 3 is expected against 2, a distance of 1 that contributes 1 to the total.
  const std::string text = c.explain(t->all_clusters[0].average, query);
  EXPECT_EQ(text.rfind(" | index expected actual actual discretized ref discretized distance "
                       "contribution (distance^2) min discretized distance min contribution "
                       "max discretized distance max contribution\n",
                       0),
            0u);
  EXPECT_NE(text.find(" | 0     3        2      2                  3               1        1                         0 "), std::string::npos)
      << text;
  const auto g = [](double v) { return common::feature_value_text(v); };
  // No correction: the table, an empty line, then the summary.
  const std::string summary = "\n\ntotal = 4\ntotalMin = 0\ntotalMax = " + g(4 * 4.0 + 6 * 1.0) +
                              "\ndistance = 2\nmin discretized distance = 0\ndiscretized distance = " +
                              g(std::sqrt(40.0)) + "\nmax discretized distance = " + g(std::sqrt(22.0));
  // Stops the test before the subtraction below can wrap around on a text shorter than the
  // summary.
  ASSERT_GE(text.size(), summary.size());
  EXPECT_EQ(text.substr(text.size() - summary.size()), summary);
}

TEST(ClusterExplanationTest, CorrectionsOfTheInputAreListedAndOfTheReferenceRefused) {
  ocr::ClusterComparator c = tiny_clustered::comparator();
  c.min_values.assign(tiny_clustered::kDims, 2);
  std::vector<uint32_t> input(tiny_clustered::kDims, 2);
  input[0] = 0;
  ocr::DiscretizedFeatures in, ref;
  c.encode(input, in);
  // Every reference code is 1, so each word differs by 1 from the input's code 0.
  c.encode(std::vector<uint32_t>(tiny_clustered::kDims, 3), ref);
  const std::string text = c.explain({ref.cache, ref.data}, in);
  // X = (c + 2 (trunc(2^3 x 1) - 3)) c = (-3 + 10) x -3 = -21.
  EXPECT_NE(text.find("\ncorrection: index = 0 , value = -3correction = -21\n\ntotal = "), std::string::npos)
      << text;
  // The correction term enters the bounds: 24 below (see above), and word
  // differences of 1 everywhere add cache_min[1] = 0.
  EXPECT_NE(text.find("\nmin discretized distance = " + common::feature_value_text(std::sqrt(24.0)) + "\n"),
            std::string::npos);
  // The packed words stay as they were and only the raw value changes. The refusal therefore comes
  // from the values themselves: 40 - 2 = 38 is far above the top code 7.
  std::vector<uint32_t> far(tiny_clustered::kDims, 3);
  far[4] = 40;  // beyond the coded range
  // The problem is returned as the whole text and nothing is thrown, so a caller sees it only by
  // reading the result.
  EXPECT_EQ(c.explain({ref.cache, far}, in), "problem: corrections needed in ref vector");
}

}  // namespace
