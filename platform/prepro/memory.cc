// The allocator hooks of the preprocessing library and their setters.
#include "platform/prepro/memory.h"

#include <cstdlib>

#include "platform/prepro/prepro.h"

namespace {

void* c_malloc(std::size_t size) { return std::malloc(size); }
void c_free(void* block) { std::free(block); }

// Null means "no hook": the C run time's routine is called directly. The
// realloc and aligned hooks are kept for callers of the table; this library's
// own code only allocates and frees.
prepro_malloc_hook_fn malloc_hook = nullptr;
prepro_realloc_hook_fn realloc_hook = nullptr;
prepro_free_hook_fn free_hook = nullptr;
prepro_aligned_malloc_hook_fn aligned_malloc_hook = nullptr;
prepro_aligned_free_hook_fn aligned_free_hook = nullptr;

}  // namespace

namespace prepro {

void* allocate(std::size_t size) {
  if (size == 0) size = 1;
  return malloc_hook != nullptr ? malloc_hook(size, c_malloc) : c_malloc(size);
}

void release(void* block) {
  if (block == nullptr) return;
  if (free_hook != nullptr) {
    free_hook(block, c_free);
  } else {
    c_free(block);
  }
}

}  // namespace prepro

extern "C" {

PREPRO_API void prepro_redefine_malloc(prepro_malloc_hook_fn hook) { malloc_hook = hook; }
PREPRO_API void prepro_redefine_realloc(prepro_realloc_hook_fn hook) { realloc_hook = hook; }
PREPRO_API void prepro_redefine_free(prepro_free_hook_fn hook) { free_hook = hook; }
PREPRO_API void prepro_redefine_aligned_malloc(prepro_aligned_malloc_hook_fn hook) {
  aligned_malloc_hook = hook;
}
PREPRO_API void prepro_redefine_aligned_free(prepro_aligned_free_hook_fn hook) {
  aligned_free_hook = hook;
}

}  // extern "C"
