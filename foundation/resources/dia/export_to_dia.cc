// Writing Dia diagrams: the fixed header, layers, boxes, arrows and images.
#include "foundation/resources/dia/export_to_dia.h"

#include <algorithm>
#include <cmath>
#include <locale>

#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "foundation/text/xml_text.h"

namespace common {
namespace fs = std::filesystem;

namespace {

// Layer names, labels, fill colours and image paths pass through here before they are joined to
// markup. line() and the put_ functions write their text as it is, so a new text from a caller has
// to be escaped before it reaches them.
std::string escaped(const std::string& text) { return filter_for_xml(text, 0); }

// The lines of the diagram data block, after the diagram's start tag.
const char* const kDiagramData[] = {
    "  <dia:diagramdata>",
    "    <dia:attribute name=\"background\">",
    "      <dia:color val=\"#ffffff\"/>",
    "    </dia:attribute>",
    "    <dia:attribute name=\"pagebreak\">",
    "      <dia:color val=\"#000099\"/>",
    "    </dia:attribute>",
    "    <dia:attribute name=\"paper\">",
    "      <dia:composite type=\"paper\">",
    "        <dia:attribute name=\"name\">",
    "          <dia:string>#A4#</dia:string>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"tmargin\">",
    "          <dia:real val=\"2.8222000598907471\"/>",
    "        </dia:attribute>",
    "       <dia:attribute name=\"bmargin\">",
    "          <dia:real val=\"2.8222000598907471\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"lmargin\">",
    "          <dia:real val=\"2.8222000598907471\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"rmargin\">",
    "          <dia:real val=\"2.8222000598907471\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"is_portrait\">",
    "          <dia:boolean val=\"true\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"scaling\">",
    "          <dia:real val=\"1\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"fitto\">",
    "          <dia:boolean val=\"false\"/>",
    "        </dia:attribute>",
    "      </dia:composite>",
    "    </dia:attribute>",
    "    <dia:attribute name=\"grid\">",
    "      <dia:composite type=\"grid\">",
    "        <dia:attribute name=\"width_x\">",
    "          <dia:real val=\"1\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"width_y\">",
    "          <dia:real val=\"1\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"visible_x\">",
    "          <dia:int val=\"1\"/>",
    "        </dia:attribute>",
    "        <dia:attribute name=\"visible_y\">",
    "          <dia:int val=\"1\"/>",
    "        </dia:attribute>",
    "        <dia:composite type=\"color\"/>",
    "      </dia:composite>",
    "    </dia:attribute>",
    "    <dia:attribute name=\"color\">",
    "      <dia:color val=\"#d8e5e5\"/>",
    "    </dia:attribute>",
    "    <dia:attribute name=\"guides\">",
    "      <dia:composite type=\"guides\">",
    "        <dia:attribute name=\"hguides\"/>",
    "        <dia:attribute name=\"vguides\"/>",
    "      </dia:composite>",
    "    </dia:attribute>",
    "  </dia:diagramdata>",
};

// The low 8 bits of the truncated value, without undefined conversions.
unsigned low_byte(double value) {
  // NaN and the infinities have no integer part to take bits from, so they give 0.
  if (!std::isfinite(value)) return 0;
  // The value is reduced while it is still a double, because converting a double that does not fit
  // the integer type is undefined. 510.0 becomes 254, and a value far beyond the integer range
  // also ends up between -255 and 255.
  double r = std::fmod(std::trunc(value), 256.0);
  // fmod keeps the sign of its first argument, so a negative value is moved up by one period to
  // get the bits of its two's complement form: -127.5 is truncated to -127 and becomes 129, which
  // is 0x81.
  if (r < 0) r += 256.0;
  return static_cast<unsigned>(r);
}

// One line each: the text before the value, the value, the line end.
void put_point(std::ostream& o, const std::string& before, double x, double y) {
  // The comma separates x from y, so the numbers themselves must be printed with a decimal point;
  // the locale set in the constructor sees to that.
  o << before << "<dia:point val=\"" << x << ',' << y << "\"/>" << std::endl;
}

// Corners go out as "x0,y0;x1,y1" in the order given. Nothing is sorted here, so the caller passes
// the smaller corner first.
void put_rectangle(std::ostream& o, const std::string& before, double x0, double y0, double x1,
                   double y1) {
  o << before << "<dia:rectangle val=\"" << x0 << ',' << y0 << ';' << x1 << ',' << y1 << "\"/>"
    << std::endl;
}

void put_real(std::ostream& o, const std::string& before, double value) {
  o << before << "<dia:real val=\"" << value << "\"/>" << std::endl;
}

// The obj_pos and obj_bb attributes that open every object; the arrow
// writes its rectangle one column less in than its point.
void put_position_and_bounds(std::ostream& o, const std::string& indent,
                             const std::string& rectangle_indent, double x, double y, double x0,
                             double y0, double x1, double y1) {
  // The position and the bounds are separate arguments because they differ for a label: its
  // position is where the text is anchored, while its bounds are those of the whole box or arrow
  // it belongs to.
  o << indent << "<dia:attribute name=\"obj_pos\">" << std::endl;
  put_point(o, indent + "  ", x, y);
  o << indent << "</dia:attribute>" << std::endl;
  o << indent << "<dia:attribute name=\"obj_bb\">" << std::endl;
  put_rectangle(o, rectangle_indent, x0, y0, x1, y1);
  o << indent << "</dia:attribute>" << std::endl;
}

// The label of a box or of an arrow. Both are the same "Standard - Text"
// object; the box's stands two columns further in, closes its font
// attribute one column off, and the two differ in colour, height and
// vertical alignment.
struct LabelObject {
  // Also the base for the nested lines, which add their own columns to it; a box passes two spaces
  // and an arrow an empty string.
  std::string indent;  // before every line
  // The number alone; the "O" in front of it is added when the object is written.
  long long id;
  // These coordinates and the bounds below are already multiplied by the scale, as
  // put_label_object does not know it.
  double x, y;               // obj_pos and pos
  double x0, y0, x1, y1;     // obj_bb
  // Borrowed from the caller's argument and not owned, so the string must outlive the call to
  // put_label_object. It must not be null, as it is dereferenced unchecked.
  const std::string* text;   // not yet escaped
  // In diagram units like the coordinates, and written without further scaling.
  double height;
  const char* colour;        // six hexadecimal digits
  // Written without the indent in front, so it has to bring its own leading spaces.
  std::string font_closing;  // the whole line that closes the font attribute
  int valign;
};

// Writes the object up to its valign attribute; the caller closes it.
void put_label_object(std::ostream& o, const LabelObject& label) {
  // The object is left open on return because the two callers end it differently: write_box closes
  // it at once, while write_line first adds the connection that ties the label to its arrow. A
  // caller that forgets the end tag leaves the XML badly nested.
  const std::string& i = label.indent;
  o << i << "<dia:object type=\"Standard - Text\" version=\"1\" id=\"O" << label.id << "\">"
    << std::endl;
  put_position_and_bounds(o, i + "  ", i + "    ", label.x, label.y, label.x0, label.y0, label.x1,
                          label.y1);
  o << i << "  <dia:attribute name=\"text\">" << std::endl;
  o << i << "    <dia:composite type=\"text\">" << std::endl;
  o << i << "      <dia:attribute name=\"string\">" << std::endl;
  o << i << "        <dia:string>#" << escaped(*label.text) << "#</dia:string>" << std::endl;
  o << i << "      </dia:attribute>" << std::endl;
  o << i << "      <dia:attribute name=\"font\">" << std::endl;
  o << i << "        <dia:font family=\"serif\" style=\"0\" name=\"Helvetica\"/>" << std::endl;
  o << label.font_closing << std::endl;
  o << i << "      <dia:attribute name=\"height\">" << std::endl;
  put_real(o, i + "        ", label.height);
  o << i << "      </dia:attribute>" << std::endl;
  o << i << "      <dia:attribute name=\"pos\">" << std::endl;
  put_point(o, i + "        ", label.x, label.y);
  o << i << "      </dia:attribute>" << std::endl;
  o << i << "      <dia:attribute name=\"color\">" << std::endl;
  o << i << "        <dia:color val=\"#" << label.colour << "\"/>" << std::endl;
  o << i << "      </dia:attribute>" << std::endl;
  o << i << "      <dia:attribute name=\"alignment\">" << std::endl;
  o << i << "        <dia:enum val=\"0\"/>" << std::endl;
  o << i << "      </dia:attribute>" << std::endl;
  o << i << "    </dia:composite>" << std::endl;
  o << i << "  </dia:attribute>" << std::endl;
  o << i << "  <dia:attribute name=\"valign\">" << std::endl;
  o << i << "    <dia:enum val=\"" << label.valign << "\"/>" << std::endl;
  o << i << "  </dia:attribute>" << std::endl;
}

}  // namespace

// The file is opened here, so a path that cannot be opened fails before any drawing starts. The
// stream is held by a shared pointer: a copy of the writer goes on writing into the same file, at
// the same position, while its scale is its own from then on.
ExportToDia::ExportToDia(const fs::path& diagram_path)
    : colors_{"FFFFFF", "FFFF00", "0000FF", "00FF00", "80FF80",
              "8080FF", "E5E5E5", "FFD0D0", "FFE5E5"},
      scale_(1.0),
      path_(diagram_path),
      stream_(std::make_shared<FileOutputStream>(diagram_path, std::ios_base::in | std::ios_base::out)) {
  // Decimal points whatever the host's global locale: "1,5" would break the
  // point values.
  stream_->imbue(std::locale::classic());
}

ExportToDia::ExportToDia(const std::u16string& diagram_path) : ExportToDia(utf16_to_path(diagram_path)) {}

// The scale is read anew by each write call and is 1 until this is called. Set it before the first
// box, arrow or image, and leave it alone afterwards, or objects of one diagram will be drawn to
// different sizes and arrows will miss their boxes.
void ExportToDia::set_scale_for_page(double width, double height) {
  // Only an exact zero is replaced, to avoid the division by zero. An empty page of 0 x 0 gives
  // (297 + 210) / 2 = 253.5, which is snapped to 100.
  const double w = width == 0 ? 1 : width;
  const double h = height == 0 ? 1 : height;
  // A page of 2480 x 3508 pixels gives about 0.0847 in both directions, which falls between 0.05
  // and 0.5 and becomes 0.1, so the page is drawn about 248 x 351 units large.
  double s = (297 / h + 210 / w) / 2;
  // The tests run one after another on the same variable without an else. This works because each
  // snapped value lies above the ranges of the tests that follow: 100 is not at most 50, 10 is not
  // at most 5, and so on. Each range includes its upper end, so exactly 50 becomes 10. A mean
  // above 500, or at most 0.00005, matches no range and is kept as it is.
  if (s > 50 && s <= 500) s = 100;
  if (s > 5 && s <= 50) s = 10;
  if (s > 0.5 && s <= 5) s = 1;
  if (s > 0.05 && s <= 0.5) s = 0.1;
  if (s > 0.005 && s <= 0.05) s = 0.01;
  if (s > 0.0005 && s <= 0.005) s = 0.001;
  if (s > 0.00005 && s <= 0.0005) s = 0.0001;
  scale_ = s;
}

void ExportToDia::set_scale_for_page(const Box& page) { set_scale_for_page(page.x_max, page.y_max); }

void ExportToDia::line(const std::string& text) { out() << text << std::endl; }

// Leaves the dia:diagram element open for the layers; close_diagram writes its end tag. Call it
// once, before the first layer.
void ExportToDia::write_header() {
  line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line("<dia:diagram xmlns:dia=\"http://www.lysator.liu.se/~alla/dia/\">");
  for (const char* text : kDiagramData) line(text);
}

// The layer stays open until close_layer, and nothing here tracks that, so the caller must pair
// the calls and not open one layer inside another.
void ExportToDia::open_layer(const std::string& name, bool visible) {
  line("  <dia:layer name=\"" + escaped(name) + "\" visible=\"" + (visible ? "true" : "false") +
       "\">");
}

// The name is not used, since an XML end tag carries no attributes; a name that differs from the
// opened one has no effect.
void ExportToDia::close_layer(const std::string&) { line("  </dia:layer>"); }

void ExportToDia::close_diagram() { line("  </dia:diagram>"); }

// obj_pos, obj_bb, elem_corner, elem_width and elem_height of a box or image.
void ExportToDia::write_box_geometry(double x0, double y0, double x1, double y1) {
  // Expects scaled coordinates. The upper left corner serves both as obj_pos and as elem_corner,
  // and width and height are plain differences, so a box with its corners swapped would get
  // negative sizes.
  std::ostream& o = out();
  put_position_and_bounds(o, "    ", "      ", x0, y0, x0, y0, x1, y1);
  line("    <dia:attribute name=\"elem_corner\">");
  put_point(o, "      ", x0, y0);
  line("    </dia:attribute>");
  line("   <dia:attribute name=\"elem_width\">");
  put_real(o, "      ", x1 - x0);
  line("    </dia:attribute>");
  line("    <dia:attribute name=\"elem_height\">");
  put_real(o, "      ", y1 - y0);
  line("    </dia:attribute>");
}

void ExportToDia::write_box(int k, const Box& box, const std::string& fill_color,
                            const std::string& label, double label_size_factor) {
  // With a scale of 0.1, a box from (100, 200) to (500, 260) is written as 10,20;50,26.
  const double x0 = box.x_min * scale_, y0 = box.y_min * scale_;
  const double x1 = box.x_max * scale_, y1 = box.y_max * scale_;
  // Widened before doubling, so that a large k cannot overflow an int. For k = 3 the box is O7 and
  // its label O6; write_line relies on the odd number when it connects an arrow to a box.
  const long long id = static_cast<long long>(k) * 2;

  // The group holds the box and its label together as one unit in the editor.
  line("<dia:group>");
  out() << "  <dia:object type=\"Standard - Box\" version=\"0\" id=\"O" << id + 1 << "\">"
        << std::endl;
  write_box_geometry(x0, y0, x1, y1);
  line("        <dia:attribute name=\"inner_color\">");
  line("          <dia:color val=\"#" + escaped(fill_color) + "\"/>");
  line("        </dia:attribute>");
  line("    <dia:attribute name=\"show_background\">");
  line("      <dia:boolean val=\"true\"/>");
  line("    </dia:attribute>");
  line("    <dia:attribute name=\"corner_radius\">");
  line("       <dia:real val=\"1.1754943508222875e-038\"/>");
  line("    </dia:attribute>");
  line("  </dia:object>");

  // A black box gets a white label.
  put_label_object(out(), LabelObject{"  ", id, x0, (y0 + y1) / 2, x0, y0, x1, y1, &label,
                                      std::max(0.5, (y1 - y0) * label_size_factor),
                                      fill_color == "000000" ? "FFFFFF" : "000000",
                                      "         </dia:attribute>", 2});
  line("    </dia:object>");
  line("  </dia:group>");
}

void ExportToDia::write_line(int k, int start_index, const Point& start_point, int end_index,
                             const Point& end_point, const std::string& label) {
  const double s = scale_;
  // An arrow may run in any direction, so the bounds are sorted here, while the end points below
  // keep their order, which decides where the arrow head goes.
  const double mx0 = std::min(start_point.first, end_point.first) * s;
  const double my0 = std::min(start_point.second, end_point.second) * s;
  // The extra 0.1 is in pixels, before scaling, and keeps the bounds of a level or upright arrow
  // from having no height or width. From (50, 20) to (80, 20) at scale 0.1 they are 5,2;8.01,2.01,
  // and the label stands at the middle, 6.5,2.
  const double mx1 = (std::max(start_point.first, end_point.first) + 0.1) * s;
  const double my1 = (std::max(start_point.second, end_point.second) + 0.1) * s;
  const double cx = (start_point.first + end_point.first) / 2 * s;
  const double cy = (start_point.second + end_point.second) / 2 * s;
  const long long id = static_cast<long long>(k) * 2;
  std::ostream& o = out();

  line("<dia:group>");
  o << "<dia:object type=\"Standard - Line\" version=\"0\" id=\"O" << id << "\">" << std::endl;
  put_position_and_bounds(o, "  ", "   ", mx0, my0, mx0, my0, mx1, my1);
  line("  <dia:attribute name=\"conn_endpoints\">");
  put_point(o, "    ", start_point.first * s, start_point.second * s);
  put_point(o, "    ", end_point.first * s, end_point.second * s);
  line("  </dia:attribute>");
  line("  <dia:attribute name=\"numcp\">");
  line("    <dia:int val=\"1\"/>");
  line("  </dia:attribute>");
  line("  <dia:attribute name=\"end_arrow\">");
  line("    <dia:enum val=\"22\"/>");
  line("  </dia:attribute>");
  line("  <dia:attribute name=\"end_arrow_length\">");
  line("    <dia:real val=\"0.5\"/>");
  line("  </dia:attribute>");
  line("  <dia:attribute name=\"end_arrow_width\">");
  line("    <dia:real val=\"0.5\"/>");
  line("  </dia:attribute>");
  line("  <dia:connections>");
  // The indices are those given to write_box, and doubling plus one yields the box's own
  // identifier, not its label's: index 3 is O7. Neither the existence of that box nor the position
  // of the end point on it is checked.
  o << "    <dia:connection handle=\"0\" to=\"O" << static_cast<long long>(start_index) * 2 + 1
    << "\" connection=\"4\"/>" << std::endl;
  o << "    <dia:connection handle=\"1\" to=\"O" << static_cast<long long>(end_index) * 2 + 1
    << "\" connection=\"3\"/>" << std::endl;
  line("  </dia:connections>");
  line("</dia:object>");

  put_label_object(o, LabelObject{"", id + 1, cx, cy, mx0, my0, mx1, my1, &label, 0.5, "000000",
                                  "      </dia:attribute>", 3});
  line("  <dia:connections>");
  // Ties the label to the arrow just written, not to a box.
  o << "    <dia:connection handle=\"0\" to=\"O" << id << "\" connection=\"0\"/>" << std::endl;
  line("  </dia:connections>");
  line("</dia:object>");
  line("  </dia:group>");
}

void ExportToDia::write_image(int k, const Box& box, const Image& image) {
  // This is the same even number that a box's label or an arrow gets for the same k, so an image
  // needs an index of its own within the diagram. A repeated k would also reuse the name of the
  // picture file.
  const long long id = static_cast<long long>(k) * 2;
  // For k = 4 and a diagram "out/page.dia" the picture is saved as "8.tif" in the folder
  // "out/page". The diagram's name needs an extension, as without one the folder would have the
  // same path as the diagram file itself.
  const fs::path stem = path_.stem();
  const fs::path file_name = std::to_string(id) + ".tif";
  const fs::path folder = path_.parent_path() / stem;
  // The folder and the picture are made before any XML is written, so an exception up to this
  // point leaves no half-written object in the diagram.
  create_directories_checked(folder);
  const BasicImage copy(image);
  write_tiff(copy, decode_utf8((folder / file_name).string()));
  // The diagram refers to the picture relative to its own folder, here "page" and "8.tif", so both
  // can be moved together.
  const std::string relative = (stem / file_name).string();

  // The scale changes only the frame in the diagram; the saved picture keeps its own size.
  const double x0 = box.x_min * scale_, y0 = box.y_min * scale_;
  const double x1 = box.x_max * scale_, y1 = box.y_max * scale_;
  out() << "<dia:object type=\"Standard - Image\" version=\"0\" id=\"O" << id << "\">" << std::endl;
  write_box_geometry(x0, y0, x1, y1);
  line("    <dia:attribute name=\"draw_border\">");
  line("      <dia:boolean val=\"false\"/>");
  line("    </dia:attribute>");
  line("    <dia:attribute name=\"keep_aspect\">");
  line("      <dia:boolean val=\"true\"/>");
  line("    </dia:attribute>");
  line("    <dia:attribute name=\"file\">");
  line("      <dia:string>#" + escaped(relative) + "#</dia:string>");
  line("    </dia:attribute></dia:object>");
}

// The point is in image pixels, as write_line expects; scaling it beforehand would apply the scale
// twice.
ExportToDia::Point ExportToDia::right_middle_point(const Box& box) {
  return Point(box.x_max, (box.y_max + box.y_min) / 2);
}

ExportToDia::Point ExportToDia::left_middle_point(const Box& box) {
  return Point(box.x_min, (box.y_max + box.y_min) / 2);
}

// The result has no leading "#", which is the form write_box takes as a fill colour. (1, 0.5, 0)
// gives 255, 127 and 0, hence "FF7F00". Components outside 0 to 1 wrap round and are not clamped:
// 1.01 gives 257, hence "01".
std::string ExportToDia::color_string(double red, double green, double blue) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (double component : {red, green, blue}) {
    const unsigned byte = low_byte(component * 255);
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0xF]);
  }
  return text;
}

}  // namespace common
