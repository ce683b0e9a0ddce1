// The builder's principal components, k-means, clustered dictionary and
// table of look-alike characters: a known covariance's eigenvectors, the
// whitened components, and both files through the library's own readers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

#include "features/feature_extractor_with_pca.h"
#include "foundation/image/basic_image.h"
#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "recognizers/dictionary/same_proba.h"
#include "recognizers/similar_characters/similar_characters_differentiation.h"
#include "tests/features/pca_test_support.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_builder/clustered_dictionary.h"
#include "tools/dictionary_builder/confusion_table.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/pca.h"
#include "tools/dictionary_builder/sample_maker.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tools/dictionary_writer/confusion_table_writer.h"

namespace dictionary_builder {
namespace {

using dictionary_writer::Form;

TEST(Pca, EigenpairsOfAKnownSymmetricMatrixComeDescendingWithUnitVectors) {
  // Q diag(9, 4, 1) Q^T with Q's columns (1,1,0)/s2, (1,-1,0)/s2, (0,0,1).
  const double h = std::sqrt(0.5);
  const double q[3][3] = {{h, h, 0}, {h, -h, 0}, {0, 0, 1}};
  const double values[3] = {4.0, 9.0, 1.0};  // column 1 holds the largest
  SymmetricMatrix m(3);
  for (size_t i = 0; i < 3; ++i) {
    for (size_t j = 0; j < 3; ++j) {
      for (size_t k = 0; k < 3; ++k) m.at(i, j) += q[i][k] * values[k] * q[j][k];
    }
  }
  const std::vector<EigenPair> pairs = symmetric_eigen(m);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_NEAR(pairs[0].value, 9.0, 1e-9);
  EXPECT_NEAR(pairs[1].value, 4.0, 1e-9);
  EXPECT_NEAR(pairs[2].value, 1.0, 1e-9);
  // The largest component made positive (of two equal ones, the first).
  EXPECT_NEAR(pairs[0].vector[0], h, 1e-9);
  EXPECT_NEAR(pairs[0].vector[1], -h, 1e-9);
  EXPECT_NEAR(pairs[1].vector[0], h, 1e-9);
  EXPECT_NEAR(pairs[1].vector[1], h, 1e-9);
  EXPECT_NEAR(pairs[2].vector[2], 1.0, 1e-9);
  for (const EigenPair& p : pairs) {
    double norm = 0.0;
    for (double x : p.vector) norm += x * x;
    EXPECT_NEAR(norm, 1.0, 1e-9);
  }
}

TEST(Pca, PointsAlongALineGiveThatLineWithTheirWeightedVariance) {
  // Points t (3, 4) / 5 + (1, 1), t in {-2, 0, 2}, the middle one weighted 2:
  // mean (1, 1), variance (4 + 4) / 4 = 2 along the line, 0 across.
  const std::vector<std::vector<double>> points{{1 - 1.2, 1 - 1.6}, {1, 1}, {1 + 1.2, 1 + 1.6}};
  const PcaBasis basis = principal_components(points, {1.0, 2.0, 1.0}, 1);
  ASSERT_EQ(basis.components.size(), 1u);
  EXPECT_NEAR(basis.mean[0], 1.0, 1e-12);
  EXPECT_NEAR(basis.mean[1], 1.0, 1e-12);
  EXPECT_NEAR(basis.components[0].value, 2.0, 1e-9);
  EXPECT_NEAR(basis.components[0].vector[0], 0.6, 1e-9);
  EXPECT_NEAR(basis.components[0].vector[1], 0.8, 1e-9);
  EXPECT_THROW(principal_components({}, {}, 1), std::string);
  EXPECT_THROW(principal_components({{1.0}, {1.0, 2.0}}, {}, 1), std::string);
}

// Means spread ten units apart along feature 0, three along feature 1;
// within the models feature 0 spreads 10 and feature 1 a half. Plain
// components follow feature 0, whitened ones feature 1, and project in the
// vectors' own units.
TEST(Pca, WhitenedComponentsFollowTheFeaturesThatVaryLeastWithinTheModels) {
  const std::vector<std::vector<double>> means{{-10, 0}, {10, 0}, {0, -3}, {0, 3}};
  EXPECT_NEAR(std::abs(principal_components(means, {}, 1).components[0].vector[0]), 1.0, 1e-9);
  const PcaBasis basis = whitened_principal_components(means, {}, {10.0, 0.5}, 2);
  ASSERT_EQ(basis.components.size(), 2u);
  EXPECT_NEAR(basis.mean[0], 0.0, 1e-12);
  EXPECT_NEAR(basis.mean[1], 0.0, 1e-12);
  const std::vector<double>& first = basis.components[0].vector;
  EXPECT_NEAR(first[0], 0.0, 1e-9);
  // (0, 3) is 6 spreads from the mean.
  EXPECT_NEAR(std::abs(first[1] * 3.0), 6.0, 1e-9);
  EXPECT_NEAR(std::abs(basis.components[1].vector[0] * 10.0), 1.0, 1e-9);
}

TEST(Pca, PooledSpreadCountsEachModelForItsSamplesWithAFloor) {
  ClusterModel a, b;
  a.nb_samples = 1;
  a.variance = {4, 100};
  b.nb_samples = 3;
  b.variance = {16, 0};
  const std::vector<double> spread = pooled_spread({a, b}, 4.0);
  ASSERT_EQ(spread.size(), 2u);
  EXPECT_NEAR(spread[0], 4.0, 1e-12);  // sqrt(52 / 4) below the floor
  EXPECT_NEAR(spread[1], 5.0, 1e-12);
}

TEST(KMeans, WellSeparatedGroupsFallIntoOneClusterEach) {
  std::vector<std::vector<double>> points;
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 5; ++i) points.push_back({100.0 * g + i, -50.0 * g});
  }
  const KMeansResult r = k_means(points, 3, 10, 2);
  ASSERT_EQ(r.centres.size(), 3u);
  for (int g = 0; g < 3; ++g) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.assignment[5 * g + i], r.assignment[5 * g]);
  }
  EXPECT_EQ(std::set<size_t>(r.assignment.begin(), r.assignment.end()).size(), 3u);
}

