// ocr_asian::NearestNeighborSegmentor: the page segmentor of the engine. It
// finds the atoms (connected pieces of ink) of the binarized page, joins
// them nearest pair first into a cluster tree, cuts the tree into zones and
// writes every zone as a line of words and candidate blobs into the
// segmented text it owns.
//
// This file holds the segmentor's settings (the keys of its resource
// record), its resources (the fast power function, through a
// NearestNeighborRessourcesManager, and the preprocessing table) and the
// naming of its debug files:
//   - a file after a configured pattern P: P's parent directory / (P's stem
//     + a middle part + P's extension, or ".txt"), made absolute against
//     debug_directory (an absolute P keeps its directory);
//   - a fixed name: debug_directory / the name.
// Debug files are written only when their flag is set.
#ifndef SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_SEGMENTOR_H_
#define SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_SEGMENTOR_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/clustering/one_level_segmentor.h"
#include "segmentation/power/fast_power_function.h"
#include "segmentation/segmentor/text_segmentor.h"
#include "segmentation/text/basic_segmented_text.h"

namespace ocr_asian {

// The settings, in the order of the resource record.
struct NearestNeighborSettings {
  bool print_lines_or_not = false;  // debug outputs of the horizontal reading
  std::filesystem::path file_path_for_lines;
  bool print_columns = false;  // debug outputs of the vertical reading
  std::filesystem::path file_path_for_columns;
  bool print_words_or_not = false;  // debug outputs of the line level
  std::filesystem::path file_path_for_words;
  bool print_blobs_or_not = false;  // read and copied; nothing uses it
  std::filesystem::path file_path_for_blobs;
  std::filesystem::path debug_directory;  // the segmentor sets the current directory
  // 2: horizontal only; 3: both tried, the better kept; other: vertical only.
  uint32_t force_text_direction = 3;
  bool print_transformed_image = false;
  uint32_t max_nb_atoms_per_blob = 4;
  double max_blob_width_height_ratio = 2.5;  // times the word's height
  bool readColumnsFromRightToLeft = true;
  bool print_binary_image_blobs_in_color = false;
  std::filesystem::path file_fast_invert_x_power_y = common::FastPowerFunction::kDefaultFileName;
  uint32_t despeckle_min_distance = 0;  // read and copied; nothing uses it
  uint32_t despeckle_max_pixels = 0;
  bool remove_horizontal_lines = true;
  bool remove_vertical_lines = true;

  friend bool operator==(const NearestNeighborSettings&, const NearestNeighborSettings&) = default;
};

class NearestNeighborSegmentor : public TextSegmentor {
 public:
  static constexpr const char* kClassName = "NearestNeighborSegmentor";

  // The defaults; debug_directory is the current directory.
  NearestNeighborSegmentor();

  std::shared_ptr<TextSegmentor> clone(bool clone) const override;
  // Takes the preprocessing table, then, unless file_fast_invert_x_power_y is
  // empty, finds that file in the directories and takes the manager's
  // function. A manager of another class throws the C string "can't cast ref
  // to NearestNeighborRessourcesManager".
  void set_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                      common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  // Empties the text and cuts the page into chained lines of words and
  // candidate blobs: the paragraph-level reading (or both, keeping the one
  // of lower orientation cost), the clean-up of the chosen tree, then every
  // zone in reading order. Stage timings go to meta_data when given. Throws
  // common::BasicException (-10004) when no fast power function was loaded.
  SegmentedText* segment(const common::Image* grey_image, const common::Image& binarized_image,
                         common::LanguageTag language, common::ProgressMonitor* progress,
                         ocr::MetaData* meta_data) override;
  std::string get_class_name() const override { return kClassName; }
  // Relative directories are taken below the current directory.
  void set_debug_directory(const std::filesystem::path& directory) override;
  void set_text_direction(uint32_t direction) override { settings_.force_text_direction = direction; }
  void set_despeckle(uint32_t min_distance, uint32_t max_pixels) override;
  void set_lines_removal(bool horizontal, bool vertical) override;

  NearestNeighborSettings& settings() { return settings_; }
  const NearestNeighborSettings& settings() const { return settings_; }
  const std::shared_ptr<common::FastPowerFunction>& fast_power_function() const { return fast_power_function_; }
  const common::PreproFunctions* prepro_functions() const { return prepro_functions_; }
  // 1 vertical, 2 horizontal: the direction of the last segment.
  uint32_t chosen_direction() const { return chosen_direction_; }
  BasicSegmentedText& segmented_text() { return segmented_text_; }

