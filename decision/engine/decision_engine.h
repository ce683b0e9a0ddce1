// ocr::DecisionEngine: the engine an engine description file normally
// builds. It owns a page segmentor, a single-character recognizer with
// optional Latin, recovery and seed companions, and two ordered lists of
// language models; it reads a page by binarisation, segmentation, line by
// line recognition, the decision search and a final pass.
//
// This file holds the engine's configuration, its resources and its
// cloning. The read stages come with the decision stage; until then read
// refuses (kReadNotAvailable).
//
// Conventions:
//   1. The record sets the settings and the components
//      (decision_engine_records.h); a record without a recognizer or a
//      segmentor is refused when it is read, and every operation that needs
//      one of them refuses an engine built without it (kNoRecognizer,
//      kNoSegmentor) rather than reaching through a null pointer.
//   2. Debug file names are plain names joined to debug_log_dir by the
//      stage that writes them (join_path); nothing is written while the
//      setting that asks for a file is off.
//   3. A clone deep-copies the recognizer, the four companions, the
//      segmentor and the models; it shares the Korean word list, the font
//      metrics, the preprocessing table and the clone counter. Clones of one
//      family are numbered 1, 2, ... under one process-wide lock, and each
//      clone's debug directory is its family's directory joined with its
//      number.
//   4. One engine serves one thread at a time; clones serve other threads.
#ifndef DECISION_ENGINE_DECISION_ENGINE_H_
#define DECISION_ENGINE_DECISION_ENGINE_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ocr_engine.h"
#include "engine/single_char_recognizer.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/segmentor/text_segmentor.h"

namespace ocr {

class AllFontMetrics;
class DecisionEngineRessourcesManager;
class LanguageModel;
class Lexicon;

// The settings of the record, with their defaults. Names are the record's
// keys; file names and the debug directory are paths.
struct DecisionEngineSettings {
  std::string name = "Decision Engine";
  std::filesystem::path korean_dictionary_file_name;
  int32_t contrast = 0;
  int32_t threshold = 0;
  int32_t smooth = 0;
  // Kept and copied; no stage reads it.
  double segmentationWeightPower = 1.0;
  bool print_decision_graph = false;
  std::filesystem::path visited_decision_graph_file = "visited_decision_graph.dot";
  std::filesystem::path lower_bound_decision_graph_file = "lower_bound_decision_graph.dot";
  std::filesystem::path original_decision_graph_file = "original_decision_graph.dot";
  bool print_shortest_path_log = false;
  std::filesystem::path shortest_path_log_file = "shortest_path_log_file.txt";
  bool print_segmented_text = false;
  std::filesystem::path segmented_text_file = "segmented_text.dia";
  std::filesystem::path debug_log_dir;
  bool one_line_at_a_time = false;
  int32_t maxOutTransitionsToPrint = 100;
  bool print_result_before_decision = false;
  bool print_binarized_image = false;
  bool print_stuck_characters_and_cut_images = false;
  std::filesystem::path binarized_image_file = "binarized.tiff";
  bool deskew_image = false;
  // Kept; line removal is the segmentor's setting (set_lines_removal).
  bool remove_horizontal_lines = true;
  bool remove_vertical_lines = true;
  bool change_image_size = false;
  double scale_factor = 1.0;
  bool filter_spaces_between_asian_chars = false;
  bool print_result_as_text = false;
  bool print_result_as_dot = false;
  // Kept and copied; no stage reads it.
  bool cut_half_width = false;
  bool kov_post_processing = false;
  std::filesystem::path result_as_text_file = "result.txt";
  std::filesystem::path result_as_dot_file = "result.dot";
  std::filesystem::path font_metrics_file_name = "error_font_metrics_was_not_defined.bin";
  bool add_zone_to_debug_log_dir = false;
  bool print_images_KOV_reprossessing = false;
  bool fast_combination_ = false;
};

// The components of the record. Only recognizer and segmentor are required.
struct DecisionEngineComponents {
  std::shared_ptr<SingleCharRecognizer> recognizer;
  std::shared_ptr<SingleCharRecognizer> latinRecognizer_;
  // Further recognizer of the line builder of the single-character stage.
  std::shared_ptr<SingleCharRecognizer> recovery_engine;
  // Engine for Latin text, used by the final pass.
  std::shared_ptr<OCREngine> latinRecognizerWithDecision_;
  // Engine whose reading seeds the line builder.
  std::shared_ptr<OCREngine> other_engine;
  std::shared_ptr<ocr_asian::TextSegmentor> segmentor;
  std::vector<std::shared_ptr<LanguageModel>> language_models_step1;
  std::vector<std::shared_ptr<LanguageModel>> language_models_step2;
};

class DecisionEngine : public OCREngine {
 public:
  static constexpr const char* kClassName = "DecisionEngine";
  static constexpr const char* kNoRecognizer = "the DecisionEngine has no recognizer (its record names none)";
  static constexpr const char* kNoSegmentor = "the DecisionEngine has no segmentor (its record names none)";

