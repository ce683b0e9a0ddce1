// Consistency checks of a result read from a file.
//
// The links themselves are checked by the result's own validate_links (every
// identifier names -1 or a live record, free lists name free entries once
// each, no chain or next/alternate graph loops); a file must in addition list
// every entry it marks unused in the free list of its pool.
#include "serialization/result_records.h"

#include <string>
#include <vector>

namespace ocr {
namespace {

template <class T>
void check_unused_are_free(const common::Pool<T>& pool, const char* kind) {
  std::vector<bool> freed(pool.size(), false);
  for (int32_t id : pool.free_ids()) {
    if (pool.contains(id)) freed[static_cast<size_t>(id)] = true;
  }
  for (size_t i = 0; i < pool.size(); ++i) {
    if (!pool.elements()[i].second && !freed[i]) {
      throw "inconsistent result: the " + std::string(kind) + " " + std::to_string(i) +
          " is neither in use nor in the free list";
    }
  }
}

}  // namespace

void add_zone_of_first_line(BasicOCRResult& result, int32_t first_line) {
  const int32_t zone = result.zones().add(BasicZone(-1, first_line, -1, Box{0, 0, 0, 0}, 2, OCRResult::ZONE_TEXT));
  result.set_first_zone(zone);
}

void check_result_identifiers(const BasicOCRResult& result) {
  result.validate_links();
  check_unused_are_free(result.zones(), "zone");
  check_unused_are_free(result.rows(), "row");
  check_unused_are_free(result.cells(), "cell");
  check_unused_are_free(result.lines(), "line");
  check_unused_are_free(result.words(), "word");
  check_unused_are_free(result.blobs(), "blob");
}
}  // namespace ocr
