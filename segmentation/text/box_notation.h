// The box notation of the segmentation's diagnostics: a box (max x, max y,
// min x, min y) is written "[(min x,min y) ; (max x,max y)[", the numbers in
// the stream's current format. The closing bracket is an opening one: the
// maxima are one past the box.
#ifndef SEGMENTATION_TEXT_BOX_NOTATION_H_
#define SEGMENTATION_TEXT_BOX_NOTATION_H_

#include <ostream>
#include <string>

#include "foundation/core/box.h"

namespace ocr_asian {

std::ostream& print_box(std::ostream& stream, const Box& box);
// The notation in a stream's default format (six significant digits), as
// debug file names use it.
std::string box_to_text(const Box& box);

}  // namespace ocr_asian

#endif  // SEGMENTATION_TEXT_BOX_NOTATION_H_
