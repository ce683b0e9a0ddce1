// The look-alike correction: the swap table and the walk over the result.
#include "decision/engine/look_alike.h"

#include <string>
#include <unordered_set>

#include "foundation/text/character_classes.h"

namespace ocr {
namespace {

// The first two conditions call for katakana and the last two are their exact opposites. Here p is
// the character before the blob and n the one after it.
enum class Condition {
  kKatakanaContext,         // p or n katakana, or n a horizontal bar
  kKatakanaContextOrDigit,  // the same, or p a digit
  kNoKatakanaContext,
  kNoKatakanaContextNoDigit,
};

struct SwapRow {
  char16_t character;
  char16_t replacement;
  Condition condition;
};

// Each pair appears once in either direction under opposite conditions, so a given context favours
// just one of the two shapes. No character heads two rows, and the lookup relies on this by
// stopping at the first match. A new pair needs both of its rows.
constexpr SwapRow kSwapTable[] = {
    {u'\u5DE5', u'\u30A8', Condition::kKatakanaContext},
    {u'\u4E8C', u'\u30CB', Condition::kKatakanaContext},
    {u'\u529B', u'\u30AB', Condition::kKatakanaContextOrDigit},
    {u'\u535C', u'\u30C8', Condition::kKatakanaContext},
    {u'\u53E3', u'\u30ED', Condition::kKatakanaContext},
    {u'\u5915', u'\u30BF', Condition::kKatakanaContext},
    {u'\u3078', u'\u30D8', Condition::kKatakanaContext},
    {u'\u3079', u'\u30D9', Condition::kKatakanaContext},
    {u'\u307A', u'\u30DA', Condition::kKatakanaContext},
    {u'\u308A', u'\u30EA', Condition::kKatakanaContext},
    {u'\u30A8', u'\u5DE5', Condition::kNoKatakanaContext},
    {u'\u30AB', u'\u529B', Condition::kNoKatakanaContextNoDigit},
    {u'\u30BF', u'\u5915', Condition::kNoKatakanaContext},
    {u'\u30C8', u'\u535C', Condition::kNoKatakanaContext},
    {u'\u30CB', u'\u4E8C', Condition::kNoKatakanaContext},
    {u'\u30ED', u'\u53E3', Condition::kNoKatakanaContext},
    {u'\u30D8', u'\u3078', Condition::kNoKatakanaContext},
    {u'\u30D9', u'\u3079', Condition::kNoKatakanaContext},
    {u'\u30DA', u'\u307A', Condition::kNoKatakanaContext},
    {u'\u30EA', u'\u308A', Condition::kNoKatakanaContext},
};

bool holds(Condition condition, char16_t p, char16_t n) {
  // A bar counts as katakana context only when it follows the blob.
  const bool katakana = common::is_katakana(p) || common::is_katakana(n) || common::is_horizontal_bar_like(n);
  // Only the character before is tested. With 3 before and 月 after, neither neighbour is katakana
  // but digit is true: 力 meets its condition and gives way to カ, while カ fails its own and stays.
  const bool digit = common::is_digit_or_cjk_numeral(p);
  switch (condition) {
    case Condition::kKatakanaContext:
      return katakana;
    case Condition::kKatakanaContextOrDigit:
      return katakana || digit;
    case Condition::kNoKatakanaContext:
      return !katakana;
    case Condition::kNoKatakanaContextNoDigit:
      return !katakana && !digit;
  }
  return false;
}

// The one code unit of a value; false for any other length.
bool single_unit(const std::u16string& value, char16_t& unit) {
  // A character outside the basic plane takes two UTF-16 units and is refused, as is an empty
  // value. The output is then left untouched.
  if (value.size() != 1) return false;
  unit = value[0];
  return true;
}

}  // namespace

void prefer_alternate_value(BasicOCRResult& result, int32_t blob, char16_t replacement) {
  // Starting with the blob itself ends the walk if the chain of alternates leads back to it.
  std::unordered_set<int32_t> seen{blob};
  int32_t alternate = result.get_next_alternate_blob(blob);
  while (alternate >= 0 && seen.insert(alternate).second) {
    const std::u16string& value = result.get_blob_value(alternate);
    if (value.size() == 1 && value[0] == replacement) {
      // Both probabilities are read before either is written. With 力 at 0.9 and its alternate カ at
      // 0.4, カ ends at 0.9 and 力 at about 0.4. The chain keeps its order here, and the sort of the
      // word puts カ forward.
      const float alternate_proba = static_cast<float>(result.get_blob_global_proba(alternate));
      const double blob_proba = result.get_blob_global_proba(blob);
      result.set_blob_global_proba(alternate, blob_proba);
      result.set_blob_global_proba(blob, static_cast<double>(alternate_proba));
      return;
    }
    alternate = result.get_next_alternate_blob(alternate);
  }
}

bool correct_look_alike_blob(BasicOCRResult& result, int32_t previous, int32_t blob) {
  // A blob needs a neighbour on both sides, so the first and last blob of a word are never
  // changed, nor is any blob of a word of one or two.
  if (previous < 0) return false;
  char16_t p = 0, n = 0, c = 0;
  if (!single_unit(result.get_blob_value(previous), p)) return false;
  const int32_t next = result.get_next_blob(blob);
  if (next < 0) return false;
  if (!single_unit(result.get_blob_value(next), n)) return false;
  if (!single_unit(result.get_blob_value(blob), c)) return false;
  for (const SwapRow& row : kSwapTable) {
    if (row.character != c) continue;
    // The character has no other row, so a failed condition settles the matter.
    if (!holds(row.condition, p, n)) return false;
    prefer_alternate_value(result, blob, row.replacement);
    return true;
  }
  return false;
}

void correct_look_alike_characters(BasicOCRResult& result) {
  // Every chain is walked once per record at most: a looping chain stops.
  for (int32_t page = result.get_first_page(); page >= 0; page = result.get_next_page(page)) {
    std::unordered_set<int32_t> zones;
    for (int32_t zone = result.get_first_text_zone(page); zone >= 0 && zones.insert(zone).second;
         zone = result.get_next_text_zone(zone)) {
      std::unordered_set<int32_t> lines;
      for (int32_t line = result.get_first_line(zone); line >= 0 && lines.insert(line).second;
           line = result.get_next_line(line)) {
        std::unordered_set<int32_t> words;
        for (int32_t word = result.get_first_word(line); word >= 0 && words.insert(word).second;
             word = result.get_next_word(word)) {
          bool changed = false;
          int32_t previous = -1;
          std::unordered_set<int32_t> blobs;
          for (int32_t blob = result.get_first_blob(word); blob >= 0 && blobs.insert(blob).second;
               blob = result.get_next_blob(blob)) {
            // The call stands to the left of the || on purpose: the other way round, the first
            // change would short-circuit it and the remaining blobs of the word would go
            // uncorrected.
            changed = correct_look_alike_blob(result, previous, blob) || changed;
            previous = blob;
          }
          // Sorting waits until the whole word is walked, so a correction does not feed the next
          // test. In タ力二本 the 力 changes because of タ, but 二 still sees 力 before it and 本 after it,
          // and stays.
          if (changed) result.sort_word_blob_alternates(word);
        }
      }
    }
  }
}

}  // namespace ocr
