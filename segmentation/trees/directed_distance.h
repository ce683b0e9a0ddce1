// common::DirectedDistance<Id>: what the nearest-cluster search asks of a
// cluster tree about its nodes.
//
// Contract, for a query node q and a box B of the search index:
//   - distance(a, b) is the distance of two nodes (symmetric for the trees
//     here, though the search does not rely on it);
//   - distance_to_box(q, B) is a lower bound of distance(q, n) over every
//     node n whose moment box lies inside B, never negative; the search skips
//     B when this bound is no better than its best so far;
//   - upper_distance_to_box(q, B) is an upper bound of the same, so that the
//     search can stop early once a region is sure to hold a nearer node;
//   - accept_candidate, use_upper_bound and explore_box let a tree veto a
//     candidate, the use of the upper bound or the whole box.
// The six are virtual in this order. There is no virtual destructor: a tree
// is destroyed through its own type, never through this base.
#ifndef SEGMENTATION_TREES_DIRECTED_DISTANCE_H_
#define SEGMENTATION_TREES_DIRECTED_DISTANCE_H_

#include "foundation/core/box.h"

namespace common {

template <class Id>
class DirectedDistance {
 public:
  virtual bool accept_candidate(const Id& query, const Id& candidate) const = 0;
  virtual bool use_upper_bound(const Id& query, const Box& box) const = 0;
  virtual bool explore_box(const Id& query, const Box& box) const = 0;
  virtual double distance(const Id& a, const Id& b) const = 0;
  virtual double distance_to_box(const Id& query, const Box& box) const = 0;
  virtual double upper_distance_to_box(const Id& query, const Box& box) const = 0;

 protected:
  DirectedDistance() = default;
  DirectedDistance(const DirectedDistance&) = default;
  DirectedDistance& operator=(const DirectedDistance&) = default;
  ~DirectedDistance() = default;
};

}  // namespace common

#endif  // SEGMENTATION_TREES_DIRECTED_DISTANCE_H_
