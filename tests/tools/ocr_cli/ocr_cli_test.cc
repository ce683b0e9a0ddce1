// The command-line host against engines of stand-in members: its options,
// the text it prints (the lines in the engine's reading order) and
// the library's texts and exit codes when something fails.
#include "tools/ocr_cli/ocr_cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/prepro/prepro_library.h"
#include "api/engine_loading.h"
#include "decision/engine/decision_engine.h"
#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "language_models/font_metrics/font_metrics.h"
#include "segmentation/segmentor/prepro_source.h"
#include "segmentation/text/basic_segmented_text.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/decision/engine/engine_file.h"
#include "tests/decision/engine/engine_parts.h"
#include "tests/test_out_dir.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace cli_test {

// A segmentor that hands back an empty text of the direction it was set to
// (horizontal unless told).
class TextSegmentorStandIn : public engine_parts::FakeSegmentor {
 public:
  // SetUp writes this same constant into the engine file as the segmentor's class name, so the
  // file and get_class_name cannot drift apart.
  static constexpr const char* kClassName = "TextSegmentorStandIn";
  std::string get_class_name() const override { return kClassName; }
  // The clone is a fresh object: a direction set on this one is not carried over, and the clone
  // starts again at 2.
  std::shared_ptr<ocr_asian::TextSegmentor> clone(bool) const override {
    return std::make_shared<TextSegmentorStandIn>();
  }
  // The returned pointer is to the member text, so the segmentor keeps ownership and the next call
  // overwrites the result.
  ocr_asian::SegmentedText* segment(const common::Image* grey, const common::Image& binary, common::LanguageTag,
                                    common::ProgressMonitor*, ocr::MetaData*) override {
    text.reset();
    text.set_page_images(grey, &binary);
    // Only 1 is passed on; every other value becomes 2. With "--direction auto" the segmentor is
    // set to 3, yet its text reports 2.
    text.set_text_direction(direction == 1 ? 1 : 2);
    return &text;
  }
  // The base call has to stay: this class logs nothing itself, and the tests look for entries such
  // as "segmentor6 direction 1".
  void set_text_direction(uint32_t d) override {
    FakeSegmentor::set_text_direction(d);
    direction = d;
  }
  ocr_asian::BasicSegmentedText text;
  uint32_t direction = 2;
};

}  // namespace cli_test

// The specialization stands between two blocks of cli_test because it must be declared in a
// namespace that encloses vesk_serialization, which cli_test does not.
template <>
struct vesk_serialization::Record<cli_test::TextSegmentorStandIn> {
  template <class Reader>
  static void read(Reader& reader, cli_test::TextSegmentorStandIn& part, uint32_t) {
    // Only the marker comes from the engine file; the direction keeps its default until
    // set_text_direction is called.
    reader.read_int("marker", part.marker);
  }
};