// Six characters in three well-apart pairs of 50 raw features.
std::vector<ClusterModel> models() {
  std::vector<ClusterModel> out;
  std::mt19937 random(5);
  std::normal_distribution<double> noise(0.0, 3.0);
  for (int g = 0; g < 3; ++g) {
    std::vector<double> centre(50);
    for (double& x : centre) x = 200.0 + 150.0 * std::sin(1.0 + 3.7 * g + 0.9 * (&x - centre.data()));
    for (int k = 0; k < 2; ++k) {
      ClusterModel m;
      m.value = {static_cast<uint16_t>(u'a' + 2 * g + k), 0};
      m.nb_samples = 10;
      m.mean = centre;
      for (double& x : m.mean) x += noise(random);
      m.variance.assign(50, 1.0);
      out.push_back(std::move(m));
    }
  }
  return out;
}

std::vector<int32_t> rounded(const std::vector<double>& v) {
  std::vector<int32_t> out;
  for (double x : v) out.push_back(static_cast<int32_t>(std::lround(x)));
  return out;
}

TEST(ClusteredDictionary, BothFormsReadBackAndRankEachModelsClusterFirst) {
  const auto dir = test_support::test_out_dir("tools_dictionary_builder");
  const std::vector<ClusterModel> m = models();
  ClusteringOptions options;
  options.models_per_cluster = 2.0;  // three clusters, one a pair
  options.assignments = 1;
  const auto built = build_clustered_dictionary(m, options, 2);
  ASSERT_EQ(built->all_clusters.size(), 3u);
  ASSERT_EQ(built->trans_pca_transform_stl.size(), 40u);
  for (const Form form : {Form::kBinary, Form::kXml}) {
    SCOPED_TRACE(form == Form::kXml ? "xml" : "binary");
    const auto path = dir / (form == Form::kXml ? "clusters.xml" : "clusters.bin");
    dictionary_writer::save(path, clustered_writer::dictionary_bytes(*built, form));
    ocr::FeatureTreeWithClustering tree;
    tree.load(path);
    ASSERT_EQ(tree.all_clusters.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(tree.all_clusters[i].average, built->all_clusters[i].average);
      EXPECT_EQ(tree.all_clusters[i].values, built->all_clusters[i].values);
      EXPECT_EQ(tree.all_clusters[i].values.size(), 2u);
    }
    EXPECT_EQ(tree.trans_pca_transform_stl, built->trans_pca_transform_stl);
    // The library's PCA extractor projects as the builder does.
    for (const ClusterModel& model : m) {
      const std::vector<int32_t> raw = rounded(model.mean);
      ocr::FeatureExtractorWithPCA extractor(
          std::make_shared<features_testing::FixedExtractor>(std::vector<double>(raw.begin(), raw.end())),
          std::shared_ptr<ocr::PCAMatrixContainer>(std::shared_ptr<void>(), &tree));
      const common::BasicImage image(8, 8, common::kGreyImage, 300, 300);
      std::vector<int32_t> projected;
      extractor.extract(image, projected, nullptr);
      EXPECT_EQ(projected, project(tree, raw));
      // Both passes put the model's cluster first.
      for (const bool accurate : {true, false}) {
        ocr::ClusterCandidates candidates(1e18, 60, 0.0);
        if (accurate) {
          tree.find_clusters_accurate(projected, candidates, false);
        } else {
          tree.find_clusters_fast(projected, candidates, -1, false);
        }
        std::vector<ocr::ClusterCost> ranked;
        candidates.collect(ranked);
        ASSERT_EQ(ranked.size(), 3u);
        const auto& values = ranked.front().second->values;
        EXPECT_NE(std::find(values.begin(), values.end(), model.value), values.end()) << (accurate ? "accurate" : "fast");
      }
    }
  }
}

