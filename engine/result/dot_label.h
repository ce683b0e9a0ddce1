// Escaping of a UTF-8 text for the inside of a GraphViz label.
//
// A backslash is doubled; the double quote and the braces get a backslash; a
// line feed becomes the label line break (backslash, n); the byte 1 becomes
// "1 or l"; a byte that starts no well-formed UTF-8 sequence is written as
// "chr(" its decimal value ")" (a four-byte lead counts as well formed only
// with its three continuation bytes). A line break is inserted before a character
// once the current label line holds more than 60 characters (a UTF-8
// sequence or an escape counts as one character, the "chr(" form as nine).
// The result dumps and the decision-graph dumps share it.
#ifndef ENGINE_RESULT_DOT_LABEL_H_
#define ENGINE_RESULT_DOT_LABEL_H_

#include <string>

namespace ocr {

std::string escape_dot_label(const std::string& text);

}  // namespace ocr

#endif  // ENGINE_RESULT_DOT_LABEL_H_
