// Decision graphs of small hand-built results against their expected nodes,
// edges and edge order; label reads and the texts of edges and nodes.
#include "decision/graph/decision_graph.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace ocr {
namespace {

// Builds results link by link; ids are the pools' indices in creation order.
class ResultFixture : public ::testing::Test {
 protected:
  // The default of 10 pixels serves the tests that don't look at pixel counts. The returned id is
  // what the linking helpers and the expected edges use.
  int32_t blob(const std::u16string& value, double local, int32_t nb_pixels = 10) {
    BasicBlob b;
    b.value = value;
    b.local_proba = local;
    b.nb_pixels = nb_pixels;
    return result_.blobs().add(b);
  }
  void next_blob(int32_t blob, int32_t next) { result_.blobs()[blob].next_blob = next; }
  void alternate_blob(int32_t blob, int32_t alternate) { result_.blobs()[blob].first_alternate = alternate; }

  // With the default probability of 1.0 the first edges carry the blob's own value unchanged.
  int32_t word(int32_t first_blob, double local = 1.0) {
    BasicWord w;
    w.first_blob = first_blob;
    w.local_proba = local;
    return result_.words().add(w);
  }
  void next_word(int32_t word, int32_t next) { result_.words()[word].next_word = next; }
  // Sets this one link. An alternate that should go on to a next word needs its own next_word
  // call, or it ends the line.
  void alternate_word(int32_t word, int32_t alternate) { result_.words()[word].first_alternate = alternate; }

  int32_t line(int32_t first_word) {
    BasicLine l;
    l.first_word = first_word;
    return result_.lines().add(l);
  }
  // One text zone holding the chain of lines.
  void zone(const std::vector<int32_t>& lines) {
    for (size_t i = 0; i + 1 < lines.size(); ++i) result_.lines()[lines[i]].next_line = lines[i + 1];
    result_.set_first_zone(result_.zones().add(BasicZone(-1, lines.front(), -1, Box{}, 2, OCRResult::ZONE_TEXT)));
  }

  // Every edge as "from->to type first,second proba #id", nodes in id order,
  // each node's edges in out-edge order.
  static std::vector<std::string> edges_of(const DecisionGraph& graph) {
    // The id at the end shows the order in which edges were made across all nodes, which the
    // listing by node would hide. In the texts, type 0 is a blob, 1 a space and 2 a newline.
    std::vector<std::string> out;
    for (int32_t n = 0; n < graph.nb_nodes(); ++n) {
      for (int32_t e : graph.out_edges(n)) {
        const DecisionGraphEdge& edge = graph.edge(e);
        char text[128];
        // %g rounds to six significant digits, so a product such as 0.9 * 0.5 compares as "0.45"
        // whatever its last bits are.
        std::snprintf(text, sizeof text, "%d->%d %d %d,%d %g #%d", n, edge.target, edge.label_type, edge.first_id,
                      edge.second_id, edge.proba, e);
        out.emplace_back(text);
      }
    }
    return out;
  }

  // The graphs are given a pointer to this, so it must outlive them. gtest makes a new fixture for
  // each test, which is why ids start at 0 every time.
  BasicOCRResult result_;
};

using DecisionGraphTest = ResultFixture;

TEST_F(DecisionGraphTest, NoLineGivesFinalAndInitialNodesOnly) {
  const DecisionGraph graph(-1, &result_);
  EXPECT_EQ(graph.nb_nodes(), 2);
  EXPECT_EQ(graph.initial_node(), 1);
  EXPECT_TRUE(edges_of(graph).empty());
  // Without any edge the initial node counts as final, with weight 1 and no pixels, so an empty
  // result still has one complete, empty path.
  EXPECT_EQ(graph.final_weight(1).proba, 1.0);
  EXPECT_EQ(graph.final_weight(1).nb_pixels, 0);
}

TEST_F(DecisionGraphTest, OneBlobWord) {
  const int32_t l = line(word(blob(u"a", 0.8), 0.5));
  const DecisionGraph graph(l, &result_);
  // The edge carries blob times word: 0.8 * 0.5 = 0.4.
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{"1->0 0 0,0 0.4 #0"}));
  // Once the initial node has a way on, it is no longer final, and its final weight carries this
  // large pixel count.
  EXPECT_EQ(graph.final_weight(1).nb_pixels, 1000000);
  EXPECT_EQ(graph.final_weight(0).proba, 1.0);
}

