// Result edits of the reprocessing pass.
#include "decision/kov_reprocessing/result_merge.h"

#include <unordered_set>
#include <vector>

namespace ocr {

namespace {

// Edges that coincide count as inside. fit_word needs this, since the blob that sets an edge of
// the word's box touches that edge exactly.
bool inside(const Box& inner, const Box& outer) {
  return inner.x_min >= outer.x_min && inner.y_min >= outer.y_min && inner.x_max <= outer.x_max &&
         inner.y_max <= outer.y_max;
}

// Links use -1 for none, so the sign is tested before the cast to unsigned, which would turn -1
// into a huge index.
bool valid_blob(const BasicOCRResult& result, int32_t blob) {
  return blob >= 0 && static_cast<std::size_t>(blob) < result.blobs().size();
}

// Every blob reachable from first through next and first-alternate links.
std::unordered_set<int32_t> reachable(const BasicOCRResult& result, int32_t first,
                                      const std::unordered_set<int32_t>& stop = {}) {
  // Blobs in stop are neither returned nor walked through, so what lies behind them is found only
  // if another path leads there. A first blob that is invalid or in stop gives an empty set.
  std::unordered_set<int32_t> seen;
  std::vector<int32_t> stack;
  if (valid_blob(result, first) && !stop.count(first)) stack.push_back(first);
  while (!stack.empty()) {
    const int32_t b = stack.back();
    stack.pop_back();
    // A blob can be pushed twice before it is popped, when two others link to it; this test drops
    // the second copy and also ends loops.
    if (!seen.insert(b).second) continue;
    const BasicBlob& blob = result.blobs()[b];
    for (const int32_t n : {blob.next_blob, blob.first_alternate}) {
      if (valid_blob(result, n) && !stop.count(n) && !seen.count(n)) stack.push_back(n);
    }
  }
  return seen;
}

// The exchange comes before the shift, so x and y are offsets in the target's axes. With exchange
// and origin (100, 200), a box of x 10..30 and y 5..9 becomes x 105..109 and y 210..230.
Box moved(Box box, double x, double y, bool exchange) {
  if (exchange) box = Box{box.y_max, box.x_max, box.y_min, box.x_min};
  return Box{box.x_max + x, box.y_max + y, box.x_min + x, box.y_min + y};
}

// Fits a word's box to its blobs along the next links and prunes its graph
// to that box.
void fit_word(BasicOCRResult& result, int32_t word) {
  Box box;
  std::unordered_set<int32_t> chain;
  // The box is built from the next links alone. Alternates do not widen it, as they are what gets
  // pruned against it below.
  for (int32_t b = result.words()[word].first_blob; valid_blob(result, b) && chain.insert(b).second;
       b = result.blobs()[b].next_blob) {
    widen_box(box, result.blobs()[b].coordinates);
  }
  result.words()[word].coordinates = box;
  // The set is complete before the first link changes, so blobs that the pruning detaches are
  // still visited themselves.
  for (const int32_t b : reachable(result, result.words()[word].first_blob)) {
    BasicBlob& blob = result.blobs()[b];
    if (valid_blob(result, blob.next_blob) && !inside(result.blobs()[blob.next_blob].coordinates, box)) {
      blob.next_blob = -1;
    }
    // An alternate outside the box is skipped, not the whole chain behind it: the blob is linked
    // to the first later alternate that fits. If the chain loops without one, met stops the walk
    // on an outside blob and the link becomes -1.
    std::unordered_set<int32_t> met;
    int32_t a = blob.first_alternate;
    while (valid_blob(result, a) && !inside(result.blobs()[a].coordinates, box) && met.insert(a).second) {
      a = result.blobs()[a].first_alternate;
    }
    blob.first_alternate = valid_blob(result, a) && inside(result.blobs()[a].coordinates, box) ? a : -1;
  }
}

template <class Change>
void change_case(BasicOCRResult& result, bool (*member)(char16_t), Change change) {
  for (int32_t page = result.get_first_page(); page >= 0; page = result.get_next_page(page)) {
    for (int32_t zone = result.get_first_text_zone(page); zone >= 0; zone = result.get_next_text_zone(zone)) {
      for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
        const std::u16string text = line_text(result, line);
        for (const char16_t c : text) {
          // This return leaves the whole result, not just the line; lines already rewritten stay
          // so. The space that line_text puts between words is no member either, so a line of
          // several words also ends the pass. An empty line passes unchanged.
          if (!member(c)) return;
        }
        for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
          for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
            for (char16_t& c : result.blobs()[b].value) c = change(c);
          }
        }
      }
    }
  }
}

}  // namespace

