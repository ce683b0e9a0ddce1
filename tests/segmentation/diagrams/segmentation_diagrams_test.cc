// The segmentation diagrams: drawing order, object numbers, colours and
// labels of the segmented-text diagram, links that loop, and the
// cluster-tree diagram.
#include "segmentation/diagrams/segmentation_diagrams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/clustering/one_level_segmentor.h"
#include "segmentation/text/basic_segmented_text.h"
#include "tests/test_out_dir.h"
#include "tools/power_table/power_table.h"

namespace {

namespace fs = std::filesystem;
using namespace ocr_asian;

// One drawn object as the file shows it: its kind ("Box", "Line", "Image"),
// its Dia identifier, and for boxes their fill and label.
struct Drawn {
  // Filled from the object pattern's first group, so it is Box, Line or Image and nothing else.
  std::string kind;
  int id;
  std::string fill;
  std::string label;
  // Compares all four fields, so an expected arrow or image must carry the same empty fill that
  // drawn() leaves in it.
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  return out << d.kind << " O" << d.id << " " << d.fill << " '" << d.label << "'";
}

// A file that cannot be opened gives an empty string, with no error raised. drawn() then finds no
// objects, so a test expecting an empty drawing must also look for some text in the file.
std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The boxes, arrows and images in file order; a box's label is the first
// string after it, an arrow's too.
std::vector<Drawn> drawn(const fs::path& path) {
  const std::string text = read(path);
  // The raw strings carry the delimiter re because the patterns themselves hold a parenthesis
  // followed by a quote, which would end a plain raw string early.
  const std::regex object(R"re(type="Standard - (Box|Line|Image)" version="0" id="O(\d+)")re");
  const std::regex fill(R"re(inner_color">\s*<dia:color val="#(\w+)")re");
  const std::regex label(R"re(<dia:string>#([^#]*)#</dia:string>)re");
  std::vector<Drawn> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), object); it != std::sregex_iterator(); ++it) {
    Drawn d{(*it)[1], std::stoi((*it)[2]), "", ""};
    // Both searches start just behind this object's header and run to the end of the file. The
    // first match belongs to this object only as long as each box has its own fill and each box or
    // arrow its own string.
    const auto rest = text.begin() + it->position() + it->length();
    std::smatch m;
    // Arrows and images skip this search, which would otherwise pick up the fill of the next box
    // in the file.
    if (d.kind == "Box" && std::regex_search(rest, text.end(), m, fill)) d.fill = m[1];
    if (d.kind != "Image" && std::regex_search(rest, text.end(), m, label)) d.label = m[1];
    out.push_back(d);
  }
  return out;
}

// The image takes its rows and columns from the box, and reset() wants the height first. One pixel
// is set, so the image is not blank.
AtomId add_atom(BasicSegmentedText& text, const Box& box) {
  BasicSegmentedAtom atom;
  atom.box = box;
  atom.image.reset(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()), common::kBilevelImage,
                   300, 300);
  atom.image.set_pixel(0, 0, 1);
  return text.add_atom(atom);
}

// A default WordId means a line without words, which is drawn as a box alone. Both boxes of the
// line get the same value.
LineId add_line(BasicSegmentedText& text, const Box& box, LineId next, WordId first_word = WordId()) {
  BasicSegmentedLine line;
  line.image_box = box;
  line.box = box;
  line.next_line = next;
  line.first_word = first_word;
  return text.add_line(line);
}

// The ids in next and link may name words not added yet. The tests rely on ids counting up from 0
// in the order of the add calls.
WordId add_word(BasicSegmentedText& text, const Box& box, double p, BlobId first, WordId next, WordId link) {
  BasicSegmentedWord word;
  word.box = box;
  word.probability = p;
  word.first_blob = first;
  word.next_word = next;
  word.word_link = link;
  return text.add_word(word);
}

BlobId add_blob(BasicSegmentedText& text, const Box& box, double p, std::vector<AtomId> atoms, BlobId next,
                BlobId link) {
  BasicSegmentedBlob blob;
  blob.box = box;
  blob.probability = p;
  blob.atoms = std::move(atoms);
  blob.next_blob = next;
  blob.blob_link = link;
  // A fixed count that does not follow from the atoms. It shows up in every blob label as "nb
  // pixels=3".
  blob.nb_pixels = 3;
  return text.add_blob(blob);
}