TEST_F(DecisionGraphTest, WordWithoutBlobsHasNoEdge) {
  const DecisionGraph graph(line(word(-1)), &result_);
  EXPECT_EQ(graph.nb_nodes(), 2);
  EXPECT_TRUE(edges_of(graph).empty());
  // A word without blobs leaves the graph as if there were no line, and the initial node is final
  // again.
  EXPECT_EQ(graph.final_weight(graph.initial_node()).proba, 1.0);
}

// Node 2 ends the first word and node 3 starts the second. The path 1, 2, 3, 0 reads "a b" and the
// path 1, 3, 0 reads "ab". The second word is built first and so owns edge 0.
TEST_F(DecisionGraphTest, TwoWordsHaveAnOptionalSpace) {
  const int32_t w0 = word(blob(u"a", 0.5));
  const int32_t w1 = word(blob(u"b", 0.25));
  next_word(w0, w1);
  const DecisionGraph graph(line(w0), &result_);
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{
                                 "1->2 0 0,0 0.5 #2",
                                 "1->3 0 0,0 0.5 #3",
                                 "2->3 1 0,1 1 #1",
                                 "3->0 0 1,1 0.25 #0",
                             }));
}

// Unlike a space, a newline can't be passed by: the first blob leads to node 2 alone. The pair 0,1
// on the newline edge holds line ids, not word ids.
TEST_F(DecisionGraphTest, TwoLinesAreJoinedByANewline) {
  const int32_t l0 = line(word(blob(u"a", 0.5)));
  const int32_t l1 = line(word(blob(u"b", 0.25)));
  zone({l0, l1});
  const DecisionGraph graph(&result_);
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{
                                 "1->2 0 0,0 0.5 #2",
                                 "2->3 2 0,1 1 #1",
                                 "3->0 0 1,1 0.25 #0",
                             }));
}

TEST_F(DecisionGraphTest, ResultWithoutTextZoneGivesAnEmptyGraph) {
  const DecisionGraph graph(&result_);
  EXPECT_EQ(graph.nb_nodes(), 2);
  EXPECT_TRUE(edges_of(graph).empty());
}

// The alternate a1 has no next blob, so it goes straight to the final node, past the position of
// b2. The word's 0.5 falls on both edges leaving node 1 (0.6 gives 0.3, 0.9 gives 0.45) and leaves
// b2 at 0.7.
TEST_F(DecisionGraphTest, AlternateBlobOverTwoAtomsIsListedFirst) {
  const int32_t b1 = blob(u"b", 0.9);
  const int32_t b2 = blob(u"c", 0.7);
  const int32_t a1 = blob(u"x", 0.6);
  next_blob(b1, b2);
  alternate_blob(b1, a1);
  const DecisionGraph graph(line(word(b1, 0.5)), &result_);
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{
                                 "1->0 0 2,0 0.3 #1",
                                 "1->2 0 0,0 0.45 #2",
                                 "2->0 0 1,0 0.7 #0",
                             }));
}

TEST_F(DecisionGraphTest, AlternateWordsShareTheNextWord) {
  // w0 = "ab" or its alternate wa = "c" over the same atoms, then w1 = "d".
  const int32_t b0 = blob(u"a", 0.5);
  const int32_t b1 = blob(u"b", 0.5);
  next_blob(b0, b1);
  const int32_t w0 = word(b0, 0.8);
  const int32_t wa = word(blob(u"c", 0.5), 0.4);
  const int32_t w1 = word(blob(u"d", 0.5));
  next_word(w0, w1);
  next_word(wa, w1);
  alternate_word(w0, wa);
  const DecisionGraph graph(line(w0), &result_);
  // Node 3, the start of w1, is shared, so "d" appears once, as edge 0. Each of the two words has
  // its own node before the space: 2 for w0, 4 for wa. The alternate's edges, 3 and 4, come before
  // those of w0's blobs, 5 to 7.
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{
                                 "1->4 0 2,1 0.2 #3",
                                 "1->3 0 2,1 0.2 #4",
                                 "1->5 0 0,0 0.4 #7",
                                 "2->3 1 0,2 1 #1",
                                 "3->0 0 3,2 0.5 #0",
                                 "4->3 1 1,2 1 #2",
                                 "5->2 0 1,0 0.5 #5",
                                 "5->3 0 1,0 0.5 #6",
                             }));
}

