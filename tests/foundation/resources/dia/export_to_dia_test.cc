// The Dia diagram writer: scale, colours, the exact text of a small diagram,
// escaping, and a diagram parsed back as XML.
#include "foundation/resources/dia/export_to_dia.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/text/utf8.h"
#include "tests/foundation/resources/temp_dir.h"

namespace {
namespace fs = std::filesystem;
namespace pt = boost::property_tree;
using common::ExportToDia;
using resources_test::read_all;
using resources_test::TempDir;

// Takes two corners, not a corner and a size: box(40, 0, 46, 4) is 6 wide and 4 high.
Box box(double x_min, double y_min, double x_max, double y_max) {
  Box b;
  b.x_min = x_min;
  b.y_min = y_min;
  b.x_max = x_max;
  b.y_max = y_max;
  return b;
}

// The expected scales fit the mean of 210 / width and 297 / height, snapped to the power of ten
// whose range, from half of it to five times it, holds the mean. 2480 x 3508 gives about 0.0847,
// which lies in (0.05, 0.5] and becomes 0.1; 210 x 33 gives (1 + 9) / 2 = 5 and stays in the range
// of 1.
TEST(DiaScale, FitsThePageOnAnA4SheetSnappedToAPowerOfTen) {
  const struct {
    double width, height, scale;
  } cases[] = {
      {2480, 3508, 0.1},    {210, 297, 1},         {0, 0, 100},
      {210, 33, 1},         // exactly 5: the upper end of (0.5, 5]
      {210, 3, 10},         // exactly 50: the upper end of (5, 50]
      {0.35, 0.495, 600},   // above 500: kept
      {21000, 29700, 0.01}, {2.1e7, 2.97e7, 1e-5},  // at most 0.00005: kept
      {2100, 0, 100},       // a zero height counts as 1: 148.55
  };
  TempDir dir;
  ExportToDia dia(dir / "scale.dia");
  // One writer serves all the cases, so each call has to replace the earlier scale and not build
  // on it.
  for (const auto& c : cases) {
    dia.set_scale_for_page(c.width, c.height);
    // The tolerance is relative because the expected scales run from 1e-5 to 600; a fixed one
    // would be too loose for the small values or too strict for the large.
    EXPECT_NEAR(dia.get_scale(), c.scale, c.scale * 1e-9) << c.width << " x " << c.height;
    const double from_sizes = dia.get_scale();
    // The overload for a box must agree bit for bit with the one for two sizes, hence EXPECT_EQ
    // and no tolerance.
    dia.set_scale_for_page(box(0, 0, c.width, c.height));
    EXPECT_EQ(dia.get_scale(), from_sizes);
  }
}

TEST(DiaColours, TableAndComponentConversion) {
  TempDir dir;
  ExportToDia dia(dir / "c.dia");
  // Order matters as much as content, since callers pick colours by index: the small diagram below
  // takes colors()[4], which is 80FF80.
  const std::vector<std::string> table = {"FFFFFF", "FFFF00", "0000FF", "00FF00", "80FF80",
                                          "8080FF", "E5E5E5", "FFD0D0", "FFE5E5"};
  EXPECT_EQ(dia.colors(), table);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each component is multiplied by 255, cut to an integer and reduced to its low byte, with no
  // clamping. So 0.75 gives 191.25, then 191, BF; -0.5 gives -127, whose low byte is 81; and 2
  // gives 510, which is 1FE in hexadecimal and leaves FE.
  const struct {
    double r, g, b;
    const char* text;
  } cases[] = {
      {1, 0.5, 0, "FF7F00"},  // 127.5 truncates to 127
      {0, 0, 0, "000000"},
      {1, 1, 1, "FFFFFF"},
      {0.75, 1, 1, "BFFFFF"},
      {-0.5, 2, nan, "81FE00"},  // only the low 8 bits count; not a number is 0
      {1e300, 0.1, 0.2, "001933"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportToDia::color_string(c.r, c.g, c.b), c.text);
}

TEST(DiaPoints, ArrowsLeaveOnTheRightAndEnterOnTheLeft) {
  // The middle height is (20 + 60) / 2 = 40 for both points; x is the box's right edge, 30, or its
  // left edge, 10.
  const Box b = box(10, 20, 30, 60);
  EXPECT_EQ(ExportToDia::right_middle_point(b), ExportToDia::Point(30, 40));
  EXPECT_EQ(ExportToDia::left_middle_point(b), ExportToDia::Point(10, 40));
}

// A diagram of two boxes joined by an arrow, at scale 0.1, compared whole.
TEST(DiaFile, SmallDiagramMatchesTheReferenceText) {
  TempDir dir;
  const fs::path path = dir / "small.dia";
  {
    // The inner block destroys the writer, so the file is closed before it is read back.
    ExportToDia dia(path);
    // The scale has to be set before the first object, because coordinates are multiplied by it as
    // they are written.
    dia.set_scale_for_page(2480, 3508);
    dia.write_header();
    dia.open_layer("clusters", true);
    const Box a = box(10, 20, 110, 70), b = box(200, 25, 260, 45);
    dia.write_box(3, a, "000000", "line 1", 0.1);
    dia.write_box(4, b, dia.colors()[4], "0.25", 0.1);
    // The first number is the arrow's own; 3 and 4 name the boxes it joins and must be the numbers
    // given to write_box. The arrow runs from (110, 45) to (200, 35) in page units.
    dia.write_line(5, 3, ExportToDia::right_middle_point(a), 4, ExportToDia::left_middle_point(b),
                   "d=90");
    dia.close_layer("clusters");
    dia.close_diagram();
  }
  // Compares every byte, so even a change of indentation or number format in the writer requires a
  // new reference file.
  EXPECT_EQ(read_all(path), read_all(fs::path(ASIAN_TEST_DATA_DIR) / "small.dia"));
}

TEST(DiaFile, TextsAreEscapedAndTheFileParsesBack) {
  TempDir dir;
  // The diagram's own name holds characters special to XML, because the name is repeated inside
  // the file as the folder of the saved image.
  const fs::path path = dir / "a&b <diagram>.dia";
  // Height comes before width here: the picture is 6 wide and 4 high, as the checks at the end
  // confirm.
  common::BasicImage image(4, 6, common::kGreyImage, 300, 300);
  image.fill_white();
  // A single black pixel on white lets the read-back show that the content, and not just the size,
  // was saved.
  image.set_pixel(2, 1, 0);
  {
    ExportToDia dia(path);
    // This page gives scale 1, so the text heights checked below depend only on the box height and
    // the 0.1 passed to write_box.
    dia.set_scale_for_page(210, 297);
    dia.write_header();
    dia.open_layer("layer \"one\" & <two>", false);
    dia.write_box(0, box(0, 0, 10, 10), "000000", "a & b < c > \"d\"", 0.1);
    // The text is one Chinese character in UTF-8; its three bytes must come through unchanged.
    dia.write_box(1, box(20, 0, 30, 3), "FFFFFF", "\xE6\x96\x87", 0.1);
    dia.write_line(2, 0, ExportToDia::right_middle_point(box(0, 0, 10, 10)), 1,
                   ExportToDia::left_middle_point(box(20, 0, 30, 3)), "<&>");
    dia.write_image(3, box(40, 0, 46, 4), image);
    // The name need not match the one given to open_layer, which is the name checked in the parsed
    // layer.
    dia.close_layer("ignored");
    dia.close_diagram();
  }

  pt::ptree tree;
  // An unescaped & or < would make the parser throw. The assertion stops the test here, as
  // everything below needs the tree.
  ASSERT_NO_THROW(pt::read_xml(path.string(), tree));
  const pt::ptree& diagram = tree.get_child("dia:diagram");
  EXPECT_EQ(diagram.get<std::string>("<xmlattr>.xmlns:dia"), "http://www.lysator.liu.se/~alla/dia/");
  const pt::ptree& layer = diagram.get_child("dia:layer");
  EXPECT_EQ(layer.get<std::string>("<xmlattr>.name"), "layer \"one\" & <two>");
  EXPECT_EQ(layer.get<std::string>("<xmlattr>.visible"), "false");

  // Objects by id: type, and for texts the string, height and colour.
  std::map<std::string, std::string> types, strings, heights, colours, files;
  std::vector<std::string> connections;
  // Gathers the facts of one object under its id. Looking up a missing attribute or child without
  // a default throws, so a malformed object fails the test instead of being passed over.
  auto visit_object = [&](const pt::ptree& object) {
    const std::string id = object.get<std::string>("<xmlattr>.id");
    types[id] = object.get<std::string>("<xmlattr>.type");
    // Boost lists an element's XML attributes as a child named <xmlattr>, so the loop sees that
    // entry too and has to select by key.
    for (const auto& [key, attribute] : object) {
      if (key == "dia:connections") {
        for (const auto& [ckey, c] : attribute) {
          if (ckey == "dia:connection") connections.push_back(id + "->" + c.get<std::string>("<xmlattr>.to"));
        }
      }
      if (key != "dia:attribute") continue;
      const std::string name = attribute.get<std::string>("<xmlattr>.name");
      if (name == "file") files[id] = attribute.get<std::string>("dia:string");
      if (name != "text") continue;
      // A text is nested one level deeper than a file name: its string, height and colour are
      // attributes of a composite inside the "text" attribute.
      for (const auto& [tkey, t] : attribute.get_child("dia:composite")) {
        if (tkey != "dia:attribute") continue;
        const std::string tname = t.get<std::string>("<xmlattr>.name");
        if (tname == "string") strings[id] = t.get<std::string>("dia:string");
        if (tname == "height") heights[id] = t.get<std::string>("dia:real.<xmlattr>.val");
        if (tname == "color") colours[id] = t.get<std::string>("dia:color.<xmlattr>.val");
      }
    }
  };
  // Objects may stand directly in the layer or inside a group, so both levels are searched.
  for (const auto& [key, child] : layer) {
    if (key == "dia:group") {
      for (const auto& [okey, object] : child) {
        if (okey == "dia:object") visit_object(object);
      }
    } else if (key == "dia:object") {
      visit_object(child);
    }
  }

  // Each number n passed to the writer reserves two ids, 2n and 2n + 1. A box takes the odd one
  // and its text the even one; a line takes the even one and its label the odd one. Image 3 is O6.
  // Comparing whole maps also rules out extra objects.
  const std::map<std::string, std::string> expected_types = {
      {"O1", "Standard - Box"},  {"O0", "Standard - Text"}, {"O3", "Standard - Box"},
      {"O2", "Standard - Text"}, {"O4", "Standard - Line"}, {"O5", "Standard - Text"},
      {"O6", "Standard - Image"}};
  EXPECT_EQ(types, expected_types);
  // Dia strings are enclosed in # signs, which are part of the stored text and not added by the
  // parser.
  EXPECT_EQ(strings["O0"], "#a & b < c > \"d\"#");
  EXPECT_EQ(strings["O2"], "#\xE6\x96\x87#");
  EXPECT_EQ(strings["O5"], "#<&>#");
  EXPECT_EQ(heights["O0"], "1");    // 10 high x 0.1
  EXPECT_EQ(heights["O2"], "0.5");  // 3 high x 0.1 is below the minimum
  EXPECT_EQ(colours["O0"], "#FFFFFF");  // white on a black box
  EXPECT_EQ(colours["O2"], "#000000");
  // Listed in file order: the arrow is tied to the box shapes O1 and O3, not to their texts, and
  // the label is tied to the arrow.
  const std::vector<std::string> expected_connections = {"O4->O1", "O4->O3", "O5->O4"};
  EXPECT_EQ(connections, expected_connections);

  // The link is relative to the diagram's directory: a folder named after the diagram without its
  // extension, then the object id 6, not the number 3 passed in.
  EXPECT_EQ(files["O6"], "#a&b <diagram>/6.tif#");
  const fs::path image_file = dir / "a&b <diagram>/6.tif";
  ASSERT_TRUE(fs::exists(image_file));
  common::BasicImage back;
  common::read_image(back, common::decode_utf8(image_file.string()));
  EXPECT_EQ(back.get_width(), 6);
  EXPECT_EQ(back.get_height(), 4);
  EXPECT_EQ(back.get_pixel(2, 1) & 0xFF, 0u);
}

TEST(DiaFile, ImageObjectTextAndTheSavedFileBesideTheDiagram) {
  TempDir dir;
  // The directory "pages" does not exist yet, so opening the diagram has to create it.
  const fs::path path = dir / "pages/page_1.dia";
  common::BasicImage image(3, 5, common::kGreyImage, 300, 300);
  image.fill_white();
  {
    ExportToDia dia(path);
    dia.set_scale_for_page(2100, 2970);  // 0.1
    // No header or layer is written, so the file holds this one object and can be compared whole.
    dia.write_image(7, box(40, 10, 95, 42), image);
  }
  // At scale 0.1 the corners (40, 10) and (95, 42) become 4,1 and 9.5,4.2, hence the width 5.5 and
  // height 3.2. The size comes from the box, not from the image's pixels. Number 7 gives id 14 for
  // both the object and the file.
  const std::string expected =
      "<dia:object type=\"Standard - Image\" version=\"0\" id=\"O14\">\n"
      "    <dia:attribute name=\"obj_pos\">\n"
      "      <dia:point val=\"4,1\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"obj_bb\">\n"
      "      <dia:rectangle val=\"4,1;9.5,4.2\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"elem_corner\">\n"
      "      <dia:point val=\"4,1\"/>\n"
      "    </dia:attribute>\n"
      "   <dia:attribute name=\"elem_width\">\n"
      "      <dia:real val=\"5.5\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"elem_height\">\n"
      "      <dia:real val=\"3.2\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"draw_border\">\n"
      "      <dia:boolean val=\"false\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"keep_aspect\">\n"
      "      <dia:boolean val=\"true\"/>\n"
      "    </dia:attribute>\n"
      "    <dia:attribute name=\"file\">\n"
      "      <dia:string>#page_1/14.tif#</dia:string>\n"
      "    </dia:attribute></dia:object>\n";
  EXPECT_EQ(read_all(path), expected);
  EXPECT_TRUE(fs::is_regular_file(dir / "pages/page_1/14.tif"));
}

TEST(DiaFile, WriterAddsNothingOnDestructionAndReplacesAnOldDiagram) {
  TempDir dir;
  const fs::path path = dir.write("sub/old.dia", "old contents");
  {
    // The layer and the diagram are left open on purpose: the destructor must not add the closing
    // tags, so callers have to close both themselves.
    ExportToDia dia(path);
    dia.write_header();
    dia.open_layer("l", true);
  }
  const std::string text = read_all(path);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  const std::string ending = "  <dia:layer name=\"l\" visible=\"true\">\n";
  // Guards the subtraction below, which would wrap round to a huge position if the text were
  // shorter than the ending.
  ASSERT_GE(text.size(), ending.size());
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
}

TEST(DiaFile, OpeningFailureNamesThePath) {
  TempDir dir;
  // A regular file stands where a directory is needed, so nothing can be created below it.
  const fs::path blocker = dir.write("blocker");
  try {
    ExportToDia dia(blocker / "x/d.dia");
    FAIL();
  } catch (const std::string& text) {
    EXPECT_NE(text.find((blocker / "x").string()), std::string::npos) << text;
  }
  // A UTF-16 path reaches the same file.
  ExportToDia wide(common::decode_utf8((dir / "\xE5\x9B\xBE.dia").string()));
  wide.write_header();
  EXPECT_TRUE(fs::exists(dir / "\xE5\x9B\xBE.dia"));
}

TEST(DiaFile, NumbersIgnoreTheGlobalLocale) {
  TempDir dir;
  const fs::path path = dir / "locale.dia";
  // A default-constructed locale is a copy of the current global one, kept so that it can be put
  // back.
  std::locale saved;
  try {
    std::locale::global(std::locale("de_DE.UTF-8"));
  } catch (const std::runtime_error&) {
    // No such locale here: a comma-decimal numpunct stands in for it.
    struct Comma : std::numpunct<char> {
      char do_decimal_point() const override { return ','; }
    };
    // The new locale owns the facet and deletes it, so there is no delete here.
    std::locale::global(std::locale(std::locale::classic(), new Comma));
  }
  {
    // The writer is built after the switch because a stream takes the global locale at
    // construction; built earlier, it would not exercise the case.
    ExportToDia dia(path);
    dia.write_box(0, box(0.5, 0.25, 1.5, 2.75), "FFFFFF", "x", 0.1);
  }
  // Restored before the checks, so that a failure cannot leave later tests with decimal commas.
  std::locale::global(saved);
  const std::string text = read_all(path);
  // The comma separates x from y. With decimal commas the point would read 0,5,0,25 and be
  // ambiguous.
  EXPECT_NE(text.find("<dia:point val=\"0.5,0.25\"/>"), std::string::npos) << text;
}

}  // namespace
