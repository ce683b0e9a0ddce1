// The command-line host of the library:
//
//   asian_ocr_cli [--engine FILE] [--direction horizontal|vertical|auto]
//                 [--chars TEXT] [--debug DIR] IMAGE
//
// It creates an engine from FILE (by default the engine built beside the
// executable, ../engine/default_engine.xml), reads IMAGE and prints its
// text in reading order, one output line per result line: the lines of a
// horizontal zone from the top, the columns of a vertical zone from right
// to left. --direction sets the text direction, --chars the character set
// (UTF-8), --debug the engine's debug directory. Progress goes to the error
// stream while a read runs when that stream is a terminal.
//
// Exit status: 0 after a read; 1 when the engine cannot be created, an
// option cannot be applied or the read fails (the library's error text is
// printed); 2 for a wrong command line. Only the C interface is used.
#ifndef TOOLS_OCR_CLI_OCR_CLI_H_
#define TOOLS_OCR_CLI_OCR_CLI_H_

#include <cstdio>
#include <string>

namespace ocr_cli {

int run(int argc, char** argv, std::FILE* out, std::FILE* err);

// UTF-8 to UTF-16; false for bytes that are not UTF-8.
bool utf8_to_utf16(const std::string& in, std::u16string& out);
std::string utf16_to_utf8(const std::u16string& in);

}  // namespace ocr_cli

#endif  // TOOLS_OCR_CLI_OCR_CLI_H_
