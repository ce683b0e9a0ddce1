// The process-wide catalogue of readable polymorphic classes.
#include "serialization/loader_catalogue.h"

#include <mutex>
#include <vector>

namespace vesk_serialization {
namespace {

std::mutex& catalogue_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<CatalogueEntry>& catalogue() {
  static std::vector<CatalogueEntry> entries;
  return entries;
}

std::vector<CatalogueEntry> catalogue_copy() {
  std::lock_guard<std::mutex> lock(catalogue_mutex());
  return catalogue();
}

}  // namespace

void add_catalogue_entry(CatalogueEntry entry) {
  std::lock_guard<std::mutex> lock(catalogue_mutex());
  for (const auto& existing : catalogue()) {
    if (existing.implementation_name != entry.implementation_name || existing.base_name != entry.base_name) continue;
    if (*existing.implementation_type == *entry.implementation_type && *existing.base_type == *entry.base_type) {
      return;
    }
    throw "the class pair " + entry.implementation_name + "_" + entry.base_name +
        " is already registered for another class";
  }
  catalogue().push_back(std::move(entry));
}

void clear_catalogue() {
  std::lock_guard<std::mutex> lock(catalogue_mutex());
  catalogue().clear();
}

size_t catalogue_size() {
  std::lock_guard<std::mutex> lock(catalogue_mutex());
  return catalogue().size();
}

std::vector<RegisteredPair> registered_pairs() {
  std::lock_guard<std::mutex> lock(catalogue_mutex());
  std::vector<RegisteredPair> pairs;
  pairs.reserve(catalogue().size());
  for (const auto& entry : catalogue()) {
    pairs.push_back({entry.implementation_name, entry.base_name, entry.implementation_type, entry.base_type});
  }
  return pairs;
}

void register_loaders(common::BinaryReader& reader) {
  for (const auto& entry : catalogue_copy()) entry.register_binary(reader);
}

void register_loaders(common::XmlReader& reader) {
  for (const auto& entry : catalogue_copy()) entry.register_xml(reader);
}

}  // namespace vesk_serialization
