// The recognizers' debug text files: written whole or not at all, and never
// a reason for a recognition to fail.
#ifndef RECOGNIZERS_FEATURE_BASED_DEBUG_FILE_H_
#define RECOGNIZERS_FEATURE_BASED_DEBUG_FILE_H_

#include <filesystem>
#include <ios>

#include "foundation/resources/file_devices.h"

namespace ocr {

// Runs write(out) on a new file; a debug file that fails is dropped.
template <class Writer>
void write_debug_file(const std::filesystem::path& file, Writer write) {
  try {
    common::FileOutputStream out(boost::iostreams::easy_file_sink<char>(file, std::ios_base::out));
    write(out);
    out.flush();
  } catch (...) {
  }
}

}  // namespace ocr

#endif  // RECOGNIZERS_FEATURE_BASED_DEBUG_FILE_H_
