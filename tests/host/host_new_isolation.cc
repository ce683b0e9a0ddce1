// A host program's own operator new must not be routed through the library's
// memory hooks, even after the host installed a hook.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "asian_ocr.h"

static int hook_calls = 0;

static void* counting_malloc(size_t size, asian_default_malloc_fn next) {
  ++hook_calls;
  return next(size);
}

int main() {
  asian_redefine_malloc(counting_malloc);
  {
    auto value = std::make_unique<int>(3);
    std::vector<std::string> texts(10, std::string(100, 'x'));
    int* raw = new int[1000];
    delete[] raw;
  }
  if (hook_calls != 0) {
    std::fprintf(stderr, "host allocations reached the library's hook %d times\n", hook_calls);
    return 1;
  }
  std::printf("host allocations stay with the host\n");
  return 0;
}
