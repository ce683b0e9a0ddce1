// The memory hooks, their exported setters and the hooked routines.
#include "foundation/core/memory_hooks.h"

#include <cstdlib>

namespace {

// The default hooks pass their arguments unchanged to next, the routine supplied by whoever calls
// the hook. A host's hook receives the same next and may call it or ignore it.
void* call_default_malloc(std::size_t size, asian_default_malloc_fn next) { return next(size); }
void* call_default_realloc(void* block, std::size_t size, asian_default_realloc_fn next) {
  return next(block, size);
}
// Serves as the default for the plain, aligned and GPU free hooks alike; what really frees the
// block is decided by the next each caller passes.
void call_default_free(void* block, asian_default_free_fn next) { next(block); }
void* call_default_calloc(std::size_t count, std::size_t size,
                          void* (*next)(std::size_t, std::size_t)) {
  return next(count, size);
}
void* call_default_aligned_malloc(std::size_t size, std::size_t alignment,
                                  asian_default_aligned_malloc_fn next) {
  return next(size, alignment);
}
void* call_default_gpu_malloc(std::size_t size, asian_default_gpu_malloc_fn next) {
  return next(size);
}

// These go straight to the C library and not through operator new, which would lead back into the
// hooks and recurse.
void* c_malloc(std::size_t size) { return std::malloc(size); }
void* c_realloc(void* block, std::size_t size) { return std::realloc(block, size); }
void c_free(void* block) { std::free(block); }
void* c_calloc(std::size_t count, std::size_t size) { return std::calloc(count, size); }

// Initialised with function addresses, that is at constant initialisation, so a static constructor
// that allocates already finds working hooks.
asian_malloc_hook_fn malloc_hook = call_default_malloc;
asian_realloc_hook_fn realloc_hook = call_default_realloc;
asian_free_hook_fn free_hook = call_default_free;
common::CallocHook calloc_hook = call_default_calloc;
asian_aligned_malloc_hook_fn aligned_malloc_hook = call_default_aligned_malloc;
asian_aligned_free_hook_fn aligned_free_hook = call_default_free;
asian_gpu_malloc_hook_fn gpu_malloc_hook = call_default_gpu_malloc;
asian_gpu_free_hook_fn gpu_free_hook = call_default_free;

}  // namespace

namespace common {

void* hooked_malloc(std::size_t size) { return malloc_hook(size, c_malloc); }
void* hooked_realloc(void* block, std::size_t size) { return realloc_hook(block, size, c_realloc); }
// Null is filtered before the hook, so a host's free hook is never called with null from here.
void hooked_free(void* block) {
  if (block != nullptr) free_hook(block, c_free);
}
void* hooked_calloc(std::size_t count, std::size_t size) { return calloc_hook(count, size, c_calloc); }

// Each getter returns the hook in force now; a caller that keeps the pointer misses a later
// change. The caller must also supply the next argument itself.
asian_malloc_hook_fn get_malloc_hook() { return malloc_hook; }
asian_realloc_hook_fn get_realloc_hook() { return realloc_hook; }
asian_free_hook_fn get_free_hook() { return free_hook; }
asian_aligned_malloc_hook_fn get_aligned_malloc_hook() { return aligned_malloc_hook; }
asian_aligned_free_hook_fn get_aligned_free_hook() { return aligned_free_hook; }
asian_gpu_malloc_hook_fn get_gpu_malloc_hook() { return gpu_malloc_hook; }
asian_gpu_free_hook_fn get_gpu_free_hook() { return gpu_free_hook; }

// Returns null on failure, including an alignment that is not a power of two, such as 24. The
// block comes from posix_memalign, so std::free can release it.
void* default_aligned_malloc(std::size_t size, std::size_t alignment) {
  void* block = nullptr;
  // posix_memalign rejects alignments that are not a multiple of the pointer size; a request for 4
  // becomes 8 on a 64-bit target.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  if (posix_memalign(&block, alignment, size == 0 ? 1 : size) != 0) return nullptr;
  return block;
}

}  // namespace common

// A null hook would make every later allocation jump to address 0: it
// restores the default routine instead.
extern "C" {

// Each setter changes one hook and leaves its partners alone. A host whose malloc returns blocks
// that the C free cannot take must also replace free and realloc, and do so before any block
// exists that the new routines would not recognise.
ASIAN_API void asian_redefine_malloc(asian_malloc_hook_fn hook) {
  malloc_hook = hook != nullptr ? hook : call_default_malloc;
}
ASIAN_API void asian_redefine_realloc(asian_realloc_hook_fn hook) {
  realloc_hook = hook != nullptr ? hook : call_default_realloc;
}
ASIAN_API void asian_redefine_free(asian_free_hook_fn hook) {
  free_hook = hook != nullptr ? hook : call_default_free;
}
ASIAN_API void asian_redefine_aligned_malloc(asian_aligned_malloc_hook_fn hook) {
  aligned_malloc_hook = hook != nullptr ? hook : call_default_aligned_malloc;
}
// Independent of the plain free hook: replacing one does not affect the other.
ASIAN_API void asian_redefine_aligned_free(asian_aligned_free_hook_fn hook) {
  aligned_free_hook = hook != nullptr ? hook : call_default_free;
}
ASIAN_API void asian_redefine_gpu_malloc(asian_gpu_malloc_hook_fn hook) {
  gpu_malloc_hook = hook != nullptr ? hook : call_default_gpu_malloc;
}
ASIAN_API void asian_redefine_gpu_free(asian_gpu_free_hook_fn hook) {
  gpu_free_hook = hook != nullptr ? hook : call_default_free;
}

}  // extern "C"
