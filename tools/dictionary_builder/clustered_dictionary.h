// The clustered dictionary of the recognizer with clustering, built from the
// character models.
//
// Projection. The principal components of the models' means (each mean
// counted for its samples), each feature first divided by its spread within
// the models (pooled over them), give the projected dimensions: the first
// pass then ranks by distances in units of that spread, as the models' own
// costs weigh the features, rather than by the features that vary most
// between the means, which left more true characters out of the first
// pass's candidates. One scale for all of them keeps distances Euclidean,
// and it is chosen so that the models' projections fill about a byte
// around 128, the reference values being stored a byte each. The
// fixed-point rows are the scaled components times 65536.
//
// Clusters. k-means (Lloyd's iterations from an even spread of models) over
// the projected means; each cluster holds its rounded centre and the
// distinct characters of the models nearest to it, and also of the models
// for which it is the second nearest up to the `assignments`-th nearest
// centre: a character near the border of two clusters is then found from
// either side (the first pass takes the characters of a fixed number of
// nearest clusters, so this is what keeps the true character among them).
//
// Codes. Each dimension is quantized to max_nb_bits_per_dim bits between
// the low and high percentiles of the centres; a stored code carries every
// field's spare top bit set, so that a stored word minus a query's word
// never borrows between fields and is at least 0: the word difference then
// indexes the three tables directly, one entry for every possible
// difference (2^bucket_size of them), each the sum over the word's fields
// of the squared quantized difference (estimate), of that difference less
// one step (lower bound) and plus one step (upper bound), in the units of
// the exact squared distance.
#ifndef TOOLS_DICTIONARY_BUILDER_CLUSTERED_DICTIONARY_H_
#define TOOLS_DICTIONARY_BUILDER_CLUSTERED_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "tools/dictionary_builder/model_builder.h"
#include "tools/dictionary_builder/pca.h"

namespace dictionary_builder {

struct ClusteringOptions {
  int32_t nb_components = 40;   // at least ten words' worth of fields
  double models_per_cluster = 4.0;
  int32_t iterations = 12;
  int32_t assignments = 3;  // clusters each model's character is listed in
  int32_t bits_per_dimension = 3;
  int32_t bucket_size = 16;  // stored words are 16 bits
  double spread_floor = 6.0;  // the least spread a feature is divided by
};

// Per feature, the square root of the models' variances pooled over them
// (each counted for its samples), at least floor.
std::vector<double> pooled_spread(const std::vector<ClusterModel>& models, double floor);

// The principal components of the vectors divided feature by feature by
// spread, put back in the vectors' own units: the mean is the vectors', and
// component j . (x - mean) is the whitened projection of x.
PcaBasis whitened_principal_components(const std::vector<std::vector<double>>& vectors,
                                       const std::vector<double>& weights, const std::vector<double>& spread,
                                       size_t nb_components);

// The projection of a basis: rows of scale x component and the recentring
// 128 - scale x (component . mean), into the dictionary's four PCA fields.
void set_projection(ocr::FeatureTreeWithClustering& tree, const PcaBasis& basis, double scale);

// The projected vector as the PCA extractor computes it from these rows
// (64-bit sums, quotient truncated toward zero).
std::vector<int32_t> project(const ocr::FeatureTreeWithClustering& tree, const std::vector<int32_t>& raw);

// The comparator's quantization and tables for the given per-dimension
// ranges; then every cluster's stored code from its data.
void set_comparator(ocr::FeatureTreeWithClustering& tree, const std::vector<int32_t>& min_values,
                    const std::vector<int32_t>& max_values, int32_t bits_per_dimension, int32_t bucket_size);
void encode_clusters(ocr::FeatureTreeWithClustering& tree);

// k-means of points into about k clusters (empty ones dropped): the
// assignment of every point and the centres.
struct KMeansResult {
  std::vector<std::vector<double>> centres;
  std::vector<size_t> assignment;
};
KMeansResult k_means(const std::vector<std::vector<double>>& points, size_t k, int32_t iterations,
                     int32_t nb_threads);

// The whole dictionary from the models. Throws a std::string when there
// are no models.
std::shared_ptr<ocr::FeatureTreeWithClustering> build_clustered_dictionary(const std::vector<ClusterModel>& models,
                                                                           const ClusteringOptions& options,
                                                                           int32_t nb_threads);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_CLUSTERED_DICTIONARY_H_
