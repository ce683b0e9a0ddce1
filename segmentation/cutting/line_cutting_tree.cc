// LineCuttingTree: the split statistics, the two thresholds and the
// word-space test.
#include "segmentation/cutting/line_cutting_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/resources/histogram.h"
#include "segmentation/trees/bounding_box_tree.h"

namespace ocr_asian {

double pairwise_mean(const std::vector<double>& values) {
  // Each list of more than 1000 values splits at k = n / 2: (mean of the
  // last n - k) * (n - k) + k * (mean of the first k), over n. Spans are
  // worked through with an explicit stack; a span's mean is ready once both
  // halves are.
  struct Span {
    size_t begin;
    size_t n;
    int stage;  // 0: not started, 1: halves pushed
  };
  if (values.empty()) return 0.0;
  std::vector<Span> stack{{0, values.size(), 0}};
  std::vector<double> results;
  while (!stack.empty()) {
    Span& span = stack.back();
    if (span.n <= 1000) {
      double sum = 0.0;
      for (size_t i = 0; i < span.n; ++i) sum += values[span.begin + i];
      results.push_back(span.n == 0 ? 0.0 : sum / static_cast<double>(static_cast<int32_t>(span.n)));
      stack.pop_back();
      continue;
    }
    const size_t k = span.n / 2;
    if (span.stage == 0) {
      span.stage = 1;
      const Span first{span.begin, k, 0};
      const Span rest{span.begin + k, span.n - k, 0};
      stack.push_back(rest);   // worked through second, its result on top
      stack.push_back(first);  // worked through first
      continue;
    }
    const double rest_mean = results.back();
    results.pop_back();
    const double first_mean = results.back();
    results.pop_back();
    const int32_t n = static_cast<int32_t>(span.n);
    const int32_t kk = static_cast<int32_t>(k);
    results.push_back((rest_mean * (n - kk) + kk * first_mean) / n);
    stack.pop_back();
  }
  return results.back();
}

template <class Base>
void LineCuttingTree<Base>::collect_split_statistics(double t) {
  split_distances_.clear();
  max_atom_width_ = 0.0;
  std::vector<NodeId> stack;
  this->for_each_node([&](const NodeId& top) {
    if (!this->is_top_level(top)) return;
    stack.push_back(top);
    while (!stack.empty()) {
      const NodeId n = stack.back();
      stack.pop_back();
      if (!this->is_leaf(n)) {
        const NodeId a = this->first_child(n);
        const NodeId b = this->second_child(n);
        const double d = this->distance(a, b);
        if (!(d < t)) split_distances_.push_back(d);
        stack.push_back(b);
        stack.push_back(a);
        continue;
      }
      const Box& box = this->moment_box(n);
      const double w = box.width();
      const double h = box.height();
      if (0.6 < h / w && h / w < 1.6) square_atom_widths_.push_back(w);
      if (w > max_atom_width_) max_atom_width_ = w;
    }
  });
}

template <class Base>
void LineCuttingTree<Base>::log_histogram(std::ostream* log, const char* heading, const char* title) const {
  if (log == nullptr) return;
  common::ValueStatistics statistics;
  statistics.title = title;
  statistics.axis_label = "distance";
  for (const double d : split_distances_) statistics.add(d);
  *log << heading << std::endl;
  common::print_value_histogram(*log, statistics);
  *log << std::endl;
}

// The value that ends the lower class of the split with the largest
// between-class variance, the values sorted ascending.
template <class Base>
double LineCuttingTree<Base>::otsu_split(std::vector<double> distances) const {
  if (distances.empty()) return 0.0;
  std::sort(distances.begin(), distances.end());
  const double p = 1.0 / static_cast<double>(distances.size());
  double q0 = 0.0, m0 = 0.0, q1 = 1.0, m1 = pairwise_mean(distances);
  double best_variance = 0.0;
  double best_split = distances.front();
  for (const double x : distances) {
    const double q0n = q0 + p;
    const double m0n = (m0 * q0 + x * p) / q0n;
    const double q1n = q1 - p;
    const double m1n = (m1 * q1 - x * p) / q1n;
    const double v = q1n * q0n * (m0n - m1n) * (m0n - m1n);
    if (v > best_variance) {
      best_variance = v;
      best_split = x;
    }
    q0 = q0n;
    m0 = m0n;
    q1 = q1n;
    m1 = m1n;
  }
  return best_split;
}

template <class Base>
double LineCuttingTree<Base>::compute_word_space_threshold() {
  std::ostream* log = debug_log_.open();
  collect_split_statistics(0.0);
  if (split_distances_.empty()) return 0.0;
  const bool korean = line_language_ == kKorean;
  log_histogram(log, "distance histogram at begining: ", "spaces");

  const double largest = *std::max_element(split_distances_.begin(), split_distances_.end());
  const double cut = largest * (korean ? 0.125 : 0.25);
  std::erase_if(split_distances_, [cut](double d) { return d < cut; });
  log_histogram(log, "distance histogram afer small values have been removed: ", "spaces two");

  if (log != nullptr) {
    double s1 = 0.0, s2 = 0.0;
    for (const double d : split_distances_) {
      s1 += d;
      s2 += d * d;
    }
    const double c = static_cast<double>(split_distances_.size());
    const double deviation = c == 0.0 ? 0.0 : std::sqrt(std::max(s2 / c - (s1 / c) * (s1 / c), 0.0));
    *log << "std dev = " << deviation << std::endl;
    *log << "mean = " << pairwise_mean(split_distances_) << std::endl;
  }

  if (!korean) {
    if (square_atom_widths_.empty()) {
      word_space_threshold_ = 0.4 * max_atom_width_;
    } else {
      double sum = 0.0;
      for (const double w : square_atom_widths_) sum += w;
      word_space_threshold_ = 0.6 * (sum / static_cast<double>(square_atom_widths_.size()));
    }
    if (log != nullptr) *log << "threshold (otsu) = " << word_space_threshold_ << std::endl;
  } else {
    // The cut keeps the largest distance, so the list is never empty here.
    // 1.8 times the split can pass the smallest gap of the upper class (at
    // 300 dpi, gaps within words up to 12 px and spaces from 18 px gave 21.6,
    // joining words): the threshold stops at that gap, so every gap the
    // split calls wide stays a space.
    const double split = otsu_split(split_distances_);
    double first_wide = std::numeric_limits<double>::infinity();
    for (const double d : split_distances_) {
      if (d > split) first_wide = std::min(first_wide, d);
    }
    word_space_threshold_ = std::min(split * 1.8, first_wide);
    if (log != nullptr) *log << "threshold (otsu) for korean = " << word_space_threshold_ << std::endl;
  }
  return word_space_threshold_;
}

template <class Base>
double LineCuttingTree<Base>::is_word_space(const NodeId& id) {
  if (!threshold_computed_) {
    compute_word_space_threshold();
    threshold_computed_ = true;
  }
  const double d = this->distance(this->first_child(id), this->second_child(id));
  return d >= word_space_threshold_ ? 1.0 : 0.0;
}

template class LineCuttingTree<BoundingBoxTree>;

}  // namespace ocr_asian
