// ocr::SingleCharCombinationModel: rewards a candidate on which several
// single-character engines agree. Each candidate blob records the kind of
// engine that read it, whether it was that engine's best solution, and the
// kinds of the other engines that found the same solution best; the model
// turns these into one probability per candidate (never above 1). It has a
// single state, so it judges each character on its own.
//
// Record (inside the adapter's "originalGraph"): "language" (a language
// name, not used by any weight); the version is not looked at.
#ifndef LANGUAGE_MODELS_COMBINATION_SINGLE_CHAR_COMBINATION_MODEL_H_
#define LANGUAGE_MODELS_COMBINATION_SINGLE_CHAR_COMBINATION_MODEL_H_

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

// The one state: all nodes are equal.
struct SingleCharCombinationNode {
  uint64_t hash() const { return 0; }
  friend bool operator==(const SingleCharCombinationNode&, const SingleCharCombinationNode&) = default;
};

// Arcs compare by the text of their labels, whichever blobs they name.
struct SingleCharCombinationArc {
  DecisionGraphLabelPointer label;

  uint64_t hash() const;
  friend bool operator==(const SingleCharCombinationArc& a, const SingleCharCombinationArc& b);
};

class SingleCharCombinationModel final {
 public:
  static constexpr const char* kClassName = "SingleCharCombinationModel";
  using node_type = SingleCharCombinationNode;
  using arc_type = SingleCharCombinationArc;

  SingleCharCombinationModel() = default;
  virtual void reset() {}
  virtual void set_mode(uint32_t mode) { mode_ = mode; }

  SingleCharCombinationNode initial_node() const { return {}; }
  void visit_arcs(const DecisionGraphLabelPointer& label, const SingleCharCombinationNode& node,
                  ArcVisitor<SingleCharCombinationArc>& visitor) const {
    visitor.visit(SingleCharCombinationArc{label});
  }
  SingleCharCombinationNode target_node(const SingleCharCombinationArc& arc) const { return {}; }
  DecisionGraphWeight arc_weight(const SingleCharCombinationArc& arc) const;
  DecisionGraphWeight final_weight(const SingleCharCombinationNode& node) const { return {1.0, 0}; }
  DecisionGraphLabelPointer arc_label(const SingleCharCombinationArc& arc) const { return arc.label; }
  std::string arc_text(const SingleCharCombinationArc& arc) const;
  std::string final_weight_text(const SingleCharCombinationNode& node) const { return std::string(); }
  std::string node_text(const SingleCharCombinationNode& node) const { return "node state = "; }

  std::shared_ptr<SingleCharCombinationModel> clone(bool flag) const;
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      DecisionEngineRessourcesManager& manager) {}
  void set_debug_directory(const std::u16string& directory) {}
  void set_debug(bool debug) {}
  std::string name() const { return kClassName; }

  // 0.5, raised by 0.1 for each agreeing engine (and to 0.6 for a kana that
  // the second engine found best), at most 1.
  static double agreement_probability(const DecisionGraphLabelPointer& label);

  common::LanguageTag language = common::NOLANGUAGE;

 private:
  uint32_t mode_ = 2;
};

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::SingleCharCombinationModel> {
  template <class Reader>
  static void read(Reader& reader, ocr::SingleCharCombinationModel& model, uint32_t version) {
    reader.read_language("language", model.language);
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_COMBINATION_SINGLE_CHAR_COMBINATION_MODEL_H_
