// ConnectedComponents: the 8-connected components of the black pixels of a
// page, found in one top-to-bottom pass over its runs.
//
// Method. Every run of row y is compared with the runs of row y - 1 that
// touch it (overlap, or meet at a corner: prev.last + 1 >= run.first and
// prev.first <= run.last + 1), walking the previous row's runs with one
// position that only moves forward within the row. A run that touches no run
// above gets a new record; the first run above it hands over its record,
// whose box grows by the run; every further touching run whose chain differs
// is joined to it by linking the two chains (tail of one to head of the
// other). A component is thus one chain of records linked by previous/next;
// its head (the record without previous) stands for it, and its box is the
// union of the boxes of its records. Head and tail searches follow cached
// shortcuts, refreshed on each search. Records live in a deque, so they never
// move and the links stay valid while storage grows.
#ifndef FOUNDATION_IMAGE_CONNECTED_COMPONENTS_H_
#define FOUNDATION_IMAGE_CONNECTED_COMPONENTS_H_

#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/core/box.h"
#include "foundation/image/basic_image.h"
#include "foundation/image/image.h"
#include "foundation/image/image_as_runs.h"

namespace common {

// One record of a component's chain.
class Component {
 public:
  // The union of the boxes of this record and of every record after it in
  // its chain: the component's box when asked of a head.
  Box bounding_box() const;
  // Appends the runs of this record and of every record after it, in chain
  // order (empty unless the components were built keeping runs).
  void collect_runs(std::vector<RowRun>& runs) const;
  // A bilevel image (300 dpi) of the size of bounding_box() with the chain's
  // pixels black, origin at the box's (x_min, y_min). White without kept runs.
  std::shared_ptr<BasicImage> to_image() const;

  // This record's own extent (maxima exclusive).
  const Box& get_box() const { return box_; }
  const std::vector<RowRun>& get_runs() const { return runs_; }
  const Component* get_previous() const { return previous_; }
  const Component* get_next() const { return next_; }

 private:
  friend class ConnectedComponents;

  Box box_;
  std::vector<RowRun> runs_;
  Component* previous_ = nullptr;
  Component* next_ = nullptr;
  Component* cached_tail_ = nullptr;
  Component* cached_head_ = nullptr;
};

class ConnectedComponents {
 public:
  // Visits the heads (one per component) in creation order.
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Component;
    using difference_type = std::ptrdiff_t;
    using pointer = const Component*;
    using reference = const Component&;

    iterator() = default;
    reference operator*() const { return *position_; }
    pointer operator->() const { return &*position_; }
    iterator& operator++() {
      ++position_;
      skip_chained();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.position_ == b.position_; }

   private:
    friend class ConnectedComponents;
    using Position = std::deque<Component>::const_iterator;
    iterator(Position position, Position end) : position_(position), end_(end) { skip_chained(); }
    void skip_chained() {
      while (position_ != end_ && position_->get_previous() != nullptr) ++position_;
    }
    Position position_;
    Position end_;
  };
  using const_iterator = iterator;

  // Builds every component of a bilevel page, or of a grey page binarised at
  // 128 (values up to 128 are black). Other pixel types are refused with a
  // std::string. With keep_runs, records hold their runs (pointing into the
  // page's runs, kept by this object) so that components can be cut out.
  ConnectedComponents(const Image& page, bool keep_runs);
  ConnectedComponents(const ConnectedComponents&) = delete;
  ConnectedComponents& operator=(const ConnectedComponents&) = delete;

  iterator begin() const { return iterator(records_.begin(), records_.end()); }
  iterator end() const { return iterator(records_.end(), records_.end()); }

  bool keeps_runs() const { return keep_runs_; }
  // The page as runs; null unless runs are kept.
  const std::shared_ptr<ImageAsRuns>& get_page_runs() const { return page_runs_; }
  // Every record (heads and chained ones), in creation order.
  const std::deque<Component>& get_records() const { return records_; }

 private:
  struct Labelled {
    Component* record;
    Run run;
  };

  void label(const Image& bilevel);
  void merge_row(const RunList& runs, int32_t y, const std::vector<Labelled>& previous,
                 std::vector<Labelled>& current);
  Component* new_record(const Run& run, int32_t y);
  void extend(Component& record, const Run& run, int32_t y);

  std::deque<Component> records_;
  bool keep_runs_;
  std::shared_ptr<ImageAsRuns> page_runs_;
};

}  // namespace common

#endif  // FOUNDATION_IMAGE_CONNECTED_COMPONENTS_H_
