// Allocation inside the preprocessing library: every block comes from the
// hooks last handed to the prepro_redefine_* setters, and containers use
// them through HookAllocator. A failed allocation throws std::bad_alloc,
// which each exported function turns into PREPRO_ERROR_MEMORY.
#ifndef PLATFORM_PREPRO_MEMORY_H_
#define PLATFORM_PREPRO_MEMORY_H_

#include <cstddef>
#include <new>
#include <vector>

namespace prepro {

// Null when the hook returns null.
void* allocate(std::size_t size);
// Does nothing for null.
void release(void* block);

template <class T>
class HookAllocator {
 public:
  using value_type = T;
  HookAllocator() = default;
  template <class U>
  HookAllocator(const HookAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* block = prepro::allocate(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t) { prepro::release(block); }

  template <class U>
  bool operator==(const HookAllocator<U>&) const { return true; }
};

template <class T>
using Vector = std::vector<T, HookAllocator<T>>;

// An object of T in a hooked block; null when out of memory.
template <class T>
T* create() {
  void* block = allocate(sizeof(T));
  return block == nullptr ? nullptr : new (block) T();
}

template <class T>
void destroy(T* object) {
  if (object == nullptr) return;
  object->~T();
  release(object);
}

}  // namespace prepro

#endif  // PLATFORM_PREPRO_MEMORY_H_
