// Candidate order, identity and the word-candidate lists of
// ocr::BasicSingleBlobResult.
#include "engine/single_blob_result.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/result/chain_walk.h"
#include "engine/result/ocr_result.h"

namespace ocr {

bool candidate_before(const SingleCharCandidate& a, const SingleCharCandidate& b) {
  // Distance counts only on exactly equal probabilities: 0.90 at distance 5 goes before 0.89 at
  // distance 1.
  if (!(a.proba == b.proba)) return a.proba > b.proba;
  if (!(a.distance == b.distance)) return a.distance < b.distance;
  return a.value < b.value;  // unit by unit, a proper prefix first
}

// Must use the same fields as the equality in merge_word_candidates, value and is_rotated, or
// equal candidates would land in different buckets and both be kept.
uint32_t candidate_key_hash(const SingleCharCandidate& c) {
  uint64_t h = 14695981039346656037ull;
  for (char16_t unit : c.value) {
    h = (h ^ static_cast<uint8_t>(unit & 0xFF)) * 1099511628211ull;
    h = (h ^ static_cast<uint8_t>(unit >> 8)) * 1099511628211ull;
  }
  return static_cast<uint32_t>(h) + (c.is_rotated ? 1u : 0u);
}

// The order of the arguments matters: the prefix text goes in front, and is_rotated stays that of
// current, so a whole reading carries the flag of its last blob.
void append_candidate(SingleCharCandidate& current, const SingleCharCandidate& prefix) {
  // Also keeps the divisions below away from a zero total when current has no pixels either.
  if (prefix.nb_pixels == 0) return;  // the start of a word
  const double n = current.nb_pixels;
  const double m = prefix.nb_pixels;
  // Mean weighted by pixels, so a large glyph counts for more than a small one. A prefix of 10
  // pixels at 0.5 and a current of 30 pixels at 0.9 give (5 + 27) / 40 = 0.8.
  current.proba = (m * prefix.proba + n * current.proba) / (n + m);
  current.distance = (m * prefix.distance + n * current.distance) / (n + m);
  current.value = prefix.value + current.value;
  current.box.x_max = std::max(current.box.x_max, prefix.box.x_max);
  current.box.y_max = std::max(current.box.y_max, prefix.box.y_max);
  current.box.x_min = std::min(current.box.x_min, prefix.box.x_min);
  current.box.y_min = std::min(current.box.y_min, prefix.box.y_min);
  // The sum becomes the weight of the whole reading when the next blob is folded in.
  current.nb_pixels = current.nb_pixels + prefix.nb_pixels;
}

int32_t BasicSingleBlobResult::get_first_alternative() const { return alternatives_.empty() ? -1 : 0; }

int32_t BasicSingleBlobResult::get_next_alternative(const int32_t& id) const {
  // With three alternatives, id 1 gives 2 and id 2 gives -1; a negative id gives -1 as well, so a
  // loop cannot restart from none.
  return id >= 0 && id + 1 < static_cast<int64_t>(alternatives_.size()) ? id + 1 : -1;
}

// at() throws std::out_of_range for a bad id, including -1, which turns into a huge index.
Box BasicSingleBlobResult::get_alternative_box(const int32_t& id) const { return alternatives_.at(id).box; }
const std::u16string& BasicSingleBlobResult::get_alternative_value(const int32_t& id) const {
  return alternatives_.at(id).value;
}
int BasicSingleBlobResult::get_alternative_point_size(const int32_t&) const { return 10; }
double BasicSingleBlobResult::get_alternative_global_proba(const int32_t& id) const {
  return alternatives_.at(id).proba;
}
double BasicSingleBlobResult::get_alternative_local_proba(const int32_t& id) const {
  // The field returned is the distance, so smaller is better here, unlike the global value above.
  return alternatives_.at(id).distance;
}
// Throws a plain string literal, which handlers for std::exception or std::string do not catch.
bool BasicSingleBlobResult::alternative_flag_1(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::alternative_flag_2(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::alternative_flag_3(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::alternative_flag_4(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::alternative_flag_5(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::alternative_flag_6(const int32_t&) const { throw "not implemented"; }
bool BasicSingleBlobResult::is_alternative_rotated(const int32_t& id) const {
  return alternatives_.at(id).is_rotated;
}
int BasicSingleBlobResult::get_alternative_font_code(const int32_t&) const { throw "not implemented"; }
double BasicSingleBlobResult::get_best_proba() const {
  // Reads the first entry without searching, so it is the best one only while the list is sorted,
  // as merge_word_candidates leaves it.
  return alternatives_.empty() ? 0.0 : alternatives_[0].proba;
}
std::string BasicSingleBlobResult::get_class_name() const { return "BasicSingleBlobResult"; }

void BasicSingleBlobResult::build_word_candidates(const OCRResult& result, int max_candidates,
                                                  double max_ratio, bool combine_blobs) {
  // A negative count has no real root below (pow gives NaN, and NaN to int is
  // undefined): refused before anything changes.
  if (max_candidates < 0) {
    throw std::string("build_word_candidates: max_candidates must not be negative, got ") +
        std::to_string(max_candidates);
  }
  // Cleared before the lookups, so each early return below leaves an empty list rather than the
  // previous word's readings.
  alternatives_.clear();
  const int32_t page = result.get_first_page();
  const int32_t zone = result.get_first_text_zone(page);
  const int32_t line = result.get_first_line(zone);
  if (line < 0) return;
  const int32_t word = result.get_first_word(line);
  if (word < 0) return;
  // Without combining, a line of several words yields no candidates at all.
  if (!combine_blobs && result.get_next_word(word) >= 0) return;
  const int32_t first_blob = result.get_first_blob(word);
  if (first_blob < 0) return;
  const size_t n =
      internal::collect_chain(first_blob, [&](int32_t b) { return result.get_next_blob(b); }).size();
  // Spreads about ten times the wanted count over the positions. For 5 candidates and 2 blobs the
  // root is the cube root of 50, about 3.68, so 3 choices per blob and up to 9 readings before the
  // merge. The floor of 1 below keeps the blob itself when max_candidates is 0.
  const double root = std::pow(10.0 * max_candidates, 1.0 / (static_cast<double>(n) + 1.0));
  const int per_blob = std::max(1, static_cast<int>(root));
  enumerate_word_candidates(result, first_blob, combine_blobs, per_blob);
  merge_word_candidates(max_candidates, max_ratio);
}

// Depth first over the blobs of the word, each position taking the blob and
// then its alternates. An explicit stack keeps the order of the recursive
// formulation: the subtree of the next blob is finished before the next
// alternate of the current position is tried. The blobs of the reading being
// built are kept as a path; a next link back to one of them (a graph that
// loops, possible in a result from outside) ends the reading there.
void BasicSingleBlobResult::enumerate_word_candidates(const OCRResult& result, int32_t blob,
                                                      bool combine_blobs, int per_blob) {
  struct Frame {
    int32_t blob;
    SingleCharCandidate prefix;
    // Choices left at this position, the current one included: 3 allows the blob and two
    // alternates.
    int remaining;
    size_t depth;  // position of the blob in the reading
  };
  std::vector<int32_t> path;  // the blobs at positions 0 .. depth - 1
  std::vector<Frame> stack;
  stack.push_back(Frame{blob, SingleCharCandidate{}, per_blob, 0});
  while (!stack.empty()) {
    Frame frame = std::move(stack.back());
    stack.pop_back();
    // The reading is complete and the prefix holds all of it. Only the combining branch pushes
    // such a frame, since the first blob is checked by the caller.
    if (frame.blob < 0) {
      alternatives_.push_back(std::move(frame.prefix));
      continue;
    }
    // Drops the deeper blobs of the reading just finished, so the loop test below sees only the
    // blobs of this one.
    path.resize(frame.depth);
    path.push_back(frame.blob);
    SingleCharCandidate c;
    c.proba = result.get_blob_local_proba(frame.blob);
    c.distance = result.get_distance_to_model(frame.blob);
    c.value = result.get_blob_value(frame.blob);
    c.box = result.get_blob_box(frame.blob);
    c.nb_pixels = result.get_blob_nb_pixels(frame.blob);
    c.is_rotated = result.is_blob_rotated(frame.blob);

    const int32_t alt = result.get_next_alternate_blob(frame.blob);
    if (alt >= 0 && frame.remaining > 1) {
      // Pushed before the next blob's frame, so it is popped after that whole subtree. The prefix
      // is copied, not moved, because append_candidate still reads it below, and the depth is
      // unchanged because an alternate takes the same position.
      stack.push_back(Frame{alt, frame.prefix, frame.remaining - 1, frame.depth});
    }
    // Follows the link of the blob chosen here, so an alternate leads on through its own next
    // link.
    int32_t next = result.get_next_blob(frame.blob);
    if (next >= 0 && std::find(path.begin(), path.end(), next) != path.end()) next = -1;
    if (combine_blobs) {
      append_candidate(c, frame.prefix);
      // Capped after every fold, and the capped value is what the next fold averages: a lone blob
      // at 0.95 ends at 0.8.
      if (c.proba > 0.8) c.proba = 0.8;
      stack.push_back(Frame{next, std::move(c), per_blob, frame.depth + 1});
    } else if (next < 0) {
      // Without combining, a blob becomes a candidate only when nothing follows it, and its
      // probability is not capped.
      alternatives_.push_back(std::move(c));
    }
  }
}

void BasicSingleBlobResult::merge_word_candidates(int max_candidates, double max_ratio) {
  struct KeyHash {
    size_t operator()(const SingleCharCandidate& c) const { return candidate_key_hash(c); }
  };
  struct KeyEqual {
    bool operator()(const SingleCharCandidate& a, const SingleCharCandidate& b) const {
      return a.is_rotated == b.is_rotated && a.value == b.value;
    }
  };
  std::vector<SingleCharCandidate> kept;
  // Maps each identity to its position in kept, which stays in order of first appearance until the
  // sort.
  std::unordered_map<SingleCharCandidate, size_t, KeyHash, KeyEqual> index;
  for (SingleCharCandidate& c : alternatives_) {
    auto found = index.find(c);
    if (found == index.end()) {
      // Must come before the push: the key is copied from c while its text is still there, and
      // kept.size() is the position c is about to take.
      index.emplace(c, kept.size());
      kept.push_back(std::move(c));
    } else if (candidate_before(c, kept[found->second])) {
      // The map keeps its old key, which still fits because the replacement has the same text and
      // rotation.
      kept[found->second] = std::move(c);
    }
  }
  // Identities are unique by now, so full ties are left only between a rotated and an upright
  // candidate of the same text; those keep the order in which they were found.
  std::stable_sort(kept.begin(), kept.end(), candidate_before);
  // A negative count means no cap when this is called directly. The ratio cut relies on the sort,
  // since it compares the best with the last: with a best of 0.8 and a ratio of 10, a last entry
  // at 0.05 goes (0.8 > 0.5) and one at 0.1 stays.
  if (max_candidates >= 0 && kept.size() > static_cast<size_t>(max_candidates)) kept.resize(max_candidates);
  while (!kept.empty() && kept.front().proba > max_ratio * kept.back().proba) kept.pop_back();
  // Until this assignment alternatives_ holds moved-from entries, so nothing above may read it
  // again after the loop.
  alternatives_ = std::move(kept);
}

}  // namespace ocr
