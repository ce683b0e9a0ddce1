// The fitted recognizer around a scripted one: the re-scoring of its
// answers, what it hands on unchanged, its clones, and its record read from
// both forms through the registry.
#include "recognizers/fitted/fitted_single_char_recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/core/exceptions.h"
#include "foundation/image/basic_image.h"
#include "recognizers/fitted/fitted_records.h"
#include "serialization/loader_catalogue.h"
#include "serialization/resource_loading.h"
#include "tests/recognizers/fitted/scripted_recognizer.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"

namespace fitted_test {
namespace {

using ocr::FittedSingleCharRecognizer2;
using ocr::LogisticFunction;

// Checks a recognizer that wraps another one and turns the local values of its answer into fitted
// probabilities. Most tests go through Wrapped, which scripts the inner recognizer's next answer,
// calls the outer one and inspects the returned result. The expected numbers come from two
// functions: one gives the first alternative its probability, the other scales the rest by their
// distance from it. The record tests write the same structure in binary and XML, read it back
// through the registry, and cover deep nesting and a missing inner recognizer.
const common::BasicImage& blank_image() {
  static const common::BasicImage image(8, 8, common::kGreyImage, 300, 300);
  return image;
}

struct Wrapped {
  // Declared before fitted because members are initialised in this order and the constructor
  // passes sub to the fitted recognizer.
  std::shared_ptr<ScriptedRecognizer> sub = std::make_shared<ScriptedRecognizer>();
  std::shared_ptr<FittedSingleCharRecognizer2> fitted;

  Wrapped(const LogisticFunction& has, const LogisticFunction& best)
      : fitted(std::make_shared<FittedSingleCharRecognizer2>(sub, has, best)) {}

