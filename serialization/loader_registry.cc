// The registry key hash and the registry's failure texts.
#include "serialization/loader_registry.h"

namespace vesk_serialization {
namespace {

uint64_t fnv1a(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace

uint64_t hash_class_name_pair(const std::string& implementation, const std::string& base) {
  return fnv1a(base) * 65599ULL + fnv1a(implementation);
}

std::string loader_not_registered_error(const std::string& implementation, const std::string& base) {
  return "The loader corresponding to the string " + implementation + "_" + base + " , has not been registred";
}

std::string loader_wrong_interface_error(const std::string& implementation, const std::string& base) {
  return "The loader corresponding to the string " + implementation + "_" + base +
         " , does not give the kind of object expected here";
}

}  // namespace vesk_serialization
