// The DecisionEngine record read from both forms: binary fixtures written
// byte by byte from the record's field table, XML through the resource
// writer, at the versions where the record changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decision/engine/decision_engine.h"
#include "decision/engine/decision_engine_records.h"
#include "serialization/resource_loading.h"
#include "tests/decision/engine/engine_file.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/test_out_dir.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using engine_parts::FakeEngine;
using engine_parts::FakeModel;
using engine_parts::FakeRecognizer;
using engine_parts::FakeSegmentor;
using ocr::DecisionEngine;
using ocr::DecisionEngineSettings;
using engine_file::ByteWriter;
using engine_file::Part;
using engine_file::Parts;

// Settings unlike the defaults in every field.
DecisionEngineSettings stored_settings() {
  // A field left at its default would compare equal whether or not the record carried it. A new
  // setting therefore needs a distinct value here, a line in describe and, with the first version
  // that holds it, a line in expected_settings.
  DecisionEngineSettings s;
  s.name = "Stored engine";
  s.korean_dictionary_file_name = "korean_words.bin";
  s.contrast = 11;
  s.threshold = 12;
  s.smooth = 13;
  // 2.5 and 1.5 have exact binary forms and short decimal ones, so they come back unchanged from
  // both file forms and print the same in describe.
  s.segmentationWeightPower = 2.5;
  s.print_decision_graph = true;
  s.visited_decision_graph_file = "v.dot";
  s.lower_bound_decision_graph_file = "lb.dot";
  s.original_decision_graph_file = "o.dot";
  s.print_shortest_path_log = true;
  s.shortest_path_log_file = "sp.txt";
  s.print_segmented_text = true;
  s.segmented_text_file = "st.dia";
  s.debug_log_dir = "logs/decision";
  s.one_line_at_a_time = true;
  s.maxOutTransitionsToPrint = 7;
  s.print_result_before_decision = true;
  s.print_binarized_image = true;
  s.print_stuck_characters_and_cut_images = true;
  s.binarized_image_file = "b.tiff";
  s.deskew_image = true;
  s.remove_horizontal_lines = false;
  s.remove_vertical_lines = false;
  s.change_image_size = true;
  s.scale_factor = 1.5;
  s.filter_spaces_between_asian_chars = true;
  s.print_result_as_text = true;
  s.print_result_as_dot = true;
  s.cut_half_width = true;
  s.kov_post_processing = true;
  s.result_as_text_file = "r.txt";
  s.result_as_dot_file = "r.dot";
  s.font_metrics_file_name = "fonts.bin";
  s.add_zone_to_debug_log_dir = true;
  s.print_images_KOV_reprossessing = true;
  s.fast_combination_ = true;
  return s;
}

// Every setting, one per line, so that a mismatch names its field.
std::string describe(const DecisionEngineSettings& s) {
  // Comparing one text instead of many fields lets a failure show the differing lines together. A
  // field missing from this list would not be compared at all. Booleans print as 0 or 1.
  std::ostringstream out;
  out << "name " << s.name << "\nkorean_dictionary_file_name " << s.korean_dictionary_file_name
      << "\ncontrast " << s.contrast << "\nthreshold " << s.threshold << "\nsmooth " << s.smooth
      << "\nsegmentationWeightPower " << s.segmentationWeightPower << "\nprint_decision_graph "
      << s.print_decision_graph << "\nvisited_decision_graph_file " << s.visited_decision_graph_file
      << "\nlower_bound_decision_graph_file " << s.lower_bound_decision_graph_file
      << "\noriginal_decision_graph_file " << s.original_decision_graph_file << "\nprint_shortest_path_log "
      << s.print_shortest_path_log << "\nshortest_path_log_file " << s.shortest_path_log_file
      << "\nprint_segmented_text " << s.print_segmented_text << "\nsegmented_text_file " << s.segmented_text_file
      << "\ndebug_log_dir " << s.debug_log_dir << "\none_line_at_a_time " << s.one_line_at_a_time
      << "\nmaxOutTransitionsToPrint " << s.maxOutTransitionsToPrint << "\nprint_result_before_decision "
      << s.print_result_before_decision << "\nprint_binarized_image " << s.print_binarized_image
      << "\nprint_stuck_characters_and_cut_images " << s.print_stuck_characters_and_cut_images
      << "\nbinarized_image_file " << s.binarized_image_file << "\ndeskew_image " << s.deskew_image
      << "\nremove_horizontal_lines " << s.remove_horizontal_lines << "\nremove_vertical_lines "
      << s.remove_vertical_lines << "\nchange_image_size " << s.change_image_size << "\nscale_factor "
      << s.scale_factor << "\nfilter_spaces_between_asian_chars " << s.filter_spaces_between_asian_chars
      << "\nprint_result_as_text " << s.print_result_as_text << "\nprint_result_as_dot " << s.print_result_as_dot
      << "\ncut_half_width " << s.cut_half_width << "\nkov_post_processing " << s.kov_post_processing
      << "\nresult_as_text_file " << s.result_as_text_file << "\nresult_as_dot_file " << s.result_as_dot_file
      << "\nfont_metrics_file_name " << s.font_metrics_file_name << "\nadd_zone_to_debug_log_dir "
      << s.add_zone_to_debug_log_dir << "\nprint_images_KOV_reprossessing " << s.print_images_KOV_reprossessing
      << "\nfast_combination_ " << s.fast_combination_ << "\n";
  return out.str();
}

