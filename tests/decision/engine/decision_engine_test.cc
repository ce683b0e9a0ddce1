// The decision engine's configuration, resources and cloning, on engines
// built from stand-in members that log every call they get.
#include "decision/engine/decision_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/image/basic_image.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/lexicon/lexicon.h"
#include "language_models/resources/decision_engine_ressources_manager.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/test_out_dir.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/language_data/language_data_writers.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using engine_parts::call_log;
using engine_parts::FakeEngine;
using engine_parts::FakeModel;
using engine_parts::FakeRecognizer;
using engine_parts::FakeSegmentor;
using ocr::DecisionEngine;

template <class T>
std::shared_ptr<T> part(int32_t marker) {
  auto p = std::make_shared<T>();
  p->marker = marker;
  return p;
}

// Recognizer 1, segmentor 6, models 7 and 8 (step 1) and 9 (step 2); with
// companions also Latin recognizer 2, Latin engine 3, seed engine 4 and
// recovery recognizer 5.
std::shared_ptr<DecisionEngine> make_engine(bool companions) {
  // The members are put straight into components(), so nothing is loaded from disk here. A test
  // that needs font metrics, a lexicon or the preprocessing table has to load resources
  // afterwards.
  auto engine = std::make_shared<DecisionEngine>();
  ocr::DecisionEngineComponents& c = engine->components();
  c.recognizer = part<FakeRecognizer>(1);
  c.segmentor = part<FakeSegmentor>(6);
  // Two models in one list let the logs show the order inside a list (7 before 8) as well as the
  // order between the steps (9 last).
  c.language_models_step1 = {part<FakeModel>(7), part<FakeModel>(8)};
  c.language_models_step2 = {part<FakeModel>(9)};
  // Without companions these four pointers stay null, the state in which the engine has to skip
  // them. The numbers say nothing about call order: cloning goes 1, 2, 3, 5, 4, 6 and manager
  // creation 2, 3, 4, 5, 6, 1.
  if (companions) {
    c.latinRecognizer_ = part<FakeRecognizer>(2);
    c.latinRecognizerWithDecision_ = part<FakeEngine>(3);
    c.other_engine = part<FakeEngine>(4);
    c.recovery_engine = part<FakeRecognizer>(5);
  }
  return engine;
}

// The texts thrown by f (std::string or C string), "" when nothing is.
template <class F>
std::string failure_of(F f) {
  // Three kinds of exception are reduced to one string, so that a test can compare a refusal with
  // EXPECT_EQ. An exception of another type is not caught and fails the test. An empty answer
  // cannot tell "nothing thrown" from "an empty text thrown".
  try {
    f();
  } catch (const std::string& e) {
    return e;
  } catch (const char* e) {
    return e;
  } catch (const common::BasicException& e) {
    return e.message();
  }
  return "";
}

class DecisionEngineTest : public testing::Test {
 protected:
  // call_log() hands out one list shared by the tests of the process, so what an earlier test
  // logged would otherwise lead the next comparison. Tests that build an engine first and care
  // about later calls clear it again in the middle.
  void SetUp() override { call_log().clear(); }
};

TEST_F(DecisionEngineTest, ADefaultEngineAnswersItsNamesAndDebugDefaults) {
  DecisionEngine engine;
  EXPECT_EQ(engine.get_name(), "Decision Engine");
  EXPECT_EQ(engine.get_class_name(), "DecisionEngine");
  EXPECT_FALSE(engine.get_print_debug_log());
  EXPECT_EQ(engine.get_debug_log_directory(), u"");
  // Zero marks an engine that is not a clone. Numbers given to clones start at 1.
  EXPECT_EQ(engine.clone_index(), 0u);
}

TEST_F(DecisionEngineTest, AnEngineWithoutRecognizerOrSegmentorRefusesWhatNeedsThem) {
  DecisionEngine engine;
  EXPECT_EQ(failure_of([&] { engine.get_nb_languages(); }), DecisionEngine::kNoRecognizer);
  EXPECT_EQ(failure_of([&] { engine.set_character_set(CharacterSet(true)); }), DecisionEngine::kNoRecognizer);
  EXPECT_EQ(failure_of([&] { engine.create_ressources_manager(); }), DecisionEngine::kNoRecognizer);
  // With the recognizer in place the next missing member decides, so the same engine now answers
  // with the segmentor's text.
  engine.components().recognizer = part<FakeRecognizer>(1);
  EXPECT_EQ(failure_of([&] { engine.set_text_direction(1); }), DecisionEngine::kNoSegmentor);
  EXPECT_EQ(failure_of([&] { engine.set_debug_log_directory(u"d"); }), DecisionEngine::kNoSegmentor);
  EXPECT_EQ(engine.get_debug_log_directory(), u"");  // refused before anything changed
}

