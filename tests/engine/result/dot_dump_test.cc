// Tests of the GraphViz dump of a result and of the label escaping.
#include "engine/result/dot_dump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/result/dot_label.h"
#include "result_builder.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// Binary mode keeps line endings as they are, so files compare byte for byte with a dump built in
// memory. A file that cannot be opened reads as an empty string instead of raising an error, and a
// missing expected file then shows up as a mismatch against the full dump.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string dump(const OCRResult& result) {
  std::ostringstream out;
  ocr::write_dot_graph(out, result);
  return out.str();
}

// One text zone with the line "漢 ab": the first blob has an alternate
// leading to the same next position, then a graphic zone and a table.
void build_sample(ResultBuilder& b) {
  // The two numbers after the box are the local and the global probability, and the last one is
  // the width in pixels.
  const int32_t kan = b.blob(u"漢", Box{10.5, 20, 1, 2}, 0.5, 0.75, 42);
  const int32_t alt = b.blob(u"汉", Box{10.5, 20, 1, 2}, 0.25, 0.125, 40);
  b.blob_alternates(kan, {alt});
  b.result().blobs()[kan].distance_to_model = 3.25;
  const int32_t w1 = b.word_of_blobs({kan}, Box{10.5, 20, 1, 2});
  const int32_t a = b.blob(u"a", Box{30, 20, 20, 2}, 0.9, 0.8, 12);
  const int32_t bb = b.blob(u"\"b\"", Box{40, 20, 30, 2}, 0.9, 0.8, 12);
  // The word below is built from its first blob alone, so the link to the second blob is set by
  // hand. The quotes inside that blob's value make the label escaping part of the expected file.
  b.result().blobs()[a].next_blob = bb;
  b.result().blobs()[alt].next_blob = -1;
  const int32_t w2 = b.word_of_blobs({a}, Box{40, 20, 20, 2});
  b.result().words()[w1].local_proba = 0.5;
  b.result().words()[w1].global_proba = 0.333;
  const int32_t line = b.line({w1, w2});
  // The three zones cover a text zone with a line, a graphic zone without lines and a table, so
  // each of these kinds is written once.
  b.page({b.zone({line}), b.zone({}, OCRResult::ZONE_GRAPHIC), b.table({})});
}

// The whole dump is compared, so a change to node numbering, number formatting or the order of the
// walk also needs a new expected file.
TEST(DotDumpTest, SampleMatchesTheExpectedFile) {
  ResultBuilder b;
  build_sample(b);
  EXPECT_EQ(dump(b.result()), read_file(std::filesystem::path(ASIAN_TEST_DATA_DIR) / "sample.dot"));
}

TEST(DotDumpTest, FileDumpEqualsTheStreamDump) {
  ResultBuilder b;
  build_sample(b);
  const auto path = std::filesystem::temp_directory_path() / "asian_result_dot_test" / "nested" / "sample.dot";
  // Two steps up from the file is the test's own directory, not the temporary directory itself.
  // Removing it clears what an aborted run left behind, and makes the writer create both missing
  // directory levels.
  std::filesystem::remove_all(path.parent_path().parent_path());
  ocr::write_dot_file(path, b.result());
  EXPECT_EQ(read_file(path), dump(b.result()));
  // Written again over a longer file: the file is emptied first.
  ResultBuilder small;
  ocr::write_dot_file(path, small.result());
  // The second dump is shorter than the first. If the old content were kept, its tail would follow
  // the new closing brace and the comparison would fail.
  EXPECT_EQ(read_file(path), dump(small.result()));
  std::filesystem::remove_all(path.parent_path().parent_path());
}

class NoPages : public BasicOCRResult {
 public:
  // A first page of -1 is how a result says that it has no pages; the walk then has nowhere to
  // start and writes just the header and the closing brace.
  int32_t get_first_page() const override { return -1; }
};

