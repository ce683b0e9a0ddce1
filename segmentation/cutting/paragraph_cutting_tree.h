// ocr_asian::ParagraphCuttingTree2<DensityTree>: the density cluster tree
// with the score that says how much one cluster looks like a text zone, a
// block of parallel lines of one orientation.
//
// Method. A score is a weighted sum of shape factors (the cluster's length
// over thickness, against its parent's and its children's), size factors
// (length against the longest cluster, height against a reference or the
// expected line height), the ink density against the atoms' density, the
// separation from its brother, and a Mumford-Shah term (one over the energy
// per pixel of a piecewise-constant fit of the cluster's ink: its squared
// error plus a boundary length scaled by the typical atom size), multiplied
// by two height factors that silence clusters too thick or too thin to be
// lines. The orientation score reweights the same factors and compares a
// zone with the zone read before it instead of its brother.
//
// Length and thickness follow the text orientation: with horizontal lines
// (0) the length is the moment box's width and the thickness its height,
// with vertical lines (1) the other way round. Heights are always heights.
//
// Statistics over the whole tree (the largest length, thickness and area,
// and the atoms' sums) are computed on first need and then kept, so the many
// scores of one cut each cost a constant amount of work. The atom sums are
// taken again only when no atom taller than 8 pixels was found and a leaf
// has been added since: with no tall atom every derived value is 0.0 and
// every score 0.0, whatever else the sums hold.
#ifndef SEGMENTATION_CUTTING_PARAGRAPH_CUTTING_TREE_H_
#define SEGMENTATION_CUTTING_PARAGRAPH_CUTTING_TREE_H_

#include <cstdint>
#include <string>

#include "foundation/core/box.h"
#include "foundation/image/image.h"

namespace ocr_asian {

template <class Base>
class ParagraphCuttingTree2 : public Base {
 public:
  using NodeId = typename Base::NodeId;

  static constexpr int32_t kKorean = 55;

  ParagraphCuttingTree2() = default;

  // The density tree's leaf; also tells the atom statistics that the atoms
  // changed.
  NodeId add_leaf(int32_t atom_id, const Box& atom_box, const common::Image& atom_image) {
    atom_statistics_taken_ = false;
    return Base::add_leaf(atom_id, atom_box, atom_image);
  }

  // The zone score of id as if its parent were `parent` (none: top-level),
  // heights measured against `reference` (none: the expected height).
  double cluster_score(const NodeId& id, const NodeId& parent, const NodeId& reference);
  // The orientation score; `previous` is the zone read before id.
  double orientation_cluster_score(const NodeId& id, const NodeId& parent, const NodeId& reference,
                                   const NodeId& previous);
  std::string explain_cluster_score(const NodeId& id, const NodeId& parent, const NodeId& reference);
  std::string explain_orientation_cluster_score(const NodeId& id, const NodeId& parent, const NodeId& reference,
                                                const NodeId& previous);

  double thickness(const NodeId& id) const;
  double length(const NodeId& id) const;
  // length / thickness, 0.0 for a thickness of 0.0.
  double ratio(const NodeId& id) const;

  // The factors.
  double better_height_width_ratio_than_parent(const NodeId& id, const NodeId& parent) const;
  double better_height_width_ratio_than_children(const NodeId& id) const;
  double height_width_ratio(const NodeId& id) const { return ratio(id); }
  double good_height_width_ratio(const NodeId& id) const;
  double width_close_to_max_width(const NodeId& id);
  double height_close_to_best_height(const NodeId& id, const NodeId& reference);
  double good_density(const NodeId& id);
  double far_from_brother(const NodeId& id, const NodeId& parent) const;
  double similar_to_brother(const NodeId& id, const NodeId& parent) const;
  double close_to_previous(const NodeId& id, const NodeId& previous) const;
  double similar_to_previous(const NodeId& id, const NodeId& previous) const;
  double mumford_shah_energy_part1(const NodeId& id);
  double mumford_shah_energy_part2(const NodeId& id);
  double height_close_to_expected_height(const NodeId& id);
  double height_big_enough_for_ocr(const NodeId& id) const;

  // 1 / energy per pixel.
  double mumford_shah_score(const NodeId& id);
  double mumford_shah_energy_per_pixel(const NodeId& id);

  // The statistics of the tree, each taken on first need.
  double atom_density();
  double mean_atom_area();
  double expected_height();
  bool has_tall_atom();

  int32_t text_orientation() const { return text_orientation_; }
  void set_text_orientation(int32_t orientation) { text_orientation_ = orientation; }
  int32_t paragraph_language() const { return paragraph_language_; }
  void set_paragraph_language(int32_t language) { paragraph_language_ = language; }
  double max_length() const { return max_length_; }
  double max_thickness() const { return max_thickness_; }
  double max_area() const { return max_area_; }

 private:
  // The brother of id under parent: parent's first child, or its second when
  // the first is id.
  NodeId brother(const NodeId& id, const NodeId& parent) const;
  // Gap and centre distance of two nodes across the lines.
  double gap_across(const NodeId& a, const NodeId& b) const;
  double centre_distance_across(const NodeId& a, const NodeId& b) const;
  void take_maxima();
  void take_atom_statistics();
  void ensure_atom_statistics();
  void explain(std::string& text, const NodeId& id, const NodeId& parent, const NodeId& reference,
               const NodeId& previous, bool orientation);

  int32_t text_orientation_ = 0;
  int32_t paragraph_language_ = 0;
  double max_length_ = 0.0;
  double max_thickness_ = 0.0;
  double max_area_ = 0.0;
  double sum_tall_atom_height_ = 0.0;
  double sum_atom_area_ = 0.0;
  int32_t nb_tall_atoms_ = 0;
  int32_t sum_atom_pixels_ = 0;
  double min_density_factor_ = 0.3;
  double good_density_factor_ = 0.8;
  double parent_ratio_weight_ = 1.5;
  double children_ratio_weight_ = 5.0;
  double good_ratio_weight_ = 5.0;
  double max_width_weight_ = 0.8;
  double best_height_weight_ = 2.0;
  double good_density_weight_ = 2.0;
  double far_from_brother_weight_ = 2.0;
  double similar_to_brother_weight_ = 1.0;
  double energy_part2_weight_ = 0.02;
  double energy_score_weight_ = 16.0;
  double energy_atom_area_factor_ = 8.0;
  // Whether the atom sums were taken since the last leaf was added.
  bool atom_statistics_taken_ = false;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_CUTTING_PARAGRAPH_CUTTING_TREE_H_
