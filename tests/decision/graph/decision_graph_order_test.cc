// The explicit-stack build against the plain recursion it stands for, on
// random results with alternate blobs and words, several words and lines.
#include <gtest/gtest.h>

#include <random>
#include <unordered_map>
#include <vector>

#include "decision/graph/decision_graph.h"

namespace ocr {
namespace {

// The four construction steps, recursive, as written down for the graph.
class RecursiveBuild {
 public:
  // The order fixes the ids: the final node is 0 and the initial node is 1, which is why the test
  // starts the build with lines(first, 1, 0).
  explicit RecursiveBuild(const BasicOCRResult& r) : r_(r) {
    new_node();  // final
    new_node();  // initial
  }

  // Builds line l and what follows it between nodes s and e. With a next line n, l ends at a new
  // node p, a newline edge leads from p to q, and n runs from q to e. Without one, l ends at e
  // itself.
  void lines(int32_t l, int32_t s, int32_t e) {
    int32_t end = e;
    const int32_t n = r_.get_next_line(l);
    if (n != -1) {
      const int32_t p = new_node();
      end = p;
      int32_t q;
      if (line_nodes_.count(n)) {
        q = line_nodes_[n];
      } else {
        q = new_node();
        // The node is noted before the recursion, so another line that goes on at n finds q and n
        // is built once.
        line_nodes_[n] = q;
        lines(n, q, e);
      }
      // Added after the recursion, so the next line's edges get the lower ids. For two lines of
      // one blob each, the second line's blob is edge 0, the newline edge 1 and the first line's
      // blob edge 2.
      add_edge(p, {1.0, kNewlineLabel, q, l, n});
    }
    line(l, s, end);
  }
  // The alternate line is built first, between the same two nodes, so its edges come before those
  // of this line's words.
  void line(int32_t l, int32_t s, int32_t end) {
    const int32_t a = r_.get_next_alternate_line(l);
    if (a != -1) lines(a, s, end);
    const int32_t w = r_.get_first_word(l);
    if (w != -1) words(w, s, {end});
  }
  // Builds word w from s to the nodes in t. Before a next word, w may end at p, where the space
  // edge to q begins, or at q directly, which makes the space optional.
  void words(int32_t w, int32_t s, const std::vector<int32_t>& t) {
    std::vector<int32_t> ends = t;
    const int32_t n = r_.get_next_word(w);
    if (n != -1) {
      const int32_t p = new_node();
      ends = {p};
      int32_t q;
      if (word_nodes_.count(n)) {
        q = word_nodes_[n];
      } else {
        q = new_node();
        word_nodes_[n] = q;
        // The next word gets t, the ends of the whole chain, while w itself ends at p and q.
        words(n, q, t);
      }
      add_edge(p, {1.0, kSpaceLabel, q, w, n});
      ends = {p, q};
    }
    const int32_t a = r_.get_next_alternate_word(w);
    // The alternate gets t too, not w's ends: it makes its own p for its own space edge, and meets
    // w again at q when both have the same next word.
    if (a != -1) words(a, s, t);
    const int32_t b = r_.get_first_blob(w);
    if (b != -1) blobs(b, w, s, ends, r_.get_word_local_proba(w));
  }
  // Builds the blobs from b on. The factor f is the word's probability and belongs on the word's
  // first edge: alternates at that position get it as well, later positions get 1.0. Blobs of 0.9
  // and 0.7 in a word of 0.5 give edges of 0.45 and 0.7.
  void blobs(int32_t b, int32_t w, int32_t s, const std::vector<int32_t>& ends, double f) {
    std::vector<int32_t> targets = ends;
    const int32_t n = r_.get_next_blob(b);
    if (n != -1) {
      int32_t node;
      if (blob_nodes_.count(n)) {
        node = blob_nodes_[n];
      } else {
        node = new_node();
        blob_nodes_[n] = node;
        blobs(n, w, node, ends, 1.0);
      }
      targets = {node};
    }
    const int32_t a = r_.get_next_alternate_blob(b);
    // An alternate gets ends, not targets, because it may have no next blob and then closes the
    // word itself. Its edges are added before b's own.
    if (a != -1) blobs(a, w, s, ends, f);
    for (int32_t t : targets) add_edge(s, {r_.get_blob_local_proba(b) * f, kBlobLabel, t, b, w});
  }

  // Edge ids by starting node, in the order they were added; an id is an index into edges.
  std::vector<std::vector<int32_t>> out;
  std::vector<DecisionGraphEdge> edges;

 private:
  int32_t new_node() {
    out.emplace_back();
    return static_cast<int32_t>(out.size() - 1);
  }
  void add_edge(int32_t from, const DecisionGraphEdge& edge) {
    edges.push_back(edge);
    out[static_cast<size_t>(from)].push_back(static_cast<int32_t>(edges.size() - 1));
  }