TEST(DotDumpTest, ResultWithoutPagesIsTheHeaderOnly) {
  EXPECT_EQ(dump(NoPages()),
            "digraph G {\nnode [width=.025,height=.0375,fontsize=3];\nedge [fontsize=3];\n}\n");
}

TEST(DotDumpTest, GraphicZoneOnly) {
  ResultBuilder b;
  // Nodes are numbered in the order they are written: the page is 1 and its zone 2. The zone's
  // node comes before the edge that leads to it.
  b.page({b.zone({}, OCRResult::ZONE_GRAPHIC)});
  EXPECT_EQ(dump(b.result()),
            "digraph G {\nnode [width=.025,height=.0375,fontsize=3];\nedge [fontsize=3];\n"
            "1 [label = \"PAGE = \" ];\n"
            "2 [label = \"GraphicZone = WARNING : No implimantation for the moment\" ];\n"
            "1 -> 2[label = \"first graphic zone\" ]\n}\n");
}

TEST(DotDumpTest, ABlobAlreadyWrittenGetsOnlyItsEdge) {
  ResultBuilder b;
  const int32_t x = b.blob(u"x");
  const int32_t y = b.blob(u"y");
  b.result().blobs()[x].next_blob = y;
  // With this link x leads to y and y leads back to x. A writer that did not remember the blobs it
  // has written would go round for ever.
  b.result().blobs()[y].first_alternate = x;  // back to a blob already written
  b.page({b.zone({b.line({b.word_of_blobs({x})})})});
  const std::string text = dump(b.result());
  size_t nodes = 0;
  // Counting the label openings counts blob nodes and not edges; searching again from one past the
  // last match moves on to the next one.
  for (size_t at = text.find("[label = \"BLOB"); at != std::string::npos; at = text.find("[label = \"BLOB", at + 1)) {
    ++nodes;
  }
  EXPECT_EQ(nodes, 2u);
  // Page, zone, line and word take the numbers 1 to 4, so x is 5 and y is 6. The edge back to x is
  // still written although x gets no second node.
  EXPECT_NE(text.find("6 -> 5[label = \"alternate blob\", color = blue ]"), std::string::npos) << text;
}

// A result whose alternate-line query fails for its first line: the next
// line is written before that query is made, as the failure ends the dump.
class FailingAlternateLine : public BasicOCRResult {
 public:
  int32_t get_next_alternate_line(int32_t line) const override {
    // A string literal is thrown, so the exception has the type const char*, which is what the
    // test expects to catch.
    if (line == failing_) throw "no alternate lines here";
    return BasicOCRResult::get_next_alternate_line(line);
  }
  // No line has the index -1, so no query fails until the test picks a line.
  int32_t failing_ = -1;
};

TEST(DotDumpTest, AFailingQueryEndsTheDumpWhereItIsAsked) {
  FailingAlternateLine r;
  ocr::BasicBlob blob;
  blob.value = u"a";
  r.blobs().add(blob);
  blob.value = u"b";
  r.blobs().add(blob);
  r.words().add(ocr::BasicWord(-1, 0, -1, 0, 0, Box{}, false));
  r.words().add(ocr::BasicWord(-1, 1, -1, 0, 0, Box{}, false));
  r.lines().add(ocr::BasicLine(1, 0, 0, Box{}, false, false, nullptr));
  r.lines().add(ocr::BasicLine(-1, 1, 0, Box{}, false, false, nullptr));
  r.zones().add(ocr::BasicZone(-1, 0, -1, Box{}, 2, OCRResult::ZONE_TEXT));
  r.set_first_zone(0);
  r.failing_ = 0;
  std::ostringstream out;
  EXPECT_THROW(ocr::write_dot_graph(out, r), const char*);
  const std::string text = out.str();
  // Line "b" (node 4) and everything below it, then the edge to it, and
  // nothing after: the first line's alternate query comes next.
  EXPECT_NE(text.find("4 [label = \"LINE = b\" ];"), std::string::npos) << text;
  // Blob 1 belongs to the second line. That line is node 4, right after the first line's node 3,
  // so the following line is written before the words of the first.
  EXPECT_NE(text.find("BLOB (id=1)"), std::string::npos) << text;
  const std::string last_edge = "3 -> 4[label = \"next line\", color = red ]\n";
  // This has to stop the test on failure: with a shorter text the unsigned subtraction below would
  // wrap round and substr would throw.
  ASSERT_GE(text.size(), last_edge.size());
  EXPECT_EQ(text.substr(text.size() - last_edge.size()), last_edge) << text;
}

