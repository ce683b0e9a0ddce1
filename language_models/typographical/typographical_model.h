// ocr::TypographicalModel: judges each candidate character by how its box
// sits beside the boxes of the one or two characters read just before it on
// the line, measured against the glyph metrics of known fonts. With the
// default bounds it never raises a candidate (at most 0.5, the neutral
// weight); it lowers one whose size or place does not fit its neighbours,
// or that a look-alike character would fit better.
//
// Method: the state is the short history of character boxes (newest
// first). An arc's probability is the geometric mean (fast_pow) of the pair
// probabilities against each box of the history; a pair probability is the
// logistic fit of the font-metrics distance divided by the metrics' average
// probability. Pair probabilities are memoised until the next search, keyed
// by both boxes, the two characters, both rotation flags, whether the pair
// is adjacent and the direction measured; a pair of single units is tried
// in its half- and full-width forms and the best counts.
//
// Record (inside the adapter's "originalGraph"; the version is not looked
// at): "font_metrics_file" (path), "max_nb_prev_elems" (int, held to 0..2:
// a state keeps two boxes), "debug_log_dir" (path), "print_debug_log"
// (bool), "debug_log_file_name" (path), "max_proba", "min_proba",
// "dontTouchThreshold" (doubles), "fitFunction" (logistic function).
//
// The debug log is written only when print_debug_log is set and a debug
// directory is known.
#ifndef LANGUAGE_MODELS_TYPOGRAPHICAL_TYPOGRAPHICAL_MODEL_H_
#define LANGUAGE_MODELS_TYPOGRAPHICAL_TYPOGRAPHICAL_MODEL_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>

#include "decision/graph/arc_visitor.h"
#include "decision/graph/decision_graph.h"
#include "engine/logistic_function.h"
#include "engine/ocr_engine.h"
#include "foundation/core/box.h"
#include "serialization/record.h"
#include "serialization/shared_records.h"

namespace ocr {

class AllFontMetrics;
class DecisionEngineRessourcesManager;
class FontMetricsDebugLog;

// One character already read.
struct TypographicalBox {
  Box box;
  std::u16string text;
  bool is_rotated = false;
  int32_t nb_pixels = 0;
  // A space label was read right after this character.
  bool followed_by_space = false;
  bool is_side_to_side_half_width = false;

  uint32_t hash() const;
  friend bool operator==(const TypographicalBox&, const TypographicalBox&) = default;
};

inline constexpr int32_t kMaxTypographicalHistory = 2;

struct TypographicalNode {
  // boxes[0] is the character read last; boxes past nb_boxes mean nothing.
  std::array<TypographicalBox, kMaxTypographicalHistory> boxes;
  int32_t nb_boxes = 0;

  uint64_t hash() const;
  friend bool operator==(const TypographicalNode& a, const TypographicalNode& b) {
    return a.nb_boxes == b.nb_boxes && std::equal(a.boxes.begin(), a.boxes.begin() + a.nb_boxes, b.boxes.begin());
  }
};

struct TypographicalArc {
  // The characters the label is judged against, newest first.
  std::array<TypographicalBox, kMaxTypographicalHistory> boxes;
  int32_t nb_boxes = 0;
  DecisionGraphLabelPointer label;

  uint64_t hash() const;
  friend bool operator==(const TypographicalArc& a, const TypographicalArc& b) {
    return a.label.edge == b.label.edge && a.nb_boxes == b.nb_boxes &&
           std::equal(a.boxes.begin(), a.boxes.begin() + a.nb_boxes, b.boxes.begin());
  }
};

// The memo key of one pair evaluation.
struct TypographicalPairKey {
  Box previous_box;
  Box current_box;
  char16_t previous_last_char = 0;
  char16_t current_first_char = 0;
  bool previous_rotated = false;
  bool current_rotated = false;
  bool gap = false;
  uint32_t mode = 2;

  friend bool operator==(const TypographicalPairKey&, const TypographicalPairKey&) = default;
};

struct TypographicalPairKeyHash {
  size_t operator()(const TypographicalPairKey& key) const;
};

class TypographicalModel final {
 public:
  static constexpr const char* kClassName = "TypographicalModel";
  using node_type = TypographicalNode;
  using arc_type = TypographicalArc;

