// Filling ocr::OCRResultFromCorvane from the output buffer, with the
// bounds of the buffer checked before every field read.
#include "adapters/corvane/corvane_result.h"

#include <algorithm>
#include <cstring>

#include "foundation/text/character_classes.h"
#include "foundation/text/legacy_encodings.h"

namespace ocr {

namespace {

// Turns the raw output buffer of the engine into the linked tree of zone, lines, words and
// alternate blobs. The constructor stores the settings first, then Fill walks the line records and
// the character entries with one advancing cursor. Each entry becomes a chain of blobs, hooked to
// the chain before it on the same line. Reads of the buffer go through one bounds-checked
// accessor, so a count that leads past the end stops the conversion with kOverflowText.
constexpr size_t kHeaderBytes = 24;
constexpr size_t kLineBytes = 16;
// Limits on how far a lower candidate's distance lies behind the first one's. A gap of 250 is
// under 400 and 300, so it costs 0.2 in all.
constexpr int32_t kThresholds[4] = {400, 300, 200, 100};

// Box lists its maxima before its minima, so the larger corner comes first here and wherever a Box
// is built below.
Box unite(const Box& a, const Box& b) {
  return Box{std::max(a.x_max, b.x_max), std::max(a.y_max, b.y_max), std::min(a.x_min, b.x_min),
             std::min(a.y_min, b.y_min)};
}

}  // namespace

// The two Japanese ranges are handled before the table lookup and keep their order: 0x2323 gives
// 0x2160 + 2 = 0x2162, the Roman numeral three.
char16_t corvane_result_code_to_unicode(common::LanguageTag language, uint16_t code) {
  switch (language) {
    case common::JAPANESE:
      if (code >= 0x2321 && code <= 0x232A) return static_cast<char16_t>(0x2160 + (code - 0x2321));
      if (code >= 0x2742 && code <= 0x2750) return static_cast<char16_t>(0x2460 + (code - 0x2742));
      return common::legacy_code_to_unicode(1, code);
    case common::KOREAN: return common::legacy_code_to_unicode(4, code);
    case common::SCHINESE: return common::legacy_code_to_unicode(5, code);
    case common::TCHINESE: return common::legacy_code_to_unicode(6, code);
    default: return 0;
  }
}

// The buffer read with bounds, and the settings of one conversion.
struct OCRResultFromCorvane::Fill {
  const uint8_t* bytes;
  size_t size;
  const LogisticFunction& first_proba;
  const LogisticFunction& penalty;
  const CharacterSet& charset;
  OCRResultFromCorvane& result;

  // Joins the bytes low first, whatever the byte order of the host: 0x34, 0x12 gives 0x1234.
  uint16_t u16(size_t at) const {
    if (at + 2 > size) throw std::string(kOverflowText);
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  }
  char16_t convert(uint16_t code) const { return corvane_result_code_to_unicode(result.language, code); }
  // The cast wraps a score above 10000 to a large distance instead of a negative one: 9900 gives
  // 100, 10001 gives 65535.
  static int32_t distance(uint16_t score) { return static_cast<uint16_t>(10000 - score); }