  const BasicOCRResult& r_;
  // Start node of each blob, word or line that something else goes on to, so that shared
  // continuations are not built twice.
  std::unordered_map<int32_t, int32_t> blob_nodes_, word_nodes_, line_nodes_;
};

// A random word: blob positions, each a chain of alternates whose members
// go on at the next position or skip one; sometimes an alternate word over
// its own blobs.
int32_t random_word(BasicOCRResult& r, std::mt19937& random, int depth) {
  std::uniform_int_distribution<int> count(1, 3), skip(0, 3);
  std::uniform_real_distribution<double> proba(0.0, 1.0);
  const int positions = count(random);
  // Two spare entries stay at -1, so position j can look up j + 1 and j + 2 without a bounds
  // check. For the last position both give -1, the end of the word.
  std::vector<int32_t> heads(static_cast<size_t>(positions) + 2, -1);
  // Filled from the last position back, since a blob needs the ids of the ones it goes on to. One
  // time in four it skips a position.
  for (int j = positions - 1; j >= 0; --j) {
    int32_t previous = -1;
    for (int c = count(random); c > 0; --c) {
      BasicBlob blob;
      blob.local_proba = proba(random);
      blob.next_blob = heads[static_cast<size_t>(j + (skip(random) == 0 ? 2 : 1))];
      const int32_t id = r.blobs().add(blob);
      if (previous < 0) heads[static_cast<size_t>(j)] = id;
      else r.blobs()[previous].first_alternate = id;
      previous = id;
    }
  }
  BasicWord word;
  // One word in four has no blobs, which covers words that add no blob edges.
  word.first_blob = skip(random) == 0 ? -1 : heads[0];
  word.local_proba = proba(random);
  const int32_t id = r.words().add(word);
  // The depth ends the recursion: an alternate word, made at depth 1, gets no alternate of its
  // own.
  if (depth == 0 && skip(random) == 0) {
    const int32_t alternate = random_word(r, random, 1);
    r.words()[id].first_alternate = alternate;
  }
  return id;
}

TEST(DecisionGraphOrderTest, ExplicitStackGivesTheRecursiveIdsAndOrder) {
  // The fixed seed repeats the same sequence of results on each run with a given standard library.
  std::mt19937 random(27);
  for (int round = 0; round < 300; ++round) {
    BasicOCRResult r;
    std::vector<int32_t> lines;
    const int nb_lines = std::uniform_int_distribution<int>(1, 3)(random);
    for (int l = 0; l < nb_lines; ++l) {
      std::vector<int32_t> words;
      const int nb_words = std::uniform_int_distribution<int>(1, 3)(random);
      for (int w = 0; w < nb_words; ++w) words.push_back(random_word(r, random, 0));
      for (size_t i = 0; i + 1 < words.size(); ++i) {
        // The word and its alternate go on at the same next word.
        r.words()[words[i]].next_word = words[i + 1];
        const int32_t alternate = r.words()[words[i]].first_alternate;
        if (alternate >= 0) r.words()[alternate].next_word = words[i + 1];
      }
      BasicLine line;
      line.first_word = words.front();
      lines.push_back(r.lines().add(line));
    }
    for (size_t i = 0; i + 1 < lines.size(); ++i) r.lines()[lines[i]].next_line = lines[i + 1];
    r.set_first_zone(r.zones().add(BasicZone(-1, lines.front(), -1, Box{}, 2, OCRResult::ZONE_TEXT)));

    RecursiveBuild expected(r);
    // From the initial node 1 to the final node 0, the ids the constructor handed out.
    expected.lines(lines.front(), 1, 0);
    const DecisionGraph graph(&r);
    SCOPED_TRACE("round " + std::to_string(round));
    // Fatal, since the loops below index the expected lists with the graph's own ids.
    ASSERT_EQ(graph.nb_nodes(), static_cast<int32_t>(expected.out.size()));
    ASSERT_EQ(graph.nb_edges(), static_cast<int32_t>(expected.edges.size()));
    for (int32_t n = 0; n < graph.nb_nodes(); ++n) EXPECT_EQ(graph.out_edges(n), expected.out[static_cast<size_t>(n)]);
    for (int32_t e = 0; e < graph.nb_edges(); ++e) {
      const DecisionGraphEdge& a = graph.edge(e);
      const DecisionGraphEdge& b = expected.edges[static_cast<size_t>(e)];
      // Compared exactly, without a tolerance: a blob edge holds the product of two probabilities,
      // and both builds must round it alike.
      EXPECT_EQ(a.proba, b.proba);
      EXPECT_EQ(a.label_type, b.label_type);
      EXPECT_EQ(a.target, b.target);
      EXPECT_EQ(a.first_id, b.first_id);
      EXPECT_EQ(a.second_id, b.second_id);
    }
  }
}

}  // namespace
}  // namespace ocr
