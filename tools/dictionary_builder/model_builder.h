// Character models and their assembly into a feature dictionary.
//
// Models. The samples of one character are split by k-means (k-means++
// seeding, Euclidean on the features) when the spread calls for it: k grows
// from 1 while each step cuts the within-cluster sum of squares to at most
// `split_gain` of the previous one and every cluster keeps `min_cluster`
// samples. Each cluster gives a model: its mean, its per-feature variance,
// its sample count and the range of its ratio feature.
//
// Refinement. The means of the samples are where the samples of one
// character crowd, not where the line between two characters falls; the
// means are then moved against each other's samples (refine_means, below).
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
#include <functional>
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
  // Added to the model's cost, as a share of its samples' mean cost: a
  // look-alike that must read worse than the letter drawn like it.
  double extra_cost_share = 0.0;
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

// Each model's spread per feature (its variance shrunk towards the pooled
// one, within the floor and the ceiling) and its Gaussian term in units of
// one squared spread (the smallest 0, times `normal_coef_weight`).
struct ModelSpreads {
  std::vector<std::vector<double>> sigmas;
  std::vector<double> log_determinants;
};
ModelSpreads model_spreads(const std::vector<ClusterModel>& models, const WeightOptions& options, int32_t nb_features);

// Discriminative refinement of the models' means (learning vector
// quantisation with a sigmoid over the relative margin). Each training
// sample pulls the nearest model of its own character towards it and pushes
// the nearest model of another character away, both in proportion to how
// close the call is: 4 s (1 - s), s the sigmoid of `steepness` times
// (own - rival) / (own + rival) over the models' costs (spreads and
// Gaussian terms as the dictionary will have them). A sample read right by
// a wide margin, or wrong by one, moves nothing. The moves of one epoch are
// summed and applied together, each model's divided by the number of its
// own samples (at least `min_count`), times a rate that falls linearly to
// 0 over the epochs. Spreads and ratio bounds stay as they are.
struct RefineOptions {
  int32_t epochs = 0;  // 0: the means stay
  double rate = 0.5;
  double steepness = 20.0;
  double min_count = 8.0;
  // The rival of a sample is sought among the nb_candidates models the
  // dictionary's search over the current means finds nearest to each of
  // probes_per_label samples of its label, found again every refresh_every
  // epochs; 0: among every model.
  int32_t nb_candidates = 32;
  int32_t probes_per_label = 8;
  int32_t refresh_every = 2;
};
struct RefineSample {
  int32_t label = 0;             // as in model_label
  const Features* x = nullptr;
};
struct RefineReport {
  std::vector<double> training_errors;  // per epoch, before its moves: share of samples nearer a rival
  double search_seconds = 0.0;          // finding the candidates
};
// A model is no rival of a sample when their labels share a group of
// group_of_label (one glyph: nothing in the image tells them apart); -1
// and an empty group_of_label: no group.
RefineReport refine_means(std::vector<ClusterModel>& models, const std::vector<int32_t>& model_label,
                          const std::vector<RefineSample>& samples, const std::vector<int32_t>& group_of_label,
                          const WeightOptions& weights, int32_t nb_features, const RefineOptions& options,
                          int32_t nb_threads);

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

// The models of tree whose character keep() accepts, in their order, as a
// dictionary of their own: the same settings, cost table and rescaling
// reference, so each of them costs a query exactly as in tree; the similar
// lists are found again among the models kept (as fill_similar_models).
std::unique_ptr<ocr::FeatureTree> dictionary_subset(const ocr::FeatureTree& tree,
                                                    const std::function<bool(const common::ExtendedUnicode&)>& keep,
                                                    int32_t nb_threads);

// The pooled variance the weights shrink towards (exposed for tests).
std::vector<double> pooled_variance(const std::vector<ClusterModel>& models, int32_t nb_features);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_MODEL_BUILDER_H_
