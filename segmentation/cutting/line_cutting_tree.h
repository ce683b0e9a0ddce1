// ocr_asian::LineCuttingTree<BoundingBoxTree>: the bounding-box cluster tree
// of one zone with the word-space threshold, the distance at or above which
// the split of a cluster into its two children is a space between words.
//
// Method. The threshold is taken once per tree, on the first question, from
// the tree itself: the distances between the two children of every inner
// node and the widths of the roughly square atoms (height over width
// strictly between 0.6 and 1.6). Distances below a quarter of the largest
// (an eighth on Korean pages) are dropped. On Korean pages the threshold is
// 1.8 times the split that Otsu's method finds on the remaining distances,
// sorted (the value that ends the lower class of the best between-class
// variance); on other pages it is 0.6 times the mean width of the square
// atoms, or 0.4 times the widest atom when none is square.
#ifndef SEGMENTATION_CUTTING_LINE_CUTTING_TREE_H_
#define SEGMENTATION_CUTTING_LINE_CUTTING_TREE_H_

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <vector>

#include "segmentation/cutting/debug_log.h"

namespace ocr_asian {

// The mean of the values, the halves of a list of more than 1000 summed
// apart and weighted by their lengths, so that long lists lose less to
// rounding.
double pairwise_mean(const std::vector<double>& values);

template <class Base>
class LineCuttingTree : public Base {
 public:
  using NodeId = typename Base::NodeId;

  static constexpr int32_t kKorean = 55;

  explicit LineCuttingTree(int32_t language) : line_language_(language) {}

  // 1.0 when the distance from the first to the second child of the inner
  // node id reaches the threshold (taken first if it was not), else 0.0.
  double is_word_space(const NodeId& id);
  // Takes the threshold, stores and returns it; 0.0 (the stored threshold
  // unchanged) when the tree has no split distance.
  double compute_word_space_threshold();
  // Gathers the split distances not below t and the atom widths.
  void collect_split_statistics(double t);

  double word_space_threshold() const { return word_space_threshold_; }
  bool threshold_computed() const { return threshold_computed_; }
  const std::vector<double>& split_distances() const { return split_distances_; }
  const std::vector<double>& square_atom_widths() const { return square_atom_widths_; }
  double max_atom_width() const { return max_atom_width_; }
  int32_t line_language() const { return line_language_; }

  void set_debug(bool on) { debug_log_.set_enabled(on); }
  bool debug() const { return debug_log_.enabled(); }
  void set_debug_log_path(std::filesystem::path path) { debug_log_.set_path(std::move(path)); }
  const std::filesystem::path& debug_log_path() const { return debug_log_.path(); }
  std::ostream* open_debug_log() { return debug_log_.open(); }
  std::ostream* debug_log() const { return debug_log_.get(); }

 private:
  void log_histogram(std::ostream* log, const char* heading, const char* title) const;
  double otsu_split(std::vector<double> distances) const;

  double word_space_threshold_ = 0.0;
  bool threshold_computed_ = false;
  std::vector<double> split_distances_;
  std::vector<double> square_atom_widths_;
  double max_atom_width_ = 0.0;
  int32_t line_language_;
  CuttingDebugLog debug_log_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_CUTTING_LINE_CUTTING_TREE_H_
