// The first-pass searches of the clustered dictionary, its candidate
// collector, its load-time checks and its explanation text.
#include "recognizers/clustering/feature_tree_with_clustering.h"

#include <algorithm>
#include <sstream>

namespace ocr {

// Ranks the clusters of a loaded dictionary against one projected query vector. The two searches
// encode the query once, cost the clusters they visit and offer each cost to a ClusterCandidates,
// which keeps the good matches and a shrinking heap of others until collect merges and sorts them.
// The entries point into all_clusters, so that vector must stay unchanged while a ranking is in
// use. finish_reading belongs after loading and before the first search, as the searches do not
// repeat its checks.
void Cluster::update_all_rotated() {
  // A cluster without values also counts as all rotated, so searches skip it unless rotated
  // characters are allowed. Call this again whenever values changes, since the searches read only
  // the flag.
  all_rotated = std::all_of(values.begin(), values.end(),
                            [](const common::ExtendedUnicode& c) { return c.is_rotated != 0; });
}

// ---------------------------------------------------------------------------
// ClusterCandidates

ClusterCandidates::ClusterCandidates(double max_cost, int32_t nb_wanted, double good_match_threshold)
    : remaining_capacity_(nb_wanted),
      others_threshold_(max_cost),
      max_cost_(max_cost),
      nb_wanted_(nb_wanted),
      good_match_threshold_(good_match_threshold) {
  // The spare slot and the clamp are for sizing only; a negative wanted count reserves one entry
  // and leaves no room for others.
  others_.reserve(static_cast<size_t>(std::max(nb_wanted, 0)) + 1);
  good_matches_.reserve(2 * static_cast<size_t>(std::max(nb_wanted, 0)));
}

void ClusterCandidates::offer(double cost, const Cluster* cluster) {
  // Written as a negated comparison so that a NaN cost is refused along with costs equal to or
  // above the maximum.
  if (!(cost < max_cost_)) return;
  if (cost < good_match_threshold_) {
    good_matches_.emplace_back(cost, cluster);
    if (remaining_capacity_ > 0) {
      // Keeps others_ no larger than remaining_capacity_. With 3 wanted and others at 5000, 6000
      // and 7000, a good match at 100 evicts 7000 and lowers the capacity to 2. The heap cannot be
      // empty here, because its size is at least a positive capacity.
      if (static_cast<int64_t>(others_.size()) >= remaining_capacity_) {
        std::pop_heap(others_.begin(), others_.end());
        others_.pop_back();
      }
      --remaining_capacity_;
    }
    // Good matches are stored even once the capacity is zero, so they alone may exceed the wanted
    // count.
    return;
  }
  push_other(cost, cluster);
}

void ClusterCandidates::push_other(double cost, const Cluster* cluster) {
  // Costs coming through offer are already below this threshold; the test matters for direct
  // callers, for whom a cost equal to it is still admitted.
  if (remaining_capacity_ < 1 || cost > others_threshold_) return;
  const ClusterCost entry(cost, cluster);
  if (static_cast<int64_t>(others_.size()) >= remaining_capacity_) {
    if (!(others_.front().first > cost)) return;  // a tie keeps the old entry
    // pop_heap moves the worst entry to the back, where the new one overwrites it; the push_heap
    // below then restores the heap order. Without that call front() would no longer be the worst
    // entry.
    std::pop_heap(others_.begin(), others_.end());
    others_.back() = entry;
  } else {
    others_.push_back(entry);
  }
  std::push_heap(others_.begin(), others_.end());
}

void ClusterCandidates::collect(std::vector<ClusterCost>& out) const {
  out = good_matches_;
  if (static_cast<int64_t>(out.size()) < nb_wanted_) {
    // Sorts a copy, because the method is const and others_ has to remain a heap for later offers.
    std::vector<ClusterCost> rest = others_;
    std::sort(rest.begin(), rest.end());
    for (const ClusterCost& entry : rest) {
      if (static_cast<int64_t>(out.size()) >= nb_wanted_) break;
      out.push_back(entry);
    }
  }
  // Good matches were appended in search order, so the whole list needs sorting. Equal costs fall
  // back to the address, which for clusters of one dictionary is their order in all_clusters.
  std::sort(out.begin(), out.end());
}

// ---------------------------------------------------------------------------
// Searches

double FeatureTreeWithClustering::fast_cost(const Cluster& cluster, const DiscretizedFeatures& query) const {
  // The estimate's table covers only some word differences; a cluster it
  // cannot cost is ranked by its exact squared distance, which the estimate
  // approximates in the same units.
  if (const std::optional<int32_t> estimate = clusterComparator.discretized_cost(cluster.average, query)) {
    return static_cast<double>(*estimate);
  }
  return static_cast<double>(clusterComparator.squared_distance(cluster.average, query));
}

void FeatureTreeWithClustering::find_clusters_fast(const std::vector<int32_t>& query, ClusterCandidates& candidates,
                                                   int32_t max_nb_searched_clusters, bool allow_rotated) const {
  DiscretizedFeatures code;
  clusterComparator.encode(query, code);
  // A setting of -1 becomes 4294967295 and is cut to the cluster count, while 0 searches nothing.
  // Skipped rotated clusters still use up part of this count.
  const size_t count = std::min(static_cast<size_t>(static_cast<uint32_t>(max_nb_searched_clusters)),
                                all_clusters.size());
  for (size_t i = 0; i < count; ++i) {
    const Cluster& cluster = all_clusters[i];
    if (!allow_rotated && cluster.all_rotated) continue;
    candidates.offer(fast_cost(cluster, code), &cluster);
  }
}

void FeatureTreeWithClustering::find_clusters_accurate(const std::vector<int32_t>& query,
                                                       ClusterCandidates& candidates, bool allow_rotated) const {
  DiscretizedFeatures code;
  clusterComparator.encode(query, code);
  for (const Cluster& cluster : all_clusters) {
    // A cluster mixing upright and rotated values passes this test; the rotated ones have to be
    // filtered out later, when characters are taken from it.
    if (!allow_rotated && cluster.all_rotated) continue;
    candidates.offer(static_cast<double>(clusterComparator.squared_distance(cluster.average, code)), &cluster);
  }
}

const Cluster& FeatureTreeWithClustering::find_corresponding_cluster(const common::ExtendedUnicode& character) const {
  // A linear walk in dictionary order; a character held by several clusters resolves to the
  // earliest one. The returned reference points into all_clusters.
  for (const Cluster& cluster : all_clusters) {
    if (std::find(cluster.values.begin(), cluster.values.end(), character) != cluster.values.end()) return cluster;
  }
  std::ostringstream text;
  text << "find_corresponding_cluster : cluster not found, value = ";
  common::stream_extended_unicode(text, character);
  throw text.str();
}

std::string FeatureTreeWithClustering::explain_accurate_cost(const common::ExtendedUnicode& character,
                                                             const std::vector<int32_t>& query) const {
  const Cluster& cluster = find_corresponding_cluster(character);
  DiscretizedFeatures code;
  clusterComparator.encode(query, code);
  std::ostringstream text;
  text << "value: ";
  common::stream_extended_unicode(text, character);
  text << "\n----------------------- explanations of accurate cost ---------------------\n\n"
       << clusterComparator.explain(cluster.average, code) << '\n';
  return text.str();
}

CharacterSet FeatureTreeWithClustering::get_character_set() const {
  CharacterSet set(false);
  for (const Cluster& cluster : all_clusters) {
    for (const auto& c : cluster.values) set.add(c);
  }
  return set;
}

void print_cluster_values(std::ostream& out, const Cluster& cluster) {
  out << "values = ";
  for (const auto& c : cluster.values) {
    out << ' ';
    common::stream_extended_unicode(out, c);
  }
  out << '\n';
}

// ---------------------------------------------------------------------------
// Load-time checks

void FeatureTreeWithClustering::finish_reading() const {
  const ClusterComparator& c = clusterComparator;
  // The packing is checked first; all faults here are thrown as std::string, so a handler for
  // std::exception does not catch them.
  if (!c.packing_is_valid()) {
    throw "clustered dictionary with unusable packing: " + std::to_string(c.max_nb_bits_per_dim) +
        " bits a dimension in words of " + std::to_string(c.bucket_size) + " bits";
  }
  // The projection may have fewer rows than there are minima, but not more: 40 rows with 50 minima
  // pass, 50 rows with 40 throw.
  if (trans_pca_transform_stl.size() > c.min_values.size()) {
    throw "clustered dictionary projecting onto " + std::to_string(trans_pca_transform_stl.size()) +
        " dimensions with minima for " + std::to_string(c.min_values.size());
  }
  for (size_t i = 0; i < all_clusters.size(); ++i) {
    const ClusterAverage& average = all_clusters[i].average;
    if (average.cache.size() < kEstimateWords) {
      throw "clustered dictionary: cluster " + std::to_string(i) + " has a code of " +
          std::to_string(average.cache.size()) + " words, fewer than " + std::to_string(kEstimateWords);
    }
    if (average.data.size() > c.min_values.size()) {
      throw "clustered dictionary: cluster " + std::to_string(i) + " holds " + std::to_string(average.data.size()) +
          " values for " + std::to_string(c.min_values.size()) + " dimension minima";
    }
  }
}

}  // namespace ocr
