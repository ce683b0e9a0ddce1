// The base of every component's cache of loaded resource files.
//
// A component that reads data files keeps what it loaded in a manager of its
// own kind, derived from RessourcesManager and shared (by shared pointer)
// between the component and its clones, so a data file is read once however
// often the component is cloned. The base holds nothing: a plain instance is
// a valid manager for components that load nothing.
#ifndef FOUNDATION_RESOURCES_RESSOURCES_MANAGER_H_
#define FOUNDATION_RESOURCES_RESSOURCES_MANAGER_H_

#include <string>

namespace common {

class RessourcesManager {
 public:
  RessourcesManager() = default;
  RessourcesManager(const RessourcesManager&) = default;
  RessourcesManager& operator=(const RessourcesManager&) = default;
  virtual ~RessourcesManager();

  // The unqualified class name; derived managers answer their own.
  virtual std::string get_class_name() const;
};

}  // namespace common

#endif  // FOUNDATION_RESOURCES_RESSOURCES_MANAGER_H_
