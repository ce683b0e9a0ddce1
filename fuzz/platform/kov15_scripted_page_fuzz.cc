// The scripted-page reader of libkov15.so on arbitrary text: it must answer
// true or false without a crash, and every link of a page it accepts must
// name a record of that page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kov15/kov15_page.h"

namespace {

template <class T>
void check(int32_t id, const std::vector<T>& records) {
  if (id < -1 || id >= static_cast<int32_t>(records.size())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kov15::Page page;
  if (!kov15::parse_scripted_page(std::string(reinterpret_cast<const char*>(data), size), page)) return 0;
  check(page.first_zone, page.zones);
  for (const auto& z : page.zones) {
    check(z.next, page.zones);
    if (z.type == 2) {
      check(z.first_child, page.cells);
    } else {
      check(z.first_child, page.lines);
    }
  }
  for (const auto& c : page.cells) {
    check(c.next, page.cells);
    check(c.first_line, page.lines);
  }
  for (const auto& l : page.lines) {
    check(l.next, page.lines);
    check(l.next_in_parent, page.lines);
    check(l.first_word, page.words);
  }
  for (const auto& w : page.words) {
    check(w.next, page.words);
    check(w.first_blob, page.blobs);
  }
  for (const auto& b : page.blobs) {
    check(b.next, page.blobs);
    for (const auto& a : b.alternatives) (void)kov15::utf16_to_utf8(a.text);
  }
  return 0;
}