void widen_box(Box& box, const Box& other) {
  // Lets callers start a union from a fresh Box. Without it, a first blob at x 50..60 would give a
  // box reaching back to x 0.
  if ((box.x_max - box.x_min) * (box.y_max - box.y_min) == 0.0) {
    box = other;
    return;
  }
  box.x_max = std::max(box.x_max, other.x_max);
  box.y_max = std::max(box.y_max, other.y_max);
  box.x_min = std::min(box.x_min, other.x_min);
  box.y_min = std::min(box.y_min, other.y_min);
}

void cut_word_at_blob(BasicOCRResult& result, int32_t blob, int32_t word) {
  if (blob < 0 || word < 0) return;
  const std::unordered_set<int32_t> cut = reachable(result, blob);
  BasicWord& w = result.words()[word];
  // The first blob lies behind the cut, so nothing of the word remains. The word stays in its
  // line, without blobs.
  if (cut.count(w.first_blob)) {
    w.first_blob = -1;
    return;
  }
  // With a chain 4, 5, 6, 7 cut at 6, the cut set holds 6 and 7, and blob 5 loses its next link.
  // An alternate of 5 that rejoins the chain at 7 loses its link too, which is why the whole kept
  // graph is walked.
  for (const int32_t b : reachable(result, w.first_blob, cut)) {
    BasicBlob& kept = result.blobs()[b];
    if (cut.count(kept.next_blob)) kept.next_blob = -1;
    if (cut.count(kept.first_alternate)) kept.first_alternate = -1;
  }
}

bool first_word_has_blob(const OCRResult& result) {
  const int32_t page = result.get_first_page();
  // Each id is looked up only when its parent exists, so a missing level passes -1 down to the
  // final test. Only the first word counts, even if later ones have blobs.
  const int32_t zone = page < 0 ? -1 : result.get_first_text_zone(page);
  const int32_t line = zone < 0 ? -1 : result.get_first_line(zone);
  const int32_t word = line < 0 ? -1 : result.get_first_word(line);
  return word >= 0 && result.get_first_blob(word) >= 0;
}

int32_t copy_subtree_from(BasicOCRResult& result, const OCRResult& other, int32_t line, int32_t before_word,
                          int32_t next_word, int32_t before_blob, int32_t after_blob, double origin_x,
                          double origin_y, bool exchange_xy) {
  // Tested before any edit, so a refused reading leaves the result untouched. It also guarantees
  // the page, zone and line looked up next.
  if (!first_word_has_blob(other)) return next_word;
  const int32_t other_line = other.get_first_line(other.get_first_text_zone(other.get_first_page()));
  if (before_blob != -1) {
    result.blobs()[before_blob].next_blob = -1;
    // Must follow the cut above: the box then ends with before_blob, and alternates that ran on
    // past it fall outside and are unlinked.
    if (before_word != -1) fit_word(result, before_word);
  }
  int32_t last = before_word;
  int32_t last_made = next_word;
  // Appends a word to the line's chain. last starts as before_word, so the first new word hooks in
  // behind it, or becomes the line's first word when there is none.
  const auto link_after = [&](int32_t word) {
    if (last == -1) {
      result.lines()[line].first_word = word;
    } else {
      result.words()[last].next_word = word;
    }
    last = word;
  };
  for (int32_t w = other.get_first_word(other_line); w >= 0; w = other.get_next_word(w)) {
    int32_t first_new = -1, previous = -1;
    // Only the next links of other are followed; its alternates are not copied.
    for (int32_t b = other.get_first_blob(w); b >= 0; b = other.get_next_blob(b)) {
      BasicBlob blob;
      blob.local_proba = other.get_blob_local_proba(b);
      blob.global_proba = other.get_blob_global_proba(b);
      blob.font_size = other.get_blob_point_size(b);
      blob.distance_to_model = 0.0;
      blob.value = other.get_blob_value(b);
      blob.coordinates = moved(other.get_blob_box(b), origin_x, origin_y, exchange_xy);
      blob.aux_size = 100;
      blob.nb_pixels = 10;
      blob.engine_kind = kEngineUnset;
      blob.direction_code = 2;
      const int32_t id = result.blobs().add(blob);
      if (previous == -1) {
        first_new = id;
      } else {
        result.blobs()[previous].next_blob = id;
      }
      previous = id;
    }
    // A word without blobs makes no new word, and the chain closes over it.
    if (first_new == -1) continue;
    const BasicWord word(-1, first_new, -1, 1.0, 1.0, moved(other.get_word_box(w), origin_x, origin_y, exchange_xy),
                         other.is_word_flagged(w));
    const int32_t id = result.words().add(word);
    link_after(id);
    last_made = id;
  }
  if (after_blob != -1) {
    // The tail of the split word keeps its own links from after_blob on. The box given here covers
    // that one blob only; recompute_word_boxes widens it to the rest.
    const BasicWord word(-1, after_blob, -1, 1.0, 1.0, result.blobs()[after_blob].coordinates, false);
    link_after(result.words().add(word));
  }
  if (last == -1) {
    result.lines()[line].first_word = next_word;
  } else {
    result.words()[last].next_word = next_word;
  }
  // The tail word is not the answer: a caller that goes on from the returned word meets the tail
  // as its next word.
  return last_made;
}

