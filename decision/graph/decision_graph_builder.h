// ocr::DecisionGraphBuilder: builds the nodes and edges of a DecisionGraph
// from the lines, words and blobs of a result. Used by DecisionGraph's
// constructors only; it lives while one constructor runs.
//
// The method is a depth-first walk with four steps, each on an item (a line,
// a word or a blob) and S, the node where the item begins:
//  - lines (l, S, E): when l has a next line n, a node P where l ends, the
//    node Q where n begins (built once, through line_nodes_), and a newline
//    edge P -> Q; then line (l, S, P or E).
//  - line (l, S, end): l's alternate lines, then l's first word, ending at
//    end.
//  - words (w, S, T): when w has a next word n, a node P where w ends, the
//    node Q where n begins (built once, through word_nodes_), a space edge
//    P -> Q, and w's last blob ends at P or Q (the space is optional);
//    otherwise it ends at T. Then w's alternates, then w's blobs, the first
//    of them weighted by w's local probability.
//  - blobs (b, w, S, ends, f): the node where the next blob begins (built
//    once, through blob_nodes_), b's alternates, then b's edges, to the next
//    blob's node, or to each of ends for a word's last blob.
// Edges are added after the nested steps, so a node lists the edges of the
// last alternate of a chain first. The walk runs on an explicit stack of
// frames that resume where the nested step returns, so ids and edge order
// are those of the plain recursion while the depth of the page costs no
// call stack. An alternate chain that comes back to one of its members ends
// there, as every walk over a result does.
#ifndef DECISION_GRAPH_DECISION_GRAPH_BUILDER_H_
#define DECISION_GRAPH_DECISION_GRAPH_BUILDER_H_

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "decision/graph/decision_graph.h"

namespace ocr {

class DecisionGraphBuilder {
 public:
  // Adds the final node, then the initial node, to an empty graph.
  explicit DecisionGraphBuilder(DecisionGraph& graph);

  int32_t final_node() const { return final_; }
  int32_t initial_node() const { return initial_; }

  // line (l, initial, final): the one-line graph.
  void build_one_line(int32_t line);
  // lines (l, initial, final): the chain of lines from l.
  void build_line_chain(int32_t line);

 private:
  // At most two nodes where an item may end.
  struct NodeList {
    int32_t node[2] = {-1, -1};
    int32_t size = 0;
    static NodeList of(int32_t a) { return NodeList{{a, -1}, 1}; }
    static NodeList of(int32_t a, int32_t b) { return NodeList{{a, b}, 2}; }
  };

  enum class Step { kLines, kLine, kWords, kBlobs };
  // Alternates still allowed along an alternate chain; kChainHead until the
  // chain has been measured.
  static constexpr int32_t kChainHead = -1;

  struct Frame {
    Step step = Step::kLines;
    int32_t stage = 0;
    int32_t item = -1;   // the line, word or blob
    int32_t word = -1;   // blobs: the word of the blob
    int32_t start = -1;  // S
    int32_t end = -1;    // lines: E; line: end
    NodeList ends{};     // words: T; blobs: ends
    NodeList targets{};  // words: its ends; blobs: its targets
    int32_t next = -1;   // the next item
    int32_t p = -1;      // the node where the item ends before a separator
    int32_t q = -1;      // the node where the next item begins
    double factor = 1.0;
    int32_t alternates_left = kChainHead;
  };

  void run(Frame root);
  // Each runs the frame on top of the stack until it pushes a nested step
  // (and returns, to resume at its stage later) or finishes (and pops).
  void step_lines();
  void step_line();
  void step_words();
  void step_blobs();

  int32_t new_node();
  void add_edge(int32_t from, const DecisionGraphEdge& edge);
  // The next alternate of the frame's item, or -1 once the chain is done or
  // would come back to a member already built.
  int32_t next_alternate(Frame& frame);
  int32_t alternate_of(Step step, int32_t item) const;

  DecisionGraph& graph_;
  const BasicOCRResult& result_;
  int32_t final_ = -1;
  int32_t initial_ = -1;
  std::unordered_map<int32_t, int32_t> blob_nodes_;
  std::unordered_map<int32_t, int32_t> word_nodes_;
  std::unordered_map<int32_t, int32_t> line_nodes_;
  std::vector<Frame> stack_;
  std::unordered_set<int32_t> chain_members_;
};

}  // namespace ocr

#endif  // DECISION_GRAPH_DECISION_GRAPH_BUILDER_H_
