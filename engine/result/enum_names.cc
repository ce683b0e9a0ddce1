// The built-in name tables of the language tags and zone types.
#include "engine/result/enum_names.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "engine/result/ocr_result.h"

namespace common {

bool is_asian_language(int32_t tag) {
  return tag == JAPANESE || tag == MALAY || tag == KOREAN || tag == SCHINESE || tag == TCHINESE;
}

}  // namespace common

namespace enums {
namespace {

#define ASIAN_LANGUAGE(name) EnumToString::Entry(common::name, #name)
const EnumToString::Entry kLanguageTags[] = {
    ASIAN_LANGUAGE(NOLANGUAGE), ASIAN_LANGUAGE(ENGLISH), ASIAN_LANGUAGE(GERMAN),
    ASIAN_LANGUAGE(FRENCH), ASIAN_LANGUAGE(SPANISH), ASIAN_LANGUAGE(ITALIAN),
    ASIAN_LANGUAGE(ENGLISH_UK), ASIAN_LANGUAGE(SWEDISH), ASIAN_LANGUAGE(DANISH),
    ASIAN_LANGUAGE(NORWEGIAN), ASIAN_LANGUAGE(DUTCH), ASIAN_LANGUAGE(PORTUGUESE),
    ASIAN_LANGUAGE(BRAZILIAN), ASIAN_LANGUAGE(GALICIAN), ASIAN_LANGUAGE(ICELANDIC),
    ASIAN_LANGUAGE(GREEK), ASIAN_LANGUAGE(CZECH_REPUBLIC), ASIAN_LANGUAGE(HUNGARIAN),
    ASIAN_LANGUAGE(POLISH), ASIAN_LANGUAGE(ROMANIAN), ASIAN_LANGUAGE(SLOVAK),
    ASIAN_LANGUAGE(CROATIAN), ASIAN_LANGUAGE(SERBIAN), ASIAN_LANGUAGE(SLOVENIAN),
    ASIAN_LANGUAGE(LUXEMB), ASIAN_LANGUAGE(FINNISH), ASIAN_LANGUAGE(TURKISH),
    ASIAN_LANGUAGE(LATIN), ASIAN_LANGUAGE(RUSSIAN), ASIAN_LANGUAGE(BYELORUSSIAN),
    ASIAN_LANGUAGE(UKRAINIAN), ASIAN_LANGUAGE(MACEDONIAN), ASIAN_LANGUAGE(BULGARIAN),
    ASIAN_LANGUAGE(JAPANESE), ASIAN_LANGUAGE(ESTONIAN), ASIAN_LANGUAGE(LITHUANIAN),
    ASIAN_LANGUAGE(LATVIAN), ASIAN_LANGUAGE(AFRIKAANS), ASIAN_LANGUAGE(ALBANIAN),
    ASIAN_LANGUAGE(CATALAN), ASIAN_LANGUAGE(IRISH_GAELIC), ASIAN_LANGUAGE(SCOTTISH_GAELIC),
    ASIAN_LANGUAGE(BASQUE), ASIAN_LANGUAGE(BRETON), ASIAN_LANGUAGE(CORSE),
    ASIAN_LANGUAGE(FRISIAN), ASIAN_LANGUAGE(NYNORSK), ASIAN_LANGUAGE(INDONESIAN),
    ASIAN_LANGUAGE(MALAY), ASIAN_LANGUAGE(SWAHILI), ASIAN_LANGUAGE(TAGALOG),
    ASIAN_LANGUAGE(KOREAN), ASIAN_LANGUAGE(SCHINESE), ASIAN_LANGUAGE(TCHINESE),
    ASIAN_LANGUAGE(QUECHA), ASIAN_LANGUAGE(AYMARA), ASIAN_LANGUAGE(FAROESE),
    ASIAN_LANGUAGE(FRIULIAN), ASIAN_LANGUAGE(GREENLANDIC), ASIAN_LANGUAGE(HAITIAN_CREOLE),
    ASIAN_LANGUAGE(RHAETO_ROMAN), ASIAN_LANGUAGE(SARDINIAN), ASIAN_LANGUAGE(KURDISH),
    ASIAN_LANGUAGE(CEBUANO), ASIAN_LANGUAGE(MEXICAN), ASIAN_LANGUAGE(FARSI),
    ASIAN_LANGUAGE(HEBREW), ASIAN_LANGUAGE(BEMBA), ASIAN_LANGUAGE(CHAMORRO),
    ASIAN_LANGUAGE(ESPERANTO), ASIAN_LANGUAGE(FIJAN), ASIAN_LANGUAGE(GANDA),
    ASIAN_LANGUAGE(HANI), ASIAN_LANGUAGE(IDO), ASIAN_LANGUAGE(INTERLINGUA),
    ASIAN_LANGUAGE(KICONGO), ASIAN_LANGUAGE(KINYARWANDA), ASIAN_LANGUAGE(MALAGASY),
    ASIAN_LANGUAGE(MALTESE), ASIAN_LANGUAGE(MAORI), ASIAN_LANGUAGE(MAYAN),
    ASIAN_LANGUAGE(MINANGKABAU), ASIAN_LANGUAGE(NAHUATL), ASIAN_LANGUAGE(NYANJA),
    ASIAN_LANGUAGE(ROMANI), ASIAN_LANGUAGE(RUNDI), ASIAN_LANGUAGE(SAMOA),
    ASIAN_LANGUAGE(SHONA), ASIAN_LANGUAGE(SOMALI), ASIAN_LANGUAGE(SOTHO),
    ASIAN_LANGUAGE(SUNDANESE), ASIAN_LANGUAGE(TAHITIAN), ASIAN_LANGUAGE(TONGA),
    ASIAN_LANGUAGE(TSWANA), ASIAN_LANGUAGE(WELSH), ASIAN_LANGUAGE(WOLOF),
    ASIAN_LANGUAGE(XHOSA), ASIAN_LANGUAGE(ZAPOTECO), ASIAN_LANGUAGE(ZULU),
    ASIAN_LANGUAGE(JAVANESE), ASIAN_LANGUAGE(PIDGIN_NIGERIA), ASIAN_LANGUAGE(OCCITAN),
    ASIAN_LANGUAGE(MANX), ASIAN_LANGUAGE(TOK_PISIN), ASIAN_LANGUAGE(BISLAMA),
    ASIAN_LANGUAGE(HILIGAYNON), ASIAN_LANGUAGE(KAPAMPANGAN), ASIAN_LANGUAGE(BALINESE),
    ASIAN_LANGUAGE(BIKOL), ASIAN_LANGUAGE(ILOCANO), ASIAN_LANGUAGE(MADURESE),
    ASIAN_LANGUAGE(WARAY), ASIAN_LANGUAGE(SERBIAN_LATIN), ASIAN_LANGUAGE(ARABIC),
    ASIAN_LANGUAGE(PAPAMIENTO), ASIAN_LANGUAGE(LUBA), ASIAN_LANGUAGE(AFAAN),
    ASIAN_LANGUAGE(ASTURIAN), ASIAN_LANGUAGE(TATAR), ASIAN_LANGUAGE(TURKMEN),
    ASIAN_LANGUAGE(AZERI_LAT), ASIAN_LANGUAGE(UZBEK), ASIAN_LANGUAGE(BOSNIAN_LAT),
    ASIAN_LANGUAGE(BOSNIAN_CYR), ASIAN_LANGUAGE(MOLDOVAN), ASIAN_LANGUAGE(TETUM),
    ASIAN_LANGUAGE(SWISS_GERMAN), ASIAN_LANGUAGE(KAZAKH), ASIAN_LANGUAGE(MONGOLIAN_CYR),
};
#undef ASIAN_LANGUAGE

const EnumToString::Entry kZoneTypes[] = {
    {ocr::OCRResult::ZONE_TEXT, "ZONE_TEXT"},
    {ocr::OCRResult::ZONE_GRAPHIC, "ZONE_GRAPHIC"},
    {ocr::OCRResult::ZONE_TABLE, "ZONE_TABLE"},
    {ocr::OCRResult::ZONE_BARCODE, "ZONE_BARCODE"},
};

}  // namespace

EnumToString::EnumToString(std::span<const Entry> entries) {
  values_.reserve(entries.size());
  for (const Entry& entry : entries) {
    values_.push_back(entry.first);
    names_by_value_[entry.first] = entry.second;
    values_by_name_[entry.second] = entry.first;
  }
  std::sort(values_.begin(), values_.end());
}

const std::string* EnumToString::find_name(int32_t value) const {
  const auto it = names_by_value_.find(value);
  return it == names_by_value_.end() ? nullptr : &it->second;
}

bool EnumToString::find_value(const std::string& name, int32_t& value) const {
  const auto it = values_by_name_.find(name);
  if (it == values_by_name_.end()) return false;
  value = it->second;
  return true;
}

std::string EnumToString::list_names() const {
  std::string list;
  for (int32_t value : values_) {
    list += names_by_value_.at(value);
    list += ' ';
  }
  return list;
}

std::span<const EnumToString::Entry> language_tag_entries() { return kLanguageTags; }
std::span<const EnumToString::Entry> zone_type_entries() { return kZoneTypes; }

std::shared_ptr<EnumToString> get_language_tag_names() {
  return std::make_shared<EnumToString>(language_tag_entries());
}

std::shared_ptr<EnumToString> get_zone_type_names() {
  return std::make_shared<EnumToString>(zone_type_entries());
}

namespace {

std::mutex& names_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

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
