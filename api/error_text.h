// Texts that a host reads back (asian_get_last_error) are always valid
// UTF-8, whatever bytes a failure carried from a file or a path.
#ifndef API_ERROR_TEXT_H_
#define API_ERROR_TEXT_H_

#include <string>
#include <string_view>

namespace ocr::api {

// The text with every byte that is not part of a well-formed UTF-8
// sequence (stray continuation bytes, truncated or overlong sequences,
// surrogates, values above U+10FFFF) written as "\xNN" (upper-case hex).
std::string printable_utf8(std::string_view text);

}  // namespace ocr::api

#endif  // API_ERROR_TEXT_H_
