// The renormalising engine's probabilities on a hand-made result: the fitted
// functions, the cap for texts of several units, the box rule, and the
// sub-recognizer that can only raise a candidate.
#include "adapters/kov/kov_renormalized_engine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/result/result_appender.h"
#include "foundation/image/basic_image.h"

namespace {

using ocr::BasicOCRResult;

// One candidate text for a blob. The default box is the one the whole test page uses, so a reading
// counts as an alternate of the same shape unless a test gives it another box.
struct Reading {
  std::u16string value;
  double distance;
  Box box{10, 10, 0, 0};
};

// One blob with its alternates, in order; answers the blob.
int32_t one_blob(BasicOCRResult& result, const std::vector<Reading>& readings) {
  ocr::ResultAppender add(result);
  const int32_t zone = add.add_zone(ocr::BasicZone(-1, -1, -1, Box{10, 10, 0, 0}, 2, 0), -1);
  const int32_t line = add.add_line(ocr::BasicLine(-1, -1, 1.0, Box{10, 10, 0, 0}, false, false, nullptr), zone, -1);
  const int32_t word = add.add_word(ocr::BasicWord(-1, -1, -1, 1.0, 1.0, Box{10, 10, 0, 0}, false), line, -1);
  // The first reading becomes the blob itself and the later ones are chained to it as alternates.
  // An empty list would add no blob and answer -1.
  int32_t head = -1;
  for (const Reading& r : readings) {
    ocr::BasicBlob blob;
    blob.value = r.value;
    blob.distance_to_model = r.distance;
    blob.coordinates = r.box;
    // A starting value that the fitted functions do not produce in these tests, so a probability
    // still at 0.5 afterwards shows that the engine left the alternate alone.
    blob.local_proba = blob.global_proba = 0.5;
    if (head < 0) {
      head = add.add_blob(blob, word, -1);
    } else {
      add.add_blob_alternate(blob, head);
    }
  }
  return head;
}

// Collects the local probabilities along the alternate chain, the blob's own first, so index n
// matches the nth reading given to `one_blob`.
std::vector<double> probas(const BasicOCRResult& result, int32_t blob) {
  std::vector<double> out;
  for (int32_t a = blob; a >= 0; a = result.get_next_alternate_blob(a)) out.push_back(result.get_blob_local_proba(a));
  return out;
}

// Scores the characters it is asked about from a fixed table.
class TableRecognizer : public ocr::SingleCharRecognizer {
 public:
  // Notes the width of the image and the characters asked for, then answers with the fixed table
  // whatever the image shows. The result is a pointer to a member, so it is valid only while this
  // recognizer lives.
  const ocr::SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor*, ocr::MetaData*,
                                         bool, const std::vector<int>* to_try, unsigned char*) override {
    widths.push_back(image.get_width());
    asked = to_try != nullptr ? *to_try : std::vector<int>{};
    return &answer;
  }
  // The clone is a separate object that starts with copies of the answer and of the calls noted so
  // far.
  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool) override {
    return std::make_shared<TableRecognizer>(*this);
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override { return nullptr; }
  int get_nb_languages() const override { return 1; }
  int32_t get_nth_language(int) const override { return 1; }
  void set_option_value(uint32_t) override {}

  ocr::BasicSingleBlobResult answer;
  std::vector<int> asked;
  std::vector<int32_t> widths;
};

TEST(KovRenormalizedEngine, FittedProbabilitiesOfTheAlternatives) {
  ocr::RenormalizedOCREngineFromKOV engine;
  // The fitted function is 1 / (exp(a * distance + b) + 1). With a = 0 the distance drops out, and
  // exp(b) = 1 / 0.95 - 1 gives 0.95.
  engine.has_solution = {0.0, std::log(1.0 / 0.95 - 1.0)};  // P = 0.95 at any distance
  engine.is_best_solution = {0.5, -0.1};
  BasicOCRResult result;
  // The best distance is 10. "b" ties with it, "cd" has two units, "e" lies 10 behind, and "f" has
  // a box of its own.
  const int32_t blob = one_blob(result, {{u"a", 10}, {u"b", 10}, {u"cd", 10}, {u"e", 20}, {u"f", 10, Box{5, 5, 0, 0}}});
  engine.renormalize_kov_probabilities(result, blob);
  const auto p = probas(result, blob);
  ASSERT_EQ(p.size(), 5u);
  EXPECT_NEAR(p[0], 0.95, 1e-12);
  EXPECT_NEAR(p[1], 0.95, 1e-12);  // the same distance: P whatever is_best_solution holds
  EXPECT_NEAR(p[2], 0.8, 1e-12);   // two units: capped
  // Behind the best, the probability is multiplied by 0.5 * exp(-0.1 * 10), about 0.184, which
  // brings 0.95 down to about 0.175.
  EXPECT_NEAR(p[3], 0.95 * 0.5 * std::exp(-1.0), 1e-12);
  EXPECT_EQ(p[4], 0.5);  // another box: left alone
}