  // Scripts the inner answer first, then recognises. The returned result belongs to the fitted
  // recognizer and is filled again by the next call, so a test that needs old values copies them
  // beforehand.
  const ocr::SingleBlobResult* recognise(const std::vector<double>& local_values) {
    sub->next_answer = local_values;
    return fitted->recognise(blank_image(), nullptr, nullptr, false, nullptr, nullptr);
  }
};

std::vector<double> global_probas(const ocr::SingleBlobResult& result) {
  std::vector<double> out;
  // Ids are followed until a negative one, which marks the end; an answer without alternatives
  // starts with -1 and gives an empty list.
  for (int32_t id = result.get_first_alternative(); id >= 0; id = result.get_next_alternative(id)) {
    out.push_back(result.get_alternative_global_proba(id));
  }
  return out;
}

// One row of the table below: the inner answer's local values and the two functions applied to
// them. The first local value is the reference point for the others.
struct RescoringCase {
  const char* name;
  std::vector<double> local_values;
  LogisticFunction has_a_solution;
  LogisticFunction is_best_solution;
};

TEST(FittedRecognizer, RescoresEveryAlternativeFromTheFirstOnesLocalValue) {
  const std::vector<RescoringCase> cases = {
      {"decay", {2.0, 3.0, 2.0, 5.0}, {1.5, -4.0}, {0.8, -0.7}},
      {"one alternative", {0.25}, {-2.0, 1.0}, {5.0, 5.0}},
      // A decay above 1 lets a later alternative beat the first one.
      {"later alternative best", {1.0, 1.5, 4.0}, {0.5, -1.0}, {3.0, 0.0}},
      {"negative gap", {3.0, 2.5}, {1.0, -2.0}, {0.5, 1.0}},
  };
  for (const RescoringCase& c : cases) {
    SCOPED_TRACE(c.name);
    Wrapped w(c.has_a_solution, c.is_best_solution);
    const ocr::SingleBlobResult* result = w.recognise(c.local_values);
    const double x0 = c.local_values[0];
    // The probability that the answer holds a solution at all, taken from the first local value
    // alone. In "decay" x0 is 2, so the exponent is 1.5 * 2 - 4 = -1 and h is about 0.731.
    const double h = 1.0 / (std::exp(c.has_a_solution.a * x0 + c.has_a_solution.b) + 1.0);
    std::vector<double> expected;
    double best = 0.0;
    for (double x : c.local_values) {
      // An alternative at exactly the first local value gets factor 1, whatever its position.
      // Others get a * exp(b * (x - x0)): in "decay" the value 3 gives 0.8 * exp(-0.7), about
      // 0.397, and so a probability near 0.290, while the third value, again 2, keeps 0.731.
      const double g = x == x0 ? 1.0 : c.is_best_solution.a * std::exp(c.is_best_solution.b * (x - x0));
      expected.push_back(g * h);
      // The best is the maximum over all alternatives, not the first one's value. In "later
      // alternative best" h is about 0.622 and the factor is 3, so the best is about 1.867;
      // results are not cut off at 1.
      best = std::max(best, g * h);
    }
    const std::vector<double> got = global_probas(*result);
    // An assertion rather than an expectation, since the loop after it indexes both lists by the
    // same i.
    ASSERT_EQ(got.size(), expected.size());
    // Compared within a few units in the last place, because the product may be formed in another
    // order than here.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
    // The first alternative, and any at the same local value, get h exactly.
    EXPECT_EQ(got[0], ocr::logistic_of(c.has_a_solution, x0));
    EXPECT_DOUBLE_EQ(result->get_best_proba(), best);
    // Everything but the probabilities is the wrapped answer's.
    int32_t id = result->get_first_alternative();
    // Ids are expected to be the positions 0, 1, 2 and so on. The id is advanced once more after
    // the last alternative, which is why it must be -1 after the loop.
    for (size_t i = 0; i < c.local_values.size(); ++i, id = result->get_next_alternative(id)) {
      ASSERT_EQ(id, static_cast<int32_t>(i));
      EXPECT_EQ(result->get_alternative_local_proba(id), c.local_values[i]);
      EXPECT_EQ(result->get_alternative_value(id), std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    EXPECT_EQ(id, -1);
  }
}

TEST(FittedRecognizer, AnAnswerWithoutAlternativesHasBestProbabilityZero) {
  Wrapped w({1.0, 1.0}, {1.0, 1.0});
  // Leaves two fitted values behind, so that the empty answer after it has something to clear.
  w.recognise({2.0, 1.0});
  const ocr::SingleBlobResult* result = w.recognise({});
  EXPECT_EQ(result->get_first_alternative(), -1);
  EXPECT_EQ(result->get_best_proba(), 0.0);
  // The previous answer's fitted values are gone.
  EXPECT_EQ(result->get_alternative_global_proba(0), 0.0);
}

TEST(FittedRecognizer, ConstructorValuesGiveOneHalfToTheFirstAndZeroToOtherValues) {
  auto sub = std::make_shared<ScriptedRecognizer>();
  // The default constructor sets no inner recognizer and leaves both functions at zero;
  // set_sub_recognizer has to be called before the first recognition.
  FittedSingleCharRecognizer2 fitted;
  EXPECT_EQ(fitted.has_a_solution(), (LogisticFunction{0.0, 0.0}));
  EXPECT_EQ(fitted.is_best_solution(), (LogisticFunction{0.0, 0.0}));
  EXPECT_EQ(fitted.sub_recognizer(), nullptr);
  fitted.set_sub_recognizer(sub);
  sub->next_answer = {4.0, 4.5, 4.0, 9.0};
  const ocr::SingleBlobResult* result = fitted.recognise(blank_image(), nullptr, nullptr, false, nullptr, nullptr);
  // With both functions zero, h is 1 / (exp(0) + 1) = 0.5. The first and third values are both 4.0
  // and keep 0.5, while the factor a = 0 wipes out the values 4.5 and 9.0.
  EXPECT_EQ(global_probas(*result), (std::vector<double>{0.5, 0.0, 0.5, 0.0}));
  EXPECT_EQ(result->get_best_proba(), 0.5);
}

TEST(FittedRecognizer, BothRecognitionsHandTheirArgumentsOnAndAnswerWithTheOneResult) {
  Wrapped w({1.0, 0.0}, {1.0, -1.0});
  common::DummyProgressMonitor monitor;
  ocr::MetaData meta;
  const std::vector<int> preselection = {4, 6};
  unsigned char flags[3] = {0, 0, 0};
  w.sub->next_answer = {1.0};
  const ocr::SingleBlobResult* plain = w.fitted->recognise(blank_image(), &monitor, &meta, true, &preselection, flags);
  EXPECT_EQ(w.sub->log.back(), "recognise");
  // Addresses are compared here, not contents: the wrapper has to pass on the caller's own
  // objects. blank_image() returns one static image, so its address is the same at each call.
  EXPECT_EQ(w.sub->last_image, &blank_image());
  EXPECT_EQ(w.sub->last_monitor, &monitor);
  EXPECT_EQ(w.sub->last_meta_data, &meta);
  EXPECT_TRUE(w.sub->last_allow_rotated);
  EXPECT_EQ(w.sub->last_preselection, &preselection);
  EXPECT_EQ(w.sub->last_flags, flags);

  w.sub->next_answer = {1.0, 2.0};
  // The second call uses other values than the first, so arguments left over from the first would
  // be noticed.
  const ocr::SingleBlobResult* ex = w.fitted->recognise_ex(blank_image(), 7, nullptr, nullptr, false, nullptr, nullptr);
  EXPECT_EQ(w.sub->log.back(), "recognise_ex");
  EXPECT_EQ(w.sub->last_hint, 7);
  EXPECT_FALSE(w.sub->last_allow_rotated);
  EXPECT_EQ(w.sub->last_preselection, nullptr);
  // Both entry points fill one result object, so plain now shows the second answer too, with its
  // two alternatives.
  EXPECT_EQ(ex, plain);
  EXPECT_EQ(ex->get_class_name(), "FittedSingleBlobResult2");
  EXPECT_EQ(global_probas(*ex).size(), 2u);
}

TEST(FittedRecognizer, AFailureOfTheWrappedRecognizerPassesThroughAndKeepsTheLastAnswer) {
  Wrapped w({1.0, -3.0}, {0.9, -0.5});
  for (bool ex : {false, true}) {
    SCOPED_TRACE(ex ? "recognise_ex" : "recognise");
    const ocr::SingleBlobResult* result = w.recognise({1.0, 2.0, 3.0});
    // Taken as a copy, because result points at the live object that a faulty update would change.
    const std::vector<double> before = global_probas(*result);
    const double best_before = result->get_best_proba();
    // The scripted recognizer throws before it touches its own answer. The fitted one must
    // therefore not clear or rescore its values until the inner call has returned, or the
    // comparison at the end of the loop body would fail.
    w.sub->fail_next = true;
    w.sub->next_answer = {};
    try {
      if (ex) {
        w.fitted->recognise_ex(blank_image(), 0, nullptr, nullptr, false, nullptr, nullptr);
      } else {
        w.fitted->recognise(blank_image(), nullptr, nullptr, false, nullptr, nullptr);
      }
      FAIL() << "the failure did not pass through";
    } catch (const std::string& text) {
      EXPECT_EQ(text, "scripted failure");
    }
    EXPECT_EQ(global_probas(*result), before);
    EXPECT_EQ(result->get_best_proba(), best_before);
  }
}

TEST(FittedRecognizer, EveryOtherOperationIsTheWrappedRecognizers) {
  Wrapped w({0.0, 0.0}, {0.0, 0.0});
  ScriptedRecognizer& sub = *w.sub;
  FittedSingleCharRecognizer2& fitted = *w.fitted;
  EXPECT_EQ(fitted.get_nb_languages(), 3);
  // The scripted recognizer returns 100 + n for language n, so 102 shows that the index was handed
  // on.
  EXPECT_EQ(fitted.get_nth_language(2), 102);
  CharacterSet expected;
  expected.assign_from_text(u"xyz", false);
  EXPECT_EQ(fitted.get_default_character_set(), expected);
  EXPECT_EQ(fitted.create_ressources_manager(), sub.manager);
  fitted.set_option_value(9);
  fitted.set_debug_log_dir(u"dir");
  fitted.set_print_debug_log(true);
  fitted.set_latin_resources(nullptr);
  fitted.set_auto_init_latin_resources(false);
  fitted.set_character_set(CharacterSet(true));
  // The log is compared as a whole, so an extra, missing or reordered call fails. The language and
  // character set getters are not logged. The 3 after set_debug_log_dir is the length of "dir".
  EXPECT_EQ(sub.log, (std::vector<std::string>{"create_ressources_manager", "set_option_value 9",
                                               "set_debug_log_dir 3", "set_print_debug_log true",
                                               "set_latin_resources none", "set_auto_init_latin_resources false",
                                               "set_character_set"}));
  // Initialisation: the wrapped recognizer's manager, loaded by it.
  sub.log.clear();
  // Initialisation is two steps on the inner recognizer: it creates the manager, then loads into
  // that same manager from the range of two directories.
  fitted.init_ressources(ocr::SearchDirectories{u"one", u"two"});
  EXPECT_EQ(sub.log, (std::vector<std::string>{"create_ressources_manager", "load_ressources 2"}));
  EXPECT_EQ(sub.loaded_with, sub.manager.get());
}

TEST(FittedRecognizer, WithoutAWrappedRecognizerEveryOperationSaysWhatItNeeded) {
  FittedSingleCharRecognizer2 fitted;
  try {
    fitted.recognise(blank_image(), nullptr, nullptr, false, nullptr, nullptr);
    FAIL();
  } catch (const std::string& text) {
    EXPECT_EQ(text, "FittedSingleCharRecognizer2: recognise needs a sub_recognizer, and none was given");
  }
  // Here just the type of the exception is checked; the exact text is compared for recognise
  // alone.
  EXPECT_THROW(fitted.get_nb_languages(), std::string);
  EXPECT_THROW(fitted.clone_single_char(true), std::string);
  EXPECT_THROW(fitted.init_ressources(ocr::SearchDirectories{}), std::string);
}

TEST(FittedRecognizer, ClonesCarryTheFunctionsAndTheWrappedRecognizersCloneOfTheSameFlag) {
  Wrapped w({1.25, -0.5}, {0.75, -2.0});
  w.recognise({1.0, 2.0});
  // The values are copied out, so they can be compared after the clones have been changed.
  const std::vector<double> original_answer = global_probas(*w.recognise({1.0, 2.0}));
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    // The clone comes back as its base type and has to be cast before its functions and inner
    // recognizer can be looked at.
    const auto clone = std::dynamic_pointer_cast<FittedSingleCharRecognizer2>(w.fitted->clone_single_char(flag));
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, w.fitted);
    EXPECT_EQ(clone->get_class_name(), "FittedSingleCharRecognizer2");
    EXPECT_EQ(clone->has_a_solution(), w.fitted->has_a_solution());
    EXPECT_EQ(clone->is_best_solution(), w.fitted->is_best_solution());
    const auto sub_clone = std::dynamic_pointer_cast<ScriptedRecognizer>(clone->sub_recognizer());
    ASSERT_NE(sub_clone, nullptr);
    EXPECT_TRUE(sub_clone->made_by_clone);
    // The inner recognizer is cloned as well, with the caller's flag. Sharing it would fail here,
    // since made_by_clone is set on copies alone.
    EXPECT_EQ(sub_clone->clone_flag, flag);
    EXPECT_EQ(sub_clone->original, w.sub.get());
    // The clone's functions are its own, and so is its result.
    clone->has_a_solution().a = 0.0;
    clone->has_a_solution().b = 0.0;
    sub_clone->next_answer = {7.0};
    const ocr::SingleBlobResult* clone_answer =
        clone->recognise(blank_image(), nullptr, nullptr, false, nullptr, nullptr);
    EXPECT_EQ(global_probas(*clone_answer), (std::vector<double>{0.5}));
    EXPECT_EQ(w.fitted->has_a_solution(), (LogisticFunction{1.25, -0.5}));
    EXPECT_EQ(global_probas(*w.recognise({1.0, 2.0})), original_answer);
  }
}

TEST(FittedRecognizer, ClassNameIsTheRegistryKey) {
  const FittedSingleCharRecognizer2 fitted;
  EXPECT_EQ(fitted.get_class_name(), "FittedSingleCharRecognizer2");
  EXPECT_EQ(fitted.get_class_name().size(), 27u);
  // Records are written with this constant and the object reports its name through get_class_name,
  // so the two must stay equal; changing the text would make existing records unreadable.
  EXPECT_STREQ(FittedSingleCharRecognizer2::kClassName, "FittedSingleCharRecognizer2");
}

// ---- The record ----

// A fitted recognizer's record around a scripted one (tag < 0: an empty
// class-name pair instead).
template <class W>
std::string fitted_record(uint32_t version, int tag) {
  // Members are written in the order sub_recognizer, has_a_solution, is_best_solution, with the
  // inner recognizer's whole body inside the first. The root is object 0 and the inner one object
  // 1.
  W w;
  w.begin_root("engine");
  w.write_class_names(FittedSingleCharRecognizer2::kClassName, "SingleCharRecognizer");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", version);
  w.begin_member("sub_recognizer");
  if (tag < 0) {
    // No reference or body follows the empty pair, which is how the record says that there is no
    // inner recognizer.
    w.write_class_names("", "");
  } else {
    w.write_class_names(ScriptedRecognizer::kClassName, "SingleCharRecognizer");
    w.write_reference(resource_writer::ReferenceKind::kShared, 1);
    w.begin_object("shared_pointer_value", 0);
    w.write_int("tag", tag);
    w.end_object("shared_pointer_value");
  }
  w.end_member("sub_recognizer");
  write_logistic(w, "has_a_solution", 1.5, -4.25);
  write_logistic(w, "is_best_solution", 0.875, -0.5);
  w.end_object("pointer_value");
  w.end_root("engine");
  return w.bytes();
}

class FittedRecord : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Both classes are needed: the root is looked up as a fitted recognizer and its inner member
    // as a scripted one, each under the base SingleCharRecognizer.
    vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, FittedSingleCharRecognizer2>();
    vesk_serialization::add_resource_class<ocr::SingleCharRecognizer, ScriptedRecognizer>();
  }

