// BestFirstCutTree: the best-first cut with its stale entries and noise, and
// the orientation score.
#include "segmentation/cutting/best_first_cut_tree.h"

#include <string>

#include "segmentation/cutting/binary_heap.h"
#include "segmentation/cutting/paragraph_cutting_tree.h"
#include "segmentation/trees/density_tree.h"

namespace ocr_asian {

// The working data of one cut: the parent map, the queue, the reference and
// the score sums.
template <class Base>
class BestFirstCutTree<Base>::Cut {
 public:
  // The log pointer is taken once here, so the tree's log has to be opened before a Cut is built.
  explicit Cut(BestFirstCutTree& tree) : tree_(tree), log_(tree.debug_log_.get()) {}

  void run() {
    build_parent_map();
    score_tree();
    // With no nodes to score, the function leaves before any member of the tree is written.
    if (queue_.empty()) return;
    // The first pass scores with no reference and serves only to find one: its top entry. All
    // nodes are then scored again against that reference, and the queue must be emptied first or
    // entries from both passes would mix.
    reference_ = NodeId(queue_.top().id);
    queue_.clear();
    score_tree();
    const double best_score = queue_.top().score;
    // This has to be set before the first take(), because choose() derives the noise threshold
    // from it.
    tree_.best_nb_pixels_ = tree_.nb_pixels(NodeId(queue_.top().id));
    while (!queue_.empty()) take(queue_.pop());
    if (weighted_sum_ != 0.0 && log_ != nullptr) {
      *log_ << " average score = " << weighted_sum_ / pixel_sum_ << std::endl;
      *log_ << " best    score = " << best_score << std::endl;
    }
  }

 private:
  // The map's entry for n, inserted as -1 (none) when absent.
  NodeId parent_of(const NodeId& n) {
    auto found = parents_.try_emplace(n.get(), -1).first;
    return NodeId(found->second);
  }

  // Visits each top-level node and its descendants in pre-order. The second child is pushed first
  // so that the first child is popped first. The shared stack is empty again whenever the next
  // top-level node starts.
  template <class Visit>
  void walk_from_top_level(Visit&& visit) {
    std::vector<std::pair<NodeId, NodeId>> stack;  // (node, parent)
    tree_.for_each_node([&](const NodeId& top) {
      if (!tree_.is_top_level(top)) return;
      stack.emplace_back(top, NodeId::none());
      while (!stack.empty()) {
        const auto [n, parent] = stack.back();
        stack.pop_back();
        visit(n, parent);
        if (!tree_.is_leaf(n)) {
          stack.emplace_back(tree_.second_child(n), n);
          stack.emplace_back(tree_.first_child(n), n);
        }
      }
    });
  }

  // Top-level nodes get no entry here; record_choice() treats a missing entry and -1 alike as "no
  // parent".
  void build_parent_map() {
    walk_from_top_level([&](const NodeId& n, const NodeId& parent) {
      if (parent.get() >= 0) parents_[n.get()] = parent.get();
    });
  }

  // One entry per node, in pre-order, then heap order.
  void score_tree() {
    walk_from_top_level([&](const NodeId& n, const NodeId& parent) {
      queue_.append(ScoredCluster{tree_.cluster_score(n, parent, reference_), n.get()});
    });
    queue_.arrange();
  }

