// BoxIndexNode: insertion with its splits, removal with the absorption of
// small children, and the two nearest searches.
#include "segmentation/box_index/box_index.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "segmentation/trees/bounding_box_tree.h"
#include "segmentation/trees/box_geometry.h"
#include "segmentation/trees/density_tree.h"

namespace ocr_asian {

// Gives the identifiers of this node's own list only, not those of its children. Their order is
// the list's current one, which splits and removals change.
template <class Tree>
std::vector<int32_t> BoxIndexNode<Tree>::ids() const {
  std::vector<int32_t> ids;
  ids.reserve(ids_.size());
  for (const Entry& e : ids_) ids.push_back(e.id);
  return ids;
}

// Both limits end the recursion: clusters whose boxes coincide would otherwise be handed from
// child to child without the list ever shrinking.
template <class Tree>
bool BoxIndexNode<Tree>::may_split() const {
  return depth_ < kMaxDepth && std::max(box_.width(), box_.height()) >= kMinSplitSide;
}

template <class Tree>
void BoxIndexNode<Tree>::insert(int32_t id) {
  // The entry stores the pixel count and box as they are now, and the searches prune with these
  // stored values. If they change in the tree, the identifier has to be inserted again.
  insert(Entry{id, tree_.nb_pixels(NodeId(id)), tree_.moment_box(NodeId(id))});
}

template <class Tree>
void BoxIndexNode<Tree>::insert(const Entry& entry) {
  BoxIndexNode* node = this;
  for (;;) {
    // Widened on each node along the way down, so the range covers the whole subtree. Removal does
    // not narrow it again, so it may be wider than what the node still holds.
    node->min_pixels_ = std::min(node->min_pixels_, entry.pixels);
    node->max_pixels_ = std::max(node->max_pixels_, entry.pixels);
    // The lower child is tried first, and remove() descends in the same order; the two must stay
    // alike or a box that fits both halves would be looked for in the wrong child.
    if (node->lower_ != nullptr && fits(entry.box, node->lower_->box_)) {
      node = node->lower_.get();
    } else if (node->upper_ != nullptr && fits(entry.box, node->upper_->box_)) {
      node = node->upper_.get();
    } else {
      break;
    }
  }
  node->add_here(entry);
}

// Rebuilds the summaries from the run that contains position from; earlier runs are kept, so from
// must be the smallest position changed. If kRun were 4, nine entries would need (9 + 3) / 4 = 3
// runs, and from = 8 would rebuild only the last one.
template <class Tree>
void BoxIndexNode<Tree>::summarise_runs(size_t from) {
  const size_t first = from / kRun;
  runs_.resize((ids_.size() + kRun - 1) / kRun);
  for (size_t r = first; r < runs_.size(); ++r) {
    const size_t begin = r * kRun, end = std::min(ids_.size(), begin + kRun);
    Run run{ids_[begin].box, ids_[begin].pixels};
    for (size_t i = begin + 1; i < end; ++i) {
      run.box = box_union(run.box, ids_[i].box);
      run.max_pixels = std::max(run.max_pixels, ids_[i].pixels);
    }
    runs_[r] = run;
  }
}

template <class Tree>
void BoxIndexNode<Tree>::add_here(const Entry& entry) {
  ids_.push_back(entry);
  summarise_runs(ids_.size() - 1);
  // A node with one child missing tries again at each later addition above the threshold, since an
  // entry that fits the empty half may have arrived.
  if (ids_.size() <= kSplitThreshold || (lower_ != nullptr && upper_ != nullptr) || !may_split()) return;
  const double w = box_.width();
  const double h = box_.height();
  Box lower_half = box_, upper_half = box_;
  // The longer side is cut. With x_min 0, width 100 and height 40, mid is 50 and the halves span 0
  // to 50 and 50 to 100; a box from 40 to 60 fits neither and stays in this node's list.
  if (w >= h) {
    const double mid = box_.x_min + w * 0.5;
    lower_half.x_max = mid;
    upper_half.x_min = mid;
  } else {
    const double mid = box_.y_min + h * 0.5;
    lower_half.y_max = mid;
    upper_half.y_min = mid;
  }
  if (lower_ == nullptr) split_off(lower_half, lower_);
  if (upper_ == nullptr) split_off(upper_half, upper_);
}

// Moves the identifiers that fit in the half into a new child. Each one that
// moves is swapped with the last not yet examined, which is examined next,
// so the order of those that stay changes; the search's ties follow it.
template <class Tree>
void BoxIndexNode<Tree>::split_off(const Box& half, std::unique_ptr<BoxIndexNode>& child) {
  // Without this test an empty child would be created, and the searches would have to visit it.
  if (std::none_of(ids_.begin(), ids_.end(), [&](const Entry& e) { return fits(e.box, half); })) return;
  child = std::make_unique<BoxIndexNode>(tree_, half, depth_ + 1);
  size_t end = ids_.size();
  size_t i = 0;
  // For a, b, c, d where a and c fit: a is swapped with d, then d and b stay, then c is swapped
  // with itself, leaving d, b.
  while (i < end) {
    if (fits(ids_[i].box, half)) {
      child->insert(ids_[i]);
      std::swap(ids_[i], ids_[end - 1]);
      --end;
    } else {
      ++i;
    }
  }
  ids_.resize(end);
  // The swaps may have touched any position, so all runs are rebuilt.
  summarise_runs(0);
}

template <class Tree>
bool BoxIndexNode<Tree>::remove(int32_t id) {
  // Down to the node whose own list must hold id, then back up absorbing.
  const Box& box = tree_.moment_box(NodeId(id));
  // Holds the ancestors of the node reached, not that node itself. The box is read from the tree
  // again, so it must still be the one used at insertion for the descent to take the same way.
  std::vector<BoxIndexNode*> path;
  BoxIndexNode* node = this;
  for (;;) {
    if (node->lower_ != nullptr && fits(box, node->lower_->box_)) {
      path.push_back(node);
      node = node->lower_.get();
    } else if (node->upper_ != nullptr && fits(box, node->upper_->box_)) {
      path.push_back(node);
      node = node->upper_.get();
    } else {
      break;
    }
  }
  auto found = std::find_if(node->ids_.begin(), node->ids_.end(), [id](const Entry& e) { return e.id == id; });
  const bool held = found != node->ids_.end();
  if (held) {
    const auto at = static_cast<size_t>(found - node->ids_.begin());
    *found = node->ids_.back();
    node->ids_.pop_back();
    // The last entry now fills the gap, so the summaries are stale from that position on,
    // including the run that lost its tail.
    node->summarise_runs(at);
  }
  // Deepest parent first: a node that has just absorbed its children has become a leaf and can
  // then be absorbed by its own parent.
  for (auto parent = path.rbegin(); parent != path.rend(); ++parent) (*parent)->absorb_small_children();
  return !path.empty() || held;
}

template <class Tree>
void BoxIndexNode<Tree>::absorb_small_children() {
  const size_t n = ids_.size();
  for (std::unique_ptr<BoxIndexNode>* child : {&lower_, &upper_}) {
    BoxIndexNode* c = child->get();
    // Only leaves are absorbed, because resetting a child that has children would drop their
    // entries.
    if (c == nullptr || c->lower_ != nullptr || c->upper_ != nullptr) continue;
    // n is the count before either child is absorbed, so both are weighed against the same list.
    // An empty child goes even when the list is already above the threshold.
    if (n + c->ids_.size() > kSplitThreshold && !c->ids_.empty()) continue;
    const size_t from = ids_.size();
    ids_.insert(ids_.end(), c->ids_.begin(), c->ids_.end());
    summarise_runs(from);
    child->reset();
  }
}

template <class Tree>
void BoxIndexNode<Tree>::visit(const BoxIndexNode& child, int32_t query, double& best,
                               std::vector<const BoxIndexNode*>& stack) const {
  stack.push_back(&child);
  const NodeId q(query);
  // The Tree:: qualification binds the call at compile time, so an override in a class derived
  // from Tree would not be used.
  if (tree_.Tree::use_upper_bound(q, child.box_)) {
    // Lowers best before any candidate of the child has been measured, which lets the search prune
    // other boxes earlier.
    const double bound = tree_.Tree::upper_distance_to_box(q, child.box_);
    if (bound < best) best = bound;  // a NaN bound keeps best
  }
}

// The largest pixel count stands for all clusters below, so pruning relies on the distance not
// growing with the count. A subtree that has held a cluster of less than one pixel is not pruned
// here.
template <class Tree>
bool BoxIndexNode<Tree>::may_hold_within(const BoxIndexNode& child, int32_t query, double best) const {
  // A NaN bound prunes nothing.
  return child.min_pixels_ < 1 ||
         !(tree_.Tree::distance_to_clusters_within(NodeId(query), child.box_, child.max_pixels_) > best);
}

template <class Tree>
void BoxIndexNode<Tree>::visit_children(int32_t query, double& best,
                                        std::vector<const BoxIndexNode*>& stack) const {
  const NodeId q(query);
  if (lower_ == nullptr && upper_ == nullptr) return;
  if (lower_ == nullptr || upper_ == nullptr) {
    const BoxIndexNode& only = lower_ != nullptr ? *lower_ : *upper_;
    if (tree_.Tree::explore_box(q, only.box_) &&
        (best == kInitialBound || tree_.Tree::distance_to_box(q, only.box_) <= best) &&
        may_hold_within(only, query, best)) {
      visit(only, query, best, stack);
    }
    return;
  }
  // kInitialBound marks a child that is not to be explored; the loop below skips it.
  const double lower_bound =
      tree_.Tree::explore_box(q, lower_->box_) ? tree_.Tree::distance_to_box(q, lower_->box_) : kInitialBound;
  const double upper_bound =
      tree_.Tree::explore_box(q, upper_->box_) ? tree_.Tree::distance_to_box(q, upper_->box_) : kInitialBound;
  // The child pushed last is searched first: the smaller lower bound, the
  // lower child on a tie.
  const bool upper_first = upper_bound >= lower_bound;
  const std::pair<const BoxIndexNode*, double> order[2] = {
      upper_first ? std::pair{upper_.get(), upper_bound} : std::pair{lower_.get(), lower_bound},
      upper_first ? std::pair{lower_.get(), lower_bound} : std::pair{upper_.get(), upper_bound}};
  for (const auto& [child, bound] : order) {
    // Visiting the first child may lower best, and the second is then tested against the lowered
    // value.
    if (bound < kInitialBound && bound <= best && may_hold_within(*child, query, best)) {
      visit(*child, query, best, stack);
    }
  }
}

template <class Tree>
double BoxIndexNode<Tree>::find_nearest(int32_t query, int32_t& out) const {
  const NodeId q(query);
  double best = kInitialBound;
  std::vector<const BoxIndexNode*> stack{this};
  while (!stack.empty()) {
    const BoxIndexNode* node = stack.back();
    stack.pop_back();
    const std::vector<Entry>& list = node->ids_;
    for (size_t r = 0; r < node->runs_.size(); ++r) {
      const Run& run = node->runs_[r];
      // A NaN here compares false and keeps the run, whereas the negated test on the entry's box
      // below rejects a NaN.
      if (tree_.Tree::distance_to_clusters_within(q, run.box, run.max_pixels) > best) continue;
      const size_t end = std::min(list.size(), (r + 1) * kRun);
      for (size_t i = r * kRun; i < end; ++i) {
        const Entry& e = list[i];
        const NodeId candidate(e.id);
        if (!tree_.Tree::accept_candidate(q, candidate)) continue;
        if (tree_.Tree::distance_to_clusters_within(q, e.box, e.pixels) > best) continue;
        if (!(tree_.Tree::distance_to_box(q, e.box) <= best)) continue;
        const double d = tree_.Tree::distance(q, candidate);
        // Equality must be accepted, since best may be an upper bound that the nearest candidate
        // exactly meets. So the last of equal candidates wins: distances 5, 3, 3 leave the second
        // 3 in out.
        if (d <= best || best < 0.0) {
          out = e.id;
          best = d;
        }
      }
    }
    node->visit_children(query, best, stack);
  }
  return best == kInitialBound ? -1.0 : best;
}

// Measures each accepted candidate without any pruning by box or pixels. On ties it may name
// another identifier than find_nearest(), which keeps the last equal one it meets.
template <class Tree>
double BoxIndexNode<Tree>::find_nearest_exhaustive(int32_t query, int32_t& out) const {
  // Own list, then the lower subtree, then the upper one, a candidate taken
  // only when strictly nearer: the first nearest in that order wins.
  const NodeId q(query);
  double best = -1.0;
  std::vector<const BoxIndexNode*> stack{this};
  while (!stack.empty()) {
    const BoxIndexNode* node = stack.back();
    stack.pop_back();
    for (const Entry& e : node->ids_) {
      const NodeId candidate(e.id);
      if (!tree_.Tree::accept_candidate(q, candidate)) continue;
      const double d = tree_.Tree::distance(q, candidate);
      if (best == -1.0 || d < best) {
        best = d;
        out = e.id;
      }
    }
    // The stack is last in, first out, so the upper child is pushed first to be searched last.
    if (node->upper_ != nullptr) stack.push_back(node->upper_.get());
    if (node->lower_ != nullptr) stack.push_back(node->lower_.get());
  }
  return best;
}

// The member templates are defined in this source file, so a further Tree type needs its own
// instantiation here to link.
template class BoxIndexNode<DensityTree>;
template class BoxIndexNode<BoundingBoxTree>;

}  // namespace ocr_asian
