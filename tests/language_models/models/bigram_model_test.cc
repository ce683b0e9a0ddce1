// The bigram model along label sequences: the fitted pair weights and their
// bounds, transparent spaces, newlines, multi-character labels, the arc
// texts and the record's version rule.
#include "language_models/bigram_model/bigram_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "decision/weights/decision_weight.h"
#include "language_models/model/language_model.h"
#include "tests/language_models/models/model_walk.h"

namespace language_models_test {
namespace {

using ocr::BigramModel;

// Pairs from a map; every pair with a space is 0.5, the rest 0. The mode
// asked for is recorded.
class PairTable : public common::BigramsInterface {
 public:
  explicit PairTable(std::map<std::pair<char16_t, char16_t>, float> pairs) : pairs_(std::move(pairs)) {}
  float bigram_probability(char16_t previous, char16_t current, int mode) const override {
    last_mode = mode;
    const auto found = pairs_.find({previous, current});
    if (found != pairs_.end()) return found->second;
    return previous == u' ' || current == u' ' ? 0.5f : 0.0f;
  }
  float monogram_probability(char16_t c) const override { return 0.0f; }
  MonogramIterator monograms_begin() const override { return empty_.cbegin(); }
  MonogramIterator monograms_end() const override { return empty_.cend(); }
  void get_monograms(common::MonogramList& out) const override {}

  mutable int last_mode = -1;

 private:
  std::map<std::pair<char16_t, char16_t>, float> pairs_;
  std::vector<common::MonogramRecord> empty_;
};

// fit(p) * 0.5 with the default fit, held to [0.2, 0.5].
double fitted(double p) {
  const double x = 0.5 / (std::exp(-90.0 * p + 0.4) + 1.0);
  return std::max(0.2, std::min(0.5, x));
}

double f(float p) { return static_cast<double>(p); }

class BigramModelTest : public ::testing::Test {
 protected:
  BigramModelTest() {
    table_ = std::make_shared<PairTable>(std::map<std::pair<char16_t, char16_t>, float>{
        {{u'a', u'b'}, 0.05f}, {{u'b', u'c'}, 0.01f}, {{u'a', u'c'}, 0.02f}, {{u'c', u'd'}, -1.0f}});
  }
  Walk run(const std::u16string& text, bool skip = true) {
    auto model = std::make_shared<BigramModel>();
    model->bigram_table = table_;
    model->skip_spaces_bigrams = skip;
    adapter_ = std::make_shared<ocr::LanguageModelImpl<BigramModel>>(model);
    adapter_->set_mode(2);
    return walk(*adapter_, labels_.of_text(text));
  }

