// Benchmarks of the clustered dictionary's first passes: the ten-word
// estimate and the exact squared distance over a dictionary of the size
// the recognizer with clustering screens (clusters of 160 projected
// dimensions, 3 bits a dimension in 16-bit words, so 40 words a code).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "recognizers/clustering/feature_tree_with_clustering.h"

namespace {

constexpr size_t kDims = 160;

ocr::FeatureTreeWithClustering make_dictionary(size_t clusters) {
  ocr::FeatureTreeWithClustering t;
  ocr::ClusterComparator& c = t.clusterComparator;
  c.discretization_factor = 0.25;
  c.inv_discretization_actor = 4.0;
  c.min_values.assign(kDims, 0);
  c.max_values.assign(kDims, 31);
  c.max_nb_bits_per_dim = 3;
  c.bucket_size = 16;
  c.cache_average.assign(1 << 16, 1);
  std::mt19937 random(7);
  std::uniform_int_distribution<uint32_t> value(0, 31);
  for (size_t k = 0; k < clusters; ++k) {
    std::vector<uint32_t> data(kDims);
    for (auto& v : data) v = value(random);
    ocr::DiscretizedFeatures code;
    c.encode(data, code);
    ocr::Cluster cluster;
    cluster.average = {code.cache, code.data};
    cluster.values = {{static_cast<uint16_t>(0x4E00 + k), 0}};
    cluster.update_all_rotated();
    t.all_clusters.push_back(std::move(cluster));
  }
  t.finish_reading();
  return t;
}

std::vector<int32_t> query() {
  std::vector<int32_t> q(kDims);
  for (size_t i = 0; i < kDims; ++i) q[i] = static_cast<int32_t>((i * 7) % 32);
  return q;
}

// A query at the minima: every word difference lies in the estimate's table.
void BM_FastPass(benchmark::State& state) {
  const auto t = make_dictionary(static_cast<size_t>(state.range(0)));
  const std::vector<int32_t> q(kDims, 0);
  for (auto _ : state) {
    ocr::ClusterCandidates candidates(1e9);
    t.find_clusters_fast(q, candidates, -1, true);
    std::vector<ocr::ClusterCost> ranked;
    candidates.collect(ranked);
    benchmark::DoNotOptimize(ranked.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FastPass)->Arg(1000)->Arg(5000);

// A query inside the range: most clusters have a word below the query's,
// outside the table, and are costed exactly instead.
void BM_FastPassWithFallback(benchmark::State& state) {
  const auto t = make_dictionary(static_cast<size_t>(state.range(0)));
  const auto q = query();
  for (auto _ : state) {
    ocr::ClusterCandidates candidates(1e9);
    t.find_clusters_fast(q, candidates, -1, true);
    std::vector<ocr::ClusterCost> ranked;
    candidates.collect(ranked);
    benchmark::DoNotOptimize(ranked.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FastPassWithFallback)->Arg(1000)->Arg(5000);

void BM_AccuratePass(benchmark::State& state) {
  const auto t = make_dictionary(static_cast<size_t>(state.range(0)));
  const auto q = query();
  for (auto _ : state) {
    ocr::ClusterCandidates candidates(1e9);
    t.find_clusters_accurate(q, candidates, true);
    std::vector<ocr::ClusterCost> ranked;
    candidates.collect(ranked);
    benchmark::DoNotOptimize(ranked.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AccuratePass)->Arg(1000)->Arg(5000);

}  // namespace
