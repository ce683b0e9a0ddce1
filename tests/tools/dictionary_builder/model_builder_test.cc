// The builder's models and dictionary: k-means splits what is spread and
// keeps what is not, the assembled dictionary reads back through the
// library's loader and finds each model's character, the weights and fast
// positions stay in range, and every model has a similar list, ascending;
// the refinement of the means reads unseen samples better, the same on any
// number of threads, and leaves characters of one glyph alone.
#include <gtest/gtest.h>

#include <random>

#include "tests/test_out_dir.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/model_builder.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace dictionary_builder {
namespace {

constexpr int32_t kDims = 301;

// n samples around a centre (every feature c + k * step), spread by noise.
std::vector<Features> blob(int32_t centre, int32_t step, int32_t n, double noise, uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> g(0.0, noise);
  std::vector<Features> out;
  for (int32_t i = 0; i < n; ++i) {
    Features x(kDims);
    for (int32_t d = 0; d < kDims; ++d) {
      x[static_cast<size_t>(d)] = std::clamp(static_cast<int32_t>(centre + (d % 7) * step + g(random)), 0, 1020);
    }
    out.push_back(std::move(x));
  }
  return out;
}

TEST(ClusterSamples, SplitsTwoStylesAndKeepsOne) {
  std::mt19937 random(3);
  const common::ExtendedUnicode a{0x4E00, 0};
  std::vector<Features> one = blob(200, 10, 40, 8.0, 1);
  EXPECT_EQ(cluster_samples(a, one, ClusterOptions{}, random).size(), 1u);
  std::vector<Features> two = blob(150, 10, 30, 8.0, 2);
  for (Features& x : blob(500, -20, 30, 8.0, 3)) two.push_back(std::move(x));
  const auto models = cluster_samples(a, two, ClusterOptions{}, random);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].nb_samples + models[1].nb_samples, 60);
  EXPECT_EQ(models[0].nb_samples, 30);
  // Too few samples for two clusters of min_cluster each: one model.
  std::vector<Features> few(two.begin(), two.begin() + 5);
  few.insert(few.end(), two.end() - 5, two.end());
  EXPECT_EQ(cluster_samples(a, few, ClusterOptions{}, random).size(), 1u);
}

class AssembledDictionary : public testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 random(5);
    for (int32_t c = 0; c < 12; ++c) {
      const common::ExtendedUnicode value{static_cast<uint16_t>(0x4E00 + c), static_cast<uint8_t>(c == 11)};
      auto models = cluster_samples(value, blob(100 + 60 * c, (c % 3) * 9 - 9, 30, 12.0, 10 + c), {}, random);
      for (auto& m : models) models_.push_back(std::move(m));
    }
    tree_ = assemble_dictionary(models_, WeightOptions{}, kDims);
    apply_search_settings(*tree_, SearchSettings{});
    fill_similar_models(*tree_, 4, 2);
  }
  std::vector<ClusterModel> models_;
  std::unique_ptr<ocr::FeatureTree> tree_;
};

TEST_F(AssembledDictionary, ReadsBackAndFindsEveryModel) {
  const auto path = test_support::test_out_dir("dictionary_builder") / "dictionary.bin";
  dictionary_writer::save(path, dictionary_writer::feature_tree_bytes(*tree_, dictionary_writer::Form::kBinary));
  ocr::FeatureTree loaded;
  loaded.load(path);
  ASSERT_EQ(loaded.all_accurate_elems->size(), models_.size());
  for (const ClusterModel& m : models_) {
    Features x;
    for (double v : m.mean) x.push_back(static_cast<int32_t>(v));
    for (const ocr::FeatureTree* tree : {static_cast<const ocr::FeatureTree*>(tree_.get()), static_cast<const ocr::FeatureTree*>(&loaded)}) {
      ocr::ResultHeap heap(3);
      ocr::SearchOutValues out;
      tree->search(x, heap, out, nullptr, true);
      ASSERT_FALSE(heap.empty());
      EXPECT_EQ(heap.sorted().front().second->value, m.value) << m.value.unicode;
    }
  }
}

