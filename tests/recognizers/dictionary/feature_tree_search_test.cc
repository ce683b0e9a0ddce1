// The two-step search and its variants on tiny dictionaries whose costs are
// worked out by hand (see tiny_dictionary.h): the heap, the floors, the
// ratio bounds, the early checks and the walk from a good match.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <random>
#include <string>
#include <tuple>

#include "recognizers/dictionary/computation_cache.h"
#include "recognizers/dictionary/feature_tree.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tests/support/peak_memory.h"

namespace {

using ocr::CostHeap;
using ocr::FeatureTree;
using ocr::ResultHeap;
using ocr::SearchOutValues;

std::vector<std::pair<double, uint16_t>> ranked(const ResultHeap& heap) {
  std::vector<std::pair<double, uint16_t>> out;
  for (const auto& [cost, model] : heap.sorted()) out.emplace_back(cost, model->value.unicode);
  return out;
}

TEST(CostHeapTest, KeepsTheLowestAndRefusesATieWithTheTop) {
  CostHeap<int32_t> heap(2);
  EXPECT_EQ(heap.bound(), 1e14);
  heap.push(5.0, 0);
  heap.push(3.0, 1);
  EXPECT_EQ(heap.bound(), 5.0);
  heap.push(5.0, 2);  // equal to the top: stays out
  heap.push(4.0, 3);
  heap.push(2e14, 4);
  const auto pairs = heap.sorted();
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0], (std::pair<double, int32_t>(3.0, 1)));
  EXPECT_EQ(pairs[1], (std::pair<double, int32_t>(4.0, 3)));
  // Equal costs are ordered by element: the later position is the top.
  CostHeap<int32_t> ties(3);
  ties.push(1.0, 7);
  ties.push(1.0, 2);
  EXPECT_EQ(ties.top().second, 7);
  CostHeap<int32_t> none(0);
  none.push(1.0, 1);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.bound(), 1e14);
}

TEST(FeatureTreeTest, FreshDictionaryIsEmpty) {
  FeatureTree t;
  EXPECT_EQ(t.height_width_ratio_index, -1);
  EXPECT_EQ(t.nb_intermediate_elems, 0);
  EXPECT_EQ(t.max_dist_good_match, 0.0);
  EXPECT_FALSE(t.computation_cache || t.all_fast_elems || t.all_accurate_elems);
  EXPECT_TRUE(t.value_to_index.empty());
  EXPECT_TRUE(t.get_character_set().to_text(false, true).empty());
}

TEST(FeatureTreeTest, CostsAreRecentredAndFloored) {
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 10, .fast_coef = 3, .average = {0, 4}});
  b.tree().fast_dist_recenter_coef = 5.0;
  b.tree().accurate_dist_recenter_coef = 100.0;
  auto t = b.finish();
  const auto x = tiny::query();
  const auto codes = t->computation_cache->compress(x);
  EXPECT_EQ(t->fast_cost(0, codes), 3 + 20 - 5.0);
  t->fast_dist_recenter_coef = 50.0;
  EXPECT_EQ(t->fast_cost(0, codes), 10.0);
  const auto& a = (*t->all_accurate_elems)[0];
  EXPECT_EQ(t->accurate_cost(a, x, nullptr), 256.0 * (1 + 9) - 100.0);
  t->accurate_dist_recenter_coef = 1e6;
  EXPECT_EQ(t->accurate_cost(a, x, nullptr), 1.0);
  const int32_t one = 1;
  t->accurate_dist_recenter_coef = 0.0;
  EXPECT_EQ(t->accurate_cost(a, x, &one), 256.0);
}

