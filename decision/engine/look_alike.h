// The look-alike correction of Japanese results: katakana that share their
// shape with a kanji or a hiragana (NI and the kanji for two, KA and the
// kanji for power, ...) are told apart by the two neighbours of the blob in
// its word. A kanji or hiragana of the table between katakana gives way to
// the look-alike katakana, a katakana between non-katakana to the look-alike
// kanji or hiragana; the digit rule belongs to KA alone (3カ月).
//
// The correction only exchanges global probabilities between a blob and the
// alternate holding the replacement, which the recognition must already
// have proposed; the words touched are re-sorted afterwards, so every test
// of a word reads its characters as they were before the word was visited.
#ifndef DECISION_ENGINE_LOOK_ALIKE_H_
#define DECISION_ENGINE_LOOK_ALIKE_H_

#include <cstdint>

#include "engine/result/basic_ocr_result.h"

namespace ocr {

// Every word of every line of every text zone, in order.
void correct_look_alike_characters(BasicOCRResult& result);
// Applies the swap table to `blob`, whose previous blob in the word is
// `previous` (-1 for the first blob). True when a row of the table fired,
// whether or not an alternate held the replacement.
bool correct_look_alike_blob(BasicOCRResult& result, int32_t previous, int32_t blob);
// The first alternate of `blob` whose value is exactly `replacement` takes
// the blob's global probability, and the blob that alternate's (rounded to
// single precision). Nothing changes without such an alternate.
void prefer_alternate_value(BasicOCRResult& result, int32_t blob, char16_t replacement);

}  // namespace ocr

#endif  // DECISION_ENGINE_LOOK_ALIKE_H_
