// The C interface of libkov15.so, the general OCR engine library that the
// engine loads at run time (as "kov15.dll"), as one list of its 79 entries.
//
// KOV15_FUNCTIONS(X) expands X(index, name, result type, parameter list) for
// every named entry of the 88-entry function table, in table order; the
// library declares its exports from it and the adapter its table types, so
// the two cannot disagree. Handles are opaque pointer-sized values, 0 meaning
// none or failure; zone, line, word, blob and cell identifiers are 32-bit,
// negative meaning none. Texts are zero-terminated UTF-16 (char16_t); a text
// written into a caller's buffer never exceeds kKovTextUnits units with its
// terminator. Boxes are written as x_min, x_max, y_min, y_max.
#ifndef PLATFORM_KOV15_KOV15_API_H_
#define PLATFORM_KOV15_KOV15_API_H_

#include <cstdint>

extern "C" {

using KovHandle = void*;
// error callback (context, owner, severity, code); answers 0.
using KovErrorCallback = int (*)(void* context, int32_t owner, int32_t severity, int32_t code);
// row callback (context, restart flag (0: from the first row), destination): 0, or -1 past the last row.
using KovRowCallback = int (*)(void* context, int32_t restart, unsigned char* buffer);
using KovOpenCallback = void* (*)(const char* utf8_path);
using KovCloseCallback = int (*)(void* file);
using KovReadCallback = int32_t (*)(void* file, void* buffer, int32_t count);
using KovStatusCallback = int (*)(void* context, int32_t stage, int32_t percent);

}  // extern "C"

// Code units of every text buffer the library writes, terminator included.
inline constexpr int kKovTextUnits = 256;

