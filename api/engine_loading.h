// The two steps of engine creation that reach past the engine interface:
// loading the engine file and switching off the Latin auto-initialisation
// of an engine that has one.
#ifndef ENGINE_API_ENGINE_LOADING_H_
#define ENGINE_API_ENGINE_LOADING_H_

#include <memory>
#include <string>
#include <vector>

namespace ocr {
class OCREngine;
}

namespace ocr::api {

// Adds the registry table to the loader catalogue once per process (engine
// creation calls it before reading each engine file). Thread-safe; after a
// failure (memory exhausted) the next call tries again.
void register_resource_classes();

// Loads the engine file into engine. An engine file whose root names no
// class is refused with a std::string.
void load_engine(std::shared_ptr<OCREngine>& engine, const std::u16string& file,
                 const std::vector<std::u16string>& directories);

// Hands false to the engine's Latin auto-initialisation when the engine is
// one that reads Asian pages with Latin recognizers; other engines are left
// alone.
void disable_latin_auto_init(OCREngine& engine);

}  // namespace ocr::api

#endif  // ENGINE_API_ENGINE_LOADING_H_
