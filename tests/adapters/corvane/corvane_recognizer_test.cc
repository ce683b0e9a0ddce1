// The outside engine's single-character recognizer over a scripted library
// table: the confidence cases, the list handed to a sub-recognizer, the
// same-probability widening, the code conversion, the image conversion
// before the call, resource loading (once, failures not kept), clones and a
// failing end that does not escape the destructor.
#include "adapters/corvane/corvane_recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/basic_image.h"
#include "foundation/image/boxed_image.h"
#include "tests/adapters/corvane/fake_library.h"
#include "tests/test_out_dir.h"
#include "tools/dictionary_writer/dictionary_writer.h"

namespace {

using corvane_test::FakeLibrary;
using ocr::CorvaneSCRRessourceManager;
using ocr::CorvaneSingleCharRecognizer;

// Gives its own single answer and notes the characters it was asked to try.
class RecordingRecognizer : public ocr::SingleCharRecognizer {
 public:
  // One entry for each call of recognise, so the length of the list is also the number of times
  // the outer recognizer handed an image on.
  std::vector<std::vector<int>> lists;
  int loads = 0;
  uint32_t option = 0;
  ocr::BasicSingleCharResult answer;

  const ocr::SingleBlobResult* recognise(const common::Image&, common::ProgressMonitor*, ocr::MetaData*, bool,
                                         const std::vector<int>* preselection, unsigned char*) override {
    // A null preselection is noted as {-1}, which keeps it apart from an empty list; a test can
    // then tell "no list given" from "a list with nothing in it".
    lists.push_back(preselection != nullptr ? *preselection : std::vector<int>{-1});
    // The address of the member is returned, so a test learns who answered by comparing pointers.
    // It stays valid as long as this recognizer lives.
    return &answer;
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {
    ++loads;
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  // The clone is a new object with empty notes; nothing of lists, loads or option is carried over.
  // Tests on clones can therefore compare the pointers but must not expect earlier calls in the
  // copy.
  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool) override {
    return std::make_shared<RecordingRecognizer>();
  }
  int get_nb_languages() const override { return 0; }
  int32_t get_nth_language(int) const override { return 0; }
  void set_option_value(uint32_t value) override { option = value; }
};

// A score whose distance gives the probability p under the recognizer's fit.
uint16_t score_for(double p) {
  // This inverts p = 1 / (exp(0.00175 * distance - 6) + 1), where the distance is 10000 minus the
  // score. For p = 0.5 the logarithm is 0, the distance 6 / 0.00175 rounds to 3429 and the score
  // is 6571; for p = 0.95 the score is 8254. Rounding to a whole score moves p slightly, so the
  // tests compare with a tolerance of 1e-3. Use p from about 0.00002 to 0.997: outside that range
  // the score falls below 0 or passes 10000.
  const double distance = (std::log(1.0 / p - 1.0) + 6.0) / 0.00175;
  return static_cast<uint16_t>(10000 - std::lround(distance));
}

// The codes convert to these characters under JAPANESE, the language Fixture sets; with another
// first language the same number means something else or nothing.
constexpr uint16_t kA = 0x3021;  // U+4E9C
constexpr uint16_t kB = 0x3022;  // U+5516

// A recognizer that has already loaded its resources over the scripted library. The members stay
// public so that a test can drop the recognizer and the manager one at a time and watch the
// counters.
struct Fixture {
  std::shared_ptr<RecordingRecognizer> sub;
  std::shared_ptr<CorvaneSCRRessourceManager> manager;
  std::shared_ptr<CorvaneSingleCharRecognizer> recognizer = std::make_shared<CorvaneSingleCharRecognizer>();
  common::BasicImage image{20, 20, common::kBilevelImage, 300, 300};
  ocr::SearchDirectories directories;

