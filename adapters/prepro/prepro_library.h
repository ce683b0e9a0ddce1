// The process-wide table of the preprocessing library's functions: loaded
// once from "prepro.dll" (libprepro.so beside this module), or handed over by
// the host. The memory hooks current at load time are handed to the library
// when it exports "prepro_redefine_malloc"; a table handed over by the host is
// taken unchanged. The table's address never changes, so callers keep it.
#ifndef ADAPTERS_PREPRO_PREPRO_LIBRARY_H_
#define ADAPTERS_PREPRO_PREPRO_LIBRARY_H_

#include <atomic>
#include <mutex>
#include <string>

#include "foundation/preprocessing/prepro_functions.h"
#include "platform/dynamic_library.h"

namespace ocr {

// The process-wide table, loading "prepro.dll" on the first call unless a
// table was handed over. A library that cannot be opened throws the
// std::string "error, could not open library prepro.dll"; nothing is then
// marked loaded and the next call tries again. Entries the library lacks stay
// null.
const common::PreproFunctions* load_prepro_library();

// Replaces the process-wide table by the host's 30 entries and marks it set,
// so that the library is never loaded afterwards. A null table changes
// nothing and answers false.
bool set_prepro_functions(const common::PreproFunctions* table);

namespace internal {

// One table with its library. The process-wide one names "prepro.dll"; tests
// build their own over other libraries.
class PreproLibraryLoader {
 public:
  // directory empty: beside this module.
  explicit PreproLibraryLoader(std::string file_name, std::string directory = "");
  ~PreproLibraryLoader();
  PreproLibraryLoader(const PreproLibraryLoader&) = delete;
  PreproLibraryLoader& operator=(const PreproLibraryLoader&) = delete;

  const common::PreproFunctions* load();
  bool set(const common::PreproFunctions* table);

  // How many times the library was opened (0 or 1).
  int module_loads() const;

 private:
  void resolve_entries();
  void hand_over_hooks();

  std::atomic<bool> functions_set_{false};
  common::PreproFunctions functions_;
  mutable std::mutex mutex_;
  std::string file_name_;
  std::string directory_;
  platform::LibraryHandle module_ = nullptr;
  int module_loads_ = 0;
};

PreproLibraryLoader& process_prepro_loader();

}  // namespace internal

}  // namespace ocr

#endif  // ADAPTERS_PREPRO_PREPRO_LIBRARY_H_
