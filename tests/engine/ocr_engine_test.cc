// The engine and recognizer interfaces: their refusals, resource start-up and
// read metadata.
#include "engine/ocr_engine.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/single_char_recognizer.h"
#include "foundation/resources/ressources_manager.h"

namespace {

// The least an engine must provide.
class BareEngine : public ocr::OCREngine {
 public:
  // Counting the calls is how the start-up test tells a reused manager from a newly created one.
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    ++managers_created;
    return std::make_shared<common::RessourcesManager>();
  }
  void load_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                       common::RessourcesManager& manager) override {
    // Only the address is kept, for comparison with the caller's manager. The engine takes no
    // ownership, so the pointer must not be followed once that manager is gone.
    loaded_with = &manager;
    // assign replaces the previous list, so a second load with the same directories still compares
    // equal to them instead of doubling the entries.
    directories.assign(first, last);
  }
  std::shared_ptr<ocr::OCRResult> read(const common::Image&, common::ProgressMonitor*,
                                       ocr::MetaData*) override {
    return nullptr;
  }
  int get_nb_languages() const override { return 0; }
  common::LanguageTag get_nth_language(int) const override { return common::NOLANGUAGE; }
  void set_text_direction(int) override {}

  int managers_created = 0;
  common::RessourcesManager* loaded_with = nullptr;
  std::vector<std::u16string> directories;
};

// Differs from BareEngine in its class name alone. Refusals that ask the object for its name end
// in NamedEngine here and in OCREngine for BareEngine, which shows that the name comes from the
// virtual call and not from a fixed text.
class NamedEngine : public BareEngine {
 public:
  std::string get_class_name() const override { return "NamedEngine"; }
};

class BareRecognizer : public ocr::SingleCharRecognizerFromFeatureVec {
 public:
  const ocr::SingleBlobResult* recognise(const common::Image&, common::ProgressMonitor*, ocr::MetaData*,
                                         bool allow_rotated, const std::vector<int>*,
                                         unsigned char*) override {
    last_allow_rotated = allow_rotated;
    // The answer points into the recognizer itself: it is valid as long as the recognizer lives,
    // and repeated calls hand out the same object.
    return &result;
  }
  const ocr::SingleBlobResult* recognise_from_features(const common::Image&, const std::vector<int>&,
                                                       common::ProgressMonitor*, ocr::MetaData*,
                                                       const std::vector<int>*, const int*) override {
    return &result;
  }
  void load_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                       common::RessourcesManager&) override {
    loads += 1;
    directories.assign(first, last);
  }
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  int get_nb_languages() const override { return 1; }
  int32_t get_nth_language(int) const override { return common::JAPANESE; }
  void set_option_value(uint32_t) override {}

  ocr::BasicSingleBlobResult result;
  bool last_allow_rotated = false;
  int loads = 0;
  std::vector<std::u16string> directories;
};

// A refusal: the call and the text it must throw.
struct Refusal {
  // Labels the case in a failure message; it takes no part in the comparison.
  const char* what;
  std::function<void()> call;
  // Holds the form that thrown_text gives, so it starts with "char*:" or "string:" and fixes the
  // thrown type as well as the message.
  std::string text;
};

// Runs the call and turns what it throws into one string, with the thrown type as a prefix. A
// message thrown as std::string where a char pointer is expected therefore fails even if the words
// agree. Exceptions of other types are not caught here and fail the test through the framework.
std::string thrown_text(const std::function<void()>& call) {
  try {
    call();
  } catch (const char* text) {
    return std::string("char*:") + text;
  } catch (const std::string& text) {
    return "string:" + text;
  }
  // Reached when the call returns normally. No expected text equals this one, so an operation that
  // stops refusing is reported as a mismatch.
  return "nothing thrown";
}