  // The record in both forms, saved and loaded as an engine file.
  std::vector<std::shared_ptr<ocr::SingleCharRecognizer>> load_both(uint32_t version, int tag) {
    const std::filesystem::path dir = test_support::test_out_dir("recognizers_fitted_test_out");
    std::vector<std::shared_ptr<ocr::SingleCharRecognizer>> loaded;
    for (const char* extension : {".bin", ".xml"}) {
      const bool xml = std::string(extension) == ".xml";
      const std::string bytes = xml ? fitted_record<resource_writer::XmlWriter>(version, tag)
                                    : fitted_record<resource_writer::BinaryWriter>(version, tag);
      const std::filesystem::path path = dir / (std::string("fitted") + extension);
      {
        // The inner block closes the stream, so that the bytes are on disk before load_from_file
        // opens the path.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
      }
      std::shared_ptr<ocr::SingleCharRecognizer> recognizer;
      common::load_from_file(recognizer, "engine", path);
      loaded.push_back(std::move(recognizer));
    }
    return loaded;
  }
};

TEST_F(FittedRecord, BothFormsReadTheWrappedRecognizerAndBothFunctionsAtAnyVersion) {
  // Versions 0 and 5 share one layout, and the number is expected to make no difference to what is
  // read.
  for (uint32_t version : {0u, 5u}) {
    for (const auto& recognizer : load_both(version, 42)) {
      const auto* fitted = dynamic_cast<FittedSingleCharRecognizer2*>(recognizer.get());
      ASSERT_NE(fitted, nullptr);
      EXPECT_EQ(fitted->has_a_solution(), (LogisticFunction{1.5, -4.25}));
      EXPECT_EQ(fitted->is_best_solution(), (LogisticFunction{0.875, -0.5}));
      const auto sub = std::dynamic_pointer_cast<ScriptedRecognizer>(fitted->sub_recognizer());
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->tag, 42);
      // The result read from the file answers with the functions read.
      sub->next_answer = {3.0, 4.0};
      const ocr::SingleBlobResult* result = recognizer->recognise(blank_image(), nullptr, nullptr, false, nullptr,
                                                                  nullptr);
      // At the first value 3 the exponent is 1.5 * 3 - 4.25 = 0.25, so h is about 0.438. The
      // second value lies 1 further on and gets 0.438 * 0.875 * exp(-0.5), about 0.232.
      const double h = 1.0 / (std::exp(1.5 * 3.0 - 4.25) + 1.0);
      EXPECT_EQ(global_probas(*result)[0], h);
      EXPECT_DOUBLE_EQ(global_probas(*result)[1], h * 0.875 * std::exp(-0.5));
    }
  }
}

