// The passes that tidy a finished ocr::BasicOCRResult: line boxes, word
// merging, the direction fix of zones of one-character lines, the ordering of
// alternates best first, the filtering of weak or duplicated blob alternates
// and the collection of the other engine kinds that proposed a character.
//
// Method: an alternate chain is sorted by a bottom-up merge sort on the
// linked list itself (stable: of two equal nodes the earlier stays first;
// key: global probability, then local probability, larger first). The walks
// over a word's blob graph or a line's word graph follow the order of a
// depth-first walk (a node's next link and everything below it before its
// alternate link), kept on an explicit stack of frames, with a visited set or
// memo per word or line so that shared parts are handled once.
#include <cstddef>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/chain_walk.h"
#include "engine/result/text_dump.h"

namespace ocr {

using internal::collect_chain;

namespace {

// Sorts the chain from `head` along link(); take_first(a, b) tells whether a
// goes before b. Returns the new head. A chain longer than max_length loops
// back on itself and is refused.
template <class Link, class TakeFirst>
int32_t merge_sort_chain(int32_t head, size_t max_length, Link link, TakeFirst take_first) {
  size_t n = 0;
  for (int32_t x = head; x >= 0; x = link(x)) {
    if (++n > max_length) throw std::string("an alternate chain loops back on itself");
  }
  // Cuts the chain after k elements; returns the rest.
  auto split = [&](int32_t x, size_t k) {
    for (size_t i = 1; i < k && x >= 0; ++i) x = link(x);
    if (x < 0) return int32_t{-1};
    const int32_t rest = link(x);
    link(x) = -1;
    return rest;
  };
  for (size_t width = 1; width < n; width *= 2) {
    int32_t sorted_head = -1, sorted_tail = -1;
    int32_t rest = head;
    while (rest >= 0) {
      int32_t left = rest;
      int32_t right = split(left, width);
      rest = split(right, width);
      while (left >= 0 || right >= 0) {
        int32_t taken;
        if (right < 0 || (left >= 0 && take_first(left, right))) {
          taken = left;
          left = link(left);
        } else {
          taken = right;
          right = link(right);
        }
        if (sorted_tail < 0) {
          sorted_head = taken;
        } else {
          link(sorted_tail) = taken;
        }
        sorted_tail = taken;
      }
    }
    link(sorted_tail) = -1;
    head = sorted_head;
  }
  return head;
}

bool takes_first(double global_a, double local_a, double global_b, double local_b) {
  return global_a > global_b || (global_a == global_b && local_a >= local_b);
}

}  // namespace

void BasicOCRResult::compute_line_box(int32_t line) {
  const std::vector<int32_t> words =
      collect_chain(line_at(line).first_word, [&](int32_t w) { return word_at(w).next_word; });
  if (words.empty()) return;
  Box box = word_at(words.front()).coordinates;
  for (int32_t w : words) box = box_union(box, word_at(w).coordinates);
  line_at(line).coordinates = box;
}

// --- word merging ---

int32_t BasicOCRResult::merge_words(int32_t a, int32_t b) {
  const BasicWord second = word_at(b);
  BasicWord& first = word_at(a);
  first.next_word = second.next_word;
  first.coordinates = box_union(first.coordinates, second.coordinates);
  if (first.first_blob < 0) {
    // Nothing to continue from: the merged word is the second's characters.
    first.first_blob = second.first_blob;
    return a;
  }
  std::vector<int32_t> stack{first.first_blob};
  std::unordered_set<int32_t> visited;
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (!visited.insert(x).second) continue;
    BasicBlob& blob = blob_at(x);
    if (blob.next_blob == -1) {
      blob.next_blob = second.first_blob;
    } else if (blob.next_blob >= 0) {
      stack.push_back(blob.next_blob);
    }
    if (blob.first_alternate >= 0) stack.push_back(blob.first_alternate);
  }
  return a;
}

