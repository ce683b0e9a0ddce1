// k-means, weights, the computation cache and the similar-model lists.
#include "tools/dictionary_builder/model_builder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "recognizers/dictionary/computation_cache.h"
#include "tools/dictionary_builder/parallel.h"

namespace dictionary_builder {

namespace {

// Six bits give 64 levels, so assemble_dictionary's step is 1024 / 64 = 16 and a mean of 500 falls
// in level 31.
constexpr int32_t kBitsPerDim = 6;     // 64 levels
constexpr double kMaxAverage = 1024.0;
constexpr int32_t kWeightBits = 4;     // 16 weight codes
// Largest fast term kept, so that 115 of them stay well inside 32 bits.
constexpr double kMaxFastTerm = 9.0e6;

// The centre's length drives the loop, so x must hold at least as many features as c.
double squared_distance(const Features& x, const std::vector<double>& c) {
  double s = 0.0;
  for (size_t d = 0; d < c.size(); ++d) {
    const double t = x[d] - c[d];
    s += t * t;
  }
  return s;
}

// Lloyd's iterations from k-means++ seeds; returns the assignment and the
// within-cluster sum of squares.
double kmeans(const std::vector<Features>& samples, int32_t k, std::mt19937& random, std::vector<int32_t>& assign) {
  const size_t n = samples.size(), dims = samples[0].size();
  std::vector<std::vector<double>> centres;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The samples must not be empty. The modulo keeps the index in range should the scaled draw
  // round up to n.
  const Features& first = samples[static_cast<size_t>(unit(random) * static_cast<double>(n)) % n];
  centres.emplace_back(first.begin(), first.end());
  std::vector<double> nearest(n, std::numeric_limits<double>::max());
  while (static_cast<int32_t>(centres.size()) < k) {
    double total = 0.0;
    for (size_t i = 0; i < n; ++i) {
      // Folding in just the newest centre is enough, as the earlier ones are already in
      // nearest[i]; each seed then costs one pass over the samples.
      nearest[i] = std::min(nearest[i], squared_distance(samples[i], centres.back()));
      total += nearest[i];
    }
    // A sample is drawn with probability proportional to its squared distance from the seeds so
    // far. With nearest = {0, 4, 12} and a draw of 0.5, pick starts at 8, goes to 8, 4, then -8,
    // so sample 2 becomes the next seed.
    double pick = unit(random) * total;
    // The last sample is the fallback when rounding leaves pick slightly above 0 after the whole
    // walk. If every distance is 0, pick is 0 and sample 0 is taken, which gives a centre equal to
    // an earlier one.
    size_t chosen = n - 1;
    for (size_t i = 0; i < n; ++i) {
      pick -= nearest[i];
      if (pick <= 0) {
        chosen = i;
        break;
      }
    }
    centres.emplace_back(samples[chosen].begin(), samples[chosen].end());
  }
  assign.assign(n, 0);
  double sse = 0.0;
  for (int iteration = 0; iteration < 12; ++iteration) {
    bool changed = false;
    sse = 0.0;
    for (size_t i = 0; i < n; ++i) {
      int32_t best = 0;
      double best_d = std::numeric_limits<double>::max();
      for (int32_t c = 0; c < k; ++c) {
        const double d = squared_distance(samples[i], centres[static_cast<size_t>(c)]);
        // The strict comparison gives ties to the lowest index, so of two identical centres the
        // later one gets no samples.
        if (d < best_d) best_d = d, best = c;
      }
      changed = changed || assign[i] != best;
      assign[i] = best;
      sse += best_d;
    }
    // The assignment starts as all zeros, so a first pass that puts everything in cluster 0 would
    // look settled. Going on regardless makes sure the centres have become means, not seeds,
    // before the loop may stop. The sum and the assignment come from the same pass.
    if (!changed && iteration > 0) break;
    std::vector<std::vector<double>> sums(static_cast<size_t>(k), std::vector<double>(dims, 0.0));
    std::vector<int32_t> counts(static_cast<size_t>(k), 0);
    for (size_t i = 0; i < n; ++i) {
      ++counts[static_cast<size_t>(assign[i])];
      for (size_t d = 0; d < dims; ++d) sums[static_cast<size_t>(assign[i])][d] += samples[i][d];
    }
    for (int32_t c = 0; c < k; ++c) {
      // A cluster left without samples keeps its old centre, which avoids a division by zero;
      // cluster_samples later turns down such a split through its min_cluster test.
      if (counts[static_cast<size_t>(c)] == 0) continue;
      for (size_t d = 0; d < dims; ++d) centres[static_cast<size_t>(c)][d] = sums[static_cast<size_t>(c)][d] / counts[static_cast<size_t>(c)];
    }
  }
  return sse;
}

// Works in two passes, since the variance needs the finished mean. The cluster must hold at least
// one sample, because both are divided by the count, and ratio_index must be a valid feature
// index.
ClusterModel model_of(const common::ExtendedUnicode& value, const std::vector<Features>& samples,
                      const std::vector<int32_t>& assign, int32_t cluster, int32_t ratio_index) {
  const size_t dims = samples[0].size();
  ClusterModel m;
  m.value = value;
  m.mean.assign(dims, 0.0);
  m.variance.assign(dims, 0.0);
  m.min_ratio = std::numeric_limits<double>::max();
  m.max_ratio = 0.0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (assign[i] != cluster) continue;
    ++m.nb_samples;
    for (size_t d = 0; d < dims; ++d) m.mean[d] += samples[i][d];
    const double r = samples[i][static_cast<size_t>(ratio_index)];
    m.min_ratio = std::min(m.min_ratio, r);
    m.max_ratio = std::max(m.max_ratio, r);
  }
  for (double& v : m.mean) v /= m.nb_samples;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (assign[i] != cluster) continue;
    for (size_t d = 0; d < dims; ++d) {
      const double t = samples[i][d] - m.mean[d];
      m.variance[d] += t * t;
    }
  }
  for (double& v : m.variance) v /= m.nb_samples;
  return m;
}

