// The feature-based recognizer on tiny dictionaries loaded from files: the
// road of one character, the driver's merging, filters and rescaling, the
// sub-recognizer hand-offs, resources, clones and debug output.
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/core/exceptions.h"
#include "tests/foundation/resources/temp_dir.h"
#include "tests/recognizers/feature_based/recognizer_fixtures.h"

namespace {

using fixtures::candidates;
using ocr::FeatureBasedSingleCharRecognizer;
using Strings = std::vector<std::string>;

// Accurate costs (the binary form keeps compact averages, multiples of 4):
// 'a' 512 (and a second model 12800), 'b' 2560, a rotated 'b' 4608 and a '('
// 31232; fast costs 12, 14, 40, 16 and 18. The best model's own distance is
// 4 and the dictionary's 2, so distances are halved.
std::filesystem::path standard_dictionary(double samples_distance = 4.0) {
  // The accurate costs above fit 256 times the squared distance from the average to (1, 1): {4, 0}
  // gives 256 * (9 + 1) = 2560 and {4, 4} gives 256 * (9 + 9) = 4608. The fast costs are twice
  // differing_groups, so 6 gives 12. Changing an average or a group count changes the numbers
  // expected throughout these tests.
  tiny::Builder b;
  b.add({.code = 'a', .differing_groups = 6, .average = {0, 0}, .samples_distance = samples_distance});
  b.add({.code = 'b', .differing_groups = 7, .average = {4, 0}});
  b.add({.code = 'a', .differing_groups = 20, .average = {8, 0}});
  b.add({.code = 'b', .rotated = true, .differing_groups = 8, .average = {4, 4}});
  b.add({.code = '(', .differing_groups = 9, .average = {12, 0}});
  // The scale is this value over the best model's samples_distance: 2 / 4 = 0.5 turns 512 into
  // 256.
  b.tree().average_distance_good_element_to_dico = 2.0;
  // The distance is part of the name, so dictionaries built with different values do not overwrite
  // each other within a test.
  return fixtures::save_tree(b.finish(), "standard_" + std::to_string(samples_distance) + ".bin");
}

// A null pre leaves the search unrestricted. Otherwise the list holds twice the character code,
// plus one for the rotated form.
const ocr::SingleBlobResult* recognise(FeatureBasedSingleCharRecognizer& r, const std::vector<int>* pre = nullptr) {
  return static_cast<ocr::SingleCharRecognizer&>(r).recognise(fixtures::blank_image(), nullptr, nullptr, true, pre,
                                                             nullptr);
}

TEST(FeatureBasedRecognizerTest, OneCharacterYieldsRankedRescaledCandidates) {
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(fixtures::settings({standard_dictionary()}));
  fixtures::load(r);
  // Five models give four candidates: 'a' is listed once, at the cost of its nearer model, and the
  // one at 12800 is dropped.
  EXPECT_EQ(candidates(recognise(r)),
            (Strings{"a:256.000000", "b:1280.000000", "r(b):2304.000000", "(:15616.000000"}));
  EXPECT_EQ(r.result().nb_dims(), tiny::kFeatures);
  r.set_text_direction(2);  // rotated models never answer
  EXPECT_EQ(candidates(recognise(r)), (Strings{"a:256.000000", "b:1280.000000", "(:15616.000000"}));
  r.set_text_direction(1);  // nor do unrotated characters that turn in vertical text
  EXPECT_EQ(candidates(recognise(r)), (Strings{"a:256.000000", "b:1280.000000", "r(b):2304.000000"}));
  CharacterSet only_b(false);
  only_b.add({'b', 0});
  r.set_text_direction(3);
  r.set_character_set(only_b);
  // The scale still comes from 'a', although the set filters it out: 2560 * 0.5 = 1280. Had 'b'
  // supplied it, the distance would have doubled, as in the preselection test. The rotated 'b' is
  // a separate member of the set and is filtered as well.
  EXPECT_EQ(candidates(recognise(r)), (Strings{"b:1280.000000"}));
}

TEST(FeatureBasedRecognizerTest, ANormOfZeroKeepsTheDistancesAsFound) {
  FeatureBasedSingleCharRecognizer r;
  // A samples distance of zero cannot serve as a divisor, so the raw 512 must come through.
  r.apply_settings(fixtures::settings({standard_dictionary(0.0)}));
  fixtures::load(r);
  EXPECT_EQ(candidates(recognise(r)).front(), "a:512.000000");
}

TEST(FeatureBasedRecognizerTest, SameProbabilityCompanionsShareTheScore) {
  auto s = fixtures::settings({standard_dictionary()});
  s.same_proba_file = fixtures::save_same_proba({{{'a', 0}, {{'a', 0}, {'x', 0}, {'b', 0}}}}, "same.bin");
  // The limit counts what the search finds, not the companions added afterwards, so two alternates
  // can become three candidates. Each ends at 256.0256, which is 256 * 1.0001, and the tie is then
  // put in code order.
  s.nb_alternates = 2;  // 'a' (512) and 'b' (2560)
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(s);
  fixtures::load(r);
  // 'b' takes the companion's distance, smaller than its own 2560.
  EXPECT_EQ(candidates(recognise(r)), (Strings{"a:256.025600", "b:256.025600", "x:256.025600"}));
  const CharacterSet defaults = r.get_default_character_set();
  // 'x' is in no model and comes only from the table, while the rotated 'b' comes from the
  // dictionary, so the default set joins both sources.
  EXPECT_TRUE(defaults.test({'x', 0}));
  EXPECT_TRUE(defaults.test({'b', 1}));
  EXPECT_FALSE(defaults.test({'q', 0}));
}

TEST(FeatureBasedRecognizerTest, EqualDistancesComeInCodeOrderUnrotatedFirst) {
  tiny::Builder b;
  // The models differ only in code and rotation, which makes their distances equal. They are
  // stored out of the expected order, so the answer cannot simply repeat the dictionary's order.
  b.add({.code = 'b', .rotated = true});
  b.add({.code = 'c'});
  b.add({.code = 'b'});
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(fixtures::settings({fixtures::save_tree(b.finish(), "ties.bin")}));
  fixtures::load(r);
  EXPECT_EQ(candidates(recognise(r)), (Strings{"b:1.000000", "r(b):1.000000", "c:1.000000"}));
}

TEST(FeatureBasedRecognizerTest, NoAlternatesOrNoDictionaryGiveNoCandidate) {
  auto s = fixtures::settings({standard_dictionary()});
  s.nb_alternates = 0;
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(s);
  fixtures::load(r);
  // The helper returns one explanatory text for a null or foreign answer, so an empty list means a
  // real result without candidates.
  EXPECT_TRUE(candidates(recognise(r)).empty());
  FeatureBasedSingleCharRecognizer none;
  none.apply_settings(fixtures::settings({}));
  // Loading with no dictionary at all is not an error.
  fixtures::load(none);
  EXPECT_TRUE(candidates(recognise(none)).empty());
}

TEST(FeatureBasedRecognizerTest, PreselectionRestrictsTheSearch) {
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(fixtures::settings({standard_dictionary()}));
  fixtures::load(r);
  const std::vector<int> short_list{'b' * 2 + 1, '(' * 2};  // accurate search of the two
  // The scale follows the best model among those searched. Here that is the rotated 'b', which
  // keeps the default samples distance, so costs are doubled: 4608 becomes 9216 and 31232 becomes
  // 62464.
  EXPECT_EQ(candidates(recognise(r, &short_list)), (Strings{"r(b):9216.000000", "(:62464.000000"}));
  // Fast then accurate: the fast pass keeps two models, 'a' (12) and 'b' (14).
  const std::vector<int> long_list{'a' * 2, 'b' * 2, '(' * 2};
  // '(' has a fast cost of 18 and is cut before the accurate pass, even though the caller asked
  // for it.
  EXPECT_EQ(candidates(recognise(r, &long_list)), (Strings{"a:256.000000", "b:1280.000000"}));
}

TEST(FeatureBasedRecognizerTest, SubRecognizerReceivesTheCharactersFound) {
  auto s = fixtures::settings({standard_dictionary()});
  auto sub = std::make_shared<fixtures::RecordingSubRecognizer>();
  sub->answer.candidates.push_back({u"Z", 3.0, false});
  // The recognizer works with this very object, not a clone, so the test can read the recorded
  // values from its own pointer.
  s.sub_recognizer = sub;
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(s);
  fixtures::load(r);
  EXPECT_EQ(sub->loads, 1);
  const ocr::SingleBlobResult* answer = recognise(r);
  // The sub-recognizer's result is handed back by address, not copied into the recognizer's own.
  EXPECT_EQ(answer, &sub->answer);
  // Unfiltered, sorted by code, unrotated first.
  EXPECT_EQ(sub->restriction, (std::vector<int>{'(' * 2, 'a' * 2, 'b' * 2, 'b' * 2 + 1}));
  // A short preselection goes to the sub-recognizer unchanged.
  const std::vector<int> short_list{'b' * 2 + 1, 'a' * 2};
  recognise(r, &short_list);
  EXPECT_EQ(sub->restriction, short_list);
  // Handing over leaves the recognizer's own result without candidates, so callers must use the
  // returned pointer and not result().
  EXPECT_TRUE(r.result().candidates.empty());
  // The engine side returns this call's answer, not the recognizer's own
  // (stale) result.
  const auto engine_answer = static_cast<ocr::OCREngine&>(r).read(fixtures::blank_image(), nullptr, nullptr);
  const auto* copy = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(engine_answer.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->candidates.size(), 1u);
  EXPECT_EQ(copy->candidates[0].value, u"Z");
  // Settings given to the recognizer reach the sub-recognizer.
  r.set_text_direction(2);
  // The text direction reaches the sub-recognizer through its generic option value.
  EXPECT_EQ(sub->option, 2u);
  CharacterSet some(false);
  some.add({'a', 0});
  r.set_character_set(some);
  // With a sub-recognizer present, the recognizer's own set stays full and the restriction is
  // applied only further down.
  EXPECT_TRUE(r.charset().all_characters());
  EXPECT_EQ(sub->characters, some);
}

TEST(FeatureBasedRecognizerTest, EngineReadCopiesItsOwnAnswer) {
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(fixtures::settings({standard_dictionary()}));
  fixtures::load(r);
  const auto answer = static_cast<ocr::OCREngine&>(r).read(fixtures::blank_image(), nullptr, nullptr);
  const auto* copy = dynamic_cast<const ocr::FeatureBasedSingleCharResult*>(answer.get());
  ASSERT_NE(copy, nullptr);
  // The engine interface returns a separate object, which must match the internal result in
  // candidates and in dimensions.
  EXPECT_EQ(copy->candidates, r.result().candidates);
  EXPECT_EQ(copy->nb_dims(), tiny::kFeatures);
  EXPECT_EQ(static_cast<ocr::OCREngine&>(r).get_class_name(), "FeatureBasedSingleCharRecognizer");
}

TEST(FeatureBasedRecognizerTest, FailedLoadsLeaveNothingBehind) {
  const auto good = standard_dictionary();
  const auto broken = fixtures::test_dir() / "broken.bin";
  // The explicit length is needed: built from the literal alone, the string would stop at the
  // first zero byte and hold one byte instead of four.
  dictionary_writer::save(broken, std::string("\x03\0\0\0", 4));  // version 3, then nothing
  FeatureBasedSingleCharRecognizer r;
  // The good file comes first, so one tree has already been read when the second one fails.
  r.apply_settings(fixtures::settings({good, broken}));
  const std::vector<std::u16string> dirs{fixtures::test_dir().u16string()};
  auto manager = static_cast<ocr::SingleCharRecognizer&>(r).create_ressources_manager();
  auto& own = dynamic_cast<ocr::FBSCRRessourceManager&>(*manager);
  try {
    static_cast<ocr::SingleCharRecognizer&>(r).load_ressources(dirs.begin(), dirs.end(), *manager);
    FAIL() << "a broken dictionary loaded";
  } catch (const common::BasicException& e) {
    EXPECT_EQ(e.code(), -15002);
  }
  EXPECT_FALSE(r.ressources_loaded());
  // The recognizer drops even the tree that loaded, while the manager keeps it for later requests.
  // The broken path is not remembered, which is what lets a retry read the file again.
  EXPECT_TRUE(r.dictionaries().empty());
  EXPECT_NE(own.find_feature_tree(good), nullptr);
  EXPECT_EQ(own.find_feature_tree(broken), nullptr);
  // Once the file is mended, the same manager reads it.
  std::filesystem::copy_file(good, broken, std::filesystem::copy_options::overwrite_existing);
  static_cast<ocr::SingleCharRecognizer&>(r).load_ressources(dirs.begin(), dirs.end(), *manager);
  EXPECT_TRUE(r.ressources_loaded());
  // Both files now hold the same bytes, yet they count as two dictionaries because trees are kept
  // by path.
  EXPECT_EQ(r.dictionaries().size(), 2u);
  // A manager of another class is refused.
  FeatureBasedSingleCharRecognizer other;
  other.apply_settings(fixtures::settings({good}));
  common::RessourcesManager plain;
  // This refusal throws a plain string, so a handler for BasicException alone would not catch it.
  EXPECT_THROW(static_cast<ocr::SingleCharRecognizer&>(other).load_ressources(dirs.begin(), dirs.end(), plain),
               const char*);
}

TEST(FeatureBasedRecognizerTest, ManagerSharesTreesAndKeepsTheFirstTable) {
  const auto path = standard_dictionary();
  ocr::FBSCRRessourceManager manager(nullptr, nullptr);
  EXPECT_EQ(manager.get_class_name(), "FBSCRRessourceManager");
  // find_feature_tree only looks up what is already held and never reads the file;
  // get_feature_tree reads it on first use and returns the same tree afterwards.
  EXPECT_EQ(manager.find_feature_tree(path), nullptr);
  const auto first = manager.get_feature_tree(path);
  EXPECT_EQ(manager.get_feature_tree(path), first);
  EXPECT_EQ(manager.find_feature_tree(path), first);
  const auto one = fixtures::save_same_proba({{{'a', 0}, {{'x', 0}}}}, "one.bin");
  const auto two = fixtures::save_same_proba({{{'b', 0}, {{'y', 0}}}}, "two.bin");
  // The failed read comes first to show that it does not take the manager's single table slot.
  EXPECT_THROW(manager.get_same_proba(fixtures::test_dir() / "none.bin"), common::BasicException);
  const auto table = manager.get_same_proba(one);
  // Once a table is held, the path is ignored: asking for the second file returns the first table,
  // which is why 'a' is still found in it.
  EXPECT_EQ(manager.get_same_proba(two), table);
  EXPECT_NE(table->find({'a', 0}), nullptr);
}

TEST(FeatureBasedRecognizerTest, ClonesShareTheLoadedDictionaries) {
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(fixtures::settings({standard_dictionary()}));
  fixtures::load(r);
  const auto copy = std::dynamic_pointer_cast<FeatureBasedSingleCharRecognizer>(
      static_cast<ocr::SingleCharRecognizer&>(r).clone_single_char(true));
  ASSERT_NE(copy, nullptr);
  // The clone is ready without a load of its own and gives the same answers.
  EXPECT_TRUE(copy->ressources_loaded());
  EXPECT_EQ(copy->dictionaries(), r.dictionaries());
  EXPECT_EQ(candidates(recognise(*copy)), candidates(recognise(r)));
  const auto engine = static_cast<ocr::OCREngine&>(r).clone(false);
  EXPECT_NE(dynamic_cast<FeatureBasedSingleCharRecognizer*>(engine.get()), nullptr);
}

TEST(FeatureBasedRecognizerTest, DebugFilesPerCharacterAndNeverAFailure) {
  const auto dir = fixtures::test_dir() / "debug";
  // Files left by an earlier run would satisfy the existence checks below, so the directory is
  // emptied first.
  std::filesystem::remove_all(dir);
  auto s = fixtures::settings({standard_dictionary()});
  s.print_debug_log = true;
  s.debug_log_dir = dir;
  s.current_char_index = 4;
  {
    // The inner block destroys the recognizer before the summary log is looked for.
    FeatureBasedSingleCharRecognizer r;
    r.apply_settings(s);
    fixtures::load(r);
    recognise(r);
    // The index moves on before the files are written, so starting from 4 the first character goes
    // to directory "5".
    EXPECT_EQ(r.current_char_index(), 5);
    // The settings and the recognizer share one extractor, so the directory it was given can be
    // read back here.
    const auto& extractor = dynamic_cast<const fixtures::FixedExtractor&>(*s.extractor);
    EXPECT_EQ(extractor.debug_directory, (dir / "5").u16string());
    // Match files are numbered by model, not by candidate: five models give 0 to 4, although the
    // answer lists four characters.
    for (const char* name : {"features.txt", "match_0.txt", "match_4.txt", "outputAfterThirdStep.txt"}) {
      EXPECT_TRUE(std::filesystem::exists(dir / "5" / name)) << name;
    }
    std::ifstream third(dir / "5" / "outputAfterThirdStep.txt");
    std::string line;
    std::getline(third, line);
    EXPECT_EQ(line, "256 : a");
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "feature_based_single_char_recognizer_log.txt"));
  // A debug directory that cannot be created costs the files, not the answer.
  const auto blocked = fixtures::test_dir() / "blocked";
  // A regular file already stands at the path, so no directory can be created there.
  dictionary_writer::save(blocked, "a file");
  s.debug_log_dir = blocked;
  FeatureBasedSingleCharRecognizer r;
  r.apply_settings(s);
  fixtures::load(r);
  EXPECT_EQ(candidates(recognise(r)).size(), 4u);
}

