// common::KOVRessources: one use of the general OCR engine library, its
// 88-entry function table and the handles of the data loaded for it.
//
// Two forms: the host form, built by the exported asian_set_kov_ressources
// from the host's table and its two engine handles (nothing loaded here),
// and the loaded form that load_kov_ressources (kov_loader.h) builds after
// loading the library and its data files. The record owns the data handles
// whose flags are set and releases them, through its own table, when its last
// sharer lets it go.
//
// Process-wide state shared by all records, each guarded by its own mutex:
// the lexicon library handle ("vesklex") with the free routine of the table
// that loaded it, and the count of live records; the last record to go
// releases the lexicon library.
#ifndef ADAPTERS_KOV_KOV_RESSOURCES_H_
#define ADAPTERS_KOV_KOV_RESSOURCES_H_

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

#include "adapters/kov/kov_functions.h"

namespace common {

// The data handles of a loaded-form record; a handle not loaded is null with
// its flag false.
struct KOVLoadedHandles {
  void* ocr = nullptr;
  bool owns_ocr = false;
  void* vesklex = nullptr;
  void* eng_lex = nullptr;
  bool owns_eng_lex = false;
  void* nop_lex = nullptr;
  bool owns_nop_lex = false;
  void* asian_library = nullptr;
  void* asian_ocr = nullptr;
  bool owns_asian = false;
  void* mervo_library = nullptr;
  void* mervo_engine = nullptr;
  bool owns_mervo = false;
};

class KOVRessources : public KOVFunctionTable {
 public:
  // Index of kovD_create_kov_clone in the table.
  static constexpr std::size_t kCreateKovClone = kov::kovD_create_kov_clone;

  // Host form: copies kFunctionCount entries of the host's table (null for
  // an empty table) and the host's engine handles for English decision and
  // for the other engines.
  KOVRessources(const Function* table, void* host_engine_english, void* host_engine_other);
  // Loaded form. Throws a text when handles.vesklex differs from the lexicon
  // library handle already in use; the record is then not counted.
  KOVRessources(const KOVLoadedHandles& handles, const Function* table);
  KOVRessources(const KOVRessources&) = delete;
  KOVRessources& operator=(const KOVRessources&) = delete;
  ~KOVRessources();

  void* host_engine_english() const { return host_engine_english_; }
  void* host_engine_other() const { return host_engine_other_; }
  // The old names of the two host handles.
  void* host_value_1() const { return host_engine_english_; }
  void* host_value_2() const { return host_engine_other_; }
  const KOVLoadedHandles& handles() const { return handles_; }
  bool is_loaded() const { return handles_.ocr != nullptr; }

  // The process-wide lexicon library handle, null when none is loaded.
  static void* vesklex_handle();
  // The number of live records.
  static int live_count();

 private:
  void* host_engine_english_ = nullptr;
  void* host_engine_other_ = nullptr;
  KOVLoadedHandles handles_;
};

namespace internal {

// Loader side of the process-wide lexicon state (kov_loader.cc).
// Loads the lexicon library through load when none is loaded (remembering
// free_routine as its release), takes one count for the caller and answers
// the handle (null when it could not be loaded).
void* acquire_vesklex(kov::EntryType<kov::kovD_load_vesklex>::type load,
                      kov::EntryType<kov::kovD_free_vesklex>::type free_routine);
// Gives back a count taken by acquire_vesklex; the last count releases the
// lexicon library.
void release_vesklex_count();

}  // namespace internal

}  // namespace common

#endif  // ADAPTERS_KOV_KOV_RESSOURCES_H_
