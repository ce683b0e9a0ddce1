// Small hand-built results for the tests of the result model.
#ifndef TESTS_ENGINE_RESULT_RESULT_BUILDER_H_
#define TESTS_ENGINE_RESULT_RESULT_BUILDER_H_

#include <string>
#include <vector>

#include "engine/result/basic_ocr_result.h"

namespace ocr::testing {

// Builds small OCR results from the bottom up: blobs first, then words, lines, cells, rows and
// zones, and last the page. Each call stores one record in the pools of the single result held
// here and returns its identifier, which the caller hands to the next level. A container keeps
// only its first child, and the children are chained through their own next fields. Identifiers
// passed in must therefore come from the same builder, and a record belongs in one chain only,
// since chaining it again overwrites its link.
class ResultBuilder {
 public:
  // The result stays owned by the builder, so the reference must not outlive it. Tests also use it
  // to set fields that the builder leaves at their defaults.
  BasicOCRResult& result() { return result_; }

  int32_t blob(const std::u16string& value, const Box& box = Box{}, double local = 0.0, double global = 0.0,
               int32_t nb_pixels = 0) {
    BasicBlob b;
    b.value = value;
    b.coordinates = box;
    b.local_proba = local;
    b.global_proba = global;
    b.nb_pixels = nb_pixels;
    return result_.blobs().add(b);
  }

  // A word of the given blobs chained in order.
  int32_t word_of_blobs(const std::vector<int32_t>& blobs, const Box& box = Box{}) {
    // Writing the bound as i + 1 < size() keeps an empty list out of the loop, where size() - 1
    // would wrap around to a huge number.
    for (size_t i = 0; i + 1 < blobs.size(); ++i) result_.blobs()[blobs[i]].next_blob = blobs[i + 1];
    BasicWord w;
    w.first_blob = blobs.empty() ? -1 : blobs.front();
    w.coordinates = box;
    return result_.words().add(w);
  }

  // A word of one blob per UTF-16 unit of text.
  int32_t word(const std::u16string& text, const Box& box = Box{}) {
    std::vector<int32_t> blobs;
    // Every blob gets the box of the whole word, not a share of it.
    for (char16_t c : text) blobs.push_back(blob(std::u16string(1, c), box));
    return word_of_blobs(blobs, box);
  }

  int32_t line(const std::vector<int32_t>& words, const Box& box = Box{}) {
    // The last word's next_word is not touched, so it has to be unset already for the chain to end
    // there.
    for (size_t i = 0; i + 1 < words.size(); ++i) result_.words()[words[i]].next_word = words[i + 1];
    BasicLine l;
    l.first_word = words.empty() ? -1 : words.front();
    l.coordinates = box;
    return result_.lines().add(l);
  }

  // A line of one word per text.
  int32_t line_of(const std::vector<std::u16string>& texts, const Box& box = Box{}) {
    std::vector<int32_t> words;
    for (const auto& t : texts) words.push_back(word(t, box));
    return line(words, box);
  }

  int32_t zone(const std::vector<int32_t>& lines, int32_t type = OCRResult::ZONE_TEXT, int32_t direction = 2,
               const Box& box = Box{}) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) result_.lines()[lines[i]].next_line = lines[i + 1];
    // The zone is stored without a successor; page() fills in next_zone later.
    return result_.zones().add(
        BasicZone(-1, lines.empty() ? -1 : lines.front(), -1, box, direction, type));
  }

  // Chains the zones in order and makes the first the page's first zone.
  void page(const std::vector<int32_t>& zones) {
    for (size_t i = 0; i + 1 < zones.size(); ++i) result_.zones()[zones[i]].next_zone = zones[i + 1];
    result_.set_first_zone(zones.empty() ? -1 : zones.front());
  }

  // A cell holding the given lines (chained through next_line).
  int32_t cell(const std::vector<int32_t>& lines, int32_t start_row, int32_t start_col, int32_t row_span = 1,
               int32_t col_span = 1) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) result_.lines()[lines[i]].next_line = lines[i + 1];
    return result_.cells().add(
        BasicCell(Box{}, lines.empty() ? -1 : lines.front(), -1, start_row, start_col, row_span, col_span));
  }

  // Links cells only. A test that needs the row's first_line, or next_line_in_row on its lines,
  // has to set them through result().
  int32_t row(const std::vector<int32_t>& cells) {
    for (size_t i = 0; i + 1 < cells.size(); ++i) result_.cells()[cells[i]].next_cell = cells[i + 1];
    return result_.rows().add(BasicRow(cells.empty() ? -1 : cells.front(), -1, -1));
  }

  int32_t table(const std::vector<int32_t>& rows) {
    for (size_t i = 0; i + 1 < rows.size(); ++i) result_.rows()[rows[i]].next_row = rows[i + 1];
    return result_.zones().add(BasicZone(-1, -1, rows.empty() ? -1 : rows.front(), Box{}, 2, OCRResult::ZONE_TABLE));
  }

  // Makes `alternates` the alternate chain after `head`.
  void blob_alternates(int32_t head, const std::vector<int32_t>& alternates) {
    int32_t previous = head;
    for (int32_t a : alternates) {
      // Each alternate hangs on the one before it: for head 0 and alternates 1 and 2, blob 0 names
      // 1 and blob 1 names 2.
      result_.blobs()[previous].first_alternate = a;
      previous = a;
    }
  }

 private:
  BasicOCRResult result_;
};

}  // namespace ocr::testing

#endif  // TESTS_ENGINE_RESULT_RESULT_BUILDER_H_
