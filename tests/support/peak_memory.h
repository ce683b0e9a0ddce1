// Counts the bytes that pass through the library's memory hooks, for tests
// that bound what a hostile file can make a reader commit.
#ifndef TESTS_SUPPORT_PEAK_MEMORY_H_
#define TESTS_SUPPORT_PEAK_MEMORY_H_

#include <malloc.h>

#include <algorithm>
#include <cstdint>

#include "foundation/core/memory_hooks.h"

namespace test_support {

// The most bytes live at once through the memory hooks while it exists,
// counted from zero at its start (blocks freed that were made before count
// negative, so the figure errs low by at most what those held).
class PeakMemory {
 public:
  PeakMemory()
      : saved_malloc_(common::get_malloc_hook()),
        saved_realloc_(common::get_realloc_hook()),
        saved_free_(common::get_free_hook()) {
    live() = 0;
    peak() = 0;
    asian_redefine_malloc(on_malloc);
    asian_redefine_realloc(on_realloc);
    asian_redefine_free(on_free);
  }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;
  ~PeakMemory() {
    asian_redefine_malloc(saved_malloc_);
    asian_redefine_realloc(saved_realloc_);
    asian_redefine_free(saved_free_);
  }
  int64_t peak_bytes() const { return peak(); }

 private:
  static int64_t& live() {
    static int64_t bytes = 0;
    return bytes;
  }
  static int64_t& peak() {
    static int64_t bytes = 0;
    return bytes;
  }
  static void add(void* block) {
    if (block == nullptr) return;
    live() += static_cast<int64_t>(malloc_usable_size(block));
    peak() = std::max(peak(), live());
  }
  static void remove(void* block) {
    if (block != nullptr) live() -= static_cast<int64_t>(malloc_usable_size(block));
  }
  static void* on_malloc(size_t size, asian_default_malloc_fn next) {
    void* block = next(size);
    add(block);
    return block;
  }
  static void* on_realloc(void* block, size_t size, asian_default_realloc_fn next) {
    const int64_t before = block == nullptr ? 0 : static_cast<int64_t>(malloc_usable_size(block));
    void* moved = next(block, size);
    if (moved != nullptr || size == 0) {
      live() -= before;
      add(moved);
    }
    return moved;
  }
  static void on_free(void* block, asian_default_free_fn next) {
    remove(block);
    next(block);
  }

  asian_malloc_hook_fn saved_malloc_;
  asian_realloc_hook_fn saved_realloc_;
  asian_free_hook_fn saved_free_;
};

}  // namespace test_support

#endif  // TESTS_SUPPORT_PEAK_MEMORY_H_
