// The first-pass searches of the clustered dictionary on the tiny
// dictionary (rankings worked out by hand), the bounded candidate
// collector, and the character lookups.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"

namespace {

using Ranking = std::vector<std::pair<double, char16_t>>;

// Reduces each entry to its cost and the cluster's first character. Every ranked cluster needs at
// least one character, because front() on an empty list is undefined.
Ranking ranking(const std::vector<ocr::ClusterCost>& ranked) {
  Ranking out;
  for (const auto& [cost, cluster] : ranked) out.emplace_back(cost, static_cast<char16_t>(cluster->values.front().unicode));
  return out;
}

// The cost limit of 1e9 is far above all costs in these tests, so nothing is dropped for its cost.
// A negative count examines every cluster.
Ranking fast(const ocr::FeatureTreeWithClustering& t, int32_t count, bool rotated = true) {
  ocr::ClusterCandidates candidates(1e9);
  t.find_clusters_fast(tiny_clustered::query(), candidates, count, rotated);
  std::vector<ocr::ClusterCost> ranked;
  candidates.collect(ranked);
  return ranking(ranked);
}

// The cluster d has no table entry, so its exact distance 1 stands in for the estimate and is
// ranked among the estimates of the others.
TEST(ClusteredSearchTest, FastPassRanksByTheEstimateAndCostsClustersOutsideTheTableExactly) {
  const auto t = tiny_clustered::dictionary();
  EXPECT_EQ(fast(*t, -1), (Ranking{{1, 'd'}, {20, 'b'}, {30, 'c'}, {40, 'a'}}));
  EXPECT_EQ(fast(*t, -1, false), (Ranking{{1, 'd'}, {20, 'b'}, {40, 'a'}})) << "c holds only rotated characters";
}

// The count limits how many clusters are examined, not how many are returned. With 2, only a and b
// are seen, and d is absent although it would rank first. A count beyond the dictionary's size
// examines all four.
TEST(ClusteredSearchTest, FastPassExaminesTheLeadingClustersOnly) {
  const auto t = tiny_clustered::dictionary();
  EXPECT_TRUE(fast(*t, 0).empty());
  EXPECT_EQ(fast(*t, 2), (Ranking{{20, 'b'}, {40, 'a'}}));
  EXPECT_EQ(fast(*t, 4).size(), 4u);
  EXPECT_EQ(fast(*t, 1000).size(), 4u);
}

// On exact distances a and b tie at 4, although the estimate puts b ahead with 20 against 40.
TEST(ClusteredSearchTest, AccuratePassRanksByTheExactDistanceEqualCostsInDictionaryOrder) {
  const auto t = tiny_clustered::dictionary();
  ocr::ClusterCandidates candidates(1e9);
  t->find_clusters_accurate(tiny_clustered::query(), candidates, true);
  std::vector<ocr::ClusterCost> ranked;
  candidates.collect(ranked);
  EXPECT_EQ(ranking(ranked), (Ranking{{1, 'd'}, {4, 'a'}, {4, 'b'}, {9, 'c'}}));
}

TEST(ClusteredSearchTest, MixedClusterStaysWithoutRotatedCharacters) {
  auto t = tiny_clustered::dictionary();
  t->all_clusters[2].values.push_back({'e', 0});
  // The search relies on the stored flag, so it has to be refreshed after each change to the
  // characters.
  t->all_clusters[2].update_all_rotated();
  EXPECT_EQ(fast(*t, -1, false).size(), 4u);
  t->all_clusters[0].values.clear();
  t->all_clusters[0].update_all_rotated();
  // The emptied cluster is filtered out before ranking() could ask for its first character.
  EXPECT_EQ(fast(*t, -1, false).size(), 3u) << "a cluster without characters counts as all rotated";
}

// The collector on made-up costs.
class CollectorTest : public testing::Test {
 protected:
  // Serves only to supply distinct addresses, with the index as the dictionary position. It is
  // never resized, so the pointers given to the collector stay valid.
  std::vector<ocr::Cluster> pool_ = std::vector<ocr::Cluster>(200);
  std::vector<double> costs(const ocr::ClusterCandidates& c) const {
    std::vector<ocr::ClusterCost> out;
    c.collect(out);
    std::vector<double> values;
    for (const auto& entry : out) values.push_back(entry.first);
    return values;
  }
};

// The largest cost is 3450, which still counts as a good match. All 70 are kept although the
// default wanted count is 60, and offering them from the largest down shows that collect sorts.
TEST_F(CollectorTest, EveryGoodMatchIsKeptBeyondTheWantedCount) {
  ocr::ClusterCandidates c(1e9);
  for (int i = 69; i >= 0; --i) c.offer(50.0 * i, &pool_[static_cast<size_t>(i)]);
  const std::vector<double> got = costs(c);
  ASSERT_EQ(got.size(), 70u);
  EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
}

TEST_F(CollectorTest, TenGoodMatchesAndTheFiftyBestOthers) {
  ocr::ClusterCandidates c(1e9);
  // 37 and 100 share no factor, so the costs 5000 to 104000 each occur once, in mixed order. The
  // ten good matches leave 50 places, filled up to 5000 + 49 x 1000 = 54000.
  for (int i = 0; i < 100; ++i) c.offer(5000.0 + 1000.0 * ((i * 37) % 100), &pool_[static_cast<size_t>(i)]);
  for (int i = 0; i < 10; ++i) c.offer(10.0 * i, &pool_[static_cast<size_t>(100 + i)]);
  const std::vector<double> got = costs(c);
  ASSERT_EQ(got.size(), 60u);
  EXPECT_EQ(got[9], 90.0);
  EXPECT_EQ(got[10], 5000.0);
  EXPECT_EQ(got[59], 5000.0 + 1000.0 * 49);
}

TEST_F(CollectorTest, BoundsAndTies) {
  ocr::ClusterCandidates c(6000.0, 2);
  c.offer(6000.0, &pool_[0]);  // equal to max_cost: dropped
  c.offer(4000.0, &pool_[1]);  // not a good match: an other
  c.offer(5000.0, &pool_[2]);
  c.offer(5000.0, &pool_[3]);  // equal to the largest of a full heap: dropped
  std::vector<ocr::ClusterCost> out;
  // Collecting takes nothing out of the collector: further offers and a second collect follow
  // below.
  c.collect(out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (ocr::ClusterCost{4000.0, &pool_[1]}));
  EXPECT_EQ(out[1], (ocr::ClusterCost{5000.0, &pool_[2]}));
  EXPECT_TRUE(c.good_matches().empty());
  c.offer(1.0, &pool_[4]);  // a good match takes one place from the others
  EXPECT_EQ(c.remaining_capacity(), 1);
  EXPECT_EQ(c.others().size(), 1u);
  // The vector still holds the earlier result, which is replaced and not appended to.
  c.collect(out);
  EXPECT_EQ(out, (std::vector<ocr::ClusterCost>{{1.0, &pool_[4]}, {4000.0, &pool_[1]}}));
}

// Ties are checked among the good matches and among the others, each offered with the higher
// position first.
TEST_F(CollectorTest, EqualCostsComeOutInDictionaryOrder) {
  ocr::ClusterCandidates c(1e9);
  c.offer(7.0, &pool_[5]);
  c.offer(7.0, &pool_[2]);
  c.offer(9000.0, &pool_[9]);
  c.offer(9000.0, &pool_[1]);
  std::vector<ocr::ClusterCost> out;
  c.collect(out);
  EXPECT_EQ(out, (std::vector<ocr::ClusterCost>{{7.0, &pool_[2]}, {7.0, &pool_[5]}, {9000.0, &pool_[1]},
                                                {9000.0, &pool_[9]}}));
}

TEST(ClusteredLookupTest, CorrespondingClusterCharacterSetAndValues) {
  auto t = tiny_clustered::dictionary();
  // Puts b into a second cluster, so the lookup has to settle on the earlier one.
  t->all_clusters[3].values.push_back({'b', 0});
  EXPECT_EQ(&t->find_corresponding_cluster({'b', 0}), &t->all_clusters[1]) << "the first of two clusters";
  EXPECT_EQ(&t->find_corresponding_cluster({'c', 1}), &t->all_clusters[2]);
  // Rotation is part of a character's identity: c exists only in rotated form. The lookup reports
  // a failure by throwing a std::string, not a std::exception.
  try {
    t->find_corresponding_cluster({'c', 0});
    ADD_FAILURE() << "no cluster holds an unrotated c";
  } catch (const std::string& e) {
    EXPECT_EQ(e, "find_corresponding_cluster : cluster not found, value = c");
  }
  try {
    // The explanation starts with the same lookup and so fails with the same message. A rotated
    // character is shown inside rotated(), here as the UTF-8 bytes of U+AC00.
    t->explain_accurate_cost({0xAC00, 1}, tiny_clustered::query());
    ADD_FAILURE();
  } catch (const std::string& e) {
    EXPECT_EQ(e, "find_corresponding_cluster : cluster not found, value = rotated(\xEA\xB0\x80)");
  }
  const CharacterSet set = t->get_character_set();
  EXPECT_FALSE(set.all_characters());
  for (const common::ExtendedUnicode c : {common::ExtendedUnicode{'a', 0}, {'b', 0}, {'c', 1}, {'d', 0}}) {
    EXPECT_TRUE(set.test(c));
  }
  EXPECT_FALSE(set.test({'c', 0}));
  std::ostringstream out;
  ocr::print_cluster_values(out, t->all_clusters[3]);
  EXPECT_EQ(out.str(), "values =  d b\n");
  // A heading and a closing newline are put around the comparator's text, which itself ends
  // without a newline.
  const std::string text = t->explain_accurate_cost({'a', 0}, tiny_clustered::query());
  EXPECT_EQ(text.rfind("value: a\n----------------------- explanations of accurate cost ---------------------\n\n | index", 0),
            0u);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
