// extract_atoms in page and zone mode.
#include "segmentation/preparation/atom_extraction.h"

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/image/image_algorithms.h"

namespace ocr_asian {

namespace {

// Turns the connected components of an image into atoms: each component gets a pool record, but
// only those that pass the filters enter the id list and receive an image. extract_atoms checks
// the inputs and picks the mode. Page mode filters by area and shape and keeps the component's own
// pixels; zone mode filters by area alone, then fits box and image to the ink found under the
// component's runs.
constexpr double kLargestMinimumArea = 5.0;
constexpr double kMaxSideRatio = 30.0;
constexpr double kBigSide = 512.0;
constexpr double kMinBigSideRatio = 4.0;

struct Labelling {
  size_t count = 0;
  double min_area = 0.0;
};

// Components found and the smallest box area an atom may have.
Labelling label(const common::ConnectedComponents& components, const common::Image& image) {
  Labelling l;
  for (auto it = components.begin(); it != components.end(); ++it) ++l.count;
  if (l.count == 0) return l;
  const double black = common::count_black_pixels(image);
  // A fifteenth of the mean ink per component, capped at 5. With 6000 black pixels in 100
  // components the minimum is 4; with 90000 it would be 60 and becomes 5. The return above keeps
  // the count from being zero here.
  l.min_area = std::min(kLargestMinimumArea, black / static_cast<double>(l.count) / 15.0);
  return l;
}

int32_t new_record(AtomPool& atoms, const Box& box) {
  BasicSegmentedAtom atom;
  atom.box = box;
  return atoms.add(atom);
}

void reserve(std::vector<int32_t>& ids, size_t count) {
  if (ids.capacity() < count) ids.reserve(count);
}

void extract_page_atoms(const AtomExtraction& e) {
  const common::ConnectedComponents components(*e.component_image_, true);
  const Labelling l = label(components, *e.component_image_);
  if (l.count == 0) return;
  reserve(*e.atom_ids_, l.count);
  for (const common::Component& component : components) {
    const Box box = component.bounding_box();
    // The record is added before the filters, so rejected components stay in the pool without an
    // entry in the id list.
    const int32_t id = new_record(*e.atoms_, box);
    const double w = box.width();
    const double h = box.height();
    if (l.min_area > w * h) continue;
    const double ratio = w > h ? w / h : h / w;
    if (ratio > kMaxSideRatio) continue;
    const bool big = h > kBigSide || w > kBigSide;
    // A big component must be elongated to stay: 600 by 200 has ratio 3 and is dropped, 600 by 100
    // has ratio 6 and is kept.
    if (big && ratio < kMinBigSideRatio) continue;
    e.atom_ids_->push_back(id);
    BasicSegmentedAtom& atom = (*e.atoms_)[id];
    atom.image.Swap(*component.to_image());
    const int32_t black = common::count_black_pixels(atom.image);
    // A big atom with ink on less than a quarter of its box gets 0 instead of its count: at 600 by
    // 100, that is below 15000 black pixels.
    atom.nb_pixels = big && w * h * 0.25 > black ? 0u : static_cast<uint32_t>(black);
  }
}

void extract_zone_atoms(const AtomExtraction& e) {
  const common::ConnectedComponents components(*e.component_image_, true);
  const Labelling l = label(components, *e.component_image_);
  if (l.count == 0) return;
  reserve(*e.atom_ids_, l.count);
  for (const common::Component& component : components) {
    const Box component_box = component.bounding_box();
    const int32_t id = new_record(*e.atoms_, component_box);
    if (l.min_area > component_box.width() * component_box.height()) continue;
    e.atom_ids_->push_back(id);
    const Box box = ink_box_within_runs(*e.ink_image_, component);
    BasicSegmentedAtom& atom = (*e.atoms_)[id];
    atom.box = box;
    atom.image.reset(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()), common::kBilevelImage,
                     300, 300);
    // The negative offsets bring the corner of the ink box to pixel (0, 0) of the atom image; the
    // component is then placed relative to that same corner.
    common::paste_bilevel_image(atom.image, *e.ink_image_, -box.x_min, -box.y_min);
    common::paste_bilevel_image_shifted(atom.image, *component.to_image(), component_box.x_min - box.x_min,
                                        component_box.y_min - box.y_min);
    atom.nb_pixels = 0;
  }
}

}  // namespace

// Bounds the ink lying under the component's runs, ignoring ink elsewhere in its bounding box.
// Runs are clipped to the ink image, and when they cover no ink the box is returned as default
// constructed.
Box ink_box_within_runs(const common::Image& ink, const common::Component& component) {
  std::vector<common::RowRun> runs;
  component.collect_runs(runs);
  const int32_t width = ink.get_width();
  const int32_t height = ink.get_height();
  bool found = false;
  Box box;
  auto include = [&](int32_t x, int32_t y) {
    if (!found) {
      // Maxima are exclusive: a single pixel at (4, 7) gives x from 4 to 5 and y from 7 to 8.
      box = Box{x + 1.0, y + 1.0, static_cast<double>(x), static_cast<double>(y)};
      found = true;
      return;
    }
    box.x_max = std::max(box.x_max, x + 1.0);
    box.y_max = std::max(box.y_max, y + 1.0);
    box.x_min = std::min(box.x_min, static_cast<double>(x));
    box.y_min = std::min(box.y_min, static_cast<double>(y));
  };
  for (const common::RowRun& row_run : runs) {
    const int32_t y = row_run.second;
    if (y < 0 || y >= height) continue;
    const int32_t first = std::max(row_run.first->first, 0);
    const int32_t last = std::min(row_run.first->second, width - 1);
    int32_t x = first;
    while (x <= last && ink.get_pixel(x, y) == 0) ++x;
    if (x > last) continue;
    include(x, y);
    // Searches back from the right end, since only the outermost ink pixels of a run can widen the
    // box. It stops short of x, which is already included.
    for (int32_t r = last; r > x; --r) {
      if (ink.get_pixel(r, y) != 0) {
        include(r, y);
        break;
      }
    }
  }
  return box;
}

void extract_atoms(const AtomExtraction& extraction, bool page_mode) {
  // The ink image is required in zone mode only, as page mode never reads it. The error is thrown
  // as a std::string, so a handler for std::exception does not catch it.
  if (extraction.component_image_ == nullptr || extraction.atoms_ == nullptr || extraction.atom_ids_ == nullptr ||
      (!page_mode && extraction.ink_image_ == nullptr)) {
    throw std::string("extract_atoms: the extraction lacks its component image, ink image, atom pool or id list");
  }
  if (page_mode) {
    extract_page_atoms(extraction);
  } else {
    extract_zone_atoms(extraction);
  }
}

}  // namespace ocr_asian