TEST(ClusteredDictionary, EachCharacterIsAlsoListedInItsNextNearestClusters) {
  ClusteringOptions options;
  options.models_per_cluster = 2.0;
  options.assignments = 2;
  const auto tree = build_clustered_dictionary(models(), options, 2);
  ASSERT_EQ(tree->all_clusters.size(), 3u);
  std::map<uint16_t, int> listed;
  for (const ocr::Cluster& c : tree->all_clusters) {
    ASSERT_GE(c.values.size(), 2u);
    // Its own pair first.
    EXPECT_EQ((c.values[0].unicode - u'a') / 2, (c.values[1].unicode - u'a') / 2);
    for (const auto& v : c.values) ++listed[v.unicode];
  }
  for (const auto& [code, n] : listed) EXPECT_EQ(n, 2) << code;
  EXPECT_EQ(listed.size(), 6u);
}

// The tables hold, for every word difference, the quantized estimate and
// bounds: for values inside the coded range the exact squared distance lies
// between the bounds, and the estimate is the squared code difference in
// value units.
TEST(ClusteredDictionary, CostTablesBoundTheExactDistance) {
  ocr::FeatureTreeWithClustering tree;
  const size_t dims = 40;
  set_comparator(tree, std::vector<int32_t>(dims, 10), std::vector<int32_t>(dims, 73), 3, 16);
  const ocr::ClusterComparator& c = tree.clusterComparator;
  EXPECT_DOUBLE_EQ(c.discretization_factor, 8.0 / 64.0);
  std::mt19937 random(9);
  std::uniform_int_distribution<int32_t> value(10, 73);
  for (int trial = 0; trial < 50; ++trial) {
    tree.all_clusters.assign(1, ocr::Cluster{});
    std::vector<int32_t> query;
    for (size_t d = 0; d < dims; ++d) {
      tree.all_clusters[0].average.data.push_back(static_cast<uint32_t>(value(random)));
      query.push_back(value(random));
    }
    encode_clusters(tree);
    ASSERT_EQ(tree.all_clusters[0].average.cache.size(), 10u);
    ocr::DiscretizedFeatures code;
    c.encode(query, code);
    const auto estimate = c.discretized_cost(tree.all_clusters[0].average, code);
    const auto low = c.min_discretized_cost(tree.all_clusters[0].average, code);
    const auto high = c.max_discretized_cost(tree.all_clusters[0].average, code);
    ASSERT_TRUE(estimate && low && high);
    const int32_t exact = c.squared_distance(tree.all_clusters[0].average, code);
    EXPECT_LE(*low, exact);
    EXPECT_GE(*high, exact);
    double expected = 0.0;
    for (size_t d = 0; d < dims; ++d) {
      const int32_t delta = (static_cast<int32_t>(tree.all_clusters[0].average.data[d]) - 10) / 8 - (query[d] - 10) / 8;
      expected += 64.0 * delta * delta;
    }
    EXPECT_NEAR(*estimate, expected, dims * 0.5);
  }
  EXPECT_THROW(set_comparator(tree, {0}, {1}, 16, 16), std::string);  // no spare bit
}

