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
  for (auto& existing : catalogue()) {
    if (existing.implementation_name == entry.implementation_name && existing.base_name == entry.base_name) {
      existing = std::move(entry);
      return;
    }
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

void register_loaders(common::BinaryReader& reader) {
  for (const auto& entry : catalogue_copy()) entry.register_binary(reader);
}

void register_loaders(common::XmlReader& reader) {
  for (const auto& entry : catalogue_copy()) entry.register_xml(reader);
}

}  // namespace vesk_serialization
