// GenericOneLevelSegmentor: dissolving split clusters, removing noise,
// merging neighbouring zones with their tests and the run-head rule, and
// cutting the zones at the gutters between blocks of text.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <utility>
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

namespace {

// A blank strip between blocks of text side by side along the lines: along
// the lines it runs from lo to hi, across them from top to bottom.
struct Gutter {
  double lo, hi, top, bottom;
};

// In thicknesses of a line: a gutter is at least this wide; the text on
// each side of it runs at least this far along the lines from it, and
// spans at least this far across them (two lines and the space between
// them). At least this many lines run across it: word spaces in text set
// on a grid (monospaced, or upright Latin letters in a column) line up over
// a few lines by chance.
constexpr double kGutterWidth = 1.2;
constexpr double kMinBlockLength = 8.0;
constexpr double kMinBlockThickness = 2.5;
constexpr int32_t kMinBlockLines = 5;
// A gutter is also this many times as wide as the wide spaces between the
// atoms of a line, the ones this share of the spaces is narrower than: in
// a column of Korean or of upright Latin letters a word space is an empty
// cell, wider than the column.
constexpr double kSpaceFactor = 2.0;
constexpr double kWideSpace = 0.9;
// A character is at least this share of a line's thickness across the
// lines (a lowercase letter, a jamo); smaller atoms are specks and dots.
constexpr double kMinCharacter = 0.25;
// On a page of columns, a row of characters set across (a heading) is no
// more than this many lines' thickness along the columns.
constexpr double kRowAcross = 1.5;

}  // namespace

