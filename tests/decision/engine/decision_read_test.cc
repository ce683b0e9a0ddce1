// The read pipeline of the decision engine, with a scripted segmentor and a
// scripted single-character stage around the real binarisation, decision
// and final pass: stage timings and progress, what the segmentor receives
// for each pixel type and scale, cancellation through the host's callback,
// the per-read debug directory and the result files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "api/engine_loading.h"
#include "api/handles.h"
#include "asian_ocr.h"
#include "decision/engine/decision_engine.h"
#include "foundation/core/exceptions.h"
#include "foundation/core/progress.h"
#include "foundation/image/basic_image.h"
#include "language_models/font_metrics/font_metrics.h"
#include "segmentation/segmentor/prepro_source.h"
#include "segmentation/text/basic_segmented_text.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/engine_file.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/test_out_dir.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace {

using decision_fixtures::add_zone;
using decision_fixtures::line_words;
using decision_fixtures::make_model;
using decision_fixtures::TestModel;
using decision_fixtures::word;
using engine_file::Parts;
using ocr::DecisionEngine;

// What the segmentor was handed.
struct SegmentorCall {
  int32_t binary_type = 0;
  int32_t width = 0;
  int32_t height = 0;
  // Zero also stands for a null grey image, so comparing with a real type checks at the same time
  // that the image was there.
  int32_t grey_type = 0;
  int32_t language = 0;
  // Counted for bilevel pages only; for another type it stays 0.
  int64_t black = 0;
};

// Records what it is handed and answers with its own member text. The returned pointer therefore
// belongs to the segmentor, and the next call to segment overwrites what it points to.
class ScriptedSegmentor : public engine_parts::FakeSegmentor {
 public:
  ocr_asian::SegmentedText* segment(const common::Image* grey, const common::Image& binary,
                                    common::LanguageTag language, common::ProgressMonitor* progress,
                                    ocr::MetaData*) override {
    SegmentorCall call;
    call.binary_type = binary.get_type();
    call.width = binary.get_width();
    call.height = binary.get_height();
    call.grey_type = grey == nullptr ? 0 : grey->get_type();
    call.language = language;
    if (binary.get_type() == common::kBilevelImage) {
      for (int32_t y = 0; y < binary.get_height(); ++y) {
        for (int32_t x = 0; x < binary.get_width(); ++x) call.black += binary.get_pixel(x, y) != 0;
      }
    }
    calls.push_back(call);
    // One text object serves successive reads, so the previous page has to be cleared before
    // direction and images are set again.
    text.reset();
    text.set_text_direction(direction);
    text.set_page_images(grey, &binary);
    return &text;
  }

  ocr_asian::BasicSegmentedText text;
  uint32_t direction = 2;
  std::vector<SegmentorCall> calls;
};

// The stage of these tests: two lines whose first position proposes x, then
// a (the better one).
void two_line_stage(DecisionEngine&, ocr::BasicOCRResult& result, const ocr_asian::SegmentedText&,
                    common::ProgressMonitor* monitor, ocr::MetaData*) {
  // The candidate x heads its position with 0.3 and a follows with 0.8. A final text of "ab"
  // therefore shows that the decision chose by probability, since taking the heads would give
  // "xb".
  add_zone(result, {{word({u"xa", u"b"}, {{0.3, 0.8}, {0.9}})}, {word({u"c"}, {{0.9}})}});
  // The monitor is used without a null check. Some tests call read with a null monitor and still
  // run this stage, so the engine must hand it a usable one in that case too.
  monitor->progress(50);
}

int record_progress(void* handle, int, int value, int) {
  auto* values = static_cast<std::vector<int>*>(handle);
  values->push_back(value);
  return 0;
}

// Cancels once the host sees the decision start (75 %).
int cancel_at_decision(void* handle, int, int value, int) {
  // The value is recorded before the answer is given, so the last entry of the list is the report
  // that caused the cancellation. A return value of -1 cancels and 0 lets the read go on.
  auto* values = static_cast<std::vector<int>*>(handle);
  values->push_back(value);
  return value >= 75 ? -1 : 0;
}