TEST_F(AssembledDictionary, WeightsPositionsAndCoefficientsInRange) {
  const auto& cache = *tree_->computation_cache;
  EXPECT_EQ(cache.nb_dim_per_group, 1);
  double smallest_coef = 1e300;
  for (size_t i = 0; i < tree_->all_accurate_elems->size(); ++i) {
    const auto& a = (*tree_->all_accurate_elems)[i];
    ASSERT_EQ(a.sqrt_inverse_covariance_matrix_diag_bytes.size(), static_cast<size_t>(kDims));
    for (uint8_t w : a.sqrt_inverse_covariance_matrix_diag_bytes) EXPECT_GE(w, 1);
    EXPECT_GT(a.averageDistanceFromSamplesToDicoElement_, 0.0);
    EXPECT_LE(a.min_width_height_ratio, a.max_width_height_ratio);
    smallest_coef = std::min(smallest_coef, a.normal_distribution_coef);
    for (int32_t p : (*tree_->all_fast_elems)[i].compressed) EXPECT_TRUE(cache.is_valid_model_position(p));
  }
  EXPECT_DOUBLE_EQ(smallest_coef, 0.0);
  // The largest table term keeps 115 of them inside 32 bits.
  const int32_t largest = *std::max_element(cache.data.begin(), cache.data.end());
  EXPECT_LT(static_cast<int64_t>(largest) * 115, int64_t{1} << 31);
}

TEST_F(AssembledDictionary, EveryModelHasAnAscendingSimilarList) {
  const auto& similar = tree_->similar_characters_differentiation;
  for (const auto& m : *tree_->all_accurate_elems) {
    const auto& list = ocr::get(similar.data, &m);
    EXPECT_EQ(list.size(), 4u);
    for (size_t i = 1; i < list.size(); ++i) EXPECT_LE(list[i - 1].first, list[i].first);
    for (const auto& [d, other] : list) EXPECT_NE(other, &m);
  }
}

TEST_F(AssembledDictionary, ASubsetCostsItsModelsAsTheWholeDictionaryDoes) {
  // The even characters and the rotated one, kept out of order of the list.
  const auto keep = [](const common::ExtendedUnicode& c) { return c.unicode % 2 == 0 || c.is_rotated != 0; };
  const auto subset = dictionary_subset(*tree_, keep, 2);
  const ocr::AccurateElements& all = *tree_->all_accurate_elems;
  const ocr::AccurateElements& kept = *subset->all_accurate_elems;
  std::vector<const ocr::OptimizedSingleCharacterProperties*> expected;
  for (const auto& m : all) {
    if (keep(m.value)) expected.push_back(&m);
  }
  ASSERT_EQ(kept.size(), expected.size());
  ASSERT_LT(kept.size(), all.size());
  EXPECT_EQ(subset->computation_cache, tree_->computation_cache);
  EXPECT_EQ(subset->average_distance_good_element_to_dico, tree_->average_distance_good_element_to_dico);
  EXPECT_EQ(subset->nb_intermediate_elems, tree_->nb_intermediate_elems);
  EXPECT_EQ(subset->max_nb_similar, tree_->max_nb_similar);
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(kept[i].value, expected[i]->value);
    EXPECT_EQ(kept[i].average, expected[i]->average);
    const auto& positions = ocr::get(subset->value_to_index, kept[i].value);
    EXPECT_NE(std::find(positions.begin(), positions.end(), static_cast<int32_t>(i)), positions.end());
    // Similar lists name kept models only.
    const auto& list = ocr::get(subset->similar_characters_differentiation.data, &kept[i]);
    EXPECT_EQ(list.size(), std::min<size_t>(4, kept.size() - 1));
    for (const auto& [d, other] : list) {
      EXPECT_GE(other, kept.data());
      EXPECT_LT(other, kept.data() + kept.size());
    }
  }
  // A query costs each kept model as the whole dictionary costs it: the
  // subset's answers are the whole one's, the others left out.
  for (const ClusterModel& m : models_) {
    Features x;
    for (double v : m.mean) x.push_back(static_cast<int32_t>(v) + 7);
    ocr::ResultHeap whole(static_cast<int32_t>(all.size())), part(static_cast<int32_t>(all.size()));
    ocr::SearchOutValues out;
    tree_->search_accurate(x, nullptr, whole);
    subset->search_accurate(x, nullptr, part);
    std::vector<std::pair<double, common::ExtendedUnicode>> from_whole, from_part;
    for (const auto& [cost, model] : whole.sorted()) {
      if (keep(model->value)) from_whole.emplace_back(cost, model->value);
    }
    for (const auto& [cost, model] : part.sorted()) from_part.emplace_back(cost, model->value);
    EXPECT_EQ(from_part, from_whole);
    std::vector<int32_t> codes;
    tree_->computation_cache->compress_into(x, codes);
    for (size_t i = 0; i < kept.size(); ++i) {
      const size_t at = static_cast<size_t>(expected[i] - all.data());
      EXPECT_EQ(subset->fast_cost(static_cast<int32_t>(i), codes), tree_->fast_cost(static_cast<int32_t>(at), codes));
    }
  }
}

