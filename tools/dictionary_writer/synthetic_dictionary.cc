// Synthetic dictionaries: random models placed where a real builder would
// put them in the cache table.
#include "tools/dictionary_writer/synthetic_dictionary.h"

#include <random>

namespace dictionary_writer {

namespace {

// Builds a feature tree from seeded random numbers, and queries close to one of its models. For
// each model a single pair of draws per dimension feeds both the accurate bytes and the fast
// positions, so the two lists describe the same model. The cache is made first because every fast
// element shares it, and finish_reading runs last, on the filled lists.
std::shared_ptr<ocr::ComputationChache> synthetic_cache(int32_t nb_dims) {
  auto cache = std::make_shared<ocr::ComputationChache>();
  cache->first_dim = 0;
  cache->end_dim = nb_dims;
  cache->nb_bits_per_dim = 4;
  cache->nb_dim_per_group = 1;
  cache->min_average = 0.0;
  cache->max_average = 1024.0;
  cache->diff_averages_div_max_index_cached = 64.0;
  cache->sqrt_inv_cov_bit_depth_ = 3;
  ocr::QuantizationTree& tree = cache->sqrt_inv_cov_discretiser;
  tree.bit_depth = 3;
  // A complete binary tree in array order: nodes 0 to 6 are inner, with children at 2i+1 and 2i+2,
  // and nodes 7 to 14 are the eight leaves. Node 6 points to 13 and 14, the last two.
  tree.boundaries.resize(15);
  for (int32_t i = 0; i < 7; ++i) {
    tree.boundaries[static_cast<size_t>(i)].lower = 2 * i + 1;
    tree.boundaries[static_cast<size_t>(i)].upper = 2 * i + 2;
    tree.boundaries[static_cast<size_t>(i)].cut_point = 0.0;
  }
  for (int32_t leaf = 0; leaf < 8; ++leaf) tree.boundaries[static_cast<size_t>(7 + leaf)].cut_point = 0.05 * (leaf + 1);
  cache->build_cache();
  return cache;
}

}  // namespace

std::unique_ptr<ocr::FeatureTree> make_synthetic_dictionary(const SyntheticShape& shape) {
  auto tree = std::make_unique<ocr::FeatureTree>();
  std::mt19937 random(shape.seed);
  std::uniform_int_distribution<int32_t> byte(0, 255), weight(0, 7);
  tree->first_dim = 0;
  tree->end_dim = shape.nb_dims;
  tree->nb_intermediate_elems = shape.nb_intermediate_elems;
  tree->average_distance_good_element_to_dico = 1000.0;
  tree->computation_cache = synthetic_cache(shape.nb_dims);
  tree->all_fast_elems = std::make_shared<ocr::FastElements>();
  tree->all_accurate_elems = std::make_shared<ocr::AccurateElements>();
  const int32_t levels = 16;
  for (int32_t i = 0; i < shape.nb_models; ++i) {
    // Characters repeat once i passes nb_characters. With 7000 models and 3500 characters, models
    // 0 and 3500 both get 0x4E00. nb_characters must not be 0 when there are models.
    const common::ExtendedUnicode value{static_cast<uint16_t>(0x4E00 + i % shape.nb_characters), 0};
    ocr::OptimizedSingleCharacterProperties a;
    a.value = value;
    a.averageDistanceFromSamplesToDicoElement_ = 1000.0;
    std::vector<int32_t> codes(static_cast<size_t>(shape.nb_dims));
    for (int32_t d = 0; d < shape.nb_dims; ++d) {
      const int32_t b = byte(random);
      const int32_t s = weight(random);
      a.average_bytes.push_back(static_cast<uint8_t>(b));
      a.sqrt_inverse_covariance_matrix_diag_bytes.push_back(static_cast<uint8_t>(8 * (s + 1)));
      // Each weight code spans 32 positions, and the value level is added to the middle of that
      // span. For b = 200 and s = 3 this is 96 + 16 + 800 * 16 / 1024, with the last term cut to
      // 12, so 124. The largest result is 224 + 16 + 15 = 255.
      codes[static_cast<size_t>(d)] = s * 2 * levels + levels + (4 * b) * levels / 1024;
    }
    ocr::FastSingleCharacterProperties f;
    f.value = value;
    f.computation_cache = tree->computation_cache;
    // With one dimension a group, a group number is also an index into codes, so nb_dims must
    // exceed every number in kGroupSelection.
    for (int32_t group : ocr::kGroupSelection) f.compressed.push_back(codes[static_cast<size_t>(group)]);
    f.nbFirstFeaturesToUse = ocr::kNbSelectedGroups;
    tree->all_fast_elems->push_back(std::move(f));
    tree->all_accurate_elems->push_back(std::move(a));
    tree->value_to_index[value].push_back(i);
  }
  tree->similar_characters_differentiation.accurate_objects = tree->all_accurate_elems;
  tree->finish_reading();
  return tree;
}

std::vector<int32_t> synthetic_query(const ocr::FeatureTree& tree, int32_t model, int32_t noise, uint32_t seed) {
  std::mt19937 random(seed);
  // noise must not be negative, or the range would be reversed. A byte of 200 with noise 10 gives
  // a value from 790 to 810.
  std::uniform_int_distribution<int32_t> shift(-noise, noise);
  const auto& a = (*tree.all_accurate_elems)[static_cast<size_t>(model)];
  std::vector<int32_t> x;
  for (uint8_t b : a.average_bytes) x.push_back(4 * int32_t{b} + shift(random));
  return x;
}

}  // namespace dictionary_writer
