// Loading and release of the outside single-character engine library, and
// the resolution of its function table.
#include "adapters/corvane/corvane_library.h"

#include <filesystem>

#include "foundation/text/utf8.h"
#include "platform/dynamic_library.h"

namespace common {

namespace {

// Opens the engine library once for the process, keeps it in a single slot and builds function
// tables from it. make_corvane_functions asks get_corvane_library for the record, resolves the
// entry points and stores the record in the table, which keeps the library mapped after the slot
// is emptied. Loading and closing take the same mutex before they touch the slot.
constexpr const char* kLibraryName = "kvolnumx.dll";

std::mutex& load_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<shared_library>& library_slot() {
  static std::shared_ptr<shared_library> slot;
  return slot;
}

std::string open_failure() { return std::string("Could not open lib ") + kLibraryName; }

void release_slot() {
  std::lock_guard<std::mutex> lock(load_mutex());
  std::shared_ptr<shared_library>& slot = library_slot();
  // A record whose load failed stays in place. If the slot holds the last reference, the library
  // is closed here, still under the lock.
  if (slot && slot->handle_ != nullptr) slot.reset();
}

}  // namespace

shared_library::~shared_library() {
  if (auto_close_ && handle_ != nullptr) platform::close_library(handle_);
  handle_ = nullptr;
}

std::shared_ptr<shared_library> get_corvane_library(const std::u16string& directory, bool only_existing) {
  std::lock_guard<std::mutex> lock(load_mutex());
  std::shared_ptr<shared_library>& slot = library_slot();
  if (slot && slot->handle_ != nullptr) return slot;
  // This can be an empty pointer, or a record with a null handle after a failed load, so a caller
  // has to test for both.
  if (only_existing) return slot;
  try {
    std::string dir_utf8;
    if (!directory.empty()) {
      const std::filesystem::path dir(directory);
      if (!dir.is_absolute()) {
        throw open_failure() + ", reason: the directory given is not absolute";
      }
      dir_utf8 = encode_utf8(directory);
    }
    auto record = std::make_shared<shared_library>();
    record->path_ = directory.empty() ? std::u16string(u"kvolnumx.dll")
                                      : (std::filesystem::path(directory) / "kvolnumx.dll").u16string();
    slot = record;
    record->handle_ = platform::open_library(kLibraryName, dir_utf8);
    // The loader's own text names the directory; the failure names the file only.
    if (record->handle_ == nullptr) throw open_failure();
    return slot;
  } catch (const char* text) {
    // Only const char* failures are reworded here; the std::string texts thrown above pass through
    // unchanged. A null text gives an empty reason.
    throw open_failure() + ", reason: " + (text != nullptr ? text : "");
  }
}

std::shared_ptr<shared_library> load_corvane_libraries_impl(const std::u16string& directory, bool only_existing) {
  return get_corvane_library(directory, only_existing);
}

// Both names empty the same slot, so closing it for one user closes it for the other as well.
void close_corvane_engine_library() { release_slot(); }
void close_corvane_scr_library() { release_slot(); }

}  // namespace common

namespace ocr {

namespace {

template <class F>
void resolve(const common::shared_library& library, const char* name, F& entry) {
  void* symbol = platform::find_symbol(library.handle_, name);
  if (symbol == nullptr) {
    throw std::string("error, the library kvolnumx.dll has no entry point ") + name;
  }
  // F is deduced from the table's field, so the cast takes the signature declared there; nothing
  // checks it against the library.
  entry = reinterpret_cast<F>(symbol);
}

}  // namespace

std::shared_ptr<Corvane_functions> make_corvane_functions() {
  std::shared_ptr<common::shared_library> library = common::get_corvane_library(std::u16string(), false);
  auto table = std::make_shared<Corvane_functions>();
  resolve(*library, "Olvu_ore_dic_read_base_wc", table->Olvu_ore_dic_read_base_wc);
  resolve(*library, "Olvu_ore_init", table->Olvu_ore_init);
  resolve(*library, "Olvu_ore_one_character_recognition", table->Olvu_ore_one_character_recognition);
  resolve(*library, "Olvu_ore_recognition", table->Olvu_ore_recognition);
  resolve(*library, "Olvu_ore_term", table->Olvu_ore_term);
  resolve(*library, "Olvu_ore_dic_term_base", table->Olvu_ore_dic_term_base);
  // Moved last, because the calls above still read through library.
  table->library = std::move(library);
  return table;
}

std::mutex& corvane_table_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace ocr