// A chain of `depth` fitted recognizers around a scripted one, the outer
// one the root (index 0, the inner ones shared 1, 2, ...).
template <class W>
std::string nested_record(int depth) {
  W w;
  w.begin_root("engine");
  w.write_class_names(FittedSingleCharRecognizer2::kClassName, "SingleCharRecognizer");
  w.write_reference(resource_writer::ReferenceKind::kPointer, 0);
  w.begin_object("pointer_value", 0);
  // Opens the inner levels without closing them, so each lies inside the one before. With depth 2
  // the loop runs once and opens object 1; the scripted recognizer is then object 2.
  for (int level = 1; level < depth; ++level) {
    w.begin_member("sub_recognizer");
    w.write_class_names(FittedSingleCharRecognizer2::kClassName, "SingleCharRecognizer");
    w.write_reference(resource_writer::ReferenceKind::kShared, static_cast<uint32_t>(level));
    w.begin_object("shared_pointer_value", 0);
  }
  w.begin_member("sub_recognizer");
  w.write_class_names(ScriptedRecognizer::kClassName, "SingleCharRecognizer");
  w.write_reference(resource_writer::ReferenceKind::kShared, static_cast<uint32_t>(depth));
  w.begin_object("shared_pointer_value", 0);
  w.write_int("tag", 7);
  w.end_object("shared_pointer_value");
  w.end_member("sub_recognizer");
  // Closes from the innermost level outwards. The two functions follow sub_recognizer in the
  // record, so each level's can be written only after everything nested in it.
  for (int level = depth - 1; level >= 0; --level) {
    // The slope depends on the level, so a test can tell them apart: 0 for the root and 0.5 for
    // the first level inside it.
    write_logistic(w, "has_a_solution", 0.5 * level, -1.0);
    write_logistic(w, "is_best_solution", 1.0, -0.25);
    // The root was opened as a plain pointer and has no enclosing member, so level 0 ends under
    // another name and skips the end_member after it.
    w.end_object(level == 0 ? "pointer_value" : "shared_pointer_value");
    if (level > 0) w.end_member("sub_recognizer");
  }
  w.end_root("engine");
  return w.bytes();
}

