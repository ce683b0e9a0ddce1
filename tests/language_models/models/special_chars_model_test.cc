// The special characters model as the search sees it: sequences of labels
// and the arc probabilities, end weights and state names they give, in the
// general and the Korean rules.
#include "language_models/special_chars/special_chars_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "language_models/model/language_model.h"
#include "tests/language_models/models/model_walk.h"

namespace language_models_test {
namespace {

using ocr::LanguageModelImpl;
using ocr::SpecialCharsModel;

std::shared_ptr<LanguageModelImpl<SpecialCharsModel>> special_chars(common::LanguageTag language) {
  auto model = std::make_shared<SpecialCharsModel>();
  model->language = language;
  return std::make_shared<LanguageModelImpl<SpecialCharsModel>>(model);
}

struct Case {
  const char16_t* text;
  common::LanguageTag language;
  std::vector<double> probas;
  double final_proba;
  const char* last_state;
  const char* final_text;
};

TEST(SpecialCharsModel, SequencesAsTable) {
  const common::LanguageTag G = common::NOLANGUAGE;
  const common::LanguageTag K = common::KOREAN;
  const std::vector<Case> cases = {
      // A Latin letter, then a full-width comma: state 7, no path end.
      {u"A\uFF0C", G, {0.5, 0.45}, 0.0, "latin and special asian", "node can not be terminal (latin + special asian)"},
      {u"A\uFF0C", K, {0.5, 0.0}, 0.0, "latin and special asian", "node can not be terminal (latin + special asian)"},
      // Two different dot-like signs: rejected; two equal ones are not.
      {u".\u30FB", G, {0.5, 0.0}, 0.0, "rejected state", "node can not be terminal (rejected state)"},
      {u"..", G, {0.5, 0.5}, 1.0, "last special latin", ""},
      {u"A.\u30FB", G, {0.5, 0.5, 0.0}, 0.0, "rejected state", "node can not be terminal (rejected state)"},
      // A newline leaves the rejected state; a space keeps the state.
      {u".\u30FB\nA", G, {0.5, 0.0, 0.25, 0.5}, 1.0, "last latin", ""},
      {u"A A", G, {0.5, 0.5, 0.5}, 1.0, "last latin", ""},
      // An opening bracket after an ideograph can open a word, a closing
      // one cannot; the Korean rules accept both.
      {u"\u4E2D(", G, {0.5, 0.5}, 1.0, "asian and allowed special latin", ""},
      {u"\u4E2D)", G, {0.5, 0.0}, 0.0, "asian and special latin", "node can not be terminal (asian + special latin)"},
      {u"\u4E2D)", K, {0.5, 0.5}, 1.0, "asian and special latin", ""},
      {u"\u4E2D(", K, {0.5, 0.5}, 1.0, "asian and special latin", ""},
      // A special Latin character before an ideograph: state 2 when it can
      // close a word, else 10 (always 10 in Korean).
      {u")\u4E2D", G, {0.5, 0.5}, 1.0, "last asian", ""},
      {u"(\u4E2D", G, {0.5, 0.0}, 1.0, "special latin and asian", ""},
      {u")\u4E2D", K, {0.5, 0.45}, 1.0, "special latin and asian", ""},
      // Latin and Asian mixed; a digit before an ideograph stays Asian.
      {u"A\u4E2D", G, {0.5, 0.475}, 1.0, "latin and asian", ""},
      {u"1\u4E2D", G, {0.5, 0.5}, 1.0, "last asian", ""},
      {u"\u4E2DA", G, {0.5, 0.475}, 1.0, "asian and latin", ""},
      // A full-width comma after an ideograph, then a Latin letter: 11,
      // which the Korean rules forbid as an end.
      {u"\u4E2D\uFF0CA", G, {0.5, 0.5, 0.45}, 1.0, "special asian and latin", ""},
      {u"\u4E2D\uFF0CA", K, {0.5, 0.0, 0.0}, 0.0, "special asian and latin", ""},
      // U+3001 (ideographic comma) is transparent.
      {u"A\u3001\uFF0C", G, {0.5, 0.5, 0.45}, 0.0, "latin and special asian",
       "node can not be terminal (latin + special asian)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("case ") + std::to_string(&c - cases.data()));
    Labels labels;
    auto model = special_chars(c.language);
    const Walk w = walk(*model, labels.of_text(c.text));
    const std::vector<double> got = probas(w);
    ASSERT_EQ(got.size(), c.probas.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.probas[i], 1e-12) << "arc " << i;
    EXPECT_EQ(w.final_weight.proba, c.final_proba);
    EXPECT_EQ(w.final_weight.nb_pixels, c.final_proba == 0.0 ? 1000000 : 0);
    EXPECT_EQ(w.node_texts.back(), std::string("node state = ") + c.last_state);
    EXPECT_EQ(w.final_text, c.final_text);
  }
}

TEST(SpecialCharsModel, RotationChangesBetweenLatinLettersCost) {
  Labels labels;
  auto model = special_chars(common::NOLANGUAGE);
  // B rotated after A: at most (0.1 + 0.5) / 2; an ideograph (state 5,
  // 0.45) after a rotated Latin letter: max(0.45 - 0.2, 0.1), so
  // (0.25 + 0.5) / 2.
  const Walk w = walk(*model, {labels.blob(u"A"), labels.blob(u"B", Box{10, 10, 0, 0}, 100, true),
                               labels.blob(u"\u4E2D")});
  EXPECT_NEAR(w.weights[1].proba, 0.3, 1e-12);
  EXPECT_NEAR(w.weights[2].proba, 0.375, 1e-12);
  EXPECT_EQ(w.weights[1].nb_pixels, 100);
}

TEST(SpecialCharsModel, ArcAndNodeRecords) {
  Labels labels;
  SpecialCharsModel model;
  // An empty value keeps the state and clears the previous character.
  ocr::BasicBlob empty;
  const auto empty_label = labels.blob(empty);
  struct Keep : ocr::ArcVisitor<ocr::SpecialCharsArc> {
    ocr::SpecialCharsArc arc;
    void visit(const ocr::SpecialCharsArc& a) override { arc = a; }
  } keep;
  model.visit_arcs(empty_label, ocr::SpecialCharsNode{1, 0.5, u'A', false}, keep);
  EXPECT_EQ(keep.arc.state, 1u);
  EXPECT_EQ(model.target_node(keep.arc).previous_character, 0);
  // Arcs compare by the label's text, not by its blob.
  const ocr::SpecialCharsArc a{0.5, u'x', false, 1, labels.blob(u"A")};
  const ocr::SpecialCharsArc b{0.5, u'x', false, 1, labels.blob(u"A")};
  const ocr::SpecialCharsArc c{0.5, u'x', false, 1, labels.blob(u"B")};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a == c);
  EXPECT_EQ(model.arc_text(a), "specialChar model weight = 5.000000000000000e-1 ( nb pixels=100)");
  // set_mode changes nothing.
  model.set_mode(1);
  EXPECT_EQ(model.arc_weight(a).proba, 0.5);
}

}  // namespace
}  // namespace language_models_test
