// The fitted segmentor: recalibrated probabilities, forwarding, results
// replaced per segmentation, and the refusal to work without a sub-segmentor.
#include "segmentation/fitted/fitted_segmentor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/segmentation/hand_built_text.h"

namespace {

using ocr_asian::recalibrated_probability;
using segmentation_test::HandBuiltText;

// A sub-segmentor that hands out a hand-built text and records what it was
// told.
class FakeSegmentor : public ocr_asian::TextSegmentor {
 public:
  // The copy is a fresh fake with its own text and an empty call list. It only remembers the flag,
  // which lets a test see what was passed down.
  std::shared_ptr<TextSegmentor> clone(bool clone) const override {
    auto copy = std::make_shared<FakeSegmentor>();
    copy->cloned_with = clone;
    return copy;
  }
  void set_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                      common::RessourcesManager& manager) override {
    // Only the number of directories is recorded, not their names.
    calls.push_back("set_ressources " + std::to_string(last - first));
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    calls.push_back("create_ressources_manager");
    // Hands out the same manager on every call, so a test can tell by its address that it was
    // passed through unchanged.
    return manager;
  }
  // The call is recorded before a failure is thrown. The result is the fake's own text, the same
  // object each time, which stays valid only as long as the fake lives.
  ocr_asian::SegmentedText* segment(const common::Image* grey, const common::Image& page, common::LanguageTag language,
                                    common::ProgressMonitor*, ocr::MetaData*) override {
    calls.push_back("segment " + std::to_string(language));
    if (fail) throw std::string("sub failed");
    return &text.text;
  }
  std::string get_class_name() const override { return "FakeSegmentor"; }
  void set_debug_directory(const std::filesystem::path& directory) override {
    calls.push_back("set_debug_directory " + directory.string());
  }
  void set_text_direction(uint32_t direction) override {
    calls.push_back("set_text_direction " + std::to_string(direction));
  }
  void set_despeckle(uint32_t a, uint32_t b) override {
    calls.push_back("set_despeckle " + std::to_string(a) + " " + std::to_string(b));
  }
  void set_lines_removal(bool h, bool v) override {
    // to_string turns the flags into 1 and 0, which is how the expected call list spells them.
    calls.push_back("set_lines_removal " + std::to_string(h) + " " + std::to_string(v));
  }

  HandBuiltText text;
  // Calls in the order they arrived, so comparing the whole list checks order and arguments
  // together.
  std::vector<std::string> calls;
  std::shared_ptr<common::RessourcesManager> manager = std::make_shared<common::RessourcesManager>();
  bool cloned_with = false;
  // Set by a test to make the next segment() throw.
  bool fail = false;
};

// The expected x values fit (p - 0.5) / (p * (1 - p)) with p held between 0.0001 and 0.9999. For p
// = 0.75 that is 0.25 / 0.1875 = 4/3. Without the limits, p = 0 and p = 1 would divide by zero;
// 2.0 gives the same result as 1.0.
TEST(Recalibration, ClampsAndMapsOntoTheLogistic) {
  // With a = 1e-4 and b = 0 the result shows x: 1 / (exp(x / 10000) + 1).
  const ocr::LogisticFunction f{1e-4, 0.0};
  // The small factor keeps the exponent within about -0.5 to 0.5. A larger one would flatten the
  // logistic at both ends and hide an error in x.
  auto expected = [](double x) { return 1.0 / (std::exp(x * 1e-4) + 1.0); };
  EXPECT_DOUBLE_EQ(recalibrated_probability(f, 1.0), expected(4999.49994999555));
  EXPECT_DOUBLE_EQ(recalibrated_probability(f, 2.0), expected(4999.49994999555));
  EXPECT_DOUBLE_EQ(recalibrated_probability(f, 0.0), expected(-4999.499949994999));
  EXPECT_DOUBLE_EQ(recalibrated_probability(f, 0.75), expected(4.0 / 3.0));
  const ocr::LogisticFunction shifted{3.0, 0.7};
  // p = 0.5 gives x = 0, so the slope 3.0 drops out and only the offset 0.7 is left.
  EXPECT_EQ(recalibrated_probability(shifted, 0.5), 1.0 / (std::exp(0.7) + 1.0));
  // NaN has to survive the limits and must not turn into one of the bounds.
  EXPECT_TRUE(std::isnan(recalibrated_probability(f, std::numeric_limits<double>::quiet_NaN())));
  // A default function has no slope and no offset, so every p ends at 1 / (1 + 1) = 0.5.
  for (double p : {0.0, 0.3, 0.9, 1.0}) EXPECT_EQ(recalibrated_probability(ocr::LogisticFunction{}, p), 0.5);
}