// A complete tree of kWeightBits levels cut at the quantiles of the values;
// each leaf stands for the median of its share.
ocr::QuantizationTree quantile_tree(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const int32_t codes = 1 << kWeightBits;
  // With no values every cut is 1.0, so an empty set of models still yields a full tree. The min
  // keeps the index on the last value when q comes close to 1.
  auto quantile = [&](double q) {
    if (values.empty()) return 1.0;
    return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
  };
  ocr::QuantizationTree tree;
  tree.bit_depth = kWeightBits;
  // For 16 codes this is 31 nodes: 15 inner ones at 0 to 14, then the 16 leaves at 15 to 30.
  tree.boundaries.resize(static_cast<size_t>(2 * codes - 1));
  // Node i of depth j (level order) covers codes [p 2^(b-j), (p+1) 2^(b-j)),
  // p = i - (2^j - 1); its cut is the quantile where its upper half starts.
  for (int32_t j = 0; j < kWeightBits; ++j) {
    for (int32_t p = 0; p < (1 << j); ++p) {
      const int32_t i = (1 << j) - 1 + p;
      const int32_t span = codes >> j;
      auto& node = tree.boundaries[static_cast<size_t>(i)];
      // For j = 1 and p = 1, i is 2 and span is 8, so the node covers codes 8 to 15, cuts at
      // quantile (8 + 4) / 16 = 0.75 and has nodes 5 and 6 as children.
      node.cut_point = quantile(static_cast<double>(p * span + span / 2) / codes);
      node.lower = 2 * i + 1;
      node.upper = 2 * i + 2;
    }
  }
  for (int32_t c = 0; c < codes; ++c) {
    // A leaf's cut_point holds its representative value, not a cut. Code 3 is node 18 and takes
    // quantile 3.5 / 16 = 0.21875.
    tree.boundaries[static_cast<size_t>(codes - 1 + c)].cut_point = quantile((c + 0.5) / codes);
  }
  return tree;
}

}  // namespace

