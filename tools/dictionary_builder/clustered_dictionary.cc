// Projection, k-means, quantization and the cost tables of the clustered
// dictionary.
#include "tools/dictionary_builder/clustered_dictionary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "tools/dictionary_builder/parallel.h"

namespace dictionary_builder {

namespace {

// Turns character models into a two-stage lookup dictionary: the models' means are projected onto
// a few principal components, grouped by k-means, and each centre is packed into small codes whose
// differences index precomputed distance tables. build_clustered_dictionary drives it in a fixed
// order: the basis and scale first, then the clusters and their character lists, then the
// comparator from the stored centres, and last the codes, which need the comparator. The
// projection is kept both in floating point and as integers times the constant below, so the two
// forms have to be changed together.
constexpr double kFixedPoint = 65536.0;

// Rounds and saturates: converting a double outside the int32_t range is undefined, and the
// squared distances in the tables or a large scale can reach past it. Both limits are exact as
// doubles.
int32_t to_int(double x) {
  return static_cast<int32_t>(std::clamp(std::round(x), -2147483648.0, 2147483647.0));
}

double squared(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return s;
}

// The value at fraction q of the sorted values.
double quantile(std::vector<double> values, double q) {
  // Takes its values by copy because nth_element reorders them. The index is q times the count,
  // cut down and kept below the count: of 50 values, q 0.01 gives index 0 and q 0.99 gives index
  // 49. An empty list gives 0.
  if (values.empty()) return 0.0;
  const size_t i = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
  return values[i];
}

}  // namespace

// The integer rows are the transpose of pca_transform: that one is indexed feature then component,
// the rows component then feature, so that project can walk one row per output.
void set_projection(ocr::FeatureTreeWithClustering& tree, const PcaBasis& basis, double scale) {
  const size_t a = basis.mean.size(), b = basis.components.size();
  tree.pca_transform = ocr::PcaMatrix(a, b);
  tree.pca_recenter = ocr::PcaVector(b);
  tree.trans_pca_transform_stl.assign(b, std::vector<int32_t>(a, 0));
  tree.pca_recenter_stl.assign(b, 0);
  tree.pca_stl_divisor = static_cast<int32_t>(kFixedPoint);
  for (size_t j = 0; j < b; ++j) {
    const std::vector<double>& v = basis.components[j].vector;
    double dot = 0.0;
    for (size_t c = 0; c < a; ++c) {
      tree.pca_transform(c, j) = scale * v[c];
      tree.trans_pca_transform_stl[j][c] = to_int(kFixedPoint * scale * v[c]);
      dot += v[c] * basis.mean[c];
    }
    // scale * v . (x - mean) + 128 equals scale * v . x + (128 - scale * v . mean), so the mean is
    // folded into one constant per component and no caller subtracts it.
    tree.pca_recenter(j) = 128.0 - scale * dot;
    tree.pca_recenter_stl[j] = to_int(kFixedPoint * (128.0 - scale * dot));
  }
}

std::vector<int32_t> project(const ocr::FeatureTreeWithClustering& tree, const std::vector<int32_t>& raw) {
  std::vector<int32_t> out(tree.trans_pca_transform_stl.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const std::vector<int32_t>& row = tree.trans_pca_transform_stl[i];
    // The recentring carries the same factor as the rows, so it joins the sum before the division.
    // A coefficient 32768 (0.5) on a raw 3 with a recentring of 128 * 65536 sums to 8486912, and
    // the quotient 129.5 is cut to 129.
    int64_t sum = i < tree.pca_recenter_stl.size() ? tree.pca_recenter_stl[i] : 0;
    for (size_t c = 0; c < raw.size() && c < row.size(); ++c) sum += static_cast<int64_t>(row[c]) * raw[c];
    out[i] = static_cast<int32_t>(std::clamp<int64_t>(sum / tree.pca_stl_divisor, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
  }
  return out;
}

void set_comparator(ocr::FeatureTreeWithClustering& tree, const std::vector<int32_t>& min_values,
                    const std::vector<int32_t>& max_values, int32_t bits_per_dimension, int32_t bucket_size) {
  // Each field needs its bits plus the spare one, and at least one field must fit a word. The
  // limit of 16 holds each of the three tables to 65536 entries.
  if (bits_per_dimension < 1 || bits_per_dimension + 1 > bucket_size || bucket_size > 16) {
    throw std::string("clustered dictionary: unusable packing of ") + std::to_string(bits_per_dimension) +
        " bits a dimension in words of " + std::to_string(bucket_size);
  }
  ocr::ClusterComparator& c = tree.clusterComparator;
  c = ocr::ClusterComparator();
  c.min_values = min_values;
  c.max_values = max_values;
  c.max_nb_bits_per_dim = bits_per_dimension;
  c.bucket_size = bucket_size;
  // One step for every dimension: the widest range over 2^b levels.
  int32_t widest = 1;
  // Ranges are inclusive, hence the + 1, and starting from 1 keeps the division below defined.
  // With 3 bits and a widest range of 160, the factor is 8 / 160 = 0.05 and a step is 20 units.
  // max_values must be at least as long as min_values.
  for (size_t i = 0; i < min_values.size(); ++i) widest = std::max(widest, max_values[i] - min_values[i] + 1);
  const int32_t levels = 1 << bits_per_dimension;
  c.discretization_factor = static_cast<double>(levels) / widest;
  c.inv_discretization_actor = 1.0 / c.discretization_factor;
  const double step = c.inv_discretization_actor;
  const int32_t field = bits_per_dimension + 1;
  const int32_t fields = bucket_size / field;
  const size_t size = size_t{1} << bucket_size;
  c.cache_average.assign(size, 0);
  c.cache_min.assign(size, 0);
  c.cache_max.assign(size, 0);
  for (size_t w = 0; w < size; ++w) {
    double average = 0.0, low = 0.0, high = 0.0;
    for (int32_t f = 0; f < fields; ++f) {
      // A field of the difference holds levels + stored code - query code. With 3 bits, codes 5
      // and 3 give 8 + 5 - 3 = 10, so delta is 2; at a step of 20 the tables get 1600 as estimate,
      // 400 as lower bound and 3600 as upper bound.
      const int32_t v = static_cast<int32_t>((w >> (f * field)) & static_cast<size_t>((1 << field) - 1));
      if (v == 0) continue;  // no field here (or an impossible difference)
      const int32_t delta = std::abs(v - levels);
      average += (delta * step) * (delta * step);
      // Values one code apart can lie almost together, on either side of a boundary, so the lower
      // bound drops a step and stops at 0.
      low += (std::max(delta - 1, 0) * step) * (std::max(delta - 1, 0) * step);
      high += ((delta + 1) * step) * ((delta + 1) * step);
    }
    c.cache_average[w] = to_int(average);
    c.cache_min[w] = to_int(low);
    c.cache_max[w] = to_int(high);
  }
}

// Reads the bit count, word size and ranges from the comparator, so set_comparator has to run
// first, and this again whenever it changes. The old codes are cleared, so a second run replaces
// them.
void encode_clusters(ocr::FeatureTreeWithClustering& tree) {
  const ocr::ClusterComparator& c = tree.clusterComparator;
  const uint32_t b = static_cast<uint32_t>(c.max_nb_bits_per_dim);
  for (ocr::Cluster& cluster : tree.all_clusters) {
    std::vector<std::pair<int32_t, int32_t>> corrections;
    std::vector<uint32_t> codes;
    c.discretize(cluster.average.data, corrections, codes);
    cluster.average.cache.clear();
    uint32_t word = 0, used = 0;
    for (uint32_t code : codes) {
      if (used + 1 + b > static_cast<uint32_t>(c.bucket_size)) {
        cluster.average.cache.push_back(word);
        word = 0;
        used = 0;
      }
      // Earlier dimensions move up as later ones come in, so a part-filled last word has its
      // fields in the low bits and zeros above, which the tables count as nothing. With 3 bits,
      // codes 5 and 3 become fields 13 and 11, the word 13 * 16 + 11 = 219.
      word = (word << (b + 1)) + ((1u << b) | code);
      used += b + 1;
    }
    cluster.average.cache.push_back(word);
  }
}

KMeansResult k_means(const std::vector<std::vector<double>>& points, size_t k, int32_t iterations,
                     int32_t nb_threads) {
  KMeansResult r;
  if (points.empty()) return r;
  // At most one centre per point, so the starting indices below are distinct: 10 points and k = 3
  // start from points 0, 3 and 6.
  k = std::clamp<size_t>(k, 1, points.size());
  // An even spread over the points' order (the inventory's, so every script
  // starts with centres of its own).
  for (size_t i = 0; i < k; ++i) r.centres.push_back(points[i * points.size() / k]);
  r.assignment.assign(points.size(), 0);
  const size_t dims = points.front().size();
  for (int32_t it = 0; it < iterations; ++it) {
    // Each call writes only its own slot of the assignment, and the sums are added serially
    // afterwards, so the result does not depend on the number of threads. On equal distances the
    // lower centre index wins.
    for_each_parallel(points.size(), nb_threads, [&](size_t i) {
      double best = std::numeric_limits<double>::max();
      size_t chosen = 0;
      for (size_t j = 0; j < r.centres.size(); ++j) {
        const double d = squared(points[i], r.centres[j]);
        if (d < best) {
          best = d;
          chosen = j;
        }
      }
      r.assignment[i] = chosen;
    });
    std::vector<std::vector<double>> sums(r.centres.size(), std::vector<double>(dims, 0.0));
    std::vector<size_t> counts(r.centres.size(), 0);
    for (size_t i = 0; i < points.size(); ++i) {
      ++counts[r.assignment[i]];
      for (size_t d = 0; d < dims; ++d) sums[r.assignment[i]][d] += points[i][d];
    }
    for (size_t j = 0; j < r.centres.size(); ++j) {
      if (counts[j] == 0) continue;  // keeps its centre; dropped at the end when still empty
      for (size_t d = 0; d < dims; ++d) r.centres[j][d] = sums[j][d] / static_cast<double>(counts[j]);
    }
  }
  // Empty clusters out, assignments renumbered.
  std::vector<size_t> counts(r.centres.size(), 0), renumber(r.centres.size(), 0);
  // The centres moved after the last assignment, so a point may by now be slightly nearer to
  // another centre than to its own. Counts of 4, 0 and 3 renumber the third cluster to 1; no point
  // refers to a dropped one.
  for (size_t a : r.assignment) ++counts[a];
  std::vector<std::vector<double>> kept;
  for (size_t j = 0; j < r.centres.size(); ++j) {
    if (counts[j] == 0) continue;
    renumber[j] = kept.size();
    kept.push_back(std::move(r.centres[j]));
  }
  r.centres = std::move(kept);
  for (size_t& a : r.assignment) a = renumber[a];
  return r;
}

std::vector<double> pooled_spread(const std::vector<ClusterModel>& models, double floor) {
  std::vector<double> pooled;
  double total = 0.0;
  for (const ClusterModel& m : models) {
    // A model with no samples still counts once. Variances 4 over 10 samples and 16 over 30 pool
    // to 520 / 40 = 13, a spread of about 3.6, which a floor of 6 then raises to 6.
    const double n = static_cast<double>(std::max(1, m.nb_samples));
    pooled.resize(std::max(pooled.size(), m.variance.size()), 0.0);
    for (size_t c = 0; c < m.variance.size(); ++c) pooled[c] += n * m.variance[c];
    total += n;
  }
  for (double& v : pooled) v = std::max(std::sqrt(v / std::max(total, 1.0)), floor);
  return pooled;
}

PcaBasis whitened_principal_components(const std::vector<std::vector<double>>& vectors,
                                       const std::vector<double>& weights, const std::vector<double>& spread,
                                       size_t nb_components) {
  const auto spread_of = [&](size_t c) { return c < spread.size() && spread[c] > 0.0 ? spread[c] : 1.0; };
  std::vector<std::vector<double>> whitened = vectors;
  for (std::vector<double>& v : whitened) {
    for (size_t c = 0; c < v.size(); ++c) v[c] /= spread_of(c);
  }
  PcaBasis basis = principal_components(whitened, weights, nb_components);
  // Undoes the division: u . ((x - mean) / s) equals (u / s) . (x - mean), so the mean is
  // multiplied by the spread and the components are divided by it. They are then in general no
  // longer of unit length.
  for (size_t c = 0; c < basis.mean.size(); ++c) basis.mean[c] *= spread_of(c);
  for (EigenPair& component : basis.components) {
    for (size_t c = 0; c < component.vector.size(); ++c) component.vector[c] /= spread_of(c);
  }
  return basis;
}

std::shared_ptr<ocr::FeatureTreeWithClustering> build_clustered_dictionary(const std::vector<ClusterModel>& models,
                                                                           const ClusteringOptions& options,
                                                                           int32_t nb_threads) {
  if (models.empty()) throw std::string("clustered dictionary of no models");
  std::vector<std::vector<double>> means;
  std::vector<double> weights;
  for (const ClusterModel& m : models) {
    means.push_back(m.mean);
    weights.push_back(std::max(1, m.nb_samples));
  }
  const size_t nb_components = std::min<size_t>(static_cast<size_t>(std::max(options.nb_components, 1)),
                                                means.front().size());
  const PcaBasis basis =
      whitened_principal_components(means, weights, pooled_spread(models, options.spread_floor), nb_components);
  // One scale: the first component's spread over the models' means put at
  // about 100 units either side of 128, the byte's middle.
  std::vector<std::vector<double>> projected(means.size(), std::vector<double>(basis.components.size()));
  std::vector<double> first;
  for (size_t i = 0; i < means.size(); ++i) {
    for (size_t j = 0; j < basis.components.size(); ++j) {
      double s = 0.0;
      for (size_t c = 0; c < means[i].size(); ++c) s += basis.components[j].vector[c] * (means[i][c] - basis.mean[c]);
      projected[i][j] = s;
    }
    first.push_back(std::abs(projected[i][0]));
  }
  // The 0.995 quantile keeps a few extreme models from shrinking the scale for the rest, and 1e-9
  // keeps it finite when all projections coincide, as with a single model. A model at that
  // quantile lands at 128 ± 110, so 18 or 238; whatever passes the byte's ends is clamped below.
  const double spread = std::max(quantile(first, 0.995), 1e-9);
  const double scale = 110.0 / spread;
  auto tree = std::make_shared<ocr::FeatureTreeWithClustering>();
  set_projection(*tree, basis, scale);
  for (auto& p : projected) {
    for (double& x : p) x = std::clamp(128.0 + scale * x, 0.0, 255.0);
  }

  const size_t k = static_cast<size_t>(std::max(1.0, static_cast<double>(models.size()) / options.models_per_cluster));
  const KMeansResult clusters = k_means(projected, k, options.iterations, nb_threads);
  tree->all_clusters.resize(clusters.centres.size());
  for (size_t j = 0; j < clusters.centres.size(); ++j) {
    for (double x : clusters.centres[j]) {
      tree->all_clusters[j].average.data.push_back(static_cast<uint32_t>(std::clamp(std::lround(x), 0L, 255L)));
    }
  }
  const auto add = [&](size_t cluster, const common::ExtendedUnicode& value) {
    std::vector<common::ExtendedUnicode>& values = tree->all_clusters[cluster].values;
    if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
  };
  for (size_t i = 0; i < models.size(); ++i) add(clusters.assignment[i], models[i].value);
  // The further nearest centres of every model.
  const size_t extra = static_cast<size_t>(std::max(options.assignments, 1)) - 1;
  if (extra > 0 && clusters.centres.size() > 1) {
    std::vector<std::vector<size_t>> nearest(models.size());
    using Order = std::vector<std::pair<double, size_t>>;
    // The nearest lists are filled in parallel, one slot per model, but the characters are added
    // serially afterwards because models share clusters. The list takes extra + 1 centres since
    // the nearest one is normally the cluster already assigned, and add ignores the repeat.
    for_each_parallel(
        models.size(), nb_threads, [&] { return std::make_unique<Order>(clusters.centres.size()); },
        [&](size_t i, Order& order) {
          for (size_t j = 0; j < order.size(); ++j) order[j] = {squared(projected[i], clusters.centres[j]), j};
          const size_t n = std::min(order.size(), extra + 1);
          std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n), order.end());
          for (size_t k = 0; k < n; ++k) nearest[i].push_back(order[k].second);
        });
    for (size_t i = 0; i < models.size(); ++i) {
      for (size_t j : nearest[i]) add(j, models[i].value);
    }
  }
  for (ocr::Cluster& c : tree->all_clusters) c.update_all_rotated();

  // Quantization ranges: the centres' 1st and 99th percentiles per dimension.
  const size_t dims = basis.components.size();
  std::vector<int32_t> lows(dims), highs(dims);
  for (size_t d = 0; d < dims; ++d) {
    std::vector<double> column;
    for (const ocr::Cluster& c : tree->all_clusters) column.push_back(c.average.data[d]);
    // Rounding outwards, down for the low end and up for the high one, keeps each percentile
    // inside its range. The columns come from the rounded centres, the very values encode_clusters
    // quantizes.
    lows[d] = static_cast<int32_t>(std::floor(quantile(column, 0.01)));
    highs[d] = std::max(lows[d], static_cast<int32_t>(std::ceil(quantile(column, 0.99))));
  }
  set_comparator(*tree, lows, highs, options.bits_per_dimension, options.bucket_size);
  encode_clusters(*tree);
  tree->finish_reading();
  return tree;
}

}  // namespace dictionary_builder