class SegmentationDiagrams : public ::testing::Test {
 protected:
  fs::path file(const std::string& name) { return test_support::test_out_dir("segmentation_diagrams_out") / name; }
  // 100 rows by 200 columns, rows first. Declared before text_, it is destroyed after the text
  // that is given its address.
  common::BasicImage page_{100, 200, common::kBilevelImage, 300, 300};
  BasicSegmentedText text_;
  // Only the bilevel page is set, with no grey image. gtest builds a new fixture for each test, so
  // ids begin at 0 again every time.
  void SetUp() override { text_.set_page_images(nullptr, &page_); }
};

// Even with nothing to draw, the export has to write a complete document: the clusters layer and
// the closing tag are both there.
TEST_F(SegmentationDiagrams, TextWithoutLines) {
  const fs::path path = file("empty.dia");
  export_segmented_text_to_dia(text_, path);
  const std::string content = read(path);
  EXPECT_TRUE(drawn(path).empty());
  EXPECT_NE(content.find("<dia:layer name=\"clusters\" visible=\"true\""), std::string::npos) << content;
  EXPECT_NE(content.find("</dia:diagram>"), std::string::npos);
}

TEST_F(SegmentationDiagrams, TwoLinesAreDrawnLastFirstWithTheirArrow) {
  add_line(text_, {90, 40, 10, 20}, LineId(1));
  add_line(text_, {200, 40, 100, 20}, LineId());
  const fs::path path = file("lines.dia");
  export_segmented_text_to_dia(text_, path);
  // Object k: a box is O(2k+1), an arrow O(2k).
  EXPECT_EQ(drawn(path), (std::vector<Drawn>{{"Box", 3, "7FFFFF", "line 1"},
                                             {"Box", 5, "3FFFFF", "line 0"},
                                             {"Line", 6, "", "next line"}}));
}

TEST_F(SegmentationDiagrams, LinksAreDrawnBeforeOrAfterByProbability) {
  const AtomId a0 = add_atom(text_, {10, 10, 0, 0});
  const AtomId a1 = add_atom(text_, {20, 10, 10, 0});
  // Blob 0 {a0} links to blob 1 {a0, a1} of higher probability: drawn after
  // blob 0 and its arrow. Blob 2 {a1} is blob 0's next.
  add_blob(text_, {10, 10, 0, 0}, 0.2, {a0}, BlobId(2), BlobId(1));
  add_blob(text_, {20, 10, 0, 0}, 0.9, {a0, a1}, BlobId(), BlobId());
  add_blob(text_, {20, 10, 10, 0}, 0.3, {a1}, BlobId(), BlobId());
  // Word 0 links to word 1 of equal probability: word 1 is drawn first.
  add_word(text_, {20, 10, 0, 0}, 0.5, BlobId(0), WordId(), WordId(1));
  add_word(text_, {10, 10, 0, 0}, 0.5, BlobId(2), WordId(), WordId());
  add_line(text_, {20, 10, 0, 0}, LineId(), WordId(0));
  const fs::path path = file("links.dia");
  export_segmented_text_to_dia(text_, path);
  const std::vector<Drawn> d = drawn(path);
  std::vector<std::string> labels;
  for (const Drawn& x : d) labels.push_back(x.kind == "Image" ? "image" : x.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"line 0", "word 1 (p=0.50)", "blob 2 (p=0.30 nb pixels=3)",
                                              "word 0 (p=0.50)", "blob 0 (p=0.20 nb pixels=3)", "next blob",
                                              "blob 1 (p=0.90 nb pixels=3)", "image", "image"}));
  // Each atom once, after everything else.
  EXPECT_EQ(d[7].kind, "Image");
  EXPECT_EQ(d[8].kind, "Image");
  // Colours, each counter taken after its increment: the line red 0.5;
  // word 1 green 0.5, word 0 green 0.25; blob 2 blue 0.4, blob 0 blue 0.7.
  EXPECT_EQ(d[0].fill, "7FFFFF");
  EXPECT_EQ(d[1].fill, "7F7FFF");
  // A blob keeps the red of its line and the green of its word: blob 2 has 7F from word 1, blob 0
  // has 3F from word 0. Shares are cut, not rounded: 0.7 * 255 = 178.5 is written as B2, which is
  // 178.
  EXPECT_EQ(d[2].fill, "7F7F66");
  EXPECT_EQ(d[3].fill, "7F3FFF");
  EXPECT_EQ(d[4].fill, "7F3FB2");
}

