// Loading the fast power function once per manager.
#include "segmentation/segmentor/nearest_neighbor_ressources_manager.h"

#include <system_error>

namespace ocr_asian {

std::shared_ptr<common::FastPowerFunction> NearestNeighborRessourcesManager::get_fast_power_function(
    const std::filesystem::path& path) {
  // Held during the load too, so callers arriving together wait and share one function instead of
  // each reading the file.
  std::lock_guard<std::mutex> lock(mutex_);
  if (fast_power_function_) return fast_power_function_;
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  // The error_code overload reports trouble through the type instead of throwing; other types,
  // directories included, go on to load().
  if (status.type() == std::filesystem::file_type::not_found || status.type() == std::filesystem::file_type::none) {
    throw "The file " + path.string() + "does not exist\n";
  }
  auto function = std::make_shared<common::FastPowerFunction>();
  function->load(path);
  fast_power_function_ = function;
  return function;
}

}  // namespace ocr_asian
