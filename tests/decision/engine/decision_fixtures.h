// Fixtures of the decision-stage, final-pass and read tests: a toy language
// model behind the LanguageModel interface (it remembers the modes it was
// set to), a result of several lines in one text zone, and readers of the
// chosen text.
#ifndef TESTS_DECISION_ENGINE_DECISION_FIXTURES_H_
#define TESTS_DECISION_ENGINE_DECISION_FIXTURES_H_

#include <memory>
#include <set>
#include <utility>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "language_models/model/language_model.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/toy_model.h"

namespace decision_fixtures {

using ocr::testing::Candidate;
using ocr::testing::WordPlan;

// The toy model of the transducer tests with what a language model adds.
class TestModel : public ocr::testing::ToyModel {
 public:
  static constexpr const char* kClassName = "TestModel";
  using ToyModel::ToyModel;

  std::shared_ptr<TestModel> clone(bool) const { return std::make_shared<TestModel>(*this); }
  void set_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                      ocr::DecisionEngineRessourcesManager&) {}
  void set_mode(uint32_t mode) { modes->push_back(mode); }
  void set_debug_directory(const std::u16string&) {}
  void set_debug(bool) {}
  // The toy model's arcs, less those that read a forbidden pair.
  void visit_arcs(const ocr::DecisionGraphLabelPointer& label, const ocr::testing::ToyNode& node,
                  ocr::ArcVisitor<ocr::testing::ToyArc>& visitor) const {
    const std::u16string& value = label.value();
    if (!value.empty() && forbidden.count({node.last, value.front()}) != 0) return;
    ToyModel::visit_arcs(label, node, visitor);
  }

  // (last character, character read) pairs the model gives no arc for.
  std::set<std::pair<char16_t, char16_t>> forbidden;
  std::shared_ptr<std::vector<uint32_t>> modes = std::make_shared<std::vector<uint32_t>>();
};

inline std::shared_ptr<ocr::LanguageModelImpl<TestModel>> make_model(TestModel model) {
  return std::make_shared<ocr::LanguageModelImpl<TestModel>>(std::make_shared<TestModel>(std::move(model)));
}

// One word of single-atom positions: each string lists the candidates of a
// position, the head first, with the given probabilities.
inline WordPlan word(const std::vector<std::u16string>& positions, const std::vector<std::vector<double>>& probas) {
  WordPlan plan;
  for (size_t i = 0; i < positions.size(); ++i) {
    std::vector<Candidate> candidates;
    for (size_t k = 0; k < positions[i].size(); ++k) {
      candidates.push_back(Candidate{positions[i][k], probas[i][k], 1});
    }
    plan.positions.push_back(candidates);
    plan.atom_pixels.push_back(10);
  }
  return plan;
}

// A word whose every position has one candidate of probability 0.9.
inline WordPlan plain_word(const std::u16string& text) {
  std::vector<std::u16string> positions;
  std::vector<std::vector<double>> probas;
  for (char16_t c : text) {
    positions.push_back(std::u16string(1, c));
    probas.push_back({0.9});
  }
  return word(positions, probas);
}

// The lines, in this order, as the one text zone of the result; returns
// their identifiers.
inline std::vector<int32_t> add_zone(ocr::BasicOCRResult& result, const std::vector<std::vector<WordPlan>>& lines) {
  std::vector<int32_t> ids;
  for (const std::vector<WordPlan>& line : lines) ids.push_back(ocr::testing::add_line(result, line));
  for (size_t i = 0; i + 1 < ids.size(); ++i) result.set_next_line(ids[i], ids[i + 1]);
  // add_line gave every line a zone; only the first one stays in the chain.
  const int32_t first_zone = result.first_zone();
  result.zones()[first_zone].first_line = ids.front();
  return ids;
}

// The text of a word along its chosen blobs.
inline std::u16string word_text(const ocr::BasicOCRResult& result, int32_t word) {
  std::u16string text;
  std::unordered_set<int32_t> seen;
  for (int32_t blob = result.get_first_blob(word); blob >= 0 && seen.insert(blob).second;
       blob = result.get_next_blob(blob)) {
    text += result.get_blob_value(blob);
  }
  return text;
}

// The words of a line, "|" between two words.
inline std::u16string line_words(const ocr::BasicOCRResult& result, int32_t line) {
  std::u16string text;
  std::unordered_set<int32_t> seen;
  for (int32_t w = result.get_first_word(line); w >= 0 && seen.insert(w).second; w = result.get_next_word(w)) {
    if (!text.empty()) text += u'|';
    text += word_text(result, w);
  }
  return text;
}

}  // namespace decision_fixtures

#endif  // TESTS_DECISION_ENGINE_DECISION_FIXTURES_H_