TEST(ConfusionTable, PrototypesTellThePairApartAndReadBackInBothForms) {
  const auto dir = test_support::test_out_dir("tools_dictionary_builder");
  const common::ExtendedUnicode mok{0xBAA9, 0}, muk{0xBB35, 0};  // the o/u pair
  // Features of two characters that differ in three values only.
  std::vector<std::vector<std::vector<double>>> train(2), held(2);
  std::mt19937 random(2);
  std::normal_distribution<double> noise(0.0, 1.0);
  for (size_t c = 0; c < 2; ++c) {
    for (int k = 0; k < 12; ++k) {
      std::vector<double> f(kZoomFeatures, 50.0);
      for (double& x : f) x += 4.0 * noise(random);
      for (size_t i = 20; i < 23; ++i) f[i] = (c == 0 ? 30.0 : 70.0) + noise(random);
      (k < 8 ? train : held)[c].push_back(f);
    }
  }
  const ocr::AccurateElementList prototypes = make_prototypes({mok, muk}, train);
  ASSERT_EQ(prototypes.all_accurate_elems.size(), 2u);
  EXPECT_EQ(read_right(prototypes, {mok, muk}, held), 8u);  // every held-out render
  EXPECT_EQ(read_right(prototypes, {muk, mok}, held), 0u);  // the labels swapped

  const std::vector<ocr::ConfusionEntry> entries{{mok, {{muk, {{0.5, 0.7}, prototypes}}}},
                                                 {muk, {{mok, {{0.5, 0.7}, prototypes}}}}};
  for (const Form form : {Form::kBinary, Form::kXml}) {
    SCOPED_TRACE(form == Form::kXml ? "xml" : "binary");
    const auto path = dir / (form == Form::kXml ? "confusions.xml" : "confusions.bin");
    dictionary_writer::save(path, confusion_writer::table_bytes(entries, 5, form));
    ocr::SimilarCharactersDifferentiation table;
    table.load(path);
    const ocr::ConfusionList* list = table.find_confusing_characters(muk);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ(list->front().first, mok);
    EXPECT_DOUBLE_EQ(list->front().second.first.x, 0.5);
    EXPECT_DOUBLE_EQ(list->front().second.first.y, 0.7);
    const auto* nearest = list->front().second.second.find_nearest(held[0][0]);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->value, mok);
    EXPECT_EQ(table.find_confusing_characters({u'a', 0}), nullptr);
  }
}