// The stored settings a record of the version holds, the defaults elsewhere.
DecisionEngineSettings expected_settings(uint32_t version) {
  // Starts from the complete stored set and puts back the default for each field newer than the
  // version. The number in each test is the first version that holds the field. At version 9 five
  // fields return to their defaults: kov_post_processing, korean_dictionary_file_name,
  // add_zone_to_debug_log_dir, print_images_KOV_reprossessing and fast_combination_.
  const DecisionEngineSettings stored = stored_settings();
  DecisionEngineSettings e = stored;
  // The defaults come from a freshly constructed object, so a changed default in the struct needs
  // no change here.
  const DecisionEngineSettings d;
  if (version < 2) e.name = d.name;
  if (version < 3) {
    e.print_result_as_text = d.print_result_as_text;
    e.result_as_text_file = d.result_as_text_file;
    e.print_result_as_dot = d.print_result_as_dot;
    e.result_as_dot_file = d.result_as_dot_file;
  }
  if (version < 4) {
    e.remove_horizontal_lines = d.remove_horizontal_lines;
    e.remove_vertical_lines = d.remove_vertical_lines;
  }
  if (version < 5) {
    e.change_image_size = d.change_image_size;
    e.scale_factor = d.scale_factor;
  }
  if (version < 6) e.cut_half_width = d.cut_half_width;
  if (version < 8) e.font_metrics_file_name = d.font_metrics_file_name;
  // Versions 9, 14 and 17 have no line in this function because what they add are member engines,
  // which the test checks through their markers. For 16 and 17 the stored settings come back
  // unchanged.
  if (version < 10) e.kov_post_processing = d.kov_post_processing;
  if (version < 11) e.korean_dictionary_file_name = d.korean_dictionary_file_name;
  if (version < 12) e.add_zone_to_debug_log_dir = d.add_zone_to_debug_log_dir;
  if (version < 15) e.print_images_KOV_reprossessing = d.print_images_KOV_reprossessing;
  if (version < 16) e.fast_combination_ = d.fast_combination_;
  return e;
}

template <class T>
int32_t marker_of(const std::shared_ptr<T>& part) {
  // An absent part gives -1, apart from the positive markers that the tests compare with.
  if (part == nullptr) return -1;
  if (auto* r = dynamic_cast<FakeRecognizer*>(part.get())) return r->marker;
  if (auto* e = dynamic_cast<FakeEngine*>(part.get())) return e->marker;
  if (auto* s = dynamic_cast<FakeSegmentor*>(part.get())) return s->marker;
  if (auto* m = dynamic_cast<FakeModel*>(part.get())) return m->marker;
  return -2;
}

// Keeps order and length, so an empty entry left in a list appears as -1 and is not silently
// passed over.
template <class T>
std::vector<int32_t> markers_of(const std::vector<std::shared_ptr<T>>& parts) {
  std::vector<int32_t> markers;
  for (const auto& part : parts) markers.push_back(marker_of(part));
  return markers;
}

class DecisionEngineRecord : public testing::Test {
 protected:
  void SetUp() override {
    engine_parts::register_parts();
    dir_ = test_support::test_out_dir("decision_test_out/engine_record");
  }

