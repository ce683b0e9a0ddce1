// Single-character results: probabilities, the fit, and the one-character tree.
#include "engine/single_char_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Puts the given word into the high 32 bits of a double and zeros into the low 32. An exponential
// that computes just the upper half of an IEEE 754 double yields this shape, so the tests can
// compare bit for bit with EXPECT_EQ instead of allowing a tolerance.
double from_upper_word(uint32_t upper) {
  const uint64_t bits = static_cast<uint64_t>(upper) << 32;
  double d;
  // memcpy moves the bit pattern across types; reading the integer through a double pointer would
  // break the aliasing rules.
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// The distances are picked so that the arithmetic can be followed by hand. Distance 0 gives x = 0,
// where the approximation yields about 0.971 and not 1; 1e12 drives x below the cut-off, where the
// result is exactly 0.
TEST(FeatureBasedSingleCharResult, ProbabilitiesFromTheFastExponential) {
  ocr::FeatureBasedSingleCharResult r(1);
  EXPECT_EQ(r.get_best_proba(), 0.0);
  EXPECT_EQ(r.get_first_blob(0), -1);
  r.candidates = {{u"a", 0.0, false}, {u"b", 2500.0, false}, {u"c", 1e12, true}};
  EXPECT_EQ(r.get_best_proba(), from_upper_word(1072632447));
  EXPECT_DOUBLE_EQ(r.get_best_proba(), 0.9710078239440918);
  // distance 2500: local 5, x = -0.05
  EXPECT_DOUBLE_EQ(r.get_alternative_local_proba(1), 5.0);
  // -0.05 * 1512775 + 1072632447 is 1072556808.25, which the cast to int32_t truncates to
  // 1072556808. Going through the signed type first keeps the conversion defined for negative
  // values too, since a negative double cast straight to uint32_t is undefined.
  EXPECT_EQ(r.get_alternative_global_proba(1),
            from_upper_word(static_cast<uint32_t>(static_cast<int32_t>(-0.05 * 1512775.0 + 1072632447.0))));
  EXPECT_EQ(r.get_alternative_global_proba(2), 0.0);  // x below -100
  EXPECT_EQ(r.get_blob_local_proba(1), r.get_alternative_global_proba(1));
  EXPECT_EQ(r.get_distance_to_model(1), 5.0);
  EXPECT_EQ(r.get_class_name(), "FeatureBasedSingleCharResult");

  // The constructor argument enters the exponent: with 2 a local value of 10 lands on the same x
  // as 5 does with 1.
  ocr::FeatureBasedSingleCharResult half(2);
  half.candidates = {{u"a", 1e4, false}};  // local 10, x = -0.05
  EXPECT_EQ(half.get_alternative_global_proba(0), r.get_alternative_global_proba(1));
}

// Page, zone, line and word are single nodes with index 0, and the blob identifier doubles as the
// index of the candidate. Calls go through the const base reference, so they use the interface a
// caller of a full result would use.
TEST(BasicSingleCharResult, WalksAsAOneCharacterTree) {
  ocr::BasicSingleCharResult r;
  r.candidates = {{u"\u4e2d", 3.0, false}, {u"\u4e2e", 4.0, true}, {u"\u4e2f", 5.0, false}};
  const ocr::OCRResult& tree = r;
  const int32_t page = tree.get_first_page();
  const int32_t zone = tree.get_first_text_zone(page);
  const int32_t line = tree.get_first_line(zone);
  const int32_t word = tree.get_first_word(line);
  const int32_t blob = tree.get_first_blob(word);
  EXPECT_EQ((std::vector<int32_t>{page, zone, line, word, blob}), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(tree.get_next_page(page), -1);
  EXPECT_EQ(tree.get_next_line(line), -1);
  EXPECT_EQ(tree.get_next_word(word), -1);
  EXPECT_EQ(tree.get_next_blob(blob), -1);
  std::vector<std::u16string> values;
  // Candidates are siblings reached by the alternate link, while get_next_blob ends at once
  // because there is one character. The value -1 ends the loop.
  for (int32_t b = blob; b >= 0; b = tree.get_next_alternate_blob(b)) values.push_back(tree.get_blob_value(b));
  EXPECT_EQ(values, (std::vector<std::u16string>{u"\u4e2d", u"\u4e2e", u"\u4e2f"}));
  EXPECT_TRUE(tree.is_blob_rotated(1));
  EXPECT_EQ(tree.get_distance_to_model(2), 5.0);
  EXPECT_EQ(tree.get_blob_point_size(0), 10);
  EXPECT_EQ(tree.get_blob_aux_size(0), 100);
  EXPECT_EQ(tree.get_text_direction(0), 2);
  EXPECT_EQ(tree.get_blob_box(0), Box{});
  EXPECT_EQ(tree.get_class_name(), "BasicSingleCharResult");
  // With candidates present this class refuses probabilities by throwing a C string, so a handler
  // for std::exception would not catch it. Once the candidates are cleared, get_best_proba returns
  // 0.0 instead of throwing.
  EXPECT_THROW(tree.get_blob_local_proba(0), const char*);
  EXPECT_THROW(tree.get_blob_global_proba(0), const char*);
  EXPECT_THROW(r.get_best_proba(), const char*);
  EXPECT_THROW(tree.get_global_coordinates_of_blob(0), const char*);
  // Starting from -1 shows that both outputs are really written.
  int32_t start = -1, span = -1;
  tree.get_cell_rows(0, start, span);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(span, 1);

  r.clear_alternatives();
  EXPECT_EQ(r.get_first_blob(0), -1);
  EXPECT_EQ(r.get_best_proba(), 0.0);
}

// The best alternative takes its probability from the first function; a later one takes that value
// times a decay factor. The third distance lies 1 above the best, and its expected factor is 0.5 *
// exp(-1.0).
TEST(FittedSingleBlobResult2, LogisticForTheBestDecayForTheOthers) {
  ocr::BasicSingleBlobResult source;
  ocr::SingleCharCandidate c;
  for (double d : {2.0, 2.0, 3.0}) {
    c.distance = d;
    source.alternatives().push_back(c);
  }
  const ocr::LogisticFunction best{1.0, -2.5};
  const ocr::LogisticFunction decay{0.5, -1.0};
  ocr::FittedSingleBlobResult2 fitted(&best, &decay);
  EXPECT_EQ(fitted.get_best_proba(), 0.0);
  fitted.set_fit_source(&source);
  const double p0 = ocr::logistic_of(best, 2.0);
  EXPECT_DOUBLE_EQ(fitted.get_alternative_global_proba(0), p0);
  EXPECT_DOUBLE_EQ(fitted.get_alternative_global_proba(1), p0);  // equal score: factor 1
  EXPECT_DOUBLE_EQ(fitted.get_alternative_global_proba(2), p0 * 0.5 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(fitted.get_best_proba(), p0);
  EXPECT_EQ(fitted.get_next_alternative(1), 2);
  EXPECT_EQ(fitted.get_alternative_local_proba(2), 3.0);

  // Coefficients 1.0 and 0.0 make the factor 1 * exp(0) = 1, so even the worse third alternative
  // keeps p0.
  const ocr::LogisticFunction flat{1.0, 0.0};
  ocr::FittedSingleBlobResult2 same(&best, &flat);
  same.set_fit_source(&source);
  EXPECT_DOUBLE_EQ(same.get_alternative_global_proba(2), p0);

  ocr::BasicSingleBlobResult empty;
  fitted.set_fit_source(&empty);
  EXPECT_EQ(fitted.get_best_proba(), 0.0);
  EXPECT_EQ(fitted.get_first_alternative(), -1);
}

// Without a source, get_best_proba answers 0.0 but walking the alternatives throws. After an empty
// source is set, the same walk returns -1.
TEST(FittedSingleBlobResult2, AskedBeforeAnyFitRefusesInsteadOfCrashing) {
  const ocr::LogisticFunction f{1.0, 0.0};
  ocr::FittedSingleBlobResult2 fitted(&f, &f);
  EXPECT_THROW(fitted.get_first_alternative(), const char*);
}

}  // namespace

namespace {

// Reading a value by a bad identifier throws, whereas asking for the next alternate returns -1, so
// a walk simply ends. The probability check needs this class because the basic one refuses that
// call for valid identifiers too.
TEST(BasicSingleCharResult, IdentifiersFromOutsideAreCheckedNotTrusted) {
  ocr::FeatureBasedSingleCharResult r(1);
  r.candidates = {{u"a", 1.0, false}};
  const ocr::OCRResult& tree = r;
  EXPECT_THROW(tree.get_blob_value(5), std::out_of_range);
  EXPECT_THROW(tree.is_blob_rotated(-3), std::out_of_range);
  EXPECT_THROW(tree.get_blob_local_proba(1), std::out_of_range);
  EXPECT_EQ(tree.get_next_alternate_blob(7), -1);
  EXPECT_EQ(tree.get_next_alternate_blob(-5), -1);
}

}  // namespace