// Syllables as their code points, for readable expectations.
std::vector<std::u16string> group_texts(const std::vector<std::vector<common::ExtendedUnicode>>& groups) {
  std::vector<std::u16string> out;
  for (const auto& g : groups) {
    std::u16string text;
    for (const common::ExtendedUnicode& c : g) {
      EXPECT_EQ(c.is_rotated, 0);
      text.push_back(static_cast<char16_t>(c.unicode));
    }
    out.push_back(text);
  }
  return out;
}

TEST(ConfusionTable, HangulVowelGroupsJoinTheSyllablesAVowelStrokeApart) {
  const struct {
    const char16_t* syllables;
    std::vector<std::u16string> groups;
  } cases[] = {
      // o, yo, u, yu and eu under one initial and one final, in code order;
      // a neighbour with another final or another initial stays out.
      {u"극국곡굑귝곤둑", {u"곡굑국귝극"}},
      // a, ya, eo, yeo and i form one class, ae, yae, e and ye another.
      {u"가거기개게", {u"가거기", u"개게"}},
      // The compound vowels: wa with wo, wae with we, oe with wi and ui.
      {u"과궈괘궤괴귀긔", {u"과궈", u"괘궤", u"괴귀긔"}},
      // A syllable with no partner, a repeated one and what is not Hangul.
      {u"각A각가", {}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.syllables);
    SCOPED_TRACE(testing::PrintToString(text.size()));
    EXPECT_EQ(group_texts(hangul_vowel_groups(std::vector<char16_t>(text.begin(), text.end()))), c.groups);
  }
}

TEST(ConfusionTable, KanaMarkGroupsJoinEachLetterOfTheHRowToItsVoicedAndHalfVoicedForms) {
  const struct {
    const char16_t* kana;
    std::vector<std::u16string> groups;
  } cases[] = {
      // Hiragana, then katakana, each row in code order, whatever the list's.
      {u"パハバぽほぼ", {u"ほぼぽ", u"ハバパ"}},
      // Every letter of the row; two of a group make one.
      {u"はひふへほぱぴぷぺぽ", {u"はぱ", u"ひぴ", u"ふぷ", u"へぺ", u"ほぽ"}},
      // Other rows' marks (か, が), a letter alone and what is no kana stay out.
      {u"かがハ二", {}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.kana);
    SCOPED_TRACE(testing::PrintToString(text.size()));
    EXPECT_EQ(group_texts(kana_mark_groups(std::vector<char16_t>(text.begin(), text.end()), nullptr)), c.groups);
  }
  // The katakana ha shares its score with its half-width form: it stays out,
  // and its voiced and half-voiced forms keep their group.
  ocr::SameProba same_proba;
  const common::ExtendedUnicode ha{u'ハ', 0}, half_width_ha{u'\uFF8A', 0};
  same_proba.same_proba_table.values = {{ha, {ha, half_width_ha}}, {half_width_ha, {ha, half_width_ha}}};
  same_proba.same_proba_table.sizePointersArray_ = 7;
  same_proba.same_proba_table.prepare_after_read();
  const std::u16string row = u"ハバパヒビピ";
  EXPECT_EQ(group_texts(kana_mark_groups(std::vector<char16_t>(row.begin(), row.end()), &same_proba)),
            (std::vector<std::u16string>{u"バパ", u"ヒビピ"}));
}