  TypographicalModel();
  ~TypographicalModel();
  virtual void reset() { clear_cache(); }
  virtual void set_mode(uint32_t mode) { mode_ = mode; }

  TypographicalNode initial_node() const { return TypographicalNode{}; }
  void visit_arcs(const DecisionGraphLabelPointer& label, const TypographicalNode& node,
                  ArcVisitor<TypographicalArc>& visitor) const;
  TypographicalNode target_node(const TypographicalArc& arc) const;
  DecisionGraphWeight arc_weight(const TypographicalArc& arc);
  DecisionGraphWeight final_weight(const TypographicalNode& node) const { return {0.5, 0}; }
  DecisionGraphLabelPointer arc_label(const TypographicalArc& arc) const { return arc.label; }
  std::string arc_text(const TypographicalArc& arc);
  std::string final_weight_text(const TypographicalNode& node) const { return "typographical model end is always: 1"; }
  std::string node_text(const TypographicalNode& node) const { return std::string(); }

  // Every setting and the mode, the same font metrics; no memo, no log.
  std::shared_ptr<TypographicalModel> clone(bool flag) const;
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      DecisionEngineRessourcesManager& manager);
  // Stores the directory and drops the open log.
  void set_debug_directory(const std::u16string& directory);
  void set_debug(bool debug) { print_debug_log = debug; }
  std::string name() const { return kClassName; }
  void clear_cache();

  uint32_t mode() const { return mode_; }
  size_t cache_size() const { return proba_cache_.size(); }
  const std::shared_ptr<FontMetricsDebugLog>& debug_log() const { return debug_log_; }
  // Holds n to the history the states can keep.
  void set_max_nb_prev_elems(int32_t n) { max_nb_prev_elems = std::clamp(n, 0, kMaxTypographicalHistory); }

  // The memoised pair probability, and the same measured as horizontal text
  // without rotation (two half-width characters side by side in a column).
  double pair_proba(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                    const std::u16string& current, bool current_rotated, const Box& current_box, bool gap);
  double half_width_pair_proba(const std::u16string& previous, const Box& previous_box,
                               const std::u16string& current, const Box& current_box, bool gap);
  double robust_pair_proba(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                           const std::u16string& current, bool current_rotated, const Box& current_box, bool gap);

  double max_proba = 0.5;
  double min_proba = 0.00001;
  std::shared_ptr<const AllFontMetrics> font_metrics;
  std::filesystem::path font_metrics_file;
  int32_t max_nb_prev_elems = 2;
  std::filesystem::path debug_log_dir;
  bool print_debug_log = false;
  std::filesystem::path debug_log_file_name = "typographical_model.log";
  double dontTouchThreshold = 0.5;
  LogisticFunction fitFunction;

 private:
  double memoised_pair(const TypographicalPairKey& key, const std::u16string& previous,
                       const std::u16string& current);
  double to_probability(double distance) const;
  const AllFontMetrics& metrics() const;
  void open_debug_log_if_needed();
  double single_unit_pairs(const TypographicalBox& previous, const std::u16string& current, bool current_rotated,
                           const Box& current_box, bool gap);

  std::shared_ptr<FontMetricsDebugLog> debug_log_;
  uint32_t mode_ = 2;
  std::unordered_map<TypographicalPairKey, double, TypographicalPairKeyHash> proba_cache_;
};

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::TypographicalModel> {
  template <class Reader>
  static void read(Reader& reader, ocr::TypographicalModel& model, uint32_t version) {
    reader.read_path("font_metrics_file", model.font_metrics_file);
    int32_t nb_prev = 0;
    reader.read_int("max_nb_prev_elems", nb_prev);
    model.set_max_nb_prev_elems(nb_prev);
    reader.read_path("debug_log_dir", model.debug_log_dir);
    reader.read_bool("print_debug_log", model.print_debug_log);
    reader.read_path("debug_log_file_name", model.debug_log_file_name);
    reader.read_double("max_proba", model.max_proba);
    reader.read_double("min_proba", model.min_proba);
    reader.read_double("dontTouchThreshold", model.dontTouchThreshold);
    reader.read_body("fitFunction", model.fitFunction);
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_TYPOGRAPHICAL_TYPOGRAPHICAL_MODEL_H_
