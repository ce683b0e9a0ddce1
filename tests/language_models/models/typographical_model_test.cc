// The typographical model on short lines set in a hand-made square font:
// the history of boxes, the pair probabilities and their memo, the bounds,
// the look-alike check, vertical text, the texts and the debug log.
#include "language_models/typographical/typographical_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_debug_log.h"
#include "language_models/model/language_model.h"
#include "segmentation/power/fast_pow.h"
#include "tests/language_models/font_metrics/test_fonts.h"
#include "tests/language_models/models/model_walk.h"
#include "foundation/text/utf8.h"
#include "tests/test_out_dir.h"

namespace language_models_test {
namespace {

using ocr::TypographicalModel;

// Characters side by side, 10 x 10 on a pitch of 12; b sits a little high.
const Box kA{10, 10, 0, 0};
const Box kB{22, 13, 12, 3};
const Box kC{34, 10, 24, 0};
// Closer than the font sets it: only an adjacent pair pays for that.
const Box kTight{19, 10, 9, 0};

std::shared_ptr<const ocr::AllFontMetrics> square_metrics() {
  ocr::FontDescription font = font_metrics_test::square_font(u"Square", u"abcxy\u30C4");
  // The small tsu is half the size of its large form.
  font.features.values.push_back(font_metrics_test::glyph(u'\u30C3', font_metrics_test::glyph_box(0, -5, 5, 0),
                                                          font_metrics_test::glyph_box(-3, 0, 2, 5), 12, 12));
  font_metrics_test::finish_tables(font);
  return std::make_shared<ocr::AllFontMetrics>(font_metrics_test::metrics_of({font}));
}

class TypographicalModelTest : public ::testing::Test {
 protected:
  std::shared_ptr<TypographicalModel> make_model(ocr::LogisticFunction fit = {1.0, 0.0}) {
    auto model = std::make_shared<TypographicalModel>();
    model->font_metrics = metrics_;
    model->fitFunction = fit;
    return model;
  }
  Walk run(const std::shared_ptr<TypographicalModel>& model,
           const std::vector<ocr::DecisionGraphLabelPointer>& line) {
    adapter_ = std::make_shared<ocr::LanguageModelImpl<TypographicalModel>>(model);
    return walk(*adapter_, line);
  }

  std::shared_ptr<const ocr::AllFontMetrics> metrics_ = square_metrics();
  Labels labels_;
  std::shared_ptr<ocr::LanguageModelImpl<TypographicalModel>> adapter_;
};

TEST_F(TypographicalModelTest, SpacesNewlinesAndTheFirstCharacter) {
  const Walk w = run(make_model(), {labels_.blob(u"a", kA, 101), labels_.newline(), labels_.blob(u"b", kB, 100),
                                    labels_.space()});
  // No history: neutral, half the pixels (two previous elements).
  EXPECT_EQ(w.weights[0].proba, 0.5);
  EXPECT_EQ(w.weights[0].nb_pixels, 50);
  EXPECT_EQ(w.weights[1].proba, 0.5);
  EXPECT_EQ(w.weights[1].nb_pixels, 0);
  // After the newline b has no previous box either.
  EXPECT_EQ(w.weights[2].proba, 0.5);
  EXPECT_EQ(w.weights[3].proba, 0.5);
  EXPECT_EQ(w.weights[3].nb_pixels, 0);
  EXPECT_EQ(w.final_weight.proba, 0.5);
  EXPECT_EQ(w.final_text, "typographical model end is always: 1");
  EXPECT_EQ(w.texts[0], "typographical model weight  (no previous box)  [a] proba= 5.000000000000000e-1 ( nb pixels=50)");
}

TEST_F(TypographicalModelTest, OneAndTwoPreviousBoxes) {
  auto model = make_model();
  const Walk w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB), labels_.blob(u"c", kC)});
  // Measured apart on a fresh model: (a, b) adjacent; (b, c) adjacent and
  // (a, c) with a gap. The full-width forms are not in the font.
  auto reference = make_model();
  const double ab = reference->pair_proba(u"a", false, kA, u"b", false, kB, false);
  const double bc = reference->pair_proba(u"b", false, kB, u"c", false, kC, false);
  const double ac = reference->pair_proba(u"a", false, kA, u"c", false, kC, true);
  ASSERT_LT(ab, 0.5);
  ASSERT_GT(ab, 0.0);
  EXPECT_DOUBLE_EQ(w.weights[1].proba, ab);
  EXPECT_EQ(w.weights[1].nb_pixels, 75);  // (100 + 100 + 100) / 2 / 2
  EXPECT_DOUBLE_EQ(w.weights[2].proba, common::fast_pow(bc * ac, 0.5));
  EXPECT_EQ(w.weights[2].nb_pixels, 100);
  EXPECT_NE(w.texts[2].find("[abc] proba= "), std::string::npos);
}

TEST_F(TypographicalModelTest, TheMemoTellsGapsAndDirectionsApart) {
  auto model = make_model();
  // The same boxes asked adjacent, apart and in a column are three
  // evaluations: none may answer for another.
  const double horizontal = model->pair_proba(u"a", false, kA, u"c", false, kTight, false);
  EXPECT_EQ(model->cache_size(), 1u);
  model->pair_proba(u"a", false, kA, u"c", false, kTight, true);
  EXPECT_EQ(model->cache_size(), 2u);
  model->set_mode(1);
  const double vertical = model->pair_proba(u"a", false, kA, u"c", false, kTight, true);
  EXPECT_EQ(model->cache_size(), 3u);
  EXPECT_NE(horizontal, vertical);
  // A repeated key is answered from the memo.
  EXPECT_EQ(model->pair_proba(u"a", false, kA, u"c", false, kTight, true),
            model->pair_proba(u"a", false, kA, u"c", false, kTight, true));
  EXPECT_EQ(model->cache_size(), 3u);
  model->reset();
  EXPECT_EQ(model->cache_size(), 0u);
}