std::vector<ClusterModel> cluster_samples(const common::ExtendedUnicode& value, const std::vector<Features>& samples,
                                          const ClusterOptions& options, std::mt19937& random) {
  if (samples.empty()) return {};
  std::vector<int32_t> assign(samples.size(), 0), trial;
  double sse = 0.0;
  {
    // With the assignment all zeros this is the single-cluster model. Its biased variance times
    // the count gives back the sum of squares, so the baseline for k = 1 is on the same scale as
    // what kmeans returns.
    ClusterModel one = model_of(value, samples, assign, 0, options.ratio_index);
    for (double v : one.variance) sse += v * one.nb_samples;
  }
  int32_t k = 1;
  for (int32_t next = 2; next <= options.max_models; ++next) {
    // With min_cluster at 8, two clusters need 16 samples and three need 24. A larger k needs
    // still more, so the search stops here rather than skipping one value.
    if (static_cast<int32_t>(samples.size()) < next * options.min_cluster) break;
    double best = std::numeric_limits<double>::max();
    std::vector<int32_t> best_assign;
    // Two seedings are tried and the lower sum kept, as the result depends on the seeds. Each
    // draws from the caller's generator, so results repeat only if the characters are clustered in
    // the same order from the same generator state.
    for (int attempt = 0; attempt < 2; ++attempt) {
      const double s = kmeans(samples, next, random, trial);
      if (s < best) best = s, best_assign = trial;
    }
    std::vector<int32_t> counts(static_cast<size_t>(next), 0);
    for (int32_t a : best_assign) ++counts[static_cast<size_t>(a)];
    // This test comes before the gain test because identical samples have a sum of 0 at every k,
    // which would pass the gain test; their empty clusters are caught here.
    if (*std::min_element(counts.begin(), counts.end()) < options.min_cluster) break;
    // The bar moves with each accepted split. From a sum of 1000 with split_gain 0.7, k = 2 must
    // reach 700 or less, and if it reaches 600, k = 3 must reach 420. On failure the last accepted
    // assignment stands.
    if (best > options.split_gain * sse) break;
    sse = best;
    assign = best_assign;
    k = next;
  }
  std::vector<ClusterModel> models;
  for (int32_t c = 0; c < k; ++c) models.push_back(model_of(value, samples, assign, c, options.ratio_index));
  return models;
}

// Each model counts by its samples: a variance of 100 over 10 samples and one of 40 over 30 pool
// to (1000 + 1200) / 40 = 55. Without samples every entry is 1.0.
std::vector<double> pooled_variance(const std::vector<ClusterModel>& models, int32_t nb_features) {
  std::vector<double> pooled(static_cast<size_t>(nb_features), 0.0);
  double n = 0.0;
  for (const ClusterModel& m : models) {
    for (size_t d = 0; d < pooled.size(); ++d) pooled[d] += m.variance[d] * m.nb_samples;
    n += m.nb_samples;
  }
  for (double& v : pooled) v = n > 0 ? v / n : 1.0;
  return pooled;
}

ModelSpreads model_spreads(const std::vector<ClusterModel>& models, const WeightOptions& options, int32_t nb_features) {
  const std::vector<double> pooled = pooled_variance(models, nb_features);
  const size_t dims = static_cast<size_t>(nb_features);
  ModelSpreads out;
  out.sigmas.assign(models.size(), std::vector<double>(dims));
  out.log_determinants.assign(models.size(), 0.0);
  for (size_t i = 0; i < models.size(); ++i) {
    const ClusterModel& m = models[i];
    for (size_t d = 0; d < dims; ++d) {
      // A model of 10 samples with variance 400, a pooled variance of 100 and shrink 50 gets (4000
      // + 5000) / 60 = 150, a spread of about 12.2, under the default ceiling of 13. The floor is
      // applied last, so it wins where the ceiling lies below it.
      const double v = (m.nb_samples * m.variance[d] + options.shrink * pooled[d]) / (m.nb_samples + options.shrink);
      const double sigma =
          std::max(options.sigma_floor, std::min(std::sqrt(v), options.sigma_ceiling * std::sqrt(pooled[d])));
      out.sigmas[i][d] = sigma;
      // The pooled spread is floored like sigma. A feature that does not vary in any model then
      // has a ratio of 1 and adds nothing, instead of dividing by zero.
      out.log_determinants[i] += 2.0 * std::log(sigma / std::max(options.sigma_floor, std::sqrt(pooled[d])));
    }
  }
  const double min_coef =
      models.empty() ? 0.0 : *std::min_element(out.log_determinants.begin(), out.log_determinants.end());
  // The same shift for all models leaves their ranking alone. It also keeps the terms at 0 or more
  // for a non-negative weight, which refine_means relies on when it divides by the sum of two
  // costs.
  for (double& c : out.log_determinants) c = options.normal_coef_weight * (c - min_coef);
  return out;
}