TEST_F(DecisionEngineTest, ReadIsRefusedUntilTheReadStagesExist) {
  auto engine = make_engine(false);
  common::BasicImage page;
  EXPECT_EQ(failure_of([&] { engine->read(page, nullptr, nullptr); }), DecisionEngine::kReadNotAvailable);
}

TEST_F(DecisionEngineTest, OptionsReachTheirMembers) {
  auto engine = make_engine(true);
  engine->set_debug_log_directory(u"dbg");
  EXPECT_EQ(engine->get_debug_log_directory(), u"dbg");
  // The recognizer, every model in list order, the segmentor; no companion.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer1 debug dbg", "model7 debug dbg", "model8 debug dbg",
                                                  "model9 debug dbg", "segmentor6 debug dbg"}));
  // The expected list further down starts with set_print_debug_log; the five directory entries
  // would otherwise stand in front of it.
  call_log().clear();
  engine->set_print_debug_log(true);
  EXPECT_TRUE(engine->get_print_debug_log());
  // The getter reads this one setting. Clearing it directly flips the answer although
  // set_print_debug_log was not called again.
  engine->settings().print_shortest_path_log = false;
  EXPECT_FALSE(engine->get_print_debug_log());
  engine->set_text_direction(2);
  engine->set_despeckle(3, 4);
  engine->set_lines_removal(false, true);
  EXPECT_TRUE(engine->settings().remove_horizontal_lines);
  EXPECT_TRUE(engine->settings().remove_vertical_lines);
  // The print flag goes to the recognizer and not to the models, unlike the debug directory.
  // Direction, despeckle and line removal go to the segmentor alone. Booleans are logged as 0 and
  // 1.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer1 print 1", "segmentor6 direction 2",
                                                  "segmentor6 despeckle 3 4", "segmentor6 lines 0 1"}));
  engine->set_binarization_parameters(5, 6, 7);
  EXPECT_EQ(engine->settings().contrast, 5);
  EXPECT_EQ(engine->settings().threshold, 6);
  EXPECT_EQ(engine->settings().smooth, 7);
  // A factor of 0.5 switches resizing on. A factor of 1.0 is stored as well but switches resizing
  // off again, so change_image_size follows from the factor and need not be set by hand.
  engine->scale_image(0.5);
  EXPECT_TRUE(engine->settings().change_image_size);
  engine->scale_image(1.0);
  EXPECT_FALSE(engine->settings().change_image_size);
  EXPECT_EQ(engine->settings().scale_factor, 1.0);
  engine->set_filter_spaces_between_asian_chars(true);
  EXPECT_TRUE(engine->get_filter_spaces_between_asian_chars());
  engine->set_deskew(true);
  EXPECT_TRUE(engine->settings().deskew_image);
  EXPECT_EQ(engine->get_nb_languages(), 2);
  EXPECT_EQ(engine->get_nth_language(1), common::JAPANESE);
  call_log().clear();
  engine->latin_engine_hook();
  EXPECT_EQ(call_log(), (std::vector<std::string>{"engine3 hook"}));
  // Both calls are refused on an engine that has all its members, so the refusal belongs to the
  // class and does not depend on its configuration.
  EXPECT_EQ(failure_of([&] { engine->set_languages(); }), "error, this engine does not set languages to recognize");
  EXPECT_EQ(failure_of([&] { engine->read_one_line(); }),
            "the function read_one_line() is not implmented for class DecisionEngine");
}