TEST_F(DecisionGraphTest, AnAlternateChainThatLoopsEndsAtTheRepeat) {
  const int32_t b = blob(u"a", 0.5);
  const int32_t a = blob(u"b", 0.25);
  alternate_blob(b, a);
  // The second link closes the chain b, a, b. Each blob must still give one edge, the alternate
  // first, and the build must end.
  alternate_blob(a, b);
  const DecisionGraph graph(line(word(b)), &result_);
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{"1->0 0 1,0 0.25 #0", "1->0 0 0,0 0.5 #1"}));
}

// A recursion one level deep per blob could exhaust the call stack at this length.
TEST_F(DecisionGraphTest, LongWordsNeedNoCallStack) {
  constexpr int32_t kBlobs = 200000;
  int32_t previous = -1;
  int32_t first = -1;
  for (int32_t i = 0; i < kBlobs; ++i) {
    const int32_t b = blob(u"a", 1.0);
    if (previous >= 0) next_blob(previous, b);
    else first = b;
    previous = b;
  }
  const DecisionGraph graph(line(word(first)), &result_);
  // The final and initial nodes, plus one node between each pair of neighbouring blobs: 2 + 199999
  // = 200001.
  EXPECT_EQ(graph.nb_nodes(), kBlobs + 1);
  EXPECT_EQ(graph.nb_edges(), kBlobs);
  // Inner nodes are numbered along the word: the first blob goes from 1 to 2, and the last from
  // node 200000 to the final node 0.
  EXPECT_EQ(graph.target(graph.out_edges(1).front()), 2);
  EXPECT_EQ(graph.target(graph.out_edges(kBlobs).front()), 0);
}

TEST_F(DecisionGraphTest, ReplaceWordLeavesNewlinesAlone) {
  const int32_t w0 = word(blob(u"a", 0.5));
  const int32_t w1 = word(blob(u"b", 0.5));
  next_word(w0, w1);
  const int32_t l0 = line(w0);
  const int32_t l1 = line(word(blob(u"c", 0.5)));  // word 2, line 1
  zone({l0, l1});
  DecisionGraph graph(&result_);
  // Word ids stand in the second place of a blob edge and in both places of a space edge, so the
  // space edge 0,1 becomes 9,7 after the two calls. The newline edge also reads 0,1, but these are
  // line ids and must stay.
  graph.replace_word(0, 9);
  graph.replace_word(1, 7);
  EXPECT_EQ(edges_of(graph), (std::vector<std::string>{
                                 "1->4 0 0,9 0.5 #4",
                                 "1->5 0 0,9 0.5 #5",
                                 "2->3 2 0,1 1 #1",
                                 "3->0 0 2,2 0.5 #0",
                                 "4->5 1 9,7 1 #3",
                                 "5->2 0 1,7 0.5 #2",
                             }));
}

TEST_F(DecisionGraphTest, VisitArcsInOutEdgeOrder) {
  const int32_t b = blob(u"a", 0.5);
  alternate_blob(b, blob(u"b", 0.5));
  const DecisionGraph graph(line(word(b)), &result_);
  // The visitor gets an ID that wraps the edge's index, so the collected numbers can be compared
  // with out_edges directly.
  struct Collect : ArcVisitor<common::ID<DecisionGraphEdge>> {
    std::vector<int32_t> seen;
    void visit(const common::ID<DecisionGraphEdge>& arc) override { seen.push_back(arc.id); }
  } collect;
  graph.visit_arcs(1, collect);
  EXPECT_EQ(collect.seen, graph.out_edges(1));
  EXPECT_EQ(collect.seen.size(), 2u);
}

