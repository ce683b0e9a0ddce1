// BinaryHeap: a binary heap in an array whose first entry is the one that
// `Before` puts first, with the usual sift up on a push and the move of the
// last entry into the hole at the top, sifted down, on a pop.
//
// Written out rather than taken from <algorithm> because the queues of the
// cut and of the clustering hold scores and distances that may be NaN: an
// order that NaN breaks is no strict weak order, which the standard heap
// functions require, while these loops only ever compare and move entries
// inside the array, whatever the comparisons answer.
#ifndef SEGMENTATION_CUTTING_BINARY_HEAP_H_
#define SEGMENTATION_CUTTING_BINARY_HEAP_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace ocr_asian {

// Before(a, b): a comes out before b.
template <class Entry, class Before>
class BinaryHeap {
 public:
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void reserve(size_t n) { entries_.reserve(n); }
  void clear() { entries_.clear(); }
  const Entry& top() const { return entries_.front(); }

  // Appends without keeping the heap order; arrange() restores it.
  void append(const Entry& entry) { entries_.push_back(entry); }
  // Heap order over everything appended, sifting down from the last parent.
  void arrange() {
    for (size_t i = entries_.size() / 2; i-- > 0;) sift_down(i);
  }

  void push(const Entry& entry) {
    entries_.push_back(entry);
    sift_up(entries_.size() - 1);
  }

  Entry pop() {
    Entry first = std::move(entries_.front());
    entries_.front() = std::move(entries_.back());
    entries_.pop_back();
    if (!entries_.empty()) sift_down(0);
    return first;
  }

 private:
  void sift_up(size_t i) {
    while (i > 0) {
      const size_t parent = (i - 1) / 2;
      if (!before_(entries_[i], entries_[parent])) return;
      std::swap(entries_[i], entries_[parent]);
      i = parent;
    }
  }

  void sift_down(size_t i) {
    const size_t n = entries_.size();
    for (;;) {
      size_t best = i;
      const size_t left = 2 * i + 1;
      const size_t right = left + 1;
      if (left < n && before_(entries_[left], entries_[best])) best = left;
      if (right < n && before_(entries_[right], entries_[best])) best = right;
      if (best == i) return;
      std::swap(entries_[i], entries_[best]);
      i = best;
    }
  }

  std::vector<Entry> entries_;
  Before before_;
};

}  // namespace ocr_asian

#endif  // SEGMENTATION_CUTTING_BINARY_HEAP_H_
