// ocr_asian::BestFirstCutTree<ParagraphCuttingTree2<DensityTree>>: the cut of
// the page's cluster tree into text zones, and the orientation score of a
// list of zones.
//
// Method. A cut is a set of disjoint clusters that together hold every atom.
// Every cluster is scored as a zone, first against the expected line height
// and then, again, against the height of the best cluster of that first
// scoring (the reference). Clusters come out of a max-heap by decreasing
// score (of two equal scores the larger identifier first); the first one
// that lies neither inside nor above a chosen cluster is chosen: it and
// everything below it are kept (cut value 0.0), every cluster above it is
// split (1.0), and the brothers along the path up to the top become
// top-level candidates, queued with fresh scores taken without a parent.
// Scores are never updated inside the queue: an entry whose cluster changed
// parent since it was queued is recognised as stale by a rescoring when it
// comes out. A chosen cluster with fewer than 1 % of the best cluster's
// pixels is noise.
//
// The orientation score is a cost: one over a blend of the pixel-weighted
// and the plain mean of the zones' orientation scores, over the zones large
// enough to count; the segmentor keeps the reading with the smaller cost.
#ifndef SEGMENTATION_CUTTING_BEST_FIRST_CUT_TREE_H_
#define SEGMENTATION_CUTTING_BEST_FIRST_CUT_TREE_H_

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "segmentation/cutting/debug_log.h"

namespace ocr_asian {

template <class Base>
class BestFirstCutTree : public Base {
 public:
  using NodeId = typename Base::NodeId;

  BestFirstCutTree() = default;

  // Cuts the tree; the decisions are read with get_cut_value and is_noise.
  void compute_best_cut();
  // The orientation cost of zones in reading order; 1.0 when none counts.
  double text_orientation_score(const std::vector<int32_t>& ids);

  // The decision on id; a cluster without one reads 0.0.
  double get_cut_value(const NodeId& id) const;
  void set_cut_value(const NodeId& id, double value) { cut_values_[id.get()] = value; }
  bool has_cut_value(const NodeId& id) const { return cut_values_.count(id.get()) != 0; }
  bool is_noise(const NodeId& id) const { return noise_clusters_.count(id.get()) != 0; }
  void mark_as_noise(const NodeId& id) { noise_clusters_.insert(id.get()); }
  double best_nb_pixels() const { return best_nb_pixels_; }
  double noise_ratio() const { return noise_ratio_; }

  void set_debug(bool on) { debug_log_.set_enabled(on); }
  bool debug() const { return debug_log_.enabled(); }
  void set_debug_log_path(std::filesystem::path path) { debug_log_.set_path(std::move(path)); }
  const std::filesystem::path& debug_log_path() const { return debug_log_.path(); }
  // The log, opened on first need; null unless debugging.
  std::ostream* open_debug_log() { return debug_log_.open(); }
  // The log if it is open; null otherwise.
  std::ostream* debug_log() const { return debug_log_.get(); }

 private:
  struct ScoredCluster {
    double score;
    int32_t id;
  };
  struct ComesFirst {
    bool operator()(const ScoredCluster& a, const ScoredCluster& b) const {
      return a.score > b.score || (!(a.score < b.score) && !(a.score > b.score) && a.id > b.id);
    }
  };
  class Cut;

  std::unordered_map<int32_t, double> cut_values_;
  double noise_ratio_ = 0.01;
  std::unordered_set<int32_t> noise_clusters_;
  double best_nb_pixels_ = 0.0;
  CuttingDebugLog debug_log_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_CUTTING_BEST_FIRST_CUT_TREE_H_