  // The first blob of the character at entry, linked after previous.
  int32_t character(size_t entry, uint16_t slots, int32_t previous) const {
    const double x = u16(entry), y = u16(entry + 2), w = u16(entry + 4), h = u16(entry + 6);
    const Box box{x + w, y + h, x, y};
    const int32_t area = static_cast<int32_t>((box.x_max - box.x_min) * (box.y_max - box.y_min));
    // An entry without slots has no score to read, so its distance is taken as 0.
    const int32_t d0 = slots > 0 ? distance(u16(entry + 26)) : 0;
    double p = logistic_of(first_proba, d0);
    bool marked[4] = {false, false, false, false};
    // Runs from the last slot to the first, and marked lets each threshold cost its 0.1 once for
    // the whole character. Stopping at a cap keeps the deductions already made by the slots behind
    // it.
    for (int i = static_cast<int>(slots) - 1; i >= 0; --i) {
      const uint16_t code = u16(entry + 24 + 4 * i);
      if (code == 0) continue;
      const char16_t c = convert(code);
      if (result.skip_latin && c < 0x0250) continue;
      const int32_t gap = distance(u16(entry + 26 + 4 * i)) - d0;
      if (i >= 1 && gap < 30) {
        p = std::min(p, 0.82);
        break;
      }
      if (common::is_latin_charset_character(common::to_half_width(c)) || common::is_punctuation(c)) {
        p = std::min(p, 0.82);
        break;
      }
      if (i >= 1) {
        for (int t = 0; t < 4; ++t) {
          if (!marked[t] && gap < kThresholds[t]) {
            p -= 0.1;
            marked[t] = true;
          }
        }
      }
      p = std::max(p, 0.0);
    }
    int32_t head = -1;
    // Worst slot first: each new blob takes the chain built so far as its alternates, so the last
    // one added is the best and becomes the head.
    for (int i = static_cast<int>(slots) - 1; i >= 0; --i) {
      const uint16_t code = u16(entry + 24 + 4 * i);
      if (code == 0) continue;
      const char16_t c = convert(code);
      const int32_t d = distance(u16(entry + 26 + 4 * i));
      const int32_t gap = d - d0;
      // The slot number adds to the gap: slot 2 with a gap of 250 is judged at 260.
      double q = i == 0 ? 1.0 : scaled_exponential_of(penalty, gap + 5.0 * i);
      q *= p;
      if (common::is_full_width_alphanumeric(c)) {
        if (result.skip_latin) continue;
        q = std::min(q, 0.2);
      }
      char16_t u = common::to_half_width(c);
      bool punctuation = false;
      // Punctuation keeps the width the library gave; other characters are stored, and tested
      // against the character set, in half-width form.
      if (common::is_punctuation(u)) {
        u = c;
        punctuation = true;
      }
      if (!charset.all_characters() && !charset.test(common::ExtendedUnicode{u, 0})) continue;
      BasicBlob blob(-1, head, -1, q, i == 0 ? 1.0 : 0.0, d, std::u16string(1, u), box, 120, 100, area, false,
                     punctuation && result.text_direction == 1, false, kEngineCorvane, i == 0);
      head = result.blobs().add(blob);
    }
    // With every slot empty or filtered out, a blob without text and with probability 0 holds the
    // place, so the caller gets a valid index.
    if (head < 0) {
      BasicBlob empty(-1, -1, -1, 0.0, 0.0, 10000.0, std::u16string(), box, 0, 100, area, false, false, false,
                      kEngineCorvane, false);
      head = result.blobs().add(empty);
    }
    // All alternates of the previous character must lead on, not just its head, or a path through
    // a lower candidate would end there.
    for (int32_t b = previous; b >= 0; b = result.blobs()[b].first_alternate) result.blobs()[b].next_blob = head;
    return head;
  }

  void run() const {
    const uint16_t lines = u16(2);
    const uint16_t slots = u16(14);
    const size_t entry_bytes = 24 + 4 * static_cast<size_t>(slots);
    size_t cursor = kHeaderBytes + kLineBytes * lines;
    if (cursor > size) throw std::string(kOverflowText);
    int32_t previous_line = -1;
    for (uint16_t r = 0; r < lines; ++r) {
      const uint16_t count = u16(kHeaderBytes + kLineBytes * r);
      // Checked for the whole line before its first entry, so a line that does not fit adds no
      // blobs.
      if (cursor + entry_bytes * count > size) throw std::string(kOverflowText);
      // Starting again at -1 keeps the blob chain of one line from running into the next.
      int32_t previous_blob = -1, first_blob = -1;
      Box line_box{0, 0, 0, 0};
      for (uint16_t k = 0; k < count; ++k, cursor += entry_bytes) {
        const int32_t blob = character(cursor, slots, previous_blob);
        if (first_blob < 0) first_blob = blob;
        const Box& box = result.blobs()[blob].coordinates;
        line_box = k == 0 ? box : unite(line_box, box);
        previous_blob = blob;
      }
      const int32_t word = result.words().add(BasicWord(-1, first_blob, -1, 1.0, 1.0, line_box, false));
      const int32_t line = result.lines().add(BasicLine(-1, word, 1.0, line_box, false, false, nullptr));
      if (previous_line >= 0) {
        result.lines()[previous_line].next_line = line;
        result.lines()[previous_line].next_line_in_page = line;
      }
      result.compute_line_box(line);
      // The zone needs the index of its first line, so it is made after that line; a buffer with
      // no lines gets no zone.
      if (r == 0 && result.get_first_text_zone(0) < 0) {
        const int32_t zone = result.zones().add(BasicZone(-1, line, -1, Box{0, 0, 0, 0}, 2, 0));
        result.set_first_zone(zone);
      }
      previous_line = line;
    }
  }
};

// The language and skip_latin must be set before the fill, which reads them back through the
// result. A throw from the fill leaves no object, so a half-built tree never reaches the caller.
OCRResultFromCorvane::OCRResultFromCorvane(const uint32_t* buffer, size_t buffer_words,
                                           common::LanguageTag language_value,
                                           const LogisticFunction& first_candidate_proba,
                                           const LogisticFunction& other_candidate_penalty,
                                           const CharacterSet& character_set, int32_t direction, bool skip)
    : language(language_value), text_direction(direction), skip_latin(skip) {
  if (buffer == nullptr) throw std::string(kOverflowText);
  const Fill fill{reinterpret_cast<const uint8_t*>(buffer), buffer_words * 4, first_candidate_proba,
                  other_candidate_penalty, character_set, *this};
  fill.run();
}

}  // namespace ocr
