// GraphViz dumps of decision graphs and composed graphs: expected files that
// dot accepts, the order of node and arc lines, the arcs a budget lets
// through, search results (left-out nodes, the best path) and the label
// texts.
#include "decision/wfst/graphviz_exporter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/table_graph.h"
#include "tests/test_out_dir.h"

namespace ocr {
namespace {

using testing::Candidate;
using testing::TableGraph;
using testing::TableWFST;
using testing::WordPlan;

// Binary mode keeps the bytes as written, so comparisons also cover line ends. A file that cannot
// be opened reads as an empty string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines holding " -> ".
std::vector<std::string> arc_lines(const std::string& text) {
  std::vector<std::string> arcs;
  for (const std::string& line : lines_of(text)) {
    if (line.find(" -> ") != std::string::npos) arcs.push_back(line);
  }
  return arcs;
}

// dot exits 0 on the file.
void expect_dot_accepts(const std::filesystem::path& dot_file) {
  // The picture lands beside the dump under the same name plus .svg, so it can be looked at after
  // a failure.
  const std::filesystem::path svg = dot_file.string() + ".svg";
  // The test needs dot on the search path. The quotes let the path hold spaces, and 2>&1 puts
  // dot's messages into the test output.
  const std::string command = "dot -Tsvg '" + dot_file.string() + "' -o '" + svg.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// The provider only has to be there.
struct NoPrimaryWeight : PrimaryWeight {
  AverageProba primary_weight(const ArcID&, uint32_t) const override { return AverageProba(); }
};

// Hand-made distances, one for each table node in the order of the nodes. They need not agree with
// the arcs, which lets a test choose the arc that keeps the distance. The graph is held by
// reference and must outlive this object.
class TableDistances : public DistanceToEndMap {
 public:
  TableDistances(const TableWFST& wfst, std::vector<AverageProba> values) : wfst_(wfst), values_(std::move(values)) {}
  AverageProba distance(const NodeID& node) const override {
    // The identifier is a pool handle, so it is unwrapped first; the table's own node number is
    // the index.
    return values_[static_cast<size_t>(wfst_.wrapped_node(node).id)];
  }

 private:
  const TableWFST& wfst_;
  std::vector<AverageProba> values_;
};

const AverageProba kForbidden(0.0, 1000000, 1000000);

// 0 -a-> 1 -e-> 3, 0 -b-> 2 -d-> 3, 1 -c-> 2; h runs beside a with its
// weight; node 4 hangs off 0 by f and node 5 off 4 by g.
TableGraph diamond() {
  TableGraph table;
  for (int i = 0; i < 3; ++i) table.add_node(kForbidden);
  table.add_node(AverageProba(1.0, 0, 0));
  table.add_node(kForbidden);
  // Arcs are numbered from 0 in the order they are added, and the dumps print these numbers: f is
  // arc 5 and h is arc 7. Moving a line here changes the expected texts.
  table.add_arc(0, 1, AverageProba(0.9, 10, 10), u'a');
  table.add_arc(0, 2, AverageProba(0.5, 10, 10), u'b');
  table.add_arc(1, 2, AverageProba(0.9, 10, 10), u'c');
  table.add_arc(2, 3, AverageProba(0.8, 10, 10), u'd');
  // This direct way loses to c and d. From node 1, e gives (4 + 5) / 20 = 0.45, while c followed
  // by d gives (9 + 9 + 5 + 3) / 20 is not reached by it.
  table.add_arc(1, 3, AverageProba(0.2, 20, 20), u'e');
  table.add_arc(0, 4, AverageProba(0.01, 10, 10), u'f');
  table.add_node(kForbidden);
  table.add_arc(4, 5, AverageProba(0.01, 10, 10), u'g');
  table.add_arc(0, 1, AverageProba(0.9, 10, 10), u'h');
  return table;
}

TEST(GraphVizExporterTest, DecisionGraphOfALineMatchesItsFile) {
  BasicOCRResult result;
  // The full-width and Han letters bring in text beyond ASCII. The quote mark as a label has to be
  // escaped, or it would end the label string early and dot would refuse the file.
  testing::add_line(result, {WordPlan{{{{u'a', 0.9}, {u'\u6f22', 0.4, 2}}, {{u'\uff22', 0.7}}}, {30, 20}, 1.0},
                             WordPlan{{{{u'"', 0.6}}}, {12}, 1.0}});
  const DecisionGraph graph(&result);
  const std::filesystem::path path = test_support::test_out_dir("graphviz_exporter") / "decision_graph.dot";
  // With no provider the budget is not used, so the 100 does not limit this dump.
  write_graph_dump<DecisionGraph>(&graph, path, nullptr, nullptr, true, nullptr, 0, 100);
  // The match is byte for byte, so a change to the written format also needs the stored file
  // renewed. Running dot as well shows that the agreed text is valid input.
  EXPECT_EQ(read_file(path), read_file(std::filesystem::path(ASIAN_TEST_DATA_DIR) / "decision_graph.dot"));
  expect_dot_accepts(path);
}

TEST(GraphVizExporterTest, SearchedCompositionMatchesItsFile) {
  TableGraph table = diamond();
  TableWFST wfst(&table);
  // The order is fixed: the search is built on the distances, and the dump then reads both, so all
  // of them must live until the file is written.
  const auto distances = compute_distances_to_end(wfst);
  AStarShortestPath<> search(&wfst, distances.get(), nullptr);
  const auto found = search.run();
  const NoPrimaryWeight provider;
  const std::filesystem::path path = test_support::test_out_dir("graphviz_exporter") / "searched.dot";
  write_graph_dump<ExplicitGraph>(&wfst, path, found.get(), distances.get(), true, &provider, 2, 100);
  const std::string text = read_file(path);
  EXPECT_EQ(text, read_file(std::filesystem::path(ASIAN_TEST_DATA_DIR) / "searched_diamond.dot"));
  expect_dot_accepts(path);

  // The best path a, c, d is thick and red; f, which the search reached
  // off the path, is thin and red; h keeps the distance without being the
  // search's arc (green); g's target was never reached.
  int thick = 0;
  for (const std::string& line : arc_lines(text)) thick += line.find("penwidth = 3") != std::string::npos;
  // Through a the distance from node 0 is (9 + 9 + 8 + 5) / 30, about 1.03. Through b it is (5 + 8
  // + 5) / 20 = 0.9, so the path takes the three arcs a, c and d.
  EXPECT_EQ(thick, 3);
  EXPECT_NE(text.find("\\nlast node "), std::string::npos);
  EXPECT_NE(text.find("f [latin form]\\narc 5\\n weight= 1.000000000000000e-2 ( real nb pixels = 10 nb pixels = 10)\", "
                      "color = red, penwidth = 0.75]"),
            std::string::npos);
  EXPECT_NE(text.find("h [latin form]\\narc 7\\n weight= 9.000000000000000e-1 ( real nb pixels = 10 nb pixels = 10)\", "
                      "color = green, penwidth = 1]"),
            std::string::npos);
  // The budget of 100 would have let g through. Given a search result, an arc to a node the search
  // never reached is left out all the same.
  EXPECT_EQ(text.find("label= g"), std::string::npos);
}

TEST(GraphVizExporterTest, AnInitialNodeWithoutArcs) {
  TableGraph table;
  // A node added without a weight may end a path: the expected text shows 1.0 over no pixels.
  table.add_node();
  TableWFST wfst(&table);
  const std::filesystem::path path = test_support::test_out_dir("graphviz_exporter") / "single.dot";
  write_graph_dump<ExplicitGraph>(&wfst, path, nullptr, nullptr, true, nullptr, 0, 100);
  // The whole file is compared, so this also shows that no cost or distance line appears when the
  // search result and the distances are null.
  EXPECT_EQ(read_file(path),
            "digraph G {\n"
            "node [width=.025,height=.0375,fontsize=3];\n"
            "edge [fontsize=3];\n"
            "1 [label= \"final weight= 1.000000000000000 ( real nb pixels = 0 nb pixels = 0)"
            "\\n initial node \"];\n"
            "}\n");
}

// Node 0 with four arcs to 1..4, all final.
struct FanOut {
  FanOut() {
    // Node 0 may not end a path and the other four may, so each arc makes a complete path of its
    // own.
    for (int i = 0; i < 5; ++i) table.add_node(i == 0 ? kForbidden : AverageProba(1.0, 0, 0));
    const char16_t labels[] = {u'p', u'q', u'r', u's'};
    // The arcs p, q, r and s weigh 0.5, 0.6, 0.7 and 0.8 over equal pixel counts, so each combines
    // with the end to a different distance.
    for (int i = 0; i < 4; ++i) table.add_arc(0, i + 1, AverageProba(0.5 + 0.1 * i, 10, 10), labels[i]);
  }
  // The letters of the arc lines, in file order.
  std::string dump(const DistanceToEndMap* distances, const PrimaryWeight* provider, int32_t budget) {
    // The counter gives each dump its own file, so the files of all cases remain for a look after
    // a failure.
    const std::filesystem::path path =
        test_support::test_out_dir("graphviz_exporter") / ("fan_" + std::to_string(++dumps) + ".dot");
    write_graph_dump<ExplicitGraph>(&wfst, path, nullptr, distances, false, provider, 1, budget);
    std::string letters;
    // The searched text is 8 characters long, so the sum points at the first character of the
    // label. One character is enough because the labels here are single letters.
    for (const std::string& line : arc_lines(read_file(path))) letters += line[line.find("\"label= ") + 8];
    return letters;
  }
  TableGraph table;
  // The graph is built from the address of table, so table has to be declared before it.
  TableWFST wfst{&table};
  int dumps = 0;
};

TEST(GraphVizExporterTest, WhichArcsAreFollowed) {
  FanOut fan;
  const NoPrimaryWeight provider;
  // Only r keeps node 0's distance: combine(0.7 over 10, 1.0 over 0).
  const TableDistances distances(fan.wfst, {combine(AverageProba(0.7, 10, 10), AverageProba(1.0, 0, 0)),
                                            AverageProba(1.0, 0, 0), AverageProba(1.0, 0, 0),
                                            AverageProba(1.0, 0, 0), AverageProba(1.0, 0, 0)});
  // Without a provider the budget is ignored and the arcs come out in reverse. With one, the
  // budget lets through the last arcs visited, written in visiting order, and the arc that keeps
  // the distance comes on top: budget 1 gives s, and r joins it. A negative budget acts like 0.
  const struct {
    const char* name;
    const DistanceToEndMap* distances;
    const PrimaryWeight* provider;
    int32_t budget;
    const char* letters;
  } cases[] = {
      {"no provider: every arc, last first", nullptr, nullptr, 0, "srqp"},
      {"provider: visiting order", nullptr, &provider, 100, "pqrs"},
      {"budget 2: the last two", nullptr, &provider, 2, "rs"},
      {"budget 0: nothing", nullptr, &provider, 0, ""},
      {"budget 0: the optimal arc", &distances, &provider, 0, "r"},
      {"budget 1 and the optimal arc", &distances, &provider, 1, "rs"},
      {"negative budget", &distances, &provider, -5, "r"},
  };
  for (const auto& c : cases) EXPECT_EQ(fan.dump(c.distances, c.provider, c.budget), c.letters) << c.name;
}

TEST(GraphVizExporterTest, ColoursWithoutSearchAndDistances) {
  TableGraph table = diamond();
  TableWFST wfst(&table);
  const std::filesystem::path path = test_support::test_out_dir("graphviz_exporter") / "plain.dot";
  write_graph_dump<ExplicitGraph>(&wfst, path, nullptr, nullptr, false, nullptr, 0, 100);
  const std::string text = read_file(path);
  const std::vector<std::string> arcs = arc_lines(text);
  // Unlike in the searched dump, g is written too, since no search result leaves its target out.
  ASSERT_EQ(arcs.size(), 8u);
  for (const std::string& line : arcs) EXPECT_NE(line.find(", color = blue, penwidth = 0.75]"), std::string::npos);
  EXPECT_EQ(text.find("cost from begining"), std::string::npos);
  EXPECT_EQ(text.find("distance to end"), std::string::npos);
  EXPECT_EQ(text.find("arc "), std::string::npos) << "arc texts need print texts";
  // Node 3 is reached along two arcs and gets one line, before both.
  int node3 = -1;
  std::vector<int> into3;
  const std::vector<std::string> all = lines_of(text);
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].find("final weight= 1.0") != std::string::npos) {
      // The forbidden nodes write their probability as 0, so only node 3 matches this text. A
      // second match would mean that the node was written twice.
      EXPECT_EQ(node3, -1);
      node3 = static_cast<int>(i);
    }
  }
  ASSERT_GE(node3, 0);
  // The first word of a node line is its number in the file, which need not be its number in the
  // table.
  const std::string number = all[static_cast<size_t>(node3)].substr(0, all[static_cast<size_t>(node3)].find(' '));
  for (size_t i = 0; i < all.size(); ++i) {
    // The space after the number keeps 1 from also matching 12.
    if (all[i].find(" -> " + number + " ") != std::string::npos) into3.push_back(static_cast<int>(i));
  }
  ASSERT_EQ(into3.size(), 2u);
  // The line numbers were collected in rising order, so being before the first arc means being
  // before both.
  EXPECT_LT(node3, into3[0]);
}