TEST(FeatureTreeTest, AccurateDistanceSumsInSixtyFourBits) {
  ocr::OptimizedSingleCharacterProperties a;
  a.average = {50000, 50000};
  a.sqrt_inverse_covariance_matrix_diag = {64, 64};
  // Each term is 50000^2 = 2.5e9; a 32-bit sum would wrap to a negative
  // distance and make this the best model.
  EXPECT_EQ(a.weighted_distance({0, 0}), 2.0 * 2.5e9 * 256.0);
  ocr::OptimizedSingleCharacterProperties compact;
  compact.average_bytes = {10, 0};
  compact.sqrt_inverse_covariance_matrix_diag_bytes = {128, 128};
  compact.average = {1000, 1000};  // not used once compact vectors exist
  EXPECT_EQ(compact.weighted_distance({0, 0}), (80.0 * 80.0) * 256.0);
  // Dimensions the vectors do not all hold are not read.
  EXPECT_EQ(compact.weighted_distance({0}), (80.0 * 80.0) * 256.0);
  // A term of 2^112, then two terms of 2^62 whose sum is 2^63: past 64 bits
  // the distance is the largest one, not a wrapped one.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  const double largest = static_cast<double>(std::numeric_limits<int64_t>::max()) * 256.0;
  ocr::OptimizedSingleCharacterProperties huge;
  huge.average = {0};
  huge.sqrt_inverse_covariance_matrix_diag = {kMax};
  EXPECT_EQ(huge.weighted_distance({std::numeric_limits<int32_t>::min()}), largest);
  huge.average = {-1, -1};
  huge.sqrt_inverse_covariance_matrix_diag = {64, 64};
  EXPECT_EQ(huge.weighted_distance({kMax, 0}), static_cast<double>((int64_t{1} << 62) + 1) * 256.0);
  EXPECT_EQ(huge.weighted_distance({kMax, kMax}), largest);
}

// The compact distance, eight features at a time where the CPU can, against
// the exact formula: lengths that leave a tail, negative products
// (truncated toward zero), values at and past the range of the eight-lane
// form, and the extremes of int32.
TEST(FeatureTreeTest, CompactDistanceIsTheExactFormulaInEveryForm) {
  std::mt19937 random(3);
  const std::vector<int32_t> extremes{0, 1, -1, 63, -63, 1 << 22, -(1 << 22), (1 << 22) + 1, -(1 << 22) - 1,
                                      std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
  // Exact in 128 bits; past 64 bits the largest distance.
  auto formula = [](const ocr::OptimizedSingleCharacterProperties& a, const std::vector<int32_t>& v) {
    __int128 sum = 0;
    for (size_t i = 0; i < v.size(); ++i) {
      const __int128 t =
          ((__int128{v[i]} - 4 * a.average_bytes[i]) * a.sqrt_inverse_covariance_matrix_diag_bytes[i]) / 64;
      sum += t * t;
    }
    return static_cast<double>(static_cast<int64_t>(std::min<__int128>(sum, std::numeric_limits<int64_t>::max()))) *
           256.0;
  };
  for (size_t n : {1u, 7u, 8u, 9u, 160u, 301u}) {
    for (int round = 0; round < 10 + static_cast<int>(extremes.size()); ++round) {
      ocr::OptimizedSingleCharacterProperties a;
      std::vector<int32_t> v(n);
      for (size_t i = 0; i < n; ++i) {
        a.average_bytes.push_back(static_cast<uint8_t>(random()));
        a.sqrt_inverse_covariance_matrix_diag_bytes.push_back(static_cast<uint8_t>(random() | 1));
        v[i] = round < 5 ? static_cast<int32_t>(random() % 2048) - 1024 : static_cast<int32_t>(random() % 4096);
      }
      // One extreme among the first eight features and one in the tail.
      if (round >= 10) v.front() = v.back() = extremes[static_cast<size_t>(round - 10)];
      EXPECT_EQ(a.weighted_distance(v), formula(a, v)) << n << " features, round " << round;
    }
  }
}

TEST(FeatureTreeTest, TwoStepSearchRanksByAccurateCostAmongTheFastBest) {
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 1, .average = {5, 1}});   // fast 2, accurate 4096
  b.add({.code = 'b', .differing_groups = 2, .average = {2, 1}});   // fast 4, accurate 256
  b.add({.code = 'c', .differing_groups = 30, .average = {1, 1}});  // fast 60, accurate 1 (floored)
  b.tree().nb_intermediate_elems = 2;  // 'c' never reaches the accurate pass
  auto t = b.finish();
  ResultHeap heap(5);
  SearchOutValues out;
  t->search(tiny::query(), heap, out, nullptr, true);
  EXPECT_EQ(ranked(heap), (std::vector<std::pair<double, uint16_t>>{{256.0, 'b'}, {4096.0, 'a'}}));
  // Largest fast cost first, and no early check without a ratio feature.
  EXPECT_EQ(out.cost_pairs, (std::vector<std::pair<double, double>>{{10.0, 256.0}, {10.0, 4096.0}}));
  EXPECT_FALSE(out.good_match);
}

