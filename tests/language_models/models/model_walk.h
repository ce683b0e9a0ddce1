// Helpers of the language-model tests: labels over a small result (blobs,
// spaces, newlines), and a walk of a model, as the search sees it, along a
// sequence of labels.
#ifndef TESTS_LANGUAGE_MODELS_MODELS_MODEL_WALK_H_
#define TESTS_LANGUAGE_MODELS_MODELS_MODEL_WALK_H_

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "decision/graph/decision_graph.h"
#include "decision/wfst/wfst.h"
#include "engine/result/basic_ocr_result.h"

namespace language_models_test {

// Labels of one result. Not copyable: labels point into it.
class Labels {
 public:
  Labels() = default;
  Labels(const Labels&) = delete;
  Labels& operator=(const Labels&) = delete;

  ocr::DecisionGraphLabelPointer blob(const ocr::BasicBlob& blob) {
    const int32_t id = result_.blobs().add(blob);
    return edge(ocr::kBlobLabel, id);
  }
  ocr::DecisionGraphLabelPointer blob(const std::u16string& value, Box box = Box{10, 10, 0, 0}, int32_t pixels = 100,
                                      bool rotated = false) {
    ocr::BasicBlob b;
    b.value = value;
    b.coordinates = box;
    b.nb_pixels = pixels;
    b.is_rotated = rotated;
    return blob(b);
  }
  ocr::DecisionGraphLabelPointer space() { return edge(ocr::kSpaceLabel, -1); }
  ocr::DecisionGraphLabelPointer newline() { return edge(ocr::kNewlineLabel, -1); }
  // One blob per unit of text, " " and "\n" as space and newline labels.
  std::vector<ocr::DecisionGraphLabelPointer> of_text(const std::u16string& text) {
    std::vector<ocr::DecisionGraphLabelPointer> labels;
    for (char16_t c : text) {
      labels.push_back(c == u' ' ? space() : c == u'\n' ? newline() : blob(std::u16string(1, c)));
    }
    return labels;
  }

 private:
  ocr::DecisionGraphLabelPointer edge(int32_t type, int32_t first_id) {
    ocr::DecisionGraphEdge e;
    e.label_type = type;
    e.first_id = first_id;
    e.proba = 1.0;
    edges_.push_back(e);
    return {&edges_.back(), &result_};
  }

  ocr::BasicOCRResult result_;
  std::deque<ocr::DecisionGraphEdge> edges_;
};

struct ArcCollector : ocr::ArcVisitor<ocr::ArcID> {
  std::vector<ocr::ArcID> arcs;
  void visit(const ocr::ArcID& arc) override { arcs.push_back(arc); }
};

// The one arc of the node for the label (a model gives exactly one).
inline ocr::ArcID only_arc(ocr::ModelWFST& model, const ocr::DecisionGraphLabelPointer& label,
                           const ocr::NodeID& node) {
  ArcCollector collector;
  model.visit_arcs(label, node, collector);
  EXPECT_EQ(collector.arcs.size(), 1u);
  return collector.arcs.empty() ? ocr::ArcID() : collector.arcs.front();
}

struct Walk {
  std::vector<ocr::DecisionGraphWeight> weights;  // one per label
  std::vector<std::string> texts;                 // arc texts
  std::vector<std::string> node_texts;            // of the node each arc reaches
  ocr::DecisionGraphWeight final_weight;
  std::string final_text;
};

// Follows the labels from the initial node.
inline Walk walk(ocr::ModelWFST& model, const std::vector<ocr::DecisionGraphLabelPointer>& labels) {
  Walk w;
  model.reset();
  ocr::NodeID node = model.initial_node();
  for (const auto& label : labels) {
    const ocr::ArcID arc = only_arc(model, label, node);
    EXPECT_EQ(model.arc_label(arc), label);
    w.weights.push_back(model.arc_weight(arc));
    w.texts.push_back(model.arc_text(arc));
    node = model.target_node(arc);
    w.node_texts.push_back(model.node_text(node));
  }
  w.final_weight = model.final_weight(node);
  w.final_text = model.final_weight_text(node);
  return w;
}

inline std::vector<double> probas(const Walk& w) {
  std::vector<double> out;
  for (const auto& weight : w.weights) out.push_back(weight.proba);
  return out;
}

}  // namespace language_models_test

#endif  // TESTS_LANGUAGE_MODELS_MODELS_MODEL_WALK_H_
