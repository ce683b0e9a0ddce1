// ocr::BigramModel: the character-bigram language model. Along a path it
// remembers the last character read and weighs each next label by the
// bigram value of (that character, the label's first character), mapped
// through a logistic fit and held between min_proba and max_proba. With the
// defaults (max_proba 0.5, the neutral weight) the model only lowers a
// path's score. A label of several characters is also judged by the mean of
// its inner pairs. Spaces are transparent when the table says so: the
// character before a space pairs with the one after it.
//
// Record (inside the adapter's "originalGraph"), version 2 or more:
// "bigram_file_name" (path), "fit_proba_" (logistic function), "max_proba",
// "min_proba" (doubles), "skip_spaces_bigrams" (bool). The table's own
// skip-spaces setting replaces the record's once resources are set.
#ifndef LANGUAGE_MODELS_BIGRAM_MODEL_BIGRAM_MODEL_H_
#define LANGUAGE_MODELS_BIGRAM_MODEL_BIGRAM_MODEL_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "decision/graph/arc_visitor.h"
#include "decision/graph/decision_graph.h"
#include "engine/logistic_function.h"
#include "engine/ocr_engine.h"
#include "language_models/bigrams/bigrams.h"
#include "serialization/record.h"
#include "serialization/shared_records.h"

namespace ocr {

class DecisionEngineRessourcesManager;

struct BigramNode {
  // The last character read; 0 at the start of a text and after a newline.
  char16_t character = 0;
  // The bigram value of the arc that led here.
  double weight = 1.0;

  uint64_t hash() const;
  friend bool operator==(const BigramNode&, const BigramNode&) = default;
};

struct BigramArc {
  DecisionGraphLabelPointer label;
  char16_t source_character = 0;
  double source_weight = 1.0;

  uint64_t hash() const;
  friend bool operator==(const BigramArc& a, const BigramArc& b) {
    return a.label.edge == b.label.edge && a.source_character == b.source_character &&
           a.source_weight == b.source_weight;
  }
};

class BigramModel final {
 public:
  static constexpr const char* kClassName = "BigramModel";
  using node_type = BigramNode;
  using arc_type = BigramArc;

  BigramModel() = default;
  virtual void reset() {}
  virtual void set_mode(uint32_t mode) { mode_ = mode; }

  BigramNode initial_node() const { return BigramNode{}; }
  void visit_arcs(const DecisionGraphLabelPointer& label, const BigramNode& node,
                  ArcVisitor<BigramArc>& visitor) const;
  BigramNode target_node(const BigramArc& arc) const;
  DecisionGraphWeight arc_weight(const BigramArc& arc) const;
  DecisionGraphWeight final_weight(const BigramNode& node) const { return {1.0, 0}; }
  DecisionGraphLabelPointer arc_label(const BigramArc& arc) const { return arc.label; }
  std::string arc_text(const BigramArc& arc) const;
  std::string final_weight_text(const BigramNode& node) const { return std::string(); }
  std::string node_text(const BigramNode& node) const { return std::string(); }

  // Shares the table; the mode is not copied.
  std::shared_ptr<BigramModel> clone(bool flag) const;
  // Resolves bigram_file_name in the directories and takes the manager's
  // table of that path. On a failure the previous table stays.
  void set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                      DecisionEngineRessourcesManager& manager);
  void set_debug_directory(const std::u16string& directory) {}
  void set_debug(bool debug) {}
  std::string name() const { return kClassName; }

  // The probability of the arc (the first part of arc_weight).
  double arc_probability(const BigramArc& arc) const;
  // The mean of the inner pairs of a text of two units or more, fitted.
  double word_score(const std::u16string& text) const;

  std::shared_ptr<const common::BigramsInterface> bigram_table;
  std::filesystem::path bigram_file_name;
  LogisticFunction fit_proba_{-90.0, 0.4};
  double max_proba = 0.5;
  double min_proba = 0.2;
  bool skip_spaces_bigrams = true;

 private:
  double pair(char16_t previous, char16_t current) const;
  double fit(double x) const { return logistic_of(fit_proba_, x); }

  uint32_t mode_ = 2;
};

}  // namespace ocr

namespace vesk_serialization {

template <>
struct Record<ocr::BigramModel> {
  template <class Reader>
  static void read(Reader& reader, ocr::BigramModel& model, uint32_t version) {
    if (version < 2) throw "error, bigram model version is too old, please recompile your ressource";
    reader.read_path("bigram_file_name", model.bigram_file_name);
    reader.read_body("fit_proba_", model.fit_proba_);
    reader.read_double("max_proba", model.max_proba);
    reader.read_double("min_proba", model.min_proba);
    reader.read_bool("skip_spaces_bigrams", model.skip_spaces_bigrams);
  }
};

}  // namespace vesk_serialization

#endif  // LANGUAGE_MODELS_BIGRAM_MODEL_BIGRAM_MODEL_H_
