// BoxIndexNode<Tree>: the index over which the nearest-pair clustering finds
// the nearest top-level cluster of a cluster, under the tree's directed
// distance.
//
// Method. A binary partition of the plane: each node owns a region and holds
// the identifiers of the clusters whose moment boxes lie within it but in
// neither of its halves; a node whose own list grows past 10 identifiers
// splits off the halves of its region (cut across its longer side) that some
// of them fit in. A region whose longer side is below kMinSplitSide, or that
// lies kMaxDepth levels down, is not split, so that many identical boxes (or
// boxes without area) cannot keep fitting into ever smaller halves. The
// search is depth-first with a stack, the child with the smaller lower bound
// searched first; a candidate is pruned by the lower bound of its box before
// its distance is computed, and the upper bound of each region visited
// tightens the best distance before any candidate inside it is seen.
//
// Each region also keeps the fewest and the most pixels of any cluster
// inserted below it (neither moved when one leaves), and a region or a
// candidate is pruned as well by the tree's bound for clusters of at most
// that many pixels within its box (distance_to_clusters_within), which the
// order of the search does not use. A bound that holds for every cluster
// inside prunes none that could be found nearest, and the region's upper
// bound, which holds for a cluster of one pixel or more, would not have
// tightened the search either; a region that may hold clusters without ink
// is therefore never pruned so. The result is the same, the visits fewer:
// without it a page of many specks, searched from each speck, visited most
// of the index, since the general bound must allow for the densest cluster
// anywhere. The same bound passes over a node's own list a run of kRun
// identifiers at a time, from the box and the most pixels of the run: a
// cluster skipped so could not have been taken, and the rest are examined
// in list order as before. A page of texture (a halftone picture, grain)
// grows clusters across the split lines near the top of the index, and
// every search went through their thousand identifiers one by one.
//
// The index holds identifiers and reads the clusters from the tree. Beside
// each identifier it keeps a copy of the cluster's moment box and its pixel
// count, taken at the insertion, so that the many candidates a search
// prunes by their box cost no visit to the tree's node pool; a cluster must
// therefore keep its moment box and pixels while it is indexed (the
// clustering never changes a node's).
// The distance operations are the tree's own (the classes derived from the
// two trees override none), called directly. The caller keeps the query
// cluster out of the index while searching.
#ifndef SEGMENTATION_BOX_INDEX_BOX_INDEX_H_
#define SEGMENTATION_BOX_INDEX_BOX_INDEX_H_

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/core/box.h"

namespace ocr_asian {

template <class Tree>
class BoxIndexNode {
 public:
  using NodeId = typename Tree::NodeId;

  // A node's own list splits when it holds more than this.
  static constexpr size_t kSplitThreshold = 10;
  // Identifiers of a node's own list passed over together.
  static constexpr size_t kRun = 16;
  static constexpr int kMaxDepth = 48;
  static constexpr double kMinSplitSide = 1.0 / 32.0;
  // The search's initial bound: the largest single-precision value.
  static constexpr double kInitialBound = 3.4028234663852886e+38;

  // A root (depth 0) over the region; the tree is not owned and must outlive
  // the index.
  BoxIndexNode(const Tree& tree, const Box& region, int depth = 0) : tree_(tree), box_(region), depth_(depth) {}
  BoxIndexNode(const BoxIndexNode&) = delete;
  BoxIndexNode& operator=(const BoxIndexNode&) = delete;

  void insert(int32_t id);
  // True when the descent went into a child or the id was in the list
  // reached.
  bool remove(int32_t id);
  // The distance to the nearest acceptable indexed cluster, written to `out`;
  // -1.0 (out untouched) when there is none. Upper bounds can bring the
  // distance below every candidate examined: then out is left untouched too.
  double find_nearest(int32_t query, int32_t& out) const;
  // The same by visiting every identifier, for diagnostics.
  double find_nearest_exhaustive(int32_t query, int32_t& out) const;

  const Box& region() const { return box_; }
  // The identifiers of the node's own list, in list order.
  std::vector<int32_t> ids() const;
  size_t size() const { return ids_.size(); }
  const BoxIndexNode* lower() const { return lower_.get(); }
  const BoxIndexNode* upper() const { return upper_.get(); }
  int depth() const { return depth_; }

 private:
  // One identifier of a node's list with the cluster's moment box and pixels.
  struct Entry {
    int32_t id;
    int32_t pixels;
    Box box;
  };
  // The union of the boxes and the most pixels of a run of the list.
  struct Run {
    Box box;
    int32_t max_pixels;
  };

  static bool fits(const Box& box, const Box& region) {
    return box.x_min >= region.x_min && box.y_min >= region.y_min && box.x_max <= region.x_max &&
           box.y_max <= region.y_max;
  }
  bool may_split() const;
  void insert(const Entry& entry);
  void split_off(const Box& half, std::unique_ptr<BoxIndexNode>& child);
  void absorb_small_children();
  // Makes the summaries of the runs from the one holding position `from`
  // on those of the list as it is.
  void summarise_runs(size_t from);
  // Appends to the node's own list and splits it when it grew too long.
  void add_here(const Entry& entry);
  void visit_children(int32_t query, double& best, std::vector<const BoxIndexNode*>& stack) const;
  void visit(const BoxIndexNode& child, int32_t query, double& best,
             std::vector<const BoxIndexNode*>& stack) const;
  // Whether the clusters below the child could lie within best.
  bool may_hold_within(const BoxIndexNode& child, int32_t query, double best) const;

  const Tree& tree_;
  Box box_;
  // Declared before the list so that a node is destroyed list first, then
  // upper child, then lower child.
  std::unique_ptr<BoxIndexNode> lower_;
  std::unique_ptr<BoxIndexNode> upper_;
  std::vector<Entry> ids_;
  std::vector<Run> runs_;  // one a kRun positions of ids_
  int depth_;
  int32_t min_pixels_ = std::numeric_limits<int32_t>::max();
  int32_t max_pixels_ = 0;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_BOX_INDEX_BOX_INDEX_H_
