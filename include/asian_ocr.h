/*
 * asian_ocr.h: the C interface of the Asian OCR library.
 *
 * A host creates an engine from an engine description file, hands it page
 * images and walks the result tree through these functions. Every function
 * returns 0 on success or a negative code; none lets an exception or a C++
 * type cross this boundary. Paths and messages are UTF-8; character-set
 * texts and blob values are UTF-16 code units (char16_t / uint16_t).
 */
#ifndef ASIAN_OCR_H_
#define ASIAN_OCR_H_

#include <stddef.h>
#include <stdint.h>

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
 * allocated it. A null pointer is stored like any other value.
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

#ifdef __cplusplus
}
#endif

#endif /* ASIAN_OCR_H_ */