void BasicOCRResult::merge_words_from(int32_t word) {
  // From the end of the line back to `word`: each word is merged with its
  // next word once everything after that next word has been merged.
  const std::vector<int32_t> chain = collect_chain(word, [&](int32_t w) { return word_at(w).next_word; });
  for (size_t i = chain.size(); i-- > 0;) {
    const int32_t next = word_at(chain[i]).next_word;
    if (next < 0) continue;
    if (!needs_space_after_word(*this, chain[i])) merge_words(chain[i], next);
  }
}

void BasicOCRResult::merge_words_pass() {
  for (int32_t line : text_zone_lines()) {
    if (line_at(line).first_word >= 0) merge_words_from(line_at(line).first_word);
  }
}

// --- direction fix ---

bool BasicOCRResult::merge_single_char_lines(int32_t zone) {
  const int32_t first = get_first_line(zone);
  if (first < 0 || line_at(first).next_line < 0) return false;
  const std::vector<int32_t> lines = collect_chain(first, [&](int32_t l) { return line_at(l).next_line; });
  auto chain_end = [&](int32_t w) {
    return collect_chain(w, [&](int32_t x) { return word_at(x).next_word; }).back();
  };
  Box box = line_at(first).coordinates;
  int32_t last = line_at(first).first_word >= 0 ? chain_end(line_at(first).first_word) : -1;
  for (size_t i = 1; i < lines.size(); ++i) {
    const BasicLine& line = line_at(lines[i]);
    box = box_union(box, line.coordinates);
    if (line.first_word < 0) continue;
    if (last < 0) {
      line_at(first).first_word = line.first_word;
    } else {
      word_at(last).next_word = line.first_word;
    }
    last = chain_end(line.first_word);
  }
  line_at(first).next_line = -1;
  line_at(first).coordinates = box;
  return true;
}

bool BasicOCRResult::merge_single_char_lines_reversed(int32_t zone) {
  const int32_t first = get_first_line(zone);
  if (first < 0 || line_at(first).next_line < 0) return false;
  const std::vector<int32_t> lines = collect_chain(first, [&](int32_t l) { return line_at(l).next_line; });
  Box box = line_at(first).coordinates;
  int32_t head = line_at(first).first_word;
  for (size_t i = 1; i < lines.size(); ++i) {
    const BasicLine& line = line_at(lines[i]);
    box = box_union(box, line.coordinates);
    if (line.first_word < 0) continue;
    const int32_t last = collect_chain(line.first_word, [&](int32_t x) { return word_at(x).next_word; }).back();
    word_at(last).next_word = head;
    head = line.first_word;
  }
  line_at(first).first_word = head;
  line_at(first).next_line = -1;
  line_at(first).coordinates = box;
  return true;
}

void BasicOCRResult::fix_zone_directions() {
  for (int32_t zone : text_zones()) {
    bool single_chars = true;
    for (int32_t line : collect_chain(get_first_line(zone), [&](int32_t l) { return get_next_line(l); })) {
      const int32_t word = line_at(line).first_word;
      if (word < 0 || word_at(word).next_word >= 0) {
        single_chars = false;
        break;
      }
      const int32_t blob = word_at(word).first_blob;
      if (blob < 0 || blob_at(blob).next_blob >= 0) {
        single_chars = false;
        break;
      }
    }
    if (!single_chars) continue;
    const int32_t direction = get_text_direction(zone);
    const bool merged = direction == kHorizontalText || direction == 0 ? merge_single_char_lines(zone)
                                                                      : merge_single_char_lines_reversed(zone);
    if (!merged) continue;
    if (direction == kHorizontalText) {
      zone_at(zone).text_direction = kVerticalText;
    } else if (direction == kVerticalText) {
      zone_at(zone).text_direction = kHorizontalText;
    }
  }
}

// --- alternate ordering ---

void BasicOCRResult::sort_blob_alternates(int32_t& blob) {
  blob = merge_sort_chain(
      blob, blobs_.size(), [&](int32_t x) -> int32_t& { return blob_at(x).first_alternate; },
      [&](int32_t a, int32_t b) {
        return takes_first(blob_at(a).global_proba, blob_at(a).local_proba, blob_at(b).global_proba,
                           blob_at(b).local_proba);
      });
}

