// Loading of the preprocessing library and the process-wide function table.
//
// The flag that says the table is complete is written last, with release
// ordering, under the mutex; the unlocked test at the start of load() reads
// it with acquire ordering, so a caller that sees it set also sees every
// entry. Two threads that both find it clear fill the table one after the
// other with the same values.
#include "adapters/prepro/prepro_library.h"

#include <cstring>
#include <utility>

#include "foundation/core/memory_hooks.h"

namespace ocr {

namespace internal {

PreproLibraryLoader::PreproLibraryLoader(std::string file_name, std::string directory)
    : file_name_(std::move(file_name)), directory_(std::move(directory)) {}

PreproLibraryLoader::~PreproLibraryLoader() {
  if (module_ != nullptr) platform::close_library(module_);
  module_ = nullptr;
}

const common::PreproFunctions* PreproLibraryLoader::load() {
  if (functions_set_.load(std::memory_order_acquire)) return &functions_;
  std::lock_guard<std::mutex> lock(mutex_);
  if (functions_set_.load(std::memory_order_relaxed)) return &functions_;
  if (module_ == nullptr) {
    module_ = platform::open_library(file_name_, directory_);
    if (module_ == nullptr) throw std::string("error, could not open library ") + file_name_;
    ++module_loads_;
  }
  resolve_entries();
  hand_over_hooks();
  functions_set_.store(true, std::memory_order_release);
  return &functions_;
}

bool PreproLibraryLoader::set(const common::PreproFunctions* table) {
  if (table == nullptr) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(static_cast<void*>(&functions_), table, sizeof(functions_));
  functions_set_.store(true, std::memory_order_release);
  return true;
}

int PreproLibraryLoader::module_loads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return module_loads_;
}

void PreproLibraryLoader::resolve_entries() {
  auto* slots = reinterpret_cast<unsigned char*>(&functions_);
  for (std::size_t k = 0; k < common::kPreproFunctionCount; ++k) {
    void* symbol = platform::find_symbol(module_, common::kPreproFunctionNames[k]);
    std::memcpy(slots + k * sizeof(void*), &symbol, sizeof(void*));
  }
}

void PreproLibraryLoader::hand_over_hooks() {
  const common::PreproFunctions& f = functions_;
  if (f.prepro_redefine_malloc == nullptr) return;
  f.prepro_redefine_malloc(common::get_malloc_hook());
  if (f.prepro_redefine_realloc != nullptr) f.prepro_redefine_realloc(common::get_realloc_hook());
  if (f.prepro_redefine_free != nullptr) f.prepro_redefine_free(common::get_free_hook());
  if (f.prepro_redefine_aligned_malloc != nullptr) {
    f.prepro_redefine_aligned_malloc(common::get_aligned_malloc_hook());
  }
  if (f.prepro_redefine_aligned_free != nullptr) f.prepro_redefine_aligned_free(common::get_aligned_free_hook());
}

PreproLibraryLoader& process_prepro_loader() {
  // Destroyed at process end, which releases the library.
  static PreproLibraryLoader loader("prepro.dll");
  return loader;
}

}  // namespace internal

const common::PreproFunctions* load_prepro_library() { return internal::process_prepro_loader().load(); }

bool set_prepro_functions(const common::PreproFunctions* table) {
  return internal::process_prepro_loader().set(table);
}

}  // namespace ocr