TEST(DotDumpTest, LongChainsAreWrittenWithoutRecursion) {
  ResultBuilder b;
  std::vector<int32_t> blobs;
  // The chain is long enough that one nested call per blob could exhaust the stack.
  for (int i = 0; i < 100000; ++i) blobs.push_back(b.blob(u"x"));
  b.page({b.zone({b.line({b.word_of_blobs(blobs)})})});
  const std::string text = dump(b.result());
  // Four nodes come before the blobs, so blob 0 is node 5 and blob 99999 is node 100004.
  EXPECT_NE(text.find("100004 [label = \"BLOB (id=99999)"), std::string::npos);
}

TEST(DotLabelTest, Escapes) {
  const std::string letters200(200, 'a');
  std::string wrapped200;
  for (int i = 0; i < 200; ++i) {
    // Breaks fall before the letters at 61, 122 and 183, giving three rows of 61 letters and a
    // last row of 17.
    if (i > 0 && i % 61 == 0) wrapped200 += "\\n";
    wrapped200 += 'a';
  }
  std::string ideographs70, wrapped70;
  for (int i = 0; i < 70; ++i) {
    // Each ideograph takes three bytes in UTF-8. A count by bytes would break the 210 bytes far
    // earlier than after the 61st character, and could cut a character in two.
    ideographs70 += "\xE6\xBC\xA2";
    if (i == 61) wrapped70 += "\\n";
    wrapped70 += "\xE6\xBC\xA2";
  }
  // In these cases a line feed takes the first place of its new row, so 60 letters follow before
  // the next break instead of 61. The literal of the broken pair is split in two because a
  // hexadecimal escape would otherwise swallow the letter A as another digit.
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", ""},
      {"specials", "a\\b\"{c}\nd\x01", "a\\\\b\\\"\\{c\\}\\nd1 or l"},
      {"other control bytes stay", "\t\x7F", "\t\x7F"},
      {"61 letters", std::string(61, 'a'), std::string(61, 'a')},
      {"62 letters", std::string(62, 'a'), std::string(61, 'a') + "\\n" + "a"},
      {"200 letters", letters200, wrapped200},
      {"a line feed restarts the count at 1", "\n" + std::string(61, 'a'), "\\n" + std::string(60, 'a') + "\\na"},
      {"ideographs count one each", ideographs70, wrapped70},
      {"a lone byte", "\xFF", "chr(255)"},
      {"a broken pair", "\xC3" "A", "chr(195)A"},
      {"an overlong pair", "\xC1\x81", "chr(193)chr(129)"},
      {"a cut-off triple", "x\xE6\xBC", "xchr(230)chr(188)"},
      {"a four-byte sequence", "\xF0\x9F\x98\x80z", "\xF0\x9F\x98\x80z"},
      {"a four-byte lead before plain letters", "\xF0\x41\x42\x43z", "chr(240)ABCz"},
      {"a four-byte lead cannot hide a quote", "\xF0\x22\x5C\x7D", "chr(240)\\\"\\\\\\}"},
      {"a four-byte lead with two continuations", "\xF0\x9F\x98\"", "chr(240)chr(159)chr(152)\\\""},
      {"a four-byte lead at the end", "\xF0\x41", "chr(240)A"},
      {"a pair", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ocr::escape_dot_label(c.in), c.out) << c.name;
}

}  // namespace
