// ocr::DecisionEngine: the engine an engine description file normally
// builds. It owns a page segmentor, a single-character recognizer with
// optional Latin, recovery and seed companions, and two ordered lists of
// language models; it reads a page by binarisation, segmentation, line by
// line recognition, the decision search and a final pass.
//
// This file holds the engine's configuration, its resources, its cloning
// and the stages of a read: binarisation, segmentation, the
// single-character stage (behind SingleCharStage), the decision
// (decision_engine_decide.cc) and the final pass (decision_engine_final.cc).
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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decision/graph/decision_graph.h"
#include "decision/wfst/map_to_original.h"
#include "decision/wfst/wfst.h"
#include "engine/ocr_engine.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_recognizer.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "segmentation/segmentor/text_segmentor.h"

namespace ocr {

class AllFontMetrics;
class DecisionEngine;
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

// The single-character stage of a read: fills the empty result with the
// lines, words, blobs and alternates of the segmented text. Given the
// engine (its members and settings), the result, the segmented text, the
// stage's monitor and the metadata.
using SingleCharStage = std::function<void(DecisionEngine& engine, BasicOCRResult& result,
                                           const ocr_asian::SegmentedText& text,
                                           common::ProgressMonitor* monitor, MetaData* meta_data)>;

// The early-stop line builder over the segmented text
// (single_char_stage.cc), the stage every engine starts with.
void early_stop_single_char_stage(DecisionEngine& engine, BasicOCRResult& result,
                                  const ocr_asian::SegmentedText& text, common::ProgressMonitor* monitor,
                                  MetaData* meta_data);
// The stage every engine made afterwards starts with (set_single_char_stage
// replaces it for one engine); early_stop_single_char_stage unless a host
// or a test sets another. Process-wide, under its own lock.
void set_default_single_char_stage(SingleCharStage stage);
SingleCharStage default_single_char_stage();

// What compose_language_models hands to decide_graph: the final and the
// intermediate transducers and the top link of the map chain; together they
// keep every level, the decision graph and the models alive.
struct ComposedDecision {
  std::shared_ptr<ExplicitGraph> final_graph;
  std::shared_ptr<ExplicitGraph> intermediate_graph;
  std::shared_ptr<const MapToOriginalDecisionGraph> top_link;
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
  // Binarisation (10 % of the progress), segmentation (15), the
  // single-character stage (50), the decision (20) and the final pass (5),
  // then the result files. Catches nothing: a failure or a cancellation of
  // the monitor leaves as an exception and no result is handed out.
  std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                  MetaData* meta_data) override;
  static constexpr const char* kNoSingleCharStage =
      "the DecisionEngine has no single-character stage: this build cannot recognise characters";
  static constexpr const char* kBadScaleFactor =
      "the DecisionEngine cannot rescale a page by a factor of 0 or less";
  static constexpr const char* kNoSegmentedText = "the DecisionEngine's segmentor gave no segmented text";
  static constexpr const char* kNoPageLanguage =
      "the DecisionEngine's recognizer lists none of the page languages (Japanese, Malay, Korean, Chinese)";

  // --- stages of the read ---
  // The grey and the binary page of the read; every image made is kept in
  // the two holders, which the read keeps until it returns.
  void binarize(const common::Image& page, const common::Image*& grey, const common::Image*& binary,
                std::shared_ptr<common::Image>& grey_holder, std::shared_ptr<common::Image>& binary_holder) const;
  void recognize_characters(BasicOCRResult& result, const ocr_asian::SegmentedText& text,
                            common::ProgressMonitor* monitor, MetaData* meta_data);
  void write_result_files(const BasicOCRResult& result) const;
  // The single-character stage the read calls (at first the process-wide
  // default); without one the read refuses with kNoSingleCharStage.
  void set_single_char_stage(SingleCharStage stage) { single_char_stage_ = std::move(stage); }
  // The first of the recognizer's languages that is JAPANESE, MALAY,
  // KOREAN, SCHINESE or TCHINESE; throws kNoPageLanguage without one.
  common::LanguageTag page_language() const;

  // --- the decision (decision_engine_decide.cc) ---
  // Decides the lines of the first text zone in place, one line at a time
  // or all in one graph (one_line_at_a_time), then re-sorts the alternates.
  void decide(BasicOCRResult& result, common::ProgressMonitor* monitor);
  // The level-0 transducer of the graph composed with the step-1 models
  // (the intermediate graph), then with the step-2 models (the final
  // graph); nothing is expanded yet.
  ComposedDecision compose_language_models(const std::shared_ptr<DecisionGraph>& graph) const;
  // One search on the final graph, estimated by the distances of the
  // intermediate graph, and its write-back into the result.
  void decide_graph(ExplicitGraph& final_graph, ExplicitGraph& intermediate_graph, DecisionGraph& graph,
                    const MapToOriginalDecisionGraph& top_link, BasicOCRResult& result);
  // The path of a decision's debug file: the name as it is for the first
  // decided line, with "_" and the count of decided lines before its
  // extension afterwards.
  std::filesystem::path decision_debug_path(const std::filesystem::path& name) const;

  // --- the final pass (decision_engine_final.cc) ---
  void final_pass(BasicOCRResult& result, uint32_t text_direction);
  void join_drop_capital_lines(BasicOCRResult& result) const;
  void mark_korean_line_ends(BasicOCRResult& result) const;
  // Whether the Hangul syllables that end a and those that begin b make a
  // word of the Korean word list together; false without a list.
  bool is_korean_word_across_lines(const std::u16string& a, const std::u16string& b) const;
  // The engine's Korean word list (normally loaded from
  // korean_dictionary_file_name).
  void set_lexicon(std::shared_ptr<Lexicon> lexicon) { lexicon_ = std::move(lexicon); }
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
  SingleCharStage single_char_stage_;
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