TEST_F(TypographicalModelTest, ASpaceMarksThePreviousCharacterAsApart) {
  auto model = make_model();
  const Walk w = run(model, {labels_.blob(u"a", kA), labels_.space(), labels_.blob(u"c", kC)});
  auto reference = make_model();
  EXPECT_DOUBLE_EQ(w.weights[2].proba, reference->pair_proba(u"a", false, kA, u"c", false, kC, true));
}

TEST_F(TypographicalModelTest, WithoutHistoryEveryArcIsNeutral) {
  auto model = make_model();
  model->set_max_nb_prev_elems(0);
  const Walk w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  for (const auto& weight : w.weights) {
    EXPECT_EQ(weight.proba, 0.5);
    EXPECT_EQ(weight.nb_pixels, 0);
  }
}

TEST_F(TypographicalModelTest, BoundsAndTheDontTouchThreshold) {
  // A fit that gives more than 0.5: replaced by 0.5, then bounded.
  auto model = make_model({-1.0, 0.0});
  Walk w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  EXPECT_EQ(w.weights[1].proba, 0.5);
  model = make_model({-1.0, 0.0});
  model->max_proba = 0.3;
  w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  EXPECT_EQ(w.weights[1].proba, 0.3);
  // A fit that gives almost nothing: held at min_proba.
  model = make_model({1000.0, 0.0});
  w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  EXPECT_EQ(w.weights[1].proba, 0.00001);
}

TEST_F(TypographicalModelTest, ALookAlikeThatFitsBetterCosts) {
  // A small box after a: the small tsu fits it better than the large one.
  const Box small{19, 10, 14, 5};
  auto model = make_model({0.01, 0.0});
  const Walk w = run(model, {labels_.blob(u"a", kA), labels_.blob(u"\u30C4", small)});
  auto reference = make_model({0.01, 0.0});
  const double plain = reference->pair_proba(u"a", false, kA, u"\u30C4", false, small, false);
  ASSERT_GT(plain, 0.3);
  ASSERT_GT(reference->robust_pair_proba(u"a", false, kA, u"\u30C3", false, small, false),
            reference->robust_pair_proba(u"a", false, kA, u"\u30C4", false, small, false));
  EXPECT_DOUBLE_EQ(w.weights[1].proba, plain - 0.1);
}

TEST_F(TypographicalModelTest, VerticalText) {
  // A Latin word set sideways is not measured.
  auto model = make_model();
  const auto c = labels_.blob(u"c", kA);
  const auto word = labels_.blob(u"xy", kB);
  Walk w = run(model, {c, word});
  EXPECT_LT(w.weights[1].proba, 0.5);
  model = make_model();
  model->set_mode(1);
  w = run(model, {c, word});
  EXPECT_EQ(w.weights[1].proba, 0.5);
  // A side-to-side half-width character before one that is not: no factor,
  // but its pixels count.
  ocr::BasicBlob half;
  half.value = u"a";
  half.coordinates = kA;
  half.nb_pixels = 100;
  half.is_side_to_side_half_width = true;
  model = make_model();
  model->set_mode(1);
  w = run(model, {labels_.blob(half), labels_.blob(u"b", kB)});
  EXPECT_EQ(w.weights[1].proba, 0.5);
  EXPECT_EQ(w.weights[1].nb_pixels, 75);
}

TEST_F(TypographicalModelTest, NodesCompareTheBoxesInUseOnly) {
  ocr::TypographicalNode a, b;
  a.nb_boxes = b.nb_boxes = 1;
  a.boxes[0].text = b.boxes[0].text = u"a";
  a.boxes[1].text = u"x";
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  b.boxes[0].followed_by_space = true;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(ocr::TypographicalNode().hash(), 0u);
}

TEST_F(TypographicalModelTest, CloneKeepsSettingsAndSharesTheMetrics) {
  auto model = make_model();
  model->set_mode(1);
  model->set_max_nb_prev_elems(1);
  model->debug_log_file_name = "t.log";
  model->pair_proba(u"a", false, kA, u"b", false, kB, false);
  const auto copy = model->clone(false);
  EXPECT_EQ(copy->font_metrics, model->font_metrics);
  EXPECT_EQ(copy->mode(), 1u);
  EXPECT_EQ(copy->max_nb_prev_elems, 1);
  EXPECT_EQ(copy->fitFunction, model->fitFunction);
  EXPECT_EQ(copy->debug_log_file_name, "t.log");
  EXPECT_EQ(copy->cache_size(), 0u);
}

TEST_F(TypographicalModelTest, TheDebugLogNeedsTheSwitchAndADirectory) {
  const auto dir = test_support::test_out_dir("language_models_models_test");
  std::filesystem::remove_all(dir / "log");
  auto model = make_model();
  model->set_debug(true);
  run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  EXPECT_EQ(model->debug_log(), nullptr);  // no directory: nothing written

  model->set_debug_directory(common::decode_utf8((dir / "log").string()));
  std::filesystem::create_directories(dir / "log");
  run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)});
  ASSERT_NE(model->debug_log(), nullptr);
  model->set_debug_directory(u"elsewhere");
  EXPECT_EQ(model->debug_log(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "log" / "typographical_model.log"));
}

TEST_F(TypographicalModelTest, WithoutMetricsAMeasureIsRefused) {
  auto model = make_model();
  model->font_metrics = nullptr;
  EXPECT_THROW(run(model, {labels_.blob(u"a", kA), labels_.blob(u"b", kB)}), std::string);
}

}  // namespace
}  // namespace language_models_test