bool is_latin_capital(char16_t c) {
  // The Latin-1 range ends at U+00DC, so U+00DD and U+00DE are not members and end a case pass.
  return (c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDC) || c == 0x152 || c == 0x1E9E;
}

bool is_latin_small(char16_t c) {
  return (c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xFC) || c == 0x153 || c == 0xDF;
}

// The signs U+00D7 and U+00F7 stand among the Latin-1 letters but have no
// case: they count for the test and are left as they are.
void to_upper_case_if_all_lower(BasicOCRResult& result) {
  change_case(result, &is_latin_small, [](char16_t c) -> char16_t {
    // Must precede the range test, which would turn U+00F7 into U+00D7.
    if (c == 0xF7) return c;
    if ((c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xFC)) return static_cast<char16_t>(c - 0x20);
    if (c == 0x153) return 0x152;
    // The offset of 0x20 would give U+00BF here, which is no letter, so the pair is spelled out;
    // U+0153 and U+0152 differ by 1 and need the same.
    if (c == 0xDF) return 0x1E9E;
    return c;
  });
}

void to_lower_case_if_all_upper(BasicOCRResult& result) {
  change_case(result, &is_latin_capital, [](char16_t c) -> char16_t {
    if (c == 0xD7) return c;
    if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDC)) return static_cast<char16_t>(c + 0x20);
    if (c == 0x152) return 0x153;
    if (c == 0x1E9E) return 0xDF;
    return c;
  });
}

void recompute_word_boxes(BasicOCRResult& result) {
  for (int32_t page = result.get_first_page(); page >= 0; page = result.get_next_page(page)) {
    for (int32_t zone = result.get_first_text_zone(page); zone >= 0; zone = result.get_next_text_zone(zone)) {
      for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
        std::unordered_set<int32_t> words;
        // The sets end the walk when a chain of words or blobs loops back. Unlike fit_word, this
        // changes boxes only and leaves the links alone.
        for (int32_t w = result.get_first_word(line); w >= 0 && words.insert(w).second; w = result.get_next_word(w)) {
          Box box;
          std::unordered_set<int32_t> blobs;
          for (int32_t b = result.get_first_blob(w); b >= 0 && blobs.insert(b).second; b = result.get_next_blob(b)) {
            widen_box(box, result.get_blob_box(b));
          }
          result.words()[w].coordinates = box;
        }
      }
    }
  }
}

std::u16string line_text(const OCRResult& result, int32_t line) {
  std::u16string text;
  bool first = true;
  for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
    // A flag rather than a test for empty text: a word without blobs still gets its space, so "a",
    // an empty word and "b" give two spaces between the letters.
    if (!first) text += u' ';
    first = false;
    int blobs = 0;
    for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) {
      // Bounds a chain that loops: 1000 values are kept, the next blob adds the notice instead,
      // and the following word is read as usual.
      if (++blobs > 1000) {
        text += u"...(reached maximum number of blobs in a single word)";
        break;
      }
      text += result.get_blob_value(b);
    }
  }
  return text;
}

std::u16string page_text(const OCRResult& result, int32_t page) {
  std::u16string text;
  bool first = true;
  for (int32_t zone = result.get_first_text_zone(page); zone >= 0; zone = result.get_next_text_zone(zone)) {
    if (!first) text += std::u16string(41, u'-') + u"\n";
    first = false;
    for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
      text += line_text(result, line) + u"\n";
    }
  }
  return text;
}

}  // namespace ocr
