// The font metrics debug log: its text records, the numbering of its
// diagrams and what the evaluations draw into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_debug_log.h"
#include "tests/language_models/font_metrics/test_fonts.h"

namespace {

using font_metrics_test::metrics_of;
using font_metrics_test::square_font;

// Writes records and diagrams through the debug log into a scratch folder, then reads the files
// back as text. The log is mostly held in an inner block, because its destructor completes the
// last diagram and the files are compared after that. Some tests write records directly, others
// hand the log to best_font_distance, which adds its per-font terms and drawings. This helper
// takes the low corner first and reorders it to the max-first field order of Box.
Box box(double x_min, double y_min, double x_max, double y_max) { return Box{x_max, y_max, x_min, y_min}; }

// Binary mode keeps the line ends as they were written. A file that cannot be opened gives an
// empty string, not an error.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Each test gets a folder named after itself, so tests do not see each other's logs. The "debug"
// folder below it is not created here, which leaves that to the log.
class FontMetricsDebugLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("font_metrics_log_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an aborted run may have left; an old "debug" folder would fail the test that
    // expects nothing to be written.
    std::filesystem::remove_all(dir_);
    log_path_ = dir_ / "debug" / "typographical_model.log";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The name has to follow the log's own scheme: the stem of the log file, an underscore and a
  // number counted from 0, while pages count from 1.
  std::filesystem::path diagram(int n) const { return dir_ / "debug" / ("typographical_model_" + std::to_string(n) + ".dia"); }

  std::filesystem::path dir_;
  std::filesystem::path log_path_;
};

TEST_F(FontMetricsDebugLogTest, NothingIsWrittenUntilTheFirstRecord) {
  { ocr::FontMetricsDebugLog log(log_path_); }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "debug"));
}

TEST_F(FontMetricsDebugLogTest, TextRecordsOfOneArc) {
  {
    ocr::FontMetricsDebugLog log(log_path_);
    log.log_evaluation_start(u"あい");
    log.begin_line();
    log.log_evaluation_result(u"あい", 0.25);
  }
  // Rows count from 0 and pages from 1. The start record ends with one line break, the other two
  // with an empty line.
  EXPECT_EQ(read_text(log_path_),
            "evaluating proba of string : あい\n"
            "line: 0 page: 1\n\n"
            "string : あい --> got a proba of: 0.25\n\n");
}

TEST_F(FontMetricsDebugLogTest, DiagramsHoldRowsZeroToHundred) {
  {
    ocr::FontMetricsDebugLog log(log_path_);
    log.begin_line();
    EXPECT_TRUE(std::filesystem::exists(diagram(0)));
    // Row 0 already exists, so a hundred more calls lead to row 100: one diagram holds 101 rows,
    // and the file for the next one must not appear early.
    for (int i = 0; i < 100; ++i) log.begin_line();
    EXPECT_EQ(log.row_number(), 100u);
    EXPECT_FALSE(std::filesystem::exists(diagram(1)));
    log.begin_line();  // the 102nd row starts the next diagram
    EXPECT_TRUE(std::filesystem::exists(diagram(1)));
    EXPECT_EQ(log.row_number(), 0u);
    EXPECT_EQ(log.page_number(), 2u);
  }
  const std::string text = read_text(log_path_);
  EXPECT_NE(text.find("line: 100 page: 1\n\nline: 0 page: 2\n\n"), std::string::npos);
  // rfind with position 0 can match just at the start, so this asks whether the log begins with
  // the text.
  EXPECT_EQ(text.rfind("line: 0 page: 1\n\n", 0), 0u);
  // Both diagrams end complete: the second one closed by the destructor.
  for (int n : {0, 1}) {
    const std::string dia = read_text(diagram(n));
    const std::string end = "  </dia:layer>\n  </dia:diagram>\n";
    // Stops the test on a short file; the unsigned subtraction below would otherwise wrap around.
    ASSERT_GE(dia.size(), end.size());
    EXPECT_EQ(dia.substr(dia.size() - end.size()), end) << n;
  }
}

TEST_F(FontMetricsDebugLogTest, EvaluationWritesThePerFontTerms) {
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Square", u"あい")});
  {
    ocr::FontMetricsDebugLog log(log_path_);
    log.begin_line();
    // One unit closer than the font's gap: only the spacing term counts.
    const double d = metrics.best_font_distance(u"あ", false, box(100, 50, 110, 60), u"い", false,
                                                box(111, 50, 121, 60), 2, false, &log);
    EXPECT_NEAR(d, 0.04, 1e-12);
  }
  // The spacing distance (2 - 1) / 5 = 0.2 contributes 0.1 x 0.2^2 = 0.004, which is the total
  // here. The last line is ten times that, the 0.04 which the call returns.
  EXPECT_EQ(read_text(log_path_),
            "line: 0 page: 1\n\n"
            "font: Square\n"
            "heightError   = 0\n"
            "heightFactor   = 0.5\n"
            "widthError    = 0\n"
            "widthFactor    = 0.5\n"
            "heightAndWidthDiff = 0 (contribution = 0 )\n"
            "aligmentDiffInX     = 0 (contribution = 0 )\n"
            "aligmentDiffInY     = 0 (contribution = 0 )\n"
            "spacingDistance     = 0.2 (contribution = 0.004 )\n"
            "-----------------------------------------------\n"
            "total diff= 0.004\n"
            "reproccessed diff= 0.04\n\n");
  const std::string dia = read_text(diagram(0));
  EXPECT_NE(dia.find("line: 0 page: 1"), std::string::npos);  // the row label
  EXPECT_NE(dia.find("font : Square"), std::string::npos);
  EXPECT_NE(dia.find("distance : 0.04"), std::string::npos);
  // Label, frame and four boxes of the comparison, frame and two boxes of the
  // evaluation: nine boxes.
  EXPECT_EQ(count_of(dia, "type=\"Standard - Box\""), 9u);
}

TEST_F(FontMetricsDebugLogTest, UnsetPairsAndRotatedTexts) {
  const ocr::AllFontMetrics metrics = metrics_of({square_font(u"Lacking", u"あ")});
  {
    ocr::FontMetricsDebugLog log(log_path_);
    // No begin_line comes first, yet diagram 0 must exist afterwards: the drawing itself starts
    // it. The font lacks the second text, so the pair cannot be set.
    metrics.best_font_distance(u"あ", true, box(100, 50, 110, 60), u"い", false, box(111, 50, 121, 60), 2, false,
                               &log);
  }
  const std::string dia = read_text(diagram(0));
  // This is the largest float written out as a double, the distance drawn for a pair the font
  // cannot set.
  EXPECT_NE(dia.find("3.4028234663852886e+38"), std::string::npos);
  EXPECT_NE(dia.find("あ(rotated)"), std::string::npos);     // comparison drawing
  EXPECT_NE(dia.find("rotated(あ)"), std::string::npos);     // evaluation drawing
  // Nothing of a font that cannot set the pair reaches the text log.
  EXPECT_FALSE(std::filesystem::exists(log_path_) && !read_text(log_path_).empty());
}

TEST_F(FontMetricsDebugLogTest, AnUncreatableLogThrows) {
  std::filesystem::create_directories(dir_);
  // A plain file stands where the log needs a folder, so creating that folder must fail. The
  // constructor below is outside the expectation and has to succeed; the error may come with the
  // first record and not before.
  std::ofstream(dir_ / "file") << "x";
  ocr::FontMetricsDebugLog log(dir_ / "file" / "typographical_model.log");
  EXPECT_ANY_THROW(log.log_evaluation_start(u"あ"));
}

}  // namespace
