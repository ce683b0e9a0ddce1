// A tiny clustered dictionary whose cluster ranking can be worked out by
// hand, shared by the clustered dictionary and recognizer tests.
//
// Ten dimensions, 3 bits a dimension in words of 4 bits: every word holds
// one dimension's code, and with minima 0 and factors 1 a code is the value
// itself (0..7). The estimate's table is cache_average[d] = 10 d for the
// word differences d = 0..7, so a cluster at or above the query in every
// dimension has the fast cost 10 x (sum of its differences), while its
// exact cost is the sum of their squares. A cluster below the query in
// some dimension gives a negative difference, outside the table: it is
// ranked by its exact cost.
//
// The query is 2 in every dimension; the clusters, in dictionary order:
//   a        +1 on dimensions 0..3    fast 40, exact 4
//   b        +2 on dimension 0        fast 20, exact 4
//   c (rot.) +3 on dimension 0        fast 30, exact 9
//   d        -1 on dimension 0        fast (exact) 1, exact 1
// Fast ranking: d 1, b 20, c 30, a 40. Exact ranking: d 1, a 4, b 4, c 9.
// The projection is the identity in fixed point (65536 over 65536).
#ifndef TESTS_RECOGNIZERS_CLUSTERING_TINY_CLUSTERED_DICTIONARY_H_
#define TESTS_RECOGNIZERS_CLUSTERING_TINY_CLUSTERED_DICTIONARY_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "recognizers/clustering/feature_tree_with_clustering.h"

namespace tiny_clustered {

inline constexpr size_t kDims = 10;

inline std::vector<int32_t> query() { return std::vector<int32_t>(kDims, 2); }

inline ocr::ClusterComparator comparator() {
  ocr::ClusterComparator c;
  c.discretization_factor = 1.0;
  c.inv_discretization_actor = 1.0;
  c.min_values.assign(kDims, 0);
  c.max_values.assign(kDims, 7);
  c.max_nb_bits_per_dim = 3;
  c.bucket_size = 4;
  for (int32_t d = 0; d < 8; ++d) {
    c.cache_average.push_back(10 * d);
    c.cache_min.push_back(d > 0 ? (d - 1) * (d - 1) : 0);
    c.cache_max.push_back((d + 1) * (d + 1));
  }
  return c;
}

// A cluster of the characters whose data is the query plus the offsets.
inline ocr::Cluster cluster(const ocr::ClusterComparator& c, const std::vector<int32_t>& offsets,
                            std::vector<common::ExtendedUnicode> values) {
  std::vector<uint32_t> data(kDims, 2);
  for (size_t i = 0; i < offsets.size(); ++i) data[i] = static_cast<uint32_t>(2 + offsets[i]);
  ocr::DiscretizedFeatures code;
  c.encode(data, code);
  ocr::Cluster out;
  out.average.cache = code.cache;
  out.average.data = data;
  out.values = std::move(values);
  out.update_all_rotated();
  return out;
}

inline void set_identity_projection(ocr::FeatureTreeWithClustering& t) {
  t.trans_pca_transform_stl.assign(kDims, std::vector<int32_t>(kDims, 0));
  for (size_t i = 0; i < kDims; ++i) t.trans_pca_transform_stl[i][i] = 65536;
  t.pca_recenter_stl.assign(kDims, 0);
  t.pca_transform = ocr::PcaMatrix(kDims, kDims, 0.0);
  for (size_t i = 0; i < kDims; ++i) t.pca_transform(i, i) = 1.0;
  t.pca_recenter = ocr::PcaVector(kDims, 0.0);
}

inline std::shared_ptr<ocr::FeatureTreeWithClustering> dictionary() {
  auto t = std::make_shared<ocr::FeatureTreeWithClustering>();
  t->clusterComparator = comparator();
  const auto& c = t->clusterComparator;
  t->all_clusters.push_back(cluster(c, {1, 1, 1, 1}, {{'a', 0}}));
  t->all_clusters.push_back(cluster(c, {2}, {{'b', 0}}));
  t->all_clusters.push_back(cluster(c, {3}, {{'c', 1}}));
  t->all_clusters.push_back(cluster(c, {-1}, {{'d', 0}}));
  set_identity_projection(*t);
  t->finish_reading();
  return t;
}

}  // namespace tiny_clustered

#endif  // TESTS_RECOGNIZERS_CLUSTERING_TINY_CLUSTERED_DICTIONARY_H_
