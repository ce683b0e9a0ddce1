// The base resources manager.
#include "foundation/resources/ressources_manager.h"

namespace common {

RessourcesManager::~RessourcesManager() = default;

std::string RessourcesManager::get_class_name() const { return "RessourcesManager"; }

}  // namespace common
