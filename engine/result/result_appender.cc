// ocr::ResultAppender: add a record, then link it from a fresh lookup.
#include "engine/result/result_appender.h"

#include <string>
#include <vector>

#include "engine/result/chain_walk.h"

namespace ocr {
namespace {

// A link source must be none (-1) or a live record; anything else is refused
// before the record is added, so a failed call leaves the result unchanged.
template <class T>
void require_live_or_none(const common::Pool<T>& pool, const char* kind, int32_t id) {
  // Any negative id other than -1 is refused along with dead ones, so -2 throws here, while the
  // callers treat every id below 0 as no link.
  if (id == -1 || pool.is_live(id)) return;
  throw std::string("cannot link to ") + kind + " " + std::to_string(id) + ": no such live record";
}

template <class T>
void require_live(const common::Pool<T>& pool, const char* kind, int32_t id) {
  // Here -1 is refused too: an alternate has no meaning without a head to hang from.
  if (pool.is_live(id)) return;
  throw std::string("cannot link to ") + kind + " " + std::to_string(id) + ": no such live record";
}

// The last live record of the alternate chain from a live head; a chain that
// loops ends before its first repeated record.
template <class T>
int32_t chain_end(const common::Pool<T>& pool, int32_t head) {
  // The head itself is part of the walk, so the collected list has at least one entry and back()
  // is valid.
  return internal::collect_chain(head, [&](int32_t x) {
           const int32_t next = pool[x].first_alternate;
           // A link to a record that is no longer live counts as the end, so the next append
           // overwrites that stale link.
           return pool.is_live(next) ? next : -1;
         }).back();
}

}  // namespace

// Nothing is spliced. With A linked to B, adding C after A leaves A linked to C, and B stays in
// the chain only if C was given B as its next_zone.
int32_t ResultAppender::add_zone(const BasicZone& zone, int32_t previous_zone) {
  require_live_or_none(result_.zones(), "zone", previous_zone);
  const int32_t id = result_.zones().add(zone);
  if (previous_zone >= 0) {
    result_.zones()[previous_zone].next_zone = id;
  } else {
    // Replaces whatever first zone was set before; the earlier one is not linked behind the new
    // zone.
    result_.set_first_zone(id);
  }
  return id;
}

// The table zone is written only when there is no previous row, yet both ids are checked. Whether
// the previous row belongs to that table is not checked, so the caller must pass a matching pair.
int32_t ResultAppender::add_row(const BasicRow& row, int32_t table_zone, int32_t previous_row) {
  require_live_or_none(result_.zones(), "zone", table_zone);
  require_live_or_none(result_.rows(), "row", previous_row);
  const int32_t id = result_.rows().add(row);
  if (previous_row >= 0) {
    result_.rows()[previous_row].next_row = id;
  } else if (table_zone >= 0) {
    result_.zones()[table_zone].first_row = id;
  }
  return id;
}

int32_t ResultAppender::add_cell(const BasicCell& cell, int32_t row, int32_t previous_cell) {
  require_live_or_none(result_.rows(), "row", row);
  require_live_or_none(result_.cells(), "cell", previous_cell);
  const int32_t id = result_.cells().add(cell);
  if (previous_cell >= 0) {
    result_.cells()[previous_cell].next_cell = id;
  } else if (row >= 0) {
    result_.rows()[row].first_cell = id;
  }
  return id;
}

// Sets only next_line or the zone's first_line; next_line_in_page keeps the value the caller gave.
int32_t ResultAppender::add_line(const BasicLine& line, int32_t zone, int32_t previous_line) {
  require_live_or_none(result_.zones(), "zone", zone);
  require_live_or_none(result_.lines(), "line", previous_line);
  const int32_t id = result_.lines().add(line);
  if (previous_line >= 0) {
    result_.lines()[previous_line].next_line = id;
  } else if (zone >= 0) {
    result_.zones()[zone].first_line = id;
  }
  return id;
}

// Shares the line pool and the next_line link with add_line and differs only in the parent. The
// row's first_line and the line's next_line_in_row are not written here, and get_table_text walks
// a table by its row lines.
int32_t ResultAppender::add_cell_line(const BasicLine& line, int32_t cell, int32_t previous_line) {
  require_live_or_none(result_.cells(), "cell", cell);
  require_live_or_none(result_.lines(), "line", previous_line);
  const int32_t id = result_.lines().add(line);
  if (previous_line >= 0) {
    result_.lines()[previous_line].next_line = id;
  } else if (cell >= 0) {
    result_.cells()[cell].first_line = id;
  }
  return id;
}

int32_t ResultAppender::add_word(const BasicWord& word, int32_t line, int32_t previous_word) {
  require_live_or_none(result_.lines(), "line", line);
  require_live_or_none(result_.words(), "word", previous_word);
  const int32_t id = result_.words().add(word);
  if (previous_word >= 0) {
    result_.words()[previous_word].next_word = id;
  } else if (line >= 0) {
    result_.lines()[line].first_word = id;
  }
  return id;
}

int32_t ResultAppender::add_blob(const BasicBlob& blob, int32_t word, int32_t previous_blob) {
  require_live_or_none(result_.words(), "word", word);
  require_live_or_none(result_.blobs(), "blob", previous_blob);
  const int32_t id = result_.blobs().add(blob);
  if (previous_blob >= 0) {
    result_.blobs()[previous_blob].next_blob = id;
  } else if (word >= 0) {
    result_.words()[word].first_blob = id;
  }
  return id;
}

// With a chain 4, 7 and a new id 9, record 7 gets first_alternate 9 and the head is untouched. If
// 7 linked back to 4, that link is overwritten and the loop ends.
int32_t ResultAppender::add_blob_alternate(const BasicBlob& blob, int32_t head) {
  require_live(result_.blobs(), "blob", head);
  const int32_t last = chain_end(result_.blobs(), head);
  const int32_t id = result_.blobs().add(blob);
  result_.blobs()[last].first_alternate = id;
  return id;
}

int32_t ResultAppender::add_word_alternate(const BasicWord& word, int32_t head) {
  require_live(result_.words(), "word", head);
  // Kept as an id, not a reference, so it still names the same record after the add below.
  const int32_t last = chain_end(result_.words(), head);
  const int32_t id = result_.words().add(word);
  result_.words()[last].first_alternate = id;
  return id;
}

}  // namespace ocr
