// A tiny feature dictionary whose costs can be worked out by hand, shared by
// the dictionary and recognizer tests.
//
// The cache covers 160 features, one a group, with two value levels (a
// feature of 0 is level 0, of 1 or more level 1) and one weight (10): its
// table is {6, 2, 0, 0}. The query is all ones (level 1 everywhere); a model
// "differing in n groups" stores level 0 (position 2, term 2) on the first n
// selected groups and level 1 (position 3, term 0) on the others, so its raw
// fast cost is its coefficient + 2n. Accurate elements hold two features
// with weight 64 (full vectors, and the compact ones when the average
// divides by 4), so their cost is 256 ((1 - a0)^2 + (1 - a1)^2) + coef.
#ifndef TESTS_RECOGNIZERS_TINY_DICTIONARY_H_
#define TESTS_RECOGNIZERS_TINY_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "recognizers/dictionary/computation_cache.h"
#include "recognizers/dictionary/feature_tree.h"

namespace tiny {

inline constexpr int32_t kFeatures = 160;

// Other caches of the same kind: bits a value (levels of one unit from 0)
// and the one weight.
inline std::shared_ptr<ocr::ComputationChache> cache(int32_t bits = 1, double weight = 10.0) {
  auto c = std::make_shared<ocr::ComputationChache>();
  c->first_dim = 0;
  c->end_dim = kFeatures;
  c->nb_bits_per_dim = bits;
  c->nb_dim_per_group = 1;
  c->min_average = 0.0;
  c->max_average = static_cast<double>(1 << bits);
  c->diff_averages_div_max_index_cached = 1.0;
  c->sqrt_inv_cov_bit_depth_ = 0;
  c->sqrt_inv_cov_discretiser.bit_depth = 0;
  c->sqrt_inv_cov_discretiser.boundaries.push_back({weight, -1, -1});
  c->build_cache();
  return c;
}

inline std::vector<int32_t> query() { return std::vector<int32_t>(kFeatures, 1); }

struct Model {
  uint16_t code = 'a';
  bool rotated = false;
  int32_t differing_groups = 0;
  int16_t fast_coef = 0;
  std::vector<int32_t> average{1, 1};
  double accurate_coef = 0.0;
  double min_ratio = 0.0;
  double max_ratio = 1e9;
  double samples_distance = 1.0;
};

class Builder {
 public:
  Builder() : tree_(std::make_unique<ocr::FeatureTree>()) {
    tree_->first_dim = 0;
    tree_->end_dim = kFeatures;
    tree_->nb_intermediate_elems = 10;
    tree_->average_distance_good_element_to_dico = 1.0;
    tree_->computation_cache = cache();
    tree_->all_fast_elems = std::make_shared<ocr::FastElements>();
    tree_->all_accurate_elems = std::make_shared<ocr::AccurateElements>();
    tree_->similar_characters_differentiation.accurate_objects = tree_->all_accurate_elems;
  }

  ocr::FeatureTree& tree() { return *tree_; }

  int32_t add(const Model& m) {
    const common::ExtendedUnicode value{m.code, static_cast<uint8_t>(m.rotated ? 1 : 0)};
    ocr::FastSingleCharacterProperties f;
    f.value = value;
    f.computation_cache = tree_->computation_cache;
    f.compressed_normal_dist_coef = m.fast_coef;
    for (int32_t k = 0; k < ocr::kNbSelectedGroups; ++k) f.compressed.push_back(k < m.differing_groups ? 2 : 3);
    f.nbFirstFeaturesToUse = ocr::kNbSelectedGroups;
    f.min_width_height_ratio = m.min_ratio;
    f.max_width_height_ratio = m.max_ratio;
    ocr::OptimizedSingleCharacterProperties a;
    a.value = value;
    a.average = m.average;
    a.sqrt_inverse_covariance_matrix_diag.assign(m.average.size(), 64);
    bool compact = true;
    for (int32_t v : m.average) compact = compact && v >= 0 && v % 4 == 0 && v / 4 < 256;
    if (compact) {
      for (int32_t v : m.average) a.average_bytes.push_back(static_cast<uint8_t>(v / 4));
      a.sqrt_inverse_covariance_matrix_diag_bytes.assign(m.average.size(), 64);
    }
    a.normal_distribution_coef = m.accurate_coef;
    a.averageDistanceFromSamplesToDicoElement_ = m.samples_distance;
    a.min_width_height_ratio = m.min_ratio;
    a.max_width_height_ratio = m.max_ratio;
    const auto position = static_cast<int32_t>(tree_->all_fast_elems->size());
    tree_->all_fast_elems->push_back(f);
    tree_->all_accurate_elems->push_back(a);
    tree_->value_to_index[value].push_back(position);
    return position;
  }

  // A neighbour list; call once every model is added.
  void neighbours(int32_t from, const std::vector<std::pair<double, int32_t>>& list) {
    const auto& models = *tree_->all_accurate_elems;
    ocr::SimilarObjects::NeighbourList entries;
    for (const auto& [d, to] : list) entries.emplace_back(d, &models[static_cast<size_t>(to)]);
    tree_->similar_characters_differentiation.data[&models[static_cast<size_t>(from)]] = entries;
  }

  std::unique_ptr<ocr::FeatureTree> finish() {
    tree_->finish_reading();
    return std::move(tree_);
  }

 private:
  std::unique_ptr<ocr::FeatureTree> tree_;
};

}  // namespace tiny

#endif  // TESTS_RECOGNIZERS_TINY_DICTIONARY_H_
