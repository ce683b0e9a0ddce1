// The nearest-neighbour segmentor's settings, resources and debug names.
#include "segmentation/segmentor/nearest_neighbor_segmentor.h"

#include <ostream>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "foundation/core/timer.h"
#include "foundation/resources/search_path.h"
#include "segmentation/segmentor/nearest_neighbor_ressources_manager.h"
#include "segmentation/segmentor/prepro_source.h"
#include "segmentation/text/box_notation.h"

namespace ocr_asian {

// Captured at construction, so a later change of the working directory does not move the debug
// files.
NearestNeighborSegmentor::NearestNeighborSegmentor() {
  settings_.debug_directory = std::filesystem::current_path();
}

// The settings are copied by value and the loaded resources are handed over, so a clone of a ready
// segmentor can segment without another set_ressources(). The segmented text and the chosen
// direction are not carried over.
std::shared_ptr<TextSegmentor> NearestNeighborSegmentor::clone(bool clone) const {
  auto copy = std::make_shared<NearestNeighborSegmentor>();
  copy->settings_ = settings_;
  copy->prepro_functions_ = prepro_functions_;
  copy->fast_power_function_ = fast_power_function_;
  return copy;
}

void NearestNeighborSegmentor::set_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                                              common::RessourcesManager& manager) {
  prepro_functions_ = prepro_table_from_source();
  auto* own = dynamic_cast<NearestNeighborRessourcesManager*>(&manager);
  // What is thrown is a const char*, so a handler for std::string or std::exception does not catch
  // it. A manager made by create_ressources_manager() passes the cast.
  if (own == nullptr) throw "can't cast ref to NearestNeighborRessourcesManager";
  // An empty path is accepted here and leaves the power function as it was; if none was loaded
  // before, segment() is the call that fails.
  if (settings_.file_fast_invert_x_power_y.empty()) return;
  const std::filesystem::path file = common::find_file_in_search_path(settings_.file_fast_invert_x_power_y, first, last);
  fast_power_function_ = own->get_fast_power_function(file);
}

std::shared_ptr<common::RessourcesManager> NearestNeighborSegmentor::create_ressources_manager() {
  return std::make_shared<NearestNeighborRessourcesManager>();
}

// The result is a member of this object: the caller must not delete it, and the next call resets
// it. As the chosen direction is a member too, calls on one object must not overlap.
SegmentedText* NearestNeighborSegmentor::segment(const common::Image* grey_image,
                                                 const common::Image& binarized_image,
                                                 common::LanguageTag language, common::ProgressMonitor* progress,
                                                 ocr::MetaData* meta_data) {
  // The paragraph level measures densities with the power function; without
  // it there is nothing sound to segment with.
  if (!fast_power_function_) {
    throw common::BasicException(
        "NearestNeighborSegmentor: no fast power function is loaded (file_fast_invert_x_power_y \"" +
            settings_.file_fast_invert_x_power_y.string() + "\"), set_ressources must load it before segment",
        -10004);
  }
  segmented_text_.reset();
  segmented_text_.set_page_images(grey_image, &binarized_image);
  // Both candidates live to the end of the call, because chosen points at one of them long after
  // the branches.
  ParagraphSegmentor h;
  ParagraphSegmentor v;
  ParagraphSegmentor* chosen = nullptr;
  // 3 decides the direction from the page and 2 forces horizontal lines; every other value, such
  // as 0 or 1, forces columns. The automatic branch must return with chosen_direction_ set and its
  // cut computed, since only the forced branches do both here.
  if (settings_.force_text_direction == 3) {
    chosen = &segment_with_auto_direction(h, v, binarized_image, language, meta_data);
  } else {
    if (settings_.force_text_direction == 2) {
      cluster_lines(h, binarized_image, language, meta_data);
      chosen = &h;
      chosen_direction_ = kHorizontalText;
    } else {
      cluster_columns(v, binarized_image, language, meta_data, nullptr);
      chosen = &v;
      chosen_direction_ = kVerticalText;
    }
    segmented_text_.set_text_direction(chosen_direction_);
    chosen->compute_best_cut();
  }
  ParagraphSegmentor& c = *chosen;
  c.set_language(static_cast<uint32_t>(language));
  // segment_zone takes the direction as 1 for columns and 0 for lines, not as the value kept in
  // chosen_direction_.
  const uint32_t vertical = chosen_direction_ == kVerticalText ? 1 : 0;
  c.dissolve_cut_clusters();
  // Either flag turns the diagrams on for whichever direction was chosen; the direction then picks
  // the file pattern. The "_after_merge" diagram also shows the effect of noise removal and gutter
  // splitting.
  const bool paragraph_debug = settings_.print_lines_or_not || settings_.print_columns;
  if (paragraph_debug) write_paragraph_diagram(c, chosen_direction_, "_after_cut");
  c.merge_adjacent_zones();
  c.remove_noise_clusters();
  c.split_zones_at_gutters();
  if (paragraph_debug) {
    write_paragraph_diagram(c, chosen_direction_, "_after_merge");
    if (std::ostream* log = c.debug_log()) *log << "This segmentor is choosen because it yields better cost" << std::endl;
  }

  // Receives the timing when the caller passes no meta data. It must be declared before the timer,
  // so that it is destroyed after it.
  std::vector<common::TimeResult> unused;
  ScopedTimer timer("segmentation_in_word_and_blobs", meta_data != nullptr ? meta_data : &unused);
  std::vector<LineId> previous;
  // The identifiers are copied before the loop, so the walk stays fixed while segment_zone works
  // on the same paragraph object.
  const std::vector<int32_t> zones = c.top_level_ids();
  for (const int32_t z : zones) {
    std::vector<LineId> ends;
    LineId first;
    segment_zone(first, ParagraphNodeId(z), c, 1.0, ends, vertical, language);
    // A zone without lines leaves previous untouched, so the chain jumps over it: with zones A, B
    // and C and nothing in B, the ends of A lead to the first line of C.
    if (first.is_none()) continue;
    // A zone can end in several lines; all of them continue at the same first line. The ends of
    // the last zone get no successor here.
    for (const LineId& l : previous) segmented_text_.line(l).next_line = first;
    previous = std::move(ends);
  }
  return &segmented_text_;
}

