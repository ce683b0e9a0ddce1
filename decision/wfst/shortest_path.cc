// The A* search over explicit transducers (see the header for the method).
#include "decision/wfst/shortest_path.h"

#include <stdexcept>

namespace ocr {

// Drives the search from run(), which seeds the initial node and then pops queue elements until
// the stop rule holds. Each live element goes to visit_node(), which passes this object to the
// graph as the arc visitor, and visit() relaxes the arcs and pushes their targets. visit() depends
// on current_node_ and current_cost_, so visit_node() must set them before it asks for the arcs.
// Records live in result_, while the queue holds only snapshots of them. Nothing clears the queue,
// the visited set or the records, so an object serves one run.
template <class G>
AStarShortestPath<G>::AStarShortestPath(G* graph, const DistanceToEndMap* distance_to_end,
                                        ShortestPathDebugLog<G>* debug_log)
    : graph_(graph), distance_to_end_(distance_to_end),
      result_(std::make_shared<ShortestPathResult<G>>(graph)), debug_log_(debug_log) {
  if (graph_ == nullptr || distance_to_end_ == nullptr) {
    throw std::invalid_argument("a search needs a graph and distances to the end");
  }
}

template <class G>
typename AStarShortestPath<G>::StackedElement AStarShortestPath<G>::priority(const NodeID& node) const {
  // at() throws for a node without a record, so a record must be written before its node is
  // pushed.
  const NodeData<G>& data = result_->node_data_.at(node);
  return StackedElement{node, combine(data.cost, distance_to_end_->distance(node)), data.time_stamp};
}

// Moves the element up from `position` while it is better than its parent;
// an element equal to its parent stays below it.
template <class G>
void AStarShortestPath<G>::sift_up(size_t position, StackedElement element) {
  while (position > 0) {
    // The slot at position counts as a hole while the element waits outside the heap; from
    // position 5 the parent is (5 - 1) / 2 = 2.
    const size_t parent = (position - 1) / 2;
    if (!is_better(element.priority, stack_[parent].priority)) break;
    stack_[position] = std::move(stack_[parent]);
    position = parent;
  }
  stack_[position] = std::move(element);
}

template <class G>
void AStarShortestPath<G>::push(const NodeID& node) {
  StackedElement element = priority(node);
  stack_.emplace_back();
  const size_t last = stack_.size() - 1;
  // Logged before the move below, which may leave the element's identifier empty.
  log_element(" -- push node = ", element, " (priority =");
  sift_up(last, std::move(element));
}

template <class G>
typename AStarShortestPath<G>::StackedElement AStarShortestPath<G>::pop() {
  // The queue must not be empty here; run() tests that before each call.
  StackedElement top = stack_.front();
  if (stack_.size() >= 2) {
    StackedElement last = std::move(stack_.back());
    stack_.pop_back();
    const size_t size = stack_.size();
    // The hole sinks to the bottom without being compared with the last element, which then rises
    // from there to its place.
    size_t hole = 0;
    // Down into the better child, the right one unless the left is better.
    while (2 * hole + 2 < size) {
      const size_t left = 2 * hole + 1;
      const size_t right = left + 1;
      const size_t child = is_better(stack_[left].priority, stack_[right].priority) ? left : right;
      stack_[hole] = std::move(stack_[child]);
      hole = child;
    }
    // A lone left child is left over when the size is even: with size 4 and the hole at 1, the
    // child at 3 moves up and the hole becomes 3.
    if (2 * hole + 1 == size - 1) {
      stack_[hole] = std::move(stack_[size - 1]);
      hole = size - 1;
    }
    sift_up(hole, std::move(last));
  } else {
    stack_.clear();
  }
  log_element(" -- pop node = ", top, " (priority at insert time=");
  return top;
}

template <class G>
std::shared_ptr<ShortestPathResult<G>> AStarShortestPath<G>::run() {
  graph_->reset();
  const NodeID initial = graph_->initial_node();
  // Gives a valid answer even if no arc is followed; a forbidden end, {0.0, 1000000}, loses to any
  // path of positive probability.
  result_->best_weight_ = graph_->final_weight(initial);
  result_->best_node_ = initial;
  // The initial node is its own parent, which is how best_path() knows where to stop.
  result_->node_data_[initial] = NodeData<G>{AverageProba(), initial, 0};
  if (debug_log_ != nullptr) {
    *debug_log_ << "starting shortest path computation";
    debug_log_->end_line();
    *debug_log_ << "initial node id = " << debug_log_->node_number(initial);
    debug_log_->end_line();
    *debug_log_ << "initial cost    = ";
    log_weight(result_->best_weight_);
    debug_log_->end_line();
  }
  push(initial);
  while (!stack_.empty()) {
    const StackedElement element = pop();
    const StackedElement now = priority(element.node);
    // A node pushed with stamp 0 and improved before its visit is pushed again with stamp 1; when
    // the older element comes up, 0 differs from 1 and it is skipped.
    if (now.time_stamp != element.time_stamp) {
      if (debug_log_ != nullptr) {
        *debug_log_ << "priority of stacked element not up to date. skipping... (up to date priority=";
        log_weight(now.priority);
        *debug_log_ << ")";
        debug_log_->end_line();
      }
      continue;
    }
    // Stop rule: no element left can beat the best complete path (see the
    // header for when this is exact).
    if (!is_better(now.priority, result_->best_weight_)) {
      if (debug_log_ != nullptr) {
        *debug_log_ << "lowest priority in stack is not lower than best path so far... computation is finished";
        debug_log_->end_line();
      }
      break;
    }
    visit_node(element.node);
  }
  return result_;
}

template <class G>
void AStarShortestPath<G>::visit_node(const NodeID& node) {
  // One node can be queued twice with the same stamp, since visit() may push it after an arc that
  // did not improve its record. The second copy passes the stamp test in run() and is dropped
  // here.
  if (!visited_nodes_.insert(node).second) return;
  if (debug_log_ != nullptr) {
    debug_log_->end_line();
    *debug_log_ << "visiting node " << debug_log_->node_number(node);
    debug_log_->end_line();
  }
  current_node_ = node;
  // This cost holds for the whole arc walk, because visit() leaves the record of a visited node
  // alone.
  current_cost_ = result_->node_data_.at(node).cost;
  const AverageProba final_weight = graph_->final_weight(node);
  const AverageProba termination = combine(current_cost_, final_weight);
  log_visit(final_weight, termination);
  if (is_better(termination, result_->best_weight_)) {
    // Raised before the arcs are walked, so that visit() already prunes targets against the new
    // bound.
    result_->best_weight_ = termination;
    result_->best_node_ = node;
    if (debug_log_ != nullptr) {
      *debug_log_ << "current node is best node so far";
      debug_log_->end_line();
    }
  }
  graph_->visit_arcs(node, *this);
}

template <class G>
void AStarShortestPath<G>::visit(const ArcID& arc) {
  const NodeID target = graph_->target_node(arc);
  const AverageProba weight = graph_->arc_weight(arc);
  const AverageProba cost = combine(current_cost_, weight);
  log_arc(arc, target, weight);
  const bool visited = visited_nodes_.count(target) != 0;
  const auto found = result_->node_data_.find(target);
  if (found == result_->node_data_.end()) {
    result_->node_data_.emplace(target, NodeData<G>{cost, current_node_, 0});
    if (debug_log_ != nullptr) {
      *debug_log_ << "  creating local cost/parent for target node (cost =";
      log_weight(cost);
      *debug_log_ << ")";
      debug_log_->end_line();
    }
  } else if (is_better(cost, found->second.cost)) {
    if (debug_log_ != nullptr) {
      *debug_log_ << "  updating local cost/parent for target node (cost =";
      log_weight(cost);
      *debug_log_ << ")";
      debug_log_->end_line();
      if (visited) {
        *debug_log_ << "detected violation of lowest bound property : "
                    << "if a node has been visited, their is no shortest path "
                    << "that goes through it that has not been visited. "
                    << "the consequence of this is that the path "
                    << "returned by this algorithm is no longer "
                    << "optimal";
        debug_log_->end_line();
      }
    }
    // A visited node has already passed its cost on to its targets; changing its record now would
    // leave their costs out of step with the parent chain.
    if (!visited) {
      found->second.cost = cost;
      found->second.parent = current_node_;
      // Makes the node's queued elements stale, and must precede the push below, which copies the
      // new stamp.
      ++found->second.time_stamp;
    }
  }
  // The test uses the cost through this arc, while push() takes the priority from the record. A
  // target that fails it keeps its record, against which later arcs are compared.
  if (!visited && is_better(combine(cost, distance_to_end_->distance(target)), result_->best_weight_)) push(target);
}

template <class G>
void AStarShortestPath<G>::log_weight(const AverageProba& weight) {
  if (debug_log_ != nullptr) write_average_proba(*debug_log_, weight);
}

template <class G>
void AStarShortestPath<G>::log_element(const char* what, const StackedElement& element, const char* priority_text) {
  if (debug_log_ == nullptr) return;
  *debug_log_ << what << debug_log_->node_number(element.node) << priority_text;
  log_weight(element.priority);
  // A missing stamp in the log means 0, a cost not improved since it was first recorded.
  if (element.time_stamp != 0) *debug_log_ << " -- time stamp = " << element.time_stamp << " ";
  *debug_log_ << ")";
  debug_log_->end_line();
}

template <class G>
void AStarShortestPath<G>::log_visit(const AverageProba& final_weight, const AverageProba& termination) {
  if (debug_log_ == nullptr) return;
  *debug_log_ << "current cost = ";
  log_weight(current_cost_);
  *debug_log_ << " final weight = ";
  log_weight(final_weight);
  *debug_log_ << " termination weight = ";
  log_weight(termination);
  debug_log_->end_line();
}

template <class G>
void AStarShortestPath<G>::log_arc(const ArcID& arc, const NodeID& target, const AverageProba& weight) {
  if (debug_log_ == nullptr) return;
  // Numbers are handed out at first mention, so the source is asked for before the target.
  const int32_t from = debug_log_->node_number(current_node_);
  const int32_t to = debug_log_->node_number(target);
  *debug_log_ << "visiting arc " << from << " -> " << to << " weight= ";
  log_weight(weight);
  *debug_log_ << " output label=" << common::encode_utf8(graph_->arc_label(arc).to_wstring());
  debug_log_->end_line();
}

// The member bodies are visible only in this file and the header declares this instance extern, so
// a search over another graph type needs its own instantiation here.
template class AStarShortestPath<ExplicitGraph>;

}  // namespace ocr
