// ocr::SpecialCharsModel: a 13-state automaton over the script category of
// each character and of the one before it: Latin-width (L), Asian (A),
// special Latin (SL: ASCII punctuation and symbols), special Asian (SA:
// their full-width forms and a few CJK brackets) and other (O). It lowers
// mixtures such as a full-width comma right after a Latin word, refuses two
// different dot-like signs in a row, forbids some states as a path end, and
// follows Korean usage when its language is KOREAN.
//
// A node holds the state, that state's weight, the last unit read and
// whether it was rotated; an arc holds the source node's values, the state
// after the label and the label. Arcs compare by label text, not by blob.
//
// Record (inside the adapter's "originalGraph"): "language" (a language
// name); the version is not looked at.
#ifndef LANGUAGE_MODELS_SPECIAL_CHARS_SPECIAL_CHARS_MODEL_H_
#define LANGUAGE_MODELS_SPECIAL_CHARS_SPECIAL_CHARS_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "decision/graph/arc_visitor.h"
#include "decision/graph/decision_graph.h"
#include "engine/ocr_engine.h"
#include "engine/result/enum_names.h"
#include "serialization/record.h"

namespace ocr {

class DecisionEngineRessourcesManager;

struct SpecialCharsNode {
  uint32_t state = 0;
  double weight = 0.5;
  char16_t previous_character = 0;
  bool rotated = false;

  uint64_t hash() const;
  friend bool operator==(const SpecialCharsNode&, const SpecialCharsNode&) = default;
};

struct SpecialCharsArc {
  double weight = 0.5;
  char16_t previous_character = 0;
  bool rotated = false;
  uint32_t state = 0;
  DecisionGraphLabelPointer label;

  uint64_t hash() const;
  friend bool operator==(const SpecialCharsArc& a, const SpecialCharsArc& b);
};

class SpecialCharsModel final {
 public:
  static constexpr const char* kClassName = "SpecialCharsModel";
  using node_type = SpecialCharsNode;
  using arc_type = SpecialCharsArc;
  static constexpr uint32_t kRejectedState = 12;

  SpecialCharsModel() = default;
  virtual void reset() {}
  virtual void set_mode(uint32_t mode) { mode_ = mode; }

  SpecialCharsNode initial_node() const { return SpecialCharsNode{}; }
  void visit_arcs(const DecisionGraphLabelPointer& label, const SpecialCharsNode& node,
                  ArcVisitor<SpecialCharsArc>& visitor) const;
  SpecialCharsNode target_node(const SpecialCharsArc& arc) const;
  DecisionGraphWeight arc_weight(const SpecialCharsArc& arc) const;
  DecisionGraphWeight final_weight(const SpecialCharsNode& node) const;
  DecisionGraphLabelPointer arc_label(const SpecialCharsArc& arc) const { return arc.label; }
  std::string arc_text(const SpecialCharsArc& arc) const;
  std::string final_weight_text(const SpecialCharsNode& node) const;
  std::string node_text(const SpecialCharsNode& node) const;

  std::shared_ptr<SpecialCharsModel> clone(bool flag) const;
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      DecisionEngineRessourcesManager& manager) {}
  void set_debug_directory(const std::u16string& directory) {}
  void set_debug(bool debug) {}
  std::string name() const { return kClassName; }

  // The state after reading the value from `state`, previous unit p.
  uint32_t transition(uint32_t state, char16_t previous, const std::u16string& value) const;
  // The weight of a state under the model's language.
  double state_weight(uint32_t state) const;
  bool is_korean() const { return language == common::KOREAN; }

  common::LanguageTag language = common::NOLANGUAGE;

 private:
  uint32_t mode_ = 2;
};

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::SpecialCharsModel> {
  template <class Reader>
  static void read(Reader& reader, ocr::SpecialCharsModel& model, uint32_t version) {
    reader.read_language("language", model.language);
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_SPECIAL_CHARS_SPECIAL_CHARS_MODEL_H_