// Heap sizes come from the file: a huge one commits no memory up front and
// ranks as a heap that holds every model.
TEST(FeatureTreeTest, HugeIntermediateCountCommitsNoMemoryUpFront) {
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 1, .average = {5, 1}});
  b.add({.code = 'b', .differing_groups = 2, .average = {2, 1}});
  b.tree().nb_intermediate_elems = std::numeric_limits<int32_t>::max();
  auto t = b.finish();
  ResultHeap heap(std::numeric_limits<int32_t>::max());
  SearchOutValues out;
  int64_t peak = 0;
  {
    test_support::PeakMemory memory;
    t->search(tiny::query(), heap, out, nullptr, true);
    peak = memory.peak_bytes();
  }
  EXPECT_LT(peak, 1 << 20);
  EXPECT_EQ(ranked(heap), (std::vector<std::pair<double, uint16_t>>{{256.0, 'b'}, {4096.0, 'a'}}));
}

TEST(FeatureTreeTest, AccuratePassStopsAtTheResultBound) {
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 10, .average = {1, 1}});  // fast 20, accurate 1
  b.add({.code = 'b', .differing_groups = 20, .average = {2, 1}});  // fast 40, accurate 256
  b.add({.code = 'c', .differing_groups = 30, .average = {3, 1}});  // fast 60
  auto t = b.finish();
  ResultHeap heap(1);
  heap.push(30.0, nullptr);  // an earlier dictionary's candidate
  SearchOutValues out;
  t->search(tiny::query(), heap, out, nullptr, true);
  // 'c' (fast 60) and 'b' (fast 40) lie above the bound of 30; 'a' is costed.
  EXPECT_EQ(out.cost_pairs, (std::vector<std::pair<double, double>>{{20.0, 1.0}}));
  EXPECT_EQ(heap.top().first, 1.0);
}

TEST(FeatureTreeTest, RotatedModelsAndTheRatioBounds) {
  tiny::Builder b;
  b.add({.code = 'r', .rotated = true});
  b.add({.code = 'a', .min_ratio = 20.0, .max_ratio = 10.0});
  b.tree().height_width_ratio_index = 158;  // a feature no selected group reads
  auto t = b.finish();
  auto found = [&](int32_t ratio, bool rotated) {
    std::vector<int32_t> x = tiny::query();
    x[158] = ratio;
    ResultHeap heap(5);
    SearchOutValues out;
    t->search(x, heap, out, nullptr, rotated);
    std::string chars;
    for (const auto& [c, v] : ranked(heap)) chars += static_cast<char>(v);
    return chars;
  };
  // 1.2 x 10 = 12 passes, 13 does not; 0.6 x 20 > 11 does not pass.
  EXPECT_EQ(found(12, false), "a");
  EXPECT_EQ(found(13, false), "");
  EXPECT_EQ(found(11, false), "");
  EXPECT_EQ(found(12, true), "ra");  // equal costs: list order
}

TEST(FeatureTreeTest, GoodMatchWalksTheSimilarModelsAndStops) {
  tiny::Builder b;
  const int32_t a = b.add({.code = 'a', .differing_groups = 5, .average = {2, 1}});   // fast 10, accurate 256
  const int32_t s = b.add({.code = 's', .differing_groups = 50, .average = {1, 1}});  // accurate 1
  const int32_t t2 = b.add({.code = 't', .differing_groups = 50, .average = {3, 1}}); // accurate 1024
  b.add({.code = 'z', .differing_groups = 1, .average = {1, 1}});                     // never reached
  b.neighbours(a, {{7.0, t2}, {9.0, s}});
  b.neighbours(t2, {{9.0, s}});
  b.tree().height_width_ratio_index = 158;
  b.tree().fast_dist_good_match_threshold = 11.0;
  b.tree().accurate_dist_good_match_threshold = 257.0;
  b.tree().max_dist_good_match = 5000.0;
  b.tree().optimality_ratio = 1.0;
  auto t = b.finish();
  ResultHeap heap(5);
  SearchOutValues out;
  t->search(tiny::query(), heap, out, nullptr, true);
  EXPECT_TRUE(out.good_match);
  EXPECT_EQ(out.good_match_value.unicode, 'a');
  EXPECT_EQ(out.cost_pairs, (std::vector<std::pair<double, double>>{{10.0, 256.0}}));
  EXPECT_EQ(ranked(heap), (std::vector<std::pair<double, uint16_t>>{{1.0, 's'}, {256.0, 'a'}, {1024.0, 't'}}));
  // 't' improves on 5000, the walk moves to its list, where 's' improves on
  // 1024; 's' has no list of its own, which ends the walk.
  EXPECT_EQ(out.improvements, (std::vector<std::pair<double, double>>{{5000.0, 7.0}, {1024.0, 9.0}}));
  EXPECT_EQ(out.nb_examined, 2u);
  EXPECT_EQ(out.nb_examined_at_last_improvement, 1u);

  // An early accurate cost equal to the threshold is not a good match.
  t->accurate_dist_good_match_threshold = 256.0;
  ResultHeap again(5);
  SearchOutValues second;
  t->search(tiny::query(), again, second, nullptr, true);
  EXPECT_FALSE(second.good_match);
  EXPECT_EQ(again.sorted().front().second->value.unicode, 's');
}

