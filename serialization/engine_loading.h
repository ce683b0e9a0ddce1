// load_ocr_engine: the engine description file found through the resource
// search and read into an engine.
//
// The file is searched under its own name and under its twin (".bin" for a
// name ending exactly in ".xml", ".xml" for any other name), then read by
// load_from_file under the root name "ocr_engine". Text failures of the
// search and of the file buffer are thrown again as a std::string that names
// the file as the caller gave it:
//   a std::string e  ->  " while loading file : " + file + " " + e
//   a C string e     ->  e + " while loading file : " + file
// A common::BasicException (bad extension -10007, reading -10017 / -15002)
// and any other exception pass unchanged.
#ifndef SERIALIZATION_ENGINE_LOADING_H_
#define SERIALIZATION_ENGINE_LOADING_H_

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/ocr_engine.h"

namespace common {

// The engine is replaced only when the read succeeds. The loader catalogue
// must hold the engine classes before the first call.
void load_ocr_engine(std::shared_ptr<ocr::OCREngine>& engine, const std::filesystem::path& file,
                     const std::vector<std::filesystem::path>& directories);

}  // namespace common

#endif  // SERIALIZATION_ENGINE_LOADING_H_
