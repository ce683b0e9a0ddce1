// The outside single-character engine library ("kvolnumx.dll", shipped as
// libkvolnumx.so): the process-wide record of its loading and the table of
// its six entry points.
//
// Conventions:
//   1. The slot holds at most one common::shared_library; it is read and
//      replaced only under the load lock. A failed load leaves a record
//      without handle, and the next load tries again with a fresh record.
//   2. Every ocr::Corvane_functions holds the record it was resolved from, so
//      the library stays mapped while any table (and so any dictionary or
//      engine made through one) is alive; closing only empties the slot.
//   3. A table is complete or refused: a missing entry point fails its
//      making with a std::string naming the function.
//   4. When both are taken, the table lock comes before the load lock.
#ifndef ADAPTERS_CORVANE_CORVANE_LIBRARY_H_
#define ADAPTERS_CORVANE_CORVANE_LIBRARY_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kvolnumx/kvolnumx.h"

namespace common {

struct shared_library {
  std::u16string path_;
  void* handle_ = nullptr;
  bool auto_close_ = true;

  shared_library() = default;
  shared_library(const shared_library&) = delete;
  shared_library& operator=(const shared_library&) = delete;
  // Frees a held handle when auto_close_ is set.
  ~shared_library();
};

// 1. A loaded record in the slot is returned whatever the directory.
// 2. With only_existing, the slot's content is returned as it is.
// 3. Otherwise a new record replaces the slot's and the library is opened
//    from the directory (UTF-16; empty: beside this library). A directory
//    that is not absolute is refused. Failures are std::string texts
//    "Could not open lib kvolnumx.dll" (+ ", reason: " + why).
std::shared_ptr<shared_library> get_corvane_library(const std::u16string& directory, bool only_existing);
std::shared_ptr<shared_library> load_corvane_libraries_impl(const std::u16string& directory, bool only_existing);

// Releases the slot's loaded record; with nothing loaded, nothing happens.
// The library is unmapped once no function table holds the record either.
void close_corvane_engine_library();
void close_corvane_scr_library();

}  // namespace common

namespace ocr {

struct Corvane_functions {
  using DicReadBaseWc = int32_t (*)(const uint16_t*, void**);
  using Init = int32_t (*)(void*, void**);
  using OneCharacterRecognition = int32_t (*)(void*, const KvolnumxImage*, const KvolnumxArea*, int32_t, uint16_t*,
                                              uint16_t*, int32_t);
  using Recognition = int32_t (*)(void*, const KvolnumxImage*, const KvolnumxArea*, uint32_t*, uint64_t, uint64_t*,
                                  uint16_t, uint16_t, void*);
  using Term = int32_t (*)(void**);
  using DicTermBase = int32_t (*)(void**);

  DicReadBaseWc Olvu_ore_dic_read_base_wc = nullptr;
  Init Olvu_ore_init = nullptr;
  OneCharacterRecognition Olvu_ore_one_character_recognition = nullptr;
  Recognition Olvu_ore_recognition = nullptr;
  Term Olvu_ore_term = nullptr;
  DicTermBase Olvu_ore_dic_term_base = nullptr;
  // The library the entries point into (empty for a table a host or a test
  // filled by hand).
  std::shared_ptr<common::shared_library> library;
};

// A full table from the slot's library, loading it through the system's
// search (beside this library) when none is loaded yet.
std::shared_ptr<Corvane_functions> make_corvane_functions();

// The table lock shared by the single-character recognizer's managers.
std::mutex& corvane_table_mutex();

}  // namespace ocr

#endif  // ADAPTERS_CORVANE_CORVANE_LIBRARY_H_