TEST(FeatureTreeTest, AccurateOnlyDictionaries) {
  tiny::Builder b;
  b.add({.code = 'a', .average = {4, 1}});
  b.add({.code = 'b', .average = {1, 1}});
  b.tree().only_accurate_dico = true;
  auto t = b.finish();
  ResultHeap heap(5);
  SearchOutValues out;
  EXPECT_THROW(
      {
        try {
          t->search(tiny::query(), heap, out, nullptr, true);
        } catch (const char* text) {
          EXPECT_STREQ(text, "The feature dictionary you are using must only be used with the accurate search");
          throw;
        }
      },
      const char*);
  EXPECT_TRUE(heap.empty());
  t->search_accurate(tiny::query(), nullptr, heap);
  EXPECT_EQ(ranked(heap), (std::vector<std::pair<double, uint16_t>>{{1.0, 'b'}, {2304.0, 'a'}}));
  ResultHeap among(5);
  t->search_accurate_among(tiny::query(), {{'a', 0}, {'q', 0}}, nullptr, among);
  EXPECT_EQ(ranked(among), (std::vector<std::pair<double, uint16_t>>{{2304.0, 'a'}}));
  EXPECT_ANY_THROW(t->search_fast_then_accurate_among(tiny::query(), {{'a', 0}}, among, 3, nullptr));
}

TEST(FeatureTreeTest, RestrictedFastThenAccurate) {
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 3, .average = {3, 1}});
  b.add({.code = 'a', .differing_groups = 9, .average = {1, 1}});
  b.add({.code = 'b', .differing_groups = 1, .average = {2, 1}});
  b.add({.code = 'c', .differing_groups = 0, .average = {1, 1}});
  auto t = b.finish();
  ResultHeap heap(5);
  // Intermediate capacity 2 keeps the two cheapest fast costs of 'a' and 'b'.
  t->search_fast_then_accurate_among(tiny::query(), {{'a', 0}, {'b', 0}}, heap, 2, nullptr);
  EXPECT_EQ(ranked(heap), (std::vector<std::pair<double, uint16_t>>{{256.0, 'b'}, {1024.0, 'a'}}));
}

TEST(FeatureTreeTest, ExplainsTheFirstOfTheCheapestModels) {
  tiny::Builder b;
  b.add({.code = 'a', .average = {3, 1}});
  b.add({.code = 'a', .average = {2, 1}});
  b.add({.code = 'a', .average = {0, 1}});  // as cheap as the second
  auto t = b.finish();
  struct Names : common::FeatureExtractor {
    int32_t get_nb_features() const override { return tiny::kFeatures; }
    void compute_features(const common::Image&, std::vector<double>&, uint8_t*) override {}
    void init_with_ressources(SearchPathIterator, SearchPathIterator, common::RessourcesManager&) override {}
    std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>&) override { return {}; }
    void set_debug_directory(const std::u16string&) override {}
    void set_print_debug(bool) override {}
    void set_debug_name(const std::string&) override {}
    std::string get_class_name() const override { return "Names"; }
  } names;
  const std::string text = t->explain_costs({'a', 0}, tiny::query(), names, nullptr);
  EXPECT_EQ(text.rfind("value: a\n----------------------- explanations of accurate cost ---------------------\n\n", 0), 0u);
  EXPECT_NE(text.find("(1*64)^2"), std::string::npos);  // the second model: 2 - 1 at weight 64
  const std::string tail = "----------------------- explanations of fast cost ---------------------\n\n\n";
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_THROW(t->explain_costs({'q', 0}, tiny::query(), names, nullptr), std::runtime_error);
}

