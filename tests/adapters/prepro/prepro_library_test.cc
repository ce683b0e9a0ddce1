// The preprocessing library's loader: what it resolves, the hooks it hands
// over, failures that are not cached, tables handed over by the host, and
// loading from several threads at once.
#include "adapters/prepro/prepro_library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "asian_ocr.h"
#include "foundation/core/memory_hooks.h"

namespace {

using common::PreproFunctions;
using ocr::internal::PreproLibraryLoader;

// Treats the table as one run of pointer-sized slots and copies slot k out byte by byte, so
// entries with different signatures can all be compared as plain addresses. With 8-byte pointers,
// k = 5 reads bytes 40 to 47. There is no range check: k must stay below kPreproFunctionCount.
void* entry(const PreproFunctions* table, std::size_t k) {
  void* value = nullptr;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(table) + k * sizeof(void*), sizeof(void*));
  return value;
}

int ignore_rows(void*, int, unsigned char*) { return 0; }
// Only the address of this function and of the next one matters: the tests compare them with table
// entries and never call them.
void* host_bi_setup(prepro_row_callback_fn) { return nullptr; }
int host_lrm_exit(void*) { return 0; }

// The counters run on for the whole process and are never reset, so a test has to compare
// differences, not totals.
std::atomic<int> first_hook_calls{0};
std::atomic<int> second_hook_calls{0};

// Forwards to the next allocator after counting, so the library still gets real memory while the
// hook is installed.
void* first_malloc_hook(size_t size, asian_default_malloc_fn next) {
  ++first_hook_calls;
  return next(size);
}
void* second_malloc_hook(size_t size, asian_default_malloc_fn next) {
  ++second_hook_calls;
  return next(size);
}

// Restores the host's malloc hook when a test ends.
class MallocHookGuard {
 public:
  // Must be constructed before the test installs its own hook, otherwise the destructor would
  // restore the test's hook instead of the host's.
  MallocHookGuard() : saved_(common::get_malloc_hook()) {}
  ~MallocHookGuard() { asian_redefine_malloc(saved_); }

 private:
  asian_malloc_hook_fn saved_;
};

TEST(PreproLoader, ResolvesEveryExportedEntryByName) {
  PreproLibraryLoader loader("prepro.dll");
  const PreproFunctions* table = loader.load();
  ASSERT_NE(table, nullptr);
  for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
    // Our library exports neither the resampling functions nor the setters
    // of the graphics-device hooks, which nothing calls.
    const bool absent = (k >= 21 && k <= 26) || k == 5 || k == 6;
    // Checks both directions: k = 21 must be null and k = 27 must not be, so an entry that starts
    // or stops being exported fails here under its own name.
    EXPECT_EQ(entry(table, k) == nullptr, absent) << common::kPreproFunctionNames[k];
  }
  EXPECT_EQ(loader.load(), table);
  EXPECT_EQ(loader.module_loads(), 1);
}

TEST(PreproLoader, HandsOverTheHooksCurrentAtLoadTimeOnly) {
  MallocHookGuard guard;
  asian_redefine_malloc(first_malloc_hook);
  PreproLibraryLoader loader("prepro.dll");
  const PreproFunctions* table = loader.load();

  // The host installs another hook afterwards: the library keeps the first,
  // and loading again hands nothing over.
  asian_redefine_malloc(second_malloc_hook);
  EXPECT_EQ(loader.load(), table);
  // The counts are taken after the second load, so only allocations made by bi_setup fall into the
  // differences. How many it makes is left open, hence "at least 1" for the first hook, but
  // exactly 0 for the second.
  const int first_before = first_hook_calls, second_before = second_hook_calls;
  void* handle = table->bi_setup(ignore_rows);
  ASSERT_NE(handle, nullptr);
  EXPECT_GE(first_hook_calls - first_before, 1);
  EXPECT_EQ(second_hook_calls - second_before, 0);
  EXPECT_EQ(table->bi_upset(handle), 0);
  EXPECT_EQ(loader.module_loads(), 1);
}

TEST(PreproLoader, LibraryWithoutMallocSetterGetsNoHooks) {
  PreproLibraryLoader loader("prepro_nohooks.dll");
  const PreproFunctions* table = loader.load();
  ASSERT_NE(table->bi_setup, nullptr);
  EXPECT_EQ(table->prepro_redefine_malloc, nullptr);
  EXPECT_NE(table->prepro_redefine_realloc, nullptr);
  // An entry the library does not export stays null and does not make the load fail.
  EXPECT_EQ(table->skbitmap_mem, nullptr);

  // The call count is a static inside the library, so the loader's calls show up in it as long as
  // this handle and the loader's refer to the same loaded copy.
  platform::LibraryHandle library = platform::open_library("prepro_nohooks.dll");
  ASSERT_NE(library, nullptr);
  auto setter_calls = reinterpret_cast<int (*)()>(platform::find_symbol(library, "nohooks_setter_calls"));
  ASSERT_NE(setter_calls, nullptr);
  EXPECT_EQ(setter_calls(), 0);
  platform::close_library(library);

  void* handle = table->bi_setup(ignore_rows);
  EXPECT_EQ(table->bi_upset(handle), 0);
}

