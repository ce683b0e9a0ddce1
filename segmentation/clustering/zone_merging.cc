// GenericOneLevelSegmentor: dissolving split clusters, removing noise, and
// merging neighbouring zones with their tests and the run-head rule.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "segmentation/clustering/one_level_segmentor.h"
#include "segmentation/trees/box_geometry.h"

namespace ocr_asian {

template <class T>
bool GenericOneLevelSegmentor<T>::keeps_child(const NodeId& child) const {
  if constexpr (kParagraphLevel) {
    return this->is_noise(child) && keep_marked_children_;
  } else {
    return this->keep_mark(child) && keep_marked_children_;
  }
}

template <class T>
bool GenericOneLevelSegmentor<T>::is_split(const NodeId& id) {
  if constexpr (kParagraphLevel) {
    return this->get_cut_value(id) == 1.0;
  } else {
    return this->is_word_space(id) == 1.0;
  }
}

template <class T>
void GenericOneLevelSegmentor<T>::dissolve_cut(const NodeId& id) {
  std::vector<NodeId> stack{id};
  while (!stack.empty()) {
    const NodeId n = stack.back();
    stack.pop_back();
    if (this->is_leaf(n) || !is_split(n)) continue;
    const NodeId c1 = this->first_child(n);
    const NodeId c2 = this->second_child(n);
    const bool keep1 = keeps_child(c1);
    const bool keep2 = keeps_child(c2);
    this->remove_node(n);
    top_level_valid_ = false;
    // c1 and all it dissolves into before c2.
    if (!keep2) stack.push_back(c2);
    if (!keep1) stack.push_back(c1);
  }
}

template <class T>
void GenericOneLevelSegmentor<T>::dissolve_cut_clusters() {
  const std::vector<int32_t> snapshot = top_level_ids();
  for (const int32_t id : snapshot) dissolve_cut(NodeId(id));
}

template <class T>
void GenericOneLevelSegmentor<T>::cluster_and_cut() {
  cluster();
  const std::vector<int32_t> snapshot = top_level_ids();
  for (const int32_t id : snapshot) dissolve_cut(NodeId(id));
}

template <class T>
void GenericOneLevelSegmentor<T>::remove_noise_clusters() {
  const std::vector<int32_t> snapshot = top_level_ids();
  for (const int32_t id : snapshot) {
    if (this->is_noise(NodeId(id))) delete_subtree(NodeId(id));
  }
  if (!top_level_valid_) refresh_top_level();
}

template <class T>
void GenericOneLevelSegmentor<T>::delete_subtree(const NodeId& id) {
  std::vector<NodeId> stack{id};
  while (!stack.empty()) {
    const NodeId n = stack.back();
    stack.pop_back();
    const bool leaf = this->is_leaf(n);
    const NodeId c1 = leaf ? NodeId::none() : this->first_child(n);
    const NodeId c2 = leaf ? NodeId::none() : this->second_child(n);
    this->remove_node(n);
    top_level_valid_ = false;
    if (!leaf) {
      stack.push_back(c2);
      stack.push_back(c1);
    }
  }
}

template <class T>
bool GenericOneLevelSegmentor<T>::merge_pass(bool by_overlap) {
  const std::vector<int32_t> snapshot = top_level_ids();
  if (snapshot.empty()) return false;
  NodeId prev(snapshot.front());
  bool changed = false;
  for (size_t k = 1; k < snapshot.size(); ++k) {
    const NodeId cur(snapshot[k]);
    const bool head = is_run_head(prev, std::span<const int32_t>(snapshot).subspan(k));
    if (head) this->set_keep_mark(prev);
    const bool cur_noise = this->is_noise(cur);
    const bool prev_noise = this->is_noise(prev);
    const bool join = (!by_overlap && !cur_noise && !prev_noise) ? should_merge(cur, prev)
                                                                 : should_merge_or_mark_apart(cur, prev);
    if (join && !head) {
      top_level_valid_ = false;
      const NodeId made = this->merge(prev, cur);
      this->set_cut_value(made, 0.0);
      if (cur_noise && prev_noise) this->mark_as_noise(made);
      prev = made;
      changed = true;
    } else {
      prev = cur;
    }
  }
  return changed;
}

template <class T>
void GenericOneLevelSegmentor<T>::merge_adjacent_zones() {
  while (merge_pass(false)) {
  }
}

template <class T>
void GenericOneLevelSegmentor<T>::merge_adjacent_zones_by_overlap() {
  while (merge_pass(true)) {
  }
}

template <class T>
bool GenericOneLevelSegmentor<T>::vertical_gap_rule(const Box& a, const Box& b, double& gap) const {
  if (b.y_min > a.y_max) {
    gap = b.y_min - a.y_max;
  } else if (a.y_min > b.y_max) {
    gap = a.y_min - b.y_max;
  } else {
    gap = 0.0;
    return false;
  }
  return gap > 0.0 && a.width() < 3.0 * a.height() && b.width() < 3.0 * b.height() &&
         gap < ((b.height() + a.height()) * 0.5) / 2.5;
}

template <class T>
bool GenericOneLevelSegmentor<T>::should_merge(const NodeId& a_id, const NodeId& b_id) const {
  const Box& a = this->moment_box(a_id);
  const Box& b = this->moment_box(b_id);
  if (reading_direction_ == 0 || reading_direction_ == 2) {
    return (a.x_min < centre_x(b) && centre_x(b) < a.x_max) || (b.x_min < centre_x(a) && centre_x(a) < b.x_max);
  }
  if (reading_direction_ != 1) return false;
  double gap = 0.0;
  if (vertical_gap_rule(a, b, gap)) return true;
  if (language_ == kKorean && korean_lines_should_merge(gap, a, b, a_id, b_id)) return true;
  if (final_consonants_should_merge(a_id, b_id)) return true;
  return (a.y_min < centre_y(b) && centre_y(b) < a.y_max) || (b.y_min < centre_y(a) && centre_y(a) < b.y_max);
}

namespace {

// The larger and the smaller of two extents truncated to integers; which is
// larger is decided on a's truncated extent against b's exact one.
// An extent truncated toward zero; one that is not a number or lies beyond
// the range of int (a degenerate box) is clamped rather than converted.
int truncated(double v) {
  if (!(v > -2147483648.0)) return v != v ? 0 : std::numeric_limits<int>::min();
  if (!(v < 2147483648.0)) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

void truncated_extents(double a, double b, int& larger, int& smaller) {
  const int ta = truncated(a);
  const int tb = truncated(b);
  if (ta > b) {
    larger = ta;
    smaller = tb;
  } else {
    larger = tb;
    smaller = ta;
  }
}

}  // namespace

template <class T>
bool GenericOneLevelSegmentor<T>::should_merge_or_mark_apart(const NodeId& a_id, const NodeId& b_id) {
  const Box a = this->moment_box(a_id);
  const Box b = this->moment_box(b_id);
  auto mark_apart = [&] {
    this->set_apart_mark(a_id, true);
    this->set_apart_mark(b_id, true);
    return false;
  };
  if (reading_direction_ == 0 || reading_direction_ == 2) {
    bool overlap = (a.x_min < centre_x(b) && centre_x(b) < a.x_max) || (b.x_min < centre_x(a) && centre_x(a) < b.x_max);
    double gap = 0.0;
    if (b.x_min > a.x_max) {
      gap = b.x_min - a.x_max;
    } else if (a.x_min > b.x_max) {
      gap = a.x_min - b.x_max;
    }
    int big = 0, small = 0;
    truncated_extents(a.width(), b.width(), big, small);
    if (big / 20.0 > gap && small < big / 4) {
      overlap = true;
    } else if (!overlap) {
      return false;
    }
    const double h = std::max(a.height(), b.height());
    if (b.y_min > a.y_max && (b.y_min - a.y_max > 3.0 * big || b.y_min - a.y_max > h)) return mark_apart();
    if (a.y_min > b.y_max && (a.y_min - b.y_max > 3.0 * big || a.y_min - b.y_max > h)) return mark_apart();
    return overlap;
  }
  if (reading_direction_ != 1) return false;
  double gap = 0.0;
  if (vertical_gap_rule(a, b, gap)) return true;
  if (language_ == kKorean && korean_lines_should_merge(gap, a, b, a_id, b_id)) return true;
  if (final_consonants_should_merge(a_id, b_id)) return true;
  bool overlap = (a.y_min < centre_y(b) && centre_y(b) < a.y_max) || (b.y_min < centre_y(a) && centre_y(a) < b.y_max);
  int big = 0, small = 0;
  truncated_extents(a.height(), b.height(), big, small);
  if (big / 20.0 > gap && small < big / 4) {
    overlap = true;
  } else if (!overlap) {
    return false;
  }
  const double w = std::max(a.width(), b.width());
  if (b.x_min > a.x_max && (b.x_min - a.x_max > 3.0 * big || b.x_min - a.x_max > w)) return mark_apart();
  if (a.x_min > b.x_max && (a.x_min - b.x_max > 3.0 * big || a.x_min - b.x_max > w)) return mark_apart();
  return overlap;
}

template <class T>
bool GenericOneLevelSegmentor<T>::is_run_head(const NodeId& p, std::span<const int32_t> run) const {
  if (reading_direction_ != 1 || run.empty()) return false;
  const Box& c0 = this->bounding_box(NodeId(run.front()));
  const Box& pb = this->bounding_box(p);
  const double h0 = c0.height();
  const double hp = pb.height();
  const double wp = pb.width();
  if (2.5 * h0 > hp || wp > 1.5 * hp) return false;
  int joined = 1, others = 0;
  const double tol = 0.1 * wp;
  for (const int32_t id : run) {
    const Box& c = this->bounding_box(NodeId(id));
    const double h = c.height();
    const double w = c.width();
    if (h > 2.0 * h0 || h < 0.5 * h0 || w < 3.0 * wp) return false;
    const double x = c.x_min;
    const bool away = std::abs(x - c0.x_min) > tol;
    if (should_merge(NodeId(id), p)) {
      ++joined;
      if (away) return false;
    } else if (x - pb.x_min <= tol) {
      return pb.x_min - x <= tol && joined >= 2 && others < 2;
    } else {
      if (away) return false;
      ++others;
    }
  }
  return false;
}

template <class T>
void GenericOneLevelSegmentor<T>::count_atoms_and_max_width(const NodeId& id, double& widest, int32_t& count) const {
  std::vector<NodeId> stack{id};
  while (!stack.empty()) {
    const NodeId n = stack.back();
    stack.pop_back();
    if (this->is_leaf(n)) {
      ++count;
      widest = std::max(widest, this->bounding_box(n).width());
      continue;
    }
    stack.push_back(this->second_child(n));
    stack.push_back(this->first_child(n));
  }
}

template <class T>
bool GenericOneLevelSegmentor<T>::korean_lines_should_merge(double gap, const Box& box_a, const Box& box_b,
                                                            const NodeId& a, const NodeId& b) const {
  if (gap <= 0.0) return false;
  auto atoms = [&](const NodeId& id, double& widest, int32_t& count) {
    if (this->is_leaf(id)) {
      count = 1;
      const double w = this->bounding_box(id).width();
      widest = w > 0.0 ? w : 0.0;
      return;
    }
    count_atoms_and_max_width(this->first_child(id), widest, count);
    count_atoms_and_max_width(this->second_child(id), widest, count);
  };
  double widest_a = 0.0, widest_b = 0.0;
  int32_t count_a = 0, count_b = 0;
  atoms(a, widest_a, count_a);
  atoms(b, widest_b, count_b);
  if (count_a >= 8 || count_b >= 8) return false;
  if (!(widest_a > 1.2 * box_a.height()) || !(widest_b > 1.2 * box_b.height())) return false;
  return (box_b.height() + box_a.height()) * 0.5 / 3.0 > gap;
}

namespace {

// The bounding boxes of the atoms below a node.
template <class Tree, class NodeId>
std::vector<Box> atom_boxes(const Tree& tree, const NodeId& id) {
  std::vector<Box> out;
  std::vector<NodeId> stack{id};
  while (!stack.empty()) {
    const NodeId n = stack.back();
    stack.pop_back();
    if (tree.is_leaf(n)) {
      out.push_back(tree.bounding_box(n));
      continue;
    }
    stack.push_back(tree.second_child(n));
    stack.push_back(tree.first_child(n));
  }
  return out;
}

}  // namespace

// A Hangul syllable with a final consonant stacks it under its initial and
// vowel, a few pixels below them. On a line of such syllables without
// spaces the cut can take the row of final consonants and the row of
// initials and vowels above it for two lines of their own: thin rows,
// touching or nearly, neither centre inside the other's extent, and with
// more atoms than korean_lines_should_merge looks at. The lower zone
// belongs to the upper one when
// - it starts below the upper one's centre, ends below its bottom and lies
//   within its reach: the gap from the upper one's bottom to its top
//   (negative when they overlap) is less than a third of their mean height;
// - no atom of it is more than twice as wide as the widest atom of the
//   upper one (a rule under a line stays apart);
// - it is made only of parts of the upper one's characters: within a
//   character on either side of each of its atoms lie atoms of the upper
//   zone, and from the highest of them down to the atom's bottom is at
//   most 1.6 characters. A character is the largest extent, wide or high,
//   of an atom of the two zones, but at most 1.5 times the largest of the
//   lower zone.
// Under a line of whole characters, an atom of the next line reaches from
// that line's top over a line pitch and most of a character; the upper row
// of a line split in two, and the line under it, lie further apart than
// the reach. Real lines, even closely set, thus stay apart, and as the
// test is taken atom by atom, a slightly turned page is judged as a
// straight one. The test holds for the horizontal reading (direction 1),
// in the automatic mode too, which then compares whole lines, and on a page
// of any language: an engine reading several scripts segments its pages
// under the first of its languages, so a Korean page is often not labelled
// as one, and the test is geometric, so a line of other text cut the same
// way is joined the same way.
template <class T>
bool GenericOneLevelSegmentor<T>::final_consonants_should_merge(const NodeId& a, const NodeId& b) const {
  if constexpr (!kParagraphLevel) {
    return false;  // zones are merged at the paragraph level only
  } else {
    if (reading_direction_ != 1) return false;
    const bool a_above = centre_y(this->moment_box(a)) < centre_y(this->moment_box(b));
    const NodeId& upper_id = a_above ? a : b;
    const NodeId& lower_id = a_above ? b : a;
    const Box& upper = this->moment_box(upper_id);
    const Box& lower = this->moment_box(lower_id);
    if (!(lower.y_min > centre_y(upper)) || !(lower.y_max > upper.y_max)) return false;
    if (!(lower.y_min - upper.y_max < (upper.height() + lower.height()) * 0.5 / 3.0)) return false;
    std::vector<Box> upper_atoms = atom_boxes(*this, upper_id);
    const std::vector<Box> lower_atoms = atom_boxes(*this, lower_id);
    double upper_widest = 0.0, lower_widest = 0.0, upper_extent = 0.0, lower_extent = 0.0;
    for (const Box& box : upper_atoms) {
      upper_widest = std::max(upper_widest, box.width());
      upper_extent = std::max({upper_extent, box.width(), box.height()});
    }
    for (const Box& box : lower_atoms) {
      lower_widest = std::max(lower_widest, box.width());
      lower_extent = std::max({lower_extent, box.height(), box.width()});
    }
    if (!(lower_widest <= 2.0 * upper_widest)) return false;
    const double character = std::min(std::max(upper_extent, lower_extent), 1.5 * lower_extent);
    std::sort(upper_atoms.begin(), upper_atoms.end(), [](const Box& x, const Box& y) { return x.x_min < y.x_min; });
    for (const Box& low : lower_atoms) {
      // The upper atoms within a character of the atom on either side; they
      // start at most upper_widest left of where they may end.
      const double left = low.x_min - character, right = low.x_max + character;
      auto it = std::lower_bound(upper_atoms.begin(), upper_atoms.end(), left - upper_widest,
                                 [](const Box& box, double x) { return box.x_min < x; });
      double top = std::numeric_limits<double>::infinity();
      for (; it != upper_atoms.end() && it->x_min < right; ++it) {
        if (it->x_max > left) top = std::min(top, it->y_min);
      }
      if (top == std::numeric_limits<double>::infinity() || !(low.y_max - top <= 1.6 * character)) return false;
    }
    return true;
  }
}

#define ASIAN_ONE_LEVEL_TESTS(S)                                                                        \
  template void S::dissolve_cut(const S::NodeId&);                                                     \
  template bool S::should_merge(const S::NodeId&, const S::NodeId&) const;                             \
  template bool S::should_merge_or_mark_apart(const S::NodeId&, const S::NodeId&);                     \
  template bool S::is_run_head(const S::NodeId&, std::span<const int32_t>) const;                      \
  template bool S::korean_lines_should_merge(double, const Box&, const Box&, const S::NodeId&,         \
                                             const S::NodeId&) const;                                  \
  template void S::count_atoms_and_max_width(const S::NodeId&, double&, int32_t&) const;                \
  template bool S::final_consonants_should_merge(const S::NodeId&, const S::NodeId&) const;

ASIAN_ONE_LEVEL_TESTS(ParagraphSegmentor)
ASIAN_ONE_LEVEL_TESTS(LineSegmentor)
template void ParagraphSegmentor::dissolve_cut_clusters();
template void ParagraphSegmentor::remove_noise_clusters();
template void ParagraphSegmentor::delete_subtree(const NodeId&);
template void ParagraphSegmentor::merge_adjacent_zones();
template void ParagraphSegmentor::merge_adjacent_zones_by_overlap();
template void LineSegmentor::cluster_and_cut();

}  // namespace ocr_asian
