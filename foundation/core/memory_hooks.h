// Process-wide memory hooks through which every allocation of the library's
// own code goes (global operator new/delete, pixel buffers, resource-file
// buffers, the PNG codec, the JPEG decoder's memory manager).
//
// The hooks are plain globals: the host sets them through the asian_redefine_*
// exports before its first allocating call. Each routine here reads the hook
// at the moment of the call, so nothing is cached. Setting a null hook
// restores the default routine (the C run time's, called directly).
#ifndef FOUNDATION_CORE_MEMORY_HOOKS_H_
#define FOUNDATION_CORE_MEMORY_HOOKS_H_

#include <cstddef>

#include "asian_ocr.h"

namespace common {

void* hooked_malloc(std::size_t size);
void* hooked_realloc(void* block, std::size_t size);
// Does nothing for null.
void hooked_free(void* block);
void* hooked_calloc(std::size_t count, std::size_t size);

using CallocHook = void* (*)(std::size_t count, std::size_t size,
                             void* (*next)(std::size_t, std::size_t));

asian_malloc_hook_fn get_malloc_hook();
asian_realloc_hook_fn get_realloc_hook();
asian_free_hook_fn get_free_hook();
asian_aligned_malloc_hook_fn get_aligned_malloc_hook();
asian_aligned_free_hook_fn get_aligned_free_hook();
asian_gpu_malloc_hook_fn get_gpu_malloc_hook();
asian_gpu_free_hook_fn get_gpu_free_hook();

// The default aligned allocator handed to aligned_malloc_hook (and, through
// it, to the preprocessing library).
void* default_aligned_malloc(std::size_t size, std::size_t alignment);

}  // namespace common

#endif  // FOUNDATION_CORE_MEMORY_HOOKS_H_
