// A toy language model for the transducer tests and benchmarks: it reads
// every label, remembers the last character read, forbids one character
// right after another (it gives no arc for it), and weights an arc from a
// table keyed by (last character, character read), 0.5 (neutral) elsewhere.
#ifndef TESTS_DECISION_WFST_TOY_MODEL_H_
#define TESTS_DECISION_WFST_TOY_MODEL_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "decision/wfst/wfst_adapters.h"
#include "foundation/text/utf8.h"

namespace ocr::testing {

struct ToyNode {
  char16_t last = 0;
  uint64_t hash() const { return last; }
  friend bool operator==(const ToyNode&, const ToyNode&) = default;
};

struct ToyArc {
  DecisionGraphLabelPointer label;
  char16_t from = 0;
  uint64_t hash() const { return reinterpret_cast<uintptr_t>(label.edge) * 31 + from; }
  friend bool operator==(const ToyArc&, const ToyArc&) = default;
};

class ToyModel {
 public:
  using node_type = ToyNode;
  using arc_type = ToyArc;

  // Forbids `second` right after `first` (0 forbids nothing).
  ToyModel(std::string name, char16_t first = 0, char16_t second = 0)
      : name_(std::move(name)), first_(first), second_(second) {}

  void reset() { resets.push_back(name_); }
  ToyNode initial_node() const { return ToyNode{}; }
  ToyNode target_node(const ToyArc& arc) const {
    const std::u16string& value = arc.label.value();
    return ToyNode{value.empty() ? char16_t(0) : value.back()};
  }
  void visit_arcs(const DecisionGraphLabelPointer& label, const ToyNode& node, ArcVisitor<ToyArc>& visitor) const {
    const std::u16string& value = label.value();
    if (first_ != 0 && node.last == first_ && !value.empty() && value.front() == second_) return;
    visitor.visit(ToyArc{label, node.last});
  }
  DecisionGraphWeight final_weight(const ToyNode& node) const {
    return end_forbidden != 0 && node.last == end_forbidden ? kEndForbidden : kEndAllowed;
  }
  DecisionGraphWeight arc_weight(const ToyArc& arc) const {
    const std::u16string& value = arc.label.value();
    const auto found = probas.find({arc.from, value.empty() ? char16_t(0) : value.front()});
    return {found == probas.end() ? kNeutralProba : found->second, static_cast<int32_t>(arc.label.nb_pixels())};
  }
  std::string arc_text(const ToyArc& arc) const {
    return name_ + " " + common::encode_utf8(std::u16string(1, arc.from)) + ">" +
           common::encode_utf8(arc.label.to_wstring());
  }
  std::string node_text(const ToyNode& node) const {
    return name_ + " after " + common::encode_utf8(std::u16string(1, node.last));
  }

  // (last, read) -> probability of the arc.
  std::map<std::pair<char16_t, char16_t>, double> probas;
  // A state (last character) where no path may end; 0 for none.
  char16_t end_forbidden = 0;
  // The names of the models reset, shared by the models of one test.
  static inline std::vector<std::string> resets;

 private:
  std::string name_;
  char16_t first_;
  char16_t second_;
};

namespace internal {
struct ToyModelHolder {
  ToyModel model;
};
}  // namespace internal

// A toy model with its adapter, owning both, as a language model does.
class ToyLanguageModel : private internal::ToyModelHolder, public VirtualImplicitWFST<ToyModel> {
 public:
  explicit ToyLanguageModel(ToyModel model)
      : internal::ToyModelHolder{std::move(model)}, VirtualImplicitWFST<ToyModel>(&this->internal::ToyModelHolder::model) {}
  ToyModel& toy() { return this->internal::ToyModelHolder::model; }
};

}  // namespace ocr::testing

#endif  // TESTS_DECISION_WFST_TOY_MODEL_H_
