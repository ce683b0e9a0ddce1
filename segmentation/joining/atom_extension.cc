// extend_atoms and its steps: the extension lines of the zone atoms and the
// sparse margins of vertical zones.
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/image/image_algorithms.h"
#include "segmentation/joining/stroke_joining.h"

namespace ocr_asian {

namespace {

// Draws one-pixel lines outward from the middle row or column of each zone atom into the
// transformed image, while the zone image decides where they start and stop. For vertical text
// extend_atoms first clears sparse margins in both images, because the line tests read the zone;
// it then sorts the atoms and hands each to the vertical or horizontal extension, which walks
// pixel by pixel through extension_step. Lines go into one image and are tested against the other,
// so as long as the two are distinct, a line drawn for one atom never blocks a later one.
bool inside(const common::Image& image, int64_t x, int64_t y) {
  return x >= 0 && y >= 0 && x < image.get_width() && y < image.get_height();
}

// Ink of an image; nothing outside it.
bool ink(const common::Image& image, int64_t x, int64_t y) {
  return inside(image, x, y) && image.get_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)) != 0;
}

void mark(common::Image& image, int64_t x, int64_t y) {
  if (inside(image, x, y)) image.set_pixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 1);
}

// One step of an extension line at (x, y): false when the line stops before
// the pixel (ink of Z), else the pixel is drawn in T and the answer is
// whether the line goes on (a small atom stops beside ink across the line).
// across_x / across_y give the direction across the line.
bool extension_step(const common::Image& zone, common::Image& transformed, int64_t x, int64_t y, bool small,
                    bool across_x) {
  if (ink(zone, x, y)) return false;
  // Drawn before the neighbours are tested, so the line of a small atom still includes the pixel
  // beside the ink that stops it.
  mark(transformed, x, y);
  if (!small) return true;
  if (across_x) {
    if (x - 1 > 0 && ink(zone, x - 1, y)) return false;
    if (x + 1 < zone.get_width() && ink(zone, x + 1, y)) return false;
  } else {
    if (y - 1 > 0 && ink(zone, x, y - 1)) return false;
    if (y + 1 < zone.get_height() && ink(zone, x, y + 1)) return false;
  }
  return true;
}

// Pairs a copy of the box with its pool id, so sorting leaves the pool untouched and the atom can
// still be found afterwards.
struct OrderEntry {
  Box box;
  int32_t id;
};

// Which side of a vertical zone cut_sparse_margin looks at.
enum class Side { kLeading, kTrailing };

// Clears the half-open range from..to, clamped to this image, so one range can serve two images of
// different widths.
void clear_columns(common::Image& image, int64_t from, int64_t to) {
  for (int64_t x = std::max<int64_t>(from, 0); x < std::min<int64_t>(to, image.get_width()); ++x) {
    for (int32_t y = 0; y < image.get_height(); ++y) image.set_pixel(static_cast<int32_t>(x), y, 0);
  }
}

