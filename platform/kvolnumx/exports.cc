// The six exported functions of libkvolnumx.so over the templates and the
// page reader. Handles are checked against the sets of live dictionaries and
// engines this library made, so a stale or foreign handle is refused rather
// than followed; nothing thrown inside leaves a function.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "platform/kvolnumx/kvolnumx.h"
#include "platform/kvolnumx/page.h"
#include "platform/kvolnumx/templates.h"

namespace {

// Loads character dictionaries, makes engines that refer to them and recognises single characters
// or whole areas of a bilevel image, behind a C interface with status codes. A caller reads a
// dictionary, creates an engine from it, recognises, then ends the engine before the dictionary,
// since the engine only borrows the dictionary. Both kinds of handle are plain addresses recorded
// in two sets under one mutex, and the functions look a handle up there before following it.
// Recognition turns each character box into a template and ranks it against the dictionary.
struct Engine {
  const kvolnumx::Dictionary* dictionary = nullptr;
};

// The mutex and the sets are function-local statics, built on first use, so they do not depend on
// the order in which static objects are initialised. This one mutex guards both sets.
std::mutex& handles_mutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<const void*>& live_dictionaries() {
  static std::set<const void*> set;
  return set;
}
std::set<const void*>& live_engines() {
  static std::set<const void*> set;
  return set;
}

// Compares the address only and never follows p, so any pointer value may be passed. It takes the
// mutex itself, which is not recursive: calling it with the lock held would deadlock.
bool is_live(const std::set<const void*>& set, const void* p) {
  std::lock_guard<std::mutex> lock(handles_mutex());
  return p != nullptr && set.count(p) != 0;
}

// UTF-16 to UTF-8; lone surrogates become U+FFFD.
std::string utf8_of(const uint16_t* text) {
  std::string out;
  for (size_t k = 0; text[k] != 0; ++k) {
    uint32_t c = text[k];
    // Looking at text[k + 1] stays within the string: text[k] is not zero, so the next unit is at
    // worst the terminator, which is no low surrogate.
    if (c >= 0xD800 && c <= 0xDBFF && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[k + 1] - 0xDC00);
      ++k;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// Appends to bytes without clearing it, so the caller passes an empty vector. An empty file
// succeeds with no bytes.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  uint8_t chunk[65536];
  size_t n = 0;
  while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the file is closed.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// The view and rectangle of an image and area record; false when they do
// not describe a bilevel image and a rectangle inside it.
bool describe(const KvolnumxImage* image, const KvolnumxArea* area, kvolnumx::BitView& view,
              kvolnumx::Rect& rect) {
  if (image == nullptr || area == nullptr || image->first_row == 0 || image->magic != KVOLNUMX_IMAGE_MAGIC) {
    return false;
  }
  // The upper limit also makes the casts to int32_t below lossless.
  if (image->width == 0 || image->height == 0 || image->width > 65535 || image->height > 65535) return false;
  // A row must hold at least width bits: 17 pixels need 3 bytes, as 2 give only 16. The product is
  // taken in 64 bits so that a large row size cannot wrap.
  if (static_cast<uint64_t>(image->bytes_per_row) * 8 < image->width) return false;
  view.rows = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(image->first_row));
  view.bytes_per_row = image->bytes_per_row;
  view.width = static_cast<int32_t>(image->width);
  view.height = static_cast<int32_t>(image->height);
  rect = kvolnumx::Rect{area->left, area->top, area->width, area->height};
  // The far edges are summed in 64 bits so that a large left plus width cannot overflow. An area
  // may end exactly at the border: left 10 and width 90 fit a view 100 wide.
  return rect.left >= 0 && rect.top >= 0 && rect.width > 0 && rect.height > 0 &&
         static_cast<int64_t>(rect.left) + rect.width <= view.width &&
         static_cast<int64_t>(rect.top) + rect.height <= view.height;
}

}  // namespace

extern "C" {

// Clears the output first, so after a later failure the caller holds null, which
// Olvu_ore_dic_term_base accepts. An unreadable file gives the file error; a file that reads but
// does not parse gives read_dictionary's own status.
KVOLNUMX_API int32_t Olvu_ore_dic_read_base_wc(const uint16_t* path, void** dictionary) {
  if (dictionary == nullptr) return KVOLNUMX_ERROR_ARGUMENT;
  *dictionary = nullptr;
  if (path == nullptr) return KVOLNUMX_ERROR_ARGUMENT;
  try {
    std::vector<uint8_t> bytes;
    if (!read_file(utf8_of(path), bytes)) return KVOLNUMX_ERROR_FILE;
    auto* read = new kvolnumx::Dictionary;
    const int32_t status = kvolnumx::read_dictionary(bytes.data(), bytes.size(), *read);
    if (status != KVOLNUMX_OK) {
      delete read;
      return status;
    }
    std::lock_guard<std::mutex> lock(handles_mutex());
    // The handle must be in the set before the caller gets it, or the other functions would refuse
    // it.
    live_dictionaries().insert(read);
    *dictionary = read;
    return KVOLNUMX_OK;
  } catch (const std::bad_alloc&) {
    return KVOLNUMX_ERROR_MEMORY;
  } catch (...) {
    return KVOLNUMX_ERROR_MEMORY;
  }
}

KVOLNUMX_API int32_t Olvu_ore_init(void* dictionary, void** engine) {
  if (engine == nullptr || !is_live(live_dictionaries(), dictionary)) return KVOLNUMX_ERROR_ARGUMENT;
  try {
    // The engine keeps a bare pointer to the dictionary and follows it at every recognition, so
    // the dictionary must outlive each engine made from it.
    auto* made = new Engine{static_cast<const kvolnumx::Dictionary*>(dictionary)};
    std::lock_guard<std::mutex> lock(handles_mutex());
    live_engines().insert(made);
    *engine = made;
    return KVOLNUMX_OK;
  } catch (...) {
    return KVOLNUMX_ERROR_MEMORY;
  }
}

// Writes matches to codes and scores in the order best_matches gives them. The number written is
// not returned and entries beyond it are untouched, so a caller that needs to know where the
// results end must fill the arrays beforehand.
KVOLNUMX_API int32_t Olvu_ore_one_character_recognition(void* engine, const KvolnumxImage* image,
                                                        const KvolnumxArea* area, int32_t, uint16_t* codes,
                                                        uint16_t* scores, int32_t max_candidates) {
  if (!is_live(live_engines(), engine) || codes == nullptr || scores == nullptr || max_candidates < 0) {
    return KVOLNUMX_ERROR_ARGUMENT;
  }
  kvolnumx::BitView view;
  kvolnumx::Rect rect;
  if (!describe(image, area, view, rect)) return KVOLNUMX_ERROR_IMAGE;
  try {
    kvolnumx::Template probe;
    if (!kvolnumx::make_template(view, rect, probe)) return KVOLNUMX_OK;  // no ink: no candidate
    const auto* e = static_cast<Engine*>(engine);
    // At most 8 candidates are asked for, however large the arrays are: a max_candidates of 20
    // gives 8, and 3 gives 3.
    const size_t n = static_cast<size_t>(std::min(max_candidates, 8));
    const std::vector<kvolnumx::Match> matches = kvolnumx::best_matches(*e->dictionary, probe, n);
    for (size_t i = 0; i < matches.size(); ++i) {
      codes[i] = matches[i].code;
      // Turns a distance into a score where higher is better: distance 0 scores 10000 and 2500
      // scores 7500.
      scores[i] = static_cast<uint16_t>(10000 - matches[i].distance);
    }
    return KVOLNUMX_OK;
  } catch (...) {
    return KVOLNUMX_ERROR_MEMORY;
  }
}

// Finds the lines of character boxes, matches each box and has write_page put the result into the
// caller's buffer. has_result is written only on success; on an error it keeps its earlier value,
// so the status must be looked at first.
KVOLNUMX_API int32_t Olvu_ore_recognition(void* engine, const KvolnumxImage* image, const KvolnumxArea* area,
                                          uint32_t* buffer, uint64_t buffer_words, uint64_t* has_result,
                                          uint16_t vertical, uint16_t, void*) {
  if (!is_live(live_engines(), engine) || buffer == nullptr || has_result == nullptr) {
    return KVOLNUMX_ERROR_ARGUMENT;
  }
  kvolnumx::BitView view;
  kvolnumx::Rect rect;
  if (!describe(image, area, view, rect)) return KVOLNUMX_ERROR_IMAGE;
  try {
    const auto* e = static_cast<Engine*>(engine);
    std::vector<std::vector<kvolnumx::PageCharacter>> lines;
    // Only the value 1 asks for vertical lines; any other value is passed on as false.
    for (const auto& boxes : kvolnumx::find_lines(view, rect, vertical == 1)) {
      std::vector<kvolnumx::PageCharacter> line;
      for (const kvolnumx::Rect& box : boxes) {
        kvolnumx::PageCharacter c{box, {}};
        kvolnumx::Template probe;
        // A box that yields no template still goes into its line, with an empty match list, so the
        // characters found keep their number and order.
        if (kvolnumx::make_template(view, box, probe)) {
          c.matches = kvolnumx::best_matches(*e->dictionary, probe, KVOLNUMX_PAGE_CANDIDATES);
        }
        line.push_back(std::move(c));
      }
      lines.push_back(std::move(line));
    }
    if (!kvolnumx::write_page(lines, buffer, buffer_words)) return KVOLNUMX_ERROR_BUFFER;
    *has_result = 1;
    return KVOLNUMX_OK;
  } catch (...) {
    return KVOLNUMX_ERROR_MEMORY;
  }
}

KVOLNUMX_API int32_t Olvu_ore_term(void** engine) {
  if (engine == nullptr) return KVOLNUMX_ERROR_ARGUMENT;
  {
    std::lock_guard<std::mutex> lock(handles_mutex());
    // erase checks and withdraws the handle in one locked step, so of two threads ending the same
    // engine only one reaches the delete.
    if (*engine == nullptr || live_engines().erase(*engine) == 0) return KVOLNUMX_ERROR_ARGUMENT;
  }
  delete static_cast<Engine*>(*engine);
  return KVOLNUMX_OK;
}

KVOLNUMX_API int32_t Olvu_ore_dic_term_base(void** dictionary) {
  if (dictionary == nullptr) return KVOLNUMX_ERROR_ARGUMENT;
  // A null handle counts as already ended. As the handle is cleared below, repeating the call with
  // the same variable succeeds, while Olvu_ore_term refuses null.
  if (*dictionary == nullptr) return KVOLNUMX_OK;
  {
    std::lock_guard<std::mutex> lock(handles_mutex());
    // An address that is not in the set is refused before anything is deleted, and the caller's
    // variable then keeps its value.
    if (live_dictionaries().erase(*dictionary) == 0) return KVOLNUMX_ERROR_ARGUMENT;
  }
  delete static_cast<kvolnumx::Dictionary*>(*dictionary);
  *dictionary = nullptr;
  return KVOLNUMX_OK;
}

}  // extern "C"