void BasicOCRResult::sort_word_alternates(int32_t& word) {
  word = merge_sort_chain(
      word, words_.size(), [&](int32_t x) -> int32_t& { return word_at(x).first_alternate; },
      [&](int32_t a, int32_t b) {
        return takes_first(word_at(a).global_proba, word_at(a).local_proba, word_at(b).global_proba,
                           word_at(b).local_proba);
      });
}

namespace {

// A depth-first walk over next and alternate links in the order of the
// recursive walk: visit(x) handles x (which may rewrite its next link and
// name a node to visit next), everything below that node, then x's
// alternate, read only once the next side is done.
struct GraphFrame {
  int32_t node;
  int stage;  // 0: handle the node, 1: go to the alternate, 2: done
};

template <class Handle, class Alternate>
void walk_next_then_alternate(int32_t start, Handle handle, Alternate alternate) {
  std::unordered_set<int32_t> visited;
  std::vector<GraphFrame> stack;
  auto enter = [&](int32_t node) {
    if (node >= 0 && visited.insert(node).second) stack.push_back({node, 0});
  };
  enter(start);
  while (!stack.empty()) {
    GraphFrame& frame = stack.back();
    const int32_t node = frame.node;
    if (frame.stage == 0) {
      frame.stage = 1;
      enter(handle(node));
    } else if (frame.stage == 1) {
      frame.stage = 2;
      enter(alternate(node));
    } else {
      stack.pop_back();
    }
  }
}

}  // namespace

void BasicOCRResult::sort_word_blob_alternates(int32_t word) {
  std::unordered_map<int32_t, int32_t> memo;
  sort_word_blob_alternates(word, memo);
}

void BasicOCRResult::sort_word_blob_alternates(int32_t word, std::unordered_map<int32_t, int32_t>& memo) {
  // A chain already sorted (through another word of the line) is only
  // relinked: sorting it again from its old head would see just the part of
  // the sorted chain after that head and drop the better alternates.
  auto sorted_head = [&](int32_t head) -> std::pair<int32_t, bool> {
    if (const auto found = memo.find(head); found != memo.end()) return {found->second, false};
    int32_t sorted = head;
    sort_blob_alternates(sorted);
    memo[head] = sorted;
    memo[sorted] = sorted;
    return {sorted, true};
  };
  const int32_t first = word_at(word).first_blob;
  if (first < 0) return;
  const auto [head, fresh] = sorted_head(first);
  word_at(word).first_blob = head;
  if (!fresh) return;
  walk_next_then_alternate(
      head,
      [&](int32_t x) -> int32_t {
        const int32_t next = blob_at(x).next_blob;
        if (next < 0) return -1;
        const auto [sorted, fresh_next] = sorted_head(next);
        blob_at(x).next_blob = sorted;
        return fresh_next ? sorted : -1;
      },
      [&](int32_t x) { return blob_at(x).first_alternate; });
}

void BasicOCRResult::sort_line_alternates(int32_t line) {
  int32_t head = line_at(line).first_word;
  if (head < 0) return;
  sort_word_alternates(head);
  line_at(line).first_word = head;
  std::unordered_map<int32_t, int32_t> blob_memo;  // blob chain head -> sorted head
  sort_word_blob_alternates(head, blob_memo);
  std::unordered_map<int32_t, int32_t> memo;  // word chain head -> sorted head
  walk_next_then_alternate(
      head,
      [&](int32_t y) -> int32_t {
        if (y != head) sort_word_blob_alternates(y, blob_memo);
        const int32_t next = word_at(y).next_word;
        if (next < 0) return -1;
        if (const auto found = memo.find(next); found != memo.end()) {
          word_at(y).next_word = found->second;
          return -1;
        }
        int32_t sorted = next;
        sort_word_alternates(sorted);
        word_at(y).next_word = sorted;
        memo[next] = sorted;
        return sorted;
      },
      [&](int32_t y) { return word_at(y).first_alternate; });
}

void BasicOCRResult::sort_all_alternates() {
  for (int32_t line : text_zone_lines()) sort_line_alternates(line);
}

}  // namespace ocr
