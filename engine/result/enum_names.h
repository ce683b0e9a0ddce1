// Name tables of enumerations (enums::EnumToString), the language tags
// (common::LanguageTag) with their table, and the zone-type table.
//
// A table is built once from a constant array of (value, name) pairs; the
// resource readers look names up in it and list every name when one is
// unknown. The shared tables are built on first use under a process-wide
// lock and kept for the life of the process.
#ifndef ENGINE_RESULT_ENUM_NAMES_H_
#define ENGINE_RESULT_ENUM_NAMES_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace common {

enum LanguageTag : int32_t {
  NOLANGUAGE = 0, ENGLISH = 1, GERMAN = 2, FRENCH = 3, SPANISH = 4, ITALIAN = 5,
  ENGLISH_UK = 6, SWEDISH = 7, DANISH = 8, NORWEGIAN = 9, DUTCH = 10,
  PORTUGUESE = 11, BRAZILIAN = 12, GALICIAN = 13, ICELANDIC = 15, GREEK = 17,
  CZECH_REPUBLIC = 18, HUNGARIAN = 19, POLISH = 20, ROMANIAN = 21, SLOVAK = 22,
  CROATIAN = 23, SERBIAN = 24, SLOVENIAN = 25, LUXEMB = 28, FINNISH = 29,
  TURKISH = 30, LATIN = 31, RUSSIAN = 32, BYELORUSSIAN = 33, UKRAINIAN = 34,
  MACEDONIAN = 35, BULGARIAN = 36, JAPANESE = 37, ESTONIAN = 38,
  LITHUANIAN = 39, LATVIAN = 40, AFRIKAANS = 41, ALBANIAN = 42, CATALAN = 43,
  IRISH_GAELIC = 44, SCOTTISH_GAELIC = 45, BASQUE = 46, BRETON = 47,
  CORSE = 48, FRISIAN = 49, NYNORSK = 50, INDONESIAN = 51, MALAY = 52,
  SWAHILI = 53, TAGALOG = 54, KOREAN = 55, SCHINESE = 56, TCHINESE = 57,
  ARABIC = 58, QUECHA = 59, AYMARA = 60, FAROESE = 61, FRIULIAN = 62,
  GREENLANDIC = 63, HAITIAN_CREOLE = 65, RHAETO_ROMAN = 66, SARDINIAN = 67,
  KURDISH = 68, CEBUANO = 69, MEXICAN = 77, FARSI = 78, HEBREW = 79,
  BEMBA = 105, CHAMORRO = 106, ESPERANTO = 107, FIJAN = 108, GANDA = 109,
  HANI = 110, IDO = 111, INTERLINGUA = 112, KICONGO = 113, KINYARWANDA = 114,
  MALAGASY = 115, MALTESE = 116, MAORI = 117, MAYAN = 118, MINANGKABAU = 119,
  NAHUATL = 120, NYANJA = 121, ROMANI = 122, RUNDI = 123, SAMOA = 124,
  SHONA = 125, SOMALI = 126, SOTHO = 127, SUNDANESE = 128, TAHITIAN = 129,
  TONGA = 130, TSWANA = 131, WELSH = 132, WOLOF = 133, XHOSA = 134,
  ZAPOTECO = 135, ZULU = 136, JAVANESE = 139, PIDGIN_NIGERIA = 142,
  OCCITAN = 143, MANX = 144, TOK_PISIN = 145, BISLAMA = 146, HILIGAYNON = 147,
  KAPAMPANGAN = 149, BALINESE = 150, BIKOL = 151, ILOCANO = 152,
  MADURESE = 153, WARAY = 154, SERBIAN_LATIN = 155, PAPAMIENTO = 157,
  LUBA = 158, AFAAN = 159, ASTURIAN = 160, TATAR = 161, TURKMEN = 162,
  AZERI_LAT = 163, UZBEK = 165, BOSNIAN_LAT = 166, BOSNIAN_CYR = 167,
  MOLDOVAN = 168, TETUM = 169, SWISS_GERMAN = 170, KAZAKH = 171,
  MONGOLIAN_CYR = 172,
};

// True for JAPANESE, MALAY, KOREAN, SCHINESE and TCHINESE.
bool is_asian_language(int32_t tag);

}  // namespace common

namespace enums {

// The names of one enumeration: its values sorted ascending and the two
// look-up maps.
class EnumToString {
 public:
  using Entry = std::pair<int32_t, const char*>;

  // Walks the pairs in order: each value is appended to the vector and
  // entered with its name into both maps; then the vector is sorted.
  explicit EnumToString(std::span<const Entry> entries);

  const std::vector<int32_t>& values() const { return values_; }
  const std::unordered_map<int32_t, std::string>& names_by_value() const { return names_by_value_; }
  const std::unordered_map<std::string, int32_t>& values_by_name() const { return values_by_name_; }

  // The name of a value, or null when it has none.
  const std::string* find_name(int32_t value) const;
  // The value of an exact name; false when no name matches.
  bool find_value(const std::string& name, int32_t& value) const;
  // Every name in ascending value order, each followed by one space (the
  // list that a refused name is reported with).
  std::string list_names() const;

 private:
  std::vector<int32_t> values_;
  std::unordered_map<int32_t, std::string> names_by_value_;
  std::unordered_map<std::string, int32_t> values_by_name_;
};

// The built-in pairs.
std::span<const EnumToString::Entry> language_tag_entries();
std::span<const EnumToString::Entry> zone_type_entries();

// A new table each call.
std::shared_ptr<EnumToString> get_language_tag_names();
std::shared_ptr<EnumToString> get_zone_type_names();

// The process-wide tables, built on the first call under a lock.
std::shared_ptr<const EnumToString> shared_language_tag_names();
std::shared_ptr<const EnumToString> shared_zone_type_names();

}  // namespace enums

#endif  // ENGINE_RESULT_ENUM_NAMES_H_