TEST(AssembleDictionary, ALookAlikeCostsItsShareMoreThanTheLetterOfItsGlyph) {
  std::mt19937 random(3);
  const auto samples = blob(100, 0, 30, 12.0, 4);
  std::vector<ClusterModel> models = cluster_samples({u'P', 0}, samples, {}, random);
  ASSERT_EQ(models.size(), 1u);
  models.push_back(models.front());
  models.back().value = {0x0420, 0};  // the Cyrillic Р, drawn alike
  models.back().extra_cost_share = 0.05;
  const auto tree = assemble_dictionary(models, WeightOptions{}, kDims);
  apply_search_settings(*tree, SearchSettings{});
  const auto& letter = (*tree->all_accurate_elems)[0];
  const auto& look_alike = (*tree->all_accurate_elems)[1];
  EXPECT_DOUBLE_EQ(look_alike.normal_distribution_coef - letter.normal_distribution_coef,
                   0.05 * letter.averageDistanceFromSamplesToDicoElement_);
  EXPECT_DOUBLE_EQ(look_alike.averageDistanceFromSamplesToDicoElement_, letter.averageDistanceFromSamplesToDicoElement_);
  EXPECT_GT((*tree->all_fast_elems)[1].compressed_normal_dist_coef, (*tree->all_fast_elems)[0].compressed_normal_dist_coef);
  for (const Features& x : samples) {
    ocr::ResultHeap heap(2);
    ocr::SearchOutValues out;
    tree->search(x, heap, out, nullptr, true);
    ASSERT_FALSE(heap.empty());
    EXPECT_EQ(heap.sorted().front().second->value.unicode, u'P');
  }
}

// Characters whose samples come in two styles each, one model a character:
// the means of the samples lie where the other character's second style
// draws samples nearer to them than to their own.
struct TwoStyleCharacters {
  std::vector<ClusterModel> models;
  std::vector<int32_t> label;
  std::vector<std::vector<Features>> training, test;
};

TwoStyleCharacters two_style_characters(int32_t nb_characters, uint32_t seed, double toward_next = 0.7) {
  std::mt19937 random(seed);
  std::normal_distribution<double> offset(0.0, 25.0), noise(0.0, 30.0);
  TwoStyleCharacters out;
  ClusterOptions one;
  one.max_models = 1;
  // Each character's main style a little off a common design; its second
  // style (a quarter of its samples) most of the way to the next
  // character's main one.
  Features common_design(kDims);
  for (size_t d = 0; d < common_design.size(); ++d) common_design[d] = 300 + static_cast<int32_t>(d % 13) * 30;
  std::vector<std::vector<double>> main(static_cast<size_t>(nb_characters), std::vector<double>(kDims));
  for (auto& m : main) {
    for (size_t d = 0; d < m.size(); ++d) m[d] = common_design[d] + offset(random);
  }
  for (int32_t c = 0; c < nb_characters; ++c) {
    const std::vector<double>& a = main[static_cast<size_t>(c)];
    const std::vector<double>& b = main[static_cast<size_t>((c + 1) % nb_characters)];
    auto draw = [&](int32_t n) {
      std::vector<Features> xs;
      for (int32_t i = 0; i < n; ++i) {
        const double t = i % 4 == 3 ? toward_next : 0.0;
        Features x(kDims);
        for (size_t d = 0; d < x.size(); ++d) {
          x[d] = std::clamp(static_cast<int32_t>(a[d] + t * (b[d] - a[d]) + noise(random)), 0, 1020);
        }
        xs.push_back(std::move(x));
      }
      return xs;
    };
    out.training.push_back(draw(80));
    out.test.push_back(draw(80));
    for (ClusterModel& m : cluster_samples(common::ExtendedUnicode{static_cast<char16_t>(0x4E00 + c), 0},
                                           out.training.back(), one, random)) {
      out.models.push_back(std::move(m));
      out.label.push_back(c);
    }
  }
  return out;
}

