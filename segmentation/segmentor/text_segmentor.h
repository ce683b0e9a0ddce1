// ocr_asian::TextSegmentor: the page segmentor interface. A segmentor cuts a
// page (its grey and binarized images) into a segmented text; the decision
// engine creates its resources manager, hands it over with the resource
// search directories, forwards its debug and cleaning settings, and then
// calls segment once per page.
//
// The text segment returns stays owned by the segmentor and is valid until
// its next segment or its destruction.
#ifndef SEGMENTATION_SEGMENTOR_TEXT_SEGMENTOR_H_
#define SEGMENTATION_SEGMENTOR_TEXT_SEGMENTOR_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/meta_data.h"
#include "engine/ocr_engine.h"
#include "engine/result/enum_names.h"
#include "foundation/core/progress.h"
#include "foundation/image/image.h"
#include "foundation/resources/ressources_manager.h"
#include "segmentation/text/segmented_text.h"

namespace ocr_asian {

class TextSegmentor {
 public:
  static constexpr const char* kClassName = "TextSegmentor";

  TextSegmentor() = default;
  TextSegmentor(const TextSegmentor&) = default;
  TextSegmentor& operator=(const TextSegmentor&) = default;
  virtual ~TextSegmentor() = default;

  // A segmentor of the same class and settings, sharing the loaded
  // resources, without a result; clone is handed on to wrapped segmentors.
  virtual std::shared_ptr<TextSegmentor> clone(bool clone) const = 0;
  // Loads what the segmentor needs through a manager that its own
  // create_ressources_manager made.
  virtual void set_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                              common::RessourcesManager& manager) = 0;
  virtual std::shared_ptr<common::RessourcesManager> create_ressources_manager() = 0;
  // grey_image may be null; both images must outlive the text's reading.
  virtual SegmentedText* segment(const common::Image* grey_image, const common::Image& binarized_image,
                                 common::LanguageTag language, common::ProgressMonitor* progress,
                                 ocr::MetaData* meta_data) = 0;
  virtual std::string get_class_name() const { return kClassName; }
  virtual void set_debug_directory(const std::filesystem::path& directory) = 0;
  // 1 vertical, 2 horizontal, 3 both tried; the base ignores it.
  virtual void set_text_direction(uint32_t direction) {}
  virtual void set_despeckle(uint32_t min_distance, uint32_t max_pixels) = 0;
  virtual void set_lines_removal(bool horizontal, bool vertical) = 0;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_SEGMENTOR_TEXT_SEGMENTOR_H_
