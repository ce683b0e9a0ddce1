// The recognizer with clustering over a real feature-based sub-recognizer:
// the first pass's characters become the sub-recognizer's restriction, so
// a character of the feature dictionary outside the ranked clusters never
// comes back.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tests/features/pca_test_support.h"
#include "tests/recognizers/clustering/tiny_clustered_dictionary.h"
#include "tests/recognizers/tiny_dictionary.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/clustered_dictionary_writer.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

// Runs the first pass against a real feature tree to show that its character list limits the final
// answer. The clusters and the tree are written to one directory, and both extractors return the
// same constant vector. The tree's characters share one average, so features can't tell them apart
// and only the list can remove one.
struct Names : features_testing::FixedExtractor {
  using FixedExtractor::FixedExtractor;
};

TEST(ClusteringWithFeatureBasedTest, OnlyTheRankedClustersCharactersComeBack) {
  const auto dir = test_support::test_out_dir("recognizers_clustering");
  using dictionary_writer::Form;
  tiny::Builder b;
  // z has a model but no cluster, and a has both but a cluster too costly to be ranked. Rotated c
  // is the opposite case: a cluster without a model here.
  for (uint16_t code : {'a', 'b', 'd', 'z'}) b.add({.code = code, .average = {2, 2}});
  dictionary_writer::save(dir / "tree.bin", dictionary_writer::feature_tree_bytes(*b.finish(), Form::kBinary));
  // The clusters see the first ten of the 160 raw features.
  auto clusters = tiny_clustered::dictionary();
  // Each of the ten rows grows from 10 to 160 columns with zeros added, so the projection still
  // picks the first ten features. These are all 2, which is the query the costs were worked out
  // for.
  for (auto& row : clusters->trans_pca_transform_stl) row.resize(tiny::kFeatures, 0);
  dictionary_writer::save(dir / "clusters.bin", clustered_writer::dictionary_bytes(*clusters, Form::kBinary));

  auto sub = std::make_shared<ocr::FeatureBasedSingleCharRecognizer>();
  ocr::FeatureBasedSingleCharRecognizer::Settings fs;
  fs.feature_dico = {"tree.bin"};
  // More than the four characters in the tree, so a missing character wasn't cut off by this
  // limit.
  fs.nb_alternates = 10;
  fs.nb_alternates_for_fast_pass = 2;
  fs.extractor = std::make_shared<Names>(std::vector<double>(tiny::kFeatures, 2.0));
  sub->apply_settings(std::move(fs));

  ocr::SingleCharRecognizerWithClustering::Settings s;
  s.feature_dico = "clusters.bin";
  s.extractor = std::make_shared<ocr::FeatureExtractorWithPCA>(
      std::make_shared<Names>(std::vector<double>(tiny::kFeatures, 2.0)), nullptr);
  s.sub_single_char_recognizer = sub;
  // The fast costs are 1, 20 and 30 against 40 for a.
  s.max_fast_distance = 35;  // d, b and c (rotated, no model): not a
  s.max_nb_searched_clusters = -1;
  s.number_candidates_first_pass = 100;
  ocr::SingleCharRecognizerWithClustering recognizer;
  recognizer.apply_settings(std::move(s));
  static_cast<ocr::SingleCharRecognizer&>(recognizer).init_ressources(std::vector<std::u16string>{dir.u16string()});

  const common::BasicImage image(8, 8, common::kGreyImage, 300, 300);
  const auto* result = dynamic_cast<const ocr::BasicSingleCharResult*>(
      recognizer.recognise(image, nullptr, nullptr, true, nullptr, nullptr));
  ASSERT_NE(result, nullptr);
  // A set ignores order and repetition; the test is about which characters come back, not their
  // ranking.
  std::set<std::u16string> values;
  for (const auto& c : result->candidates) values.insert(c.value);
  EXPECT_EQ(values, (std::set<std::u16string>{u"b", u"d"}));
}

}  // namespace
