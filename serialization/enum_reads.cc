// Name-to-value conversion of the enumerations of resource files.
#include "serialization/enum_reads.h"

#include <mutex>

namespace common {
namespace {

int32_t value_from_name(const enums::EnumToString& table, const std::string& name) {
  int32_t value = 0;
  if (!table.find_value(name, value)) {
    throw "could not convert string to enum: bad value \n" + std::string("got: ") + name + "\n" +
        "expected one of: " + table.list_names();
  }
  return value;
}

}  // namespace

const std::shared_ptr<const enums::EnumToString>& language_names() {
  static std::mutex mutex;
  static std::shared_ptr<const enums::EnumToString> table;
  std::lock_guard<std::mutex> lock(mutex);
  if (!table) table = enums::get_language_tag_names();
  return table;
}

const std::shared_ptr<const enums::EnumToString>& zone_type_names() {
  static std::mutex mutex;
  static std::shared_ptr<const enums::EnumToString> table;
  std::lock_guard<std::mutex> lock(mutex);
  if (!table) table = enums::get_zone_type_names();
  return table;
}

void language_from_name(const enums::EnumToString& table, LanguageTag& language, const std::string& name) {
  language = static_cast<LanguageTag>(value_from_name(table, name));
}

void zone_type_from_name(const enums::EnumToString& table, int32_t& zone_type, const std::string& name) {
  zone_type = value_from_name(table, name);
}

}  // namespace common