  // Works with either writer, since save is the only thing it asks of one. An exception from the
  // load is not caught here and fails the test that called it.
  template <class W>
  std::shared_ptr<DecisionEngine> load(const W& w, const std::string& name) {
    const auto path = dir_ / name;
    w.save(path);
    // The pointer is of the base type, so the class is chosen by the name in the file. The cast
    // afterwards checks that it was a DecisionEngine.
    std::shared_ptr<ocr::OCREngine> engine;
    common::load_from_file(engine, "ocr_engine", path);
    auto decision = std::dynamic_pointer_cast<DecisionEngine>(engine);
    // The ASSERT macros return without a value and cannot be used in a function that returns one.
    // The callers therefore test for null again before using the engine.
    EXPECT_NE(decision, nullptr);
    return decision;
  }

  // The same record from the byte fixture and from the XML writer.
  std::vector<std::shared_ptr<DecisionEngine>> load_both(uint32_t version, const Parts& parts,
                                                         const DecisionEngineSettings& s) {
    ByteWriter binary;
    resource_writer::XmlWriter xml;
    // The unqualified name is found through the namespace of the Parts argument, for the XML
    // writer as well.
    write_engine(binary, version, parts, s);
    write_engine(xml, version, parts, s);
    // The version is part of the file name, so the files of one run of versions stay side by side.
    // Tests that use the same version overwrite each other's files.
    const std::string stem = "engine_v" + std::to_string(version);
    // The binary result comes first and the XML result second, which helps to tell from a failure
    // which form went wrong.
    return {load(binary, stem + ".bin"), load(xml, stem + ".xml")};
  }

  std::filesystem::path dir_;
};

TEST_F(DecisionEngineRecord, EachVersionReadsItsFieldsAndLeavesTheRestAtTheDefaults) {
  // 1: the oldest; 12: the last with the despeckle values; 13: the first
  // without; 16: the first with fast_combination_; 17: recovery_engine.
  for (uint32_t version : {1u, 9u, 12u, 13u, 14u, 16u, 17u}) {
    // 9 is the first version with latinRecognizer_ and 14 the first with other_engine, so each
    // stands just at the edge of a condition below.
    SCOPED_TRACE("version " + std::to_string(version));
    for (const auto& engine : load_both(version, Parts{}, stored_settings())) {
      ASSERT_NE(engine, nullptr);
      EXPECT_EQ(describe(engine->settings()), describe(expected_settings(version)));
      const ocr::DecisionEngineComponents& c = engine->components();
      EXPECT_EQ(marker_of(c.recognizer), 1);
      // A member newer than the version must be null, which marker_of reports as -1. Version 9
      // gives 1, 2, -1, -1, -1 and 6 for the six members in this order. Version 17 gives 1 to 6.
      EXPECT_EQ(marker_of(c.latinRecognizer_), version >= 9 ? 2 : -1);
      EXPECT_EQ(marker_of(c.latinRecognizerWithDecision_), version >= 10 ? 3 : -1);
      EXPECT_EQ(marker_of(c.other_engine), version >= 14 ? 4 : -1);
      EXPECT_EQ(marker_of(c.recovery_engine), version >= 17 ? 5 : -1);
      EXPECT_EQ(marker_of(c.segmentor), 6);
      EXPECT_EQ(markers_of(c.language_models_step1), (std::vector<int32_t>{7, 8}));
      // The models of "language_models_step2" are read, then replaced.
      EXPECT_EQ(markers_of(c.language_models_step2), (std::vector<int32_t>{12, 13}));
    }
  }
}