// Every record is reachable from itself, so a walk that did not remember what it has drawn would
// never end. Both blobs hold the same atom, hence a single image.
TEST_F(SegmentationDiagrams, LoopingLinksEndTheWalk) {
  const AtomId a0 = add_atom(text_, {10, 10, 0, 0});
  // Blobs 0 and 1 lead to each other both ways; words 0 and 1 likewise;
  // lines 0 and 1 form a ring.
  add_blob(text_, {10, 10, 0, 0}, 0.5, {a0}, BlobId(1), BlobId(1));
  add_blob(text_, {10, 10, 0, 0}, 0.5, {a0}, BlobId(0), BlobId(0));
  add_word(text_, {10, 10, 0, 0}, 0.5, BlobId(0), WordId(1), WordId(1));
  add_word(text_, {10, 10, 0, 0}, 0.5, BlobId(1), WordId(0), WordId(0));
  add_line(text_, {10, 10, 0, 0}, LineId(1), WordId(0));
  add_line(text_, {10, 10, 0, 0}, LineId(0), WordId(1));
  const fs::path path = file("loops.dia");
  ASSERT_NO_THROW(export_segmented_text_to_dia(text_, path));
  int lines = 0, words = 0, blobs = 0, images = 0;
  for (const Drawn& d : drawn(path)) {
    if (d.kind == "Image") ++images;
    // rfind with position 0 tests for a prefix. Arrow labels such as "next line" do not begin with
    // these words, so only boxes are counted, and images have an empty label.
    if (d.label.rfind("line ", 0) == 0) ++lines;
    if (d.label.rfind("word ", 0) == 0) ++words;
    if (d.label.rfind("blob ", 0) == 0) ++blobs;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(words, 2);
  EXPECT_EQ(blobs, 2);
  EXPECT_EQ(images, 1);
}

TEST_F(SegmentationDiagrams, ClusterTreeOfTwoLeaves) {
  const AtomId a0 = add_atom(text_, {10, 10, 0, 0});
  const AtomId a1 = add_atom(text_, {30, 10, 20, 0});
  const power_table::PowerTable t = power_table::make_inverse_table();
  auto power = std::make_shared<common::FastPowerFunction>();
  power->assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation,
                t.lastXInFirstArray, t.firstArray, t.secondArray);
  ParagraphSegmentor tree;
  tree.set_fast_power_function(power);
  // Leaves are entered under their atom ids, 0 and 1, so the merge made by cluster() becomes node
  // 2.
  tree.add_atom(a0.get(), text_.get_atom_box(a0), text_.get_atom_image(a0));
  tree.add_atom(a1.get(), text_.get_atom_box(a1), text_.get_atom_image(a1));
  tree.cluster();
  const fs::path path = file("tree.dia");
  export_cluster_tree_to_dia(path, text_, tree);
  const std::vector<Drawn> d = drawn(path);
  // Stops the test here on a wrong count, since the checks below index into the vector.
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].kind, "Box");
  EXPECT_EQ(d[0].id, 2 * 2 + 1);  // node 2, the merge of leaves 0 and 1
  EXPECT_EQ(d[0].fill, "000000");
  EXPECT_EQ(d[0].label.rfind("distance=", 0), 0u) << d[0].label;
  EXPECT_NE(d[0].label.find(" id=2\ntop level"), std::string::npos) << d[0].label;
  // Node n has its box at O(2n+1) and its image at O(2n), so leaves 0 and 1 appear as O0 and O2
  // behind the box O5.
  EXPECT_EQ(d[1], (Drawn{"Image", 0, "", ""}));
  EXPECT_EQ(d[2], (Drawn{"Image", 2, "", ""}));
}

}  // namespace