TEST(FeatureBasedRecognizerTest, SummaryOfARecognizerThatNeverSearched) {
  FeatureBasedSingleCharRecognizer r;
  const std::string text = r.distance_summary();
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("SUMMARY of distances :\n\ndistance of first match: average= ", 0), 0u);
  // With no search recorded, the averages are taken over zero values and print as nan.
  EXPECT_NE(text.find("nan"), std::string::npos);
  const std::string tail =
      "list of all logs....\n"
      "<table><th> local distance </th> <th> distance to ref </th>\n</table>\n"
      "<table><th> fast dist </th> <th> accurate dist </th>\n</table>\n";
  // The tables must keep their headers even without rows.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(FeatureBasedRecognizerTest, WithoutADebugDirectoryNothingIsWritten) {
  // A recognizer told to log but given no directory writes nothing, not
  // even into the working directory: neither the summary nor the files of
  // the characters it recognises.
  const resources_test::TempDir dir;
  auto s = fixtures::settings({standard_dictionary()});
  s.print_debug_log = true;
  s.debug_log_dir.clear();
  {
    // Declared before the recognizer, so it is destroyed after it: anything written while the
    // recognizer is torn down would still land in the watched directory.
    const resources_test::CurrentDirectory in_dir(dir.path());
    FeatureBasedSingleCharRecognizer r;
    r.apply_settings(s);
    fixtures::load(r);
    EXPECT_EQ(candidates(recognise(r)).size(), 4u);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