// A chain of arcs with hand-made labels of every kind, and node texts.
class LabelChain {
 public:
  using node_type = common::ID<testing::TableNodeTag>;
  using arc_type = common::ID<testing::TableArcTag>;

  // Call i, counted from 0, makes arc i, which leads from node i to node i + 1. Only a blob label
  // stores a blob, so value and rotated have no effect for the other kinds.
  void add(int32_t label_type, std::u16string value = u"", bool rotated = false) {
    DecisionGraphEdge edge;
    edge.label_type = label_type;
    if (label_type == kBlobLabel) {
      BasicBlob blob;
      blob.value = std::move(value);
      blob.is_rotated = rotated;
      edge.first_id = result_.blobs().add(blob);
    }
    edges_.push_back(edge);
  }
  void reset() {}
  node_type initial_node() const { return node_type(0); }
  node_type target_node(const arc_type& arc) const { return node_type(arc.id + 1); }
  void visit_arcs(const node_type& node, ArcVisitor<arc_type>& visitor) {
    // The last node has no edge of its own number, so nothing is visited there and the chain ends.
    if (node.id < static_cast<int32_t>(edges_.size())) visitor.visit(arc_type(node.id));
  }
  AverageProba final_weight(const node_type&) const { return AverageProba(0.5, 1, 1); }
  AverageProba arc_weight(const arc_type&) const { return AverageProba(0.5, 1, 1); }
  DecisionGraphLabelPointer arc_label(const arc_type& arc) const {
    // The label points into this object, so the chain must outlive the graph and the labels taken
    // from it.
    return DecisionGraphLabelPointer(&edges_[static_cast<size_t>(arc.id)], &result_);
  }
  // This text and the two below each carry characters that need escaping: a quote mark, braces and
  // a backslash. Each sits on one arc or node only, so the others show the output for an empty
  // text.
  std::string arc_text(const arc_type& arc) const { return arc.id == 0 ? "first\"arc" : std::string(); }
  std::string final_weight_text(const node_type& node) const { return node.id == 0 ? "final{0}" : std::string(); }
  std::string node_text(const node_type& node) const { return node.id == 1 ? "state\\1" : std::string(); }