TEST(ConfusionTable, AGroupsLookComesFirstAndWeighsTheSyllableItIsListedUnderLess) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const Inventory inventory = make_inventory({Script::kKorean}, 40);
  const common::ExtendedUnicode gok{u'곡', 0}, guk{u'국', 0}, geuk{u'극', 0};
  // One stable pair inside the group, read as the recognizer's confusion.
  const std::vector<ConfusedPair> pairs{{guk, geuk, 3, 4}};
  const std::vector<std::vector<common::ExtendedUnicode>> groups{{gok, guk, geuk}};
  ConfusionOptions options;
  options.min_zoom_accuracy = 0.0;  // keep every look: the layout is checked here
  SampleMaker maker(fonts);
  int32_t kept_out = -1;
  for (int32_t f = 0; f < maker.nb_fonts() && kept_out < 0; ++f) {
    if (maker.covers(f, u'곡') && maker.covers(f, u'국') && maker.covers(f, u'극')) kept_out = f;
  }
  ASSERT_GE(kept_out, 0);
  // The group's prototype of each syllable, from the entry of another one.
  std::map<uint16_t, std::vector<double>> shared_averages;
  for (const bool validating : {false, true}) {
    SCOPED_TRACE(validating ? "one font kept out" : "every font");
    std::vector<bool> validation(fonts.size(), false);
    if (validating) validation[static_cast<size_t>(kept_out)] = true;
    const ConfusionTable table = build_confusion_table(pairs, groups, fonts, validation, inventory, options, 5, 2);
    EXPECT_EQ(table.nb_groups, 1u);
    ASSERT_EQ(table.kept.size(), 1u);
    ASSERT_EQ(table.entries.size(), 3u);
    std::map<uint16_t, const ocr::AccurateElementList*> looks;
    std::vector<const ocr::AccurateElementList*> pair_looks;
    for (const ocr::ConfusionEntry& e : table.entries) {
      SCOPED_TRACE(static_cast<int>(e.key.unicode));
      const bool in_pair = e.key == guk || e.key == geuk;
      ASSERT_EQ(e.list.size(), in_pair ? 2u : 1u);
      // First the group's look: another syllable of the group, one
      // prototype for each of the three.
      const auto& [other, look] = e.list.front();
      EXPECT_NE(other, e.key);
      EXPECT_TRUE(other == gok || other == guk || other == geuk);
      ASSERT_EQ(look.second.all_accurate_elems.size(), 3u);
      looks[e.key.unicode] = &look.second;
      if (in_pair) {
        const auto& [pair_other, pair_look] = e.list.back();
        EXPECT_EQ(pair_other, e.key == guk ? geuk : guk);
        ASSERT_EQ(pair_look.second.all_accurate_elems.size(), 2u);
        pair_looks.push_back(&pair_look.second);
      }
    }
    // A pair's look is the same under both of its characters: neither
    // weighs less.
    ASSERT_EQ(pair_looks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
      const auto& here = pair_looks[0]->all_accurate_elems[i];
      const auto& there = pair_looks[1]->all_accurate_elems[i];
      EXPECT_EQ(here.value, there.value);
      EXPECT_EQ(here.average_, there.average_);
      EXPECT_EQ(here.weights_, there.weights_);
    }
    // Under each syllable, its own prototype is the group's with the
    // distance counted own_distance_factor times; the others' are as under
    // any other syllable.
    for (const auto& [key, look] : looks) {
      const uint16_t elsewhere = key == gok.unicode ? guk.unicode : gok.unicode;
      for (size_t i = 0; i < 3; ++i) {
        const auto& here = look->all_accurate_elems[i];
        const auto& there = looks[elsewhere]->all_accurate_elems[i];
        ASSERT_EQ(here.value, there.value);
        EXPECT_EQ(here.average_, there.average_);
        const double factor = here.value.unicode == key ? options.own_distance_factor
                              : there.value.unicode == elsewhere ? 1.0 / options.own_distance_factor
                                                                  : 1.0;
        for (size_t k = 0; k < here.weights_.size(); ++k) {
          EXPECT_NEAR(here.weights_[k] * here.weights_[k], factor * there.weights_[k] * there.weights_[k],
                      1e-9 * there.weights_[k] * there.weights_[k]);
        }
      }
    }
    // A font kept out of the models is kept out of the prototypes.
    for (const auto& p : looks[gok.unicode]->all_accurate_elems) {
      if (!validating) {
        shared_averages[p.value.unicode] = p.average_;
      } else {
        EXPECT_NE(p.average_, shared_averages[p.value.unicode]);
      }
    }
  }
}

}  // namespace
}  // namespace dictionary_builder