  // Debug file names (see the file comment).
  std::filesystem::path debug_file_after(const std::filesystem::path& pattern, const std::string& middle,
                                         bool keep_extension) const;
  std::filesystem::path debug_file_in_directory(const std::string& name) const;
  // The pattern of a paragraph run's outputs: columns for direction 1, lines
  // otherwise.
  const std::filesystem::path& paragraph_pattern(uint32_t direction) const;
  // The debug log of a run, and its orientation-score log.
  std::filesystem::path paragraph_log_path(uint32_t direction) const;
  std::filesystem::path orientation_log_path(uint32_t direction) const;
  // A run's cluster diagram; stage is "_before", "_after_cut_auto_detect",
  // "_after_cut" or "_after_merge".
  std::filesystem::path paragraph_diagram_path(uint32_t direction, const std::string& stage) const;
  // The line-level log and diagram of a zone, line_count being the number of
  // lines the text holds when the zone is processed.
  std::filesystem::path zone_log_path(size_t line_count, const Box& zone_box) const;
  std::filesystem::path zone_diagram_path(size_t line_count, const Box& zone_box) const;
  // The page-preparation images of a zone.
  std::filesystem::path original_image_path(size_t line_count) const;
  std::filesystem::path original_image_without_despeckle_path(size_t line_count) const;
  std::filesystem::path transformed_image_path(size_t line_count) const;
  std::filesystem::path blobs_in_color_path() const;

  // The stages of segment, in the order it runs them.
  using ParagraphNodeId = ParagraphSegmentor::NodeId;
  using LineNodeId = LineSegmentor::NodeId;

  // Paragraph level. The page's atoms into the text's pool and into P.
  void create_atoms(const common::Image& binarized_image, ParagraphSegmentor& segmentor);
  // The horizontal run: H configured, atoms extracted, clustered.
  void cluster_lines(ParagraphSegmentor& h, const common::Image& binarized_image, common::LanguageTag language,
                     ocr::MetaData* meta_data);
  // The vertical run; with a source, its leaves are taken instead of
  // extracting the atoms again.
  void cluster_columns(ParagraphSegmentor& v, const common::Image& binarized_image, common::LanguageTag language,
                       ocr::MetaData* meta_data, ParagraphSegmentor* source);
  // Every atom below node of the source into V, first child first.
  void copy_atoms(ParagraphSegmentor& source, const ParagraphNodeId& node, ParagraphSegmentor& v);
  // Both runs, cut, cleaned and scored; returns the reading of lower cost
  // (horizontal on a tie) and sets the direction.
  ParagraphSegmentor& segment_with_auto_direction(ParagraphSegmentor& h, ParagraphSegmentor& v,
                                                  const common::Image& binarized_image,
                                                  common::LanguageTag language, ocr::MetaData* meta_data);

  // Line level. The line of one zone of C, and the lines of its finer
  // reading when its cut value is above 0: first receives the zone's first
  // line (-1 for none); the lines whose next line is still open are
  // appended to ends. vertical is 1 for vertical text.
  void segment_zone(LineId& first, const ParagraphNodeId& zone, ParagraphSegmentor& c, double scale,
                    std::vector<LineId>& ends, uint32_t vertical, common::LanguageTag language);
  // The zone's atoms made anew by page preparation, its old atoms freed
  // (unless free_page_atoms is false), the new ones added to S; the line
  // receives the zone image. Returns the number of new atoms.
  size_t prepare_zone(ParagraphSegmentor& c, const ParagraphNodeId& zone, LineSegmentor& s,
                      BasicSegmentedLine& line, uint32_t vertical, bool free_page_atoms = true);
  // The word of the line-level cluster T and, when its split is a word space,
  // the words of its finer reading; out[0] is T's word.
  void build_words(const LineNodeId& node, LineSegmentor& s, std::vector<WordId>& out, uint32_t vertical);

 private:
  // The line of one zone alone, without its finer reading: none when the
  // zone is dropped (a lone rule, dash or speck), -1 when it gives no word.
  std::optional<LineId> segment_zone_line(const ParagraphNodeId& zone, ParagraphSegmentor& c, double scale,
                                          double cut, uint32_t vertical, common::LanguageTag language);
  // Frees page atoms of the text's pool.
  void free_atoms(const std::vector<int32_t>& ids);
  // The word of one cluster alone.
  WordId build_word_of(const LineNodeId& node, LineSegmentor& s, uint32_t vertical);
  void write_paragraph_diagram(ParagraphSegmentor& segmentor, uint32_t direction, const std::string& stage);

  uint32_t chosen_direction_ = kHorizontalText;
  const common::PreproFunctions* prepro_functions_ = nullptr;
  NearestNeighborSettings settings_;
  std::shared_ptr<common::FastPowerFunction> fast_power_function_;
  BasicSegmentedText segmented_text_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_SEGMENTOR_H_
