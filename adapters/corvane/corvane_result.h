// ocr::OCRResultFromCorvane: the result tree of a page read by the outside
// single-character engine, filled from the output buffer of
// Olvu_ore_recognition, and the conversion of the library's character codes.
//
// Buffer layout (little-endian u16 fields, byte offsets): 2 the line count
// L, 14 the candidate slots A of every character entry, from 24 L line
// records of 16 bytes (byte 0: the line's entry count), then the entries of
// every line, each 24 + 4 A bytes: x, y, width, height at 0, 2, 4, 6 and
// candidate i's code and score at 24 + 4 i and 26 + 4 i (code 0: empty slot;
// distance (10000 - score) mod 65536).
//
// Tree: one text zone (direction 2) whose lines are the line records, one
// word per line, and per character a chain of alternate blobs (best first)
// whose every member's next blob is the next character's first blob. The
// probabilities: p from first_candidate_proba at the first distance, lowered
// by the adjustment pass (a close second candidate or a Latin or punctuation
// reading caps it at 0.82; each of the gaps 400, 300, 200, 100 that a lower
// candidate falls under takes 0.1 once); candidate i gets
// p x other_candidate_penalty(gap + 5 i) (1 for the first), at most 0.2 for a
// full-width letter or digit.
#ifndef ADAPTERS_CORVANE_CORVANE_RESULT_H_
#define ADAPTERS_CORVANE_CORVANE_RESULT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/logistic_function.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/result/enum_names.h"
#include "foundation/text/character_set.h"

namespace ocr {

// The unit of a library code in the code page of the language: JAPANESE
// (with the Roman numerals 0x2321..0x232A and circled numbers
// 0x2742..0x2750) through JIS, KOREAN KSC, SCHINESE GB, TCHINESE BIG5; 0 for
// any other language. Throws the legacy tables' texts for a lead byte
// without a page.
char16_t corvane_result_code_to_unicode(common::LanguageTag language, uint16_t code);

class OCRResultFromCorvane : public BasicOCRResult {
 public:
  static constexpr const char* kClassName = "OCRResultFromCorvane";
  static constexpr const char* kOverflowText =
      "error in OCRResultFromCorvane, the output of Olvu_ore_recognition does not fit in its buffer";

  OCRResultFromCorvane() = default;
  // Fills the tree from the buffer of buffer_words 32-bit words. Counts that
  // would lead past its end are refused with kOverflowText (std::string).
  OCRResultFromCorvane(const uint32_t* buffer, size_t buffer_words, common::LanguageTag language,
                       const LogisticFunction& first_candidate_proba, const LogisticFunction& other_candidate_penalty,
                       const CharacterSet& character_set, int32_t text_direction, bool skip_latin);

  std::string get_class_name() const override { return kClassName; }

  common::LanguageTag language = common::NOLANGUAGE;
  int32_t text_direction = 3;
  bool skip_latin = false;

 private:
  struct Fill;
};

}  // namespace ocr

#endif  // ADAPTERS_CORVANE_CORVANE_RESULT_H_
