// Decision engines created through the exported functions from engine
// files: the host's Latin auto-initialisation flag, the refusals, and a read
// that this build cannot do yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "api/engine_loading.h"
#include "api/handles.h"
#include "asian_ocr.h"
#include "decision/engine/decision_engine.h"
#include "language_models/font_metrics/font_metrics.h"
#include "segmentation/segmentor/prepro_source.h"
#include "tests/decision/engine/engine_file.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/test_out_dir.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using engine_file::Part;
using engine_file::Parts;
using engine_parts::call_log;
using ocr::DecisionEngine;

class DecisionEngineCreation : public testing::Test {
 protected:
  void SetUp() override {
    ocr::api::register_resource_classes();
    // Other tests of this program put a stand-in source in its place.
    ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
    engine_parts::register_parts();
    dir_ = test_support::test_out_dir("decision_test_out/engine_creation");
    // The engine settings in write_files name this file, so it has to exist before an engine is
    // created. Its content is a default AllFontMetrics; the tests only look at whether metrics
    // were attached.
    font_metrics_tool::save_font_metrics(ocr::AllFontMetrics{}, dir_ / "fonts.bin");
    // create hands out a raw character pointer into this string, so the text is kept in a member
    // and not in a temporary.
    dir_text_ = dir_.string();
    // Cleared last, so that entries from earlier tests cannot satisfy a search or an ordering
    // check.
    call_log().clear();
  }

  // The engine file of version 17 in both forms, with the stand-in members.
  void write_files(const std::string& stem, const Parts& parts) {
    ocr::DecisionEngineSettings s;
    s.font_metrics_file_name = "fonts.bin";
    // A recognisable base directory: the clone test expects the copy to report it with "/1"
    // appended.
    s.debug_log_dir = "created";
    resource_writer::XmlWriter xml;
    resource_writer::BinaryWriter binary;
    // Both writers get the same version, parts and settings, so a difference between the two files
    // can come only from their form.
    engine_file::write_engine(xml, 17, parts, s);
    engine_file::write_engine(binary, 17, parts, s);
    xml.save(dir_ / (stem + ".xml"));
    binary.save(dir_ / (stem + ".bin"));
  }

  // Creates from the file of that name in the test directory.
  int create(EngineHandle** engine, const std::string& name, bool auto_init_latin) {
    // The directories are passed as a begin and end pair. With one entry, dirs + 1 points just
    // past the array.
    const char* dirs[] = {dir_text_.c_str()};
    return asian_create_engine(engine, name.c_str(), dirs, dirs + 1, auto_init_latin, nullptr);
  }

  static bool logged(const std::string& entry) {
    return std::find(call_log().begin(), call_log().end(), entry) != call_log().end();
  }

  std::filesystem::path dir_;
  std::string dir_text_;
};

TEST_F(DecisionEngineCreation, AnEngineFileNamingADecisionEngineCreatesIt) {
  write_files("engine", Parts{});
  for (const char* name : {"engine.xml", "engine.bin"}) {
    SCOPED_TRACE(name);
    EngineHandle* engine = nullptr;
    ASSERT_EQ(create(&engine, name, true), 0) << asian_get_last_error(engine);
    // The handle holds the engine through a base pointer. The cast yields null if the file
    // produced some other engine class.
    auto* decision = dynamic_cast<DecisionEngine*>(engine->engine_.get());
    ASSERT_NE(decision, nullptr);
    EXPECT_NE(decision->font_metrics(), nullptr);
    EXPECT_NE(decision->prepro_functions(), nullptr);  // the preprocessing library was loaded
    EXPECT_EQ(asian_get_nb_languages(engine), 2);
    EXPECT_EQ(asian_get_nth_language(engine, 0), 55);
    // With automatic initialisation the Latin members are not told anything.
    EXPECT_FALSE(logged("recognizer2 auto_init 0"));

    EngineHandle* copy = nullptr;
    ASSERT_EQ(asian_clone_engine(engine, &copy), 0) << asian_get_last_error(copy);
    auto* cloned = dynamic_cast<DecisionEngine*>(copy->engine_.get());
    ASSERT_NE(cloned, nullptr);
    // The settings were written with "created", so the copy has a log directory below that of its
    // source and does not share it.
    EXPECT_EQ(cloned->settings().debug_log_dir, "created/1");
    // The copy has a handle of its own, so each of the two is closed once.
    asian_close(copy);
    asian_close(engine);
  }
}

