// The one operation of the segmented-text interface with a body of its own.
#include "segmentation/text/segmented_text.h"

namespace ocr_asian {

void SegmentedText::clear_all_blobs_words_and_lines() {
  throw "Function clear_all_blobs_words_and_lines is not implemented for this class";
}

}  // namespace ocr_asian
