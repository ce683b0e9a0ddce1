// The built-in name tables of the language tags and zone types.
#include "engine/result/enum_names.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "engine/result/ocr_result.h"

namespace common {

// Turns constant arrays of (value, name) pairs into tables that can be searched in both
// directions, and tests a tag for the Asian group. The constructor copies a pair array into a
// sorted vector and two maps, and no method changes them afterwards, so look-ups need no lock. Two
// ways lead to a table: the get functions build a private one per call, while the shared functions
// build one on first use under a common mutex and then hand out the same object.
bool is_asian_language(int32_t tag) {
  return tag == JAPANESE || tag == MALAY || tag == KOREAN || tag == SCHINESE || tag == TCHINESE;
}

}  // namespace common

namespace enums {
namespace {

// The # operator takes the argument as spelled, so the text always equals the enumerator:
// LANGUAGE_ENTRY(GREEK) gives the pair (17, "GREEK"). Renaming an enumerator therefore also
// changes the name that find_value accepts.
#define LANGUAGE_ENTRY(name) EnumToString::Entry(common::name, #name)
// The entries need not be in value order: ARABIC (58) stands after SERBIAN_LATIN (155), and the
// table's constructor sorts the values. A tag added to the enumeration has no name until it is
// entered here too.
const EnumToString::Entry kLanguageTags[] = {
    LANGUAGE_ENTRY(NOLANGUAGE), LANGUAGE_ENTRY(ENGLISH), LANGUAGE_ENTRY(GERMAN),
    LANGUAGE_ENTRY(FRENCH), LANGUAGE_ENTRY(SPANISH), LANGUAGE_ENTRY(ITALIAN),
    LANGUAGE_ENTRY(ENGLISH_UK), LANGUAGE_ENTRY(SWEDISH), LANGUAGE_ENTRY(DANISH),
    LANGUAGE_ENTRY(NORWEGIAN), LANGUAGE_ENTRY(DUTCH), LANGUAGE_ENTRY(PORTUGUESE),
    LANGUAGE_ENTRY(BRAZILIAN), LANGUAGE_ENTRY(GALICIAN), LANGUAGE_ENTRY(ICELANDIC),
    LANGUAGE_ENTRY(GREEK), LANGUAGE_ENTRY(CZECH_REPUBLIC), LANGUAGE_ENTRY(HUNGARIAN),
    LANGUAGE_ENTRY(POLISH), LANGUAGE_ENTRY(ROMANIAN), LANGUAGE_ENTRY(SLOVAK),
    LANGUAGE_ENTRY(CROATIAN), LANGUAGE_ENTRY(SERBIAN), LANGUAGE_ENTRY(SLOVENIAN),
    LANGUAGE_ENTRY(LUXEMB), LANGUAGE_ENTRY(FINNISH), LANGUAGE_ENTRY(TURKISH),
    LANGUAGE_ENTRY(LATIN), LANGUAGE_ENTRY(RUSSIAN), LANGUAGE_ENTRY(BYELORUSSIAN),
    LANGUAGE_ENTRY(UKRAINIAN), LANGUAGE_ENTRY(MACEDONIAN), LANGUAGE_ENTRY(BULGARIAN),
    LANGUAGE_ENTRY(JAPANESE), LANGUAGE_ENTRY(ESTONIAN), LANGUAGE_ENTRY(LITHUANIAN),
    LANGUAGE_ENTRY(LATVIAN), LANGUAGE_ENTRY(AFRIKAANS), LANGUAGE_ENTRY(ALBANIAN),
    LANGUAGE_ENTRY(CATALAN), LANGUAGE_ENTRY(IRISH_GAELIC), LANGUAGE_ENTRY(SCOTTISH_GAELIC),
    LANGUAGE_ENTRY(BASQUE), LANGUAGE_ENTRY(BRETON), LANGUAGE_ENTRY(CORSE),
    LANGUAGE_ENTRY(FRISIAN), LANGUAGE_ENTRY(NYNORSK), LANGUAGE_ENTRY(INDONESIAN),
    LANGUAGE_ENTRY(MALAY), LANGUAGE_ENTRY(SWAHILI), LANGUAGE_ENTRY(TAGALOG),
    LANGUAGE_ENTRY(KOREAN), LANGUAGE_ENTRY(SCHINESE), LANGUAGE_ENTRY(TCHINESE),
    LANGUAGE_ENTRY(QUECHA), LANGUAGE_ENTRY(AYMARA), LANGUAGE_ENTRY(FAROESE),
    LANGUAGE_ENTRY(FRIULIAN), LANGUAGE_ENTRY(GREENLANDIC), LANGUAGE_ENTRY(HAITIAN_CREOLE),
    LANGUAGE_ENTRY(RHAETO_ROMAN), LANGUAGE_ENTRY(SARDINIAN), LANGUAGE_ENTRY(KURDISH),
    LANGUAGE_ENTRY(CEBUANO), LANGUAGE_ENTRY(MEXICAN), LANGUAGE_ENTRY(FARSI),
    LANGUAGE_ENTRY(HEBREW), LANGUAGE_ENTRY(BEMBA), LANGUAGE_ENTRY(CHAMORRO),
    LANGUAGE_ENTRY(ESPERANTO), LANGUAGE_ENTRY(FIJAN), LANGUAGE_ENTRY(GANDA),
    LANGUAGE_ENTRY(HANI), LANGUAGE_ENTRY(IDO), LANGUAGE_ENTRY(INTERLINGUA),
    LANGUAGE_ENTRY(KICONGO), LANGUAGE_ENTRY(KINYARWANDA), LANGUAGE_ENTRY(MALAGASY),
    LANGUAGE_ENTRY(MALTESE), LANGUAGE_ENTRY(MAORI), LANGUAGE_ENTRY(MAYAN),
    LANGUAGE_ENTRY(MINANGKABAU), LANGUAGE_ENTRY(NAHUATL), LANGUAGE_ENTRY(NYANJA),
    LANGUAGE_ENTRY(ROMANI), LANGUAGE_ENTRY(RUNDI), LANGUAGE_ENTRY(SAMOA),
    LANGUAGE_ENTRY(SHONA), LANGUAGE_ENTRY(SOMALI), LANGUAGE_ENTRY(SOTHO),
    LANGUAGE_ENTRY(SUNDANESE), LANGUAGE_ENTRY(TAHITIAN), LANGUAGE_ENTRY(TONGA),
    LANGUAGE_ENTRY(TSWANA), LANGUAGE_ENTRY(WELSH), LANGUAGE_ENTRY(WOLOF),
    LANGUAGE_ENTRY(XHOSA), LANGUAGE_ENTRY(ZAPOTECO), LANGUAGE_ENTRY(ZULU),
    LANGUAGE_ENTRY(JAVANESE), LANGUAGE_ENTRY(PIDGIN_NIGERIA), LANGUAGE_ENTRY(OCCITAN),
    LANGUAGE_ENTRY(MANX), LANGUAGE_ENTRY(TOK_PISIN), LANGUAGE_ENTRY(BISLAMA),
    LANGUAGE_ENTRY(HILIGAYNON), LANGUAGE_ENTRY(KAPAMPANGAN), LANGUAGE_ENTRY(BALINESE),
    LANGUAGE_ENTRY(BIKOL), LANGUAGE_ENTRY(ILOCANO), LANGUAGE_ENTRY(MADURESE),
    LANGUAGE_ENTRY(WARAY), LANGUAGE_ENTRY(SERBIAN_LATIN), LANGUAGE_ENTRY(ARABIC),
    LANGUAGE_ENTRY(PAPAMIENTO), LANGUAGE_ENTRY(LUBA), LANGUAGE_ENTRY(AFAAN),
    LANGUAGE_ENTRY(ASTURIAN), LANGUAGE_ENTRY(TATAR), LANGUAGE_ENTRY(TURKMEN),
    LANGUAGE_ENTRY(AZERI_LAT), LANGUAGE_ENTRY(UZBEK), LANGUAGE_ENTRY(BOSNIAN_LAT),
    LANGUAGE_ENTRY(BOSNIAN_CYR), LANGUAGE_ENTRY(MOLDOVAN), LANGUAGE_ENTRY(TETUM),
    LANGUAGE_ENTRY(SWISS_GERMAN), LANGUAGE_ENTRY(KAZAKH), LANGUAGE_ENTRY(MONGOLIAN_CYR),
};
#undef LANGUAGE_ENTRY

const EnumToString::Entry kZoneTypes[] = {
    {ocr::OCRResult::ZONE_TEXT, "ZONE_TEXT"},
    {ocr::OCRResult::ZONE_GRAPHIC, "ZONE_GRAPHIC"},
    {ocr::OCRResult::ZONE_TABLE, "ZONE_TABLE"},
    {ocr::OCRResult::ZONE_BARCODE, "ZONE_BARCODE"},
};

}  // namespace

// Names are copied into strings, so the span has to live only during the call, but no name pointer
// may be null. Values and names should be unique: a repeated value keeps its last name yet stays
// twice in the vector, so list_names would print that name twice, and a repeated name keeps its
// last value.
EnumToString::EnumToString(std::span<const Entry> entries) {
  values_.reserve(entries.size());
  for (const Entry& entry : entries) {
    values_.push_back(entry.first);
    names_by_value_[entry.first] = entry.second;
    values_by_name_[entry.second] = entry.first;
  }
  // The hash maps have no useful order, so this sorted vector is what gives list_names a stable,
  // ascending output.
  std::sort(values_.begin(), values_.end());
}

// The pointer leads into the table's own map, so it is good only as long as the table lives. A gap
// in the numbering, such as 14 among the language tags, gives null.
const std::string* EnumToString::find_name(int32_t value) const {
  const auto it = names_by_value_.find(value);
  return it == names_by_value_.end() ? nullptr : &it->second;
}

// On failure the output argument is left untouched, so a default the caller put there survives.
// Case counts: "GREEK" is found, "Greek" is not.
bool EnumToString::find_value(const std::string& name, int32_t& value) const {
  const auto it = values_by_name_.find(name);
  if (it == values_by_name_.end()) return false;
  value = it->second;
  return true;
}

// The zone types give "ZONE_TEXT ZONE_GRAPHIC ZONE_TABLE ZONE_BARCODE " with the trailing space;
// an empty table gives an empty string.
std::string EnumToString::list_names() const {
  std::string list;
  for (int32_t value : values_) {
    // at() cannot miss here, because the constructor enters each value of the vector into this map
    // as well.
    list += names_by_value_.at(value);
    list += ' ';
  }
  return list;
}

// Both spans view arrays of static storage, so they can be kept without owning anything.
std::span<const EnumToString::Entry> language_tag_entries() { return kLanguageTags; }
std::span<const EnumToString::Entry> zone_type_entries() { return kZoneTypes; }

std::shared_ptr<EnumToString> get_language_tag_names() {
  return std::make_shared<EnumToString>(language_tag_entries());
}

std::shared_ptr<EnumToString> get_zone_type_names() {
  return std::make_shared<EnumToString>(zone_type_entries());
}

namespace {

// Being local to the function, the mutex is constructed on the first call, and the language
// guarantees that this happens once even when threads race.
std::mutex& names_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

// The lock covers the test, the build and the copying of the returned pointer. The builder it
// calls must not take names_mutex itself, since the mutex is not recursive. If the build throws,
// the pointer stays null and the next call tries again.
std::shared_ptr<const EnumToString> shared_language_tag_names() {
  std::lock_guard<std::mutex> lock(names_mutex());
  static std::shared_ptr<const EnumToString> table;
  if (!table) table = get_language_tag_names();
  return table;
}

std::shared_ptr<const EnumToString> shared_zone_type_names() {
  std::lock_guard<std::mutex> lock(names_mutex());
  static std::shared_ptr<const EnumToString> table;
  if (!table) table = get_zone_type_names();
  return table;
}

}  // namespace enums
