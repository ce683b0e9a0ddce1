// Text dumps of any ocr::OCRResult (word, line, zone, table and page text)
// and the rule that decides where a space separates two words.
//
// The dumps walk the tree through the result's operations only. A word's
// text holds at most 1001 blob values followed by a marker; a chain that
// loops back on itself (possible in a result from outside) ends the walk at
// the first repeated node.
#ifndef ENGINE_RESULT_TEXT_DUMP_H_
#define ENGINE_RESULT_TEXT_DUMP_H_

#include <cstdint>
#include <string>

#include "engine/result/ocr_result.h"

namespace ocr {

// Appended to a word text cut at the blob limit.
inline constexpr const char16_t* kBlobLimitMessage =
    u"...(reached maximum number of blobs in a single word)";
// Written before every zone of a page text but the first.
inline constexpr const char16_t* kZoneSeparator =
    u"-----------------------------------------\n";

// Whether a space separates a text ending with `last` from one starting with
// `first`.
bool needs_space_between(const OCRResult& result, char16_t last, char16_t first);
// Whether the text of a word and that of its next word are separated by a
// space (true when either has no character to compare).
bool needs_space_after_word(const OCRResult& result, int32_t word);

std::u16string get_word_text(const OCRResult& result, int32_t word);
std::u16string get_line_text(const OCRResult& result, int32_t line);
std::u16string get_zone_lines_text(const OCRResult& result, int32_t zone);
std::u16string get_table_text(const OCRResult& result, int32_t zone);
std::u16string get_zone_text(const OCRResult& result, int32_t zone);
std::u16string get_page_text(const OCRResult& result, int32_t page);

}  // namespace ocr

#endif  // ENGINE_RESULT_TEXT_DUMP_H_