  // The scripted library is shared by the tests, so it is reset before anything is loaded;
  // otherwise counters and candidates of an earlier test would show up here. The file names, the
  // languages and the sub-recognizer must also be set before load_ressources, which works from
  // them.
  explicit Fixture(bool with_sub, std::u16string same_proba = u"") {
    FakeLibrary::reset();
    directories = {test_support::test_out_dir("adapters_corvane_out/recognizer").u16string()};
    // The temporary stream is closed at the end of the statement, so the dictionary file is
    // complete on disk before the load looks for it.
    std::ofstream(std::filesystem::path(directories[0]) / "fake.dic") << "x";
    recognizer->dico_filename = u"fake.dic";
    recognizer->languages = {common::JAPANESE};
    recognizer->same_proba_file = same_proba;
    if (with_sub) {
      sub = std::make_shared<RecordingRecognizer>();
      recognizer->sub_recognizer = sub;
    }
    manager = std::make_shared<CorvaneSCRRessourceManager>(nullptr, FakeLibrary::table());
    recognizer->load_ressources(directories.begin(), directories.end(), *manager);
  }
  // The candidates are put into the scripted library first, because the recognizer fetches them
  // from there during the call. The returned pointer leads to an object owned by the recognizer or
  // its sub-recognizer, and a later run changes what it shows; read the values before running
  // again.
  const ocr::SingleBlobResult* run(std::vector<std::pair<uint16_t, uint16_t>> candidates, int mode = 0) {
    FakeLibrary::get().candidates = std::move(candidates);
    return recognizer->recognise_ex(image, mode, nullptr, nullptr, true, nullptr, nullptr);
  }
};

// Follows the alternatives in the order of the result; a negative id ends the chain, and an empty
// result gives an empty vector.
std::vector<std::u16string> values(const ocr::SingleBlobResult& r) {
  std::vector<std::u16string> out;
  for (int32_t id = r.get_first_alternative(); id >= 0; id = r.get_next_alternative(id)) {
    out.push_back(r.get_alternative_value(id));
  }
  return out;
}

TEST(CorvaneRecognizer, ConfidenceDecidesWhoAnswers) {
  // Mode 0 keeps a weak head such as 0.15 with the fitted result, while mode 2 hands the same head
  // on. A head of 0.95 is kept if it is an ideograph and the next candidate is clearly weaker, as
  // with 0.5; a second at 0.9 or a Latin head sends the image to the sub-recognizer.
  const struct {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> candidates;
    int mode;
    bool fitted;
  } cases[] = {
      {"low confidence", {{kA, score_for(0.15)}, {kB, score_for(0.1)}}, 0, true},
      {"low confidence in mode 2", {{kA, score_for(0.15)}}, 2, false},
      {"middle confidence", {{kA, score_for(0.5)}, {kB, score_for(0.4)}}, 0, false},
      {"one sure ideograph", {{kA, score_for(0.95)}, {kB, score_for(0.5)}}, 0, true},
      {"two sure ideographs", {{kA, score_for(0.95)}, {kB, score_for(0.9)}}, 0, false},
      {"a sure Latin letter", {{0x2341, score_for(0.95)}}, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case starts with an empty list of calls, so the count below belongs
    // to this case alone.
    Fixture f(true);
    const ocr::SingleBlobResult* answer = f.run(c.candidates, c.mode);
    EXPECT_EQ(answer == &f.recognizer->fitted_result(), c.fitted);
    EXPECT_EQ(answer == &f.sub->answer, !c.fitted);
    EXPECT_EQ(f.sub->lists.size(), c.fitted ? 0u : 1u);
  }
  // The sure ideograph's fitted answer keeps only itself, with its fit.
  Fixture f(true);
  // The second candidate at 0.5 is dropped here, whereas the same kind of list keeps both values
  // when no sub-recognizer is set.
  const ocr::SingleBlobResult* answer = f.run({{kA, score_for(0.95)}, {kB, score_for(0.5)}});
  EXPECT_EQ(values(*answer), (std::vector<std::u16string>{u"\u4E9C"}));
  EXPECT_NEAR(answer->get_best_proba(), 0.95, 1e-3);
}

// A list item is twice the character code, plus one if the character is rotated: 0x30FC rotated
// gives 12540 * 2 + 1 = 25081 and 0x4E9C gives 40248. The candidates come in by falling score and
// must go out by rising number.
TEST(CorvaneRecognizer, TheSubRecognizerGetsTheCandidatesSortedByCode) {
  Fixture f(true);
  f.run({{kB, score_for(0.5)}, {kA, score_for(0.45)}, {0x2248, score_for(0.4)}});
  ASSERT_EQ(f.sub->lists.size(), 1u);
  // U+30FC rotated (from the vertical-form code 2248), U+4E9C, U+5516.
  EXPECT_EQ(f.sub->lists[0], (std::vector<int>{0x30FC * 2 + 1, 0x4E9C * 2, 0x5516 * 2}));
  // No candidate: an empty list to try.
  f.run({});
  // The list is empty but not null; a null pointer would have been noted as {-1}.
  EXPECT_EQ(f.sub->lists.back(), std::vector<int>{});
}

TEST(CorvaneRecognizer, WithoutASubRecognizerTheFittedResultAnswers) {
  Fixture f(false);
  // The last candidate, with score 9000, would have a probability of about 0.986. That the best
  // stays at 0.5 shows that nothing behind the zero score is read.
  const ocr::SingleBlobResult* answer = f.run({{kA, score_for(0.5)}, {kB, score_for(0.4)}, {kA, 0}, {kB, 9000}});
  EXPECT_EQ(answer, &f.recognizer->fitted_result());
  EXPECT_EQ(values(*answer), (std::vector<std::u16string>{u"\u4E9C", u"\u5516"})) << "a zero score ends the list";
  EXPECT_NEAR(answer->get_best_proba(), 0.5, 1e-3);
  EXPECT_EQ(f.run({}), &f.recognizer->fitted_result());
  // The second run without candidates has to clear the fitted result; a negative first id means
  // that no alternative is left from the run before.
  EXPECT_EQ(f.recognizer->fitted_result().get_first_alternative() < 0, true);
  // recognise has no one to hand on to: it is the library road.
  FakeLibrary::get().candidates = {{kB, score_for(0.5)}};
  const ocr::SingleBlobResult* r = f.recognizer->recognise(f.image, nullptr, nullptr, true, nullptr, nullptr);
  EXPECT_EQ(values(*r), (std::vector<std::u16string>{u"\u5516"}));
}

TEST(CorvaneRecognizer, ReadAnswersThisCallsCandidates) {
  Fixture f(false);
  // This run leaves U+4E9C in the recognizer's own result, so the read that follows must replace
  // the old candidate and not add to it.
  f.run({{kA, score_for(0.5)}});
  FakeLibrary::get().candidates = {{kB, score_for(0.5)}};
  const auto result = f.recognizer->read(f.image, nullptr, nullptr);
  // The cast to a reference throws std::bad_cast if read answers with another result class, which
  // fails the test.
  const auto& single = dynamic_cast<const ocr::BasicSingleCharResult&>(*result);
  ASSERT_EQ(single.candidates.size(), 1u);
  EXPECT_EQ(single.candidates[0].value, u"\u5516");
}

TEST(CorvaneRecognizer, CodesConvertByTheFirstLanguage) {
  // The first language picks the conversion table: 0xB0A1 is U+AC00 in Korean and U+554A in
  // simplified Chinese. ENGLISH in front gives 0 even though JAPANESE follows, and so does an
  // empty language list. The vertical-form code 0x2248 sets the rotated flag on U+30FC.
  const struct {
    std::vector<common::LanguageTag> languages;
    uint16_t code;
    uint16_t unit;
    bool rotated;
  } cases[] = {
      {{common::JAPANESE}, 0x2248, 0x30FC, true},   {{common::JAPANESE}, 0x2742, 0x2460, false},
      {{common::JAPANESE}, 0x2323, 0x2162, false},
      {{common::KOREAN}, 0xB0A1, 0xAC00, false},    {{common::SCHINESE}, 0xB0A1, 0x554A, false},
      {{common::TCHINESE}, 0xA440, 0x4E00, false},  {{common::ENGLISH, common::JAPANESE}, kA, 0, false},
      {{}, kA, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const common::ExtendedUnicode u = ocr::convert_library_code(c.languages, c.code);
    EXPECT_EQ(u.unicode, c.unit);
    EXPECT_EQ(u.is_rotated != 0, c.rotated);
  }
}

TEST(CorvaneRecognizer, SameProbabilityListsWidenOrRemoveCandidates) {
  const auto dir = test_support::test_out_dir("adapters_corvane_out/same_proba");
  // The first entry replaces U+4E9C by three characters, itself among them, the third rotated. The
  // second entry has an empty list, which takes U+5516 out of the answer.
  const std::vector<ocr::SameProbaEntry> entries = {
      {{0x4E9C, 0}, {{0x4E9C, 0}, {0x4E00, 0}, {0x4E01, 1}}},
      {{0x5516, 0}, {}},
  };
  dictionary_writer::save(dir / "same.bin", dictionary_writer::same_proba_bytes(entries, 1,
                                                                               dictionary_writer::Form::kBinary));
  Fixture f(false, (dir / "same.bin").u16string());
  ASSERT_NE(f.recognizer->same_proba(), nullptr);
  const ocr::SingleBlobResult* answer = f.run({{kA, score_for(0.5)}, {kB, score_for(0.4)}});
  // The three characters share one distance, and they appear by rising code and not in the order
  // of the file's list.
  EXPECT_EQ(values(*answer), (std::vector<std::u16string>{u"\u4E00", u"\u4E01", u"\u4E9C"}));
  const auto& c = f.recognizer->result().candidates;
  ASSERT_EQ(c.size(), 3u);
  // A character brought in by the list takes over the distance of the candidate it came from, so
  // U+4E00 is rated like U+4E9C.
  EXPECT_EQ(c[0].distance, c[2].distance);
  EXPECT_TRUE(c[1].is_rotated);
}

TEST(CorvaneRecognizer, ImagesAreHandedOverAsCompactBilevelRows) {
  Fixture f(false);
  // The constructor takes the height before the width: 4 rows of 12 pixels, as the width check
  // below shows.
  common::BasicImage grey(4, 12, common::kGreyImage, 300, 300);
  grey.fill_white();
  grey.set_pixel(0, 0, 0);
  grey.set_pixel(9, 0, 0);
  f.recognizer->recognise_ex(grey, 0, nullptr, nullptr, true, nullptr, nullptr);
  EXPECT_EQ(FakeLibrary::get().last_image.magic, 33u);
  EXPECT_EQ(FakeLibrary::get().last_image.width, 12u);
  // Twelve pixels fill two bytes, and the row is padded to four. The noted first row holds just
  // the two bytes with pixels.
  EXPECT_EQ(FakeLibrary::get().last_image.bytes_per_row, 4u);
  // Dark grey pixels become set bits, the leftmost pixel in the highest bit: column 0 gives 0x80
  // in the first byte and column 9 gives 0x40 in the second.
  EXPECT_EQ(FakeLibrary::get().last_first_row, (std::vector<uint8_t>{0x80, 0x40}));
  // A view that starts three bits into its bytes.
  common::BasicImage page(4, 40, common::kBilevelImage, 300, 300);
  page.set_pixel(3, 1, 1);
  page.set_pixel(13, 1, 1);
  // The view covers columns 3 to 19 and starts at row 1, so it is 17 pixels wide. Page columns 3
  // and 13 become view columns 0 and 10.
  const common::BoxedImage view(page, 20, 4, 3, 1);
  ASSERT_NE(view.get_first_bit_offset(), 0);
  f.recognizer->recognise_ex(view, 0, nullptr, nullptr, true, nullptr, nullptr);
  EXPECT_EQ(FakeLibrary::get().last_image.width, 17u);
  // The bits have to be shifted to start on a byte: column 10 is the third bit of the second byte,
  // 0x20. A copy of whole bytes would leave the row three bits off.
  EXPECT_EQ(FakeLibrary::get().last_first_row, (std::vector<uint8_t>{0x80, 0x20, 0x00}));
}

TEST(CorvaneRecognizer, LoadsOnceAndKeepsNoFailedResource) {
  Fixture f(true);
  EXPECT_EQ(FakeLibrary::get().inits, 1);
  EXPECT_EQ(f.sub->loads, 1);
  // A second load with the same manager must neither start another engine nor read the dictionary
  // again.
  f.recognizer->load_ressources(f.directories.begin(), f.directories.end(), *f.manager);
  EXPECT_EQ(FakeLibrary::get().inits, 1);
  EXPECT_EQ(FakeLibrary::get().reads, 1);

  // A dictionary the library cannot read throws and is read again next time.
  FakeLibrary::reset();
  FakeLibrary::get().read_status = -3;
  FakeLibrary::get().read_leaves_dictionary = false;
  // A new manager is needed because the fixture's manager already holds this dictionary and would
  // answer without reading the file.
  auto manager = std::make_shared<CorvaneSCRRessourceManager>(nullptr, FakeLibrary::table());
  auto fresh = std::make_shared<CorvaneSingleCharRecognizer>();
  fresh->dico_filename = u"fake.dic";
  try {
    fresh->load_ressources(f.directories.begin(), f.directories.end(), *manager);
    ADD_FAILURE() << "a failed dictionary was passed on";
  } catch (const std::string& e) {
    // Position 0 makes rfind a check of the beginning alone; the text goes on after it with a part
    // that depends on the directory.
    EXPECT_EQ(e.rfind("error -3 in Olvu_ore_dic_read_base_wc() while reading the dictionary ", 0), 0u) << e;
  }
  // The dictionary is read before the engine is started, so a failed read leaves no engine to end.
  EXPECT_EQ(FakeLibrary::get().inits, 0);
  EXPECT_FALSE(fresh->ressources_loaded());
  FakeLibrary::get().read_status = 0;
  FakeLibrary::get().read_leaves_dictionary = true;
  fresh->load_ressources(f.directories.begin(), f.directories.end(), *manager);
  // The counter was set back by the reset: one read is the failed one, the other the retry.
  EXPECT_EQ(FakeLibrary::get().reads, 2);
  EXPECT_TRUE(fresh->ressources_loaded());

  // A failed engine start leaves the recognizer unloaded, with its text.
  auto failing = std::make_shared<CorvaneSingleCharRecognizer>();
  FakeLibrary::get().init_status = -9;
  try {
    failing->load_ressources(f.directories.begin(), f.directories.end(), *manager);
    ADD_FAILURE();
  } catch (const std::string& e) {
    EXPECT_EQ(e, "error -9 in orec_new() while initializing CorvaneSingleCharRecognizer");
  }
  EXPECT_FALSE(failing->ressources_loaded());

  // A same-probability file that fails to load is not kept.
  const auto missing = std::filesystem::path(f.directories[0]) / "missing_same.bin";
  EXPECT_ANY_THROW(manager->get_same_proba(missing));
  const auto dir = test_support::test_out_dir("adapters_corvane_out/same_proba_retry");
  dictionary_writer::save(dir / "same.bin",
                          dictionary_writer::same_proba_bytes({{{0x4E9C, 0}, {{0x4E00, 0}}}}, 1,
                                                              dictionary_writer::Form::kBinary));
  const auto table = manager->get_same_proba(dir / "same.bin");
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->find(common::ExtendedUnicode{0x4E9C, 0}), nullptr);

  // Another manager class is refused.
  common::RessourcesManager plain;
  auto other = std::make_shared<CorvaneSingleCharRecognizer>();
  EXPECT_THROW(other->load_ressources(f.directories.begin(), f.directories.end(), plain), std::string);
}

TEST(CorvaneRecognizer, ClonesHaveTheirOwnEngineAndAFailedEndStaysInside) {
  {
    // The inner block destroys the fixture before the last check, so that the dictionary count is
    // taken when no holder is left.
    Fixture f(true);
    auto clone = std::dynamic_pointer_cast<CorvaneSingleCharRecognizer>(f.recognizer->clone_single_char(false));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone->engine_handle(), nullptr);
    // Two recognizers must not share an engine, since each ends its own in its destructor; the
    // dictionary, in contrast, is shared by pointer.
    EXPECT_NE(clone->engine_handle(), f.recognizer->engine_handle());
    EXPECT_EQ(clone->dictionary(), f.recognizer->dictionary());
    EXPECT_NE(clone->sub_recognizer, f.sub);
    EXPECT_TRUE(clone->ressources_loaded());
    clone.reset();
    EXPECT_EQ(FakeLibrary::get().terms, 1);
    // Two engines were started, the fixture's and the clone's, and the clone has ended its own.
    EXPECT_EQ(FakeLibrary::get().engines_alive, 1);
    EXPECT_EQ(FakeLibrary::get().dictionary_terms, 0) << "the recognizer and the manager still hold it";
    f.recognizer->set_option_value(1);
    EXPECT_EQ(f.sub->option, 1u);
    FakeLibrary::get().term_status = -4;
    // This was the last pointer to the recognizer, so its destructor runs here. An exception
    // leaving a destructor would end the whole test program.
    f.recognizer.reset();  // reports the failure, does not throw
    EXPECT_EQ(FakeLibrary::get().terms, 2);
    f.manager.reset();
  }
  EXPECT_EQ(FakeLibrary::get().dictionary_terms, 1) << "the last holder hands the dictionary back once";
}

}  // namespace