TEST_F(DecisionEngineTest, CharacterSetsGoToEveryPresentMember) {
  auto alone = make_engine(false);
  EXPECT_EQ(alone->get_default_character_set(), engine_parts::marker_set(1));
  alone->set_character_set(engine_parts::marker_set(9));
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer1 charset"}));

  call_log().clear();
  auto full = make_engine(true);
  // The default is the union of recognizer 1, Latin recognizer 2 and Latin engine 3. Seed engine 4
  // adds nothing to it, yet it receives the set that is handed out below. Recovery recognizer 5
  // takes part in neither.
  const CharacterSet expected =
      engine_parts::marker_set(1) | engine_parts::marker_set(2) | engine_parts::marker_set(3);
  EXPECT_EQ(full->get_default_character_set(), expected);
  full->set_character_set(engine_parts::marker_set(9));
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer1 charset", "recognizer2 charset", "engine3 charset",
                                                  "engine4 charset"}));
}

TEST_F(DecisionEngineTest, LatinSettersNeedBothLatinMembersAndChangeNothingWithoutThem) {
  const std::string resources_text = "error while setting latin resources, DecisionEngine's ";
  const std::string auto_init_text = "error while setting auto init latin resources, DecisionEngine's ";
  const std::string tail = " was not initialized - try using chinese.bin instead of chinese_no_latin.bin";
  struct Case {
    bool latin;
    bool latin_engine;
    std::string resources_failure;
    std::string auto_init_failure;
  };
  // With both members missing, the text names latinRecognizer_, which shows that this member is
  // checked first. The third row alone has it present and so gets as far as the check for
  // latinRecognizerWithDecision_.
  const std::vector<Case> cases = {
      {false, true, resources_text + "latinRecognizer_" + tail, auto_init_text + "latinRecognizer_" + tail},
      {false, false, resources_text + "latinRecognizer_" + tail, auto_init_text + "latinRecognizer_" + tail},
      {true, false, resources_text + "latinRecognizerWithDecision_" + tail,
       "error while setting setting auto init latin resources, DecisionEngine's latinRecognizerWithDecision_" +
           tail},
  };
  for (const Case& c : cases) {
    auto engine = make_engine(true);
    // The engine is built complete and then loses one or two pointers, so the refusal can come
    // from nothing but the missing Latin member.
    if (!c.latin) engine->components().latinRecognizer_.reset();
    if (!c.latin_engine) engine->components().latinRecognizerWithDecision_.reset();
    call_log().clear();
    EXPECT_EQ(failure_of([&] { engine->set_latin_resources(nullptr); }), c.resources_failure);
    EXPECT_EQ(failure_of([&] { engine->set_auto_init_latin_resources(false); }), c.auto_init_failure);
    // In the third row recognizer 2 is present and could have taken the call. The empty log shows
    // that both members are checked before either is touched, so a refused call leaves no
    // half-configured pair behind.
    EXPECT_TRUE(call_log().empty());
  }

  auto engine = make_engine(true);
  call_log().clear();
  engine->set_auto_init_latin_resources(false);
  engine->set_latin_resources(nullptr);
  // Each setter serves the Latin recognizer before the Latin engine. Setting Latin resources then
  // hands the seed engine a character set as well, while the auto-init setter stops after the two
  // Latin members.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer2 auto_init 0", "engine3 auto_init 0",
                                                  "recognizer2 latin", "engine3 latin", "engine4 charset"}));
  auto* other = static_cast<FakeEngine*>(engine->components().other_engine.get());
  // The log entry says that a character set arrived but not which one. The value is compared here:
  // it is the engine's own default, the union over markers 1 to 3.
  EXPECT_EQ(other->charset, engine->get_default_character_set());
}