TEST_F(FittedRecord, FittedRecognizersNestAndTooDeepANestingIsRefused) {
  for (const common::ResourceForm form : {common::ResourceForm::kBinary, common::ResourceForm::kXml}) {
    const bool xml = form == common::ResourceForm::kXml;
    SCOPED_TRACE(xml ? "xml" : "binary");
    const std::string two = xml ? nested_record<resource_writer::XmlWriter>(2)
                                : nested_record<resource_writer::BinaryWriter>(2);
    common::FileReadBuffer buffer(two.data(), two.size());
    const auto root = common::read_resource_root<ocr::SingleCharRecognizer>(buffer, form, "engine");
    const auto* outer = dynamic_cast<const FittedSingleCharRecognizer2*>(root.get());
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->has_a_solution(), (LogisticFunction{0.0, -1.0}));
    const auto inner = std::dynamic_pointer_cast<FittedSingleCharRecognizer2>(outer->sub_recognizer());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->has_a_solution(), (LogisticFunction{0.5, -1.0}));
    ASSERT_NE(std::dynamic_pointer_cast<ScriptedRecognizer>(inner->sub_recognizer()), nullptr);

    // A chain far deeper than any engine holds fails cleanly.
    const std::string deep = xml ? nested_record<resource_writer::XmlWriter>(1000)
                                 : nested_record<resource_writer::BinaryWriter>(1000);
    common::FileReadBuffer deep_buffer(deep.data(), deep.size());
    try {
      common::read_resource_root<ocr::SingleCharRecognizer>(deep_buffer, form, "engine");
      FAIL() << "a chain of 1000 was read";
    } catch (const std::string& text) {
      // Read from memory, the error arrives as a plain std::string and can be compared whole.
      EXPECT_EQ(text, common::nesting_too_deep_error());
    }
  }
}

