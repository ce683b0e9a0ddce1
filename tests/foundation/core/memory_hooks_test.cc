// The memory hooks: what reaches them and what does not.
#include "foundation/core/memory_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "tests/support/allocation_counter.h"

namespace {

// Counting hooks for one test; the previous hooks come back after it.
class CountingHooks : public ::testing::Test {
 protected:
  // The tests compare exact counts, so allocations made while the fixture was being set up must
  // not be included.
  void SetUp() override { counter_.reset(); }
  testing_support::AllocationCounter counter_;
};

TEST_F(CountingHooks, OneCallPerAllocationAndMatchingFrees) {
  {
    // Two blocks reach the hook: the int and the buffer of 100 doubles. The unique_ptr and the
    // vector object themselves live on the stack.
    auto value = std::make_unique<int>(7);
    std::vector<double> values(100);
    EXPECT_EQ(counter_.mallocs(), 2);
    EXPECT_EQ(counter_.frees(), 0);
  }
  EXPECT_EQ(counter_.frees(), 2);
}

TEST_F(CountingHooks, HookedFreeOfNullDoesNotReachTheHook) {
  common::hooked_free(nullptr);
  EXPECT_EQ(counter_.frees(), 0);
}

TEST_F(CountingHooks, NullFromTheHookMakesNewThrowBadAlloc) {
  counter_.fail_next_malloc();
  // The refused call is the one for the string object itself, so its constructor does not run and
  // delete p is not reached.
  EXPECT_THROW({ auto* p = new std::string(100, 'x'); delete p; }, std::bad_alloc);
  void* again = common::hooked_malloc(1);  // the next call succeeds again
  EXPECT_NE(again, nullptr);
  common::hooked_free(again);
}

TEST_F(CountingHooks, OverAlignedNewGoesThroughTheHooksAndIsAligned) {
  // An alignment of 256 is above what plain operator new guarantees, so the language picks the
  // aligned forms of new and delete; mallocs() and frees() count those too.
  struct alignas(256) Wide { char bytes[256]; };
  auto* w = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 256, 0u);
  EXPECT_EQ(counter_.mallocs(), 1);
  delete w;
  EXPECT_EQ(counter_.frees(), 1);
}

// Always refuses: if ordinary new went through the GPU hook, the make_unique below would throw.
void* refusing_gpu_malloc(size_t, asian_default_gpu_malloc_fn) { return nullptr; }

TEST_F(CountingHooks, GpuHooksAreStoredOnly) {
  // Kept so that the last line can put it back; otherwise the refusing hook would stay in place
  // after this test.
  asian_gpu_malloc_hook_fn saved = common::get_gpu_malloc_hook();
  asian_redefine_gpu_malloc(refusing_gpu_malloc);
  auto value = std::make_unique<int>(1);
  EXPECT_EQ(counter_.mallocs(), 1);
  EXPECT_EQ(common::get_gpu_malloc_hook(), refusing_gpu_malloc);
  asian_redefine_gpu_malloc(saved);
}

// A null hook would send every allocation to address 0; it brings back the
// default routine, which reaches the C run time.
TEST(MemoryHooks, NullHooksRestoreTheDefaultRoutines) {
  // Read before the counter installs its own hooks. The comparisons at the end show that its
  // destructor brings these back even though the hooks were changed again in between.
  const asian_malloc_hook_fn malloc_before = common::get_malloc_hook();
  const asian_realloc_hook_fn realloc_before = common::get_realloc_hook();
  const asian_free_hook_fn free_before = common::get_free_hook();
  {
    testing_support::AllocationCounter counter;  // non-default hooks in place
    asian_redefine_malloc(nullptr);
    asian_redefine_realloc(nullptr);
    asian_redefine_free(nullptr);
    asian_redefine_aligned_malloc(nullptr);
    asian_redefine_aligned_free(nullptr);
    asian_redefine_gpu_malloc(nullptr);
    asian_redefine_gpu_free(nullptr);
    EXPECT_NE(common::get_malloc_hook(), nullptr);
    EXPECT_NE(common::get_aligned_malloc_hook(), nullptr);
    EXPECT_NE(common::get_aligned_free_hook(), nullptr);
    EXPECT_NE(common::get_gpu_malloc_hook(), nullptr);
    EXPECT_NE(common::get_gpu_free_hook(), nullptr);
    // Two allocations, the string object and its 200 characters, which is too long for the
    // in-object buffer.
    auto text = std::make_unique<std::string>(200, 'x');  // reaches C malloc, not the counter
    // The realloc takes over the block of 8 bytes, so only its result has to be freed.
    void* block = common::hooked_realloc(common::hooked_malloc(8), 64);
    ASSERT_NE(block, nullptr);
    common::hooked_free(block);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.frees(), 0);
  }
  EXPECT_EQ(common::get_malloc_hook(), malloc_before);
  EXPECT_EQ(common::get_realloc_hook(), realloc_before);
  EXPECT_EQ(common::get_free_hook(), free_before);
}

TEST(MemoryHooks, ZeroSizeNewGivesDistinctBlocks) {
  // Both blocks are alive at the same time; after a delete, the same address could rightly come
  // back. C malloc(0) may return null, but operator new may not.
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  ::operator delete(a);
  ::operator delete(b);
}

TEST(MemoryHooks, DefaultAlignedAllocatorHonoursAlignment) {
  // The size, 100, is deliberately no multiple of the alignment, 64.
  void* block = common::default_aligned_malloc(100, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
  // The default routine has to return a pointer that the C free accepts, so it cannot hand out an
  // address shifted inside a larger malloc block.
  std::free(block);
}

}  // namespace