// The share of samples whose nearest model (the dictionary's exhaustive
// search) is another character's.
double error_rate(const std::vector<ClusterModel>& models, const std::vector<std::vector<Features>>& samples) {
  auto tree = assemble_dictionary(models, WeightOptions{}, kDims);
  apply_search_settings(*tree, SearchSettings{});
  size_t wrong = 0, n = 0;
  for (size_t c = 0; c < samples.size(); ++c) {
    for (const Features& x : samples[c]) {
      ocr::ResultHeap heap(1);
      tree->search_accurate(x, nullptr, heap);
      wrong += heap.sorted().front().second->value.unicode != 0x4E00 + c;
      ++n;
    }
  }
  return static_cast<double>(wrong) / static_cast<double>(n);
}

std::vector<RefineSample> refine_samples(const std::vector<std::vector<Features>>& training) {
  std::vector<RefineSample> out;
  for (size_t c = 0; c < training.size(); ++c) {
    for (const Features& x : training[c]) out.push_back({static_cast<int32_t>(c), &x});
  }
  return out;
}

TEST(RefineMeans, ReadsUnseenSamplesBetter) {
  TwoStyleCharacters set = two_style_characters(40, 11);
  const double before = error_rate(set.models, set.test);
  ASSERT_GT(before, 0.1);  // the fixture must leave something to learn
  std::vector<ClusterModel> models = set.models;
  RefineOptions options;
  options.epochs = 10;
  options.nb_candidates = 0;  // every model, costed exactly
  const RefineReport report =
      refine_means(models, set.label, refine_samples(set.training), {}, WeightOptions{}, kDims, options, 3);
  ASSERT_EQ(report.training_errors.size(), 10u);
  EXPECT_LT(report.training_errors.back(), 0.5 * report.training_errors.front());
  EXPECT_LT(error_rate(models, set.test), 0.5 * before);
  // Spreads and ratio bounds stay.
  for (size_t m = 0; m < models.size(); ++m) {
    EXPECT_EQ(models[m].variance, set.models[m].variance);
    EXPECT_EQ(models[m].min_ratio, set.models[m].min_ratio);
    EXPECT_EQ(models[m].max_ratio, set.models[m].max_ratio);
    EXPECT_EQ(models[m].nb_samples, set.models[m].nb_samples);
  }
  // Rivals sought among the dictionary's nearest models: when those are
  // every model, the moves are the exhaustive ones.
  std::vector<ClusterModel> searched = set.models;
  options.nb_candidates = static_cast<int32_t>(set.models.size());
  options.refresh_every = 3;
  refine_means(searched, set.label, refine_samples(set.training), {}, WeightOptions{}, kDims, options, 3);
  for (size_t m = 0; m < models.size(); ++m) EXPECT_EQ(searched[m].mean, models[m].mean) << m;
}

TEST(RefineMeans, SameResultOnAnyNumberOfThreads) {
  TwoStyleCharacters set = two_style_characters(12, 4);
  RefineOptions options;
  options.epochs = 4;
  options.nb_candidates = 5;
  std::vector<ClusterModel> one = set.models, many = set.models;
  refine_means(one, set.label, refine_samples(set.training), {}, WeightOptions{}, kDims, options, 1);
  refine_means(many, set.label, refine_samples(set.training), {}, WeightOptions{}, kDims, options, 7);
  for (size_t m = 0; m < one.size(); ++m) EXPECT_EQ(one[m].mean, many[m].mean) << m;
}

