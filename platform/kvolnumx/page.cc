// Connected components, their grouping into lines and characters, and the
// output buffer of a page reading.
#include "platform/kvolnumx/page.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/kvolnumx/kvolnumx.h"

namespace kvolnumx {

namespace {

constexpr int32_t kMinSpeck = 3;
constexpr size_t kHeaderBytes = 24;
constexpr size_t kLineBytes = 16;

// A half-open range: hi - lo is its length, and two ranges that just touch have a gap of 0 and do
// not overlap.
struct Span {
  int32_t lo = 0;
  int32_t hi = 0;  // one past
};

// Boxes of the 8-connected components of the area.
std::vector<Rect> components(const BitView& view, const Rect& area) {
  const size_t w = static_cast<size_t>(area.width);
  std::vector<uint8_t> seen(w * static_cast<size_t>(area.height), 0);
  std::vector<std::pair<int32_t, int32_t>> stack;
  std::vector<Rect> boxes;
  for (int32_t y = 0; y < area.height; ++y) {
    for (int32_t x = 0; x < area.width; ++x) {
      if (seen[static_cast<size_t>(y) * w + x] || !view.black(area.left + x, area.top + y)) continue;
      int32_t x0 = x, x1 = x, y0 = y, y1 = y, count = 0;
      seen[static_cast<size_t>(y) * w + x] = 1;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const auto [cx, cy] = stack.back();
        stack.pop_back();
        ++count;
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
        // Neighbours are clamped to the area, which also keeps the index into seen valid; a
        // component that runs past the area's edge is cut off there.
        for (int32_t ny = std::max(0, cy - 1); ny <= std::min(area.height - 1, cy + 1); ++ny) {
          for (int32_t nx = std::max(0, cx - 1); nx <= std::min(area.width - 1, cx + 1); ++nx) {
            uint8_t& s = seen[static_cast<size_t>(ny) * w + nx];
            if (s || !view.black(area.left + nx, area.top + ny)) continue;
            // Marked when pushed, not when popped: otherwise a pixel with several black neighbours
            // could be stacked more than once and inflate count, letting a speck pass kMinSpeck.
            s = 1;
            stack.emplace_back(nx, ny);
          }
        }
      }
      if (count >= kMinSpeck) boxes.push_back(Rect{area.left + x0, area.top + y0, x1 - x0 + 1, y1 - y0 + 1});
    }
  }
  return boxes;
}

Span across(const Rect& r, bool vertical) {
  return vertical ? Span{r.left, r.left + r.width} : Span{r.top, r.top + r.height};
}
Span along(const Rect& r, bool vertical) {
  return vertical ? Span{r.top, r.top + r.height} : Span{r.left, r.left + r.width};
}

Rect unite(const Rect& a, const Rect& b) {
  const int32_t x0 = std::min(a.left, b.left), y0 = std::min(a.top, b.top);
  const int32_t x1 = std::max(a.left + a.width, b.left + b.width);
  const int32_t y1 = std::max(a.top + a.height, b.top + b.height);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

struct Line {
  Rect box;
  std::vector<Rect> parts;
};

std::vector<Rect> merge_along(std::vector<Rect> parts, int32_t extent, bool vertical) {
  std::sort(parts.begin(), parts.end(),
            [&](const Rect& a, const Rect& b) { return along(a, vertical).lo < along(b, vertical).lo; });
  std::vector<Rect> characters;
  for (const Rect& part : parts) {
    if (!characters.empty()) {
      Rect& last = characters.back();
      const Span l = along(last, vertical), p = along(part, vertical);
      const Rect merged = unite(last, part);
      const Span m = along(merged, vertical);
      // Overlapping parts join whatever the merged length, so a character can outgrow the length
      // limit; the limits on length and gap decide for parts that lie apart or just touch.
      const bool overlaps = p.lo < l.hi;
      const bool fits = (m.hi - m.lo) * 10 <= extent * 11 && (p.lo - l.hi) * 10 <= extent * 3;
      if (overlaps || fits) {
        last = merged;
        continue;
      }
    }
    characters.push_back(part);
  }
  return characters;
}

// Saturates rather than wraps: 70000 is stored as 65535, and so is a negative coordinate, which
// the caller's cast to uint32_t has made huge.
void put_u16(uint8_t* bytes, size_t at, uint32_t value) {
  const uint16_t v = static_cast<uint16_t>(std::min<uint32_t>(value, 0xFFFF));
  bytes[at] = static_cast<uint8_t>(v & 0xFF);
  bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

std::vector<std::vector<Rect>> find_lines(const BitView& view, const Rect& area, bool vertical) {
  std::vector<Rect> boxes = components(view, area);
  // Taking large boxes first lets a small mark such as a dot find the line its taller neighbours
  // have formed instead of starting one; equal extents keep scan order.
  std::stable_sort(boxes.begin(), boxes.end(), [&](const Rect& a, const Rect& b) {
    const Span sa = across(a, vertical), sb = across(b, vertical);
    return sa.hi - sa.lo > sb.hi - sb.lo;
  });
  std::vector<Line> lines;
  for (const Rect& box : boxes) {
    const Span b = across(box, vertical);
    Line* home = nullptr;
    for (Line& line : lines) {
      const Span l = across(line.box, vertical);
      // Negative when the ranges are disjoint, which fails the test below. A line at 100..140 and
      // a box at 130..150 overlap by 10, and 20 >= min(40, 20) lets the box join.
      const int32_t overlap = std::min(l.hi, b.hi) - std::max(l.lo, b.lo);
      if (overlap * 2 >= std::min(l.hi - l.lo, b.hi - b.lo)) {
        home = &line;
        break;
      }
    }
    if (home == nullptr) {
      lines.push_back(Line{box, {box}});
    } else {
      home->box = unite(home->box, box);
      home->parts.push_back(box);
    }
  }
  std::sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
    return vertical ? a.box.left > b.box.left : a.box.top < b.box.top;
  });
  std::vector<std::vector<Rect>> out;
  for (Line& line : lines) {
    const Span s = across(line.box, vertical);
    out.push_back(merge_along(std::move(line.parts), s.hi - s.lo, vertical));
  }
  return out;
}

bool write_page(const std::vector<std::vector<PageCharacter>>& lines, uint32_t* buffer, uint64_t words) {
  if (buffer == nullptr || words * 4 < kHeaderBytes) return false;
  const uint64_t capacity = words * 4;
  const size_t entry_bytes = 24 + 4 * KVOLNUMX_PAGE_CANDIDATES;
  // How many whole lines fit, their records and entries counted.
  size_t kept = 0;
  // Counting comes before writing because the entries follow the last line record, so their start
  // depends on how many lines are kept. It stops at the first line that does not fit, even if a
  // later one would, so the kept lines are an unbroken run from the first. A line of 10 characters
  // needs 16 + 10 * 56 = 576 bytes.
  uint64_t used = kHeaderBytes;
  for (const auto& line : lines) {
    const uint64_t need = kLineBytes + static_cast<uint64_t>(std::min<size_t>(line.size(), 0xFFFF)) * entry_bytes;
    if (kept >= 0xFFFF || used + need > capacity) break;
    used += need;
    ++kept;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  std::memset(bytes, 0, kHeaderBytes);
  put_u16(bytes, 2, static_cast<uint32_t>(kept));
  put_u16(bytes, 14, KVOLNUMX_PAGE_CANDIDATES);
  size_t entry_at = kHeaderBytes + kLineBytes * kept;
  for (size_t l = 0; l < kept; ++l) {
    const size_t count = std::min<size_t>(lines[l].size(), 0xFFFF);
    std::memset(bytes + kHeaderBytes + kLineBytes * l, 0, kLineBytes);
    put_u16(bytes, kHeaderBytes + kLineBytes * l, static_cast<uint32_t>(count));
    for (size_t c = 0; c < count; ++c, entry_at += entry_bytes) {
      const PageCharacter& ch = lines[l][c];
      // Zeroing leaves a score of 0 after the last match, which ends the candidate list for the
      // reader.
      std::memset(bytes + entry_at, 0, entry_bytes);
      put_u16(bytes, entry_at, static_cast<uint32_t>(ch.box.left));
      put_u16(bytes, entry_at + 2, static_cast<uint32_t>(ch.box.top));
      put_u16(bytes, entry_at + 4, static_cast<uint32_t>(ch.box.width));
      put_u16(bytes, entry_at + 6, static_cast<uint32_t>(ch.box.height));
      for (size_t i = 0; i < ch.matches.size() && i < KVOLNUMX_PAGE_CANDIDATES; ++i) {
        put_u16(bytes, entry_at + 24 + 4 * i, ch.matches[i].code);
        // Needs a distance of at most 9999: the score is then at least 1 and cannot be taken for
        // the end of the list.
        put_u16(bytes, entry_at + 26 + 4 * i, static_cast<uint32_t>(10000 - ch.matches[i].distance));
      }
    }
  }
  return true;
}

}  // namespace kvolnumx
