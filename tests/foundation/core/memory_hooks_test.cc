// The memory hooks: what reaches them and what does not.
#include "foundation/core/memory_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

int malloc_calls = 0;
int free_calls = 0;
bool fail_next = false;

void* counting_malloc(size_t size, asian_default_malloc_fn next) {
  ++malloc_calls;
  if (fail_next) {
    fail_next = false;
    return nullptr;
  }
  return next(size);
}
void counting_free(void* block, asian_default_free_fn next) {
  ++free_calls;
  next(block);
}

// Installs the counting hooks for one test and restores the previous ones.
class CountingHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_malloc_ = common::get_malloc_hook();
    saved_free_ = common::get_free_hook();
    asian_redefine_malloc(counting_malloc);
    asian_redefine_free(counting_free);
    malloc_calls = free_calls = 0;
  }
  void TearDown() override {
    asian_redefine_malloc(saved_malloc_);
    asian_redefine_free(saved_free_);
  }
  asian_malloc_hook_fn saved_malloc_ = nullptr;
  asian_free_hook_fn saved_free_ = nullptr;
};

TEST_F(CountingHooks, OneCallPerAllocationAndMatchingFrees) {
  {
    auto value = std::make_unique<int>(7);
    std::vector<double> values(100);
    EXPECT_EQ(malloc_calls, 2);
    EXPECT_EQ(free_calls, 0);
  }
  EXPECT_EQ(free_calls, 2);
}

TEST_F(CountingHooks, HookedFreeOfNullDoesNotReachTheHook) {
  common::hooked_free(nullptr);
  EXPECT_EQ(free_calls, 0);
}

TEST_F(CountingHooks, NullFromTheHookMakesNewThrowBadAlloc) {
  fail_next = true;
  EXPECT_THROW({ auto* p = new std::string(100, 'x'); delete p; }, std::bad_alloc);
  void* again = common::hooked_malloc(1);  // the next call succeeds again
  EXPECT_NE(again, nullptr);
  common::hooked_free(again);
}

TEST_F(CountingHooks, OverAlignedNewGoesThroughTheHooksAndIsAligned) {
  struct alignas(256) Wide { char bytes[256]; };
  auto* w = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 256, 0u);
  EXPECT_EQ(malloc_calls, 1);
  delete w;
  EXPECT_EQ(free_calls, 1);
}

TEST_F(CountingHooks, GpuHooksAreStoredOnly) {
  asian_gpu_malloc_hook_fn saved = common::get_gpu_malloc_hook();
  asian_redefine_gpu_malloc(nullptr);
  auto value = std::make_unique<int>(1);
  EXPECT_EQ(malloc_calls, 1);
  EXPECT_EQ(common::get_gpu_malloc_hook(), nullptr);
  asian_redefine_gpu_malloc(saved);
}

TEST(MemoryHooks, ZeroSizeNewGivesDistinctBlocks) {
  void* a = ::operator new(0);
  void* b = ::operator new(0);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  ::operator delete(a);
  ::operator delete(b);
}

TEST(MemoryHooks, DefaultAlignedAllocatorHonoursAlignment) {
  void* block = common::default_aligned_malloc(100, 64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
  std::free(block);
}

}  // namespace
