/*
 * asian_ocr.h: the C interface of the Asian OCR library.
 *
 * A host creates an engine from an engine description file, hands it page
 * images and walks the result tree through these functions. No function
 * lets an exception or a C++ type cross this boundary. Paths and messages
 * are UTF-8 (a failure text carrying bytes that are not UTF-8 shows each
 * such byte as "\xNN"); character-set texts and blob values are UTF-16 code
 * units (char16_t / uint16_t).
 *
 * What the functions return, by family:
 *   - engine life cycle, settings, reads, asian_get_default_character_set,
 *     asian_get_blob_value and the outside libraries' loaders: 0 on success
 *     or a negative code (below);
 *   - asian_set_text_direction, asian_set_prepro, the asian_get_bbox_* and
 *     asian_get_blob_*_proba getters: always 0 (the values go to out);
 *   - the walkers (asian_get_first_* / asian_get_next_*): an identifier, 0
 *     or more, or -1 at the end of a walk and for an unknown identifier,
 *     page or handle;
 *   - the value getters: the value itself (a count, a language tag, a point
 *     size, 0 or 1 for the attributes, 1 to 3 for the text direction, 5 for
 *     the font code), 0 for an unknown identifier or handle (3 for the
 *     text direction);
 *   - asian_create_ocr_result, asian_create_ressources_manager: a handle,
 *     or null when memory is exhausted;
 *   - asian_get_last_error: a text, never null;
 *   - the memory-hook setters, asian_close, the deletes and
 *     asian_set_debug_log_directory: nothing.
 */
#ifndef ASIAN_OCR_H_
#define ASIAN_OCR_H_

#include <stddef.h>
#include <stdbool.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(__GNUC__)
#define ASIAN_API __attribute__((visibility("default")))
#else
#define ASIAN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Memory hooks ------------------------------------------------------
 * Every allocation of the library's own code goes through these hooks. Each
 * hook receives, as its last argument, the routine the library would use by
 * default, so a host hook may wrap it. Install the hooks before the first
 * call that allocates; a block must be released through the family that
 * allocated it. A null pointer restores the default routine.
 */
typedef void* (*asian_default_malloc_fn)(size_t size);
typedef void* (*asian_default_realloc_fn)(void* block, size_t size);
typedef void (*asian_default_free_fn)(void* block);
typedef void* (*asian_default_aligned_malloc_fn)(size_t size, size_t alignment);
typedef void* (*asian_default_gpu_malloc_fn)(size_t size);

typedef void* (*asian_malloc_hook_fn)(size_t size, asian_default_malloc_fn next);
typedef void* (*asian_realloc_hook_fn)(void* block, size_t size, asian_default_realloc_fn next);
typedef void (*asian_free_hook_fn)(void* block, asian_default_free_fn next);
typedef void* (*asian_aligned_malloc_hook_fn)(size_t size, size_t alignment,
                                              asian_default_aligned_malloc_fn next);
typedef void (*asian_aligned_free_hook_fn)(void* block, asian_default_free_fn next);
typedef void* (*asian_gpu_malloc_hook_fn)(size_t size, asian_default_gpu_malloc_fn next);
typedef void (*asian_gpu_free_hook_fn)(void* block, asian_default_free_fn next);

ASIAN_API void asian_redefine_malloc(asian_malloc_hook_fn hook);
ASIAN_API void asian_redefine_realloc(asian_realloc_hook_fn hook);
ASIAN_API void asian_redefine_free(asian_free_hook_fn hook);
ASIAN_API void asian_redefine_aligned_malloc(asian_aligned_malloc_hook_fn hook);
ASIAN_API void asian_redefine_aligned_free(asian_aligned_free_hook_fn hook);
ASIAN_API void asian_redefine_gpu_malloc(asian_gpu_malloc_hook_fn hook);
ASIAN_API void asian_redefine_gpu_free(asian_gpu_free_hook_fn hook);


/* ---- Handles and codes --------------------------------------------------
 * EngineHandle: an engine and the text of its last failure.
 * ResultHandle: a recognition result, or a resources manager that several
 * engines share (made by asian_create_ressources_manager). A handle of one
 * kind passed where the other is expected is refused, except by the two
 * deletes, either of which releases a live handle of either kind.
 * A handle the library never made, or one already closed or deleted, is
 * refused, with one limit: once a new handle has been given the address of
 * a closed one, the two cannot be told apart, and the old pointer reaches
 * the new handle. So never use a handle after closing it.
 * Threads: distinct engine and result handles may be used on distinct
 * threads at once, and engines created on several threads may share one
 * resources-manager handle; one handle is never used by two threads at
 * once otherwise. Set the memory hooks before any other call.
 * Every function that can fail returns 0 on success or one of these codes
 * (or the code of a resource failure, -10007, -10017, -15000 ... -15002).
 */