  std::shared_ptr<PairTable> table_;
  Labels labels_;
  std::shared_ptr<ocr::LanguageModelImpl<BigramModel>> adapter_;
};

TEST_F(BigramModelTest, SequencesAsTable) {
  struct Case {
    std::u16string text;
    bool skip;
    std::vector<double> probas;
  };
  const std::vector<Case> cases = {
      // The first character of a text is neutral; a known pair is fitted,
      // an unknown one (0) weighs about 0.2.
      {u"ab", true, {0.5, fitted(f(0.05f))}},
      {u"ba", true, {0.5, fitted(0.0)}},
      // A space is transparent: 'c' after "a " pairs with 'a'.
      {u"a c", true, {0.5, 0.5, fitted(f(0.02f))}},
      // Not transparent: the space weighs fit(0.5) * 0.5, bounded to 0.5,
      // and 'c' pairs with the space.
      {u"a c", false, {0.5, 0.5, fitted(0.5)}},
      // A newline is neutral and starts a new text.
      {u"a\nb", true, {0.5, 0.5, 0.5}},
      // A negative pair value excludes the path.
      {u"cd", true, {0.5, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("case ") + std::to_string(&c - cases.data()));
    const Walk w = run(c.text, c.skip);
    const std::vector<double> got = probas(w);
    ASSERT_EQ(got.size(), c.probas.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.probas[i], 1e-12) << "arc " << i;
    EXPECT_EQ(w.final_weight.proba, 1.0);
    EXPECT_EQ(w.final_weight.nb_pixels, 0);
  }
  EXPECT_EQ(table_->last_mode, 2);
}

TEST_F(BigramModelTest, MultiCharacterLabels) {
  // "bc" first: the word score, fit(0.01) * 0.5, not bounded below.
  const double word = 0.5 / (std::exp(-90.0 * f(0.01f) + 0.4) + 1.0);
  auto model = std::make_shared<BigramModel>();
  model->bigram_table = table_;
  ocr::LanguageModelImpl<BigramModel> adapter(model);
  Walk w = walk(adapter, {labels_.blob(u"bc")});
  EXPECT_NEAR(w.weights[0].proba, word, 1e-12);
  // "bc" after 'a': the pair (a, b) fitted, averaged with the word score
  // when above it.
  w = walk(adapter, {labels_.blob(u"a"), labels_.blob(u"bc")});
  EXPECT_NEAR(w.weights[1].proba, (fitted(f(0.05f)) + word) * 0.5, 1e-12);
  // A word with a negative inner pair excludes the path.
  w = walk(adapter, {labels_.blob(u"a"), labels_.blob(u"cd")});
  EXPECT_EQ(w.weights[1].proba, 0.0);
  w = walk(adapter, {labels_.blob(u"cd")});
  EXPECT_LT(w.weights[0].proba, 0.0);
}

TEST_F(BigramModelTest, SpacesKeepTheNodeWhenSkipped) {
  BigramModel model;
  model.bigram_table = table_;
  const ocr::BigramNode after_a{u'a', 0.25};
  const ocr::BigramArc space{labels_.space(), after_a.character, after_a.weight};
  EXPECT_EQ(model.target_node(space), after_a);
  model.skip_spaces_bigrams = false;
  EXPECT_EQ(model.target_node(space), (ocr::BigramNode{u' ', 0.5}));
  const ocr::BigramArc newline{labels_.newline(), u'a', 0.25};
  EXPECT_EQ(model.target_node(newline), (ocr::BigramNode{0, 0.0}));
}

TEST_F(BigramModelTest, ArcTexts) {
  BigramModel model;
  model.bigram_table = table_;
  const auto expected = [](const std::string& shown, double raw, double weight) {
    std::ostringstream out;
    out << "bigram model weight [" << shown << "] = ";
    ocr::write_probability(out, raw);
    out << "\n (renormalized to ";
    ocr::write_probability(out, weight);
    out << ")";
    return out.str();
  };
  EXPECT_EQ(model.arc_text({labels_.blob(u"b"), u'a', 1.0}), expected("ab", f(0.05f), fitted(f(0.05f))));
  EXPECT_EQ(model.arc_text({labels_.space(), u'a', 1.0}), "bigram model weight [0] = 0.5");
  // A newline's value is "\n", so its text is computed.
  EXPECT_EQ(model.arc_text({labels_.newline(), u'a', 1.0}), expected("a\n", 0.0, 0.5));
  ocr::BasicBlob empty;
  EXPECT_EQ(model.arc_text({labels_.blob(empty), u'a', 1.0}), "bigram model weight [0] = 0.5");
}

TEST_F(BigramModelTest, RecordsHashByValue) {
  const ocr::BigramNode a{u'x', 0.0};
  const ocr::BigramNode b{u'x', -0.0};
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  const auto label = labels_.blob(u"b");
  EXPECT_EQ((ocr::BigramArc{label, u'a', 0.5}).hash(), (ocr::BigramArc{label, u'a', 0.5}).hash());
  EXPECT_FALSE((ocr::BigramArc{label, u'a', 0.5}) == (ocr::BigramArc{labels_.blob(u"b"), u'a', 0.5}));
}

TEST_F(BigramModelTest, CloneSharesTheTableAndSettings) {
  BigramModel model;
  model.bigram_table = table_;
  model.bigram_file_name = "tables/b.bin";
  model.fit_proba_ = {-10.0, 1.0};
  model.max_proba = 0.7;
  model.min_proba = 0.1;
  model.skip_spaces_bigrams = false;
  const auto copy = model.clone(true);
  EXPECT_EQ(copy->bigram_table, model.bigram_table);
  EXPECT_EQ(copy->bigram_file_name, model.bigram_file_name);
  EXPECT_EQ(copy->fit_proba_, model.fit_proba_);
  EXPECT_EQ(copy->max_proba, 0.7);
  EXPECT_EQ(copy->min_proba, 0.1);
  EXPECT_FALSE(copy->skip_spaces_bigrams);
}

TEST_F(BigramModelTest, WithoutATableAWeightIsRefusedNotGuessed) {
  BigramModel model;
  EXPECT_THROW(model.arc_weight({labels_.blob(u"b"), u'a', 1.0}), std::string);
}

}  // namespace
}  // namespace language_models_test
