// Edits of a pooled result that the reprocessing pass makes: cutting a
// word's blob graph at a blob, splicing the first line of another result
// into a line, the case corrections of a Latin reading, word boxes made
// exact, and the texts of lines and pages.
//
// Graph walks use explicit stacks and visited sets, so a graph that loops
// back is walked once.
#ifndef DECISION_KOV_REPROCESSING_RESULT_MERGE_H_
#define DECISION_KOV_REPROCESSING_RESULT_MERGE_H_

#include <cstdint>
#include <string>

#include "engine/result/basic_ocr_result.h"

namespace ocr {

// Widens box by other; a box of zero area becomes other.
void widen_box(Box& box, const Box& other);

// Nothing when either is below 0. Otherwise every blob reachable from blob
// (next and first-alternate links) is taken out of the word's graph: the
// word loses its first blob when that is one of them, else every link into
// them from the word's remaining graph is set to -1.
void cut_word_at_blob(BasicOCRResult& result, int32_t blob, int32_t word);

// Splices the words of the first line of other's first text zone after
// before_word in line (as the line's first words when before_word is -1):
// one new word per word that has blobs, one new blob per blob, boxes moved
// by origin (x and y exchanged first when exchange_xy); then, when
// after_blob is not -1, a word starting at after_blob; the last word links
// to next_word. before_blob's next link is cut and before_word's box and
// graph are fitted to the blobs it keeps. Answers the last word made from
// other, or next_word (nothing changed) when other has no such first blob.
int32_t copy_subtree_from(BasicOCRResult& result, const OCRResult& other, int32_t line, int32_t before_word,
                          int32_t next_word, int32_t before_blob, int32_t after_blob, double origin_x,
                          double origin_y, bool exchange_xy);

// Whether the first word of the first line of the first text zone of the
// first page has a blob.
bool first_word_has_blob(const OCRResult& result);

// Line by line while a line's text is all Latin small letters (capitals),
// rewrites its blob values to capitals (small letters); stops at the first
// line that holds anything else.
void to_upper_case_if_all_lower(BasicOCRResult& result);
void to_lower_case_if_all_upper(BasicOCRResult& result);

// Every word's box becomes the union of its blobs' boxes (zero without blobs).
void recompute_word_boxes(BasicOCRResult& result);

// The blob values of the line's words, one space between two words.
std::u16string line_text(const OCRResult& result, int32_t line);
// Each text zone's lines, each followed by a line break; a line of 41
// hyphen-minus signs and a line break before every zone but the first.
std::u16string page_text(const OCRResult& result, int32_t page);

// The case classes of the pass.
bool is_latin_capital(char16_t c);
bool is_latin_small(char16_t c);

}  // namespace ocr

#endif  // DECISION_KOV_REPROCESSING_RESULT_MERGE_H_