typedef struct EngineHandle EngineHandle;
typedef struct ResultHandle ResultHandle;

#define ASIAN_OK 0
#define ASIAN_ERROR_KOV_CLONE_MISSING (-10000)
#define ASIAN_ERROR_ENGINE (-10003)
#define ASIAN_ERROR_READ (-10004)
#define ASIAN_ERROR_DESPECKLE (-10018)
#define ASIAN_ERROR_KOV_RESOURCES (-10020)
#define ASIAN_ERROR_BUFFER_TOO_SMALL (-10021)
#define ASIAN_ERROR_CORVANE_LOAD (-10022)
#define ASIAN_ERROR_CORVANE_ENGINE_CLOSE (-10023)
#define ASIAN_ERROR_CORVANE_RECOGNIZER_CLOSE (-10025)

/* Progress: called only when callback_handle is not null, with that handle,
 * 1, the progress mapped onto [range_start, range_end] and range_end. A
 * negative answer cancels the read (ASIAN_ERROR_READ, "Processing has been
 * canceled"). */
typedef int (*asian_progress_callback)(void* handle, int extra, int value, int range_end);

/* ---- Engine life cycle and settings ------------------------------------
 * asian_create_engine
 *   out            (out) always receives a handle, even on failure; close it
 *                  with asian_close whatever the code
 *   engine_file    UTF-8 path of the engine description (".xml" or ".bin")
 *   dirs_begin/end UTF-8 search directories (may be an empty range)
 *   ressources_manager  null, or a handle from asian_create_ressources_manager
 *                  shared by the engines created with it
 *   returns 0, the code of a resource failure, or ASIAN_ERROR_ENGINE; the
 *   text is in asian_get_last_error(*out).
 */
ASIAN_API int asian_create_engine(EngineHandle** out, const char* engine_file, const char* const* dirs_begin,
                                  const char* const* dirs_end, bool auto_init_latin_resources,
                                  ResultHandle* ressources_manager);
/* out (out) always receives a new handle; failures are stored in it. A
 * source that is not a live engine handle gives ASIAN_ERROR_ENGINE. */
ASIAN_API int asian_clone_engine(EngineHandle* source, EngineHandle** out);
/* Null is ignored. */
ASIAN_API void asian_close(EngineHandle* handle);
/* The last failure text of the handle (UTF-8), valid until the next failure
 * stored in it or its closing; "" for a fresh handle. A handle whose engine
 * could not be created answers every engine call with its code and the text
 * "the engine handle holds no engine". */
ASIAN_API const char* asian_get_last_error(EngineHandle* handle);
ASIAN_API void asian_set_debug_log_directory(EngineHandle* handle, const char* dir);
/* 1 vertical, 2 horizontal. Returns 0. */
ASIAN_API int asian_set_text_direction(EngineHandle* handle, int direction);
ASIAN_API int asian_set_despeckle_parameters(EngineHandle* handle, int first, int second);
/* text: NUL-terminated UTF-16 character-set text. */
ASIAN_API int asian_set_character_set(EngineHandle* handle, const char16_t* text);
/* buffer_size in bytes; needs 2 * units + 2. ASIAN_ERROR_BUFFER_TOO_SMALL
 * leaves the buffer untouched and names the size needed. */
ASIAN_API int asian_get_default_character_set(EngineHandle* handle, char16_t* buffer, int buffer_size);
ASIAN_API int asian_get_nb_languages(EngineHandle* handle);
ASIAN_API int asian_get_nth_language(EngineHandle* handle, int n);
/* kov_functions: the host's table of the general OCR engine's 88 functions. */
ASIAN_API int asian_set_kov_ressources(EngineHandle* handle, const void* kov_functions, void* host_value_1,
                                       void* host_value_2);
/* prepro_functions: the host's table of the preprocessing library's 30
 * functions (240 bytes). Call before any read. Returns 0. */
ASIAN_API int asian_set_prepro(const void* prepro_functions);
/* Loads the outside single-character engine library (libkvolnumx.so) from dir
 * (UTF-8, an absolute directory), or from beside libasian_ocr.so when dir is
 * null or empty. A library already loaded is kept, whatever dir names.
 * Returns 0, or ASIAN_ERROR_CORVANE_LOAD when it cannot be opened (the
 * reason goes to the standard output). */
ASIAN_API int load_corvane_libraries(const char* dir);
/* Releases the library; it is unmapped once no engine, recognizer or
 * resources manager that uses it is left. With nothing loaded it does
 * nothing. Returns 0. */