// The distance 40 is divided by the number of units, at least 1 and at most 4. The empty text
// keeps 40 and gets about 0.12, "ab" uses 20 and gets 0.5, and "abcdef" uses 10, not 40 / 6, and
// gets about 0.73.
TEST(KovRenormalizedEngine, TheDistanceIsDividedByTheLengthUpToFour) {
  ocr::RenormalizedOCREngineFromKOV engine;
  engine.has_solution = {0.1, -2.0};
  for (const auto& [value, divisor] : std::vector<std::pair<std::u16string, double>>{
           {u"", 1.0}, {u"ab", 2.0}, {u"abcdef", 4.0}}) {
    BasicOCRResult result;
    const int32_t blob = one_blob(result, {{value, 40}});
    engine.renormalize_kov_probabilities(result, blob);
    double expected = 1.0 / (std::exp(0.1 * 40 / divisor - 2.0) + 1.0);
    // Mirrors the cap for texts of two or more units. Neither long text here reaches 0.8, so the
    // cap itself is exercised by the test above.
    if (value.size() > 1) expected = std::min(expected, 0.8);
    EXPECT_NEAR(result.get_blob_local_proba(blob), expected, 1e-12) << divisor;
  }
}

TEST(KovRenormalizedEngine, TheSubRecognizerOnlyRaisesDoubtfulCandidates) {
  auto sub = std::make_shared<TableRecognizer>();
  // The sub-recognizer rates "b" above the fitted 0.6 and "a" below it, so one run covers both the
  // raised and the kept candidate.
  sub->answer.alternatives().push_back({0.9, 0.0, u"b", {}, 0, false});
  sub->answer.alternatives().push_back({0.1, 0.0, u"a", {}, 0, false});
  ocr::RenormalizedOCREngineFromKOV engine;
  engine.subSingleCharRecongizer = sub;
  engine.has_solution = {0.0, std::log(1.0 / 0.6 - 1.0)};  // P = 0.6
  common::BasicImage image(10, 10, 2, 300, 300);
  // The readings start near 0.6. A limit of 0.59 lies below that and the sub-recognizer is not
  // called; a limit of 0.6 lets it be asked.
  for (const double limit : {0.59, 0.6}) {
    SCOPED_TRACE(limit);
    engine.max_renormalized_proba = limit;
    // The same recognizer serves both rounds, so the noted calls are cleared to make the count
    // belong to one round.
    sub->widths.clear();
    BasicOCRResult result;
    const int32_t blob = one_blob(result, {{u"a", 0}, {u"b", 0}, {u"cd", 0}, {u"e", 0, Box{5, 5, 0, 0}}});
    engine.renormalize_blob(image, result, blob, nullptr);
    const auto p = probas(result, blob);
    if (limit < 0.6) {
      EXPECT_TRUE(sub->widths.empty());
      EXPECT_NEAR(p[1], 0.6, 1e-12);
      continue;
    }
    // One call covers the whole blob, with its candidates passed together as a list.
    ASSERT_EQ(sub->widths.size(), 1u);
    EXPECT_EQ(sub->widths[0], 10);  // the whole image, as the box covers it
    // "cd" is not asked about because it has two units, and "e" because its box differs from the
    // blob's.
    EXPECT_EQ(sub->asked, (std::vector<int>{u'a', u'b'}));
    EXPECT_NEAR(p[0], 0.6, 1e-12);  // scored lower: kept
    EXPECT_NEAR(p[1], 0.9, 1e-12);  // scored higher: raised
    EXPECT_NEAR(p[2], 0.6, 1e-12);
  }
}

// The engine is set up with values that differ from what is expected of the manager or the copy,
// so each check shows whether a setting is carried over or not.
TEST(KovRenormalizedEngine, ManagerLoadsNoAsianModuleAndClonesOwnTheirSubRecognizer) {
  ocr::RenormalizedOCREngineFromKOV engine;
  engine.load_asian_engine = true;
  engine.subSingleCharRecongizer = std::make_shared<TableRecognizer>();
  engine.max_renormalized_proba = 0.3;
  engine.skip_sub_recognizer_init = true;
  // The cast gives null for a manager of another type, so the assertion after it also guards the
  // calls that follow.
  const auto manager = std::dynamic_pointer_cast<ocr::RenormalizedKOVRessourceManager>(engine.create_ressources_manager());
  ASSERT_NE(manager, nullptr);
  EXPECT_FALSE(manager->load_asian_engine);
  EXPECT_EQ(manager->get_class_name(), "RenormalizedKOVRessourceManager");
  const auto copy = std::dynamic_pointer_cast<ocr::RenormalizedOCREngineFromKOV>(engine.clone(false));
  ASSERT_NE(copy, nullptr);
  // A recognizer keeps state between calls, here its answer and its notes, so a clone that shared
  // the pointer would mix its work with the original's.
  EXPECT_NE(copy->subSingleCharRecongizer, engine.subSingleCharRecongizer);
  EXPECT_NE(copy->subSingleCharRecongizer, nullptr);
  // The skip flag was true on the engine and is not handed on, whereas the probability limit of
  // 0.3 is.
  EXPECT_FALSE(copy->skip_sub_recognizer_init);
  EXPECT_EQ(copy->max_renormalized_proba, 0.3);
  EXPECT_EQ(copy->get_class_name(), "RenormalizedOCREngineFromKOV");
}

}  // namespace