namespace cli_test {
namespace {

using decision_fixtures::add_zone;
using decision_fixtures::plain_word;
using engine_parts::call_log;

// The stage of these tests: the lines "日本" and "語", given boxes so that
// the second lies right of (or below) the first; the zone takes the
// segmented text's direction.
void two_lines(ocr::DecisionEngine&, ocr::BasicOCRResult& result, const ocr_asian::SegmentedText& text,
               common::ProgressMonitor*, ocr::MetaData*) {
  // The second line has two words, which is why the expected output has a space in "語 abc".
  const auto lines = add_zone(result, {{plain_word(u"日本")}, {plain_word(u"語"), plain_word(u"abc")}});
  result.lines()[lines[0]].coordinates = Box{10, 10, 0, 0};
  result.lines()[lines[1]].coordinates = Box{30, 30, 20, 20};
  result.zones()[result.first_zone()].text_direction = static_cast<int32_t>(text.get_text_direction());
}

// Throws a std::string, which a handler for std::exception alone would not catch;
// FailuresPrintTheLibraryText expects its text on the error stream with status 1.
void failing_stage(ocr::DecisionEngine&, ocr::BasicOCRResult&, const ocr_asian::SegmentedText&,
                   common::ProgressMonitor*, ocr::MetaData*) {
  throw std::string("the scripted stage failed");
}

struct CliRun {
  int status = 0;
  std::string out;
  std::string err;
};

// Takes over the file and closes it, which also deletes a tmpfile. The rewind is needed because
// the host's writes leave the position at the end, and a stream must be repositioned between
// writing and reading.
std::string contents(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  std::fclose(file);
  return text;
}

// Takes the arguments by value because it puts the program name in front and hands out writable
// pointers to the strings.
CliRun run(std::vector<std::string> args) {
  args.insert(args.begin(), "asian_ocr_cli");
  // These pointers go into the strings of args, so args must not change once the loop has run.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is left out of the count, as for main: run({}) passes a count of 1.
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  CliRun r;
  r.status = ocr_cli::run(static_cast<int>(args.size()), argv.data(), out, err);
  r.out = contents(out);
  r.err = contents(err);
  return r;
}

class OcrCli : public testing::Test {
 protected:
  void SetUp() override {
    ocr::api::register_resource_classes();
    ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
    engine_parts::register_parts();
    vesk_serialization::add_resource_class<ocr_asian::TextSegmentor, TextSegmentorStandIn>();
    // The default stage is shared by the whole process, so the old one is saved before it is
    // replaced and TearDown puts it back.
    previous_stage_ = ocr::default_single_char_stage();
    ocr::set_default_single_char_stage(&two_lines);
    dir_ = test_support::test_out_dir("ocr_cli");
    font_metrics_tool::save_font_metrics(ocr::AllFontMetrics{}, dir_ / "fonts.bin");
    engine_file::Parts parts;
    parts.segmentor = {TextSegmentorStandIn::kClassName, "TextSegmentor", 6};
    // With steps and models emptied, the recognised text comes from the stage set above.
    parts.step1.clear();
    parts.step2.clear();
    parts.models.clear();
    ocr::DecisionEngineSettings s;
    // A bare name, the same as that of the file saved above; it is found because both files lie in
    // dir_.
    s.font_metrics_file_name = "fonts.bin";
    resource_writer::XmlWriter xml;
    engine_file::write_engine(xml, 17, parts, s);
    engine_ = (dir_ / "engine.xml").string();
    xml.save(engine_);
    common::BasicImage page(20, 40, common::kGreyImage, 300, 300);
    // A blank page is enough, since two_lines ignores the pixels. The 20 is the number of rows and
    // must follow the first constructor argument.
    std::fill(page.get_data(), page.get_data() + page.get_bytes_per_row() * 20, 255);
    image_ = (dir_ / "page.png").string();
    common::write_png(page, std::filesystem::path(image_).u16string());
    // Cleared last, so that a test finds only entries made after the set-up.
    call_log().clear();
  }
  void TearDown() override { ocr::set_default_single_char_stage(previous_stage_); }

  // Compares whole entries, not parts of them.
  static bool logged(const std::string& entry) {
    return std::find(call_log().begin(), call_log().end(), entry) != call_log().end();
  }