  // Entries are never removed from the queue when the tree changes. Outdated ones are recognised
  // here when popped, either because the cluster is already decided or because its score has
  // moved.
  void take(const ScoredCluster& entry) {
    const NodeId n(entry.id);
    // A cut value exists once the cluster was kept, lies inside a kept one, or was split, so it
    // must not be chosen again.
    if (tree_.has_cut_value(n)) {
      if (log_ != nullptr) {
        const NodeId p = parent_of(n);
        *log_ << "skipping cluster " << n.get() << " with score: " << tree_.cluster_score(n, p, reference_) << " ("
              << tree_.explain_cluster_score(n, p, reference_) << ")" << std::endl;
      }
      return;
    }
    const NodeId p = parent_of(n);
    const double current = tree_.cluster_score(n, p, reference_);
    // The queued score may have been computed with a parent that record_choice() has since
    // detached. The cluster is not lost, since it was queued again with its new score at that
    // moment. The tolerance absorbs rounding.
    if (entry.score - current > 0.000001 || entry.score - current < -0.000001) {
      if (log_ != nullptr) {
        *log_ << "skipping cluster " << n.get() << " with score: " << entry.score
              << " because the score is not up to date, (real score is:" << current << ")" << std::endl;
        *log_ << " (" << tree_.explain_cluster_score(n, p, reference_) << ")" << std::endl;
      }
      return;
    }
    choose(n, p, entry.score);
  }

  void choose(const NodeId& n, const NodeId& p, double score) {
    if (log_ != nullptr) {
      *log_ << "found cluster " << n.get() << " with score: " << score << " ("
            << tree_.explain_cluster_score(n, p, reference_) << ")" << std::endl;
    }
    const int32_t k = tree_.nb_pixels(n);
    const double t = tree_.best_nb_pixels_ * tree_.noise_ratio_;
    // With a best cluster of 1000 pixels and a ratio of 0.05, t is 50: a cluster of 49 pixels is
    // noise, one of 50 is not, and one below 100 is only logged as close. Noise stays out of the
    // averages but still goes through record_choice(), so its ancestors are split and its siblings
    // queued.
    if (t > k) {
      if (log_ != nullptr) {
        *log_ << " -- cluster is noise (nb pixels = " << k << " best nb pixles = " << tree_.best_nb_pixels_ << " )"
              << std::endl;
      }
      tree_.noise_clusters_.insert(n.get());
    } else {
      if (log_ != nullptr && 2.0 * t > k) {
        *log_ << "(nb pixels = " << k << " best nb pixles = " << tree_.best_nb_pixels_ << " )" << std::endl;
      }
      weighted_sum_ += k * score;
      pixel_sum_ += k;
    }
    record_choice(n);
  }

  // Example: node 1 has children 2 and 3, and 3 has children 4 and 5. Choosing 4 sets 4 to 0.0 and
  // both 3 and 1 to 1.0, with path = [4, 3]. Going backward, 3 yields its sibling 2 and 4 yields
  // its sibling 5; both are queued as clusters without a parent.
  void record_choice(const NodeId& n) {
    // The chosen cluster and everything below it are kept.
    std::vector<NodeId> stack{n};
    while (!stack.empty()) {
      const NodeId x = stack.back();
      stack.pop_back();
      tree_.cut_values_[x.get()] = 0.0;
      if (!tree_.is_leaf(x)) {
        stack.push_back(tree_.second_child(x));
        stack.push_back(tree_.first_child(x));
      }
    }
    // The path up to the first cluster already split or to the top; its
    // clusters are split, from the top of the path downward.
    std::vector<NodeId> path;
    for (NodeId x = n;;) {
      const auto found = parents_.find(x.get());
      if (found == parents_.end() || found->second < 0) break;
      const NodeId p(found->second);
      path.push_back(x);
      if (tree_.has_cut_value(p)) break;
      tree_.cut_values_[p.get()] = 1.0;
      x = p;
    }
    // The parent is read before the links are reset to -1. Each sibling is scored with no parent,
    // which matches what take() recomputes later, so the new entry counts as current.
    for (auto x = path.rbegin(); x != path.rend(); ++x) {
      const NodeId p(parents_.at(x->get()));
      const NodeId first = tree_.first_child(p);
      const NodeId b = first == *x ? tree_.second_child(p) : first;
      queue_.push(ScoredCluster{tree_.cluster_score(b, NodeId::none(), reference_), b.get()});
      parents_[x->get()] = -1;
      parents_[b.get()] = -1;
    }
  }

