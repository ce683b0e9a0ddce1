// ocr::ResultAppender: adds a record to an ocr::BasicOCRResult and links it
// into the tree in one step, for the builders that write pages into a result
// (segmentation, the line builders of the decision stage, the adapters).
//
// An add may move every record of its pool, so a reference taken before it
// dies (`BasicBlob& previous = blobs()[p]; previous.next_blob = blobs().add(b)`
// writes into freed storage when the pool grows). Each operation here checks
// the identifiers it links from, adds the record, and only then looks the
// linked record up again. Linking after `previous` writes previous's next
// link; with no previous (-1) the new record becomes the first child of its
// parent, and with no parent either it is left unlinked. The new record's own
// links are kept as given (normally -1).
#ifndef ENGINE_RESULT_RESULT_APPENDER_H_
#define ENGINE_RESULT_RESULT_APPENDER_H_

#include <cstdint>

#include "engine/result/basic_ocr_result.h"

namespace ocr {

class ResultAppender {
 public:
  // The appender does not own the result, which must outlive it.
  explicit ResultAppender(BasicOCRResult& result) : result_(result) {}

  // With no previous zone the zone becomes the page's first zone.
  int32_t add_zone(const BasicZone& zone, int32_t previous_zone);
  int32_t add_row(const BasicRow& row, int32_t table_zone, int32_t previous_row);
  int32_t add_cell(const BasicCell& cell, int32_t row, int32_t previous_cell);
  // A line of a text zone, or of a table cell.
  int32_t add_line(const BasicLine& line, int32_t zone, int32_t previous_line);
  int32_t add_cell_line(const BasicLine& line, int32_t cell, int32_t previous_line);
  int32_t add_word(const BasicWord& word, int32_t line, int32_t previous_word);
  int32_t add_blob(const BasicBlob& blob, int32_t word, int32_t previous_blob);
  // Appended at the end of the alternate chain that starts at `head`.
  int32_t add_blob_alternate(const BasicBlob& blob, int32_t head);
  int32_t add_word_alternate(const BasicWord& word, int32_t head);

 private:
  BasicOCRResult& result_;
};

}  // namespace ocr

#endif  // ENGINE_RESULT_RESULT_APPENDER_H_