TEST_F(DecisionEngineRecord, TheSecondListEndsWithExactlyTheModelsOfTheLastList) {
  // One combination of the two stored lists, with the markers that must be left in
  // language_models_step2 after the load.
  struct Case {
    const char* what;
    std::vector<Part> step2;
    std::vector<Part> models;
    std::vector<int32_t> expected;
  };
  const Part model9{FakeModel::kClassName, "LanguageModel", 9};
  const Part model8{FakeModel::kClassName, "LanguageModel", 8};
  const Part model10{FakeModel::kClassName, "LanguageModel", 10};
  const Part model12{FakeModel::kClassName, "LanguageModel", 12};
  // An empty class name writes an entry with no model behind it.
  const Part none{"", "", 0};
  // In the third case the lists hold 9, 10 and then none, 12. Were the last list read over the old
  // elements, 9 could survive at the first place and give 9, 12. The expected result is 12 alone,
  // so the old models must be gone and the empty entry dropped as well.
  const std::vector<Case> cases = {
      {"an empty last list empties it", {model9, model10}, {}, {}},
      {"only the last list", {}, {model12}, {12}},
      {"an empty entry keeps no earlier model at its place", {model9, model10}, {none, model12}, {12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parts parts;
    // The empty entry comes first, so a list that kept it would read -1, 8 instead of 8.
    parts.step1 = {none, model8};  // empty entries of the first list go too
    parts.step2 = c.step2;
    parts.models = c.models;
    for (const auto& engine : load_both(17, parts, stored_settings())) {
      ASSERT_NE(engine, nullptr);
      EXPECT_EQ(markers_of(engine->components().language_models_step1), (std::vector<int32_t>{8}));
      EXPECT_EQ(markers_of(engine->components().language_models_step2), c.expected);
    }
  }
}

// Unlike the recognizer and the segmentor, these members are optional, so the load has to succeed
// and leave them null.
TEST_F(DecisionEngineRecord, AnAbsentCompanionStaysAbsent) {
  Parts parts;
  parts.latin = {"", "", 0};
  parts.other = {"", "", 0};
  for (const auto& engine : load_both(17, parts, stored_settings())) {
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->components().latinRecognizer_, nullptr);
    EXPECT_EQ(engine->components().other_engine, nullptr);
    // The member that was stored still gets its own part, so the gaps have not shifted what is
    // read for it.
    EXPECT_EQ(marker_of(engine->components().latinRecognizerWithDecision_), 3);
  }
}

TEST_F(DecisionEngineRecord, ARecordWithoutRecognizerOrSegmentorIsRefused) {
  // Picks which of the two required parts is left out and the message that must then appear.
  struct Case {
    bool drop_recognizer;
    const char* message;
  };
  for (const Case& c : {Case{true, DecisionEngine::kNoRecognizer}, Case{false, DecisionEngine::kNoSegmentor}}) {
    SCOPED_TRACE(c.message);
    // The conditional below yields a reference to one of the two members, so the assignment
    // empties just that one and the other stays valid.
    Parts parts;
    (c.drop_recognizer ? parts.recognizer : parts.segmentor) = {"", "", 0};
    // The files are written here and not through load_both, because the exception from the first
    // load would keep the second form from being tried.
    ByteWriter binary;
    resource_writer::XmlWriter xml;
    write_engine(binary, 17, parts, stored_settings());
    write_engine(xml, 17, parts, stored_settings());
    binary.save(dir_ / "refused.bin");
    xml.save(dir_ / "refused.xml");
    for (const char* name : {"refused.bin", "refused.xml"}) {
      std::shared_ptr<ocr::OCREngine> engine;
      // The exception is caught by hand because both its code and its text are examined.
      try {
        common::load_from_file(engine, "ocr_engine", dir_ / name);
        // Reached only when the load did not throw. It records the failure and carries on, so the
        // remaining file is still tried.
        ADD_FAILURE() << name << " was accepted";
      } catch (const common::BasicException& e) {
        EXPECT_EQ(e.code(), -15002);
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      }
      // A refused record must leave the caller's pointer null and not hand out a partly filled
      // engine.
      EXPECT_EQ(engine, nullptr);
    }
  }
}

TEST_F(DecisionEngineRecord, ATruncatedRecordFailsWithoutAnEngine) {
  ByteWriter binary;
  write_engine(binary, 17, Parts{}, stored_settings());
  // The reference keeps the string alive for the whole test, even if str() returns it by value.
  const std::string& bytes = binary.bytes.str();
  // The cuts fall one byte before the end, in the middle and after 30 bytes, so the data runs out
  // at different depths of the record. The last is spelled as size_t because the elements of the
  // braced list must share one type.
  for (size_t cut : {bytes.size() - 1, bytes.size() / 2, size_t{30}}) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded. Opening it again for the next cut discards the old content.
    std::ofstream(dir_ / "cut.bin", std::ios::binary) << bytes.substr(0, cut);
    std::shared_ptr<ocr::OCREngine> engine;
    // The cut length is added to the message to show which of the three was accepted.
    // BasicException is required, so an exception of an unrelated type also fails the test.
    EXPECT_THROW(common::load_from_file(engine, "ocr_engine", dir_ / "cut.bin"), common::BasicException) << cut;
    EXPECT_EQ(engine, nullptr);
  }
}

}  // namespace
