// ocr_asian::GenericOneLevelSegmentor<T>: nearest-pair clustering of leaf
// clusters (atoms) into one binary cluster tree, over a cutting tree T, and
// the clean-up passes that turn the cut tree into the final top-level
// clusters (the zones of a page, or the lines and words of a zone).
//
// Method. Every top-level cluster is indexed by its moment box (the box
// index) and queued with its nearest indexed neighbour; the queue gives out
// the nearest pair first (ties by smaller first, then smaller second
// identifier). A pair whose two clusters are both still top-level is merged,
// the one read first becoming the first child, and the new cluster searches
// its own nearest neighbour; a pair whose neighbour was merged away makes the
// survivor search again; a pair whose searcher was merged away is dropped.
// Stale pairs are never looked for in the queue: they are recognised when
// they come out.
//
// Reading order. comes_before(a, b) compares the centres of the moment
// boxes: along the row when the boxes share a row (a centre inside the
// other's extent, widened by a fifth of the box in the reading direction),
// across rows otherwise; direction 2 reads rows top to bottom and left to
// right, direction 1 columns left to right and top to bottom, direction 0
// rows top to bottom and right to left (tiers of vertical text read from
// the top, as in direction 2). It is not a strict weak order, so the list of
// top-level clusters is sorted by one fixed quicksort (pivot in the middle,
// one partition pass) applied to the clusters in identifier order: that
// method, not std::sort, decides the order.
//
// Two instances exist: the paragraph level over
// BestFirstCutTree<ParagraphCuttingTree2<DensityTree>> (atoms of a page into
// zones, atoms added with add_atom) and the line level over
// LineCuttingTree<BoundingBoxTree> (atoms of one zone into lines and words,
// atoms added with the tree's add_leaf). Operations that only one level has
// are constrained to it.
//
// Every walk over the cluster tree is a loop with an explicit stack, in the
// order a recursion would take (first child and its subtree before the
// second), so that freed identifiers return to the pool in that order.
#ifndef SEGMENTATION_CLUSTERING_ONE_LEVEL_SEGMENTOR_H_
#define SEGMENTATION_CLUSTERING_ONE_LEVEL_SEGMENTOR_H_

#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/image.h"
#include "segmentation/box_index/box_index.h"
#include "segmentation/cutting/best_first_cut_tree.h"
#include "segmentation/cutting/binary_heap.h"
#include "segmentation/cutting/line_cutting_tree.h"
#include "segmentation/cutting/paragraph_cutting_tree.h"
#include "segmentation/trees/bounding_box_tree.h"
#include "segmentation/trees/density_tree.h"

namespace ocr_asian {

// One entry of the pair queue: `second` is the nearest indexed cluster of
// `first`, -1 when the search gave a distance without a cluster.
struct NearestPair {
  double distance = 0.0;
  int32_t first = -1;
  int32_t second = -1;
};

template <class T>
class GenericOneLevelSegmentor : public T {
 public:
  using NodeId = typename T::NodeId;
  static constexpr bool kParagraphLevel = std::is_base_of_v<DensityTree, T>;
  // The tree whose distances the index asks.
  using IndexTree = std::conditional_t<kParagraphLevel, DensityTree, BoundingBoxTree>;
  using Index = BoxIndexNode<IndexTree>;
  static constexpr uint32_t kKorean = 55;

  GenericOneLevelSegmentor()
    requires kParagraphLevel
  = default;
  explicit GenericOneLevelSegmentor(int32_t language)
    requires(!kParagraphLevel)
      : T(language), language_(static_cast<uint32_t>(language)) {}

  // A top-level leaf for an atom (its index in the segmented text).
  NodeId add_atom(int32_t value, const Box& box, const common::Image& image);

  // The top-level clusters in reading order, the list rebuilt first when
  // the tree changed since.
  std::vector<int32_t>::const_iterator top_level_begin();
  std::vector<int32_t>::const_iterator top_level_end();
  const std::vector<int32_t>& top_level_ids();
  void refresh_top_level();
  bool comes_before(const NodeId& a, const NodeId& b) const;
  // Joins the top-level clusters into one tree.
  void cluster();

