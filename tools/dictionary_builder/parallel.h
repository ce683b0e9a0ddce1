// The builder's work queue: items shared out over threads as they come
// free, each thread with state of its own (a sample maker, an extractor).
#ifndef TOOLS_DICTIONARY_BUILDER_PARALLEL_H_
#define TOOLS_DICTIONARY_BUILDER_PARALLEL_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dictionary_builder {

// Runs work(i, state) for every i in [0, n) on nb_threads threads (at least
// one), each thread with the state make_state() makes for it (a pointer or
// anything else that dereferences). A std::string or C string thrown stops
// the other threads at their next item and is thrown again as a std::string.
template <typename MakeState, typename Work>
void for_each_parallel(size_t n, int32_t nb_threads, MakeState make_state, Work work) {
  std::atomic<size_t> next{0};
  std::mutex failure_lock;
  std::string failure;
  const auto fail = [&](std::string what) {
    std::lock_guard<std::mutex> hold(failure_lock);
    if (failure.empty()) failure = std::move(what);
    next = n;
  };
  auto run = [&] {
    try {
      auto state = make_state();
      for (size_t i = next++; i < n; i = next++) work(i, *state);
    } catch (const std::string& e) {
      fail(e);
    } catch (const char* e) {
      fail(e);
    }
  };
  std::vector<std::thread> threads;
  for (int32_t t = 1; t < std::max(1, nb_threads); ++t) threads.emplace_back(run);
  run();
  for (std::thread& t : threads) t.join();
  if (!failure.empty()) throw failure;
}

// The same without per-thread state: work(i).
template <typename Work>
void for_each_parallel(size_t n, int32_t nb_threads, Work work) {
  struct None {};
  for_each_parallel(n, nb_threads, [] { return std::make_unique<None>(); }, [&](size_t i, None&) { work(i); });
}

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_PARALLEL_H_
