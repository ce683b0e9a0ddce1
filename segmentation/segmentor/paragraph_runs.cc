// The paragraph level of the nearest-neighbour segmentor: the atoms of the
// page, the horizontal and the vertical run of the paragraph-level
// clustering, and the automatic choice between them.
//
// The automatic mode extracts the atoms once, for the horizontal run; the
// vertical tree is built from the horizontal tree's leaves. Both readings
// are cut, cleaned and merged by overlap, and the one whose zones score the
// lower orientation cost is kept (horizontal on a tie; vertical when the
// costs cannot be compared).
#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "foundation/core/timer.h"
#include "foundation/image/image_algorithms.h"
#include "foundation/preprocessing/preprocessing_images.h"
#include "segmentation/diagrams/segmentation_diagrams.h"
#include "segmentation/preparation/atom_extraction.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"

namespace ocr_asian {
namespace {

constexpr const char* kAtomsTimer = "segmentation_creation_of_atoms";

// A frame around lines of text, or the grid of a table, is one component
// whose box holds every line inside it; as an atom it made those lines one
// zone, and they ran into one another and read as one line of wrong
// characters. A component at least kRuleLength pixels long (an inch at 300
// dpi, longer than any stroke of a character in text sizes) that is mostly
// rules, less than kRuleShare of its ink left when the page's rules are
// taken away, is split: what is left of it (characters whose strokes
// touched a rule) becomes atoms, but for the rules too short to be taken
// away that span kSpanShare of it (the sides of a frame, the rules between
// the columns of a table). A component with a single rule (an underline
// and the letters it crosses, which the zone's own rule removal keeps
// whole), or whose text outweighs its rules, stays whole. The rules go by
// the line removal of the preprocessing library: at least 3 x kRuleScale
// pixels long, at most kRuleScale / 5 thick.
constexpr double kRuleLength = 300.0;
constexpr double kRuleShare = 0.5;
constexpr double kSpanShare = 0.9;
constexpr int32_t kRuleScale = 100;

// Whether the ink of image that rest lacks (its rules) lies within one band
// no thicker than a rule, across or down: a single rule.
bool one_rule(const common::Image& image, const common::Image& rest) {
  int32_t x_min = image.get_width(), x_max = -1, y_min = image.get_height(), y_max = -1;
  for (int32_t y = 0; y < image.get_height(); ++y) {
    for (int32_t x = 0; x < image.get_width(); ++x) {
      if (image.get_pixel(x, y) == 0 || rest.get_pixel(x, y) != 0) continue;
      x_min = std::min(x_min, x), x_max = std::max(x_max, x);
      y_min = std::min(y_min, y), y_max = std::max(y_max, y);
    }
  }
  return y_max - y_min < kRuleScale / 5 || x_max - x_min < kRuleScale / 5;
}

void split_rule_atoms(AtomPool& pool, const common::Image& page, const common::PreproFunctions* prepro,
                      bool horizontal, bool vertical, std::vector<int32_t>& ids) {
  if (!horizontal && !vertical) return;
  constexpr int32_t kMaxSide = ocr::LineRemovalImage::kMaxSide;
  if (page.get_type() != common::kBilevelImage || page.get_height() > kMaxSide || page.get_width() > kMaxSide ||
      page.get_bytes_per_row() > kMaxSide) {
    return;
  }
  const auto long_enough = [&](int32_t id) {
    const Box& box = pool[id].box;
    return std::max(box.x_max - box.x_min, box.y_max - box.y_min) >= kRuleLength;
  };
  if (std::none_of(ids.begin(), ids.end(), long_enough)) return;
  const ocr::LineRemovalImage without_rules(page, prepro, horizontal, vertical, kRuleScale);
  std::vector<int32_t> kept_ids, remains;
  for (int32_t id : ids) {
    if (!long_enough(id)) {
      kept_ids.push_back(id);
      continue;
    }
    // The atom's ink without the rules.
    const BasicSegmentedAtom& atom = pool[id];
    common::BasicImage rest(atom.image.get_height(), atom.image.get_width(), common::kBilevelImage, 300, 300);
    common::paste_bilevel_image(rest, without_rules, -atom.box.x_min, -atom.box.y_min);
    common::and_bilevel_image(rest, atom.image, 0, 0);
    if (common::count_black_pixels(rest) >= kRuleShare * common::count_black_pixels(atom.image) ||
        one_rule(atom.image, rest)) {
      kept_ids.push_back(id);
      continue;
    }
    // Mostly rules: what is left of it (the characters that touched a rule)
    // stands as atoms of its own, placed on the page.
    AtomExtraction extraction;
    extraction.ink_image_ = &rest;
    extraction.component_image_ = &rest;
    extraction.atoms_ = &pool;
    remains.clear();
    extraction.atom_ids_ = &remains;
    const Box whole = atom.box;  // before the extraction adds to the pool
    extract_atoms(extraction, true);
    pool.remove(id);  // the split component, and below the pieces dropped, leave the page
    for (int32_t r : remains) {
      Box& box = pool[r].box;
      const bool spans = (box.height() > box.width() && box.height() >= kSpanShare * whole.height()) ||
                         (box.width() > box.height() && box.width() >= kSpanShare * whole.width());
      if (spans) {
        pool.remove(r);
        continue;
      }
      box.x_min += whole.x_min, box.x_max += whole.x_min, box.y_min += whole.y_min, box.y_max += whole.y_min;
      kept_ids.push_back(r);
    }
  }
  ids = std::move(kept_ids);
}

// Paragraph-run settings that do not depend on the direction.
void configure_common(ParagraphSegmentor& p, const std::shared_ptr<common::FastPowerFunction>& power,
                      common::LanguageTag language) {
  p.set_fast_power_function(power);
  p.set_keep_marked_children(true);
  p.set_paragraph_language(static_cast<int32_t>(language));
}

void write_cost_line(ParagraphSegmentor& p, double cost) {
  if (std::ostream* log = p.open_debug_log()) *log << "finished segmenting. Global Cost = " << cost << std::endl;
}

}  // namespace

void NearestNeighborSegmentor::write_paragraph_diagram(ParagraphSegmentor& segmentor, uint32_t direction,
                                                       const std::string& stage) {
  export_cluster_tree_to_dia(paragraph_diagram_path(direction, stage), segmented_text_, segmentor);
}

void NearestNeighborSegmentor::create_atoms(const common::Image& binarized_image, ParagraphSegmentor& segmentor) {
  common::Pool<BasicSegmentedAtom>& pool = segmented_text_.atoms();
  pool.clear();
  std::vector<int32_t> ids;
  AtomExtraction extraction;
  extraction.ink_image_ = &binarized_image;
  extraction.component_image_ = &binarized_image;
  extraction.atoms_ = &pool;
  extraction.atom_ids_ = &ids;
  extract_atoms(extraction, true);
  split_rule_atoms(pool, binarized_image, prepro_functions_, settings_.remove_horizontal_lines,
                  settings_.remove_vertical_lines, ids);
  for (const int32_t id : ids) {
    const BasicSegmentedAtom& atom = pool[id];
    segmentor.add_atom(id, atom.box, atom.image);
  }
}

void NearestNeighborSegmentor::cluster_lines(ParagraphSegmentor& h, const common::Image& binarized_image,
                                             common::LanguageTag language, ocr::MetaData* meta_data) {
  configure_common(h, fast_power_function_, language);
  h.set_widen_tall_boxes(true, 0.6);
  h.set_reading_direction(1);
  h.set_text_orientation(0);
  {
    std::vector<common::TimeResult> unused;
    ScopedTimer timer(kAtomsTimer, meta_data != nullptr ? meta_data : &unused);
    create_atoms(binarized_image, h);
  }
  if (settings_.print_lines_or_not) {
    h.set_debug(true);
    h.set_debug_log_path(paragraph_log_path(kHorizontalText));
  }
  h.cluster();
  if (settings_.print_lines_or_not) write_paragraph_diagram(h, kHorizontalText, "_before");
}

void NearestNeighborSegmentor::cluster_columns(ParagraphSegmentor& v, const common::Image& binarized_image,
                                               common::LanguageTag language, ocr::MetaData* meta_data,
                                               ParagraphSegmentor* source) {
  configure_common(v, fast_power_function_, language);
  v.set_heighten_flat_boxes(true, 1.0);
  v.set_reading_direction(settings_.readColumnsFromRightToLeft ? 0 : 2);
  v.set_text_orientation(1);
  if (settings_.print_columns) {
    v.set_debug(true);
    v.set_debug_log_path(paragraph_log_path(kVerticalText));
  }
  if (source == nullptr) {
    std::vector<common::TimeResult> unused;
    ScopedTimer timer(kAtomsTimer, meta_data != nullptr ? meta_data : &unused);
    create_atoms(binarized_image, v);
  } else {
    const std::vector<int32_t> tops = source->top_level_ids();
    for (const int32_t id : tops) copy_atoms(*source, ParagraphNodeId(id), v);
  }
  v.cluster();
  if (settings_.print_columns) write_paragraph_diagram(v, kVerticalText, "_before");
}

void NearestNeighborSegmentor::copy_atoms(ParagraphSegmentor& source, const ParagraphNodeId& node,
                                          ParagraphSegmentor& v) {
  std::vector<ParagraphNodeId> stack{node};
  while (!stack.empty()) {
    const ParagraphNodeId n = stack.back();
    stack.pop_back();
    if (source.is_leaf(n)) {
      const int32_t atom = source.value(n);
      v.add_atom(atom, source.bounding_box(n), segmented_text_.get_atom_image(AtomId(atom)));
    } else {
      stack.push_back(source.second_child(n));
      stack.push_back(source.first_child(n));
    }
  }
}

ParagraphSegmentor& NearestNeighborSegmentor::segment_with_auto_direction(ParagraphSegmentor& h,
                                                                          ParagraphSegmentor& v,
                                                                          const common::Image& binarized_image,
                                                                          common::LanguageTag language,
                                                                          ocr::MetaData* meta_data) {
  cluster_lines(h, binarized_image, language, meta_data);
  cluster_columns(v, binarized_image, language, meta_data, &h);
  h.compute_best_cut();
  v.compute_best_cut();
  h.dissolve_cut_clusters();
  v.dissolve_cut_clusters();
  if (settings_.print_lines_or_not || settings_.print_columns) {
    if (!settings_.file_path_for_lines.empty()) write_paragraph_diagram(h, kHorizontalText, "_after_cut_auto_detect");
    if (!settings_.file_path_for_columns.empty()) write_paragraph_diagram(v, kVerticalText, "_after_cut_auto_detect");
  }
  h.merge_adjacent_zones_by_overlap();
  v.merge_adjacent_zones_by_overlap();
  const double cost_h = h.text_orientation_score(h.top_level_ids());
  const double cost_v = v.text_orientation_score(v.top_level_ids());
  if (settings_.print_lines_or_not) write_cost_line(h, cost_h);
  if (settings_.print_columns) write_cost_line(v, cost_v);
  const bool vertical = cost_v < cost_h || std::isnan(cost_h) || std::isnan(cost_v);
  chosen_direction_ = vertical ? kVerticalText : kHorizontalText;
  segmented_text_.set_text_direction(chosen_direction_);
  return vertical ? v : h;
}

}  // namespace ocr_asian