TEST_F(DecisionEngineTest, ClonesAreNumberedAcrossTheFamily) {
  auto engine = make_engine(false);
  engine->settings().debug_log_dir = "dbg/run";
  auto first = std::static_pointer_cast<DecisionEngine>(engine->clone(true));
  auto second = std::static_pointer_cast<DecisionEngine>(engine->clone(true));
  // This clone comes from the first clone, not from the original. The counter is shared by the
  // family and stands at 2 by now, so the new number is 3 although the first clone has never been
  // cloned before.
  auto third = std::static_pointer_cast<DecisionEngine>(first->clone(true));
  EXPECT_EQ(first->settings().debug_log_dir, "dbg/run/1");
  EXPECT_EQ(second->settings().debug_log_dir, "dbg/run/2");
  // The source's own number is taken off before the new one goes on.
  EXPECT_EQ(third->settings().debug_log_dir, "dbg/run/3");
  EXPECT_EQ(third->clone_index(), 3u);
  // Asked of the original, the count includes the clone that was made through another clone.
  EXPECT_EQ(engine->clones_in_family(), 3);
  EXPECT_EQ(engine->settings().debug_log_dir, "dbg/run");

  // An engine built afresh starts a family of its own, so numbering begins at 1 again. With an
  // empty debug directory the number alone becomes the path, without a leading separator that
  // would make it absolute.
  auto undirected = make_engine(false);
  EXPECT_EQ(std::static_pointer_cast<DecisionEngine>(undirected->clone(false))->settings().debug_log_dir, "1");
  auto with_separator = make_engine(false);
  // A separator already at the end is not doubled: "dbg/" and number 1 give "dbg/1".
  with_separator->settings().debug_log_dir = "dbg/";
  EXPECT_EQ(std::static_pointer_cast<DecisionEngine>(with_separator->clone(false))->settings().debug_log_dir,
            "dbg/1");
}

TEST_F(DecisionEngineTest, ClonesOnManyThreadsNeverShareANumber) {
  auto engine = make_engine(false);
  constexpr int kThreads = 8;
  constexpr int kClonesEach = 25;
  // The outer vector gets its full size before a thread starts and is not resized later. Each
  // thread appends to its own inner vector, so these results need no lock.
  std::vector<std::vector<uint32_t>> numbers(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread clones its own clone, so that the family, not an engine,
    // is what is shared.
    auto own = std::static_pointer_cast<DecisionEngine>(engine->clone(true));
    // The clone's own number is stored before its thread starts, as the thread appends to the same
    // inner vector.
    numbers[t].push_back(own->clone_index());
    // Capturing own by value keeps the clone alive for as long as its thread runs. The index t
    // must be copied too, because the loop goes on changing it.
    threads.emplace_back([own, &numbers, t] {
      for (int i = 0; i < kClonesEach; ++i) {
        numbers[t].push_back(std::static_pointer_cast<DecisionEngine>(own->clone(true))->clone_index());
      }
    });
  }
  // The lists may be read only after the threads have ended. Destroying a std::thread that is
  // still joinable would also terminate the program.
  for (auto& thread : threads) thread.join();
  std::set<uint32_t> all;
  for (const auto& list : numbers) all.insert(list.begin(), list.end());
  // Eight threads with one clone of their own and 25 further clones make 8 * 26 = 208 numbers. A
  // number given twice would shrink the set. With 208 distinct values, a smallest of 1 and a
  // largest of 208, there is no gap either.
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * (kClonesEach + 1)));
  EXPECT_EQ(*all.begin(), 1u);
  EXPECT_EQ(*all.rbegin(), static_cast<uint32_t>(kThreads * (kClonesEach + 1)));
}

TEST_F(DecisionEngineTest, AClonesCopiesMembersAndKeepsEverySetting) {
  auto engine = make_engine(true);
  engine->settings().name = "source";
  engine->settings().change_image_size = true;
  engine->settings().scale_factor = 0.75;
  engine->settings().font_metrics_file_name = "fonts.bin";
  // The three counters get different values above zero, so that a copied counter can be told from
  // one that starts again.
  engine->reads() = 4;
  engine->decided_lines() = 9;
  engine->reprocessing_dumps() = 3;
  call_log().clear();
  auto copy = std::static_pointer_cast<DecisionEngine>(engine->clone(false));
  // The argument of clone is passed on to the members and logged as 0. Recovery recognizer 5 is
  // cloned before seed engine 4, and the models come last in list order.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer1 clone 0", "recognizer2 clone 0", "engine3 clone 0",
                                                  "recognizer5 clone 0", "engine4 clone 0", "segmentor6 clone 0",
                                                  "model7 clone 0", "model8 clone 0", "model9 clone 0"}));
  const ocr::DecisionEngineComponents& c = copy->components();
  EXPECT_EQ(static_cast<FakeRecognizer&>(*c.recognizer).clone_generation, 1);
  EXPECT_NE(c.recognizer, engine->components().recognizer);
  EXPECT_EQ(static_cast<FakeEngine&>(*c.other_engine).marker, 4);
  EXPECT_EQ(static_cast<FakeSegmentor&>(*c.segmentor).clone_generation, 1);
  ASSERT_EQ(c.language_models_step2.size(), 1u);
  EXPECT_EQ(static_cast<FakeModel&>(*c.language_models_step2[0]).marker, 9);
  EXPECT_EQ(copy->get_name(), "source");
  EXPECT_TRUE(copy->settings().change_image_size);
  EXPECT_EQ(copy->settings().scale_factor, 0.75);
  EXPECT_EQ(copy->settings().font_metrics_file_name, "fonts.bin");
  EXPECT_EQ(copy->reads(), 4u);
  EXPECT_EQ(copy->decided_lines(), 9u);
  // Reads and decided lines carry over to the clone, while the count of reprocessing dumps starts
  // again at zero.
  EXPECT_EQ(copy->reprocessing_dumps(), 0u);

  // Absent companions stay absent.
  auto alone = std::static_pointer_cast<DecisionEngine>(make_engine(false)->clone(true));
  EXPECT_EQ(alone->components().latinRecognizer_, nullptr);
  EXPECT_EQ(alone->components().recovery_engine, nullptr);
}

