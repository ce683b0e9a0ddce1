// The lookups of ocr::Bigrams, its character lists and its loader.
#include "language_models/bigrams/bigrams.h"

#include <algorithm>
#include <set>

#include "foundation/text/character_classes.h"
#include "serialization/resource_loading.h"

namespace ocr {
namespace {

constexpr float kUnjudgedPair = 0.5f;

// Returns a pointer into the table's record, so that an absent pair (null) differs from a pair
// stored with the value 0.
const float* find_value(const common::BigramTable& table, char16_t first, char16_t second) {
  const common::BigramRecord* record = table.find(common::BigramKey{first, second});
  return record == nullptr ? nullptr : &record->second;
}

// One step of the monogram walk shared by the plain and the font lists.
template <class List>
void append_monogram(char16_t c, float p, std::set<common::ExtendedUnicode>& vertical_seen, List& out) {
  // The set holds vertical readings only, never plain characters. When two characters share one
  // vertical reading, it is listed once, with the probability of the first.
  const common::ExtendedUnicode plain{c, 0};
  if (vertical_seen.count(plain) == 0) out.emplace_back(plain, p);
  const common::ExtendedUnicode vertical = common::to_vertical_extended_unicode(c);
  if (vertical == plain) return;
  if (vertical_seen.insert(vertical).second) out.emplace_back(vertical, p);
}

}  // namespace

float Bigrams::bigram_probability(char16_t previous, char16_t current, int mode) const {
  char16_t c1 = previous;
  char16_t c2 = current;
  // One vertical form is enough to convert both characters, since the pair is looked up as a
  // whole.
  if (common::is_vertical_presentation_form(c1) || common::is_vertical_presentation_form(c2)) {
    c1 = common::vertical_to_horizontal_form(c1);
    c2 = common::vertical_to_horizontal_form(c2);
  }
  if (common::vertical_writing_class(c1) == 1) c1 = common::to_half_width(c1);
  if (common::vertical_writing_class(c2) == 1) c2 = common::to_half_width(c2);
  // Tested after the conversions above, so a character that they turn into a space is caught as
  // well.
  if (c1 == 0 || c2 == 0 || c1 == u' ' || c2 == u' ') return kUnjudgedPair;

  // The general table takes precedence: a pair found here never reaches the table of its
  // direction.
  if (const float* value = find_value(bigramsMap_, c1, c2)) return *value;
  const common::BigramTable& directed = mode == 2 ? bigramsMapHorizontal_ : bigramsMapVertical_;
  if (const float* value = find_value(directed, c1, c2)) return *value;

  // Last resort, an estimate from the single characters; if either is unknown the pair is worth 0.
  // Otherwise the product is capped: 0.01 * 0.02 = 0.0002 under a bound of 0.0001 gives 0.0001.
  const common::MonogramRecord* m1 = monogramsMap_.find(c1);
  if (m1 == nullptr) return 0.0f;
  const common::MonogramRecord* m2 = monogramsMap_.find(c2);
  if (m2 == nullptr) return 0.0f;
  const float product = m1->second * m2->second;
  // A product that is not a number fails the comparison and gives the bound.
  return static_cast<double>(product) < static_cast<double>(minimumRelativeProbability_)
             ? product
             : minimumRelativeProbability_;
}

float Bigrams::monogram_probability(char16_t c) const {
  const common::MonogramRecord* record = monogramsMap_.find(c);
  return record == nullptr ? 0.0f : record->second;
}

void Bigrams::get_monograms(common::MonogramList& out) const {
  // Shared by the whole walk, so the stored order of the records decides which entry of a
  // duplicate survives.
  std::set<common::ExtendedUnicode> vertical_seen;
  for (const common::MonogramRecord& record : monogramsMap_.values) {
    append_monogram(record.first, record.second, vertical_seen, out);
  }
}

void load_bigrams(Bigrams& target, const std::string& root_name, const std::filesystem::path& path) {
  common::load_object_from_file(target, root_name, path);
}

void load_bigrams(Bigrams& target, const std::filesystem::path& path) { load_bigrams(target, "bigrams", path); }

namespace internal {

void append_drawable_monograms(const Bigrams& bigrams, WideMonogramList& out,
                               const std::function<bool(char16_t)>& can_draw) {
  std::set<common::ExtendedUnicode> vertical_seen;
  for (const common::MonogramRecord& record : bigrams.monogramsMap_.values) {
    const char16_t c = record.first;
    if (c <= 0x024F && !common::is_latin_charset_character(c)) continue;
    // A character refused here loses its vertical reading too, because both are appended by the
    // call below.
    if (!can_draw(c)) continue;
    append_monogram(c, record.second, vertical_seen, out);
  }
}

void keep_most_probable(WideMonogramList& out, int n) {
  // A stable sort keeps entries of equal probability in their walk order, so the cut at n is
  // repeatable.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  // The cast turns a negative n into a huge count (-1 becomes 4294967295), so it returns here with
  // the list sorted but uncut, and begin() + n below stays in range.
  if (static_cast<size_t>(static_cast<unsigned>(n)) >= out.size()) return;
  const auto first_dropped = out.begin() + n;
  // Only the tail past the first n is partitioned, and stably, so the survivors stay sorted by
  // probability. With n = 2 and five entries whose fourth alone passes the test, the result is the
  // first, second and fourth.
  const auto kept_end = std::stable_partition(first_dropped, out.end(), [](const auto& entry) {
    return common::is_latin_charset_character(entry.first.unicode) && entry.first.unicode != u' ';
  });
  out.erase(kept_end, out.end());
}

}  // namespace internal

}  // namespace ocr