  DecisionEngine();
  DecisionEngine(const DecisionEngine&) = delete;
  DecisionEngine& operator=(const DecisionEngine&) = delete;
  ~DecisionEngine() override;

  std::shared_ptr<OCREngine> clone(bool flag) override;
  // A DecisionEngineRessourcesManager over the managers of the members.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  // Takes the preprocessing table, hands every member its sub-manager and
  // every model the whole manager, then fetches the font metrics (always)
  // and the Korean word list (when one is named).
  void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override;
  // Before each read: handed on to the Latin engine when there is one.
  void latin_engine_hook() override;
  void set_debug_log_directory(const std::u16string& directory) override;
  std::u16string get_debug_log_directory() const override;
  void set_print_debug_log(bool print) override;
  bool get_print_debug_log() const override;
  // The read belongs to the decision stage, which this build lacks: it
  // refuses with kReadNotAvailable.
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  static constexpr const char* kReadNotAvailable =
      "the DecisionEngine cannot read pages yet: its read stages are not part of this build";
  std::string get_class_name() const override { return kClassName; }
  std::string get_name() const override { return settings_.name; }
  int get_nb_languages() const override;
  common::LanguageTag get_nth_language(int n) const override;
  void set_text_direction(int direction) override;
  void set_filter_spaces_between_asian_chars(bool filter) override;
  bool get_filter_spaces_between_asian_chars() const override;
  void set_despeckle(int first, int second) override;
  void set_deskew(bool deskew) override;
  void set_binarization_parameters(unsigned contrast, unsigned threshold, unsigned smooth) override;
  // Handed to the segmentor; remove_*_lines are left as they are.
  void set_lines_removal(bool horizontal, bool vertical) override;
  void scale_image(double factor) override;
  // Both Latin members must be present; both are tested before either is
  // changed.
  void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources) override;
  void set_auto_init_latin_resources(bool auto_init) override;
  void set_character_set(const CharacterSet& characters) override;
  CharacterSet get_default_character_set() const override;

  DecisionEngineSettings& settings() { return settings_; }
  const DecisionEngineSettings& settings() const { return settings_; }
  DecisionEngineComponents& components() { return components_; }
  const DecisionEngineComponents& components() const { return components_; }

  const std::shared_ptr<Lexicon>& lexicon() const { return lexicon_; }
  const std::shared_ptr<AllFontMetrics>& font_metrics() const { return fontMetrics_; }
  const common::PreproFunctions* prepro_functions() const { return preproFunctions_; }
  // Counters of the read stages; never reset.
  uint32_t& decided_lines() { return nbDecidedLines_; }
  uint32_t& reads() { return nbReads_; }
  uint32_t& reprocessing_dumps() { return nbReprocessingDumps_; }
  // 0 for an engine that is not a clone.
  uint32_t clone_index() const { return cloneIndex_; }
  // Engines of the family cloned so far (shared by the family).
  int32_t clones_in_family() const { return *cloneCounter_; }

 private:
  SingleCharRecognizer& required_recognizer() const;
  ocr_asian::TextSegmentor& required_segmentor() const;
  // The parts that reach the language models and their manager
  // (decision_engine_ressources.cc).
  void clone_models_into(DecisionEngine& target, bool flag) const;
  void set_models_debug_directory(const std::u16string& directory);

  DecisionEngineComponents components_;
  std::shared_ptr<Lexicon> lexicon_;
  DecisionEngineSettings settings_;
  std::shared_ptr<AllFontMetrics> fontMetrics_;
  // Not owned: the process-wide table of the preprocessing library.
  const common::PreproFunctions* preproFunctions_ = nullptr;
  uint32_t nbDecidedLines_ = 0;
  uint32_t nbReads_ = 0;
  uint32_t nbReprocessingDumps_ = 0;
  std::shared_ptr<int32_t> cloneCounter_;
  uint32_t cloneIndex_ = 0;
};

// The file name appended to the directory: a separator is put between them
// unless the directory is empty, ends with one or the name begins with one.
// Unlike std::filesystem's operator/, an absolute name stays below the
// directory.
std::filesystem::path join_path(const std::filesystem::path& directory, const std::filesystem::path& name);
// The stem of the path's last component ("." and ".." stay whole).
std::string path_component_to_string(const std::filesystem::path& path);

}  // namespace ocr

#endif  // DECISION_ENGINE_DECISION_ENGINE_H_