// A page of w x h with a black square in its middle, in every pixel type.
common::BasicImage page_of_type(int32_t type, int32_t w = 40, int32_t h = 20) {
  // The constructor takes the height before the width, the reverse of this function's parameters.
  common::BasicImage page(h, w, type, 300, 300);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = page.get_row(y);
    for (int32_t x = 0; x < w; ++x) {
      // The square covers half of each dimension. For 40 x 20 that is x from 10 to 29 and y from 5
      // to 14, hence 20 * 10 = 200 black pixels.
      const bool ink = x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4;
      switch (type) {
        case common::kBilevelImage:
          // Eight pixels share a byte with the leftmost in the highest bit, and a set bit means
          // black. For x = 10 this sets 0x20 in row[1]. Grey and colour pages use the opposite
          // sense, with 0 for black.
          if (ink) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
          break;
        case common::kGreyImage:
          row[x] = ink ? 0 : 255;
          break;
        case common::kColourImage:
          std::fill(row + 3 * x, row + 3 * x + 3, ink ? 0 : 255);
          break;
        default:
          std::fill(row + 4 * x, row + 4 * x + 4, ink ? 0 : 255);
          break;
      }
    }
  }
  return page;
}

// Walks the result through the C interface, where a negative identifier ends each chain. Words of
// a line are joined without a separator, and each line ends in a newline.
std::string result_text(ResultHandle* result) {
  std::string text;
  for (int zone = asian_get_first_text_zone(result, 0); zone >= 0; zone = asian_get_next_text_zone(result, zone)) {
    for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
      for (int w = asian_get_first_word(result, line); w >= 0; w = asian_get_next_word(result, w)) {
        for (int b = asian_get_first_blob(result, w); b >= 0; b = asian_get_next_blob(result, b)) {
          // The buffer starts as zeros because the value is then read as a terminated string. A
          // blob whose value cannot be fetched is left out of the text.
          char16_t value[8] = {};
          if (asian_get_blob_value(result, b, value, 8) == 0) text += common::encode_utf8(value);
        }
      }
      text += "\n";
    }
  }
  return text;
}

class DecisionRead : public testing::Test {
 protected:
  // The resource classes, the table source and the parts have to be registered before the engine
  // file is loaded. The engine comes in through the C interface, as a host would load it, and its
  // segmentor, models and single-character stage are replaced afterwards.
  void SetUp() override {
    ocr::api::register_resource_classes();
    ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
    engine_parts::register_parts();
    dir_ = test_support::test_out_dir("decision_test_out/read");
    font_metrics_tool::save_font_metrics(ocr::AllFontMetrics{}, dir_ / "fonts.bin");
    ocr::DecisionEngineSettings s;
    s.font_metrics_file_name = "fonts.bin";
    resource_writer::BinaryWriter binary;
    engine_file::write_engine(binary, 17, Parts{}, s);
    binary.save(dir_ / "engine.bin");
    const std::string dir_text = dir_.string();
    // The directories are passed as a begin and end pair, here a range of one. The string dir_text
    // must outlive the call because the array points into it.
    const char* dirs[] = {dir_text.c_str()};
    ASSERT_EQ(asian_create_engine(&handle_, "engine.bin", dirs, dirs + 1, false, nullptr), 0)
        << asian_get_last_error(handle_);
    // The handle keeps ownership; this pointer is borrowed and must not be used after asian_close.
    engine_ = dynamic_cast<DecisionEngine*>(handle_->engine_.get());
    ASSERT_NE(engine_, nullptr);
    // The scripted members in place of the stand-ins.
    auto segmentor = std::make_shared<ScriptedSegmentor>();
    // The engine takes over the ownership below. The raw pointer lets tests read the recorded
    // calls and stays valid while the engine keeps this segmentor.
    segmentor_ = segmentor.get();
    engine_->components().segmentor = segmentor;
    engine_->components().language_models_step1 = {make_model(TestModel("one"))};
    engine_->components().language_models_step2 = {make_model(TestModel("two"))};
    engine_->set_single_char_stage(&two_line_stage);
    result_ = asian_create_ocr_result();
  }
  void TearDown() override {
    asian_delete_ocr_result(result_);
    asian_close(handle_);
  }

  int read_grey(asian_progress_callback callback, std::vector<int>* values) {
    common::BasicImage page = page_of_type(common::kGreyImage);
    return asian_read(handle_, result_, page.get_data(), page.get_width(), page.get_height(),
                      page.get_bytes_per_row(), 2, 300, 300, nullptr, callback, values, 0, 100);
  }

  std::filesystem::path dir_;
  EngineHandle* handle_ = nullptr;
  DecisionEngine* engine_ = nullptr;
  ScriptedSegmentor* segmentor_ = nullptr;
  ResultHandle* result_ = nullptr;
};

