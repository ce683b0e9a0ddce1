// The shared and default operations of ocr::OCREngine.
#include "engine/ocr_engine.h"

#include "foundation/resources/ressources_manager.h"

namespace ocr {

std::shared_ptr<OCREngine> OCREngine::clone(bool) {
  // get_class_name is virtual, so the text names the derived class whenever that class overrides
  // it.
  throw std::string("the function clone() is not implmented for class ") + get_class_name();
}

void OCREngine::init_ressources(const SearchDirectories& directories,
                                std::shared_ptr<common::RessourcesManager>& manager) {
  // A manager the caller already filled is reused. A newly created one is stored through the
  // reference, so the caller can hand it to further engines.
  if (!manager) manager = create_ressources_manager();
  // The factory may itself return an empty pointer, so this is tested before the dereference
  // below.
  if (!manager) throw std::string("no resources manager was created by class ") + get_class_name();
  load_ressources(directories.begin(), directories.end(), *manager);
}

void OCREngine::init_ressources(const SearchDirectories& directories) {
  // This function's share of the manager ends on return. load_ressources gets a mere reference, so
  // an engine that needs the manager later must have its own share.
  std::shared_ptr<common::RessourcesManager> manager;
  init_ressources(directories, manager);
}

std::u16string OCREngine::get_debug_log_directory() const {
  // A string literal is thrown as const char*, which a handler for std::string does not catch;
  // callers need a handler for each kind.
  throw "get_debug_log_directory was not redefined by derived OCREngine";
}

void OCREngine::read_one_line() {
  throw std::string("the function read_one_line() is not implmented for class ") + get_class_name();
}

void OCREngine::set_filter_spaces_between_asian_chars(bool) {
  throw "set_filter_spaces_between_asian_chars() not implemented by your current engine";
}
// The base versions ignore their arguments and refuse even a neutral value, such as
// set_deskew(false) or scale_image(1.0).
void OCREngine::set_despeckle(int, int) { throw "set_despeckle is not implemented for your engine."; }
void OCREngine::set_deskew(bool) { throw "set_deskew is not implemented for your engine."; }
void OCREngine::set_auto_orientation() { throw "set_auto_orientation is not implemented for your engine."; }
void OCREngine::set_binarization_parameters(unsigned, unsigned, unsigned) {
  throw "set_binarization_parameters not implemented for your engine.";
}
void OCREngine::set_lines_removal(bool, bool) { throw "set_lines_removal is not implemented for your engine."; }
void OCREngine::scale_image(double) { throw "scale_image is not implemented for your engine."; }
void OCREngine::set_latin_resources(const std::shared_ptr<common::KOVRessources>&) {
  throw "error, this engine does not need latin resources";
}
void OCREngine::set_auto_init_latin_resources(bool) { throw "error, this engine does not need latin resources"; }
void OCREngine::set_languages() { throw "error, this engine does not set languages to recognize"; }

}  // namespace ocr