TEST(FittedSegmentor, SegmentRecalibratesBlobsAndWordsAndForwardsTheRest) {
  auto sub = std::make_shared<FakeSegmentor>();
  // The word function is the first constructor argument. The two differ, so a swap would show.
  // With x = 4/3 the blob's 0.75 becomes 1 / (exp(-4/3 + 0.25) + 1), about 0.747, and the word's
  // 0.8 becomes about 0.963.
  const ocr::LogisticFunction word_fit{-2.0, 0.5}, blob_fit{-1.0, 0.25};
  ocr::FittedSegmentor fitted(sub, word_fit, blob_fit);
  const common::BasicImage page(4, 4, 1, 300, 300);
  ocr_asian::SegmentedText* text = fitted.segment(nullptr, page, common::KOREAN, nullptr, nullptr);
  ASSERT_NE(text, nullptr);
  // The ids come from the fake itself, since the fitted segmentor works on the sub-segmentor it
  // was given and not on a clone.
  const HandBuiltText& h = sub->text;
  EXPECT_EQ(text->get_blob_proba(h.pair01), recalibrated_probability(blob_fit, 0.75));
  EXPECT_EQ(text->get_word_proba(h.word0), recalibrated_probability(word_fit, 0.8));
  // Every other answer is the inner text's.
  const ocr_asian::SegmentedText& inner = h.text;
  EXPECT_EQ(text->get_first_line(), inner.get_first_line());
  EXPECT_EQ(text->get_next_line(h.line0), h.line1);
  EXPECT_EQ(text->get_first_word(h.line0), h.word0);
  EXPECT_EQ(text->get_next_word(h.word0), h.word1);
  EXPECT_EQ(text->get_word_link(h.word0), h.word0_split);
  EXPECT_EQ(text->get_first_blob(h.word0), h.single0);
  EXPECT_EQ(text->get_blob_link(h.single0), h.pair01);
  EXPECT_EQ(text->get_next_blob(h.single0), h.single1);
  EXPECT_EQ(text->get_nb_blobs(), 5);
  EXPECT_EQ(text->get_nb_atoms_of_blob(h.pair01), 2);
  EXPECT_EQ(text->get_atom_of_blob(h.pair01, 1), h.a1);
  EXPECT_EQ(text->get_atom_nb_pixels(h.a2), 13u);
  EXPECT_EQ(text->get_blob_nb_pixels(h.pair01), 23u);
  EXPECT_TRUE(text->get_line_keep_mark(h.line0));
  // Comparing addresses shows that the inner text's own image is handed out and not a copy. The
  // box checks below do the same.
  EXPECT_EQ(&text->get_atom_image(h.a0), &inner.get_atom_image(h.a0));
  EXPECT_EQ(text->get_word_image(h.word0), h.word0_image.get());
  EXPECT_EQ(text->get_blob_image(h.pair01), h.pair_image.get());
  EXPECT_EQ(text->get_binarized_image(), &h.page);
  EXPECT_EQ(text->get_grey_image(), &h.grey);
  EXPECT_EQ(&text->get_line_image_box(h.line0), &inner.get_line_image_box(h.line0));
  EXPECT_EQ(&text->get_line_box(h.line1), &inner.get_line_box(h.line1));
  EXPECT_EQ(text->get_line_image(h.line0), h.line0_image);
  EXPECT_EQ(&text->get_atom_box(h.a3), &inner.get_atom_box(h.a3));
  EXPECT_EQ(&text->get_word_box(h.word1), &inner.get_word_box(h.word1));
  EXPECT_EQ(&text->get_blob_box(h.single2), &inner.get_blob_box(h.single2));
  EXPECT_EQ(text->get_text_direction(), ocr_asian::kHorizontalText);
  // Clearing reaches through to the inner text, whose five blobs drop to none. It has to come
  // last, because the ids used above name nothing afterwards.
  text->clear_all_blobs_words_and_lines();
  EXPECT_EQ(inner.get_nb_blobs(), 0);
}