// An engine loading from a directory holding the data files it names.
class DecisionEngineResources : public DecisionEngineTest {
 protected:
  void SetUp() override {
    DecisionEngineTest::SetUp();
    dir_ = test_support::test_out_dir("decision_test_out/engine_resources");
    // The metrics hold no fonts, but the file has to exist, because loading resources looks for it
    // whether or not a word list is named.
    font_metrics_tool::save_font_metrics(ocr::AllFontMetrics{}, dir_ / "fonts.bin");
    resource_writer::BinaryWriter words;
    language_data::write_lexicon(words, ocr::Lexicon{});
    words.save(dir_ / "words.bin");
    // This directory is the whole search path, so a file name that was not written above cannot be
    // found.
    directories_ = {dir_.u16string()};
    // The table source is set for the whole process, not for one engine. TearDown has to take it
    // back, or later tests would get this fake table.
    ocr_asian::set_prepro_table_source(&fake_prepro_table);
    prepro_calls() = 0;
  }
  void TearDown() override { ocr_asian::set_prepro_table_source(nullptr); }

  static int& prepro_calls() {
    static int calls = 0;
    return calls;
  }
  // The table is static because the engine keeps the pointer after this call and shares it with
  // its clones. The "prepro" entry marks in the log when the table was fetched relative to the
  // members' loads.
  static const common::PreproFunctions* fake_prepro_table() {
    static common::PreproFunctions table{};
    ++prepro_calls();
    call_log().push_back("prepro");
    return &table;
  }

  // Names the metrics file, without which loading fails. The word list stays unnamed, so an engine
  // from here ends up without a lexicon unless the test names one.
  std::shared_ptr<DecisionEngine> engine_with_files(bool companions) {
    auto engine = make_engine(companions);
    engine->settings().font_metrics_file_name = "fonts.bin";
    return engine;
  }

  std::filesystem::path dir_;
  ocr::SearchDirectories directories_;
};

TEST_F(DecisionEngineResources, TheManagerHoldsEachMembersManagerInItsPlace) {
  auto engine = engine_with_files(true);
  auto manager = engine->create_ressources_manager();
  // The companions are asked first, then the segmentor, and the recognizer last. Models do not
  // appear, because they have no manager of their own.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"recognizer2 manager", "engine3 manager", "engine4 manager",
                                                  "recognizer5 manager", "segmentor6 manager",
                                                  "recognizer1 manager"}));
  auto* m = dynamic_cast<ocr::DecisionEngineRessourcesManager*>(manager.get());
  ASSERT_NE(m, nullptr);
  // Comparing the owner of each slot catches two managers of the same type in swapped places,
  // which a mere null check would let pass.
  EXPECT_EQ(engine_parts::owner_of(*m->recognizer_manager()), "recognizer1");
  EXPECT_EQ(engine_parts::owner_of(*m->latin_recognizer_manager()), "recognizer2");
  EXPECT_EQ(engine_parts::owner_of(*m->latin_recognizer_with_decision_manager()), "engine3");
  EXPECT_EQ(engine_parts::owner_of(*m->other_engine_manager()), "engine4");
  EXPECT_EQ(engine_parts::owner_of(*m->recovery_engine_manager()), "recognizer5");
  EXPECT_EQ(engine_parts::owner_of(*m->segmentor_manager()), "segmentor6");
  auto alone = engine_with_files(false)->create_ressources_manager();
  auto* a = dynamic_cast<ocr::DecisionEngineRessourcesManager*>(alone.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->latin_recognizer_manager(), nullptr);
  EXPECT_EQ(a->other_engine_manager(), nullptr);
}

