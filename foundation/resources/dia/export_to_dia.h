// common::ExportToDia: writes one diagram file in the XML format of the Dia
// diagram editor, for the debug drawings of segmentation and font metrics.
//
// The writer only writes; the caller decides the order and the numbers:
//   construct (opens the file), set_scale_for_page, write_header,
//   for each layer: open_layer, write_box / write_line / write_image,
//   close_layer; then close_diagram. Nothing is added on destruction.
// Object identifiers come from the caller's index k: a box is "O(2k+1)" and
// its label "O(2k)"; an arrow is "O(2k)" and its label "O(2k+1)"; an image
// "O(2k)". Boxes and arrows of one diagram must therefore not share indices;
// an arrow names the boxes it joins by their indices.
//
// Coordinates are image pixels, multiplied by the scale when written, with
// the default formatting of doubles (six significant digits) in the classic
// locale. Every line ends with a line end and a flush. Every text placed in
// the XML (layer names, labels, image paths) is escaped.
#ifndef FOUNDATION_RESOURCES_DIA_EXPORT_TO_DIA_H_
#define FOUNDATION_RESOURCES_DIA_EXPORT_TO_DIA_H_

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/image.h"
#include "foundation/resources/file_devices.h"

namespace common {

class ExportToDia {
 public:
  typedef std::pair<double, double> Point;  // (x, y)

  // Opens the file with the mode in|out: missing directories are created and
  // an existing file is replaced. Throws the file device's texts.
  explicit ExportToDia(const std::filesystem::path& diagram_path);
  explicit ExportToDia(const std::u16string& diagram_path);

  // The nine fill colours callers choose from: "FFFFFF", "FFFF00", "0000FF",
  // "00FF00", "80FF80", "8080FF", "E5E5E5", "FFD0D0", "FFE5E5".
  const std::vector<std::string>& colors() const { return colors_; }
  double get_scale() const { return scale_; }
  const std::filesystem::path& get_path() const { return path_; }

  // Fits a page of width x height pixels onto an A4 sheet (210 x 297): the
  // mean of 210 / width and 297 / height (a zero size counts as 1), snapped
  // to a power of ten from 100 down to 0.0001.
  void set_scale_for_page(double width, double height);
  // The same for a page box: its x_max and y_max are the page size.
  void set_scale_for_page(const Box& page);

  void write_header();
  void open_layer(const std::string& name, bool visible);
  void close_layer(const std::string& name);
  void close_diagram();

  // A filled box with its label; the label's height is the larger of 0.5 and
  // the scaled box height times label_size_factor. A box filled "000000"
  // gets a white label, any other a black one.
  void write_box(int k, const Box& box, const std::string& fill_color, const std::string& label,
                 double label_size_factor);
  // An arrow from start_point on box start_index to end_point on box
  // end_index, with its label.
  void write_line(int k, int start_index, const Point& start_point, int end_index,
                  const Point& end_point, const std::string& label);
  // Saves the image as "<2k>.tif" in a folder named after the diagram's stem,
  // beside the diagram, and shows it over the box.
  void write_image(int k, const Box& box, const Image& image);

  // Where arrows leave a box: (x_max, middle y).
  static Point right_middle_point(const Box& box);
  // Where arrows enter a box: (x_min, middle y).
  static Point left_middle_point(const Box& box);
  // Six upper-case hexadecimal digits: for red, green and blue (0 to 1) in
  // turn, the low 8 bits of the component times 255, truncated.
  static std::string color_string(double red, double green, double blue);

 private:
  std::ostream& out() { return *stream_; }
  void line(const std::string& text);
  void write_box_geometry(double x0, double y0, double x1, double y1);

  std::vector<std::string> colors_;
  double scale_ = 1.0;
  std::filesystem::path path_;
  std::shared_ptr<FileOutputStream> stream_;
};

}  // namespace common

#endif  // FOUNDATION_RESOURCES_DIA_EXPORT_TO_DIA_H_