// Columns of horizontal text, and tiers of vertical text, are blocks side by
// side along the lines with a blank gutter between them. The zones of a
// page are its lines, and the cut does not stop them at a gutter: the
// clustering joins each line of one block to the line beside it in the
// other before it joins the lines of a block, and the scoring prefers the
// longer zone. The lines then ran across the gutter, and the blocks were
// read across. This pass cuts the zones at the gutters and keeps the zones
// of each block together in the reading order.
//
// The measure is the thickness of a line: the median extent across the
// lines of the zones of three atoms or more (a character's atoms are
// smaller than it: the jamo of a syllable, the letters of a word). A gap
// between the atoms of a zone starts a gutter when it is kGutterWidth
// lines' thickness wide, and kSpaceFactor times as wide as the wide spaces
// between the atoms of the page's lines. The blank strip grows from the
// zone's row to the atoms before and after it across the lines, narrowing
// to pass the ends of lines that reach into it, until it would be narrower
// than that. It is a gutter when kMinBlockLines zones have characters on
// both sides of it, and the characters beside it within its span are text
// blocks on both sides (kMinBlockLength along the lines from it,
// kMinBlockThickness across them): a line with a wide space, a column of
// list numbers or of page numbers, a short label, and the specks of dirt
// beside a block, are no blocks. On a page of columns, one side may be a
// row of characters set across instead (kRowAcross): the clustering joins
// the characters of a heading to the columns under them, however far above
// they stand. Characters are the atoms of kMinCharacter a line's thickness
// or more across the lines. On a page where most atoms are specks, no more
// than 8 pixels across the lines, there are no gutters.
//
// A zone within a gutter's span that runs across the gutter is taken apart
// down to the clusters that lie on one side of every gutter whose span
// holds them, and its clusters on the same sides make one zone again. A
// zone that only reaches into a span (a line across both blocks, which
// stops the strip) stays whole, and so does a zone that heads a run, with
// its mark. The top-level list is then sorted as always, and the zones on
// the same sides of the gutters whose spans hold them are brought together
// where the first of them stands; a later change to the tree sorts the
// list again.
template <class T>
void GenericOneLevelSegmentor<T>::split_zones_at_gutters() {
  const bool horizontal = reading_direction_ == 1;
  auto along_min = [&](const Box& b) { return horizontal ? b.x_min : b.y_min; };
  auto along_max = [&](const Box& b) { return horizontal ? b.x_max : b.y_max; };
  auto across_min = [&](const Box& b) { return horizontal ? b.y_min : b.x_min; };
  auto across_max = [&](const Box& b) { return horizontal ? b.y_max : b.x_max; };

  const std::vector<int32_t> zones = top_level_ids();
  std::vector<Box> page;
  std::vector<std::vector<Box>> zone_atoms;  // each zone's, along the lines
  // The blanks (lo, hi) between each zone's atoms along the lines.
  std::vector<std::vector<std::pair<double, double>>> zone_gaps;
  std::vector<double> thicknesses, spaces;
  for (const int32_t z : zones) {
    std::vector<Box> atoms = atom_boxes(*this, NodeId(z));
    std::sort(atoms.begin(), atoms.end(), [&](const Box& a, const Box& b) { return along_min(a) < along_min(b); });
    page.insert(page.end(), atoms.begin(), atoms.end());
    std::vector<std::pair<double, double>> gaps;
    double reach = atoms.empty() ? 0.0 : along_max(atoms.front());
    for (size_t k = 1; k < atoms.size(); ++k) {
      if (along_min(atoms[k]) > reach) gaps.emplace_back(reach, along_min(atoms[k]));
      reach = std::max(reach, along_max(atoms[k]));
    }
    if (atoms.size() >= 3) {
      const Box& b = this->bounding_box(NodeId(z));
      thicknesses.push_back(across_max(b) - across_min(b));
      for (const auto& [lo, hi] : gaps) spaces.push_back(hi - lo);
    }
    zone_atoms.push_back(std::move(atoms));
    zone_gaps.push_back(std::move(gaps));
  }
  // Specks and dust leave blank strips everywhere between them; a page
  // where most atoms are specks has no columns to find.
  const auto specks = std::count_if(page.begin(), page.end(), [&](const Box& b) {
    return !(across_max(b) - across_min(b) > 8.0);
  });
  if (thicknesses.empty() || 2 * static_cast<size_t>(specks) > page.size()) return;
  const auto quantile = [](std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    const auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
  };
  const double line = quantile(thicknesses, 0.5);
  const double min_gap = std::max(kGutterWidth * line, kSpaceFactor * quantile(spaces, kWideSpace));
  // The page's atoms from the top down (across the lines), by their near
  // edge and by their far edge.
  std::vector<Box> by_start = page, by_end = std::move(page);
  std::sort(by_start.begin(), by_start.end(),
            [&](const Box& a, const Box& b) { return across_min(a) < across_min(b); });
  std::sort(by_end.begin(), by_end.end(), [&](const Box& a, const Box& b) { return across_max(a) < across_max(b); });
  double tallest = 0.0;
  for (const Box& b : by_start) tallest = std::max(tallest, across_max(b) - across_min(b));

  // Narrows the blank strip (lo, hi) to the widest of its parts that the
  // atoms of one line leave free; false when none is a gutter's width.
  std::vector<std::pair<double, double>> inked;
  auto narrow = [&](auto first, auto last, double& lo, double& hi) {
    inked.clear();
    for (auto it = first; it != last; ++it) {
      if (along_min(*it) < hi && along_max(*it) > lo) inked.emplace_back(along_min(*it), along_max(*it));
    }
    if (inked.empty()) return true;
    std::sort(inked.begin(), inked.end());
    double best_lo = lo, best_hi = lo, from = lo;
    for (const auto& [start, end] : inked) {
      if (start - from > best_hi - best_lo) best_lo = from, best_hi = start;
      from = std::max(from, end);
    }
    if (hi - from > best_hi - best_lo) best_lo = from, best_hi = hi;
    if (!(best_hi - best_lo >= min_gap)) return false;
    lo = best_lo;
    hi = best_hi;
    return true;
  };
  // The atoms of one line next to [first, ...) in a list ordered across the
  // lines: those whose extents across the lines overlap, one after another.
  auto line_end = [&](auto first, auto last) {
    double reach_min = across_min(*first), reach_max = across_max(*first);
    auto it = std::next(first);
    for (; it != last && across_min(*it) < reach_max && across_max(*it) > reach_min; ++it) {
      reach_min = std::min(reach_min, across_min(*it));
      reach_max = std::max(reach_max, across_max(*it));
    }
    return it;
  };
  // The gutter through the gap (lo, hi) of a zone whose atoms span the row
  // [row_min, row_max], if the gap is one: the strip grows from the row
  // over the lines before and after it until one leaves it too narrow,
  // narrowing to pass the ends of the lines beside it.
  auto gutter_at = [&](double lo, double hi, double row_min, double row_max) -> std::optional<Gutter> {
    const auto row_begin = std::lower_bound(by_start.begin(), by_start.end(), row_min - tallest,
                                            [&](const Box& b, double v) { return across_min(b) < v; });
    std::vector<Box> row;
    for (auto it = row_begin; it != by_start.end() && across_min(*it) < row_max; ++it) {
      if (across_max(*it) > row_min) row.push_back(*it);
    }
    if (!narrow(row.cbegin(), row.cend(), lo, hi)) return std::nullopt;
    Gutter g{lo, hi, -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    // Before the row, nearest first: by_end backwards.
    const auto above_end = std::upper_bound(by_end.cbegin(), by_end.cend(), row_min,
                                            [&](double v, const Box& b) { return v < across_max(b); });
    for (auto first = std::make_reverse_iterator(above_end); first != by_end.crend();) {
      const auto last = line_end(first, by_end.crend());
      if (!narrow(first, last, g.lo, g.hi)) {
        g.top = across_max(*first);
        break;
      }
      first = last;
    }
    const auto below_begin = std::lower_bound(by_start.cbegin(), by_start.cend(), row_max,
                                              [&](const Box& b, double v) { return across_min(b) < v; });
    for (auto first = below_begin; first != by_start.cend();) {
      const auto last = line_end(first, by_start.cend());
      if (!narrow(first, last, g.lo, g.hi)) {
        g.bottom = across_min(*first);
        break;
      }
      first = last;
    }
    lo = g.lo;
    hi = g.hi;
    // Only characters count, not the specks and dots beside a block.
    const auto is_text = [&](const Box& b) { return across_max(b) - across_min(b) >= kMinCharacter * line; };
    double before_min = hi, before_top = g.bottom, before_bottom = g.top;
    double after_max = lo, after_top = g.bottom, after_bottom = g.top;
    for (const Box& b : by_start) {
      if (!(across_min(b) > g.top) || !(across_max(b) < g.bottom) || !is_text(b)) continue;
      if (along_max(b) <= lo) {
        before_min = std::min(before_min, along_min(b));
        before_top = std::min(before_top, across_min(b));
        before_bottom = std::max(before_bottom, across_max(b));
      } else if (along_min(b) >= hi) {
        after_max = std::max(after_max, along_max(b));
        after_top = std::min(after_top, across_min(b));
        after_bottom = std::max(after_bottom, across_max(b));
      }
    }
    // Lines with characters on both sides of the strip.
    int32_t across = 0;
    for (size_t i = 0; i < zones.size(); ++i) {
      const Box& b = this->bounding_box(NodeId(zones[i]));
      if (!(across_min(b) > g.top) || !(across_max(b) < g.bottom)) continue;
      const std::vector<Box>& atoms = zone_atoms[i];
      const bool before = std::any_of(atoms.begin(), atoms.end(), [&](const Box& a) {
        return along_max(a) <= lo && is_text(a);
      });
      const bool after = std::any_of(atoms.begin(), atoms.end(), [&](const Box& a) {
        return along_min(a) >= hi && is_text(a);
      });
      if (before && after) ++across;
    }
    if (across < kMinBlockLines) return std::nullopt;
    const double length = kMinBlockLength * line, thickness = kMinBlockThickness * line;
    const double before_length = lo - before_min, after_length = after_max - hi;
    const bool before_block = before_length >= length, after_block = after_length >= length;
    // Over columns, a heading set across is one row of characters.
    const bool row_across = !horizontal && ((before_block && after_length <= kRowAcross * line) ||
                                            (after_block && before_length <= kRowAcross * line));
    if (!(before_block && after_block) && !row_across) return std::nullopt;
    if (!(before_bottom - before_top >= thickness) || !(after_bottom - after_top >= thickness)) return std::nullopt;
    return g;
  };

  std::vector<Gutter> gutters;
  for (size_t i = 0; i < zones.size(); ++i) {
    const Box& box = this->bounding_box(NodeId(zones[i]));
    for (const auto& gap : zone_gaps[i]) {
      const double lo = gap.first, hi = gap.second;
      if (!(hi - lo >= min_gap)) continue;
      const bool known = std::any_of(gutters.begin(), gutters.end(), [&](const Gutter& g) {
        return g.lo < hi && lo < g.hi && g.top < across_min(box) && across_max(box) < g.bottom;
      });
      if (known) continue;
      if (const std::optional<Gutter> g = gutter_at(lo, hi, across_min(box), across_max(box))) gutters.push_back(*g);
    }
  }
  if (gutters.empty()) return;

  // For each gutter whose span holds a box, the side of it the box lies on
  // (0 before, 1 after, 2 across it); 3 for a gutter whose span it is not
  // within (a line that stops the strip reaches into the span).
  using Sides = std::vector<uint8_t>;
  auto sides_of = [&](const Box& b) {
    Sides key(gutters.size(), 3);
    for (size_t k = 0; k < gutters.size(); ++k) {
      const Gutter& g = gutters[k];
      if (!(across_min(b) >= g.top) || !(across_max(b) <= g.bottom)) continue;
      key[k] = along_max(b) <= g.lo ? 0 : along_min(b) >= g.hi ? 1 : 2;
    }
    return key;
  };
  std::map<int32_t, Sides> side_of_zone;
  for (const int32_t z : zones) {
    const NodeId zone(z);
    const Sides whole = sides_of(this->bounding_box(zone));
    if (this->keep_mark(zone) || std::find(whole.begin(), whole.end(), 2) == whole.end()) {
      side_of_zone[z] = whole;
      continue;
    }
    // Down to the clusters on one side of every gutter whose span holds
    // them; the clusters on the same sides make one zone again.
    std::map<Sides, std::vector<NodeId>> parts;
    std::vector<NodeId> stack{zone};
    while (!stack.empty()) {
      const NodeId n = stack.back();
      stack.pop_back();
      Sides key = sides_of(this->bounding_box(n));
      if (this->is_leaf(n) || std::find(key.begin(), key.end(), 2) == key.end()) {
        parts[std::move(key)].push_back(n);
        continue;
      }
      const NodeId c1 = this->first_child(n);
      const NodeId c2 = this->second_child(n);
      this->remove_node(n);
      top_level_valid_ = false;
      stack.push_back(c2);
      stack.push_back(c1);
    }
    for (const auto& [key, clusters] : parts) {
      NodeId made = clusters.front();
      for (size_t k = 1; k < clusters.size(); ++k) {
        made = this->merge(made, clusters[k]);
        this->set_cut_value(made, 0.0);
      }
      side_of_zone[made.get()] = key;
    }
  }

  // The reading order with the blocks kept together: the zones on the same
  // sides of the gutters whose spans hold them follow each other, from
  // where the first of them stands in the order of the sort.
  refresh_top_level();
  std::vector<std::vector<int32_t>> blocks;
  std::map<Sides, size_t> block_of;
  for (const int32_t z : top_level_ids_) {
    const auto found = side_of_zone.find(z);
    const bool in_a_span = found != side_of_zone.end() &&
                           std::any_of(found->second.begin(), found->second.end(), [](uint8_t s) { return s != 3; });
    if (!in_a_span) {
      blocks.push_back({z});
      continue;
    }
    const auto [at, added] = block_of.emplace(found->second, blocks.size());
    if (added) blocks.emplace_back();
    blocks[at->second].push_back(z);
  }
  top_level_ids_.clear();
  for (const std::vector<int32_t>& block : blocks) {
    top_level_ids_.insert(top_level_ids_.end(), block.begin(), block.end());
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
template void ParagraphSegmentor::split_zones_at_gutters();
template void LineSegmentor::cluster_and_cut();

}  // namespace ocr_asian
