// Escaping of text for XML output (Dia diagrams) and the unescaping of the
// text of XML resource files, both with optional line breaking.
#ifndef FOUNDATION_TEXT_XML_TEXT_H_
#define FOUNDATION_TEXT_XML_TEXT_H_

#include <string>

namespace common {

// Escapes the double quote, the ampersand and the angle brackets of a UTF-8
// text (the apostrophe is kept). With line_length >= 1 a line feed is
// inserted before a byte once more than line_length source bytes have been
// taken since the start or the last inserted break. A text that is not UTF-8
// is reported on the standard output and still escaped byte by byte.
std::string filter_for_xml(const std::string& text, int line_length);

// Decodes the five predefined entities, one level only; any other use of the
// ampersand passes through unchanged. Line breaks as filter_for_xml, counted
// on source bytes.
std::string unfilter_for_xml(const std::string& text, int line_length);

}  // namespace common

#endif  // FOUNDATION_TEXT_XML_TEXT_H_