ASIAN_API int close_corvane_libraries(void);

/* ---- Reading ------------------------------------------------------------
 * pixel_format: 1 bilevel (1 bit, MSB first, 1 = black), 2 grey, 3 RGB.
 * The pixels are read in place. box: x_min, x_max, y_min, y_max of the part
 * to read, or null for the whole image; it must hold at least one whole
 * pixel each way once truncated to whole pixels. The resolutions must be
 * positive (for asian_read_from_file, those the file gives). Boxes read
 * back are in full-image pixels. A read that fails before the engine has
 * returned keeps the handle's previous result; a result that cannot take
 * the box's page position fails the read (ASIAN_ERROR_READ) after replacing
 * it.
 */
ASIAN_API int asian_read(EngineHandle* engine, ResultHandle* result, void* pixels, int width, int height,
                         int bytes_per_row, int pixel_format, int x_resolution, int y_resolution,
                         const double* box, asian_progress_callback callback, void* callback_handle,
                         int range_start, int range_end);
ASIAN_API int asian_read_from_file(EngineHandle* engine, ResultHandle* result, const char* path,
                                   asian_progress_callback callback, void* callback_handle, int range_start,
                                   int range_end);
ASIAN_API ResultHandle* asian_create_ocr_result(void);
ASIAN_API void asian_delete_ocr_result(ResultHandle* result);
ASIAN_API ResultHandle* asian_create_ressources_manager(void);
ASIAN_API void asian_delete_ressources_manager(ResultHandle* manager);

/* ---- Walking the result ---------------------------------------------------
 * Identifiers are int; -1 ends every walk and is also what an unknown
 * identifier, page or bad handle gives. Value getters give 0 for those.
 */
ASIAN_API int asian_get_first_page(ResultHandle* result);
ASIAN_API int asian_get_next_page(ResultHandle* result, int page);
ASIAN_API int asian_get_first_text_zone(ResultHandle* result, int page);
ASIAN_API int asian_get_next_text_zone(ResultHandle* result, int zone);
ASIAN_API int asian_get_first_line(ResultHandle* result, int zone);
ASIAN_API int asian_get_next_line(ResultHandle* result, int line);
ASIAN_API int asian_get_first_word(ResultHandle* result, int line);
ASIAN_API int asian_get_next_word(ResultHandle* result, int word);
ASIAN_API int asian_get_first_blob(ResultHandle* result, int word);
ASIAN_API int asian_get_next_blob(ResultHandle* result, int blob);
ASIAN_API int asian_get_next_alternate_blob(ResultHandle* result, int blob);
ASIAN_API int asian_get_next_alternate_word(ResultHandle* result, int word);
ASIAN_API int asian_get_next_alternate_line(ResultHandle* result, int line);
/* out: x_min, x_max, y_min, y_max in full-image pixels. Return 0. */
ASIAN_API int asian_get_bbox_page(ResultHandle* result, int page, double out[4]);
ASIAN_API int asian_get_bbox_line(ResultHandle* result, int line, double out[4]);
ASIAN_API int asian_get_bbox_word(ResultHandle* result, int word, double out[4]);
ASIAN_API int asian_get_bbox_blob(ResultHandle* result, int blob, double out[4]);
/* buffer_length in UTF-16 units; needs units + 1 (a 0 unit is written).
 * ASIAN_ERROR_BUFFER_TOO_SMALL leaves the buffer untouched; an unknown blob
 * or handle gives ASIAN_ERROR_READ. */
ASIAN_API int asian_get_blob_value(ResultHandle* result, int blob, char16_t* buffer, int buffer_length);
ASIAN_API int asian_get_blob_point_size(ResultHandle* result, int blob);
ASIAN_API int asian_get_blob_local_proba(ResultHandle* result, int blob, double* out);
ASIAN_API int asian_get_blob_global_proba(ResultHandle* result, int blob, double* out);
/* The font code of the blob: always 5 (the arguments are not read). */
ASIAN_API int asian_get_blob_font_name(ResultHandle* result, int blob);
ASIAN_API int asian_is_blob_italic(ResultHandle* result, int blob);
ASIAN_API int asian_is_blob_underlined(ResultHandle* result, int blob);
ASIAN_API int asian_is_blob_dropcap(ResultHandle* result, int blob);
/* 1 vertical, 2 horizontal, 3 anything else. */
ASIAN_API int asian_which_text_direction(ResultHandle* result, int zone);

#ifdef __cplusplus
}
#endif

#endif /* ASIAN_OCR_H_ */
