// The catalogue of readable polymorphic classes and register_loaders.
//
// Each reader gets its own registry, filled afresh for every file by
// register_loaders from this catalogue: one entry per (implementation name,
// base name) pair, in the order the pairs were added. The library's pairs are
// added by its one registry table, before the first load; the names come from
// the classes' kClassName constants, the same text get_class_name answers.
// Adding a pair again for the same classes changes nothing; adding it for
// other classes is refused, so two classes can never claim one name.
#ifndef SERIALIZATION_LOADER_CATALOGUE_H_
#define SERIALIZATION_LOADER_CATALOGUE_H_

#include <functional>
#include <type_traits>
#include <string>
#include <typeinfo>
#include <vector>

#include "serialization/binary_reader.h"
#include "serialization/loader_registry.h"
#include "serialization/xml_reader.h"

namespace vesk_serialization {

struct CatalogueEntry {
  std::string implementation_name;
  std::string base_name;
  const std::type_info* implementation_type;
  const std::type_info* base_type;
  std::function<void(common::BinaryReader&)> register_binary;
  std::function<void(common::XmlReader&)> register_xml;
};

// One registered pair as the catalogue holds it.
struct RegisteredPair {
  std::string implementation_name;
  std::string base_name;
  const std::type_info* implementation_type;
  const std::type_info* base_type;
};

// Adds the entry of the pair, or does nothing when the pair is there for the
// same two classes (thread-safe). A pair already there for another class
// throws the std::string
//   "the class pair " + implementation + "_" + base +
//   " is already registered for another class".
void add_catalogue_entry(CatalogueEntry entry);
// Forgets every entry (tests).
void clear_catalogue();
size_t catalogue_size();
// The pairs in the order they were added.
std::vector<RegisteredPair> registered_pairs();

// Adds the pair (Impl seen as Base) under the two names. Impl needs a default
// constructor and a Record for both readers.
template <class Base, class Impl>
void add_resource_class(const std::string& implementation_name, const std::string& base_name) {
  static_assert(std::is_base_of_v<Base, Impl>, "the implementation must derive from the base");
  add_catalogue_entry(CatalogueEntry{
      implementation_name, base_name, &typeid(Impl), &typeid(Base),
      [=](common::BinaryReader& reader) { register_loader<Base, Impl>(reader, implementation_name, base_name); },
      [=](common::XmlReader& reader) { register_loader<Base, Impl>(reader, implementation_name, base_name); }});
}

// The same under the names the two classes declare.
template <class Base, class Impl>
void add_resource_class() {
  add_resource_class<Base, Impl>(Impl::kClassName, Base::kClassName);
}

// Fill the reader's registry with one loader per catalogue entry.
void register_loaders(common::BinaryReader& reader);
void register_loaders(common::XmlReader& reader);

}  // namespace vesk_serialization

#endif  // SERIALIZATION_LOADER_CATALOGUE_H_