TEST_F(DecisionGraphTest, WeightsAndTexts) {
  const int32_t b0 = blob(u"a", 0.5, 42);
  BasicBlob& blob0 = result_.blobs()[b0];
  blob0.distance_to_model = 12.25;
  blob0.coordinates = Box{10.5, 20, 1, 2};
  blob0.engine_kind = kEngineVesk;
  const int32_t w0 = word(b0);
  const int32_t w1 = word(blob(u"b", 0.5));
  next_word(w0, w1);
  const DecisionGraph graph(line(w0), &result_);
  // Node 2 is where the first word ends, and the space edge is its single way out. The first edge
  // of node 1 is the blob that leads there.
  const int32_t space = graph.out_edges(2).front();
  const int32_t blob_edge = graph.out_edges(1).front();

  EXPECT_EQ(graph.arc_weight(blob_edge).nb_pixels, 42);
  EXPECT_EQ(graph.arc_weight(blob_edge).proba, 0.5);
  EXPECT_EQ(graph.arc_weight(space).nb_pixels, 0);
  // A space stands for no blob, so its text shows fallbacks: no pixels, distance -1, an all-zero
  // box and an unknown engine.
  EXPECT_EQ(graph.arc_text(space),
            "OCR weight= 1.000000000000000 ( nb pixels=0)\n distance= -1 \n bbox= max = [0 ; 0] ; min = [0 ; 0]"
            "\nrecognized by UNKNOWN engine");
  // The weight is written with 15 decimals, in exponent form for 0.5 but not for 1. The distance
  // and the box keep their short form.
  EXPECT_EQ(graph.arc_text(blob_edge),
            "OCR weight= 5.000000000000000e-1 ( nb pixels=42)\n distance= 12.25 \n bbox= max = [10.5 ; 20] ; "
            "min = [1 ; 2]\nrecognized by VESK engine");
  // Node 1 is not final: its weight is 0 with the large pixel count. The final node 0 has 1 and no
  // pixels.
  EXPECT_EQ(graph.final_weight_text(1), "OCR final weight= 0 ( nb pixels=1000000)");
  EXPECT_EQ(graph.final_weight_text(0), "OCR final weight= 1.000000000000000 ( nb pixels=0)");
  EXPECT_EQ(graph.node_text(1), "");
}

TEST_F(DecisionGraphTest, LabelsReadTheCandidate) {
  const int32_t b0 = blob(u"\u5b57", 0.5, 42);
  BasicBlob& blob0 = result_.blobs()[b0];
  blob0.is_rotated = true;
  blob0.engine_kind = kEngineKov;
  blob0.engine_flag = true;
  blob0.coordinates = Box{4, 3, 2, 1};
  blob0.other_engine_kinds = {1, 3};
  const int32_t w0 = word(b0);
  next_word(w0, word(blob(u"b", 0.5)));
  const DecisionGraph graph(line(w0), &result_);

  const DecisionGraphLabelPointer blob_label = graph.arc_label(graph.out_edges(1).front());
  EXPECT_TRUE(blob_label.is_blob());
  EXPECT_EQ(blob_label.value(), u"\u5b57");
  // The rotation mark belongs to the printed form; value() gives the bare character.
  EXPECT_EQ(blob_label.to_wstring(), u"rotated(\u5b57)");
  EXPECT_EQ(blob_label.nb_pixels(), 42.0);
  EXPECT_TRUE(blob_label.is_rotated());
  EXPECT_EQ(blob_label.engine_kind(), kEngineKov);
  EXPECT_TRUE(blob_label.engine_flag());
  EXPECT_EQ(blob_label.coordinates(), (Box{4, 3, 2, 1}));
  // Fatal, because the next line dereferences the pointer. A space label gives null here.
  ASSERT_NE(blob_label.other_engine_kinds(), nullptr);
  EXPECT_EQ(*blob_label.other_engine_kinds(), (std::vector<uint32_t>{1, 3}));

  const DecisionGraphLabelPointer space_label = graph.arc_label(graph.out_edges(2).front());
  EXPECT_FALSE(space_label.is_blob());
  EXPECT_EQ(space_label.value(), u" ");
  EXPECT_EQ(space_label.nb_pixels(), 0.0);
  EXPECT_FALSE(space_label.is_rotated());
  EXPECT_EQ(space_label.engine_kind(), kEngineUnset);
  EXPECT_EQ(space_label.other_engine_kinds(), nullptr);

  std::ostringstream written;
  write_decision_graph_label(written, blob_label);
  // The writer puts out UTF-8: U+5B57 becomes the three bytes e5 ad 97.
  EXPECT_EQ(written.str(), "rotated(\xe5\xad\x97)");

  const DecisionGraphEdge no_label;
  const DecisionGraphLabelPointer none(&no_label, &result_);
  // For an edge without a label, value() throws a std::u16string, whereas to_wstring() returns an
  // error text, so printing such a label does not throw.
  EXPECT_THROW(none.value(), std::u16string);
  EXPECT_EQ(none.to_wstring(), u"error in conversion to wstring (DecisionGraphLabel)");
}

}  // namespace
}  // namespace ocr
