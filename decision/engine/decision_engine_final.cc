// The final pass of a read, after the decision: drop-capital lines joined
// with the line that follows them, the result model's word merging and zone
// directions, the Korean line ends marked from the word list and, on
// Japanese pages, the look-alike correction (look_alike.h).
//
// The reprocessing of the result by the engine's general OCR engine
// (kov_post_processing, decision/kov_reprocessing) runs just before this
// pass, where the read still holds the page image.
#include <string>
#include <unordered_set>

#include "decision/engine/decision_engine.h"
#include "decision/engine/look_alike.h"
#include "engine/result/text_dump.h"
#include "language_models/lexicon/lexicon.h"

namespace ocr {
namespace {

bool is_hangul_syllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The last word of a line along the next-word links; -1 for a line without
// words. A looping chain ends at its first repeated word.
int32_t last_word_of_line(const BasicOCRResult& result, int32_t line) {
  int32_t last = -1;
  std::unordered_set<int32_t> seen;
  for (int32_t word = result.get_first_word(line); word >= 0 && seen.insert(word).second;
       word = result.get_next_word_or_none(word)) {
    last = word;
  }
  return last;
}

// Calls visit(line) for every line of every text zone of every page; visit
// returns the line to go on from.
template <class Visit>
void for_each_zone_line(const BasicOCRResult& result, Visit visit) {
  for (int32_t page = result.get_first_page(); page >= 0; page = result.get_next_page(page)) {
    std::unordered_set<int32_t> zones;
    for (int32_t zone = result.get_first_text_zone(page); zone >= 0 && zones.insert(zone).second;
         zone = result.get_next_text_zone(zone)) {
      std::unordered_set<int32_t> lines;
      for (int32_t line = result.get_first_line(zone); line >= 0 && lines.insert(line).second;) {
        line = visit(line);
      }
    }
  }
}

}  // namespace

void DecisionEngine::join_drop_capital_lines(BasicOCRResult& result) const {
  for_each_zone_line(result, [&](int32_t line) {
    const int32_t next = result.get_next_line(line);
    if (!result.get_line_segmented_line_flag(line) || next < 0) return next;
    const int32_t last = last_word_of_line(result, line);
    const int32_t first = result.get_first_word(next);
    // A flagged line or a next line without words has nothing to join: the
    // two lines stay as they are.
    if (last < 0 || first < 0) return next;
    result.set_next_word(last, first);
    const int32_t joined = result.merge_words(last, first);
    const int32_t first_blob = result.get_first_blob(joined);
    if (first_blob >= 0) result.set_blob_is_dropcap(first_blob, true);
    result.compute_line_box(line);
    result.set_next_line(line, result.get_next_line(next));
    return result.get_next_line(line);
  });
}

bool DecisionEngine::is_korean_word_across_lines(const std::u16string& a, const std::u16string& b) const {
  size_t tail_start = a.size();
  while (tail_start > 0 && is_hangul_syllable(a[tail_start - 1])) --tail_start;
  size_t head_end = 0;
  while (head_end < b.size() && is_hangul_syllable(b[head_end])) ++head_end;
  if (tail_start == a.size() || head_end == 0 || lexicon_ == nullptr) return false;
  return lexicon_->contains(a.substr(tail_start) + b.substr(0, head_end));
}

void DecisionEngine::mark_korean_line_ends(BasicOCRResult& result) const {
  for_each_zone_line(result, [&](int32_t line) {
    const int32_t next = result.get_next_line(line);
    if (next < 0) return next;
    const int32_t last = last_word_of_line(result, line);
    const int32_t first = result.get_first_word(next);
    if (last >= 0 && first >= 0) {
      result.set_line_last_character_terminates_a_word(
          line, is_korean_word_across_lines(get_word_text(result, last), get_word_text(result, first)));
    }
    return next;
  });
}

void DecisionEngine::final_pass(BasicOCRResult& result, uint32_t text_direction) {
  (void)text_direction;  // the reprocessing before this pass chose its walk by it
  join_drop_capital_lines(result);
  result.merge_words_pass();
  result.fix_zone_directions();
  const SingleCharRecognizer& recognizer = required_recognizer();
  bool korean = false;
  for (int i = 0; i < recognizer.get_nb_languages(); ++i) {
    if (recognizer.get_nth_language(i) == common::KOREAN) korean = true;
  }
  // Without a word list no line end could be marked true: the step would
  // only clear the flags, so it is skipped.
  if (korean && lexicon_ != nullptr) mark_korean_line_ends(result);
  if (page_language() == common::JAPANESE) correct_look_alike_characters(result);
}

}  // namespace ocr
