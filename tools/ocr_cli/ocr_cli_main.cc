// asian_ocr_cli: see ocr_cli.h.
#include <cstdio>

#include "tools/ocr_cli/ocr_cli.h"

// Hands run the standard streams and returns its status.
int main(int argc, char** argv) { return ocr_cli::run(argc, argv, stdout, stderr); }
