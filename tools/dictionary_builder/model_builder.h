// Character models and their assembly into a feature dictionary.
//
// Models. The samples of one character are split by k-means (k-means++
// seeding, Euclidean on the features) when the spread calls for it: k grows
// from 1 while each step cuts the within-cluster sum of squares to at most
// `split_gain` of the previous one and every cluster keeps `min_cluster`
// samples. Each cluster gives a model: its mean, its per-feature variance,
// its sample count and the range of its ratio feature.
//
// Weights. A model's spread per feature is its variance shrunk towards the
// pooled variance of all models (`shrink` samples' worth of the pooled
// value), then kept between `sigma_floor` and `sigma_ceiling` times the
// pooled spread (a model allowed a much wider spread than the others would
// draw in every odd sample); its weight is `weight_scale` /
// sigma, so that its accurate cost is U (diff / sigma)^2 summed, with U =
// weight_scale^2 / 16. The weights stay below 256 and a cost cannot
// overflow a 32-bit sum. `normal_distribution_coef` is the Gaussian's
// log-determinant term, U * sum 2 ln(sigma / pooled sigma), shifted so that
// the smallest is 0, times `normal_coef_weight`.
//
// Fast elements. The cache compresses every feature to 64 levels of 16
// (0..1024), one feature a group, with 16 weight codes from a quantisation
// tree cut at the quantiles of the fast weights of all models' selected
// features. A fast weight is the accurate one times 2.5 lambda, so that a
// fast term is lambda^2 times the accurate term of that feature; lambda is
// the largest value (at most 1) that keeps 115 terms in 32 bits.
#ifndef TOOLS_DICTIONARY_BUILDER_MODEL_BUILDER_H_
#define TOOLS_DICTIONARY_BUILDER_MODEL_BUILDER_H_

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "foundation/text/extended_unicode.h"
#include "recognizers/dictionary/feature_tree.h"

namespace dictionary_builder {

using Features = std::vector<int32_t>;

struct ClusterModel {
  common::ExtendedUnicode value;
  int32_t nb_samples = 0;
  std::vector<double> mean;
  std::vector<double> variance;  // biased, per feature
  double min_ratio = 0.0;
  double max_ratio = 0.0;
};

struct ClusterOptions {
  int32_t max_models = 4;
  int32_t min_cluster = 8;
  double split_gain = 0.7;
  int32_t ratio_index = 0;  // the ratio feature
};

std::vector<ClusterModel> cluster_samples(const common::ExtendedUnicode& value, const std::vector<Features>& samples,
                                          const ClusterOptions& options, std::mt19937& random);

struct WeightOptions {
  double weight_scale = 960.0;
  double sigma_floor = 6.0;
  double sigma_ceiling = 1.3;  // largest spread, as a multiple of the pooled one
  double shrink = 50.0;
  double normal_coef_weight = 1.0;
};

// The search settings the builder tunes.
struct SearchSettings {
  int32_t nb_intermediate_elems = 64;
  int32_t height_width_ratio_index = 0;
  double fast_dist_good_match_threshold = 0.0;
  double accurate_dist_good_match_threshold = 0.0;
  double max_dist_good_match = 0.0;
  double optimality_ratio = 2.0;
  double fast_dist_recenter_coef = 0.0;
  double accurate_dist_recenter_coef = 0.0;
  int32_t max_nb_similar = 16;
};

// A searchable dictionary (finish_reading has run), without similar lists.
std::unique_ptr<ocr::FeatureTree> assemble_dictionary(const std::vector<ClusterModel>& models,
                                                      const WeightOptions& options, int32_t nb_features);

void apply_search_settings(ocr::FeatureTree& tree, const SearchSettings& settings);

// Fills the similar-model lists: for every model, up to max_nb_similar other
// models ascending by the cost of their mean under it, through the tree's
// own search over all models; every model gets a list, empty or not.
void fill_similar_models(ocr::FeatureTree& tree, int32_t max_nb_similar, int32_t nb_threads);

// The pooled variance the weights shrink towards (exposed for tests).
std::vector<double> pooled_variance(const std::vector<ClusterModel>& models, int32_t nb_features);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_MODEL_BUILDER_H_
