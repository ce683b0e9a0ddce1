// The depth-first build of a decision graph on an explicit stack (see the
// header for the method). A frame's stage says where it resumes once the
// nested step it pushed has been popped; a step that ends with a nested step
// (a tail call) is replaced by it.
#include "decision/graph/decision_graph_builder.h"

namespace ocr {

DecisionGraphBuilder::DecisionGraphBuilder(DecisionGraph& graph) : graph_(graph), result_(*graph.result_) {
  // The order of these two calls fixes the ids: the final node is added first and becomes node 0,
  // the initial node becomes node 1.
  final_ = new_node();
  initial_ = new_node();
}

void DecisionGraphBuilder::build_one_line(int32_t line) {
  run(Frame{.step = Step::kLine, .item = line, .start = initial_, .end = final_});
}

void DecisionGraphBuilder::build_line_chain(int32_t line) {
  run(Frame{.step = Step::kLines, .item = line, .start = initial_, .end = final_});
}

void DecisionGraphBuilder::run(Frame root) {
  stack_.push_back(root);
  // Each step either pushes a nested frame, replaces its own frame or pops it, so the loop ends
  // when the root and all that grew from it are done.
  while (!stack_.empty()) {
    switch (stack_.back().step) {
      case Step::kLines: step_lines(); break;
      case Step::kLine: step_line(); break;
      case Step::kWords: step_words(); break;
      case Step::kBlobs: step_blobs(); break;
    }
  }
}

int32_t DecisionGraphBuilder::new_node() { return graph_.nodes_.add(DecisionGraphNode()); }

void DecisionGraphBuilder::add_edge(int32_t from, const DecisionGraphEdge& edge) {
  const int32_t id = graph_.edges_.add(edge);
  // The position in out_edges is the order of the add_edge calls, so moving such a call in a step
  // below changes how the search breaks ties.
  graph_.nodes_[from].out_edges.push_back(id);
}

int32_t DecisionGraphBuilder::alternate_of(Step step, int32_t item) const {
  switch (step) {
    case Step::kLines:
    case Step::kLine: return result_.get_next_alternate_line(item);
    case Step::kWords: return result_.get_next_alternate_word(item);
    case Step::kBlobs: return result_.get_next_alternate_blob(item);
  }
  return -1;
}

int32_t DecisionGraphBuilder::next_alternate(Frame& frame) {
  // The chain is measured once, at its head, and the count then travels down in the nested frames.
  // For 5 -> 6 -> 7 -> 5 the loop counts three members and leaves 2: 5 yields 6 with 1 left, 6
  // yields 7 with 0 left, and 7 yields -1. A nested count is at least 0, so it is not taken for
  // kChainHead.
  if (frame.alternates_left == kChainHead) {
    chain_members_.clear();
    int32_t members = 0;
    for (int32_t x = frame.item; x >= 0 && chain_members_.insert(x).second; x = alternate_of(frame.step, x)) ++members;
    frame.alternates_left = members - 1;
  }
  if (frame.alternates_left <= 0) return -1;
  return alternate_of(frame.step, frame.item);
}

void DecisionGraphBuilder::step_lines() {
  // This reference dies when stack_ grows or shrinks. For that reason the steps build the nested
  // frame in a local first, set the stage before pushing, and return right after the push.
  Frame& f = stack_.back();
  if (f.stage == 0) {
    f.stage = 1;
    f.next = result_.get_next_line(f.item);
    if (f.next >= 0) {
      f.p = new_node();
      const auto found = line_nodes_.find(f.next);
      if (found != line_nodes_.end()) {
        f.q = found->second;
      } else {
        f.q = new_node();
        // Q is recorded before the nested step runs, so a path that reaches the same line
        // meanwhile finds the node and does not build the line twice.
        line_nodes_[f.next] = f.q;
        const Frame nested{.step = Step::kLines, .item = f.next, .start = f.q, .end = f.end};
        stack_.push_back(nested);
        return;
      }
    }
  }
  if (f.next >= 0) add_edge(f.p, DecisionGraphEdge{1.0, kNewlineLabel, f.q, f.item, f.next});
  // The line step takes over this frame and inherits alternates_left, so a chain already being
  // counted is not measured again from the middle.
  const Frame line{.step = Step::kLine, .item = f.item, .start = f.start, .end = f.next >= 0 ? f.p : f.end,
                   .alternates_left = f.alternates_left};
  stack_.back() = line;
}

void DecisionGraphBuilder::step_line() {
  Frame& f = stack_.back();
  if (f.stage == 0) {
    f.stage = 1;
    const int32_t alternate = next_alternate(f);
    if (alternate >= 0) {
      const Frame nested{.step = Step::kLines, .item = alternate, .start = f.start, .end = f.end,
                         .alternates_left = f.alternates_left - 1};
      stack_.push_back(nested);
      return;
    }
  }
  // Read into locals before the pop, since f is gone afterwards. A line without a word adds no
  // edge from its start.
  const int32_t word = result_.get_first_word(f.item);
  const Frame words{.step = Step::kWords, .item = word, .start = f.start, .ends = NodeList::of(f.end)};
  stack_.pop_back();
  if (word >= 0) stack_.push_back(words);
}

void DecisionGraphBuilder::step_words() {
  Frame& f = stack_.back();
  if (f.stage == 0) {
    f.stage = 1;
    f.targets = f.ends;
    f.next = result_.get_next_word(f.item);
    if (f.next >= 0) {
      f.p = new_node();
      f.targets = NodeList::of(f.p);
      const auto found = word_nodes_.find(f.next);
      if (found != word_nodes_.end()) {
        f.q = found->second;
      } else {
        f.q = new_node();
        word_nodes_[f.next] = f.q;
        const Frame nested{.step = Step::kWords, .item = f.next, .start = f.q, .ends = f.ends};
        stack_.push_back(nested);
        return;
      }
    }
  }
  if (f.stage == 1) {
    f.stage = 2;
    if (f.next >= 0) {
      add_edge(f.p, DecisionGraphEdge{1.0, kSpaceLabel, f.q, f.item, f.next});
      // With a next word, the last blob of this word gets two edges of equal weight: one to P,
      // from which the space edge leads to Q, and one straight to Q.
      f.targets = NodeList::of(f.p, f.q);
    }
    const int32_t alternate = next_alternate(f);
    if (alternate >= 0) {
      // The alternate gets f.ends and not f.targets, because it has a next word of its own and
      // must work out its own P and Q.
      const Frame nested{.step = Step::kWords, .item = alternate, .start = f.start, .ends = f.ends,
                         .alternates_left = f.alternates_left - 1};
      stack_.push_back(nested);
      return;
    }
  }
  const int32_t blob = result_.get_first_blob(f.item);
  if (blob < 0) {
    stack_.pop_back();
    return;
  }
  // The word's probability goes in as the factor of its first blob. With 0.9 for the word and
  // blobs of 0.8 and 0.5, the edges weigh 0.72 and 0.5, so a path multiplies the 0.9 in once.
  const Frame blobs{.step = Step::kBlobs, .item = blob, .word = f.item, .start = f.start, .ends = f.targets,
                    .factor = result_.get_word_local_proba(f.item)};
  stack_.back() = blobs;
}

void DecisionGraphBuilder::step_blobs() {
  Frame& f = stack_.back();
  if (f.stage == 0) {
    f.stage = 1;
    f.targets = f.ends;
    f.next = result_.get_next_blob(f.item);
    if (f.next >= 0) {
      const auto found = blob_nodes_.find(f.next);
      if (found != blob_nodes_.end()) {
        f.targets = NodeList::of(found->second);
      } else {
        const int32_t node = new_node();
        blob_nodes_[f.next] = node;
        f.targets = NodeList::of(node);
        // No factor is passed, so later blobs keep 1.0. The alternates of a blob, pushed further
        // down, do take its factor, since each of them can stand as the word's first blob.
        const Frame nested{.step = Step::kBlobs, .item = f.next, .word = f.word, .start = node, .ends = f.ends};
        stack_.push_back(nested);
        return;
      }
    }
  }
  if (f.stage == 1) {
    f.stage = 2;
    const int32_t alternate = next_alternate(f);
    if (alternate >= 0) {
      const Frame nested{.step = Step::kBlobs, .item = alternate, .word = f.word, .start = f.start,
                         .ends = f.ends, .factor = f.factor, .alternates_left = f.alternates_left - 1};
      stack_.push_back(nested);
      return;
    }
  }
  const double proba = result_.get_blob_local_proba(f.item) * f.factor;
  for (int32_t i = 0; i < f.targets.size; ++i) {
    add_edge(f.start, DecisionGraphEdge{proba, kBlobLabel, f.targets.node[i], f.item, f.word});
  }
  stack_.pop_back();
}

}  // namespace ocr