TEST(RefineMeans, CharactersOfOneGlyphAreNoRivals) {
  // Two characters drawn alike: one sample set, a hair apart.
  TwoStyleCharacters set = two_style_characters(2, 8);
  set.training[1] = set.training[0];
  for (Features& x : set.training[1]) {
    for (int32_t& v : x) v += 3;
  }
  std::mt19937 random(2);
  set.models[1] =
      cluster_samples(common::ExtendedUnicode{0x4E01, 0}, set.training[1], ClusterOptions{.max_models = 1}, random)[0];
  RefineOptions options;
  options.epochs = 5;
  const std::vector<RefineSample> samples = refine_samples(set.training);
  // In one group they pull and push nothing against each other.
  std::vector<ClusterModel> grouped = set.models;
  refine_means(grouped, set.label, samples, {0, 0}, WeightOptions{}, kDims, options, 2);
  for (size_t m = 0; m < 2; ++m) EXPECT_EQ(grouped[m].mean, set.models[m].mean);
  // Apart, every sample is a near call, and both move.
  std::vector<ClusterModel> apart = set.models;
  refine_means(apart, set.label, samples, {0, 1}, WeightOptions{}, kDims, options, 2);
  for (size_t m = 0; m < 2; ++m) EXPECT_NE(apart[m].mean, set.models[m].mean);
  // No epochs, or no samples: nothing moves.
  std::vector<ClusterModel> same = set.models;
  refine_means(same, set.label, samples, {}, WeightOptions{}, kDims, RefineOptions{}, 2);
  refine_means(same, set.label, {}, {}, WeightOptions{}, kDims, options, 2);
  for (size_t m = 0; m < 2; ++m) EXPECT_EQ(same[m].mean, set.models[m].mean);
}

TEST(Inventory, FullPagesAndSmallSpread) {
  const struct {
    Script script;
    size_t at_least;
    char16_t holds;
  } cases[] = {{Script::kJapanese, 6800, u'\u3042'},       {Script::kSimplifiedChinese, 7400, u'\u8BF4'},
               {Script::kTraditionalChinese, 13000, u'\u8AAA'}, {Script::kKorean, 7200, u'\uD55C'},
               {Script::kLatin, 94, u'Q'}};
  for (const auto& c : cases) {
    const auto chars = script_characters(c.script);
    EXPECT_GE(chars.size(), c.at_least) << script_name(c.script);
    EXPECT_TRUE(std::binary_search(chars.begin(), chars.end(), c.holds)) << script_name(c.script);
  }
  // The KSC page's repeated Hanja map to compatibility ideographs drawn like
  // the unified ideograph of their first reading: only that one is kept.
  const auto korean = script_characters(Script::kKorean);
  EXPECT_TRUE(std::binary_search(korean.begin(), korean.end(), u'\u8C48'));
  EXPECT_TRUE(std::none_of(korean.begin(), korean.end(), [](char16_t c) { return c >= 0xF900 && c <= 0xFA0B; }));
  // The blanks draw no character: the ideographic space, and the Hangul
  // filler, which one Nanum face draws as a single stray point.
  for (const Script s : kScripts) {
    const auto chars = script_characters(s);
    for (const char16_t blank : {u'\u3000', u'\u3164'}) {
      EXPECT_FALSE(std::binary_search(chars.begin(), chars.end(), blank)) << script_name(s) << " " << int(blank);
    }
  }
  const Inventory small = make_inventory({Script::kJapanese}, 100);
  EXPECT_LE(small.by_script[static_cast<size_t>(Script::kJapanese)].size(), 140u);
  // A character that turns in vertical text has its rotated entry.
  bool rotated = false;
  for (const auto& e : make_inventory({Script::kJapanese}, 0).entries) rotated = rotated || e.value.is_rotated;
  EXPECT_TRUE(rotated);
}

}  // namespace
}  // namespace dictionary_builder
