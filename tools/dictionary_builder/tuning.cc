// Held-out evaluation and the tuning rules.
#include "tools/dictionary_builder/tuning.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "tools/dictionary_builder/parallel.h"

namespace dictionary_builder {

namespace {

// The heap holds models, and several can carry the same character, so it must be deeper than the
// five distinct characters that top-5 looks at.
constexpr int32_t kHeap = 20;

std::string percent(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * x);
  return text;
}

// The best costs per held-out sample: the exhaustive search's best model
// cost, whether its character is right, and the fast cost of that model.
struct BestMatch {
  double cost = 0.0;
  double fast = 0.0;
  bool right = false;
};

std::vector<BestMatch> best_matches(const ocr::FeatureTree& tree, const std::vector<LabelledSample>& samples,
                                    int32_t nb_threads) {
  std::vector<BestMatch> out(samples.size());
  const auto* base = tree.all_accurate_elems->data();
  for_each_parallel(samples.size(), nb_threads, [&](size_t i) {
    ocr::ResultHeap heap(1);
    tree.search_accurate(samples[i].x, nullptr, heap);
    if (heap.empty()) return;
    const auto& [cost, model] = heap.top();
    out[i].cost = cost;
    out[i].right = model->value == samples[i].truth;
    const std::vector<int32_t> codes = tree.computation_cache->compress(samples[i].x);
    // fast_cost wants the model's index, which the pointer difference gives because the heap's
    // models point into all_accurate_elems.
    out[i].fast = tree.fast_cost(static_cast<int32_t>(model - base), codes);
  });
  return out;
}

}  // namespace

Accuracy dictionary_accuracy(const ocr::FeatureTree& tree, const std::vector<LabelledSample>& samples,
                             SearchKind kind, int32_t nb_threads) {
  // Atomic because the items below count their hits from several threads.
  std::atomic<size_t> top1{0}, top5{0};
  for_each_parallel(samples.size(), nb_threads, [&](size_t i) {
    ocr::ResultHeap heap(kHeap);
    if (kind == SearchKind::kExhaustive) {
      tree.search_accurate(samples[i].x, nullptr, heap);
    } else {
      ocr::SearchOutValues out;
      tree.search(samples[i].x, heap, out, nullptr, true);
    }
    std::vector<common::ExtendedUnicode> ranked;
    for (const auto& [cost, model] : heap.sorted()) {
      // Keeps only the best model of each character. If the models rank A, A, B and the truth is
      // B, its rank is 1: a top-5 hit but not a top-1 hit.
      if (std::find(ranked.begin(), ranked.end(), model->value) == ranked.end()) ranked.push_back(model->value);
    }
    const auto at = std::find(ranked.begin(), ranked.end(), samples[i].truth);
    const auto rank = at - ranked.begin();
    if (at != ranked.end() && rank < 1) ++top1;
    if (at != ranked.end() && rank < 5) ++top5;
  });
  Accuracy a;
  a.count = samples.size();
  // Without samples both rates stay 0 instead of dividing by zero.
  if (!samples.empty()) {
    a.top1 = static_cast<double>(top1) / static_cast<double>(samples.size());
    a.top5 = static_cast<double>(top5) / static_cast<double>(samples.size());
  }
  return a;
}

