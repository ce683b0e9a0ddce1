// The catalogue of readable polymorphic classes and register_loaders.
//
// Each reader gets its own registry, filled afresh for every file by
// register_loaders from this catalogue: one entry per (implementation name,
// base name) pair, in the order the pairs were added. The modules that define
// registered classes add their pairs once, before the first load, with
// add_resource_class; adding a pair again replaces its entry in place.
#ifndef SERIALIZATION_LOADER_CATALOGUE_H_
#define SERIALIZATION_LOADER_CATALOGUE_H_

#include <functional>
#include <string>

#include "serialization/binary_reader.h"
#include "serialization/loader_registry.h"
#include "serialization/xml_reader.h"

namespace vesk_serialization {

struct CatalogueEntry {
  std::string implementation_name;
  std::string base_name;
  std::function<void(common::BinaryReader&)> register_binary;
  std::function<void(common::XmlReader&)> register_xml;
};

// Adds or replaces the entry of the pair (thread-safe).
void add_catalogue_entry(CatalogueEntry entry);
// Forgets every entry (tests).
void clear_catalogue();
size_t catalogue_size();

// Adds the pair (Impl seen as Base) under the two names. Impl needs a default
// constructor and a read_fields for both readers.
template <class Base, class Impl>
void add_resource_class(const std::string& implementation_name, const std::string& base_name) {
  add_catalogue_entry(CatalogueEntry{
      implementation_name, base_name,
      [=](common::BinaryReader& reader) { register_loader<Base, Impl>(reader, implementation_name, base_name); },
      [=](common::XmlReader& reader) { register_loader<Base, Impl>(reader, implementation_name, base_name); }});
}

// Fill the reader's registry with one loader per catalogue entry.
void register_loaders(common::BinaryReader& reader);
void register_loaders(common::XmlReader& reader);

}  // namespace vesk_serialization

#endif  // SERIALIZATION_LOADER_CATALOGUE_H_
