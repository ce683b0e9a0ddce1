// Splicing the words of a one-line result into a line of an
// ocr::BasicOCRResult, and the two edits of a word's blob graph (the graph of
// every blob reachable from its first blob through next and alternate links):
// pruning it to the word's box and cutting it off from another graph.
//
// The graph walks are depth first with an explicit stack and a visited set,
// so each blob is handled once and no walk recurses.
#include <unordered_set>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/chain_walk.h"

namespace ocr {
namespace {

// Source boxes: x and y exchanged when asked, then moved by (dx, dy).
Box place_box(Box box, double dx, double dy, bool swap_axes) {
  if (swap_axes) box = Box{box.y_max, box.x_max, box.y_min, box.x_min};
  return Box{box.x_max + dx, box.y_max + dy, box.x_min + dx, box.y_min + dy};
}

bool box_inside(const Box& inner, const Box& outer) {
  return inner.x_min >= outer.x_min && inner.y_min >= outer.y_min && inner.x_max <= outer.x_max &&
         inner.y_max <= outer.y_max;
}

}  // namespace

int32_t BasicOCRResult::splice_words_from_result(const OCRResult& source, int32_t line,
                                                 int32_t previous_word, int32_t next_word,
                                                 int32_t cut_blob, int32_t rest_blob, double dx,
                                                 double dy, bool swap_axes) {
  const int32_t page = source.get_first_page();
  if (page < 0) return next_word;
  const int32_t zone = source.get_first_text_zone(page);
  if (zone < 0) return next_word;
  const int32_t source_line = source.get_first_line(zone);
  if (source_line < 0) return next_word;
  const int32_t first_source_word = source.get_first_word(source_line);
  if (first_source_word < 0 || source.get_first_blob(first_source_word) < 0) return next_word;

  if (cut_blob >= 0) {
    blob_at(cut_blob).next_blob = -1;
    if (previous_word >= 0) {
      const std::vector<int32_t> chain = internal::collect_chain(
          word_at(previous_word).first_blob, [&](int32_t b) { return blob_at(b).next_blob; });
      if (!chain.empty()) {
        Box box = blob_at(chain.front()).coordinates;
        for (int32_t b : chain) box = box_union(box, blob_at(b).coordinates);
        word_at(previous_word).coordinates = box;
      }
      prune_blob_graph_to_word_box(previous_word);
    }
  }

  int32_t last_inserted = -1;
  auto link_after = [&](int32_t word) {
    if (last_inserted >= 0) {
      word_at(last_inserted).next_word = word;
    } else if (previous_word >= 0) {
      word_at(previous_word).next_word = word;
    } else {
      line_at(line).first_word = word;
    }
  };
  const std::vector<int32_t> source_words =
      internal::collect_chain(first_source_word, [&](int32_t w) { return source.get_next_word(w); });
  for (int32_t w : source_words) {
    const int32_t first_blob = source.get_first_blob(w);
    if (first_blob < 0) continue;
    int32_t first_new = -1, last_new = -1;
    for (int32_t b : internal::collect_chain(first_blob, [&](int32_t x) { return source.get_next_blob(x); })) {
      const int32_t id = blobs_.add(BasicBlob(-1, -1, -1, source.get_blob_local_proba(b),
                                              source.get_blob_global_proba(b), 0.0, source.get_blob_value(b),
                                              place_box(source.get_blob_box(b), dx, dy, swap_axes),
                                              source.get_blob_point_size(b), 100, 10, kEngineUnset, false));
      if (last_new >= 0) blob_at(last_new).next_blob = id;
      if (first_new < 0) first_new = id;
      last_new = id;
    }
    const int32_t word = words_.add(BasicWord(-1, first_new, -1, 1.0, 1.0,
                                              place_box(source.get_word_box(w), dx, dy, swap_axes),
                                              source.is_word_flagged(w)));
    link_after(word);
    last_inserted = word;
  }
  if (last_inserted < 0) return -1;

  int32_t last_linked = last_inserted;
  if (rest_blob >= 0) {
    const int32_t rest = words_.add(BasicWord(-1, rest_blob, -1, 1.0, 1.0, get_blob_box(rest_blob), false));
    word_at(last_inserted).next_word = rest;
    last_linked = rest;
  }
  word_at(last_linked).next_word = next_word;
  return last_inserted;
}

void BasicOCRResult::prune_blob_graph_to_word_box(int32_t word) {
  const Box word_box = get_word_box(word);
  const int32_t first = word_at(word).first_blob;
  if (first < 0) return;
  std::vector<int32_t> stack{first};
  std::unordered_set<int32_t> visited;
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (!visited.insert(x).second) continue;
    const int32_t next = blob_at(x).next_blob;
    if (next >= 0) {
      if (box_inside(blob_at(next).coordinates, word_box)) {
        stack.push_back(next);
      } else {
        blob_at(x).next_blob = -1;
      }
    }
    // The first alternate inside the box; a loop among the skipped
    // alternates ends the search.
    std::unordered_set<int32_t> skipped;
    int32_t alternate = blob_at(x).first_alternate;
    while (alternate >= 0 && !box_inside(blob_at(alternate).coordinates, word_box)) {
      if (!skipped.insert(alternate).second) {
        alternate = -1;
        break;
      }
      alternate = blob_at(alternate).first_alternate;
    }
    blob_at(x).first_alternate = alternate;
    if (alternate >= 0) stack.push_back(alternate);
  }
}

void BasicOCRResult::separate_blob_graphs(int32_t blob, int32_t word) {
  if (blob < 0 || word < 0) return;
  std::unordered_set<int32_t> cut_off;
  std::vector<int32_t> stack{blob};
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (!cut_off.insert(x).second) continue;
    const BasicBlob& record = blob_at(x);
    if (record.first_alternate >= 0) stack.push_back(record.first_alternate);
    if (record.next_blob >= 0) stack.push_back(record.next_blob);
  }
  BasicWord& w = word_at(word);
  if (w.first_blob < 0) return;
  if (cut_off.count(w.first_blob)) {
    w.first_blob = -1;
    return;
  }
  std::unordered_set<int32_t> visited;
  stack.assign(1, w.first_blob);
  while (!stack.empty()) {
    const int32_t x = stack.back();
    stack.pop_back();
    if (!visited.insert(x).second) continue;
    BasicBlob& record = blob_at(x);
    if (record.next_blob >= 0 && cut_off.count(record.next_blob)) record.next_blob = -1;
    if (record.first_alternate >= 0 && cut_off.count(record.first_alternate)) record.first_alternate = -1;
    if (record.first_alternate >= 0) stack.push_back(record.first_alternate);
    if (record.next_blob >= 0) stack.push_back(record.next_blob);
  }
}

}  // namespace ocr
