// Hand-written output buffers of the outside engine's page reading: lines of
// character entries, each with its box and (code, score) slots, laid out as
// Olvu_ore_recognition writes them; counts can be set to lie.
#ifndef TESTS_ADAPTERS_CORVANE_OUTPUT_BUFFER_H_
#define TESTS_ADAPTERS_CORVANE_OUTPUT_BUFFER_H_

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace corvane_test {

struct Entry {
  uint16_t x = 0, y = 0, w = 10, h = 10;
  std::vector<std::pair<uint16_t, uint16_t>> candidates;  // (code, score), at most the slot count
};

class OutputBuffer {
 public:
  explicit OutputBuffer(uint16_t slots, size_t words = 262144) : slots_(slots), words_(words, 0) {}

  void add_line(std::vector<Entry> entries) { lines_.push_back(std::move(entries)); }

  // The buffer; line_count and entry_count (of line 0) override the true
  // counts when not negative.
  std::vector<uint32_t> build(int line_count = -1, int entry_count = -1) {
    std::vector<uint32_t> out = words_;
    auto* b = reinterpret_cast<uint8_t*>(out.data());
    const size_t size = out.size() * 4;
    put(b, size, 2, line_count >= 0 ? static_cast<uint16_t>(line_count) : static_cast<uint16_t>(lines_.size()));
    put(b, size, 14, slots_);
    size_t at = 24 + 16 * lines_.size();
    for (size_t l = 0; l < lines_.size(); ++l) {
      const uint16_t n = l == 0 && entry_count >= 0 ? static_cast<uint16_t>(entry_count)
                                                    : static_cast<uint16_t>(lines_[l].size());
      put(b, size, 24 + 16 * l, n);
      for (const Entry& e : lines_[l]) {
        put(b, size, at, e.x);
        put(b, size, at + 2, e.y);
        put(b, size, at + 4, e.w);
        put(b, size, at + 6, e.h);
        for (size_t i = 0; i < e.candidates.size(); ++i) {
          put(b, size, at + 24 + 4 * i, e.candidates[i].first);
          put(b, size, at + 26 + 4 * i, e.candidates[i].second);
        }
        at += 24 + 4 * static_cast<size_t>(slots_);
      }
    }
    return out;
  }

 private:
  static void put(uint8_t* b, size_t size, size_t at, uint16_t v) {
    if (at + 2 > size) return;
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  }

  uint16_t slots_;
  std::vector<uint32_t> words_;
  std::vector<std::vector<Entry>> lines_;
};

}  // namespace corvane_test

#endif  // TESTS_ADAPTERS_CORVANE_OUTPUT_BUFFER_H_