RefineReport refine_means(std::vector<ClusterModel>& models, const std::vector<int32_t>& model_label,
                          const std::vector<RefineSample>& samples, const std::vector<int32_t>& group_of_label,
                          const WeightOptions& weights, int32_t nb_features, const RefineOptions& options,
                          int32_t nb_threads) {
  RefineReport report;
  if (options.epochs <= 0 || models.empty() || samples.empty()) return report;
  const size_t dims = static_cast<size_t>(nb_features);
  // Computed once, before the epochs: the spreads depend on variances and counts, which the
  // refinement does not touch, so assemble_dictionary derives the same values again from the
  // refined models.
  const ModelSpreads spreads = model_spreads(models, weights, nb_features);
  // Costs in units of one squared spread: sum ((x - mean) / sigma)^2 plus
  // the Gaussian term.
  std::vector<float> inverse_variance(models.size() * dims);
  for (size_t m = 0; m < models.size(); ++m) {
    for (size_t d = 0; d < dims; ++d) {
      inverse_variance[m * dims + d] = static_cast<float>(1.0 / (spreads.sigmas[m][d] * spreads.sigmas[m][d]));
    }
  }
  int32_t nb_labels = 0;
  // Labels index the tables below, so they must be non-negative, model_label needs an entry for
  // each model, and no sample may carry a label above the largest one found here.
  for (int32_t l : model_label) nb_labels = std::max(nb_labels, l + 1);
  std::vector<std::vector<int32_t>> models_of(static_cast<size_t>(nb_labels));
  for (size_t m = 0; m < models.size(); ++m) models_of[static_cast<size_t>(model_label[m])].push_back(static_cast<int32_t>(m));
  const auto may_rival = [&](int32_t label, int32_t other) {
    if (label == other) return false;
    if (group_of_label.empty()) return true;
    const int32_t g = group_of_label[static_cast<size_t>(label)];
    // The test for g < 0 matters when both labels are ungrouped: comparing -1 with -1 alone would
    // make them look like members of one group.
    return g < 0 || g != group_of_label[static_cast<size_t>(other)];
  };
  std::vector<float> means(models.size() * dims);
  // Per label, the models a rival of its samples is sought among (every
  // model when nb_candidates is 0): the nearest ones the dictionary's own
  // search over the current means finds for some of its samples, found
  // again every refresh_every epochs.
  std::vector<std::vector<int32_t>> candidates;
  std::vector<int32_t> every_model;
  if (options.nb_candidates <= 0) {
    for (size_t m = 0; m < models.size(); ++m) every_model.push_back(static_cast<int32_t>(m));
  }
  std::vector<std::vector<size_t>> samples_of(static_cast<size_t>(nb_labels));
  for (size_t i = 0; i < samples.size(); ++i) samples_of[static_cast<size_t>(samples[i].label)].push_back(i);

  for (int32_t epoch = 0; epoch < options.epochs; ++epoch) {
    // All samples of an epoch are costed against this snapshot, so the order in which models are
    // updated at its end has no effect on the result.
    for (size_t m = 0; m < models.size(); ++m) {
      for (size_t d = 0; d < dims; ++d) means[m * dims + d] = static_cast<float>(models[m].mean[d]);
    }
    // Epoch 0 meets this condition for any refresh_every, so the candidate lists exist before the
    // first use. With the default of 2 they are rebuilt at epochs 0, 2, 4 and so on.
    if (options.nb_candidates > 0 && epoch % std::max(1, options.refresh_every) == 0) {
      const auto started = std::chrono::steady_clock::now();
      std::unique_ptr<ocr::FeatureTree> tree = assemble_dictionary(models, weights, nb_features);
      tree->height_width_ratio_index = -1;
      tree->nb_intermediate_elems = std::max(64, 4 * options.nb_candidates);
      // assemble_dictionary adds one accurate element per model, in order and in contiguous
      // storage, so a hit's offset from base is its index in models. Any skipping or sorting there
      // would break this mapping.
      const ocr::OptimizedSingleCharacterProperties* base = tree->all_accurate_elems->data();
      candidates.assign(static_cast<size_t>(nb_labels), {});
      for_each_parallel(static_cast<size_t>(nb_labels), nb_threads, [&](size_t label) {
        const std::vector<size_t>& of = samples_of[label];
        // Probes are spread evenly over the label's samples: 20 samples and 8 probes take
        // positions 0, 2, 5, 7, 10, 12, 15 and 17. A label without samples gets an empty list,
        // which no sample will ask for.
        const size_t n = std::min(of.size(), static_cast<size_t>(std::max(1, options.probes_per_label)));
        std::vector<int32_t>& found = candidates[label];
        for (size_t k = 0; k < n; ++k) {
          ocr::ResultHeap heap(options.nb_candidates);
          ocr::SearchOutValues out;
          tree->search(*samples[of[k * of.size() / n]].x, heap, out, nullptr, true);
          for (const auto& [c, m] : heap.sorted()) {
            const int32_t index = static_cast<int32_t>(m - base);
            if (may_rival(static_cast<int32_t>(label), model_label[static_cast<size_t>(index)])) found.push_back(index);
          }
        }
        // Several probes often find the same model. Sorting also fixes the order in which
        // candidates are tried, and with it which of two equally cheap rivals wins.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
      });
      report.search_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const auto cost = [&](int32_t m, const float* x) {
      const float* mu = means.data() + static_cast<size_t>(m) * dims;
      const float* iv = inverse_variance.data() + static_cast<size_t>(m) * dims;
      // Eight partial sums, so that the loop runs in vector registers.
      float part[8] = {};
      size_t d = 0;
      for (; d + 8 <= dims; d += 8) {
        for (size_t k = 0; k < 8; ++k) {
          const float t = x[d + k] - mu[d + k];
          part[k] += t * t * iv[d + k];
        }
      }
      float s = 0.0f;
      // Takes the features left over when dims is no multiple of 8: with 20, two blocks cover 16
      // and this loop the last 4.
      for (; d < dims; ++d) {
        const float t = x[d] - mu[d];
        s += t * t * iv[d];
      }
      for (float p : part) s += p;
      return static_cast<double>(s) + spreads.log_determinants[static_cast<size_t>(m)];
    };
    // Each chunk's moves (model, weight, sample), summed afterwards model by
    // model in the samples' order: the same sums whatever the threads.
    struct Move {
      int32_t model;
      double weight;
      size_t sample;
    };
    const size_t nb_chunks = std::min<size_t>(samples.size(), 64 * static_cast<size_t>(std::max(1, nb_threads)));
    std::vector<std::vector<Move>> moves(nb_chunks);
    std::vector<size_t> wrong(nb_chunks, 0);
    for_each_parallel(nb_chunks, nb_threads, [&](size_t chunk) {
      std::vector<float> point(dims);
      // Chunks are contiguous and together cover each sample once: 10 samples in 4 chunks split at
      // 0, 2, 5, 7 and 10. Reading the chunks in order therefore gives the samples' order whatever
      // their number.
      for (size_t i = chunk * samples.size() / nb_chunks; i < (chunk + 1) * samples.size() / nb_chunks; ++i) {
        const RefineSample& s = samples[i];
        float* x = point.data();
        for (size_t d = 0; d < dims; ++d) x[d] = static_cast<float>((*s.x)[d]);
        int32_t own = -1, rival = -1;
        double own_cost = std::numeric_limits<double>::max(), rival_cost = own_cost;
        for (int32_t m : models_of[static_cast<size_t>(s.label)]) {
          const double c = cost(m, x);
          if (c < own_cost) own_cost = c, own = m;
        }
        if (own < 0) continue;
        // This entry must be pushed before the rival's, as its weight is filled in through back()
        // further down. It stays at 0 if the sample turns out to move nothing.
        moves[chunk].push_back({own, 0.0, i});  // counts the sample as its own model's
        for (int32_t m : options.nb_candidates > 0 ? candidates[static_cast<size_t>(s.label)] : every_model) {
          // The candidate lists were filtered already, but every_model holds the sample's own
          // label and its group too.
          if (!may_rival(s.label, model_label[static_cast<size_t>(m)])) continue;
          const double c = cost(m, x);
          if (c < rival_cost) rival_cost = c, rival = m;
        }
        if (rival < 0) continue;
        // A tie counts as an error.
        if (rival_cost <= own_cost) ++wrong[chunk];
        // The sigmoid of the relative margin: near 1 only where the sample
        // lies about as near the rival as its own model.
        const double margin = (own_cost - rival_cost) / std::max(1e-9, own_cost + rival_cost);
        const double l = 1.0 / (1.0 + std::exp(-options.steepness * margin));
        const double g = 4.0 * l * (1.0 - l);
        // Costs of 40 and 100 give a margin of -0.43 and g of about 0.0008, so the sample is
        // dropped as a move yet still counts in its model's divisor.
        if (g < 1e-3) continue;
        moves[chunk].back().weight = g;
        moves[chunk].push_back({rival, -g, i});
      }
    });
    size_t nb_wrong = 0;
    for (size_t w : wrong) nb_wrong += w;
    report.training_errors.push_back(static_cast<double>(nb_wrong) / static_cast<double>(samples.size()));
    std::vector<std::vector<std::pair<double, size_t>>> moves_of(models.size());
    std::vector<double> own_count(models.size(), 0.0);  // per model: the samples it is the nearest own model of
    for (const std::vector<Move>& chunk : moves) {
      for (const Move& m : chunk) {
        // The sign tells the two kinds of move apart: own entries are 0 or more, rival entries
        // below 0. Zero weights are counted, then left out of the sums.
        if (m.weight >= 0.0) own_count[static_cast<size_t>(m.model)] += 1.0;
        if (m.weight != 0.0) moves_of[static_cast<size_t>(m.model)].emplace_back(m.weight, m.sample);
      }
    }
    moves.clear();
    // Five epochs at 0.5 run at 0.5, 0.4, 0.3, 0.2 and 0.1; the last one still moves the means.
    const double rate = options.rate * (1.0 - static_cast<double>(epoch) / options.epochs);
    for_each_parallel(models.size(), nb_threads, [&](size_t m) {
      if (moves_of[m].empty()) return;
      std::vector<double> sum(dims, 0.0);
      for (const auto& [g, i] : moves_of[m]) {
        const Features& x = *samples[i].x;
        // A rival's negative g turns the pull into a push. The sum is completed against the
        // unmoved mean before that mean is changed, and each task writes to its own model, so no
        // lock is needed.
        for (size_t d = 0; d < dims; ++d) sum[d] += g * (x[d] - models[m].mean[d]);
      }
      // A model that was merely a rival this epoch has a count of 0; min_count keeps the divisor
      // above zero and damps models with few samples.
      const double n = std::max(own_count[m], options.min_count);
      // The range matches the clamp in assemble_dictionary, where 1020 becomes (1020 + 2) / 4 =
      // 255, the largest value a byte holds.
      for (size_t d = 0; d < dims; ++d) models[m].mean[d] = std::clamp(models[m].mean[d] + rate * sum[d] / n, 0.0, 1020.0);
    });
  }
  return report;
}

std::unique_ptr<ocr::FeatureTree> assemble_dictionary(const std::vector<ClusterModel>& models,
                                                      const WeightOptions& options, int32_t nb_features) {
  const size_t dims = static_cast<size_t>(nb_features);
  const double unit_cost = options.weight_scale * options.weight_scale / 16.0;
  const int32_t levels = 1 << kBitsPerDim;
  const double step = kMaxAverage / levels;

  const ModelSpreads spreads = model_spreads(models, options, nb_features);
  const std::vector<std::vector<double>>& sigmas = spreads.sigmas;
  std::vector<double> coefs = spreads.log_determinants;
  for (double& c : coefs) c *= unit_cost;
  double max_weight = 0.0;
  for (const std::vector<double>& s : sigmas) {
    for (double sigma : s) max_weight = std::max(max_weight, std::round(options.weight_scale / sigma));
  }

  // The fast weights and the tree of their codes.
  const double lambda =
      std::min(1.0, std::sqrt(kMaxFastTerm / 0.01) / (levels * step * 2.5 * std::max(1.0, max_weight)));
  std::vector<double> fast_weights;
  for (size_t i = 0; i < models.size(); ++i) {
    // The entries of kGroupSelection index the spreads directly, so nb_features must exceed the
    // largest of them.
    for (int32_t d : ocr::kGroupSelection) {
      fast_weights.push_back(lambda * 2.5 * options.weight_scale / sigmas[i][static_cast<size_t>(d)]);
    }
  }
  auto cache = std::make_shared<ocr::ComputationChache>();
  cache->first_dim = 0;
  cache->end_dim = nb_features;
  cache->nb_bits_per_dim = kBitsPerDim;
  cache->nb_dim_per_group = 1;
  cache->min_average = 0.0;
  cache->max_average = kMaxAverage;
  cache->diff_averages_div_max_index_cached = step;
  cache->sqrt_inv_cov_bit_depth_ = kWeightBits;
  cache->sqrt_inv_cov_discretiser = quantile_tree(fast_weights);
  // The ranges and the weight tree are set before this call; keep new cache settings above it.
  cache->build_cache();

  auto tree = std::make_unique<ocr::FeatureTree>();
  tree->first_dim = 0;
  tree->end_dim = nb_features;
  tree->computation_cache = cache;
  tree->all_fast_elems = std::make_shared<ocr::FastElements>();
  tree->all_accurate_elems = std::make_shared<ocr::AccurateElements>();
  tree->similar_characters_differentiation.accurate_objects = tree->all_accurate_elems;
  double sum_sample_distance = 0.0;
  for (size_t i = 0; i < models.size(); ++i) {
    const ClusterModel& m = models[i];
    ocr::OptimizedSingleCharacterProperties a;
    a.value = m.value;
    double own = 0.0;
    for (size_t d = 0; d < dims; ++d) {
      const int32_t mean = static_cast<int32_t>(std::lround(std::clamp(m.mean[d], 0.0, 1020.0)));
      // Clamped to 1..255 to fit the byte copy. At the default scale and floor the largest weight
      // is 960 / 6 = 160.
      const int32_t weight = static_cast<int32_t>(std::clamp(std::round(options.weight_scale / sigmas[i][d]), 1.0, 255.0));
      a.average.push_back(mean);
      // Adding 2 rounds to the nearest quarter: a mean of 501 gives 125 and 502 gives 126.
      a.average_bytes.push_back(static_cast<uint8_t>(std::clamp((mean + 2) / 4, 0, 255)));
      a.sqrt_inverse_covariance_matrix_diag.push_back(weight);
      a.sqrt_inverse_covariance_matrix_diag_bytes.push_back(static_cast<uint8_t>(weight));
      // Sums the samples' mean squared distance from their own mean in units of the final spread;
      // a feature whose spread was neither shrunk nor clamped adds 1.
      own += m.variance[d] / (sigmas[i][d] * sigmas[i][d]);
    }
    a.min_width_height_ratio = m.min_ratio;
    a.max_width_height_ratio = m.max_ratio;
    a.nb_samples_used_for_current_candidate_ = m.nb_samples;
    a.averageDistanceFromSamplesToDicoElement_ = std::max(1.0, unit_cost * own + coefs[i]);
    sum_sample_distance += a.averageDistanceFromSamplesToDicoElement_;
    // The surcharge is taken from the typical cost already stored, which itself stays without it:
    // a typical cost of 1000 and a share of 0.1 add 100 to the model's cost.
    const double coef = coefs[i] + m.extra_cost_share * a.averageDistanceFromSamplesToDicoElement_;
    a.normal_distribution_coef = coef;

    ocr::FastSingleCharacterProperties f;
    f.value = m.value;
    f.computation_cache = cache;
    // Fast terms are lambda squared times the accurate ones, so the Gaussian term is scaled alike
    // to keep its proportion. Values beyond 16 bits saturate instead of wrapping.
    f.compressed_normal_dist_coef =
        static_cast<int16_t>(std::clamp(std::round(lambda * lambda * coef), -32768.0, 32767.0));
    for (int32_t d : ocr::kGroupSelection) {
      // Must stay the same formula as the one that filled fast_weights, or the quantile cuts would
      // no longer suit the values encoded here.
      const double w = lambda * 2.5 * options.weight_scale / sigmas[i][static_cast<size_t>(d)];
      const int32_t s = static_cast<int32_t>(cache->sqrt_inv_cov_discretiser.encode(w));
      const int32_t level = std::clamp(static_cast<int32_t>(m.mean[static_cast<size_t>(d)] / step), 0, levels - 1);
      // Each weight code owns a block of 128 entries, with the levels in its upper half. Code 5
      // and level 31 give 5 * 128 + 64 + 31 = 735.
      f.compressed.push_back(s * 2 * levels + levels + level);
    }
    f.nbFirstFeaturesToUse = ocr::kNbSelectedGroups;
    f.min_width_height_ratio = m.min_ratio;
    f.max_width_height_ratio = m.max_ratio;
    // The size is read before the push, so it is the index the model is about to get. Both element
    // lists grow together and share that index.
    tree->value_to_index[m.value].push_back(static_cast<int32_t>(tree->all_accurate_elems->size()));
    tree->all_fast_elems->push_back(std::move(f));
    tree->all_accurate_elems->push_back(std::move(a));
  }
  tree->average_distance_good_element_to_dico = models.empty() ? 1.0 : sum_sample_distance / models.size();
  tree->finish_reading();
  return tree;
}

// Copies values and recomputes nothing. max_nb_similar is merely recorded: existing lists keep
// their length until fill_similar_models runs, which then overwrites it with its own argument.
void apply_search_settings(ocr::FeatureTree& tree, const SearchSettings& s) {
  tree.nb_intermediate_elems = s.nb_intermediate_elems;
  tree.height_width_ratio_index = s.height_width_ratio_index;
  tree.fast_dist_good_match_threshold = s.fast_dist_good_match_threshold;
  tree.accurate_dist_good_match_threshold = s.accurate_dist_good_match_threshold;
  tree.max_dist_good_match = s.max_dist_good_match;
  tree.optimality_ratio = s.optimality_ratio;
  tree.fast_dist_recenter_coef = s.fast_dist_recenter_coef;
  tree.accurate_dist_recenter_coef = s.accurate_dist_recenter_coef;
  tree.max_nb_similar = s.max_nb_similar;
}

// The tree's settings are changed for the duration of the passes and restored after them, so no
// other search may run on the same tree meanwhile.
void fill_similar_models(ocr::FeatureTree& tree, int32_t max_nb_similar, int32_t nb_threads) {
  const ocr::AccurateElements& models = *tree.all_accurate_elems;
  std::vector<ocr::SimilarObjects::NeighbourList> lists(models.size());
  // Plain two-step passes: no ratio filter, no early stop.
  const int32_t saved_ratio = tree.height_width_ratio_index;
  const int32_t saved_intermediate = tree.nb_intermediate_elems;
  tree.height_width_ratio_index = -1;
  tree.nb_intermediate_elems = std::max(saved_intermediate, 4 * max_nb_similar);
  for_each_parallel(models.size(), nb_threads, [&](size_t i) {
    const ocr::OptimizedSingleCharacterProperties& m = models[i];
    // One extra place, because a model queried with its own mean is likely to find itself; the
    // size test below holds the limit when it does not.
    ocr::ResultHeap heap(max_nb_similar + 1);
    ocr::SearchOutValues out;
    tree.search(m.average, heap, out, nullptr, true);
    for (const auto& [cost, other] : heap.sorted()) {
      if (other == &m) continue;
      if (static_cast<int32_t>(lists[i].size()) < max_nb_similar) lists[i].emplace_back(cost, other);
    }
  });
  tree.height_width_ratio_index = saved_ratio;
  tree.nb_intermediate_elems = saved_intermediate;
  auto& similar = tree.similar_characters_differentiation;
  similar.max_nb_similar_objects = max_nb_similar;
  double max_distance = 0.0;
  for (size_t i = 0; i < models.size(); ++i) {
    for (const auto& n : lists[i]) max_distance = std::max(max_distance, n.first);
    // Keys and neighbours are addresses of elements in all_accurate_elems, so adding to or
    // reordering that vector afterwards would leave them dangling. The lists are stored in a
    // serial loop because the tasks above would otherwise share this container, and the largest
    // cost is read before the list is moved away.
    similar.data[&models[i]] = std::move(lists[i]);
  }
  similar.max_distance_similar = max_distance;
  tree.max_nb_similar = max_nb_similar;
  tree.max_dist_similar = max_distance;
}

std::unique_ptr<ocr::FeatureTree> dictionary_subset(const ocr::FeatureTree& tree,
                                                    const std::function<bool(const common::ExtendedUnicode&)>& keep,
                                                    int32_t nb_threads) {
  auto subset = std::make_unique<ocr::FeatureTree>();
  subset->first_dim = tree.first_dim;
  subset->end_dim = tree.end_dim;
  subset->max_dist_good_match = tree.max_dist_good_match;
  subset->fast_dist_recenter_coef = tree.fast_dist_recenter_coef;
  subset->accurate_dist_recenter_coef = tree.accurate_dist_recenter_coef;
  subset->fast_dist_good_match_threshold = tree.fast_dist_good_match_threshold;
  subset->accurate_dist_good_match_threshold = tree.accurate_dist_good_match_threshold;
  subset->optimality_ratio = tree.optimality_ratio;
  // Copied, not averaged again over the kept models, so the reference value stays that of the full
  // dictionary.
  subset->average_distance_good_element_to_dico = tree.average_distance_good_element_to_dico;
  subset->height_width_ratio_index = tree.height_width_ratio_index;
  subset->nb_intermediate_elems = tree.nb_intermediate_elems;
  subset->only_accurate_dico = tree.only_accurate_dico;
  // The cache is shared because the copied fast elements hold codes made with its weight tree and
  // levels; a cache built anew from the subset would give those codes another meaning.
  subset->computation_cache = tree.computation_cache;
  subset->all_fast_elems = std::make_shared<ocr::FastElements>();
  subset->all_accurate_elems = std::make_shared<ocr::AccurateElements>();
  subset->similar_characters_differentiation.accurate_objects = subset->all_accurate_elems;
  const ocr::FastElements& fast = *tree.all_fast_elems;
  const ocr::AccurateElements& accurate = *tree.all_accurate_elems;
  // Relies on the fast and accurate lists describing the same model at the same index. Indices in
  // value_to_index are counted anew, since dropped models close the gaps.
  for (size_t i = 0; i < accurate.size(); ++i) {
    if (!keep(accurate[i].value)) continue;
    subset->value_to_index[accurate[i].value].push_back(static_cast<int32_t>(subset->all_accurate_elems->size()));
    subset->all_fast_elems->push_back(fast[i]);
    subset->all_accurate_elems->push_back(accurate[i]);
  }
  subset->finish_reading();
  // The source's lists cannot be copied, as they point at the source's elements. This comes after
  // finish_reading because it searches the subset, and after the last push so that the stored
  // addresses hold.
  fill_similar_models(*subset, tree.max_nb_similar, nb_threads);
  return subset;
}

}  // namespace dictionary_builder
