// The check of the links of an ocr::BasicOCRResult read from outside: every
// identifier names -1 or a live record of its kind, the free lists name free
// entries once each, and no chain or blob or word graph loops back on
// itself. Each graph is checked by an iterative depth-first walk with three
// colours (unseen, on the walk's path, done).
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/result/basic_ocr_result.h"

namespace ocr {
namespace {

// Throws a std::string, not a std::exception, so a handler has to catch that type.
[[noreturn]] void fail(const std::string& what) { throw "inconsistent result: " + what; }

template <class T>
void check_free_list(const common::Pool<T>& pool, const char* kind) {
  // One flag for each pool entry, so a repeated identifier shows up in a single pass: a free list
  // of 4, 2, 4 fails at the second 4.
  std::vector<bool> seen(pool.size(), false);
  for (int32_t id : pool.free_ids()) {
    // The order of the tests matters: seen is indexed only once contains() has accepted the
    // identifier.
    if (!pool.contains(id) || pool.is_live(id) || seen[id]) {
      fail(std::string("the free list of the ") + kind + " pool names " + std::to_string(id));
    }
    seen[id] = true;
  }
}

template <class T>
void check_link(const common::Pool<T>& target, int32_t link, const char* kind, const char* field, size_t owner) {
  // The link is looked up in the pool of its target, which may differ from the owner's pool; owner
  // serves only the message.
  if (link == -1 || target.is_live(link)) return;
  fail(std::string("the ") + field + " of " + kind + " " + std::to_string(owner) + " is " + std::to_string(link));
}

// Up to two successors of a node in one graph.
template <class T, class Successors>
void check_acyclic(const common::Pool<T>& pool, const char* what, Successors successors) {
  enum : char { kUnseen, kOnPath, kDone };
  std::vector<char> colour(pool.size(), kUnseen);
  struct Frame {
    int32_t node;
    int next_successor;
  };
  std::vector<Frame> stack;
  for (size_t start = 0; start < pool.size(); ++start) {
    // Every live entry is tried as a start, not just the head of a chain, so a loop that no head
    // reaches is found too. Entries coloured by an earlier walk are skipped.
    if (!pool.is_live(static_cast<int32_t>(start)) || colour[start] != kUnseen) continue;
    stack.push_back({static_cast<int32_t>(start), 0});
    colour[start] = kOnPath;
    while (!stack.empty()) {
      // This reference dies when push_back below reallocates the stack, so the frame is not
      // touched after the push.
      Frame& frame = stack.back();
      const auto links = successors(pool[frame.node]);
      if (frame.next_successor >= static_cast<int>(links.size())) {
        colour[frame.node] = kDone;
        stack.pop_back();
        continue;
      }
      // The index advances before the descent, so the walk resumes at the following link when this
      // frame is on top again.
      const int32_t next = links[frame.next_successor++];
      if (next < 0) continue;
      // Only a node still on the path means a loop: with 0 -> 1 -> 0, node 0 is on the path when 1
      // names it. A node already done is merely shared by two paths and passes. The indexing has
      // no range test and relies on check_link having run first.
      if (colour[next] == kOnPath) fail(std::string("a loop through ") + what + " " + std::to_string(next));
      if (colour[next] == kUnseen) {
        colour[next] = kOnPath;
        stack.push_back({next, 0});
      }
    }
  }
}

template <class T, class F>
void for_each_live(const common::Pool<T>& pool, F f) {
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pool.is_live(static_cast<int32_t>(i))) f(i, pool[static_cast<int32_t>(i)]);
  }
}

}  // namespace

void BasicOCRResult::validate_links() const {
  // The order of the stages is fixed: the link checks must all pass before the walks, which index
  // by the links they follow.
  check_free_list(zones_, "zone");
  check_free_list(rows_, "row");
  check_free_list(cells_, "cell");
  check_free_list(lines_, "line");
  check_free_list(words_, "word");
  check_free_list(blobs_, "blob");
  if (first_zone_ != -1 && !zones_.is_live(first_zone_)) fail("the first zone is " + std::to_string(first_zone_));

  for_each_live(zones_, [&](size_t i, const BasicZone& z) {
    check_link(lines_, z.first_line, "zone", "first line", i);
    check_link(rows_, z.first_row, "zone", "first row", i);
    check_link(zones_, z.next_zone, "zone", "next zone", i);
  });
  for_each_live(rows_, [&](size_t i, const BasicRow& r) {
    check_link(cells_, r.first_cell, "row", "first cell", i);
    check_link(lines_, r.first_line, "row", "first line", i);
    check_link(rows_, r.next_row, "row", "next row", i);
  });
  for_each_live(cells_, [&](size_t i, const BasicCell& c) {
    check_link(lines_, c.first_line, "cell", "first line", i);
    check_link(cells_, c.next_cell, "cell", "next cell", i);
  });
  for_each_live(lines_, [&](size_t i, const BasicLine& l) {
    check_link(lines_, l.next_line, "line", "next line", i);
    check_link(lines_, l.next_line_in_row, "line", "next line in row", i);
    check_link(lines_, l.next_line_in_page, "line", "next line in page", i);
    check_link(words_, l.first_word, "line", "first word", i);
  });
  for_each_live(words_, [&](size_t i, const BasicWord& w) {
    check_link(words_, w.next_word, "word", "next word", i);
    check_link(blobs_, w.first_blob, "word", "first blob", i);
    check_link(words_, w.first_alternate, "word", "alternate", i);
  });
  for_each_live(blobs_, [&](size_t i, const BasicBlob& b) {
    check_link(blobs_, b.next_blob, "blob", "next blob", i);
    check_link(blobs_, b.first_alternate, "blob", "alternate", i);
    check_link(blobs_, b.original_blob, "blob", "original blob", i);
  });

  using One = std::array<int32_t, 1>;
  using Two = std::array<int32_t, 2>;
  // The walks over one link and over two share the same code; the array's size tells how many
  // successors a node has.
  check_acyclic(zones_, "zone", [](const BasicZone& z) { return One{z.next_zone}; });
  check_acyclic(rows_, "row", [](const BasicRow& r) { return One{r.next_row}; });
  check_acyclic(cells_, "cell", [](const BasicCell& c) { return One{c.next_cell}; });
  // The three chains of lines are walked separately, so a loop has to close within one kind of
  // link to be refused.
  check_acyclic(lines_, "line", [](const BasicLine& l) { return One{l.next_line}; });
  check_acyclic(lines_, "line", [](const BasicLine& l) { return One{l.next_line_in_row}; });
  check_acyclic(lines_, "line", [](const BasicLine& l) { return One{l.next_line_in_page}; });
  // Both links go into one walk because a loop can mix them: word 2 with next word 5, whose
  // alternate is 2, would pass two separate walks.
  check_acyclic(words_, "word", [](const BasicWord& w) { return Two{w.next_word, w.first_alternate}; });
  check_acyclic(blobs_, "blob", [](const BasicBlob& b) { return Two{b.next_blob, b.first_alternate}; });
}

}  // namespace ocr