void NearestNeighborSegmentor::set_debug_directory(const std::filesystem::path& directory) {
  // A relative directory is resolved against the working directory at the time of this call.
  settings_.debug_directory = std::filesystem::absolute(directory);
}

void NearestNeighborSegmentor::set_despeckle(uint32_t min_distance, uint32_t max_pixels) {
  settings_.despeckle_min_distance = min_distance;
  settings_.despeckle_max_pixels = max_pixels;
}

void NearestNeighborSegmentor::set_lines_removal(bool horizontal, bool vertical) {
  settings_.remove_horizontal_lines = horizontal;
  settings_.remove_vertical_lines = vertical;
}

// Appends the middle part to the stem without a separator: "out/words.png" with "_x" gives
// "out/words_x.png", or "out/words_x.txt" when the extension is not kept. A relative result is
// placed under the debug directory, an absolute one stays where it is.
std::filesystem::path NearestNeighborSegmentor::debug_file_after(const std::filesystem::path& pattern,
                                                                 const std::string& middle,
                                                                 bool keep_extension) const {
  std::filesystem::path name = pattern.stem();
  name += std::filesystem::path(middle);
  name += keep_extension ? pattern.extension() : std::filesystem::path(".txt");
  const std::filesystem::path file = pattern.parent_path() / name;
  return file.is_absolute() ? file : settings_.debug_directory / file;
}

std::filesystem::path NearestNeighborSegmentor::debug_file_in_directory(const std::string& name) const {
  return settings_.debug_directory / name;
}

const std::filesystem::path& NearestNeighborSegmentor::paragraph_pattern(uint32_t direction) const {
  // Any direction other than kVerticalText falls back to the pattern for lines.
  return direction == kVerticalText ? settings_.file_path_for_columns : settings_.file_path_for_lines;
}

std::filesystem::path NearestNeighborSegmentor::paragraph_log_path(uint32_t direction) const {
  return debug_file_after(paragraph_pattern(direction), "", false);
}

std::filesystem::path NearestNeighborSegmentor::orientation_log_path(uint32_t direction) const {
  return debug_file_after(paragraph_pattern(direction), "_text_orientation_score", false);
}

std::filesystem::path NearestNeighborSegmentor::paragraph_diagram_path(uint32_t direction,
                                                                       const std::string& stage) const {
  return debug_file_after(paragraph_pattern(direction), stage, true);
}

// Differs from zone_diagram_path only in the extension, so a zone's log and diagram sit side by
// side; the pattern needs an extension other than ".txt" for them to be two files.
std::filesystem::path NearestNeighborSegmentor::zone_log_path(size_t line_count, const Box& zone_box) const {
  return debug_file_after(settings_.file_path_for_words, std::to_string(line_count) + "_" + box_to_text(zone_box),
                          false);
}

std::filesystem::path NearestNeighborSegmentor::zone_diagram_path(size_t line_count, const Box& zone_box) const {
  return debug_file_after(settings_.file_path_for_words, std::to_string(line_count) + "_" + box_to_text(zone_box),
                          true);
}

std::filesystem::path NearestNeighborSegmentor::original_image_path(size_t line_count) const {
  return debug_file_in_directory("original_image_" + std::to_string(line_count) + ".tiff");
}

std::filesystem::path NearestNeighborSegmentor::original_image_without_despeckle_path(size_t line_count) const {
  return debug_file_in_directory("original_image_" + std::to_string(line_count) + "_withoutDespeckle.tiff");
}

std::filesystem::path NearestNeighborSegmentor::transformed_image_path(size_t line_count) const {
  return debug_file_in_directory("transformed_image_" + std::to_string(line_count) + ".tiff");
}

std::filesystem::path NearestNeighborSegmentor::blobs_in_color_path() const {
  // The name carries no counter, so every call on the same debug directory gives the same path.
  return debug_file_in_directory("binary_image_blobs_in_color.ppm");
}

}  // namespace ocr_asian
