// Enumerations read by name: the languages (common::LanguageTag) and the
// kinds of text zones (ocr::OCRResult::ZoneTypeEnum).
//
// Resource files hold enumerators by name, never by number. The name tables
// exist once per process, built on first use under a lock of their own and
// only read afterwards.
#ifndef SERIALIZATION_ENUM_READS_H_
#define SERIALIZATION_ENUM_READS_H_

#include <memory>
#include <string>

#include "engine/result/enum_names.h"

namespace common {

// The process-wide tables.
const std::shared_ptr<const enums::EnumToString>& language_names();
const std::shared_ptr<const enums::EnumToString>& zone_type_names();

// Store the value whose name equals name exactly (case and blanks count).
// An unknown name throws the std::string
//   "could not convert string to enum: bad value \ngot: " + name +
//   "\nexpected one of: " + every name by ascending value, each + " ".
void language_from_name(const enums::EnumToString& table, LanguageTag& language, const std::string& name);
void zone_type_from_name(const enums::EnumToString& table, int32_t& zone_type, const std::string& name);

}  // namespace common

#endif  // SERIALIZATION_ENUM_READS_H_