TEST_F(DecisionEngineCreation, NoAutomaticLatinInitialisationReachesBothLatinMembersBeforeLoading) {
  write_files("engine", Parts{});
  EngineHandle* engine = nullptr;
  ASSERT_EQ(create(&engine, "engine.xml", false), 0) << asian_get_last_error(engine);
  // The searches give iterators into one log, so a smaller iterator means an earlier call. They
  // stay usable because nothing is logged until the comparisons are done.
  const auto first = std::find(call_log().begin(), call_log().end(), "recognizer2 auto_init 0");
  const auto second = std::find(call_log().begin(), call_log().end(), "engine3 auto_init 0");
  const auto load = std::find(call_log().begin(), call_log().end(), "recognizer1 load recognizer1");
  // A missing entry gives end(), which is greater than every real position. Without these checks,
  // a load that never happened would pass the last comparison.
  ASSERT_NE(first, call_log().end());
  ASSERT_NE(second, call_log().end());
  ASSERT_NE(load, call_log().end());
  EXPECT_LT(first, second);
  EXPECT_LT(second, load);
  asian_close(engine);
}

TEST_F(DecisionEngineCreation, WithoutLatinMembersOnlyAutomaticInitialisationCreates) {
  Parts parts;
  // An empty class name writes the member as absent. Only the first Latin member is removed;
  // engine3 stays in the file.
  parts.latin = {"", "", 0};
  write_files("no_latin", parts);
  EngineHandle* engine = nullptr;
  // Creation fails, yet the handle is still used: the message is read from it and it is closed
  // afterwards.
  EXPECT_EQ(create(&engine, "no_latin.xml", false), -10003);
  EXPECT_STREQ(asian_get_last_error(engine),
               "error while setting auto init latin resources, DecisionEngine's latinRecognizer_ was not "
               "initialized - try using chinese.bin instead of chinese_no_latin.bin");
  // The refusal comes before the second Latin member is told anything, so a half-applied flag
  // would be visible here.
  EXPECT_FALSE(logged("engine3 auto_init 0"));
  asian_close(engine);
  // The closed handle must not be reused, so the pointer starts from null again for the second
  // attempt.
  engine = nullptr;
  EXPECT_EQ(create(&engine, "no_latin.xml", true), 0) << asian_get_last_error(engine);
  asian_close(engine);
}

TEST_F(DecisionEngineCreation, AFileWithoutRecognizerOrSegmentorIsRefusedWithItsMessage) {
  Parts without_recognizer;
  without_recognizer.recognizer = {"", "", 0};
  Parts without_segmentor;
  without_segmentor.segmentor = {"", "", 0};
  write_files("no_recognizer", without_recognizer);
  write_files("no_segmentor", without_segmentor);
  for (const auto& [name, message] : {std::pair{"no_recognizer.bin", DecisionEngine::kNoRecognizer},
                                      std::pair{"no_segmentor.xml", DecisionEngine::kNoSegmentor}}) {
    // One refusal is tried in binary and the other in XML, with a new handle for each.
    EngineHandle* engine = nullptr;
    EXPECT_EQ(create(&engine, name, true), -15002);
    // Searches for the message inside the error text, since the text may carry more than the
    // engine's own words.
    EXPECT_NE(std::string(asian_get_last_error(engine)).find(message), std::string::npos)
        << asian_get_last_error(engine);
    asian_close(engine);
  }
}

TEST_F(DecisionEngineCreation, AReadIsRefusedWithTheReadCode) {
  write_files("engine", Parts{});
  EngineHandle* engine = nullptr;
  ASSERT_EQ(create(&engine, "engine.bin", true), 0) << asian_get_last_error(engine);
  ResultHandle* result = asian_create_ocr_result();
  // 16 by 16 gives 256 bytes, which matches the dimensions passed to the read. Creation succeeded
  // above, so the refusal belongs to the read itself.
  std::vector<unsigned char> pixels(16 * 16, 255);
  EXPECT_EQ(asian_read(engine, result, pixels.data(), 16, 16, 16, 2, 300, 300, nullptr, nullptr, nullptr, 0, 100),
            -10004);
  EXPECT_STREQ(asian_get_last_error(engine), DecisionEngine::kReadNotAvailable);
  asian_delete_ocr_result(result);
  asian_close(engine);
}

}  // namespace
