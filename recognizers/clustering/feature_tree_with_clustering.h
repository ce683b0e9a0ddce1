// ocr::FeatureTreeWithClustering: the clustered feature dictionary of the
// recognizer with clustering, and the first-pass searches over it.
//
// A cluster groups characters that share one reference vector of PCA-
// projected features, held as plain values (average.data) and packed
// (average.cache, the comparator's code). The dictionary also carries the
// PCA projection, in doubles and as integer copies, and serves it to the
// PCA extractor as its ocr::PCAMatrixContainer.
//
// Searches (one projected query vector):
//   find_clusters_fast      the first max_nb_searched_clusters clusters (all
//                           when that count, as unsigned, is not below the
//                           cluster count), ranked by the comparator's
//                           ten-word estimate; a cluster whose words fall
//                           outside the estimate's table, or a query code
//                           shorter than ten words, is ranked by its exact
//                           squared distance instead;
//   find_clusters_accurate  every cluster, by the exact squared distance.
// Both skip clusters that hold only rotated characters unless rotated ones
// are allowed, and offer each cost to a ClusterCandidates collector.
//
// Filled once by load (the reader checks what the searches rely on: every
// code at least ten words, packing settings usable, every vector within the
// comparator's minima), then only read: any number of threads may search it.
#ifndef RECOGNIZERS_CLUSTERING_FEATURE_TREE_WITH_CLUSTERING_H_
#define RECOGNIZERS_CLUSTERING_FEATURE_TREE_WITH_CLUSTERING_H_

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "features/pca_matrix_container.h"
#include "foundation/text/character_set.h"
#include "foundation/text/extended_unicode.h"
#include "recognizers/clustering/cluster_comparator.h"

namespace ocr {

struct Cluster {
  ClusterAverage average;
  std::vector<common::ExtendedUnicode> values;
  bool all_rotated = true;  // every value rotated (true for none); not stored

  // all_rotated from values.
  void update_all_rotated();
};

using ClusterCost = std::pair<double, const Cluster*>;

// The bounded collector of a first pass: every good match (cost below
// good_match_threshold) and, in a max-heap, the best of the others, so that
// both together stay within the wanted count while good matches are few.
class ClusterCandidates {
 public:
  // The recognizer's settings: 60 wanted, good matches below 4000, the
  // others and every accepted cost below max_cost.
  explicit ClusterCandidates(double max_cost, int32_t nb_wanted = 60, double good_match_threshold = 4000.0);

  // A cost the pass found for a cluster.
  void offer(double cost, const Cluster* cluster);
  // Bounded insertion into the others.
  void push_other(double cost, const Cluster* cluster);
  // The good matches and, while fewer than nb_wanted, the best others, all
  // ascending by (cost, cluster address).
  void collect(std::vector<ClusterCost>& out) const;

  const std::vector<ClusterCost>& good_matches() const { return good_matches_; }
  const std::vector<ClusterCost>& others() const { return others_; }
  int32_t remaining_capacity() const { return remaining_capacity_; }

 private:
  std::vector<ClusterCost> good_matches_;
  int32_t remaining_capacity_;
  std::vector<ClusterCost> others_;  // max-heap
  double others_threshold_;
  double max_cost_;
  int32_t nb_wanted_;
  double good_match_threshold_;
};

class FeatureTreeWithClustering : public PCAMatrixContainer {
 public:
  static constexpr const char* kClassName = "FeatureTreeWithClustering";
  static constexpr const char* kRootName = "feature_tree_with_clustering";

  FeatureTreeWithClustering() = default;

  // PCAMatrixContainer.
  const PcaMatrix& get_pca_transform() const override { return pca_transform; }
  const PcaVector& get_pca_recenter() const override { return pca_recenter; }
  const std::vector<std::vector<int32_t>>& get_trans_pca_transform_stl() const override {
    return trans_pca_transform_stl;
  }
  const std::vector<int32_t>& get_pca_recenter_stl() const override { return pca_recenter_stl; }
  int32_t get_pca_stl_divisor() const override { return pca_stl_divisor; }
  std::string get_class_name() const override { return kClassName; }

  // "value: " + the character, the title line, an empty line, the
  // comparator's explanation of the character's cluster against the query
  // and a line feed. Throws as find_corresponding_cluster.
  virtual std::string explain_accurate_cost(const common::ExtendedUnicode& character,
                                            const std::vector<int32_t>& query) const;

  // Reads the file (".xml" or ".bin"); failures are common::BasicException
  // -15000, -15001 or -15002.
  void load(const std::filesystem::path& path);
  // Checks what the searches rely on; throws a std::string naming the fault.
  // Called by the reader.
  void finish_reading() const;

  void find_clusters_fast(const std::vector<int32_t>& query, ClusterCandidates& candidates,
                          int32_t max_nb_searched_clusters, bool allow_rotated) const;
  void find_clusters_accurate(const std::vector<int32_t>& query, ClusterCandidates& candidates,
                              bool allow_rotated) const;
  // The fast cost of one cluster against an encoded query (see the file
  // comment for the fallback).
  double fast_cost(const Cluster& cluster, const DiscretizedFeatures& query) const;

  // The first cluster holding the character; throws the std::string
  // "find_corresponding_cluster : cluster not found, value = " + character.
  const Cluster& find_corresponding_cluster(const common::ExtendedUnicode& character) const;
  // Every character of every cluster, without the all-characters flag.
  CharacterSet get_character_set() const;

  std::vector<Cluster> all_clusters;
  ClusterComparator clusterComparator;
  PcaMatrix pca_transform;
  std::vector<std::vector<int32_t>> trans_pca_transform_stl;
  PcaVector pca_recenter;
  std::vector<int32_t> pca_recenter_stl;
  int32_t pca_stl_divisor = 65536;
};

// "values = ", then a blank and each character, then a line feed.
void print_cluster_values(std::ostream& out, const Cluster& cluster);

}  // namespace ocr

#endif  // RECOGNIZERS_CLUSTERING_FEATURE_TREE_WITH_CLUSTERING_H_
