// GenericOneLevelSegmentor: the top-level list in reading order and the
// nearest-pair clustering.
#include <algorithm>
#include <iostream>
#include <utility>

#include "segmentation/clustering/one_level_segmentor.h"
#include "segmentation/text/box_notation.h"
#include "segmentation/trees/box_geometry.h"

namespace ocr_asian {

// Keeps a cached list of the tree's top-level clusters in reading order and joins those clusters
// pair by pair until no queued pair is left. The cache flag ties the parts together: changes to
// the tree made here clear it, and the next request for the list collects and sorts it anew.
// Clustering walks that list once to fill an index and a queue of pairs, then takes pairs nearest
// first. Each pair taken is dropped, searched again or merged, and a cluster is out of the index
// while its own neighbour is sought.
template <class T>
typename GenericOneLevelSegmentor<T>::NodeId GenericOneLevelSegmentor<T>::add_atom(int32_t value, const Box& box,
                                                                                 const common::Image& image) {
  // Leaves added directly through the tree's add_leaf do not clear this flag. It starts false, so
  // such leaves are seen as long as they are added before the list is first asked for.
  top_level_valid_ = false;
  return T::add_leaf(value, box, image);
}

// The reference is to the member itself, so a later rebuild changes what the caller holds. Copy
// the list before changing the tree while walking it.
template <class T>
const std::vector<int32_t>& GenericOneLevelSegmentor<T>::top_level_ids() {
  if (!top_level_valid_) refresh_top_level();
  return top_level_ids_;
}

template <class T>
std::vector<int32_t>::const_iterator GenericOneLevelSegmentor<T>::top_level_begin() {
  return top_level_ids().begin();
}

template <class T>
std::vector<int32_t>::const_iterator GenericOneLevelSegmentor<T>::top_level_end() {
  return top_level_ids().end();
}

template <class T>
void GenericOneLevelSegmentor<T>::refresh_top_level() {
  top_level_ids_.clear();
  this->for_each_node([&](const NodeId& id) {
    if (this->is_top_level(id)) top_level_ids_.push_back(id.get());
  });
  sort_top_level();
  top_level_valid_ = true;
}

// The quicksort that fixes the reading order: the middle element is the
// pivot, moved to the end; one pass moves every element read before it to
// the front. The two sides are sorted apart, so the order in which they are
// taken (here from an explicit stack) does not change the result. The
// clusters' boxes are sorted with them, out of the node pool: the passes of
// the zone merging sort tens of thousands of zones on a noisy page, each
// time anew.
template <class T>
void GenericOneLevelSegmentor<T>::sort_top_level() {
  std::vector<std::pair<Box, int32_t>> v;
  v.reserve(top_level_ids_.size());
  for (const int32_t id : top_level_ids_) v.emplace_back(this->moment_box(NodeId(id)), id);
  std::vector<std::pair<size_t, size_t>> ranges{{0, v.size()}};  // [begin, end)
  while (!ranges.empty()) {
    // The right part is handled by this loop and the left part waits on the stack. Ranges of fewer
    // than two elements, an empty page's included, fall through.
    auto [begin, end] = ranges.back();
    ranges.pop_back();
    while (end - begin >= 2) {
      const size_t n = end - begin;
      const size_t last = end - 1;
      std::swap(v[begin + n / 2], v[last]);
      const Box pivot = v[last].first;
      size_t i = begin;
      for (size_t j = begin; j < last; ++j) {
        if (box_comes_before(v[j].first, pivot)) {
          std::swap(v[j], v[i]);
          ++i;
        }
      }
      // Everything before i was read before the pivot, so the pivot lands in its final place and
      // belongs to neither remaining range.
      std::swap(v[i], v[last]);
      ranges.emplace_back(begin, i);
      begin = i + 1;
    }
  }
  for (size_t k = 0; k < v.size(); ++k) top_level_ids_[k] = v[k].second;
}

template <class T>
bool GenericOneLevelSegmentor<T>::comes_before(const NodeId& a_id, const NodeId& b_id) const {
  return box_comes_before(this->moment_box(a_id), this->moment_box(b_id));
}

// In direction 1, a box with y from 100 to 120 is widened by 20 / 5 = 4 to 96..124. A box centred
// at y = 122 therefore shares its row, and the x centres decide.
template <class T>
bool GenericOneLevelSegmentor<T>::box_comes_before(const Box& a, const Box& b) const {
  const double acx = centre_x(a), acy = centre_y(a), bcx = centre_x(b), bcy = centre_y(b);
  bool row_overlap = false, column_overlap = false, x_intersect = true, y_intersect = true;
  if (!single_axis_order_) {
    const bool vertical = reading_direction_ == 1;
    const double a_ym = vertical ? a.height() / 5.0 : 0.0, b_ym = vertical ? b.height() / 5.0 : 0.0;
    const double a_xm = vertical ? 0.0 : a.width() / 5.0, b_xm = vertical ? 0.0 : b.width() / 5.0;
    row_overlap = (a.y_min - a_ym < bcy && bcy < a.y_max + a_ym) || (b.y_min - b_ym < acy && acy < b.y_max + b_ym);
    column_overlap =
        (a.x_min - a_xm < bcx && bcx < a.x_max + a_xm) || (b.x_min - b_xm < acx && acx < b.x_max + b_xm);
    // Both intersect flags stay true unless the boxes share neither row nor column, so the tests
    // below then rest on the overlaps alone. For a at x 0..10, y 50..60 and b at x 20..30, y
    // 0..10, nothing meets: direction 2 puts a first by x, direction 1 puts b first by y.
    if (!row_overlap && !column_overlap) {
      x_intersect = b.x_min <= a.x_max && b.x_max >= a.x_min;
      y_intersect = b.y_min <= a.y_max && b.y_max >= a.y_min;
    }
  } else if (reading_direction_ == 0 || reading_direction_ == 2) {
    row_overlap = true;
  } else if (reading_direction_ == 1) {
    column_overlap = true;
  } else {
    return false;
  }
  switch (reading_direction_) {
    case 2:
      return row_overlap || !x_intersect ? acx < bcx : acy < bcy;
    case 1:
      return !column_overlap && y_intersect ? acx < bcx : acy < bcy;
    case 0:
      return !row_overlap && x_intersect ? acy < bcy : acx > bcx;
    default:
      return false;
  }
}

template <class T>
void GenericOneLevelSegmentor<T>::cluster() {
  if (std::ostream* log = this->open_debug_log()) *log << "clustering ......." << std::endl;
  const std::vector<int32_t> initial = top_level_ids();
  Box bounds;
  if (!initial.empty()) {
    bounds = this->moment_box(NodeId(initial.front()));
    for (const int32_t id : initial) bounds = box_union(bounds, this->moment_box(NodeId(id)));
  }
  Index index(*this, bounds);
  PairQueue queue;
  // The first cluster queues nothing and a pair taken out puts at most one back, so the queue
  // never outgrows this reserve.
  queue.reserve(initial.size());
  if (!initial.empty()) index.insert(initial.front());
  for (size_t k = 1; k < initial.size(); ++k) {
    // Searched among the clusters before it in reading order.
    push_nearest_pair(NodeId(initial[k]), queue, index);
    index.insert(initial[k]);
  }
  while (!queue.empty()) take_pair(queue.pop(), queue, index);
  if (std::ostream* log = this->debug_log()) *log << "done clustering ......." << std::endl << std::endl << std::endl;
}

template <class T>
void GenericOneLevelSegmentor<T>::take_pair(const NearestPair& pair, PairQueue& queue, Index& index) {
  if (std::ostream* log = this->debug_log()) {
    *log << "poping pair : " << "(dist = " << pair.distance << " ids = " << pair.first << "," << pair.second << ")"
         << std::endl;
  }
  // A pair without a partner: searching again could fail the same way.
  if (pair.second < 0) return;
  const NodeId first(pair.first), second(pair.second);
  const bool first_alive = this->is_top_level(first);
  // The searcher must leave the index before it searches again, or it could be found as its own
  // neighbour.
  if (!this->is_top_level(second)) {
    if (!first_alive) return;
    index.remove(pair.first);
    push_nearest_pair(first, queue, index);
    index.insert(pair.first);
    return;
  }
  if (!first_alive) return;
  // The pair's first is the cluster that searched, not the one read first, so the order of the
  // children has to be worked out here.
  const bool in_order = comes_before(first, second);
  top_level_valid_ = false;
  const NodeId c1 = in_order ? first : second;
  const NodeId c2 = in_order ? second : first;
  const NodeId made = this->merge(c1, c2);
  if (std::ostream* log = this->debug_log()) {
    *log << "creating cluster " << made.get() << " from " << c1.get() << " and " << c2.get() << std::endl;
  }
  // Both children leave the index before the new cluster searches, otherwise it could be paired
  // with a part of itself.
  index.remove(pair.first);
  index.remove(pair.second);
  push_nearest_pair(made, queue, index);
  index.insert(made.get());
}

// A result of -1.0 means no candidate at all, as when one cluster remains, and nothing is queued.
// A distance without a partner leaves second at -1: it is reported and still queued, and take_pair
// drops it when it comes out.
template <class T>
void GenericOneLevelSegmentor<T>::push_nearest_pair(const NodeId& id, PairQueue& queue, Index& index) {
  NearestPair pair;
  pair.first = id.get();
  pair.second = -1;
  pair.distance = index.find_nearest(id.get(), pair.second);
  if (pair.distance == -1.0) return;
  if (pair.second < 0) report_missing_neighbour(id, index);
  queue.push(pair);
}

// Runs from push_nearest_pair while the cluster is still out of the index, so the exhaustive
// search cannot return the cluster itself. It only prints, to standard output whether or not there
// is a debug log.
template <class T>
void GenericOneLevelSegmentor<T>::report_missing_neighbour(const NodeId& id, Index& index) const {
  int32_t nearest = -1;
  const double d = index.find_nearest_exhaustive(id.get(), nearest);
  std::cout << "problem while pushing nearest pair in GenericOneLevelSegmentor:" << std::endl;
  std::cout << "dist = " << static_cast<float>(d) << std::endl;
  std::cout << "nearest box = ";
  if (nearest >= 0) {
    print_box(std::cout, this->moment_box(NodeId(nearest)));
    std::cout << "  (nb pixels = " << this->nb_pixels(NodeId(nearest)) << ")";
  }
  std::cout << std::endl;
  std::cout << "original box = ";
  print_box(std::cout, this->moment_box(id));
  std::cout << "  (nb pixels = " << this->nb_pixels(id) << ")" << std::endl;
}

// The member templates are defined in this source file, so other sources can link only to what is
// instantiated explicitly. A new public member defined here needs a line in this list, or one of
// its own if it serves a single level, as add_atom does.
#define ASIAN_ONE_LEVEL_COMMON(S)                                                          \
  template const std::vector<int32_t>& S::top_level_ids();                                \
  template std::vector<int32_t>::const_iterator S::top_level_begin();                     \
  template std::vector<int32_t>::const_iterator S::top_level_end();                       \
  template void S::refresh_top_level();                                                   \
  template bool S::comes_before(const S::NodeId&, const S::NodeId&) const;                \
  template void S::cluster();

ASIAN_ONE_LEVEL_COMMON(ParagraphSegmentor)
ASIAN_ONE_LEVEL_COMMON(LineSegmentor)
template ParagraphSegmentor::NodeId ParagraphSegmentor::add_atom(int32_t, const Box&, const common::Image&);

}  // namespace ocr_asian
