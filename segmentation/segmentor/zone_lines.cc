// The line level of the nearest-neighbour segmentor: one zone of the
// paragraph-level tree becomes one line record (a row, or a column in
// vertical text) of words, each word a lattice of candidate blobs.
//
// Method. The zone's atoms are made anew by page preparation (the old page
// atoms are freed at once, so that the pool does not grow zone after zone),
// clustered by a line-level segmentor of their own, and, in horizontal text,
// cut at the word spaces. Every top-level cluster gives one word; a cluster
// whose split is a word space also gives the words of its two children,
// reached through the word's word link. A zone with a cut value above 0 gets
// the lines of its two children as a finer reading, reached through its
// line's first sub-line. Both finer readings follow the tree, so they are
// walked with explicit stacks rather than by recursion.
#include <memory>
#include <optional>
#include <vector>

#include "segmentation/diagrams/segmentation_diagrams.h"
#include "segmentation/preparation/page_preparation.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"
#include "segmentation/words/word_build_context.h"

namespace ocr_asian {
namespace {

// The values (atom identifiers) of the leaves below node, first child first.
template <class Tree>
std::vector<int32_t> collect_atoms(const Tree& tree, const typename Tree::NodeId& node) {
  std::vector<int32_t> out;
  std::vector<typename Tree::NodeId> stack{node};
  while (!stack.empty()) {
    const auto n = stack.back();
    stack.pop_back();
    if (tree.is_leaf(n)) {
      out.push_back(tree.value(n));
    } else {
      stack.push_back(tree.second_child(n));
      stack.push_back(tree.first_child(n));
    }
  }
  return out;
}

void unite(Box& box, const Box& other) {
  box.x_max = std::max(box.x_max, other.x_max);
  box.y_max = std::max(box.y_max, other.y_max);
  box.x_min = std::min(box.x_min, other.x_min);
  box.y_min = std::min(box.y_min, other.y_min);
}

// A lone atom this much wider than high, or lower than this, is a rule, a
// dash or a speck rather than a line.
constexpr double kMaxLoneAtomRatio = 15.0;
constexpr double kMinLoneAtomHeight = 6.0;

}  // namespace

void NearestNeighborSegmentor::segment_zone(LineId& first, const ParagraphNodeId& zone, ParagraphSegmentor& c,
                                            double scale, std::vector<LineId>& ends, uint32_t vertical,
                                            common::LanguageTag language) {
  // One frame per zone of the finer readings still being built.
  struct Frame {
    ParagraphNodeId zone;
    double scale;
    std::vector<LineId>* ends;
    LineId* first;
    int stage = 0;
    double cut = 0.0;
    LineId own;
    std::vector<LineId> list1;
    LineId f1, f2;
  };
  std::vector<std::unique_ptr<Frame>> stack;
  auto push = [&](const ParagraphNodeId& z, double s, std::vector<LineId>* e, LineId* f) {
    auto frame = std::make_unique<Frame>();
    frame->zone = z;
    frame->scale = s;
    frame->ends = e;
    frame->first = f;
    stack.push_back(std::move(frame));
  };
  push(zone, scale, &ends, &first);
  while (!stack.empty()) {
    Frame& f = *stack.back();
    if (f.stage == 0) {
      const bool leaf = c.is_leaf(f.zone);
      f.cut = leaf ? 0.0 : c.get_cut_value(f.zone);
      const std::optional<LineId> own = segment_zone_line(f.zone, c, f.scale, f.cut, vertical, language);
      if (!own.has_value()) {  // dropped: no line and no finer reading
        *f.first = LineId();
        stack.pop_back();
        continue;
      }
      f.own = *own;
      if (!f.own.is_none()) f.ends->push_back(f.own);
      if (leaf || !(f.cut > 0.0)) {
        *f.first = f.own;
        stack.pop_back();
        continue;
      }
      f.stage = 1;
      push(c.first_child(f.zone), f.cut, &f.list1, &f.f1);
    } else if (f.stage == 1) {
      f.stage = 2;
      push(c.second_child(f.zone), f.cut, f.ends, &f.f2);
    } else {
      if (!f.own.is_none()) {
        // A first child without a line leaves the finer reading unreachable.
        segmented_text_.line(f.own).first_sub_line = f.list1.empty() ? LineId() : f.list1.front();
      } else {
        f.own = f.f1;
      }
      for (const LineId& l : f.list1) segmented_text_.line(l).next_line = f.f2;
      *f.first = f.own;
      stack.pop_back();
    }
  }
}

std::optional<LineId> NearestNeighborSegmentor::segment_zone_line(const ParagraphNodeId& zone,
                                                                  ParagraphSegmentor& c, double scale, double cut,
                                                                  uint32_t vertical, common::LanguageTag language) {
  const Box box = c.moment_box(zone);
  BasicSegmentedLine line;
  line.box = box;
  line.probability = (1.0 - cut) * scale;
  line.keep_mark = c.keep_mark(zone);

  LineSegmentor s(static_cast<int32_t>(language));
  s.set_keep_marked_children(false);
  s.set_union_box_weight(0.1);
  s.set_single_axis_order(true);
  s.set_reading_direction(vertical == 1 ? 1 : 2);

  // A zone with a finer reading keeps its page atoms for its children, which
  // prepare them again; the zones of the finest reading free them.
  const bool finer_reading = !c.is_leaf(zone) && cut > 0.0;
  const size_t n = prepare_zone(c, zone, s, line, vertical, !finer_reading);
  const double width = box.x_max - box.x_min;
  const double height = box.y_max - box.y_min;
  if (n == 1 && (width / height > kMaxLoneAtomRatio || !(height >= kMinLoneAtomHeight))) {
    if (finer_reading) free_atoms(collect_atoms(c, zone));
    return std::nullopt;
  }

  const size_t line_count = segmented_text_.lines().size();
  if (settings_.print_words_or_not) {
    s.set_debug(true);
    s.set_debug_log_path(zone_log_path(line_count, box));
  }
  if (vertical == 1) {
    s.cluster();
  } else {
    s.cluster_and_cut();
  }
  if (settings_.print_words_or_not) export_cluster_tree_to_dia(zone_diagram_path(line_count, box), segmented_text_, s);

  std::vector<WordId> previous;
  const std::vector<int32_t> tops = s.top_level_ids();
  for (const int32_t t : tops) {
    std::vector<WordId> out;
    build_words(LineNodeId(t), s, out, vertical);
    if (previous.empty()) {
      line.first_word = out.front();
    } else {
      for (const WordId& w : previous) segmented_text_.word(w).next_word = out.front();
    }
    unite(line.box, segmented_text_.word(out.front()).box);
    previous = std::move(out);
  }
  if (line.first_word.is_none()) return LineId();
  return segmented_text_.add_line(std::move(line));
}

void NearestNeighborSegmentor::free_atoms(const std::vector<int32_t>& ids) {
  for (const int32_t id : ids) segmented_text_.atoms().remove(id);
}

size_t NearestNeighborSegmentor::prepare_zone(ParagraphSegmentor& c, const ParagraphNodeId& zone, LineSegmentor& s,
                                              BasicSegmentedLine& line, uint32_t vertical, bool free_page_atoms) {
  const std::vector<int32_t> ids = collect_atoms(c, zone);
  const bool remove_lines = vertical == 1 ? settings_.remove_vertical_lines : settings_.remove_horizontal_lines;
  AtomPool& pool = segmented_text_.atoms();
  std::vector<int32_t> fresh;
  PagePreparation preparation(pool, pool, fresh, ids, vertical, prepro_functions_, remove_lines,
                              settings_.despeckle_max_pixels);
  const size_t line_count = segmented_text_.lines().size();
  if (settings_.print_transformed_image) {
    preparation.set_debug_images(original_image_path(line_count).u16string(),
                                 transformed_image_path(line_count).u16string());
  }
  if (settings_.print_binary_image_blobs_in_color) preparation.set_color_image(blobs_in_color_path().u16string());
  preparation.prepare();
  line.image = preparation.image_without_despeckle();
  line.image_box = preparation.zone_box();
  // The new atoms were taken before these are freed, so they never reuse
  // their identifiers.
  if (free_page_atoms) free_atoms(ids);
  for (const int32_t id : fresh) {
    const BasicSegmentedAtom& atom = pool[id];
    s.add_leaf(id, atom.box, atom.image);
  }
  return fresh.size();
}

void NearestNeighborSegmentor::build_words(const LineNodeId& node, LineSegmentor& s, std::vector<WordId>& out,
                                           uint32_t vertical) {
  struct Frame {
    LineNodeId node;
    std::vector<WordId>* out;
    int stage = 0;
    WordId word;
    std::vector<WordId> list1;
    size_t n = 0;
  };
  std::vector<std::unique_ptr<Frame>> stack;
  auto push = [&](const LineNodeId& t, std::vector<WordId>* o) {
    auto frame = std::make_unique<Frame>();
    frame->node = t;
    frame->out = o;
    stack.push_back(std::move(frame));
  };
  push(node, &out);
  while (!stack.empty()) {
    Frame& f = *stack.back();
    if (f.stage == 0) {
      const bool leaf = s.is_leaf(f.node);
      const double split = !leaf && vertical == 0 ? s.is_word_space(f.node) : 0.0;
      f.word = build_word_of(f.node, s, vertical);
      f.out->push_back(f.word);
      if (leaf || !(split > 0.0)) {
        stack.pop_back();
        continue;
      }
      f.stage = 1;
      push(s.first_child(f.node), &f.list1);
    } else if (f.stage == 1) {
      f.stage = 2;
      f.n = f.out->size();
      push(s.second_child(f.node), f.out);
    } else {
      // Both children gave at least their own word.
      segmented_text_.word(f.word).word_link = f.list1.front();
      const WordId after = (*f.out)[f.n];
      for (const WordId& w : f.list1) segmented_text_.word(w).next_word = after;
      stack.pop_back();
    }
  }
}

WordId NearestNeighborSegmentor::build_word_of(const LineNodeId& node, LineSegmentor& s, uint32_t vertical) {
  const std::vector<int32_t> values = collect_atoms(s, node);
  std::vector<AtomId> atoms;
  atoms.reserve(values.size());
  for (const int32_t v : values) atoms.push_back(AtomId(v));
  WordBuildContext context(segmented_text_, vertical, settings_.max_nb_atoms_per_blob,
                           settings_.max_blob_width_height_ratio);
  WordId word;
  context.build_word(word, atoms, WordId(), WordId());
  return word;
}

}  // namespace ocr_asian
