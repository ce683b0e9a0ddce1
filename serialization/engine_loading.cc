// Finding and reading the engine description file.
#include "serialization/engine_loading.h"

#include <string>

#include "foundation/resources/search_path.h"
#include "serialization/resource_loading.h"

namespace common {

void load_ocr_engine(std::shared_ptr<ocr::OCREngine>& engine, const std::filesystem::path& file,
                     const std::vector<std::filesystem::path>& directories) {
  const char* twin = file.extension().string() == ".xml" ? ".bin" : ".xml";
  try {
    const std::filesystem::path found = find_file_in_search_path(file, directories, twin);
    load_from_file(engine, "ocr_engine", found);
  } catch (const std::string& e) {
    throw " while loading file : " + file.string() + " " + e;
  } catch (const char* e) {
    throw std::string(e != nullptr ? e : "") + " while loading file : " + file.string();
  }
}

}  // namespace common