// Each step is judged against the last accepted accuracy, so small losses can add up: from a
// reference top-1 of 98.0%, the heap may go down to 97.9%, the ratio filter to 97.8% and the early
// stop to 97.6%. The search reads its settings from the tree, so each trial is applied before it
// is measured.
SearchSettings tune_search_settings(ocr::FeatureTree& tree, const std::vector<LabelledSample>& held_out,
                                    int32_t nb_threads, TuningReport& report) {
  SearchSettings s;
  s.max_nb_similar = tree.max_nb_similar > 0 ? tree.max_nb_similar : s.max_nb_similar;
  const double tolerance = 0.001;
  report.reference = dictionary_accuracy(tree, held_out, SearchKind::kExhaustive, nb_threads);
  report.lines.push_back("exhaustive search on " + std::to_string(held_out.size()) +
                         " held-out samples: top-1 " + percent(report.reference.top1) + ", top-5 " +
                         percent(report.reference.top5));

  // 1. The intermediate heap, without ratio filter or early stop.
  s.height_width_ratio_index = -1;
  Accuracy at;
  for (int32_t n : {8, 16, 32, 64, 128, 256}) {
    s.nb_intermediate_elems = n;
    apply_search_settings(tree, s);
    at = dictionary_accuracy(tree, held_out, SearchKind::kTwoStep, nb_threads);
    report.lines.push_back("nb_intermediate_elems " + std::to_string(n) + ": top-1 " + percent(at.top1) +
                           ", top-5 " + percent(at.top5));
    if (at.top1 >= report.reference.top1 - tolerance && at.top5 >= report.reference.top5 - tolerance) break;
  }
  // If no size reaches the reference, the loop ends with 256 and its accuracy becomes the base.
  Accuracy base = at;

  // 2. The ratio filter (no early checks yet: both thresholds 0).
  s.height_width_ratio_index = 0;
  apply_search_settings(tree, s);
  at = dictionary_accuracy(tree, held_out, SearchKind::kTwoStep, nb_threads);
  if (at.top1 >= base.top1 - tolerance && at.top5 >= base.top5 - tolerance) {
    report.lines.push_back("ratio filter kept: top-1 " + percent(at.top1));
    base = at;
  } else {
    report.lines.push_back("ratio filter dropped: top-1 " + percent(at.top1) + " against " + percent(base.top1));
    s.height_width_ratio_index = -1;
  }

  // 3. The good-match early stop, only with the ratio index (the search
  // checks early only then).
  if (s.height_width_ratio_index != -1) {
    const std::vector<BestMatch> best = best_matches(tree, held_out, nb_threads);
    // The largest best cost under which the answers are still right 97%
    // of the time (counted from the cheapest up, over at least 50 answers).
    std::vector<BestMatch> sorted = best;
    std::sort(sorted.begin(), sorted.end(), [](const BestMatch& a, const BestMatch& b) { return a.cost < b.cost; });
    double threshold = 0.0;
    size_t wrong = 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
      wrong += sorted[i].right ? 0 : 1;
      // The scan goes on after a failure, so the last position that passes wins. At 50 answers the
      // limit is 1.5, so one error passes and two do not. With fewer than 50 samples the threshold
      // stays 0 and the early stop is not tried.
      if (i + 1 >= 50 && static_cast<double>(wrong) <= 0.03 * static_cast<double>(i + 1)) threshold = sorted[i].cost;
    }
    // Makes at most five trials, halving each time: from 6 it tries 6, 3 and 1.5, then stops
    // because 0.75 is not above 1.
    for (int attempt = 0; attempt < 5 && threshold > 1.0; ++attempt) {
      std::vector<double> fast;
      for (const BestMatch& b : best) {
        if (b.right && b.cost < threshold) fast.push_back(b.fast);
      }
      std::sort(fast.begin(), fast.end());
      // Works on a copy, so a rejected trial leaves s as it was.
      SearchSettings trial = s;
      trial.accurate_dist_good_match_threshold = threshold;
      trial.max_dist_good_match = threshold;
      // The index stays in range for any list that is not empty: 10 costs give index 9, 50 give
      // 45, and 1 gives 0.
      trial.fast_dist_good_match_threshold = fast.empty() ? 0.0 : fast[fast.size() * 9 / 10];
      apply_search_settings(tree, trial);
      at = dictionary_accuracy(tree, held_out, SearchKind::kTwoStep, nb_threads);
      report.lines.push_back("good match under " + std::to_string(threshold) + " (fast under " +
                             std::to_string(trial.fast_dist_good_match_threshold) + "): top-1 " + percent(at.top1) +
                             ", top-5 " + percent(at.top5));
      if (at.top1 >= base.top1 - 2 * tolerance && at.top5 >= base.top5 - 2 * tolerance) {
        s = trial;
        base = at;
        break;
      }
      threshold *= 0.5;
    }
  }
  // The tree may still hold a rejected trial or the dropped ratio filter, so the chosen settings
  // are applied once more.
  apply_search_settings(tree, s);
  report.chosen = base;
  return s;
}

}  // namespace dictionary_builder
