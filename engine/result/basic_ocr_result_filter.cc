// Two passes over the blob alternates of every word of an
// ocr::BasicOCRResult: dropping weak or duplicated alternates, and recording
// on each alternate the other engines that proposed the same character.
//
// Both walk a word's blob graph in the order of the recursive walk (an
// alternate chain when first reached through a next link or as the word's
// first blob, then everything after it along next links, then its
// alternates), kept on an explicit stack of frames.
//
// Filtering, per chain: the alternates of one segmentation share a pixel
// count. An alternate is dropped when its local probability is below a third
// of the best one at its pixel count, or when the same character at that
// pixel count came with a better probability from the other one of the VESK
// and KOV engines.
#include <cstddef>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/chain_walk.h"

namespace ocr {

using internal::collect_chain;

namespace {

// (word, previous blob, blob): one visit of the filter.
struct FilterVisit {
  int32_t word, previous, blob;
  friend bool operator==(const FilterVisit&, const FilterVisit&) = default;
};

struct FilterVisitHash {
  size_t operator()(const FilterVisit& v) const {
    uint64_t h = static_cast<uint32_t>(v.word);
    h = h * 65599u + static_cast<uint32_t>(v.previous);
    h = h * 65599u + static_cast<uint32_t>(v.blob);
    return static_cast<size_t>(h);
  }
};

// Best alternate of one character at one pixel count.
struct BestOfCharacter {
  double proba;
  int32_t engine_kind;
};

// A character key: pixel count as an unsigned 16-bit value and the first
// UTF-16 unit of the value (-1 for an empty value, which has none).
using CharacterKey = std::pair<uint16_t, int32_t>;

CharacterKey character_key(const BasicBlob& blob) {
  return {static_cast<uint16_t>(blob.nb_pixels), blob.value.empty() ? -1 : int32_t{blob.value.front()}};
}

bool vesk_against_kov(int32_t better_kind, int32_t kind) {
  return (better_kind == kEngineKov && kind == kEngineVesk) || (better_kind == kEngineVesk && kind == kEngineKov);
}

struct FilterFrame {
  int32_t previous, blob;
  bool head;
  int stage;  // 0: filter, 1: go along next, 2: go along alternate, 3: done
};

}  // namespace

void BasicOCRResult::filter_word_alternates(int32_t word) {
  std::unordered_set<FilterVisit, FilterVisitHash> visited;
  std::vector<FilterFrame> stack;
  auto enter = [&](int32_t previous, int32_t blob, bool head) {
    if (blob >= 0 && visited.insert({word, previous, blob}).second) stack.push_back({previous, blob, head, 0});
  };
  enter(-1, word_at(word).first_blob, true);
  while (!stack.empty()) {
    FilterFrame& frame = stack.back();
    const FilterFrame f = frame;
    if (f.stage == 0) {
      frame.stage = 1;
      if (!f.head) continue;
      const std::vector<int32_t> chain =
          collect_chain(f.blob, [&](int32_t b) { return blob_at(b).first_alternate; });
      std::map<int32_t, double> best_at_count;
      std::map<CharacterKey, BestOfCharacter> best_of_character;
      for (int32_t a : chain) {
        const BasicBlob& blob = blob_at(a);
        auto [at_count, new_count] = best_at_count.try_emplace(blob.nb_pixels, blob.local_proba);
        if (!new_count && blob.local_proba > at_count->second) at_count->second = blob.local_proba;
        auto [of_char, new_char] =
            best_of_character.try_emplace(character_key(blob), BestOfCharacter{blob.local_proba, blob.engine_kind});
        if (!new_char && blob.local_proba > of_char->second.proba) {
          of_char->second = {blob.local_proba, blob.engine_kind};
        }
      }
      int32_t kept = -1;
      for (int32_t a : chain) {
        const BasicBlob& blob = blob_at(a);
        const double q = blob.local_proba;
        const BestOfCharacter& best = best_of_character.at(character_key(blob));
        const double q1 = best_at_count.at(blob.nb_pixels);
        const bool drop = q1 / 3.0 > q || (best.proba > q && vesk_against_kov(best.engine_kind, blob.engine_kind));
        if (!drop) {
          kept = a;
          continue;
        }
        const int32_t after = blob.first_alternate;
        if (kept >= 0) {
          blob_at(kept).first_alternate = after;
        } else if (f.previous >= 0) {
          blob_at(f.previous).next_blob = after;
        } else {
          word_at(word).first_blob = after;
        }
      }
    } else if (f.stage == 1) {
      frame.stage = 2;
      enter(f.blob, blob_at(f.blob).next_blob, true);
    } else if (f.stage == 2) {
      frame.stage = 3;
      enter(f.previous, blob_at(f.blob).first_alternate, false);
    } else {
      stack.pop_back();
    }
  }
}

void BasicOCRResult::filter_all_alternates() {
  for (int32_t line : text_zone_lines()) {
    for (int32_t word : collect_chain(line_at(line).first_word, [&](int32_t w) { return word_at(w).next_word; })) {
      filter_word_alternates(word);
    }
  }
}

void BasicOCRResult::collect_word_engine_kinds(int32_t word) {
  std::unordered_set<int32_t> visited;
  struct Frame {
    int32_t blob;
    int stage;  // 0: collect, 1: go along next, 2: go along alternate, 3: done
  };
  std::vector<Frame> stack;
  // Only a chain's head starts a collection; its alternates are marked by it
  // and end their walk on entry.
  auto enter = [&](int32_t blob) {
    if (blob >= 0 && !visited.count(blob)) stack.push_back({blob, 0});
  };
  enter(word_at(word).first_blob);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const int32_t b = frame.blob;
    if (frame.stage == 0) {
      frame.stage = 1;
      if (visited.count(b)) {
        frame.stage = 3;
        continue;
      }
      // The whole chain, also past an alternate that another chain reached
      // first (two chains may end in the same alternates).
      const std::vector<int32_t> chain =
          collect_chain(b, [&](int32_t a) { return blob_at(a).first_alternate; });
      visited.insert(chain.begin(), chain.end());
      std::map<int32_t, std::u16string> flagged;  // engine kind -> value
      for (int32_t a : chain) {
        const BasicBlob& blob = blob_at(a);
        if (blob.engine_flag) flagged[blob.engine_kind] = blob.value;
      }
      for (int32_t a : chain) {
        BasicBlob& blob = blob_at(a);
        for (const auto& [kind, value] : flagged) {
          if (value == blob.value && kind != blob.engine_kind) {
            blob.other_engine_kinds.push_back(static_cast<uint32_t>(kind));
          }
        }
      }
    } else if (frame.stage == 1) {
      frame.stage = 2;
      enter(blob_at(b).next_blob);
    } else if (frame.stage == 2) {
      frame.stage = 3;
      enter(blob_at(b).first_alternate);
    } else {
      stack.pop_back();
    }
  }
}

void BasicOCRResult::collect_all_other_engine_kinds() {
  for (int32_t line : text_zone_lines()) {
    for (int32_t word : collect_chain(line_at(line).first_word, [&](int32_t w) { return word_at(w).next_word; })) {
      collect_word_engine_kinds(word);
    }
  }
}

}  // namespace ocr