void cut_sparse_margin(common::Image& zone, common::Image& transformed, const std::vector<int32_t>& profile,
                       Side side, int64_t threshold) {
  const int64_t n = static_cast<int64_t>(profile.size());
  // The search covers the band between one and two fifths of the width from the chosen edge. With
  // n = 100, near is 20 and far is 40: the leading side looks at columns 20 to 39, the trailing
  // side at 60 to 79.
  const int64_t near = static_cast<int64_t>(n / 5.0);
  const int64_t far = static_cast<int64_t>(n / 2.5);
  const int64_t begin = side == Side::kLeading ? near : n - far;
  const int64_t end = side == Side::kLeading ? far : n - near;
  // Two columns or fewer leave no range to search.
  if (begin >= end) return;
  int64_t i = begin;
  for (int64_t x = begin + 1; x < end; ++x) {
    // The strict comparison keeps the leftmost of equally empty columns, which gives the narrowest
    // strip on the leading side and the widest on the trailing one.
    if (profile[x] < profile[i]) i = x;
  }
  if (profile[i] >= threshold) return;
  // Nothing lies before the first column.
  if (side == Side::kLeading && i == 0) return;
  const double total = std::accumulate(profile.begin(), profile.end(), 0.0);
  const int64_t mean = static_cast<int64_t>(total / static_cast<double>(n));
  double side_sum = 0.0;
  int64_t side_mean = 0;
  if (side == Side::kLeading) {
    side_sum = std::accumulate(profile.begin(), profile.begin() + i, 0.0);
    // The division relies on the return above, which leaves i at 1 or more on the leading side.
    side_mean = static_cast<int64_t>(side_sum / static_cast<double>(i));
  } else {
    side_sum = std::accumulate(profile.begin() + i, profile.end(), 0.0);
    side_mean = static_cast<int64_t>(side_sum / static_cast<double>(n - i));
  }
  // Cuts only when the strip's mean is at most half of the overall mean, both truncated to whole
  // numbers. With a mean of 30, a strip mean of 15 is cut and one of 16 stays.
  if (mean < 2 * side_mean) return;
  // The leading strip ends before column i and keeps it, while the trailing strip starts at i and
  // clears it, matching the ranges averaged above.
  const int64_t from = side == Side::kLeading ? 0 : i;
  const int64_t to = side == Side::kLeading ? i : transformed.get_width();
  clear_columns(transformed, from, to);
  clear_columns(zone, from, to);
}

}  // namespace

// At equal x_min the wider box comes first. The nesting scan in extend_atoms looks only at later
// entries, so a container must precede what it contains: 10..50 sorts before 10..30. Identical
// boxes compare false both ways, as std::sort requires.
bool atom_order_before(const Box& a, const Box& b) {
  if (a.x_min != b.x_min) return a.x_min < b.x_min;
  if (a.x_max != b.x_max) return a.x_max > b.x_max;
  if (a.y_min != b.y_min) return a.y_min < b.y_min;
  return a.y_max > b.y_max;
}