  BestFirstCutTree& tree_;
  std::ostream* log_;
  // Child id to parent id; -1 or a missing entry means none. Links are cut as clusters are split.
  std::unordered_map<int32_t, int32_t> parents_;
  BinaryHeap<ScoredCluster, ComesFirst> queue_;
  NodeId reference_ = NodeId::none();
  // Sums over chosen clusters that are not noise, used only for the logged average.
  double weighted_sum_ = 0.0;
  double pixel_sum_ = 0.0;
};

template <class Base>
void BestFirstCutTree<Base>::compute_best_cut() {
  if (std::ostream* log = debug_log_.open()) {
    *log << "starting computation of best cut" << std::endl << std::endl;
  }
  Cut(*this).run();
}

// 1.0 means split and 0.0 means kept; an id without a stored value also gives 0.0, so the two
// cannot be told apart here.
template <class Base>
double BestFirstCutTree<Base>::get_cut_value(const NodeId& id) const {
  const auto found = cut_values_.find(id.get());
  return found == cut_values_.end() ? 0.0 : found->second;
}

// Scores the zones in the order given, with the first id as reference and each zone also seeing
// the one before it. The result is the inverse of the blended score, so a higher blend gives a
// lower return value.
template <class Base>
double BestFirstCutTree<Base>::text_orientation_score(const std::vector<int32_t>& ids) {
  std::ostream* log = nullptr;
  if (debug_log_.enabled()) {
    const std::filesystem::path& path = debug_log_.path();
    std::filesystem::path name = path.stem();
    // A log named cut.txt becomes cut_text_orientation_score.txt in the same directory.
    name += "_text_orientation_score";
    name += path.extension();
    log = debug_log_.reopen(path.parent_path() / name);
    *log << "starting computation of best cut" << std::endl << std::endl;
  }
  if (ids.empty()) return 1.0;
  const NodeId reference(ids.front());
  NodeId previous = NodeId::none();
  double weighted_sum = 0.0, plain_sum = 0.0, pixel_sum = 0.0;
  int32_t count = 0;
  for (const int32_t z : ids) {
    const NodeId zone(z);
    const double s = this->orientation_cluster_score(zone, NodeId::none(), reference, previous);
    const int32_t k = this->nb_pixels(zone);
    if (log != nullptr) {
      *log << "found cluster " << z << " with score: " << s << " ("
           << this->explain_orientation_cluster_score(zone, NodeId::none(), reference, previous) << ")" << std::endl;
    }
    // Only zones well above the noise limit count: five times the threshold used in choose(), and
    // thicker than 6. Nothing passes while best_nb_pixels_ is zero.
    if (best_nb_pixels_ > 0.0 && k > best_nb_pixels_ * 5.0 * noise_ratio_ && this->thickness(zone) > 6.0) {
      weighted_sum += k * s;
      plain_sum += s;
      ++count;
      pixel_sum += k;
    }
    // Zones left out of the sums still serve as the predecessor of the next one.
    previous = zone;
  }
  // Also covers the case where no zone qualified, which would otherwise divide by a zero count and
  // pixel sum.
  if (plain_sum == 0.0) return 1.0;
  const double average = plain_sum / count;
  const double weighted_average = weighted_sum / pixel_sum;
  // Two zones of 100 and 300 pixels scoring 2 and 4 have average 3 and weighted average 3.5, so
  // the blend is 3.35 and about 0.299 is returned.
  const double final_score = 0.7 * weighted_average + 0.3 * average;
  if (log != nullptr) {
    *log << " average score = " << average << std::endl;
    *log << " weighted average score = " << weighted_average << std::endl;
    *log << " final score = 0.7 * " << weighted_average << " + 0.3 * " << average << " = " << final_score
         << std::endl;
  }
  return 1.0 / final_score;
}

// The member templates are defined in this source file, so another base class needs its own
// instantiation here to link.
template class BestFirstCutTree<ParagraphCuttingTree2<DensityTree>>;

}  // namespace ocr_asian
