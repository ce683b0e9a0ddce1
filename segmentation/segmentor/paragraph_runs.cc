// The paragraph level of the nearest-neighbour segmentor: the atoms of the
// page, the horizontal and the vertical run of the paragraph-level
// clustering, and the automatic choice between them.
//
// The automatic mode extracts the atoms once, for the horizontal run; the
// vertical tree is built from the horizontal tree's leaves. Both readings
// are cut, cleaned and merged by overlap, and the one whose zones score the
// lower orientation cost is kept (horizontal on a tie; vertical when the
// costs cannot be compared).
#include <cmath>
#include <ostream>
#include <vector>

#include "foundation/core/timer.h"
#include "segmentation/diagrams/segmentation_diagrams.h"
#include "segmentation/preparation/atom_extraction.h"
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"

namespace ocr_asian {
namespace {

constexpr const char* kAtomsTimer = "segmentation_creation_of_atoms";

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