// Each X call carries its parameter list in its own parentheses, so the commas inside pass as one
// macro argument and an expansion can write result, name and parameters side by side. Entry 7
// expands to a declaration of void kovD_destroy_kov(KovHandle kov). The handle and callback types
// are looked up where the list is expanded, so they must be declared there. A changed signature
// must be changed in its definition as well, since two C-linkage declarations of one name with
// different types do not compile. Every row but the last ends in a backslash; a line comment
// before one would swallow the next row.
#define KOV15_FUNCTIONS(X)                                                                              \
  X(0, kovD_destroy_lex, void, (KovHandle vesklex, KovHandle lexicon))                                  \
  X(1, kovD_free_vesklex, void, (KovHandle vesklex))                                                    \
  X(2, kovD_destroy_ocr, void, (KovHandle ocr))                                                         \
  X(3, kovD_load_ocr, KovHandle,                                                                        \
    (const char* utf8_path, KovOpenCallback open, KovCloseCallback close, KovReadCallback read,         \
     KovErrorCallback error, void* error_context))                                                      \
  X(4, kovD_load_vesklex, KovHandle, (const char* file_name, int32_t reserved))                         \
  X(5, kovD_load_lex, KovHandle, (KovHandle vesklex, const char* utf8_path))                            \
  X(6, kovD_create_kov, KovHandle, (KovErrorCallback error, void* error_context))                       \
  X(7, kovD_destroy_kov, void, (KovHandle kov))                                                         \
  X(8, kovD_set_env_ocr, int32_t, (KovHandle kov, KovHandle ocr))                                       \
  X(9, kovD_set_env_lex, int32_t, (KovHandle kov, KovHandle vesklex, KovHandle lexicon))                \
  X(10, kov_set_image, int32_t,                                                                         \
    (KovHandle kov, const unsigned char* first_row, int32_t width_bits, int32_t height,                 \
     int32_t bytes_per_row))                                                                            \
  X(11, kov_set_image_grey, int32_t,                                                                    \
    (KovHandle kov, KovRowCallback rows, void* context, int32_t width, int32_t height))                 \
  X(12, kov_set_image_color, int32_t,                                                                   \
    (KovHandle kov, KovRowCallback rows, void* context, int32_t width, int32_t height))                 \
  X(13, kov_set_clear_all_zones, int32_t, (KovHandle kov))                                              \
  X(14, kov_set_add_zone, int32_t, (KovHandle kov, int32_t kind, int32_t flags, uint16_t* zone))        \
  X(15, kov_set_add_side, int32_t, (KovHandle kov, uint16_t zone, int32_t y, uint16_t x0, uint16_t x1)) \
  X(16, kov_set_add_line_in_zone, int32_t, (KovHandle kov, uint16_t zone, uint16_t* line))              \
  X(17, kov_set_add_box_in_line, int32_t,                                                               \
    (KovHandle kov, uint16_t line, uint16_t x0, uint16_t x1, int32_t y0, int32_t y1, int32_t flags))    \
  X(18, kov_set_resolution, int32_t, (KovHandle kov, int32_t dpi))                                      \
  X(19, kovOcr, int32_t, (KovHandle kov, KovHandle * output))                                           \
  X(20, kovFreeOutput, void, (KovHandle kov, KovHandle output))                                         \
  X(21, kovFreeOnlyOutput, void, (KovHandle kov, KovHandle output))                                     \
  X(22, kov_get_zone_first, int32_t, (KovHandle kov))                                                   \
  X(23, kov_get_zone_type, int32_t, (KovHandle kov, int32_t zone, int32_t * type))                      \
  X(24, kov_get_zone_next, int32_t, (KovHandle kov, int32_t zone))                                      \
  X(25, kov_get_zone_first_child, int32_t, (KovHandle kov, int32_t zone))                               \
  X(26, kov_get_line_next, int32_t, (KovHandle kov, int32_t line))                                      \
  X(27, kov_get_line_next_in_parent, int32_t, (KovHandle kov, int32_t line))                            \
  X(28, kov_get_line_first_word, int32_t, (KovHandle kov, int32_t line))                                \
  X(29, kov_get_word_next_in_line, int32_t, (KovHandle kov, int32_t word))                              \
  X(30, kov_get_word_first_blob, int32_t, (KovHandle kov, int32_t word))                                \
  X(31, kov_get_cell_first_line, int32_t, (KovHandle kov, int32_t cell))                                \
  X(32, kov_get_cell_rows, int32_t, (KovHandle kov, int32_t cell, int32_t * first, int32_t * span))     \
  X(33, kov_get_cell_cols, int32_t, (KovHandle kov, int32_t cell, int32_t * first, int32_t * span))     \
  X(34, kov_get_table_nrows, int32_t, (KovHandle kov, int32_t zone, int32_t * rows))                    \
  X(35, kov_get_cell_next_in_zone, int32_t, (KovHandle kov, int32_t cell))                              \
  X(36, kov_get_blob_nbr_alternatives, int32_t, (KovHandle kov, int32_t blob))                          \
  X(37, kov_get_blob_next_in_word, int32_t, (KovHandle kov, int32_t blob))                              \
  X(38, kov_get_blob_solution, int32_t, (KovHandle kov, int32_t blob, char16_t * text))                 \
  X(39, kov_read_alternative, int32_t,                                                                  \
    (KovHandle kov, uint16_t blob, uint16_t index, char16_t * text, uint8_t * confidence))              \
  X(40, kov_read_nbr_alternatives, int32_t, (KovHandle kov, uint16_t blob))                             \
  X(41, kov_get_page_size, int32_t, (KovHandle kov, int32_t * height, int32_t * width))                 \
  X(42, kov_get_zone_coordinates, int32_t, (KovHandle kov, int32_t zone, int32_t * box))                \
  X(43, kov_get_line_coordinates, int32_t, (KovHandle kov, int32_t line, int32_t * box))                \
  X(44, kov_get_cell_coordinates, int32_t, (KovHandle kov, int32_t cell, int32_t * box))                \
  X(45, kov_get_word_coordinates, int32_t, (KovHandle kov, int32_t word, int32_t * box))                \
  X(46, kov_get_blob_coordinates, int32_t, (KovHandle kov, int32_t blob, int32_t * box))                \
  X(47, kov_get_blob_bold, int32_t, (KovHandle kov, int32_t blob))                                      \
  X(48, kov_get_blob_italic, int32_t, (KovHandle kov, int32_t blob))                                    \
  X(49, kov_get_blob_supscript, int32_t, (KovHandle kov, int32_t blob))                                 \
  X(50, kov_get_blob_subscript, int32_t, (KovHandle kov, int32_t blob))                                 \
  X(51, kov_get_blob_underline, int32_t, (KovHandle kov, int32_t blob))                                 \
  X(52, kov_get_blob_dropcap, int32_t, (KovHandle kov, int32_t blob))                                   \
  X(53, kovD_create_kov_clone, KovHandle, (KovHandle kov, KovErrorCallback error, void* error_context)) \
  X(54, kovD_create_kov_clone_full, KovHandle,                                                          \
    (KovHandle kov, KovErrorCallback error, void* error_context))                                       \
  X(55, kov_get_charset_lang_size, int32_t, (int32_t language))                                         \
  X(56, kov_get_charset_lang, int32_t, (int32_t language, int32_t size, char16_t * text))               \
  X(57, kov_set_limit_charset, int32_t, (KovHandle kov, const char16_t* text))                          \
  X(58, kovZones, int32_t, (KovHandle kov))                                                             \
  X(59, kov_set_auto_orientation, int32_t, (KovHandle kov, int32_t on))                                 \
  X(60, kov_get_orientation, int32_t, (KovHandle kov, int32_t * orientation))                           \
  X(61, kov_set_best_accuracy, int32_t, (KovHandle kov, int32_t on))                                    \
  X(62, kov_set_mervo_reprocessing, int32_t, (KovHandle kov, int32_t on))                               \
  X(63, kov_set_work_depth, int32_t, (KovHandle kov, int32_t depth))                                    \
  X(64, set_env_mervo, int32_t, (KovHandle kov, KovHandle module, KovHandle engine))                    \
  X(65, load_mervo_library, KovHandle, (const char* name, int32_t reserved1, int32_t reserved2))        \
  X(66, load_mervo, KovHandle, (KovHandle module, const char* utf8_path))                               \
  X(67, free_mervo_library, void, (KovHandle module))                                                   \
  X(68, destroy_mervo, void, (KovHandle module, KovHandle engine))                                      \
  X(69, kov_set_debug_mervo_postprocessing, int32_t, (KovHandle kov, uint8_t on))                       \
  X(70, kov_set_debug_mervo, int32_t, (KovHandle kov, uint8_t on))                                      \
  X(71, kov_set_debug_directory, int32_t, (KovHandle kov, const char* directory))                       \
  X(72, kovD_set_env_asianocr, int32_t, (KovHandle kov, KovHandle module, KovHandle engine))            \
  X(73, kovD_load_asian_library_v2, KovHandle, (const char* file_name, int32_t reserved))               \
  X(74, kovD_load_asian_ocr_v2, KovHandle, (KovHandle module, const char* utf8_path))                   \
  X(75, kovD_free_asian_library, void, (KovHandle module))                                              \
  X(76, kovD_destroy_asian_ocr, void, (KovHandle module, KovHandle engine))                             \
  X(77, kov_set_script, int32_t, (KovHandle kov, int32_t script))                                       \
  X(78, kovD_set_status_report, int32_t, (KovHandle kov, KovStatusCallback report, void* context))

// Test entry, not part of the table: the next kovOcr of kov gives the page
// that the description holds instead of reading the image (see
// platform/kov15/kov15_page.h for the form). Answers 0, or -1 when the
// description does not parse.
#define KOV15_SCRIPTED_PAGE_ENTRY "kov_test_set_scripted_page"
extern "C" {
using KovScriptedPageFunction = int32_t (*)(KovHandle kov, const char* description);
}

#endif  // PLATFORM_KOV15_KOV15_API_H_
