// common::KOVRessources: the two forms, the release of the loaded data and
// the process-wide lexicon library state.
#include "adapters/kov/kov_ressources.h"

#include <algorithm>
#include <mutex>

namespace common {

namespace {

// Keeps one lexicon library handle for the whole process and counts its users, while each record
// releases the engine data it owns. Records and acquire_vesklex each add a count; destructors and
// release_vesklex_count give it back, and the last one frees the library. One mutex guards the
// handle, its free routine and the count together.
struct VesklexState {
  void* handle = nullptr;
  kov::EntryType<kov::kovD_free_vesklex>::type free_routine = nullptr;
  int count = 0;
};

std::mutex& ressources_mutex() {
  static std::mutex mutex;
  return mutex;
}

VesklexState& vesklex_state() {
  static VesklexState state;
  return state;
}

// Under the mutex: one count less; the last releases the lexicon library
// with the routine of the table that loaded it.
void drop_count_locked() {
  VesklexState& state = vesklex_state();
  if (state.count > 0) --state.count;
  if (state.count == 0 && state.handle != nullptr) {
    // This runs with the mutex held, and std::mutex is not recursive, so the free routine must not
    // call back into the counting functions.
    if (state.free_routine != nullptr) state.free_routine(state.handle);
    state.handle = nullptr;
    state.free_routine = nullptr;
  }
}

}  // namespace

// The ownership flags stay false in this form, so destruction only gives back the count.
KOVRessources::KOVRessources(const Function* table, void* host_engine_english, void* host_engine_other)
    : KOVFunctionTable(table), host_engine_english_(host_engine_english), host_engine_other_(host_engine_other) {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  ++vesklex_state().count;
}

KOVRessources::KOVRessources(const KOVLoadedHandles& handles, const Function* table)
    : KOVFunctionTable(table), handles_(handles) {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  VesklexState& state = vesklex_state();
  if (handles.vesklex != nullptr) {
    if (state.handle != nullptr && state.handle != handles.vesklex) {
      // Thrown before the count is raised. The destructor does not run for a record whose
      // constructor threw, so the handles stay the caller's to release.
      throw "error while initializing latin resources, the vesklex library must not be loaded more than once";
    }
    if (state.handle == nullptr) {
      state.handle = handles.vesklex;
      state.free_routine = entry<kov::kovD_free_vesklex>();
    }
  }
  ++state.count;
}

// Engines go before the library they came from, and the lexicons before the count is dropped,
// since that drop may free the library destroy_lex needs. A routine absent from the table is
// skipped.
KOVRessources::~KOVRessources() {
  KOVLoadedHandles& h = handles_;
  if (h.owns_asian) {
    if (const auto f = entry<kov::kovD_destroy_asian_ocr>()) f(h.asian_library, h.asian_ocr);
    if (const auto f = entry<kov::kovD_free_asian_library>()) f(h.asian_library);
    h.asian_ocr = h.asian_library = nullptr;
  }
  if (h.owns_mervo) {
    if (const auto f = entry<kov::destroy_mervo>()) f(h.mervo_library, h.mervo_engine);
    if (const auto f = entry<kov::free_mervo_library>()) f(h.mervo_library);
    h.mervo_engine = h.mervo_library = nullptr;
  }
  const auto destroy_lex = entry<kov::kovD_destroy_lex>();
  if (h.owns_eng_lex && destroy_lex != nullptr) destroy_lex(h.vesklex, h.eng_lex);
  if (h.owns_nop_lex && destroy_lex != nullptr) destroy_lex(h.vesklex, h.nop_lex);
  h.eng_lex = h.nop_lex = nullptr;
  {
    std::lock_guard<std::mutex> lock(ressources_mutex());
    drop_count_locked();
  }
  if (h.owns_ocr) {
    if (const auto f = entry<kov::kovD_destroy_ocr>()) f(h.ocr);
  }
  h.ocr = nullptr;
}

void* KOVRessources::vesklex_handle() {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  return vesklex_state().handle;
}

int KOVRessources::live_count() {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  return vesklex_state().count;
}

namespace internal {

void* acquire_vesklex(kov::EntryType<kov::kovD_load_vesklex>::type load,
                      kov::EntryType<kov::kovD_free_vesklex>::type free_routine) {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  VesklexState& state = vesklex_state();
  if (state.handle == nullptr && load != nullptr) {
    state.handle = load("vesklex.dll", 0);
    state.free_routine = state.handle != nullptr ? free_routine : nullptr;
  }
  // The count is taken even when loading failed, so a null answer must also be paired with
  // release_vesklex_count.
  ++state.count;
  return state.handle;
}

void release_vesklex_count() {
  std::lock_guard<std::mutex> lock(ressources_mutex());
  drop_count_locked();
}

}  // namespace internal

}  // namespace common