  ocr::SingleCharStage previous_stage_;
  std::filesystem::path dir_;
  std::string engine_;
  std::string image_;
};

TEST_F(OcrCli, PrintsOneLinePerResultLine) {
  const CliRun r = run({"--engine", engine_, image_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "日本\n語 abc\n");
  EXPECT_EQ(r.err, "");  // not a terminal: no progress
}

// An engine named relative to the working directory is found, its
// resources beside it.
TEST_F(OcrCli, AnEngineNamedRelativeToTheWorkingDirectoryIsFound) {
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir_.parent_path());
  const CliRun r = run({"--engine", (dir_.filename() / "engine.xml").string(), image_});
  // Restored before the checks, because the working directory belongs to the process and later
  // tests would inherit the change.
  std::filesystem::current_path(previous);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "日本\n語 abc\n");
}

// The engine orders the lines (columns of a page, columns from the right);
// the host prints them in that order whatever their boxes: here the second
// column stands right of the first.
TEST_F(OcrCli, VerticalLinesComeInTheEnginesOrder) {
  const CliRun r = run({"--engine", engine_, "--direction", "vertical", image_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "日本\n語 abc\n");
  EXPECT_TRUE(logged("segmentor6 direction 1"));
}

TEST_F(OcrCli, OptionsReachTheEngine) {
  const std::filesystem::path debug = dir_ / "debug";
  const CliRun r = run({"--direction", "auto", "--chars", "日本語", "--debug", debug.string(), "--engine", engine_, image_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(logged("segmentor6 direction 3"));
  // Shows that a character set arrived, not which characters it held.
  EXPECT_TRUE(logged("recognizer1 charset"));
  EXPECT_TRUE(logged("segmentor6 debug " + debug.string()));
}

// In order: no image, an option without its value, an unknown option, an unknown direction and two
// images.
TEST_F(OcrCli, WrongCommandLinesExitWithTwo) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"--engine"},
           {"--fast", "page.png"},
           {"--direction", "diagonal", "page.png"},
           {"a.png", "b.png"},
       }) {
    const CliRun r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("usage: asian_ocr_cli"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Engine and image are valid here, so only the bytes of --chars can cause the failure; 0xFF
  // never occurs in UTF-8.
  const CliRun bad_chars = run({"--engine", engine_, "--chars", "\xff\xfe", image_});
  EXPECT_EQ(bad_chars.status, 2);
  EXPECT_NE(bad_chars.err.find("--chars is not UTF-8 text"), std::string::npos) << bad_chars.err;
}

TEST_F(OcrCli, FailuresPrintTheLibraryText) {
  const CliRun no_engine = run({"--engine", (dir_ / "none.xml").string(), image_});
  EXPECT_EQ(no_engine.status, 1);
  EXPECT_NE(no_engine.err.find("error while searching for file in search path"), std::string::npos) << no_engine.err;

  const CliRun no_image = run({"--engine", engine_, (dir_ / "missing.png").string()});
  EXPECT_EQ(no_image.status, 1);
  EXPECT_NE(no_image.err.find("missing.png"), std::string::npos) << no_image.err;
  EXPECT_EQ(no_image.out, "");

  // This file exists but holds no image, so the failure comes from decoding and not from opening,
  // as it does for missing.png.
  const std::string garbage = (dir_ / "garbage.png").string();
  std::FILE* file = std::fopen(garbage.c_str(), "wb");
  std::fputs("not a picture at all", file);
  std::fclose(file);
  const CliRun unreadable = run({"--engine", engine_, garbage});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_NE(unreadable.err.find("garbage.png: "), std::string::npos) << unreadable.err;

  // Replaces the stage set by SetUp; TearDown still restores the one saved before that.
  ocr::set_default_single_char_stage(&failing_stage);
  const CliRun failed = run({"--engine", engine_, image_});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("the scripted stage failed"), std::string::npos) << failed.err;
  EXPECT_EQ(failed.out, "");
}

TEST(OcrCliText, Utf8RoundTrips) {
  std::u16string wide;
  // One character of each UTF-8 length from one to four bytes. The last, U+1F600, needs a
  // surrogate pair: less 0x10000 it is 0xF600, whose upper bits 0x3D give 0xD83D and whose lower
  // ten bits 0x200 give 0xDE00.
  ASSERT_TRUE(ocr_cli::utf8_to_utf16("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80", wide));
  EXPECT_EQ(wide, (std::u16string{u'a', 0xE9, 0x65E5, 0xD83D, 0xDE00}));
  EXPECT_EQ(ocr_cli::utf16_to_utf8(wide), "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
  // In order: a two-byte and a three-byte sequence cut short, an overlong zero, an encoded
  // surrogate (U+D800) and a continuation byte with no lead.
  for (const char* bad : {"\xC3", "\xE6\x97", "\xC0\x80", "\xED\xA0\x80", "\x80"}) {
    EXPECT_FALSE(ocr_cli::utf8_to_utf16(bad, wide)) << bad;
  }
}

}  // namespace
}  // namespace cli_test