TEST_F(DecisionEngineResources, LoadingHandsEachMemberItsManagerInOrder) {
  auto engine = engine_with_files(true);
  engine->settings().korean_dictionary_file_name = "words.bin";
  auto manager = engine->create_ressources_manager();
  call_log().clear();
  engine->init_ressources(directories_, manager);
  // The preprocessing table comes first, and models come last. The seed engine gets its character
  // set right after its own load, when both Latin members are already loaded. Models receive the
  // engine's whole manager, where the other members receive the one made for them.
  EXPECT_EQ(call_log(),
            (std::vector<std::string>{"prepro", "segmentor6 load segmentor6", "recognizer1 load recognizer1",
                                      "recognizer5 load recognizer5", "recognizer2 load recognizer2",
                                      "engine3 load engine3", "engine4 load engine4", "engine4 charset",
                                      "model7 load DecisionEngineRessourcesManager",
                                      "model8 load DecisionEngineRessourcesManager",
                                      "model9 load DecisionEngineRessourcesManager"}));
  EXPECT_NE(engine->prepro_functions(), nullptr);
  ASSERT_NE(engine->font_metrics(), nullptr);
  ASSERT_NE(engine->lexicon(), nullptr);
  auto* other = static_cast<FakeEngine*>(engine->components().other_engine.get());
  EXPECT_EQ(other->charset, engine->get_default_character_set());

  // Loading again fetches the same shared data; clones share it too.
  const auto metrics = engine->font_metrics();
  // The same manager is passed a second time, and the pointer to the metrics must stay equal: the
  // data is found again in the manager instead of being read into a second copy.
  engine->init_ressources(directories_, manager);
  EXPECT_EQ(engine->font_metrics(), metrics);
  auto copy = std::static_pointer_cast<DecisionEngine>(engine->clone(true));
  EXPECT_EQ(copy->font_metrics(), metrics);
  EXPECT_EQ(copy->lexicon(), engine->lexicon());
  EXPECT_EQ(copy->prepro_functions(), engine->prepro_functions());
}

TEST_F(DecisionEngineResources, TheSeedEngineSharesTheOutsideEnginesManager) {
  auto engine = engine_with_files(true);
  // The class name of the recognizer's manager decides here. With this name the seed engine is
  // loaded from recognizer 1's manager, where it otherwise gets its own and logs "engine4 load
  // engine4".
  static_cast<FakeRecognizer&>(*engine->components().recognizer).manager_class = "CorvaneSCRRessourceManager";
  engine->init_ressources(directories_);
  EXPECT_NE(std::find(call_log().begin(), call_log().end(), "engine4 load recognizer1"), call_log().end());
}

TEST_F(DecisionEngineResources, FontMetricsAreAlwaysFetchedAndTheWordListOnlyWhenNamed) {
  auto engine = engine_with_files(false);
  engine->init_ressources(directories_);
  EXPECT_NE(engine->font_metrics(), nullptr);
  EXPECT_EQ(engine->lexicon(), nullptr);

  // Without a font metrics file of its name on the search path the engine
  // does not initialise, also with the default name.
  for (const char* name : {"absent.bin", "error_font_metrics_was_not_defined.bin"}) {
    auto missing = make_engine(false);
    // In the second round the setting is left untouched, so the name the search fails on is the
    // default one.
    if (std::string(name) != "error_font_metrics_was_not_defined.bin") missing->settings().font_metrics_file_name = name;
    const std::string failure = failure_of([&] { missing->init_ressources(directories_); });
    // rfind with start position 0 can match nowhere but at the beginning, which makes this a test
    // for a prefix.
    EXPECT_EQ(failure.rfind("error while searching for file in search path ", 0), 0u) << failure;
    EXPECT_NE(failure.find(name), std::string::npos) << failure;
  }
  auto no_words = engine_with_files(false);
  no_words->settings().korean_dictionary_file_name = "absent_words.bin";
  EXPECT_NE(failure_of([&] { no_words->init_ressources(directories_); }).find("absent_words.bin"),
            std::string::npos);
  EXPECT_NE(no_words->font_metrics(), nullptr);  // the steps before took effect
}

