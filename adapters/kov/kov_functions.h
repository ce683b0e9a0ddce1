// The entries of the general OCR engine library's 88-entry function table by
// index, with their C types and names (platform/kov15/kov15_api.h holds the
// list), and the sets of entries that each use of the table needs.
#ifndef ADAPTERS_KOV_KOV_FUNCTIONS_H_
#define ADAPTERS_KOV_KOV_FUNCTIONS_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/kov15/kov15_api.h"

namespace common {
namespace kov {

// kov::kovOcr == 19, ...
#define ASIAN_KOV_INDEX(k, name, result, parameters) inline constexpr std::size_t name = k;
KOV15_FUNCTIONS(ASIAN_KOV_INDEX)
#undef ASIAN_KOV_INDEX

// The C type of entry K.
template <std::size_t K>
struct EntryType;
#define ASIAN_KOV_TYPE(k, name, result, parameters) \
  template <>                                       \
  struct EntryType<k> {                             \
    using type = result(*) parameters;              \
  };
KOV15_FUNCTIONS(ASIAN_KOV_TYPE)
#undef ASIAN_KOV_TYPE

// Entries 0 to 78 are named; 79 to 87 are reserved.
inline constexpr std::size_t kNamedEntries = 79;

// The exported name of entry k (k below kNamedEntries).
const char* entry_name(std::size_t k);

// Entries a loaded engine instance needs before its first call: creation and
// set-up, reading a page, and the result view's navigation.
inline constexpr std::initializer_list<std::size_t> kEngineEntries = {
    kovD_create_kov, kovD_destroy_kov, kovD_set_env_ocr, kovD_set_env_lex, kov_set_best_accuracy};
inline constexpr std::initializer_list<std::size_t> kCharsetEntries = {
    kov_get_charset_lang_size, kov_get_charset_lang, kov_set_limit_charset};
inline constexpr std::initializer_list<std::size_t> kAsianEntries = {kovD_set_env_asianocr, kov_set_script,
                                                                     kovD_set_status_report};
inline constexpr std::initializer_list<std::size_t> kMervoEntries = {kov_set_mervo_reprocessing, kov_set_work_depth,
                                                                     set_env_mervo};
inline constexpr std::initializer_list<std::size_t> kMervoDebugEntries = {kov_set_debug_mervo_postprocessing,
                                                                          kov_set_debug_mervo};
inline constexpr std::initializer_list<std::size_t> kReadEntries = {
    kov_set_image, kov_set_image_grey, kov_set_image_color, kov_set_clear_all_zones, kov_set_add_zone,
    kov_set_add_side, kov_set_add_line_in_zone, kov_set_add_box_in_line, kov_set_resolution, kovOcr,
    kovFreeOnlyOutput};
inline constexpr std::initializer_list<std::size_t> kViewEntries = {
    kov_get_zone_first, kov_get_zone_type, kov_get_zone_next, kov_get_zone_first_child, kov_get_line_next,
    kov_get_line_next_in_parent, kov_get_line_first_word, kov_get_word_next_in_line, kov_get_word_first_blob,
    kov_get_cell_first_line, kov_get_cell_rows, kov_get_cell_cols, kov_get_table_nrows,
    kov_get_cell_next_in_zone, kov_get_blob_nbr_alternatives, kov_get_blob_next_in_word,
    kov_get_blob_solution, kov_read_alternative, kov_read_nbr_alternatives, kov_get_page_size,
    kov_get_zone_coordinates, kov_get_line_coordinates, kov_get_cell_coordinates,
    kov_get_word_coordinates, kov_get_blob_coordinates, kov_get_blob_bold, kov_get_blob_italic,
    kov_get_blob_supscript, kov_get_blob_subscript, kov_get_blob_underline, kov_get_blob_dropcap,
    kov_get_orientation};

}  // namespace kov

// The 88 entries, with typed access.
class KOVFunctionTable {
 public:
  static constexpr std::size_t kFunctionCount = 88;
  using Function = void (*)();

  KOVFunctionTable() = default;
  // Copies kFunctionCount entries (none for a null table).
  explicit KOVFunctionTable(const Function* table);

  Function function(std::size_t index) const { return functions_.at(index); }
  const std::array<Function, kFunctionCount>& functions() const { return functions_; }

  // Entry K in its C type; null when the table lacks it.
  template <std::size_t K>
  typename kov::EntryType<K>::type entry() const {
    return reinterpret_cast<typename kov::EntryType<K>::type>(functions_[K]);
  }
  // Calls entry K; a null entry throws the text of missing_entry_text.
  template <std::size_t K, typename... Args>
  auto call(Args&&... args) const {
    const auto f = entry<K>();
    if (f == nullptr) throw missing_entry_text(K);
    return f(std::forward<Args>(args)...);
  }
  // Throws, naming the first null entry among the indexes.
  void require(std::initializer_list<std::size_t> entries) const;
  static std::string missing_entry_text(std::size_t index);

 private:
  std::array<Function, kFunctionCount> functions_{};
};

}  // namespace common

#endif  // ADAPTERS_KOV_KOV_FUNCTIONS_H_