TEST(FittedSegmentor, EachSegmentationReplacesTheResultAndAFailureKeepsIt) {
  auto sub = std::make_shared<FakeSegmentor>();
  ocr::FittedSegmentor fitted(sub, {}, {});
  const common::BasicImage page(4, 4, 1, 300, 300);
  // Not read again once the second call has replaced the result; the cast to void at the end only
  // keeps the compiler quiet about it.
  ocr_asian::SegmentedText* first = fitted.segment(nullptr, page, common::KOREAN, nullptr, nullptr);
  ocr_asian::SegmentedText* second = fitted.segment(nullptr, page, common::KOREAN, nullptr, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(second->get_nb_blobs(), 5);
  sub->fail = true;
  // The sub-segmentor's exception passes through unchanged. The old result may be given up only
  // after the sub-segmentor has returned, or second would dangle here.
  EXPECT_THROW(fitted.segment(nullptr, page, common::KOREAN, nullptr, nullptr), std::string);
  // The last good result is still there to read.
  EXPECT_EQ(second->get_word_proba(sub->text.word0), 0.5);
  (void)first;
}

TEST(FittedSegmentor, SettingsAndResourcesGoToTheSubSegmentor) {
  auto sub = std::make_shared<FakeSegmentor>();
  ocr::FittedSegmentor fitted(sub, {}, {});
  // Two entries, which the fake reports as "set_ressources 2".
  const ocr::SearchDirectories dirs{u"a", u"b"};
  auto manager = fitted.create_ressources_manager();
  EXPECT_EQ(manager, sub->manager);
  fitted.set_ressources(dirs.begin(), dirs.end(), *manager);
  fitted.set_debug_directory("dbg");
  fitted.set_text_direction(1);
  fitted.set_despeckle(3, 4);
  fitted.set_lines_removal(true, false);
  EXPECT_EQ(sub->calls, (std::vector<std::string>{"create_ressources_manager", "set_ressources 2",
                                                  "set_debug_directory dbg", "set_text_direction 1",
                                                  "set_despeckle 3 4", "set_lines_removal 1 0"}));
}

TEST(FittedSegmentor, CloneHasItsOwnFunctionsAndAClonedSubSegmentor) {
  auto sub = std::make_shared<FakeSegmentor>();
  ocr::FittedSegmentor fitted(sub, {1, 2}, {3, 4});
  // clone() returns the base type, so the cast also checks that the copy is a fitted segmentor.
  auto copy = std::dynamic_pointer_cast<ocr::FittedSegmentor>(fitted.clone(true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->get_class_name(), "FittedSegmentor");
  EXPECT_EQ(copy->word_fit_function(), (ocr::LogisticFunction{1, 2}));
  EXPECT_EQ(copy->blob_fit_function(), (ocr::LogisticFunction{3, 4}));
  // Changing the copy must leave the original at 1, so the functions are held by value and not
  // shared.
  copy->word_fit_function().a = 9;
  EXPECT_EQ(fitted.word_fit_function().a, 1);
  auto copied_sub = std::dynamic_pointer_cast<FakeSegmentor>(copy->sub_segmentor());
  ASSERT_NE(copied_sub, nullptr);
  EXPECT_NE(copied_sub, sub);
  // The flag given to the outer clone() is handed down to the sub-segmentor's clone().
  EXPECT_TRUE(copied_sub->cloned_with);
}

TEST(FittedSegmentor, WithoutSubSegmentorEveryUseThrows) {
  // Default construction leaves the sub-segmentor null. Each forwarding call has to check for that
  // before using the pointer; cloning is the one operation below that succeeds.
  ocr::FittedSegmentor fitted;
  const common::BasicImage page(4, 4, 1, 300, 300);
  const ocr::SearchDirectories dirs;
  common::RessourcesManager manager;
  EXPECT_THROW(fitted.segment(nullptr, page, common::KOREAN, nullptr, nullptr), std::string);
  EXPECT_THROW(fitted.create_ressources_manager(), std::string);
  EXPECT_THROW(fitted.set_ressources(dirs.begin(), dirs.end(), manager), std::string);
  EXPECT_THROW(fitted.set_debug_directory("x"), std::string);
  EXPECT_THROW(fitted.set_text_direction(2), std::string);
  EXPECT_THROW(fitted.set_despeckle(1, 1), std::string);
  EXPECT_THROW(fitted.set_lines_removal(true, true), std::string);
  // A clone of an empty fitted segmentor is empty too.
  auto copy = std::dynamic_pointer_cast<ocr::FittedSegmentor>(fitted.clone(false));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->sub_segmentor(), nullptr);
}

}  // namespace
