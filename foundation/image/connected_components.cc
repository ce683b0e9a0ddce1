// Connected components of a page: labelling runs row by row into chains of
// component records, and the walks over a chain (box, runs, image).
#include "foundation/image/connected_components.h"

#include <algorithm>
#include <climits>
#include <string>

#include "foundation/image/bit_rows.h"

namespace common {
namespace {

// Head or tail of a record's chain. Cached shortcuts always point to a
// record of the same chain further toward the end looked for (chains only
// ever grow at their ends), so following them is safe even when they are
// stale; every record passed gets the answer as its new shortcut.
Component* find_end(Component* record, Component* Component::*link, Component* Component::*cache) {
  auto step = [&](Component* r) {
    Component* shortcut = r->*cache;
    return (shortcut != nullptr && shortcut != r) ? shortcut : r->*link;
  };
  Component* end = record;
  while (end->*link != nullptr) end = step(end);
  for (Component* r = record; r != end;) {
    Component* next = step(r);
    r->*cache = end;
    r = next;
  }
  record->*cache = end;
  return end;
}

}  // namespace

// Component::bounding_box and friends walk next pointers iteratively: chains
// can hold as many records as a page has runs.
Box Component::bounding_box() const {
  Box box = box_;
  for (const Component* r = next_; r != nullptr; r = r->next_) {
    box.x_max = std::max(box.x_max, r->box_.x_max);
    box.y_max = std::max(box.y_max, r->box_.y_max);
    box.x_min = std::min(box.x_min, r->box_.x_min);
    box.y_min = std::min(box.y_min, r->box_.y_min);
  }
  return box;
}

void Component::collect_runs(std::vector<RowRun>& runs) const {
  for (const Component* r = this; r != nullptr; r = r->next_) {
    runs.insert(runs.end(), r->runs_.begin(), r->runs_.end());
  }
}

// The runs go straight into the image: the same as adding them, shifted,
// to a run-length image of the box's size and painting that (painting is a
// union, so the order of the runs does not matter), without the run lists.
std::shared_ptr<BasicImage> Component::to_image() const {
  const Box box = bounding_box();
  const auto width = static_cast<int32_t>(box.x_max - box.x_min);
  const auto height = static_cast<int32_t>(box.y_max - box.y_min);
  if (width < 0 || height < 0) return ImageAsRuns(width, height).to_image();  // throws its message
  auto image = std::make_shared<BasicImage>(height, width, kBilevelImage, 300, 300);
  const int64_t shift_x = internal::truncate_coordinate(-box.x_min);
  const double dy = -box.y_min;
  auto clamp = [](int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
  for (const Component* r = this; r != nullptr; r = r->next_) {
    for (const RowRun& entry : r->runs_) {
      const int64_t row = internal::truncate_coordinate(entry.second + dy);
      if (entry.first == nullptr || row < 0 || row >= height) {
        throw std::string("run on row ") + std::to_string(row) + " outside the " + std::to_string(height) +
            " rows of the run-length image";
      }
      uint8_t* out = image->get_row(static_cast<int32_t>(row));
      if (out == nullptr) continue;
      const int64_t first = std::max<int64_t>(clamp(entry.first->first + shift_x), 0);
      const int64_t last = std::min<int64_t>(clamp(entry.first->second + shift_x), static_cast<int64_t>(width) - 1);
      if (last >= first) internal::fill_bits(out, first, last - first + 1, true);
    }
  }
  return image;
}

ConnectedComponents::ConnectedComponents(const Image& page, bool keep_runs) : keep_runs_(keep_runs) {
  switch (page.get_type()) {
    case kBilevelImage:
      label(page);
      break;
    case kGreyImage: {
      BasicImage bilevel(page);
      bilevel.binarize(128);
      label(bilevel);
      break;
    }
    default:
      throw std::string("connected components need a bilevel or grey page, not pixel type ") +
          std::to_string(page.get_type());
  }
}

Component* ConnectedComponents::new_record(const Run& run, int32_t y) {
  Component& record = records_.emplace_back();
  record.box_ = Box{static_cast<double>(run.second) + 1, static_cast<double>(y) + 1,
                    static_cast<double>(run.first), static_cast<double>(y)};
  if (keep_runs_) {
    // Most records take a run on each of several rows: room for a few
    // saves the first doublings.
    record.runs_.reserve(8);
    record.runs_.emplace_back(&run, y);
  }
  return &record;
}

void ConnectedComponents::extend(Component& record, const Run& run, int32_t y) {
  record.box_.y_max = static_cast<double>(y) + 1;
  record.box_.x_max = std::max(record.box_.x_max, static_cast<double>(run.second) + 1);
  record.box_.x_min = std::min(record.box_.x_min, static_cast<double>(run.first));
  if (keep_runs_) record.runs_.emplace_back(&run, y);
}

void ConnectedComponents::label(const Image& bilevel) {
  const int32_t height = std::max(bilevel.get_height(), 0);
  const int32_t width = std::max(bilevel.get_width(), 0);
  const int64_t offset = bilevel.get_first_bit_offset();
  if (keep_runs_) page_runs_ = std::make_shared<ImageAsRuns>(bilevel);
  RunList scanned[2];
  scanned[0].reserve(10);
  scanned[1].reserve(10);
  std::vector<Labelled> previous;
  std::vector<Labelled> current;
  for (int32_t y = 0; y < height; ++y) {
    const RunList* runs;
    if (keep_runs_) {
      runs = &page_runs_->get_rows()[static_cast<size_t>(y)];
    } else {
      RunList& list = scanned[y & 1];
      list.clear();
      scan_row_runs(list, bilevel.get_row(y), offset, width);
      runs = &list;
    }
    previous.swap(current);
    current.clear();
    if (y == 0) {
      for (const Run& run : *runs) current.push_back({new_record(run, 0), run});
    } else {
      merge_row(*runs, y, previous, current);
    }
  }
}

void ConnectedComponents::merge_row(const RunList& runs, int32_t y,
                                    const std::vector<Labelled>& previous,
                                    std::vector<Labelled>& current) {
  constexpr auto kPrevious = &Component::previous_;
  constexpr auto kNext = &Component::next_;
  constexpr auto kHeadCache = &Component::cached_head_;
  constexpr auto kTailCache = &Component::cached_tail_;
  size_t p = 0;
  Component* t = nullptr;  // the record of the run just before, on this row
  for (const Run& r : runs) {
    Component* c = nullptr;
    // Runs above that end more than one column before r begins cannot touch it.
    while (p < previous.size() && static_cast<int64_t>(previous[p].run.second) + 1 < r.first) ++p;
    while (p < previous.size()) {
      const Labelled& e = previous[p];
      if (e.run.first > static_cast<int64_t>(r.second) + 1) break;  // begins past r: no touch
      if (c == nullptr && e.record != t) {
        c = e.record;
        extend(*c, r, y);
      } else if (c == nullptr) {
        // r joins the chain the previous run of this row already extended:
        // a record of its own, put at the head of that chain.
        c = new_record(r, y);
        Component* head = find_end(e.record, kPrevious, kHeadCache);
        c->next_ = head;
        head->previous_ = c;
      } else {
        Component* head_c = find_end(c, kPrevious, kHeadCache);
        Component* head_e = find_end(e.record, kPrevious, kHeadCache);
        if (head_c != head_e) {
          Component* tail = find_end(c, kNext, kTailCache);
          tail->next_ = head_e;
          head_e->previous_ = tail;
        }
      }
      if (e.run.second > r.second) break;  // it may touch the next run too
      ++p;
    }
    if (c == nullptr) c = new_record(r, y);
    current.push_back({c, r});
    t = c;
  }
}

}  // namespace common
