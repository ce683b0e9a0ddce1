// ocr::OCREngine: the interface of every recognition engine, as the exported
// functions see it.
//
// An engine is built by the loader of its engine file, then init_ressources
// is called once before the first read; options may be set between reads.
// Operations an engine does not support refuse with a plain text (options)
// or a std::string naming the class (clone, read_one_line).
#ifndef ENGINE_OCR_ENGINE_H_
#define ENGINE_OCR_ENGINE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/meta_data.h"
#include "engine/result/enum_names.h"
#include "foundation/core/progress.h"
#include "foundation/text/character_set.h"

namespace common {
class Image;
class KOVRessources;
class RessourcesManager;
}  // namespace common

namespace ocr {

class OCRResult;

using SearchDirectories = std::vector<std::u16string>;
using SearchDirectoryIterator = SearchDirectories::const_iterator;

class OCREngine {
 public:
  OCREngine() = default;
  OCREngine(const OCREngine&) = default;
  OCREngine& operator=(const OCREngine&) = default;
  virtual ~OCREngine() = default;

  // A new engine of the same class and settings; flag is handed on to the
  // clone operations of the members.
  virtual std::shared_ptr<OCREngine> clone(bool flag);
  virtual std::shared_ptr<common::RessourcesManager> create_ressources_manager() = 0;
  // Fills an empty manager with create_ressources_manager, then loads.
  void init_ressources(const SearchDirectories& directories,
                       std::shared_ptr<common::RessourcesManager>& manager);
  void init_ressources(const SearchDirectories& directories);
  virtual void load_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                               common::RessourcesManager& manager) = 0;
  virtual void latin_engine_hook() {}
  virtual void set_debug_log_directory(const std::u16string& directory) {}
  virtual std::u16string get_debug_log_directory() const;
  virtual void set_print_debug_log(bool print) {}
  virtual bool get_print_debug_log() const { return false; }
  // Recognises the page; coordinates are those of the image passed in.
  virtual std::shared_ptr<OCRResult> read(const common::Image& page, common::ProgressMonitor* monitor,
                                          MetaData* meta_data) = 0;
  virtual void read_one_line();
  static constexpr const char* kClassName = "OCREngine";
  virtual std::string get_class_name() const { return kClassName; }
  virtual std::string get_name() const { return std::string(); }
  virtual int get_nb_languages() const = 0;
  virtual common::LanguageTag get_nth_language(int n) const = 0;
  virtual void set_text_direction(int direction) = 0;
  virtual void set_filter_spaces_between_asian_chars(bool filter);
  virtual bool get_filter_spaces_between_asian_chars() const { return false; }
  virtual void set_despeckle(int first, int second);
  virtual void set_deskew(bool deskew);
  virtual void set_auto_orientation();
  virtual void set_binarization_parameters(unsigned contrast, unsigned threshold, unsigned smooth);
  virtual void set_lines_removal(bool horizontal, bool vertical);
  virtual void reserved_option_1() {}
  virtual void reserved_option_2() {}
  virtual void reserved_option_3() {}
  // A factor of exactly 1.0 means no scaling.
  virtual void scale_image(double factor);
  virtual void set_latin_resources(const std::shared_ptr<common::KOVRessources>& resources);
  virtual void set_auto_init_latin_resources(bool auto_init);
  virtual void set_character_set(const CharacterSet& characters) {}
  // The full set unless the engine knows better.
  virtual CharacterSet get_default_character_set() const { return CharacterSet(true); }
  virtual void set_languages();
};

}  // namespace ocr

#endif  // ENGINE_OCR_ENGINE_H_