 private:
  BasicOCRResult result_;
  // A deque leaves its elements where they are when it grows at the end, so label pointers already
  // given out stay valid. A vector could move them.
  std::deque<DecisionGraphEdge> edges_;
};

TEST(GraphVizExporterTest, LabelTexts) {
  LabelChain chain;
  chain.add(kBlobLabel, u"A");
  chain.add(kSpaceLabel);
  chain.add(kNewlineLabel);
  chain.add(kBlobLabel, u"\uff21");
  chain.add(kBlobLabel, u"\u6f22");
  chain.add(kBlobLabel, u"\u6f22", true);
  chain.add(kBlobLabel, std::u16string(70, u'x'));
  VirtualExplicitWFST<LabelChain> wfst(&chain);
  const std::filesystem::path dir = test_support::test_out_dir("graphviz_exporter");
  for (const bool print_texts : {true, false}) {
    const std::filesystem::path path = dir / (print_texts ? "labels_texts.dot" : "labels.dot");
    write_graph_dump<ExplicitGraph>(&wfst, path, nullptr, nullptr, print_texts, nullptr, 0, 100);
    const std::string text = read_file(path);
    expect_dot_accepts(path);
    const std::vector<std::string> arcs = arc_lines(text);
    ASSERT_EQ(arcs.size(), 7u);
    const auto label = [&](size_t i) {
      const std::string& line = arcs[i];
      // The label runs from after the 8 searched characters to the weight. The escape before the
      // weight is a backslash and an n in the file, not a line break, so the arc stays on one
      // line.
      const size_t begin = line.find("\"label= ") + 8;
      return line.substr(begin, line.find("\\n weight= ") - begin);
    };
    EXPECT_EQ(label(0), print_texts ? "A [latin form]\\nfirst\\\"arc" : "A [latin form]");
    EXPECT_EQ(label(1), "SPACE_ONE");
    EXPECT_EQ(label(2), "SPACE_RETURN");
    // The bytes are the UTF-8 form of the full-width A, U+FF21. It gets the asian mark and the
    // plain A the latin one; the upright Han character gets none, but does get the latin mark when
    // rotated.
    EXPECT_EQ(label(3), "\xEF\xBC\xA1 [asian form]");
    EXPECT_EQ(label(4), "\xE6\xBC\xA2");
    EXPECT_EQ(label(5), "rotated(\xE6\xBC\xA2) [latin form]");
    // A label of 70 letters is broken after 61, which leaves 9 for the second line.
    EXPECT_EQ(label(6), std::string(61, 'x') + "\\n" + std::string(9, 'x') + " [latin form]");
    // Comparing with print_texts checks both passes at once: the text must be there, braces
    // escaped, in the first and absent in the second.
    EXPECT_EQ(text.find("final\\{0\\}") != std::string::npos, print_texts);
    EXPECT_NE(text.find("\\nstate\\\\1\\n"), std::string::npos) << "node texts are always written";
  }
}

TEST(GraphVizExporterTest, AFileThatCannotBeOpenedThrows) {
  TableGraph table;
  table.add_node();
  TableWFST wfst(&table);
  const std::filesystem::path dir = test_support::test_out_dir("graphviz_exporter") / "a_file";
  // The temporary stream closes at the end of this statement, so a regular file stands where the
  // dump needs a directory. Neither creating the directory nor opening the file under it can then
  // succeed.
  std::ofstream(dir.string()).put('x');
  EXPECT_ANY_THROW(write_graph_dump<ExplicitGraph>(&wfst, dir / "g.dot", nullptr, nullptr, false, nullptr, 0, 100));
}

}  // namespace
}  // namespace ocr
