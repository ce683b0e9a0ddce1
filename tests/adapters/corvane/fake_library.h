// A scripted stand-in for the outside engine library's six functions, put
// into an ocr::Corvane_functions by hand: it counts the calls, answers the
// status codes a test sets and the candidates it scripts, and keeps what the
// last single-character call was given.
#ifndef TESTS_ADAPTERS_CORVANE_FAKE_LIBRARY_H_
#define TESTS_ADAPTERS_CORVANE_FAKE_LIBRARY_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "adapters/corvane/corvane_library.h"

namespace corvane_test {

// Answers an engine library's calls from one process-wide object, which the function table's
// lambdas reach without captures and so can be stored as plain function pointers. A test clears
// that object, sets statuses and candidates, hands the table to the code it checks, then reads the
// counters and the kept image. Nothing guards the shared state, so calls must not overlap.
struct FakeLibrary {
  int reads = 0, inits = 0, recognitions = 0, terms = 0, dictionary_terms = 0;
  int32_t read_status = 0, init_status = 0, term_status = 0;
  bool read_leaves_dictionary = true;
  std::vector<std::pair<uint16_t, uint16_t>> candidates;  // (code, score)
  std::u16string last_path;
  KvolnumxImage last_image{};
  std::vector<uint8_t> last_first_row;  // the bytes of the first row handed over
  int engines_alive = 0;

  static FakeLibrary& get() {
    static FakeLibrary library;
    return library;
  }
  static void reset() { get() = FakeLibrary(); }

  static std::shared_ptr<ocr::Corvane_functions> table() {
    auto t = std::make_shared<ocr::Corvane_functions>();
    t->Olvu_ore_dic_read_base_wc = [](const uint16_t* path, void** dictionary) -> int32_t {
      FakeLibrary& f = get();
      ++f.reads;
      f.last_path.clear();
      for (size_t k = 0; path[k] != 0; ++k) f.last_path.push_back(static_cast<char16_t>(path[k]));
      // Written whatever read_status says, so a test can pair a failing status with a dictionary
      // that was still handed back.
      if (f.read_leaves_dictionary) *dictionary = &f;
      return f.read_status;
    };
    t->Olvu_ore_init = [](void* dictionary, void** engine) -> int32_t {
      FakeLibrary& f = get();
      ++f.inits;
      // A failed start is counted in inits but leaves the engine pointer and engines_alive as they
      // were.
      if (f.init_status != 0) return f.init_status;
      *engine = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1000 + f.inits));
      ++f.engines_alive;
      return 0;
    };
    t->Olvu_ore_one_character_recognition = [](void*, const KvolnumxImage* image, const KvolnumxArea*, int32_t,
                                                uint16_t* codes, uint16_t* scores, int32_t n) -> int32_t {
      FakeLibrary& f = get();
      ++f.recognitions;
      f.last_image = *image;
      const auto* row = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image->first_row));
      // Rows hold one bit per pixel, rounded up to whole bytes: a width of 20 copies (20 + 7) / 8
      // = 3 bytes. They are copied because the caller's row need not outlive the call.
      f.last_first_row.assign(row, row + (image->width + 7) / 8);
      // Stops at the caller's n slots; slots beyond the scripted candidates stay untouched.
      for (size_t i = 0; i < f.candidates.size() && static_cast<int32_t>(i) < n; ++i) {
        codes[i] = f.candidates[i].first;
        scores[i] = f.candidates[i].second;
      }
      return 0;
    };
    t->Olvu_ore_recognition = [](void*, const KvolnumxImage*, const KvolnumxArea*, uint32_t*, uint64_t, uint64_t*,
                                 uint16_t, uint16_t, void*) -> int32_t { return 0; };
    t->Olvu_ore_term = [](void** engine) -> int32_t {
      FakeLibrary& f = get();
      ++f.terms;
      // A refused end is counted in terms, yet the engine still counts as alive.
      if (f.term_status != 0) return f.term_status;
      --f.engines_alive;
      return 0;
    };
    t->Olvu_ore_dic_term_base = [](void**) -> int32_t {
      ++get().dictionary_terms;
      return 0;
    };
    return t;
  }
};

}  // namespace corvane_test

#endif  // TESTS_ADAPTERS_CORVANE_FAKE_LIBRARY_H_