  // Clean-up passes (cluster_and_cut at line level, the others at paragraph
  // level: each is instantiated for its level only).
  void dissolve_cut_clusters();
  void dissolve_cut(const NodeId& id);
  void cluster_and_cut();
  void remove_noise_clusters();
  void delete_subtree(const NodeId& id);
  void merge_adjacent_zones();
  void merge_adjacent_zones_by_overlap();
  // Splits the zones that hold blocks of text side by side along the lines
  // with a blank gutter between them (see zone_merging.cc).
  void split_zones_at_gutters();
  bool should_merge(const NodeId& a, const NodeId& b) const;
  bool should_merge_or_mark_apart(const NodeId& a, const NodeId& b);
  bool is_run_head(const NodeId& p, std::span<const int32_t> run) const;
  bool korean_lines_should_merge(double gap, const Box& box_a, const Box& box_b, const NodeId& a,
                                 const NodeId& b) const;
  void count_atoms_and_max_width(const NodeId& id, double& widest, int32_t& count) const;
  // Horizontal text: whether one of two zones is the row of the lower parts
  // (a Korean line's final consonants) of the other's characters (see
  // zone_merging.cc).
  bool final_consonants_should_merge(const NodeId& a, const NodeId& b) const;

  bool top_level_valid() const { return top_level_valid_; }
  bool keep_marked_children() const { return keep_marked_children_; }
  void set_keep_marked_children(bool on) { keep_marked_children_ = on; }
  uint32_t reading_direction() const { return reading_direction_; }
  void set_reading_direction(uint32_t direction) { reading_direction_ = direction; }
  bool single_axis_order() const { return single_axis_order_; }
  void set_single_axis_order(bool on) { single_axis_order_ = on; }
  uint32_t language() const { return language_; }
  void set_language(uint32_t language) { language_ = language; }

 private:
  struct PairComesFirst {
    bool operator()(const NearestPair& a, const NearestPair& b) const {
      if (a.distance != b.distance) return a.distance < b.distance;
      if (a.first != b.first) return a.first < b.first;
      return a.second < b.second;
    }
  };
  using PairQueue = BinaryHeap<NearestPair, PairComesFirst>;

  void sort_top_level();
  // comes_before on the clusters' moment boxes.
  bool box_comes_before(const Box& a, const Box& b) const;
  void push_nearest_pair(const NodeId& id, PairQueue& queue, Index& index);
  void report_missing_neighbour(const NodeId& id, Index& index) const;
  void take_pair(const NearestPair& pair, PairQueue& queue, Index& index);
  // Whether the dissolution of a split cluster leaves this child whole.
  bool keeps_child(const NodeId& child) const;
  bool is_split(const NodeId& id);
  // One merge pass; true when it merged anything.
  bool merge_pass(bool by_overlap);
  // should_merge's gap rule on vertical pages: the gap between the vertical
  // extents (0 when they overlap) and whether the rule joins the pair.
  bool vertical_gap_rule(const Box& a, const Box& b, double& gap) const;

  bool top_level_valid_ = false;
  std::vector<int32_t> top_level_ids_;
  bool keep_marked_children_ = false;
  uint32_t reading_direction_ = 2;
  bool single_axis_order_ = false;
  uint32_t language_ = 0;
};

using ParagraphCuttingTree = BestFirstCutTree<ParagraphCuttingTree2<DensityTree>>;
using LineTree = LineCuttingTree<BoundingBoxTree>;
using ParagraphSegmentor = GenericOneLevelSegmentor<ParagraphCuttingTree>;
using LineSegmentor = GenericOneLevelSegmentor<LineTree>;

}  // namespace ocr_asian

#endif  // SEGMENTATION_CLUSTERING_ONE_LEVEL_SEGMENTOR_H_