TEST_F(DecisionRead, StagesReportTheirSharesAndTimingsInOrder) {
  // The reports fall on the stage limits 10, 25, 75, 95 and 100. The single-character stage owns
  // the range from 25 to 75, so its report of 50 becomes 25 + 0.5 * 50 = 50. A limit repeats where
  // one stage ends and the next begins.
  std::vector<int> values;
  ASSERT_EQ(read_grey(&record_progress, &values), 0) << asian_get_last_error(handle_);
  // The stage's own report of 50 lands half way through its 50 %.
  EXPECT_EQ(values, (std::vector<int>{0, 10, 10, 25, 25, 25, 50, 75, 75, 75, 95, 95, 95, 100, 100}));
  EXPECT_EQ(result_text(result_), "ab\nc\n");

  ocr::MetaData meta_data;
  common::BasicImage page = page_of_type(common::kBilevelImage);
  ASSERT_NE(engine_->read(page, nullptr, &meta_data), nullptr);
  std::vector<std::string> names;
  for (const common::TimeResult& timing : meta_data) names.push_back(timing.name);
  EXPECT_EQ(names, (std::vector<std::string>{"binarization", "single_char_OCR", "decision", "segmentation",
                                             "total_read_time"}));
  // One read came through the C interface and one directly; both are counted by the same engine.
  EXPECT_EQ(engine_->reads(), 2u);
  // The models were told the segmented text's direction, step 1 first.
  auto& one = dynamic_cast<ocr::LanguageModelImpl<TestModel>&>(*engine_->components().language_models_step1[0]);
  // Two reads set the mode once each, and the value 2 is the direction of the scripted segmentor.
  EXPECT_EQ(*one.model().modes, (std::vector<uint32_t>{2, 2}));
}

TEST_F(DecisionRead, EveryPixelTypeReachesTheSegmentorAsTheSameBilevelPage) {
  for (int32_t type : {common::kBilevelImage, common::kGreyImage, common::kColourImage, common::kFourByteImage}) {
    const common::BasicImage page = page_of_type(type);
    ocr::MetaData meta_data;
    const auto result = engine_->read(page, nullptr, &meta_data);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(line_words(dynamic_cast<ocr::BasicOCRResult&>(*result), 0), u"ab");
  }
  ASSERT_EQ(segmentor_->calls.size(), 4u);
  for (const SegmentorCall& call : segmentor_->calls) {
    EXPECT_EQ(call.binary_type, common::kBilevelImage);
    // A grey image is handed over for the bilevel page as well, so the segmentor gets both forms
    // whatever the input was.
    EXPECT_EQ(call.grey_type, common::kGreyImage);
    EXPECT_EQ(call.width, 40);
    EXPECT_EQ(call.height, 20);
    EXPECT_EQ(call.black, 20 * 10);
    EXPECT_EQ(call.language, common::KOREAN);  // the recognizer's first listed language
  }
}

TEST_F(DecisionRead, ScalingRescalesThePageAndRefusesFactorsOfZeroOrLess) {
  engine_->scale_image(0.5);
  const common::BasicImage page = page_of_type(common::kBilevelImage, 40, 20);
  ASSERT_NE(engine_->read(page, nullptr, nullptr), nullptr);
  ASSERT_EQ(segmentor_->calls.size(), 1u);
  EXPECT_EQ(segmentor_->calls[0].width, 20);
  EXPECT_EQ(segmentor_->calls[0].height, 10);
  for (double factor : {0.0, -1.0}) {
    try {
      engine_->scale_image(factor);
      ADD_FAILURE() << "accepted " << factor;
    } catch (const std::string& text) {
      EXPECT_EQ(text, DecisionEngine::kBadScaleFactor);
    }
  }
  // A refused factor leaves the stored one as it was.
  EXPECT_EQ(engine_->settings().scale_factor, 0.5);
  // A record that set a factor of 0 fails the read with the same text.
  engine_->settings().scale_factor = 0.0;
  // Writing the setting directly goes round the check in scale_image, so the read has to check the
  // factor again. Through the C interface the thrown text arrives as an error code plus the last
  // error.
  EXPECT_EQ(read_grey(nullptr, nullptr), ASIAN_ERROR_READ);
  EXPECT_STREQ(asian_get_last_error(handle_), DecisionEngine::kBadScaleFactor);
}

