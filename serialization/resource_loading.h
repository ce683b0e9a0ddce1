// Loading one resource file: the engine description through the registry
// (load_from_file) and a data file of a known class (load_object_from_file).
//
// The form is chosen by the extension, exactly ".xml" or ".bin" (case
// counts); the file is read whole, always in binary mode, and parsed from
// memory. Failures of the reading itself become common::BasicException:
//   engine file: -10007 bad extension; -10017 for a std::exception (its text
//                after " : "); -15002 for a thrown text or anything else;
//   data file:   -15000 bad extension; -15001 missing file; -15002 for any
//                failure of the reading.
// The file buffer's own texts pass unchanged.
#ifndef SERIALIZATION_RESOURCE_LOADING_H_
#define SERIALIZATION_RESOURCE_LOADING_H_

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "foundation/core/exceptions.h"
#include "serialization/binary_reader.h"
#include "serialization/file_read_buffer.h"
#include "serialization/loader_catalogue.h"
#include "serialization/xml_reader.h"

namespace common {

enum class ResourceForm { kXml, kBinary };

// The path when something of that name exists; else its ".xml"/".bin" twin
// when that exists; else the path unchanged.
std::filesystem::path find_with_other_extension(const std::filesystem::path& path);

namespace internal {

// The form of the extension, or a BasicException with code and the message
// prefix + path + " extention " + ext + " is not supported, ...".
ResourceForm resource_form_of(const std::filesystem::path& path, int code, const std::string& prefix);
// Rethrows the exception being handled as the engine file's BasicException.
[[noreturn]] void rethrow_engine_file_failure(const std::filesystem::path& path);
// The same for a data file (always -15002).
[[noreturn]] void rethrow_data_file_failure(const std::filesystem::path& path);

}  // namespace internal

// Reads the root object of a buffer in the given form: the readers are built,
// their registries filled from the catalogue, and the root read through a raw
// pointer. Null when the class names are empty or the record is null.
// Failures are the readers' texts, unwrapped.
template <class Base>
std::unique_ptr<Base> read_resource_root(FileReadBuffer& buffer, ResourceForm form, const char* root_name) {
  Base* root = nullptr;
  if (form == ResourceForm::kXml) {
    XmlReader reader(buffer);
    vesk_serialization::register_loaders(reader);
    reader.read_root_object(root_name, root);
  } else {
    BinaryReader reader(buffer);
    vesk_serialization::register_loaders(reader);
    reader.read_root_object(root_name, root);
  }
  return std::unique_ptr<Base>(root);
}

// Reads the file's root object into result (replaced; left as it was on a
// failure). The root name is not compared with the file.
template <class Base>
void load_from_file(std::shared_ptr<Base>& result, const std::string& root_name, const std::filesystem::path& file) {
  const std::filesystem::path path = find_with_other_extension(file);
  const ResourceForm form = internal::resource_form_of(path, -10007, "error while loading file: ");
  FileReadBuffer buffer(path, true);
  std::unique_ptr<Base> root;
  try {
    root = read_resource_root<Base>(buffer, form, root_name.c_str());
  } catch (...) {
    internal::rethrow_engine_file_failure(path);
  }
  result = std::shared_ptr<Base>(std::move(root));
}

// Reads one record of a known class (its version, then its Record) from a
// data file into a fresh T, which replaces object only once the whole record
// is read: after a failure object is as it was, never partly filled.
template <class T>
void load_object_from_file(T& object, const std::string& root_name, const std::filesystem::path& path) {
  const ResourceForm form = internal::resource_form_of(path, -15000, "");
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    throw BasicException("file : " + path.string() + " not found", -15001);
  }
  FileReadBuffer buffer(path, true);
  T fresh{};
  try {
    if (form == ResourceForm::kXml) {
      XmlReader reader(buffer);
      reader.read_body(root_name.c_str(), fresh);
    } else {
      BinaryReader reader(buffer);
      reader.read_body(root_name.c_str(), fresh);
    }
  } catch (...) {
    internal::rethrow_data_file_failure(path);
  }
  object = std::move(fresh);
}

}  // namespace common

#endif  // SERIALIZATION_RESOURCE_LOADING_H_