TEST(PreproLoader, MissingLibraryFailsEveryTimeAndMarksNothing) {
  PreproLibraryLoader loader("no_such_prepro.dll");
  // The second attempt must throw the same text again, which shows that the first failure was not
  // remembered as a finished load.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      loader.load();
      FAIL() << "a missing library was loaded";
    } catch (const std::string& message) {
      EXPECT_EQ(message, "error, could not open library no_such_prepro.dll");
    }
  }
  EXPECT_EQ(loader.module_loads(), 0);

  // A table handed over afterwards is used without any library.
  PreproFunctions host;
  host.bi_setup = host_bi_setup;
  EXPECT_TRUE(loader.set(&host));
  EXPECT_EQ(loader.load()->bi_setup, host.bi_setup);
}

TEST(PreproLoader, HostTableIsTakenUnchangedAndNothingIsLoaded) {
  PreproLibraryLoader loader("prepro.dll");
  PreproFunctions host;
  unsigned char* slots = reinterpret_cast<unsigned char*>(&host);
  // Each slot gets the address of a different int, so two swapped entries or a dropped one would
  // change the byte comparison below. The addresses are never called.
  std::vector<int> targets(common::kPreproFunctionCount);
  for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
    void* value = &targets[k];
    std::memcpy(slots + k * sizeof(void*), &value, sizeof(void*));
  }
  // A null table is refused and leaves the loader open for the real one on the next line.
  EXPECT_FALSE(loader.set(nullptr));
  ASSERT_TRUE(loader.set(&host));
  const PreproFunctions* table = loader.load();
  EXPECT_EQ(std::memcmp(table, &host, sizeof(host)), 0);
  EXPECT_EQ(loader.module_loads(), 0);

  // A later hand-over replaces the entries at the same address.
  PreproFunctions other;
  ASSERT_TRUE(loader.set(&other));
  // The address stays the same, so a caller that kept the pointer from an earlier load sees the
  // new entries without asking again.
  EXPECT_EQ(loader.load(), table);
  EXPECT_EQ(table->bi_setup, nullptr);
  EXPECT_EQ(loader.module_loads(), 0);
}

TEST(PreproLoader, ThreadsLoadingAtOnceShareOneLoad) {
  PreproLibraryLoader loader("prepro.dll");
  std::vector<const PreproFunctions*> seen(8, nullptr);
  std::vector<std::thread> threads;
  // The vector has its full size before any thread starts and each thread writes only its own
  // element, so no lock is needed. The index is captured by value because the loop goes on
  // changing it.
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&loader, &seen, i] { seen[i] = loader.load(); });
  }
  // All threads must be joined before the results are read.
  for (std::thread& t : threads) t.join();
  for (const PreproFunctions* table : seen) {
    ASSERT_EQ(table, seen[0]);
    EXPECT_NE(table->bi_gradl_do, nullptr);
  }
  EXPECT_EQ(loader.module_loads(), 1);
}

TEST(PreproLoader, ProcessTableFollowsTheHostsHandOver) {
  const PreproFunctions* loaded = ocr::load_prepro_library();
  ASSERT_NE(loaded->bi_setup, nullptr);
  // Copied by value, because loaded points at the live table that the hand-over below overwrites.
  const PreproFunctions original = *loaded;

  PreproFunctions host;
  host.lrm_exit = host_lrm_exit;
  EXPECT_TRUE(ocr::set_prepro_functions(&host));
  EXPECT_EQ(ocr::load_prepro_library(), loaded);
  EXPECT_EQ(loaded->lrm_exit, host.lrm_exit);
  EXPECT_EQ(loaded->bi_setup, nullptr);
  EXPECT_EQ(ocr::internal::process_prepro_loader().module_loads(), 1);

  // Puts the library's entries back: the process loader is shared with the other tests in this
  // program, which expect a working bi_setup.
  EXPECT_TRUE(ocr::set_prepro_functions(&original));
}

TEST(PreproLoader, HostTableThroughTheExportReplacesTheProcessTable) {
  const PreproFunctions* loaded = ocr::load_prepro_library();
  const PreproFunctions original = *loaded;

  PreproFunctions host;
  host.bi_setup = host_bi_setup;
  EXPECT_EQ(asian_set_prepro(&host), 0);
  EXPECT_EQ(ocr::load_prepro_library(), loaded);
  EXPECT_EQ(std::memcmp(loaded, &host, sizeof(host)), 0);
  // A null table is no table: the one in place stays.
  EXPECT_EQ(asian_set_prepro(nullptr), 0);
  EXPECT_EQ(loaded->bi_setup, host.bi_setup);
  EXPECT_EQ(ocr::internal::process_prepro_loader().module_loads(), 1);

  EXPECT_EQ(asian_set_prepro(&original), 0);
}

}  // namespace
