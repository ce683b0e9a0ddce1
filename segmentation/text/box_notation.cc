// The box notation of the segmentation's diagnostics.
#include "segmentation/text/box_notation.h"

#include <sstream>

namespace ocr_asian {

std::ostream& print_box(std::ostream& stream, const Box& box) {
  return stream << "[(" << box.x_min << "," << box.y_min << ") ; (" << box.x_max << "," << box.y_max << ")[";
}

std::string box_to_text(const Box& box) {
  std::ostringstream text;
  print_box(text, box);
  return text.str();
}

}  // namespace ocr_asian