TEST_F(DecisionRead, ACancelledReadKeepsThePreviousResult) {
  ASSERT_EQ(read_grey(nullptr, nullptr), 0) << asian_get_last_error(handle_);
  const std::string before = result_text(result_);
  ASSERT_EQ(before, "ab\nc\n");
  // This stage proposes a different text, "q", so a result overwritten by the cancelled read could
  // not pass for the old one.
  engine_->set_single_char_stage([](DecisionEngine&, ocr::BasicOCRResult& result, const ocr_asian::SegmentedText&,
                                    common::ProgressMonitor*, ocr::MetaData*) {
    add_zone(result, {{word({u"q"}, {{0.9}})}});
  });
  std::vector<int> values;
  EXPECT_EQ(read_grey(&cancel_at_decision, &values), ASIAN_ERROR_READ);
  EXPECT_STREQ(asian_get_last_error(handle_), "Processing has been canceled");
  // The callback is not asked again once it has cancelled; a later report would stand behind the
  // 75.
  EXPECT_EQ(values.back(), 75);
  EXPECT_EQ(result_text(result_), before);

  // The timings of the stages that finished stay; the others are not there.
  class CancelAt : public common::ProgressMonitor {
   public:
    void progress(double percent) override {
      // The start of the decision at 75 still passes, and 95 is the first report above 80. The
      // decision has then done its work, but its timing is not yet recorded.
      if (percent > 80) throw common::ProgressMonitorStop();  // the end of the decision
    }
  } cancel;
  ocr::MetaData meta_data;
  const common::BasicImage page = page_of_type(common::kBilevelImage);
  // Called directly, the engine lets the stop exception out to its caller. The C interface turns
  // it into an error code and a text, as checked above.
  EXPECT_THROW(engine_->read(page, &cancel, &meta_data), common::ProgressMonitorStop);
  std::vector<std::string> names;
  for (const common::TimeResult& timing : meta_data) names.push_back(timing.name);
  // Segmentation is missing although the segmentor has run by then, since its entry is added after
  // the decision's. The list is thus no record of the order in which the stages ran.
  EXPECT_EQ(names, (std::vector<std::string>{"binarization", "single_char_OCR"}));
}

TEST_F(DecisionRead, EachReadWritesBelowItsNumberedDirectoryAndComesBack) {
  const std::filesystem::path base = dir_ / "debug";
  engine_->set_debug_log_directory(base.u16string());
  engine_->settings().add_zone_to_debug_log_dir = true;
  engine_->settings().print_result_as_text = true;
  ASSERT_EQ(read_grey(nullptr, nullptr), 0) << asian_get_last_error(handle_);
  EXPECT_EQ(engine_->get_debug_log_directory(), base.u16string());
  std::vector<int> values;
  EXPECT_EQ(read_grey(&cancel_at_decision, &values), ASIAN_ERROR_READ);
  // The directory must be restored on the way out through an exception too. Otherwise the next
  // read would put its number below the cancelled read's directory.
  EXPECT_EQ(engine_->get_debug_log_directory(), base.u16string());
  ASSERT_EQ(read_grey(nullptr, nullptr), 0);
  std::ifstream first(base / "1" / "result.txt");
  std::stringstream text;
  text << first.rdbuf();
  EXPECT_EQ(text.str(), "ab\nc\n");
  EXPECT_FALSE(std::filesystem::exists(base / "2" / "result.txt"));  // the cancelled read
  // The cancelled read used up number 2, so the third read writes below 3 and not into the
  // directory left behind.
  EXPECT_TRUE(std::filesystem::exists(base / "3" / "result.txt"));
}

TEST_F(DecisionRead, DebugFilesNeedADebugDirectory) {
  engine_->settings().print_result_as_text = true;
  engine_->settings().print_result_as_dot = true;
  engine_->settings().print_segmented_text = true;
  engine_->settings().print_result_before_decision = true;
  engine_->settings().print_binarized_image = true;
  const std::vector<std::string> names{"result.txt", "result.dot", "segmented_text.dia", "result_before_decision.dot",
                                       "binarized.tiff"};
  // The bare names are relative to the working directory, where an earlier run may have left such
  // files. Comparing with the state before the read keeps those from failing the test.
  std::vector<bool> before;
  for (const std::string& name : names) before.push_back(std::filesystem::exists(name));
  ASSERT_EQ(read_grey(nullptr, nullptr), 0) << asian_get_last_error(handle_);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(std::filesystem::exists(names[i]), before[i]) << names[i];
  engine_->set_debug_log_directory((dir_ / "files").u16string());
  ASSERT_EQ(read_grey(nullptr, nullptr), 0) << asian_get_last_error(handle_);
  // The same switches now produce all five files. They lie directly in the directory, without a
  // read number, because this test does not set add_zone_to_debug_log_dir.
  for (const std::string& name : names) EXPECT_TRUE(std::filesystem::exists(dir_ / "files" / name)) << name;
}

TEST_F(DecisionRead, WithoutASingleCharStageTheReadFails) {
  // A null stage is accepted here and refused at the next read, so a host may clear the stage and
  // set another before reading.
  engine_->set_single_char_stage(nullptr);
  EXPECT_EQ(read_grey(nullptr, nullptr), ASIAN_ERROR_READ);
  EXPECT_STREQ(asian_get_last_error(handle_), DecisionEngine::kNoSingleCharStage);
}

}  // namespace
