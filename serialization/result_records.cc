// Consistency checks of a result read from a file, and the registration of
// the result classes.
//
// Each "next" link gives every record at most one successor, so a chain that
// loops is found by one pass over the records: walk from every record not yet
// seen, marking the records of the current walk; meeting a mark of the
// current walk is a loop, meeting an earlier walk's mark ends the walk.
#include "serialization/result_records.h"

#include <functional>

#include "serialization/loader_catalogue.h"

namespace ocr {
namespace {

template <class T>
using Link = std::function<int32_t(const T&)>;

template <class T>
void check_free_list(const common::Pool<T>& pool, const char* kind) {
  const size_t size = pool.size();
  std::vector<bool> freed(size, false);
  for (int32_t id : pool.free_ids()) {
    if (id < 0 || static_cast<size_t>(id) >= size) {
      throw "error, the free list of the " + std::string(kind) + " names " + std::to_string(id) + " but there are " +
          std::to_string(size) + " " + kind;
    }
    if (freed[static_cast<size_t>(id)] || pool.elements()[static_cast<size_t>(id)].second) {
      throw "error, the free list of the " + std::string(kind) + " names " + std::to_string(id) +
          (freed[static_cast<size_t>(id)] ? " twice" : ", which is in use");
    }
    freed[static_cast<size_t>(id)] = true;
  }
  for (size_t i = 0; i < size; ++i) {
    if (!pool.elements()[i].second && !freed[i]) {
      throw "error, the " + std::string(kind) + " " + std::to_string(i) + " is neither in use nor in the free list";
    }
  }
}

void check_id(int32_t id, size_t size, const char* kind, const char* holder, size_t at) {
  if (id == -1 || (id >= 0 && static_cast<size_t>(id) < size)) return;
  throw "error, " + std::string(holder) + " " + std::to_string(at) + " names " + kind + " " + std::to_string(id) +
      " but there are " + std::to_string(size) + " " + kind;
}

// Every live record's link is -1 or inside target.
template <class T>
void check_links(const common::Pool<T>& pool, const char* holder, size_t target_size, const char* kind,
                 const Link<T>& link) {
  for (size_t i = 0; i < pool.size(); ++i) {
    if (pool.elements()[i].second) check_id(link(pool.elements()[i].first), target_size, kind, holder, i);
  }
}

// The link, already known to stay inside the pool, forms no loop.
template <class T>
void check_no_loop(const common::Pool<T>& pool, const char* kind, const char* link_name, const Link<T>& link) {
  const size_t size = pool.size();
  std::vector<uint32_t> walk_of(size, 0);  // 0: not seen; else the walk that saw it
  uint32_t walk = 0;
  for (size_t start = 0; start < size; ++start) {
    if (walk_of[start] != 0) continue;
    ++walk;
    int32_t id = static_cast<int32_t>(start);
    while (id >= 0 && static_cast<size_t>(id) < size) {
      if (walk_of[static_cast<size_t>(id)] == walk) {
        throw "error, the " + std::string(link_name) + " chain of the " + kind + " loops back to " +
            std::to_string(id);
      }
      if (walk_of[static_cast<size_t>(id)] != 0) break;
      walk_of[static_cast<size_t>(id)] = walk;
      id = link(pool.elements()[static_cast<size_t>(id)].first);
    }
  }
}

template <class T>
void check_chain(const common::Pool<T>& pool, const char* kind, const char* link_name, const Link<T>& link) {
  check_links(pool, kind, pool.size(), kind, link);
  check_no_loop(pool, kind, link_name, link);
}

}  // namespace

void add_zone_of_first_line(BasicOCRResult& result, int32_t first_line) {
  const int32_t zone = result.zones().add(BasicZone(-1, first_line, -1, Box{0, 0, 0, 0}, 2, OCRResult::ZONE_TEXT));
  result.set_first_zone(zone);
}

void check_result_identifiers(const BasicOCRResult& result) {
  const auto& zones = result.zones();
  const auto& rows = result.rows();
  const auto& cells = result.cells();
  const auto& lines = result.lines();
  const auto& words = result.words();
  const auto& blobs = result.blobs();
  check_free_list(zones, "zones");
  check_free_list(rows, "rows");
  check_free_list(cells, "cells");
  check_free_list(lines, "lines");
  check_free_list(words, "words");
  check_free_list(blobs, "blobs");
  check_id(result.first_zone(), zones.size(), "zones", "the result's first zone", 0);

  check_chain<BasicZone>(zones, "zones", "next_zone", [](const BasicZone& z) { return z.next_zone; });
  check_links<BasicZone>(zones, "zone", lines.size(), "lines", [](const BasicZone& z) { return z.first_line; });
  check_links<BasicZone>(zones, "zone", rows.size(), "rows", [](const BasicZone& z) { return z.first_row; });
  check_chain<BasicRow>(rows, "rows", "next_row", [](const BasicRow& r) { return r.next_row; });
  check_links<BasicRow>(rows, "row", cells.size(), "cells", [](const BasicRow& r) { return r.first_cell; });
  check_links<BasicRow>(rows, "row", lines.size(), "lines", [](const BasicRow& r) { return r.first_line; });
  check_chain<BasicCell>(cells, "cells", "next_cell", [](const BasicCell& c) { return c.next_cell; });
  check_links<BasicCell>(cells, "cell", lines.size(), "lines", [](const BasicCell& c) { return c.first_line; });
  check_chain<BasicLine>(lines, "lines", "next_line", [](const BasicLine& l) { return l.next_line; });
  check_chain<BasicLine>(lines, "lines", "next_line_in_row", [](const BasicLine& l) { return l.next_line_in_row; });
  check_chain<BasicLine>(lines, "lines", "next_line_in_page", [](const BasicLine& l) { return l.next_line_in_page; });
  check_links<BasicLine>(lines, "line", words.size(), "words", [](const BasicLine& l) { return l.first_word; });
  check_chain<BasicWord>(words, "words", "next_word", [](const BasicWord& w) { return w.next_word; });
  check_chain<BasicWord>(words, "words", "first_alternate", [](const BasicWord& w) { return w.first_alternate; });
  check_links<BasicWord>(words, "word", blobs.size(), "blobs", [](const BasicWord& w) { return w.first_blob; });
  check_chain<BasicBlob>(blobs, "blobs", "next_blob", [](const BasicBlob& b) { return b.next_blob; });
  check_chain<BasicBlob>(blobs, "blobs", "first_alternate", [](const BasicBlob& b) { return b.first_alternate; });
  check_links<BasicBlob>(blobs, "blob", blobs.size(), "blobs", [](const BasicBlob& b) { return b.original_blob; });
}

void register_result_classes() {
  vesk_serialization::add_resource_class<OCRResult, BasicOCRResult>("BasicOcrResult", "OCRResult");
  vesk_serialization::add_resource_class<OCRResult, FeatureBasedSingleCharResult>("FeatureBasedSingleCharResult",
                                                                                 "OCRResult");
}

}  // namespace ocr