// The clone refusals and read_one_line throw a std::string, because the class name is built into
// it; the other refusals throw a plain character pointer. Callers need a handler for both types.
// The misspelt words in the expected texts are part of the comparison.
TEST(OCREngine, RefusalsNameTheOperationOrClass) {
  NamedEngine engine;
  BareEngine bare;
  BareRecognizer recognizer;
  // The lambdas hold references to the three objects above, so the table may not outlive this
  // scope.
  const std::vector<Refusal> cases = {
      {"clone", [&] { engine.clone(true); },
       "string:the function clone() is not implmented for class NamedEngine"},
      {"clone of the bare interface", [&] { bare.clone(false); },
       "string:the function clone() is not implmented for class OCREngine"},
      {"read_one_line", [&] { engine.read_one_line(); },
       "string:the function read_one_line() is not implmented for class NamedEngine"},
      {"debug directory", [&] { engine.get_debug_log_directory(); },
       "char*:get_debug_log_directory was not redefined by derived OCREngine"},
      {"filter spaces", [&] { engine.set_filter_spaces_between_asian_chars(true); },
       "char*:set_filter_spaces_between_asian_chars() not implemented by your current engine"},
      {"despeckle", [&] { engine.set_despeckle(1, 2); }, "char*:set_despeckle is not implemented for your engine."},
      {"deskew", [&] { engine.set_deskew(true); }, "char*:set_deskew is not implemented for your engine."},
      {"orientation", [&] { engine.set_auto_orientation(); },
       "char*:set_auto_orientation is not implemented for your engine."},
      {"binarisation", [&] { engine.set_binarization_parameters(1, 2, 3); },
       "char*:set_binarization_parameters not implemented for your engine."},
      {"lines removal", [&] { engine.set_lines_removal(true, false); },
       "char*:set_lines_removal is not implemented for your engine."},
      {"scale", [&] { engine.scale_image(2.0); }, "char*:scale_image is not implemented for your engine."},
      {"latin resources", [&] { engine.set_latin_resources(nullptr); },
       "char*:error, this engine does not need latin resources"},
      {"auto init latin", [&] { engine.set_auto_init_latin_resources(true); },
       "char*:error, this engine does not need latin resources"},
      {"languages", [&] { engine.set_languages(); },
       "char*:error, this engine does not set languages to recognize"},
      {"recognizer clone", [&] { recognizer.clone_single_char(true); },
       "string:clone_single_char_from_feature_vec() function not redefined for class : "
       "SingleCharRecognizerFromFeatureVec"},
      {"recognizer latin resources", [&] { recognizer.set_latin_resources(nullptr); },
       "char*:error in SingleCharRecognizer, this single char recognizer does not support set_latin_resources"},
      {"recognizer auto init", [&] { recognizer.set_auto_init_latin_resources(false); },
       "char*:error in SingleCharRecognizer, this single char recognizer does not support "
       "set_auto_init_latin_resources"},
  };
  // EXPECT_EQ does not stop the test, so one wrong refusal does not hide the ones after it.
  for (const Refusal& c : cases) EXPECT_EQ(thrown_text(c.call), c.text) << c.what;
}

// The counterpart of the refusals: these getters and setters have a usable default, so a bare
// engine can be asked or configured without a handler. An engine without a name of its own answers
// an empty string, while its class name is still filled in.
TEST(OCREngine, DefaultsThatDoNotRefuse) {
  BareEngine engine;
  EXPECT_FALSE(engine.get_print_debug_log());
  EXPECT_FALSE(engine.get_filter_spaces_between_asian_chars());
  EXPECT_EQ(engine.get_class_name(), "OCREngine");
  EXPECT_EQ(engine.get_name(), "");
  const CharacterSet all = engine.get_default_character_set();
  EXPECT_TRUE(all.all_characters());
  EXPECT_NO_THROW(engine.set_character_set(CharacterSet(false)));
  EXPECT_NO_THROW(engine.set_debug_log_directory(u"/tmp"));
}

TEST(OCREngine, InitRessourcesFillsAnEmptyManagerAndReusesAFilledOne) {
  BareEngine engine;
  const std::vector<std::u16string> dirs = {u"a", u"b"};
  // Starts out null and is passed by reference: init_ressources has to create the manager and
  // store it here, so that the caller can hand it to later calls.
  std::shared_ptr<common::RessourcesManager> manager;
  engine.init_ressources(dirs, manager);
  ASSERT_TRUE(manager);
  EXPECT_EQ(engine.loaded_with, manager.get());
  EXPECT_EQ(engine.directories, dirs);
  // The raw address is taken before the second call, so the comparison below proves identity and
  // not just that some manager is set.
  common::RessourcesManager* first = manager.get();
  engine.init_ressources(dirs, manager);
  EXPECT_EQ(manager.get(), first);
  // Two calls so far and one creation: the second call found the pointer filled and went on with
  // that manager. The call below passes none, which raises the count to 2.
  EXPECT_EQ(engine.managers_created, 1);
  engine.init_ressources(dirs);  // a manager of its own
  EXPECT_EQ(engine.managers_created, 2);
}

// The recognizer's short form takes directories alone. One load with the given list shows that it
// makes a manager through create_ressources_manager and passes the range on unchanged.
TEST(SingleCharRecognizer, InitRessourcesLoadsThroughAFreshManager) {
  BareRecognizer recognizer;
  recognizer.init_ressources(std::vector<std::u16string>{u"x"});
  EXPECT_EQ(recognizer.loads, 1);
  EXPECT_EQ(recognizer.directories, std::vector<std::u16string>{u"x"});
  EXPECT_EQ(recognizer.get_class_name(), "SingleCharRecognizerFromFeatureVec");
  EXPECT_TRUE(recognizer.get_default_character_set().all_characters());
}

TEST(MetaData, MergedTimingsGetTheSuffix) {
  ocr::MetaData target;
  ocr::MetaData source;
  // Merging an empty source adds nothing: the suffix alone must not create an entry.
  target.add_time_results(source, "corvane");
  EXPECT_TRUE(target.empty());
  source.push_back({boost::posix_time::milliseconds(7), "A"});
  source.push_back({boost::posix_time::milliseconds(3), "B"});
  // An entry already in the target keeps index 0, so the merged ones start at index 1. They come
  // in source order with their durations unchanged; "A" becomes "A_corvane", the underscore being
  // added by the merge.
  target.push_back({boost::posix_time::milliseconds(1), "own"});
  target.add_time_results(source, "corvane");
  ASSERT_EQ(target.size(), 3u);
  EXPECT_EQ(target[1].name, "A_corvane");
  EXPECT_EQ(target[1].duration, boost::posix_time::milliseconds(7));
  EXPECT_EQ(target[2].name, "B_corvane");
  EXPECT_EQ(target.get_class_name(), "MetaData");
}

}  // namespace
