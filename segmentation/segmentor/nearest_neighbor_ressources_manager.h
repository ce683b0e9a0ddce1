// ocr_asian::NearestNeighborRessourcesManager: the nearest-neighbour
// segmentor's cache of its one data file, the fast power function. The
// function is loaded once and then shared by every segmentor (and clone)
// that the manager serves; it is stored only once it loaded, so a failed
// load fails again on the next call instead of serving an empty table.
// Loading and lookup run under the manager's lock.
#ifndef SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_RESSOURCES_MANAGER_H_
#define SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_RESSOURCES_MANAGER_H_

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/resources/ressources_manager.h"
#include "segmentation/power/fast_power_function.h"

namespace ocr_asian {

class NearestNeighborRessourcesManager : public common::RessourcesManager {
 public:
  static constexpr const char* kClassName = "NearestNeighborRessourcesManager";

  std::string get_class_name() const override { return kClassName; }

  // The loaded function; once one is held the path is not looked at. Throws
  // the std::string "The file <path>does not exist\n" for a path that names
  // nothing, and the failures of FastPowerFunction::load.
  std::shared_ptr<common::FastPowerFunction> get_fast_power_function(const std::filesystem::path& path);

 private:
  std::mutex mutex_;
  std::shared_ptr<common::FastPowerFunction> fast_power_function_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_SEGMENTOR_NEAREST_NEIGHBOR_RESSOURCES_MANAGER_H_
