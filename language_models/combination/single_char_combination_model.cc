// The agreement probability and arc text of the single-character
// combination model.
#include "language_models/combination/single_char_combination_model.h"

#include <algorithm>

#include "decision/weights/decision_weight.h"
#include "foundation/text/character_classes.h"
#include "language_models/model/model_hashing.h"

namespace ocr {
namespace {

// Scores one candidate label from its engine records and renders the same records as readable
// text. agreement_probability does the scoring, arc_weight pairs its result with the label's pixel
// count, and arc_text ends its listing with that weight. Hashing and comparison share one text
// helper, which reads a label without an edge as empty text.
const std::u16string& label_text(const DecisionGraphLabelPointer& label) {
  static const std::u16string kEmpty;
  return label.edge == nullptr ? kEmpty : label.value();
}

}  // namespace

uint64_t SingleCharCombinationArc::hash() const { return internal::fnv1a_text(label_text(label)); }

// Uses the same text as hash(), so equal arcs hash alike. Their weights can still differ, because
// those come from engine kinds and pixels.
bool operator==(const SingleCharCombinationArc& a, const SingleCharCombinationArc& b) {
  return label_text(a.label) == label_text(b.label);
}

double SingleCharCombinationModel::agreement_probability(const DecisionGraphLabelPointer& label) {
  double p = 0.5;
  const std::vector<uint32_t>* others = label.other_engine_kinds();
  const auto count = [&](uint32_t kind) {
    if (others == nullptr) return;
    for (const uint32_t other : *others) {
      // Repeated entries count separately: a kind listed twice adds 0.2.
      if (other == kind) p += 0.1;
    }
  };
  const int32_t kind = label.engine_kind();
  if (kind == kEngineCorvane) {
    const std::u16string& value = label.value();
    if (label.engine_flag() && value.size() == 1 && (common::is_katakana(value[0]) || common::is_hiragana(value[0]))) {
      // Must come before the counting, which adds to p: a flagged kana with one kEngineVesk entry
      // ends at 0.7, an unflagged one at 0.6.
      p = 0.6;
    }
    count(kEngineVesk);
  } else if (kind == kEngineVesk) {
    count(kEngineCorvane);
  }
  // Six agreeing engines would make it more than a probability.
  return std::min(p, 1.0);
}

DecisionGraphWeight SingleCharCombinationModel::arc_weight(const SingleCharCombinationArc& arc) const {
  return {agreement_probability(arc.label), static_cast<int32_t>(arc.label.nb_pixels())};
}

std::string SingleCharCombinationModel::arc_text(const SingleCharCombinationArc& arc) const {
  std::string text;
  if (arc.label.engine_flag()) text += "\nBest Solution of " + engine_kind_name(arc.label.engine_kind());
  if (const std::vector<uint32_t>* others = arc.label.other_engine_kinds()) {
    // Lists every recorded kind, including those that add nothing to the weight.
    for (const uint32_t other : *others) {
      text += "\nThis solution is the best solution found by " + engine_kind_name(static_cast<int32_t>(other));
    }
  }
  return text + "\nSingle char combination model weight = " + to_string(arc_weight(arc));
}

std::shared_ptr<SingleCharCombinationModel> SingleCharCombinationModel::clone(bool flag) const {
  auto copy = std::make_shared<SingleCharCombinationModel>();
  copy->language = language;
  return copy;
}

}  // namespace ocr
