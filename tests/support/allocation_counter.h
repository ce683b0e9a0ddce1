// Counting what reaches the library's memory hooks, for tests.
//
// An AllocationCounter installs counting malloc, realloc and free hooks for
// its lifetime (one at a time) and restores the previous hooks when it goes.
// fail_next_malloc() makes the next malloc answer null.
#ifndef TESTS_SUPPORT_ALLOCATION_COUNTER_H_
#define TESTS_SUPPORT_ALLOCATION_COUNTER_H_

#include "foundation/core/memory_hooks.h"

namespace testing_support {

class AllocationCounter {
 public:
  AllocationCounter()
      : saved_malloc_(common::get_malloc_hook()),
        saved_realloc_(common::get_realloc_hook()),
        saved_free_(common::get_free_hook()) {
    counts() = Counts{};
    asian_redefine_malloc(counting_malloc);
    asian_redefine_realloc(counting_realloc);
    asian_redefine_free(counting_free);
  }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  ~AllocationCounter() {
    asian_redefine_malloc(saved_malloc_);
    asian_redefine_realloc(saved_realloc_);
    asian_redefine_free(saved_free_);
  }

  int mallocs() const { return counts().mallocs; }
  int reallocs() const { return counts().reallocs; }
  int frees() const { return counts().frees; }
  // mallocs and reallocs.
  int allocations() const { return counts().mallocs + counts().reallocs; }
  void reset() { counts() = Counts{}; }
  void fail_next_malloc() { counts().fail_next = true; }

 private:
  struct Counts {
    int mallocs = 0;
    int reallocs = 0;
    int frees = 0;
    bool fail_next = false;
  };
  static Counts& counts() {
    static Counts c;
    return c;
  }
  static void* counting_malloc(size_t size, asian_default_malloc_fn next) {
    ++counts().mallocs;
    if (counts().fail_next) {
      counts().fail_next = false;
      return nullptr;
    }
    return next(size);
  }
  static void* counting_realloc(void* block, size_t size, asian_default_realloc_fn next) {
    ++counts().reallocs;
    return next(block, size);
  }
  static void counting_free(void* block, asian_default_free_fn next) {
    ++counts().frees;
    next(block);
  }

  asian_malloc_hook_fn saved_malloc_;
  asian_realloc_hook_fn saved_realloc_;
  asian_free_hook_fn saved_free_;
};

// The allocations made through the hooks while fn runs.
template <class Fn>
int allocations_of(Fn&& fn) {
  AllocationCounter counter;
  fn();
  return counter.allocations();
}

}  // namespace testing_support

#endif  // TESTS_SUPPORT_ALLOCATION_COUNTER_H_