void extend_atom_vertically(const common::Image& atom_image, double ox, double oy, bool nested,
                            const common::Image& zone, common::Image& transformed) {
  const int32_t w = atom_image.get_width();
  const int32_t h = atom_image.get_height();
  if (w <= 0 || h <= 0) return;
  // Only the middle column counts, for example column 2 of a width of 5. An atom without ink there
  // gets no line, even if it has ink elsewhere.
  const int32_t x = w / 2;
  int32_t top = -1;
  int32_t bottom = -1;
  for (int32_t y = 0; y < h; ++y) {
    if (atom_image.get_pixel(x, y) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  if (top < 0) return;
  const int64_t reach = std::max(h, w);
  // Small means a box area of at most 4 pixels, such as 2 by 2 or 1 by 4.
  const bool small = static_cast<int64_t>(w) * h <= 4;
  const int64_t px = static_cast<int64_t>(x + ox);
  const int64_t py = static_cast<int64_t>(top + oy);
  // A position outside the zone counts as no ink, so an atom end that falls outside it, or on a
  // blank zone pixel, starts no line.
  if (ink(zone, px, py)) {
    const int64_t lowest = nested ? 0 : std::max<int64_t>(py - 1 - reach, 0);
    for (int64_t y = py - 1; y >= lowest; --y) {
      if (!extension_step(zone, transformed, px, y, small, true)) break;
    }
  }
  const int64_t qy = static_cast<int64_t>(bottom + oy);
  if (ink(zone, px, qy)) {
    const int64_t height = zone.get_height();
    // With qy = 50 and a reach of 10, the line may cover rows 51 to 60; a nested atom's line may
    // run to the last row.
    const int64_t beyond = nested ? height : std::min<int64_t>(height, qy + 1 + reach);
    for (int64_t y = qy + 1; y < beyond; ++y) {
      if (!extension_step(zone, transformed, px, y, small, true)) break;
    }
  }
}

void extend_atom_horizontally(const common::Image& atom_image, double ox, double oy, const common::Image& zone,
                              common::Image& transformed) {
  const int32_t w = atom_image.get_width();
  const int32_t h = atom_image.get_height();
  if (w <= 0 || h <= 0) return;
  const int32_t y = h / 2;
  int32_t left = -1;
  int32_t right = -1;
  for (int32_t x = 0; x < w; ++x) {
    if (atom_image.get_pixel(x, y) == 0) continue;
    if (left < 0) left = x;
    right = x;
  }
  if (left < 0) return;
  const bool small = static_cast<int64_t>(w) * h <= 4;
  const int64_t px = static_cast<int64_t>(left + ox);
  const int64_t py = static_cast<int64_t>(y + oy);
  if (ink(zone, px, py)) {
    // No reach limit applies here: the line runs until zone ink, the border or the small-atom stop
    // ends it.
    for (int64_t x = px - 1; x >= 0; --x) {
      if (!extension_step(zone, transformed, x, py, small, false)) break;
    }
  }
  const int64_t qx = static_cast<int64_t>(right + ox);
  if (ink(zone, qx, py)) {
    for (int64_t x = qx + 1; x < zone.get_width(); ++x) {
      if (!extension_step(zone, transformed, x, py, small, false)) break;
    }
  }
}

void cut_sparse_margins(common::Image& zone, common::Image& transformed) {
  std::vector<int32_t> profile;
  common::count_black_pixels_per_column(zone, profile);
  if (profile.empty()) return;
  const int32_t largest = *std::max_element(profile.begin(), profile.end());
  // Zones whose fullest column holds fewer than 100 black pixels keep their margins.
  if (largest < 100) return;
  // A largest count of 250 gives 12, so the cut column may hold at most 11 black pixels.
  const auto threshold = static_cast<int64_t>(largest / 20.0);
  cut_sparse_margin(zone, transformed, profile, Side::kLeading, threshold);
  // Uses the profile counted before the leading cut, so the overall mean still includes ink just
  // cleared there.
  cut_sparse_margin(zone, transformed, profile, Side::kTrailing, threshold);
}

void extend_atoms(const AtomPool& atoms, const std::vector<int32_t>& atom_ids, const Box& zone_box,
                  uint32_t direction, common::Image& zone, common::Image& transformed) {
  if (direction == kVerticalColumns) cut_sparse_margins(zone, transformed);
  std::vector<OrderEntry> order;
  order.reserve(atom_ids.size());
  for (int32_t id : atom_ids) order.push_back(OrderEntry{atoms[id].box, id});
  std::sort(order.begin(), order.end(),
            [](const OrderEntry& a, const OrderEntry& b) { return atom_order_before(a.box, b.box); });
  // Converts page coordinates to zone coordinates, the ones both images use.
  auto offset = [&](const OrderEntry& e) {
    return std::pair<double, double>(e.box.x_min - zone_box.x_min, e.box.y_min - zone_box.y_min);
  };
  if (direction == kVerticalColumns) {
    for (const OrderEntry& e : order) {
      const auto [ox, oy] = offset(e);
      extend_atom_horizontally(atoms[e.id].image, ox, oy, zone, transformed);
    }
    return;
  }
  std::unordered_set<int32_t> nested_ids;
  for (size_t k = 0; k < order.size(); ++k) {
    const OrderEntry& e = order[k];
    // Read only after every earlier atom has marked its nested ones; no later atom can add a mark
    // to this one.
    const bool nested = nested_ids.count(e.id) != 0;
    // Entries are sorted by x_min, so the scan can end at the first one starting beyond this atom.
    // Nesting concerns x alone: under 10..50, an atom at 20..40 is nested and one at 20..60 is
    // not, whatever their rows.
    for (size_t j = k + 1; j < order.size() && order[j].box.x_min <= e.box.x_max; ++j) {
      if (order[j].box.x_max <= e.box.x_max) nested_ids.insert(order[j].id);
    }
    const auto [ox, oy] = offset(e);
    extend_atom_vertically(atoms[e.id].image, ox, oy, nested, zone, transformed);
  }
}

}  // namespace ocr_asian
