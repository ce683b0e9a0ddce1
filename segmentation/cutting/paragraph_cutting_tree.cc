// ParagraphCuttingTree2: the factors, the two scores and their explanations.
#include "segmentation/cutting/paragraph_cutting_tree.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "segmentation/text/box_notation.h"
#include "segmentation/trees/box_geometry.h"
#include "segmentation/trees/density_tree.h"

namespace ocr_asian {

namespace {

// Compared strictly and with the box height in both orientations: an atom of height 8.0 does not
// count as tall.
constexpr double kTallAtomHeight = 8.0;

}  // namespace

// The extent across the text lines: the height for orientation 0, the width for any other value.
// The factors built on thickness and length serve both orientations with one formula; those that
// read the box height directly do not turn with the text.
template <class Base>
double ParagraphCuttingTree2<Base>::thickness(const NodeId& id) const {
  const Box& b = this->moment_box(id);
  return text_orientation_ == 0 ? b.height() : b.width();
}

template <class Base>
double ParagraphCuttingTree2<Base>::length(const NodeId& id) const {
  const Box& b = this->moment_box(id);
  return text_orientation_ == 0 ? b.width() : b.height();
}

template <class Base>
double ParagraphCuttingTree2<Base>::ratio(const NodeId& id) const {
  const double t = thickness(id);
  return t == 0.0 ? 0.0 : length(id) / t;
}

// The caller must pass the real parent of id: any id that is not the first child gets the first
// child back, without a check.
template <class Base>
typename ParagraphCuttingTree2<Base>::NodeId ParagraphCuttingTree2<Base>::brother(const NodeId& id,
                                                                                const NodeId& parent) const {
  const NodeId first = this->first_child(parent);
  return first == id ? this->second_child(parent) : first;
}

// The free space between the two boxes across the lines. At most one difference is positive:
// extents 10 to 30 and 42 to 60 give 12, whichever box comes first. Overlapping extents make both
// negative, hence the 0.0.
template <class Base>
double ParagraphCuttingTree2<Base>::gap_across(const NodeId& a, const NodeId& b) const {
  const Box& n = this->moment_box(a);
  const Box& o = this->moment_box(b);
  if (text_orientation_ == 0) return std::max({n.y_min - o.y_max, o.y_min - n.y_max, 0.0});
  return std::max({n.x_min - o.x_max, o.x_min - n.x_max, 0.0});
}

template <class Base>
double ParagraphCuttingTree2<Base>::centre_distance_across(const NodeId& a, const NodeId& b) const {
  const Box& n = this->moment_box(a);
  const Box& o = this->moment_box(b);
  if (text_orientation_ == 0) return std::abs((n.y_min + n.y_max) / 2.0 - (o.y_min + o.y_max) / 2.0);
  return std::abs((n.x_min + n.x_max) / 2.0 - (o.x_min + o.x_max) / 2.0);
}

// Every node below the top-level ones, each top-level node first.
template <class Base>
void ParagraphCuttingTree2<Base>::take_maxima() {
  std::vector<NodeId> stack;
  this->for_each_node([&](const NodeId& id) {
    // Starting only from top-level nodes visits each subtree once; the children are reached
    // through the stack.
    if (!this->is_top_level(id)) return;
    stack.push_back(id);
    while (!stack.empty()) {
      const NodeId n = stack.back();
      stack.pop_back();
      // The maxima are raised from their stored values and not reset first, unlike the sums in
      // take_atom_statistics.
      max_length_ = std::max(max_length_, length(n));
      max_thickness_ = std::max(max_thickness_, thickness(n));
      max_area_ = std::max(max_area_, box_area(this->moment_box(n)));
      if (!this->is_leaf(n)) {
        stack.push_back(this->second_child(n));
        stack.push_back(this->first_child(n));
      }
    }
  });
}

// Sums over the atoms, meaning the leaves under the top-level nodes. The sums restart from zero,
// so a repeated call does not count an atom twice.
template <class Base>
void ParagraphCuttingTree2<Base>::take_atom_statistics() {
  sum_tall_atom_height_ = 0.0;
  sum_atom_area_ = 0.0;
  nb_tall_atoms_ = 0;
  sum_atom_pixels_ = 0;
  std::vector<NodeId> stack;
  this->for_each_node([&](const NodeId& id) {
    if (!this->is_top_level(id)) return;
    stack.push_back(id);
    while (!stack.empty()) {
      const NodeId n = stack.back();
      stack.pop_back();
      if (!this->is_leaf(n)) {
        stack.push_back(this->second_child(n));
        stack.push_back(this->first_child(n));
        continue;
      }
      const Box& b = this->moment_box(n);
      // Only tall atoms enter the height sum and the count, which keeps specks from pulling the
      // expected line height down. Area and pixels below are summed over all atoms.
      if (b.height() > kTallAtomHeight) {
        ++nb_tall_atoms_;
        sum_tall_atom_height_ += b.height();
      }
      sum_atom_area_ += box_area(b);
      sum_atom_pixels_ += this->nb_pixels(n);
    }
  });
  atom_statistics_taken_ = true;
}

template <class Base>
void ParagraphCuttingTree2<Base>::ensure_atom_statistics() {
  // Taking them again while no atom is tall could only find none again,
  // unless atoms were added since.
  if (nb_tall_atoms_ == 0 && !atom_statistics_taken_) take_atom_statistics();
}

template <class Base>
bool ParagraphCuttingTree2<Base>::has_tall_atom() {
  ensure_atom_statistics();
  return nb_tall_atoms_ != 0;
}

// Inked share of the atoms' boxes, over all atoms. The tall count only decides whether there is an
// answer, and its 0.0 case also avoids dividing by an empty area.
template <class Base>
double ParagraphCuttingTree2<Base>::atom_density() {
  ensure_atom_statistics();
  return nb_tall_atoms_ == 0 ? 0.0 : sum_atom_pixels_ / sum_atom_area_;
}

// The area of all atoms is divided by the number of tall ones: areas 200, 200 and 20 with two tall
// atoms give 210, not 140.
template <class Base>
double ParagraphCuttingTree2<Base>::mean_atom_area() {
  ensure_atom_statistics();
  return nb_tall_atoms_ == 0 ? 0.0 : sum_atom_area_ / nb_tall_atoms_;
}

// Needs at least one tall atom, otherwise this is 0.0 / 0, a NaN; both callers ask has_tall_atom
// first. A mean tall height of 20 gives 24, or 28 for Korean.
template <class Base>
double ParagraphCuttingTree2<Base>::expected_height() {
  ensure_atom_statistics();
  const double factor = paragraph_language_ == kKorean ? 1.4 : 1.2;
  return (sum_tall_atom_height_ / nb_tall_atoms_) * factor;
}

// Penalises a cluster whose two children are both clearly elongated and more so than itself, as
// when two lines are stacked. A ratio of 5 over children of 10 and 12 gives 2 / (10 / 5 + 1) =
// 0.67. If either child's ratio is 3.0 or less, nothing is deducted.
template <class Base>
double ParagraphCuttingTree2<Base>::better_height_width_ratio_than_children(const NodeId& id) const {
  if (this->is_leaf(id)) return 1.0;
  const double r = ratio(id);
  const double r1 = ratio(this->first_child(id));
  const double r2 = ratio(this->second_child(id));
  const double m = std::min(r1, r2);
  if (r1 > 3.0 && r2 > 3.0 && m > r) return 2.0 / (m / r + 1.0);
  return 1.0;
}

template <class Base>
double ParagraphCuttingTree2<Base>::better_height_width_ratio_than_parent(const NodeId& id,
                                                                         const NodeId& parent) const {
  // A negative identifier means no parent, and the factor is then neutral.
  if (parent.get() < 0) return 1.0;
  const double t = thickness(id);
  const double tp = thickness(parent);
  if (t == 0.0) return 0.0;
  const double r = ratio(id);
  const double rp = ratio(parent);
  // The parent counts against id only when it is longer at nearly the same thickness, so that id
  // looks like a piece of a line. Thickness 20 under a parent of 22 passes the 0.2 test, and
  // ratios 5 and 10 give 0.67; a parent of 30 leaves 1.0.
  if ((tp - t) / t <= 0.2 && rp > r) return 2.0 / (rp / r + 1.0);
  return 1.0;
}

// Rises with elongation towards 1.0 without reaching it: with k = 3, a ratio of 3 gives 0.5 and 9
// gives 0.75. In orientation 1 a zone must be 1.2 times as elongated for the same value.
template <class Base>
double ParagraphCuttingTree2<Base>::good_height_width_ratio(const NodeId& id) const {
  const double r = ratio(id);
  if (r == 0.0) return 0.0;
  const double k = text_orientation_ == 1 ? 3.0 * 1.2 : 3.0;
  return 1.0 / (k / r + 1.0);
}

template <class Base>
double ParagraphCuttingTree2<Base>::width_close_to_max_width(const NodeId& id) {
  // Zero doubles as the mark that the maxima have not been taken yet.
  if (max_length_ == 0.0) take_maxima();
  return length(id) / max_length_;
}

// Symmetric closeness of two heights: against 20, both 10 and 40 give 0.5. Without a reference the
// expected height is used, which is why the tall atom test comes first there.
template <class Base>
double ParagraphCuttingTree2<Base>::height_close_to_best_height(const NodeId& id, const NodeId& reference) {
  const double h = this->moment_box(id).height();
  double e = 0.0;
  if (reference.get() < 0) {
    if (!has_tall_atom()) return 0.0;
    e = expected_height();
  } else {
    e = this->moment_box(reference).height();
  }
  const double q = h / e;
  return q > 1.0 ? e / h : q;
}

// A linear ramp between two multiples of the atom density: 0.0 below the lower, 1.0 above the
// upper, 0.5 halfway. The area here is that of the bounding box, while the energy terms use the
// moment box.
template <class Base>
double ParagraphCuttingTree2<Base>::good_density(const NodeId& id) {
  const double d = this->nb_pixels(id) / box_area(this->bounding_box(id));
  const double atoms = atom_density();
  const double hi = atoms * good_density_factor_;
  const double lo = atoms * min_density_factor_;
  if (d > hi) return 1.0;
  if (lo <= d && d <= hi) return (d - lo) / (hi - lo);
  return 0.0;
}

// Low for brothers lying on one line, high for stacked ones. At thickness 20, no gap and centres 2
// apart give 0.1; a gap of 4 and centres 24 apart give 40 / 20, capped to 1.0.
template <class Base>
double ParagraphCuttingTree2<Base>::far_from_brother(const NodeId& id, const NodeId& parent) const {
  if (parent.get() < 0) return 1.0;
  const NodeId b = brother(id, parent);
  return std::min(1.0, (4.0 * gap_across(id, b) + centre_distance_across(id, b)) / thickness(id));
}

// Thicknesses 20 and 30 give 1 - 10 / 50 = 0.8; equal ones give 1.0.
template <class Base>
double ParagraphCuttingTree2<Base>::similar_to_brother(const NodeId& id, const NodeId& parent) const {
  if (parent.get() < 0) return 1.0;
  const double tn = thickness(id);
  const double tb = thickness(brother(id, parent));
  return 1.0 - std::abs(tn - tb) / (tn + tb);
}

// Runs opposite to far_from_brother: distance lowers it. A gap up to the larger thickness costs
// nothing; beyond that, a gap of 60 with thickness 20 gives 0.33.
template <class Base>
double ParagraphCuttingTree2<Base>::close_to_previous(const NodeId& id, const NodeId& previous) const {
  if (previous.get() < 0) return 1.0;
  const double gap = gap_across(id, previous);
  const double m = std::max(thickness(id), thickness(previous));
  return gap > m ? m / gap : 1.0;
}

template <class Base>
double ParagraphCuttingTree2<Base>::similar_to_previous(const NodeId& id, const NodeId& previous) const {
  if (previous.get() < 0) return 1.0;
  const double tn = thickness(id);
  const double tp = thickness(previous);
  return 1.0 - std::abs(tn - tp) / (tn + tp);
}

// With p = c / a this is a * p * (1 - p), the squared deviation of black and white pixels from
// their mean. It peaks at half ink: a = 1000 gives 250 for c = 500 but 90 for c = 900.
template <class Base>
double ParagraphCuttingTree2<Base>::mumford_shah_energy_part1(const NodeId& id) {
  const double a = box_area(this->moment_box(id)) + mean_atom_area() * energy_atom_area_factor_;
  const double c = this->nb_pixels(id);
  return c / a * (a - c);
}

// The box perimeter, scaled by the side of a square of mean atom area so that it is an area like
// part 1 and the two can be added.
template <class Base>
double ParagraphCuttingTree2<Base>::mumford_shah_energy_part2(const NodeId& id) {
  const Box& b = this->moment_box(id);
  return std::sqrt(mean_atom_area()) * 2.0 * (b.height() + b.width());
}

template <class Base>
double ParagraphCuttingTree2<Base>::mumford_shah_energy_per_pixel(const NodeId& id) {
  const double energy = mumford_shah_energy_part1(id) + energy_part2_weight_ * mumford_shah_energy_part2(id);
  return energy / this->nb_pixels(id);
}

template <class Base>
double ParagraphCuttingTree2<Base>::mumford_shah_score(const NodeId& id) {
  // Lower energy per pixel is better, so the reciprocal turns it into a score that grows with
  // quality.
  return 1.0 / mumford_shah_energy_per_pixel(id);
}

template <class Base>
double ParagraphCuttingTree2<Base>::height_close_to_expected_height(const NodeId& id) {
  if (!has_tall_atom()) return 0.0;
  const double e = expected_height() * 4.0;
  // The area maximum serves as the mark here, but take_maxima fills all three, including the
  // thickness maximum needed below.
  if (max_area_ == 0.0) take_maxima();
  const double t = thickness(id);
  if (t > e) return (1.0 - t / max_thickness_ * 0.05) * 0.5;
  return 1.0 - t / e * 0.15;
}

template <class Base>
double ParagraphCuttingTree2<Base>::height_big_enough_for_ocr(const NodeId& id) const {
  static constexpr double kByHeight[9] = {0.0001, 0.001, 0.01, 0.1, 0.2, 0.4, 0.5, 0.6, 0.7};
  const double h = std::trunc(this->moment_box(id).height());
  // Written as a negation so that NaN also leaves here; the table index below is then within 0 to
  // 8. Truncation makes 8.9 read 0.7, and the penalty ends at 9.
  if (!(h >= 0.0 && h <= 8.0)) return 1.0;
  return kByHeight[static_cast<int>(h)];
}

template <class Base>
double ParagraphCuttingTree2<Base>::cluster_score(const NodeId& id, const NodeId& parent, const NodeId& reference) {
  // Without a tall atom the height factor is 0.0 and so is the score, even
  // where a fully inked atom makes the energy term infinite.
  const double expected_height_factor = height_close_to_expected_height(id);
  // Multiplying an infinite energy term by 0.0 would give NaN, so the zero is returned before the
  // sum is formed.
  if (expected_height_factor == 0.0) return 0.0;
  const double sum = good_ratio_weight_ * good_height_width_ratio(id) +
                     (children_ratio_weight_ * better_height_width_ratio_than_children(id) +
                      parent_ratio_weight_ * better_height_width_ratio_than_parent(id, parent)) +
                     max_width_weight_ * width_close_to_max_width(id) +
                     best_height_weight_ * height_close_to_best_height(id, reference) +
                     good_density_weight_ * good_density(id) + far_from_brother_weight_ * far_from_brother(id, parent) +
                     similar_to_brother_weight_ * similar_to_brother(id, parent);
  // The two height factors multiply the whole sum, so a poor height cannot be made up for by the
  // other terms.
  return (energy_score_weight_ * mumford_shah_score(id) + sum) * expected_height_factor * height_big_enough_for_ocr(id);
}

// Like cluster_score, but the zone is compared with the previous one instead of its brother, and
// the density, distance and similarity terms weigh three, two and three times as much.
template <class Base>
double ParagraphCuttingTree2<Base>::orientation_cluster_score(const NodeId& id, const NodeId& parent,
                                                              const NodeId& reference, const NodeId& previous) {
  const double expected_height_factor = height_close_to_expected_height(id);
  if (expected_height_factor == 0.0) return 0.0;
  double sum = good_ratio_weight_ * good_height_width_ratio(id) +
               (children_ratio_weight_ * better_height_width_ratio_than_children(id) +
                parent_ratio_weight_ * better_height_width_ratio_than_parent(id, parent)) +
               max_width_weight_ * width_close_to_max_width(id) +
               best_height_weight_ * height_close_to_best_height(id, reference) +
               good_density_weight_ * 3.0 * good_density(id) +
               2.0 * far_from_brother_weight_ * close_to_previous(id, previous) +
               similar_to_brother_weight_ * 3.0 * similar_to_previous(id, previous) +
               energy_score_weight_ * mumford_shah_score(id);
  const double q = thickness(id) / length(id);
  // Lowers zones that are nearly square or thicker than long. The divisor is 1 at q = 0.85, so the
  // score does not jump there; q = 3.85 halves the sum.
  if (q > 0.85) sum /= std::sqrt(q + 0.15);
  double result = sum * expected_height_factor * height_big_enough_for_ocr(id);
  // A zone made of a single atom without the mark loses a quarter.
  if (this->is_leaf(id) && !this->apart_mark(id)) result *= 0.75;
  return result;
}

// Calls the factor functions again, so it may itself set off the tree walks that take the
// statistics. The member weights are not applied: the printed values do not add up to the score.
template <class Base>
void ParagraphCuttingTree2<Base>::explain(std::string& text, const NodeId& id, const NodeId& parent,
                                          const NodeId& reference, const NodeId& previous, bool orientation) {
  std::ostringstream out;
  out << "cluster box = ";
  print_box(out, this->bounding_box(id));
  out << " betterHeightWidthRatioThanParent = " << better_height_width_ratio_than_parent(id, parent);
  out << " betterHeightWidthRatioThanChildren = " << better_height_width_ratio_than_children(id);
  out << " goodHeightWidthRatio = " << good_height_width_ratio(id);
  out << " widthCloseToMaxWidth = " << width_close_to_max_width(id);
  out << " heightCloseToBestHeight = " << height_close_to_best_height(id, reference);
  out << " goodDensity = " << (orientation ? good_density(id) : 3.0 * good_density(id));
  out << " (density =" << this->density(id);
  out << " atom density = " << atom_density();
  out << ") ";
  out << " farFromBrother = " << (orientation ? close_to_previous(id, previous) : far_from_brother(id, parent));
  out << " similarToBrother = " << (orientation ? similar_to_previous(id, previous) : similar_to_brother(id, parent));
  out << " mumfordhahEnergyPart1 = " << mumford_shah_energy_part1(id);
  out << " mumfordShahEnergyPart2 = " << mumford_shah_energy_part2(id);
  out << " mumfordShahEnergyScore " << mumford_shah_score(id);
  out << " mumfordShahEnergyPerPixel = " << mumford_shah_energy_per_pixel(id);
  out << (orientation ? " height close to expected height : result *= "
                      : " height close to expected height: result *= ")
      << height_close_to_expected_height(id);
  const double big_enough = height_big_enough_for_ocr(id);
  if (big_enough < 0.99999) out << " height big enough for ocr : result *= " << big_enough;
  text = out.str();
}

template <class Base>
std::string ParagraphCuttingTree2<Base>::explain_cluster_score(const NodeId& id, const NodeId& parent,
                                                               const NodeId& reference) {
  std::string text;
  // With orientation false the previous zone is not read, so none is passed.
  explain(text, id, parent, reference, NodeId::none(), false);
  return text;
}

template <class Base>
std::string ParagraphCuttingTree2<Base>::explain_orientation_cluster_score(const NodeId& id, const NodeId& parent,
                                                                           const NodeId& reference,
                                                                           const NodeId& previous) {
  std::string text;
  explain(text, id, parent, reference, previous, true);
  return text;
}

// The member bodies are in this source file, so any other base needs its own instantiation here to
// link.
template class ParagraphCuttingTree2<DensityTree>;

}  // namespace ocr_asian