TEST_F(FittedRecord, ARecordNamingNoWrappedRecognizerIsRefused) {
  for (const char* extension : {".bin", ".xml"}) {
    SCOPED_TRACE(extension);
    const std::filesystem::path dir = test_support::test_out_dir("recognizers_fitted_test_out");
    const bool xml = std::string(extension) == ".xml";
    const std::string bytes = xml ? fitted_record<resource_writer::XmlWriter>(0, -1)
                                  : fitted_record<resource_writer::BinaryWriter>(0, -1);
    const std::filesystem::path path = dir / (std::string("no_sub") + extension);
    {
      // The stream is closed at the end of this block, before the file is loaded.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    std::shared_ptr<ocr::SingleCharRecognizer> recognizer;
    try {
      common::load_from_file(recognizer, "engine", path);
      FAIL() << "a record without a sub_recognizer was read";
    } catch (const common::BasicException& e) {
      EXPECT_EQ(e.code(), -15002);
      // Reading through load_from_file gives a BasicException, whose message is searched for the
      // text because it may hold more than that.
      EXPECT_NE(e.message().find("error in serialization of FittedSingleCharRecognizer2 : the record names no "
                                 "sub_recognizer"),
                std::string::npos)
          << e.message();
    }
    // The failed load must leave the caller's pointer empty, not holding a half-read recognizer.
    EXPECT_EQ(recognizer, nullptr);
  }
}

}  // namespace
}  // namespace fitted_test
