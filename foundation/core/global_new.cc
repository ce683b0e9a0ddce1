// Global operator new and delete of the library, defined over the memory
// hooks. Inside libasian_ocr.so these definitions are local (see
// cmake/exports.map), so a host's own allocations never reach the hooks.
//
// Over-aligned forms keep the block returned by hooked_malloc just before the
// aligned address, so that every form releases through hooked_free.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "foundation/core/memory_hooks.h"

namespace {

// Shared base of the unaligned forms: failure comes back as null, which the nothrow operators
// return as it is and allocate() turns into an exception.
void* allocate_or_null(std::size_t size) {
  // A zero-byte request asks for one byte, since malloc(0) may legally return null and that would
  // be taken for a failure.
  return common::hooked_malloc(size == 0 ? 1 : size);
}

void* allocate(std::size_t size) {
  void* block = allocate_or_null(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

// The request is enlarged by the alignment plus one pointer, which leaves room to shift the
// address up and to store the raw address below it. The alignment must be a power of two, because
// the rounding is done with a mask.
void* allocate_aligned_or_null(std::size_t size, std::size_t alignment) {
  // With at least pointer alignment, the slot just below the aligned address is itself aligned for
  // a pointer.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  // Without this test a huge size would wrap the sum below and yield a block far smaller than
  // asked for.
  if (size > SIZE_MAX - alignment - sizeof(void*)) return nullptr;
  void* raw = common::hooked_malloc(size + alignment + sizeof(void*));
  if (raw == nullptr) return nullptr;
  std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  // Rounds up from one pointer past raw, so the slot always lies inside the block. With 8-byte
  // pointers, raw 0x1010 and alignment 64, start is 0x1018, aligned is 0x1040 and raw is kept at
  // 0x1038.
  std::uintptr_t aligned = (start + alignment - 1) & ~(static_cast<std::uintptr_t>(alignment) - 1);
  reinterpret_cast<void**>(aligned)[-1] = raw;
  return reinterpret_cast<void*>(aligned);
}

void* allocate_aligned(std::size_t size, std::size_t alignment) {
  void* block = allocate_aligned_or_null(size, alignment);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void release_aligned(void* block) {
  // Null has to be caught here, as the slot below it is read before hooked_free could test the
  // pointer.
  if (block != nullptr) common::hooked_free(static_cast<void**>(block)[-1]);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate_or_null(size); }
void operator delete(void* block) noexcept { common::hooked_free(block); }
void operator delete[](void* block) noexcept { common::hooked_free(block); }
void operator delete(void* block, std::size_t) noexcept { common::hooked_free(block); }
void operator delete[](void* block, std::size_t) noexcept { common::hooked_free(block); }
// A nothrow new expression calls this form when the constructor throws after the memory was
// obtained.
void operator delete(void* block, const std::nothrow_t&) noexcept { common::hooked_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { common::hooked_free(block); }

void* operator new(std::size_t size, std::align_val_t al) {
  return allocate_aligned(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return allocate_aligned(size, static_cast<std::size_t>(al));
}
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return allocate_aligned_or_null(size, static_cast<std::size_t>(al));
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return allocate_aligned_or_null(size, static_cast<std::size_t>(al));
}
// The alignment argument isn't needed, since the stored raw address is enough. These forms must
// not share the plain release: the aligned address is not the one hooked_malloc returned.
void operator delete(void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release_aligned(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release_aligned(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release_aligned(block); }
