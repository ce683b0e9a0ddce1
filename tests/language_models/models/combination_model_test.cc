// The single-character combination model: the agreement probability of
// candidates read by one or more engines, its bound, and its texts.
#include "language_models/combination/single_char_combination_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decision/weights/decision_weight.h"
#include "language_models/model/language_model.h"
#include "tests/language_models/models/model_walk.h"

namespace language_models_test {
namespace {

using ocr::SingleCharCombinationModel;

// The pixel count is fixed at 80 so that the tests can check that it reaches the weight unchanged.
ocr::BasicBlob candidate(const std::u16string& value, int32_t kind, bool flag, std::vector<uint32_t> others) {
  ocr::BasicBlob blob;
  blob.value = value;
  blob.nb_pixels = 80;
  blob.engine_kind = kind;
  blob.engine_flag = flag;
  blob.other_engine_kinds = std::move(others);
  return blob;
}

TEST(SingleCharCombinationModel, AgreementAsTable) {
  struct Case {
    std::u16string value;
    int32_t kind;
    bool flag;
    std::vector<uint32_t> others;
    double proba;
  };
  // The base is 0.5, or 0.6 for a single kana that is the best solution of kind 1. Each entry of
  // the opposite kind, 0 against 1, adds 0.1, repeats included; the same kind or another one adds
  // nothing. So kind 0 with {1, 1, 2} gives 0.5 + 0.1 + 0.1 = 0.7. Five separate additions of 0.1
  // end just below 1 in double arithmetic, and a sixth is cut to 1.
  const std::vector<Case> cases = {
      {u"\u30A2", 1, true, {0}, 0.7},      // best katakana of the second engine, the main one agrees
      {u"\u30A2", 1, false, {0}, 0.6},     // not its best solution: no kana base
      {u"\u3042", 1, true, {}, 0.6},       // hiragana
      {u"\u30A2\u30A4", 1, true, {}, 0.5}, // two units never get the kana base
      {u"\u4E2D", 1, true, {0, 0}, 0.7},
      {u"A", 0, false, {1, 1, 2}, 0.7},
      {u"A", 0, true, {0}, 0.5},
      {u"A", 2, true, {0, 1, 1}, 0.5},     // other kinds keep 0.5
      {u"A", 3, true, {1}, 0.5},
      {u"A", 4, true, {1}, 0.5},
      {u"A", 0, false, {1, 1, 1, 1, 1}, 0.9999999999999999},
      {u"A", 0, false, {1, 1, 1, 1, 1, 1}, 1.0},  // bounded: never above 1
      {u"\u30A2", 1, true, {0, 0, 0, 0, 0, 0, 0}, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(&c - cases.data()));
    Labels labels;
    ocr::LanguageModelImpl<SingleCharCombinationModel> model(std::make_shared<SingleCharCombinationModel>());
    const Walk w = walk(model, {labels.blob(candidate(c.value, c.kind, c.flag, c.others))});
    EXPECT_NEAR(w.weights[0].proba, c.proba, 1e-15);
    // The tolerance above would let a value slightly over 1 pass, so the bound is checked exactly.
    EXPECT_LE(w.weights[0].proba, 1.0);
    EXPECT_EQ(w.weights[0].nb_pixels, 80);
    EXPECT_EQ(w.final_weight.proba, 1.0);
    // Nothing follows the equals sign because this model carries no state from one label to the
    // next.
    EXPECT_EQ(w.node_texts[0], "node state = ");
  }
}

TEST(SingleCharCombinationModel, SpacesAndNewlinesAreNeutral) {
  Labels labels;
  ocr::LanguageModelImpl<SingleCharCombinationModel> model(std::make_shared<SingleCharCombinationModel>());
  // Neither label adds pixels, and the text shows the weight alone, with no engine line.
  const Walk w = walk(model, {labels.space(), labels.newline()});
  for (const auto& weight : w.weights) {
    EXPECT_EQ(weight.proba, 0.5);
    EXPECT_EQ(weight.nb_pixels, 0);
  }
  EXPECT_EQ(w.texts[0], "\nSingle char combination model weight = 5.000000000000000e-1 ( nb pixels=0)");
}

TEST(SingleCharCombinationModel, ArcTextNamesTheEngines) {
  Labels labels;
  SingleCharCombinationModel model;
  // Kind 7 has no name and gets the UNKNOWN line, but adds nothing to the weight: 0.6 for the kana
  // plus 0.1 for kind 0 gives 0.7. The blob's own engine comes first, then the others in their
  // order.
  const ocr::SingleCharCombinationArc arc{labels.blob(candidate(u"\u30A2", 1, true, {0, 7}))};
  EXPECT_EQ(model.arc_text(arc), "\nBest Solution of CORVANE engine"
                                 "\nThis solution is the best solution found by VESK engine"
                                 "\nThis solution is the best solution found by UNKNOWN engine"
                                 "\nSingle char combination model weight = " +
                                     ocr::to_string(ocr::DecisionGraphWeight{0.7, 80}));
}

TEST(SingleCharCombinationModel, ArcsOfOneTextAreOneState) {
  Labels labels;
  // a and b hold separately made labels, so their equality rests on the text and not on the label
  // pointer. Equal arcs must also hash alike to be found as one state.
  const ocr::SingleCharCombinationArc a{labels.blob(u"A")};
  const ocr::SingleCharCombinationArc b{labels.blob(u"A")};
  const ocr::SingleCharCombinationArc c{labels.blob(u"B")};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_FALSE(a == c);
  // The clone keeps the language; neither it nor the mode changes a weight.
  SingleCharCombinationModel model;
  model.language = common::KOREAN;
  model.set_mode(1);
  EXPECT_EQ(model.clone(false)->language, common::KOREAN);
  // The blob has no agreeing engine, so its weight stays at the base of 0.5 after the mode change.
  EXPECT_EQ(model.arc_weight(a).proba, 0.5);
}

}  // namespace
}  // namespace language_models_test