TEST(SimilarObjectsTest, LookupsOfModelsWithAndWithoutLists) {
  tiny::Builder b;
  const int32_t a = b.add({.code = 'a'});
  const int32_t c = b.add({.code = 'c'});
  b.neighbours(a, {});
  auto t = b.finish();
  const auto& s = t->similar_characters_differentiation;
  const auto* model_a = &(*t->all_accurate_elems)[static_cast<size_t>(a)];
  const auto* model_c = &(*t->all_accurate_elems)[static_cast<size_t>(c)];
  EXPECT_EQ(s.similar_begin(model_a), s.similar_end(model_a));
  EXPECT_THROW(s.similar_begin(model_c), std::runtime_error);
}

}  // namespace

// The full pass's fastest forms (a byte a position when every group uses at
// most 256 distinct positions, eight models at once where the CPU gathers)
// against the plain one, on random dictionaries with early checks, ratio
// bounds, rotated models and good-match walks.
TEST(FeatureTreeTest, EveryFormOfTheFullPassFindsWhatThePlainOneFinds) {
  // 512 levels and one weight: 513 valid positions a group.
  const auto cache = tiny::cache(9, 3.0);
  ASSERT_EQ(cache->table_size(), 1024);
  std::mt19937 random(11);
  auto draw = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
  // 100 models use at most 100 positions a group (byte codes); 700 use
  // more than a byte can tell apart; 701 leaves a last block of one model.
  for (int32_t nb_models : {100, 700, 701}) {
    tiny::Builder b;
    b.tree().computation_cache = cache;
    for (int32_t m = 0; m < nb_models; ++m) {
      std::vector<int32_t> average(tiny::kFeatures);
      for (int32_t& v : average) v = draw(512);
      const double low = draw(40);
      b.add({.code = static_cast<uint16_t>('A' + draw(40)),
             .rotated = draw(10) == 0,
             .fast_coef = static_cast<int16_t>(draw(2000)),
             .average = average,
             .accurate_coef = static_cast<double>(draw(100)),
             .min_ratio = low,
             .max_ratio = low + 10 + draw(60)});
    }
    auto& fast = *b.tree().all_fast_elems;
    // Past the first chunk of 23 groups the models sit near the queries'
    // level (position 768 against code 256 costs 0), so that a partial sum
    // is nearly the whole one and a sum dropped too early shows.
    for (auto& f : fast) {
      f.computation_cache = cache;
      for (int32_t k = 0; k < ocr::kNbSelectedGroups; ++k) {
        f.compressed[static_cast<size_t>(k)] = k < 23 ? 511 + draw(513) : 768 + draw(11) - 5;
      }
    }
    for (int32_t m = 0; m < nb_models; m += 3) {
      std::vector<std::pair<double, int32_t>> list;
      for (int32_t n = 0; n < 4; ++n) list.emplace_back(100.0 * (n + 1), draw(nb_models));
      b.neighbours(m, list);
    }
    b.tree().height_width_ratio_index = 158;
    b.tree().max_dist_good_match = 1e12;
    b.tree().optimality_ratio = 1.0;
    auto t = b.finish();
    for (int32_t q = 0; q < 40; ++q) {
      std::vector<int32_t> x(tiny::kFeatures);
      for (int32_t& v : x) v = draw(512);
      for (int32_t k = 23; k < ocr::kNbSelectedGroups; ++k) x[static_cast<size_t>(ocr::kGroupSelection[static_cast<size_t>(k)])] = 256;
      x[158] = draw(80);
      t->nb_intermediate_elems = q % 2 == 0 ? 8 : 60;
      t->fast_dist_recenter_coef = draw(3) * 1000.0;
      t->height_width_ratio_index = q % 4 == 3 ? -1 : 158;
      t->fast_dist_good_match_threshold = q % 3 == 0 ? 0.0 : 1e9;
      t->accurate_dist_good_match_threshold = q % 5 == 0 ? 1e12 : 0.0;
      const bool rotated = q % 2 == 1;
      auto run = [&](FeatureTree::FullPass pass) {
        t->set_full_pass(pass);
        ResultHeap heap(10);
        SearchOutValues out;
        t->search(x, heap, out, nullptr, rotated);
        std::vector<std::pair<double, const void*>> kept;
        for (const auto& [cost, model] : heap.sorted()) kept.emplace_back(cost, model);
        return std::make_tuple(kept, out.cost_pairs, out.good_match, out.good_match_value.unicode, out.improvements,
                               out.nb_examined);
      };
      const auto plain = run(FeatureTree::FullPass::kOneModelAtATime);
      EXPECT_FALSE(std::get<0>(plain).empty());
      EXPECT_EQ(run(FeatureTree::FullPass::kFastest), plain) << nb_models << " models, query " << q;
    }
  }
}