TEST_F(DecisionEngineResources, AManagerOfAnotherClassIsRefusedAfterThePreprocessingTable) {
  auto engine = engine_with_files(true);
  common::RessourcesManager other;
  call_log().clear();
  EXPECT_EQ(failure_of([&] { engine->load_ressources(directories_.begin(), directories_.end(), other); }),
            "can't cast ref to DecisionEngineRessourcesManager");
  // The table is fetched before the manager's class is looked at, so it stays set after the
  // refusal. Font metrics and members come after that check and are not reached.
  EXPECT_EQ(call_log(), (std::vector<std::string>{"prepro"}));
  EXPECT_NE(engine->prepro_functions(), nullptr);
  EXPECT_EQ(engine->font_metrics(), nullptr);
}

// A host may hand one manager to engines of different make-up; a member
// whose manager the shared one lacks is refused by name.
TEST_F(DecisionEngineResources, AManagerMadeForAnEngineWithoutAMembersManagerIsRefused) {
  auto plain = engine_with_files(false);
  auto manager = plain->create_ressources_manager();
  auto full = engine_with_files(true);
  call_log().clear();
  // The plain engine's manager lacks the slots of all four companions. The message names
  // recovery_engine because loading reaches that one first, right after segmentor and recognizer,
  // and those two stay loaded.
  EXPECT_EQ(failure_of([&] { full->init_ressources(directories_, manager); }),
            "the DecisionEngineRessourcesManager holds no resources manager for the engine's recovery_engine");
  EXPECT_EQ(call_log(), (std::vector<std::string>{"prepro", "segmentor6 load segmentor6",
                                                  "recognizer1 load recognizer1"}));
}

TEST_F(DecisionEngineResources, APreprocessingLibraryThatCannotLoadStopsEverything) {
  // The unary plus turns the lambda, which captures nothing, into the plain function pointer the
  // setter is given here.
  ocr_asian::set_prepro_table_source(+[]() -> const common::PreproFunctions* {
    throw std::string("error, could not open library prepro.dll");
  });
  auto engine = engine_with_files(true);
  auto manager = engine->create_ressources_manager();
  call_log().clear();
  EXPECT_EQ(failure_of([&] { engine->init_ressources(directories_, manager); }),
            "error, could not open library prepro.dll");
  // This source logs nothing itself, so the empty log speaks for the members: none was loaded
  // after the table had failed.
  EXPECT_TRUE(call_log().empty());
}

TEST(DebugPaths, JoinAndStem) {
  struct Case {
    const char* directory;
    const char* name;
    const char* joined;
  };
  // Two rows differ from the / operator of std::filesystem::path. That operator would drop "d" in
  // front of "/abs.txt" and would add a trailing separator for an empty name, while join_path
  // gives "d/abs.txt" and "d".
  for (const Case& c : {Case{"d", "f.txt", "d/f.txt"}, Case{"d/", "f.txt", "d/f.txt"}, Case{"", "f.txt", "f.txt"},
                        Case{"d", "", "d"}, Case{"d", "/abs.txt", "d/abs.txt"}, Case{"/a/b", "3", "/a/b/3"}}) {
    EXPECT_EQ(ocr::join_path(c.directory, c.name), std::filesystem::path(c.joined)) << c.directory << " + " << c.name;
  }
  // Only the last extension goes, so "page.one.tiff" becomes "page.one". The names "." and ".."
  // consist of dots without an extension and come back whole.
  EXPECT_EQ(ocr::path_component_to_string("dir/page.one.tiff"), "page.one");
  EXPECT_EQ(ocr::path_component_to_string("dir/page"), "page");
  EXPECT_EQ(ocr::path_component_to_string(".."), "..");
  EXPECT_EQ(ocr::path_component_to_string("."), ".");
}

}  // namespace
