// A* search: against an exhaustive search of random decision graphs composed
// with toy models, the stop rule, parent arcs, dropped improvements of
// visited nodes, and the search log against an expected file.
#include "decision/wfst/shortest_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "decision/wfst/composition.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/decision/wfst/table_graph.h"
#include "tests/decision/wfst/toy_model.h"

namespace ocr {
namespace {

using testing::Candidate;
using testing::TableGraph;
using testing::TableWFST;
using testing::ToyLanguageModel;
using testing::ToyModel;
using testing::WordPlan;

// Copying the arcs out lets a caller finish one node's listing before it asks the graph for
// anything else. The recursion in exhaustive depends on that.
struct ArcCollector : ArcVisitor<ArcID> {
  std::vector<ArcID> arcs;
  void visit(const ArcID& arc) override { arcs.push_back(arc); }
};

// The best termination weight over every path, as the search defines it:
// the initial node's final weight, or combine(path cost, final weight) of
// any node reached.
void exhaustive(ExplicitGraph& graph, const NodeID& node, const AverageProba& cost, AverageProba& best) {
  // Every node reached is tried as an end, not just the last one. An inner node normally loses
  // because its final weight is 0 over many pixels.
  const AverageProba termination = combine(cost, graph.final_weight(node));
  if (is_better(termination, best)) best = termination;
  ArcCollector arcs;
  graph.visit_arcs(node, arcs);
  // There is no visited set, so a node is walked again for each path that reaches it, and the
  // recursion ends only on a graph without cycles. Cost grows with the number of paths: four atoms
  // with three one-atom candidates each already give 3^4 = 81, which is why random_word stays
  // small.
  for (const ArcID& arc : arcs.arcs) exhaustive(graph, graph.target_node(arc), combine(cost, graph.arc_weight(arc)), best);
}

AverageProba exhaustive_best(ExplicitGraph& graph) {
  const NodeID initial = graph.initial_node();
  // The initial node's final weight enters as it is, not combined with the empty cost, so that
  // stopping at once is weighed as the search weighs it.
  AverageProba best = graph.final_weight(initial);
  exhaustive(graph, initial, AverageProba(), best);
  return best;
}

// The weight of the path the result hands back, walked forward.
AverageProba path_weight(ExplicitGraph& graph, const ShortestPathResult<>& result) {
  const std::vector<ArcID> path = result.best_path();
  NodeID node = graph.initial_node();
  AverageProba cost;
  for (const ArcID& arc : path) {
    // The expectation records the failure but does not stop the function, so the return below
    // keeps a null arc from reaching arc_weight and target_node.
    EXPECT_FALSE(arc.is_null());
    if (arc.is_null()) return AverageProba();
    cost = combine(cost, graph.arc_weight(arc));
    node = graph.target_node(arc);
  }
  // The arcs and the best node are stored answers that could disagree; following the arcs from the
  // initial node must end exactly there.
  EXPECT_EQ(node, result.get_best_node());
  // With an empty path the search may report the initial node's own final weight, uncombined. It
  // is returned here unless combining it with the empty cost gives something better.
  if (path.empty() && !is_better(combine(cost, graph.final_weight(node)), graph.final_weight(node))) {
    return graph.final_weight(node);
  }
  return combine(cost, graph.final_weight(node));
}

WordPlan random_word(std::mt19937& random) {
  std::uniform_int_distribution<int> atoms(1, 4), candidates(1, 3), letter(0, 3), pixels(5, 40), span(1, 2);
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  WordPlan word;
  const int n = atoms(random);
  for (int j = 0; j < n; ++j) {
    std::vector<Candidate> position;
    const int count = candidates(random);
    for (int c = 0; c < count; ++c) {
      // The first candidate covers one atom, so each position has a way to the next one and no
      // atom is skipped by all paths. A span of 2 on the last atom is cut to the word's end by
      // add_line.
      position.push_back(Candidate{static_cast<char16_t>(u'a' + letter(random)), proba(random), c == 0 ? 1 : span(random)});
    }
    word.positions.push_back(position);
    word.atom_pixels.push_back(pixels(random));
  }
  word.local_proba = std::uniform_real_distribution<double>(0.5, 1.0)(random);
  return word;
}

std::shared_ptr<ToyLanguageModel> random_model(std::mt19937& random, const std::string& name) {
  std::uniform_int_distribution<int> letter(0, 4);
  std::uniform_real_distribution<double> proba(0.05, 0.95);
  const auto character = [&] {
    const int l = letter(random);
    // Letters a to d are those random_word uses. The fifth value is a space, so that a model can
    // also weigh or forbid what happens around a word break.
    return static_cast<char16_t>(l == 4 ? u' ' : u'a' + l);
  };
  ToyModel toy(name, character(), character());
  // A pair drawn twice overwrites its first value, so the table holds six entries at most; pairs
  // not in it weigh the neutral 0.5.
  for (int i = 0; i < 6; ++i) toy.probas[{character(), character()}] = proba(random);
  return std::make_shared<ToyLanguageModel>(std::move(toy));
}

class RandomSearchTest : public ::testing::TestWithParam<int> {};

// With distances computed on the graph searched (no step-2 model) the
// estimate is exact and the search finds the best termination weight.
TEST_P(RandomSearchTest, AStarFindsWhatExhaustiveSearchFinds) {
  std::mt19937 random(static_cast<uint32_t>(GetParam()));
  for (int round = 0; round < 40; ++round) {
    BasicOCRResult result;
    std::vector<WordPlan> words;
    const int nb_words = std::uniform_int_distribution<int>(1, 3)(random);
    for (int w = 0; w < nb_words; ++w) words.push_back(random_word(random));
    testing::add_line(result, words);
    // The graph is given the result by address. The result is declared first in the round, and so
    // is destroyed after the graph.
    std::shared_ptr<ExplicitGraph> graph = make_decision_graph_wfst(std::make_shared<DecisionGraph>(&result));
    // Even rounds search the plain decision graph, odd ones its composition with a model: 20 of
    // each per seed.
    if (round % 2 == 1) graph = compose(graph, random_model(random, "m1"));
    {
      // The inner block destroys the distances, the search and what it found before the graph they
      // were given by raw pointer.
      const auto distances = compute_distances_to_end(*graph);
      AStarShortestPath<> search(graph.get(), distances.get(), nullptr);
      const auto found = search.run();
      const AverageProba expected = exhaustive_best(*graph);
      const AverageProba best = found->get_best_weight();
      SCOPED_TRACE("seed " + std::to_string(GetParam()) + " round " + std::to_string(round));
      EXPECT_NEAR(best.proba, expected.proba, 1e-12);
      EXPECT_EQ(best.real_nb_pixels, expected.real_nb_pixels);
      // A right weight could still come with wrong parent arcs, so the path is weighed again arc
      // by arc.
      const AverageProba walked = path_weight(*graph, *found);
      EXPECT_NEAR(walked.proba, best.proba, 1e-12);
    }
  }
}

// With a step-2 model left out of the estimate the search is a heuristic:
// its path is still a path of the graph, weighted as it says, and no better
// than the best.
TEST_P(RandomSearchTest, WithAStep2ModelThePathIsValid) {
  // The offset gives seeds 1001 to 1008, so this test does not replay the random lines of the
  // previous one.
  std::mt19937 random(static_cast<uint32_t>(GetParam()) + 1000);
  for (int round = 0; round < 20; ++round) {
    BasicOCRResult result;
    testing::add_line(result, {random_word(random), random_word(random)});
    auto level0 = make_decision_graph_wfst(std::make_shared<DecisionGraph>(&result));
    auto map0 = std::make_shared<MapToOriginalDecisionGraph>(level0);
    auto intermediate = compose(level0, random_model(random, "m1"));
    auto map1 = std::make_shared<MapToOriginalDecisionGraph>(intermediate, map0, 1);
    auto final_graph = compose(intermediate, random_model(random, "m2"));
    // The maps form a chain, map2 to map1 to map0, one per composition level. An arc of the final
    // graph is traced down through it to an edge of the decision graph.
    auto map2 = std::make_shared<MapToOriginalDecisionGraph>(final_graph, map1, 2);
    {
      const auto distances = compute_distances_to_end(*intermediate);
      // The distances belong to nodes of the intermediate graph, while the search asks about nodes
      // of the final one; map2 makes the link between them.
      const MappedDistanceToEnd estimate(distances.get(), map2.get());
      AStarShortestPath<> search(final_graph.get(), &estimate, nullptr);
      const auto found = search.run();
      const AverageProba walked = path_weight(*final_graph, *found);
      EXPECT_NEAR(walked.proba, found->get_best_weight().proba, 1e-12);
      // The bound is one-sided: the estimate knows nothing of m2's weights, so the search may
      // settle for a path that is not the best. A higher value than the exhaustive one would mean
      // a wrong weight.
      EXPECT_LE(found->get_best_weight().proba, exhaustive_best(*final_graph).proba + 1e-12);
      // Every arc of the path maps back to a blob, space or newline edge.
      for (const ArcID& arc : found->best_path()) EXPECT_GE(map2->original_edge(arc).id, 0);
    }
  }
}

// The end of the range is excluded: seeds 1 to 8, hence 8 x 40 = 320 graphs in the first test and
// 160 in the second.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSearchTest, ::testing::Range(1, 9));

// Exact distances of a table graph, looked up by table node.
class TableDistances : public DistanceToEndMap {
 public:
  TableDistances(const TableWFST& wfst, std::vector<AverageProba> values) : wfst_(wfst), values_(std::move(values)) {}
  AverageProba distance(const NodeID& node) const override {
    // The identifier's own id is a pool record, not a table index, so the node has to be unwrapped
    // before it can index the values.
    return values_[static_cast<size_t>(wfst_.wrapped_node(node).id)];
  }

 private:
  const TableWFST& wfst_;
  std::vector<AverageProba> values_;
};

// 0 -a-> 1 -e-> 3, 0 -b-> 2 -d-> 3, 1 -c-> 2: node 2 is improved through 1,
// and so is node 3 through 2.
TableGraph diamond() {
  TableGraph table;
  // Nodes 0 to 2 have probability 0 over a million pixels, which makes ending there worse than
  // going on to node 3.
  for (int i = 0; i < 3; ++i) table.add_node(AverageProba(0.0, 1000000, 1000000));
  table.add_node(AverageProba(1.0, 0, 0));
  table.add_arc(0, 1, AverageProba(0.9, 10, 10), u'a');
  table.add_arc(0, 2, AverageProba(0.5, 10, 10), u'b');
  table.add_arc(1, 2, AverageProba(0.9, 10, 10), u'c');
  table.add_arc(2, 3, AverageProba(0.8, 10, 10), u'd');
  // Arc e covers 20 pixels, as many as c and d together, so both ways from 1 to 3 cover the same
  // ink. Arc ids follow the order of these calls: a is 0, e is 4.
  table.add_arc(1, 3, AverageProba(0.2, 20, 20), u'e');
  return table;
}

std::string read_file(const std::filesystem::path& path) {
  // Binary mode keeps line ends as they are in the file, so the comparison is byte for byte. A
  // file that cannot be opened reads as an empty text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ShortestPathTest, SearchLogOfADiamond) {
  TableGraph table = diamond();
  TableWFST wfst(&table);
  const auto distances = compute_distances_to_end(wfst);
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "astar_log" / "search.txt";
  std::vector<int32_t> with_log;
  {
    // The log lives only in this block, so it is destroyed before the file is read back.
    ShortestPathDebugLog<> log(path);
    AStarShortestPath<> search(&wfst, distances.get(), &log);
    const auto found = search.run();
    // One reset in all, counting the distance computation above as well as the search.
    EXPECT_EQ(table.resets, 1);
    EXPECT_EQ(wfst.wrapped_node(found->get_best_node()).id, 3);
    // Table arc ids are plain integers and stay usable after the result and its identifiers are
    // gone.
    for (const ArcID& arc : found->best_path()) with_log.push_back(wfst.wrapped_arc(arc).id);
  }
  EXPECT_EQ(with_log, (std::vector<int32_t>{0, 2, 3}));  // a, c, d
  EXPECT_EQ(read_file(path), read_file(std::filesystem::path(ASIAN_TEST_DATA_DIR) / "search_log_diamond.txt"));

  // The same search without a log takes the same course.
  AStarShortestPath<> quiet(&wfst, distances.get(), nullptr);
  const auto found = quiet.run();
  std::vector<int32_t> without_log;
  for (const ArcID& arc : found->best_path()) without_log.push_back(wfst.wrapped_arc(arc).id);
  EXPECT_EQ(without_log, with_log);
}

TEST(ShortestPathTest, AnImprovementOfAVisitedNodeIsDropped) {
  // A wrong estimate sends the search to 2 (through b) before 1.
  TableGraph table = diamond();
  TableWFST wfst(&table);
  // The 2.0 for node 2 lies above any real probability and outweighs b's 0.5 against a's 0.9. Node
  // 2 is therefore visited first, and the better way to it through a and c turns up too late.
  const TableDistances distances(wfst, {AverageProba(1.0, 30, 30), AverageProba(1.0, 20, 20),
                                        AverageProba(2.0, 10, 10), AverageProba(1.0, 0, 0)});
  const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "astar_log" / "violation.txt";
  {
    ShortestPathDebugLog<> log(path);
    AStarShortestPath<> search(&wfst, &distances, &log);
    const auto found = search.run();
    // This is a new record for table node 2, not the one the search used; the lookup works because
    // identifiers compare by the node they wrap.
    const NodeID two = wfst.store_node(TableGraph::node_type(2));
    ASSERT_TRUE(found->contains(two));
    EXPECT_EQ(wfst.wrapped_node(found->get_parent(two)).id, 0);  // the first path's parent stays
    // 0.5 is the cost of b alone. Had the improvement been taken, the cost would come from a and
    // c, both 0.9.
    EXPECT_EQ(found->get_cost(two).proba, 0.5);
  }
  EXPECT_NE(read_file(path).find("detected violation of lowest bound property : if a node has been visited"),
            std::string::npos);
}

TEST(ShortestPathTest, TheStopRuleIsStrict) {
  // The initial node's priority equals its own final weight: nothing is visited.
  TableGraph table;
  table.add_node(AverageProba(1.0, 50, 50));
  table.add_node(AverageProba(1.0, 0, 0));
  table.add_arc(0, 1, AverageProba(0.5, 10, 10));
  TableWFST wfst(&table);
  const auto distances = compute_distances_to_end(wfst);
  AStarShortestPath<> search(&wfst, distances.get(), nullptr);
  const auto found = search.run();
  // A visit of the initial node by the search would have added a third listing.
  EXPECT_EQ(table.listings[0], 2);  // the two listings of the distance walk only
  EXPECT_TRUE(found->best_path().empty());
  EXPECT_EQ(wfst.wrapped_node(found->get_best_node()).id, 0);
  // 50 pixels identify the initial node's own final weight, as the only arc covers 10.
  EXPECT_EQ(found->get_best_weight().real_nb_pixels, 50.0);
}

TEST(ShortestPathTest, AnInitialNodeWithoutArcsGivesAnEmptyPath) {
  TableGraph table;
  table.add_node(AverageProba(1.0, 0, 0));
  TableWFST wfst(&table);
  const auto distances = compute_distances_to_end(wfst);
  AStarShortestPath<> search(&wfst, distances.get(), nullptr);
  const auto found = search.run();
  EXPECT_TRUE(found->best_path().empty());
  EXPECT_EQ(found->get_best_weight().proba, 1.0);
}

TEST(ShortestPathTest, ParentArcIsTheBestOfParallelArcs) {
  TableGraph table;
  // Probability 0 at the start forces the path to take one of the arcs.
  table.add_node(AverageProba(0.0, 1000000, 1000000));
  table.add_node(AverageProba(1.0, 0, 0));
  table.add_arc(0, 1, AverageProba(0.5, 10, 10));
  // Arc 1 beats arc 0, so taking the first arc listed would fail; arc 2 equals arc 1, so letting a
  // later equal arc replace the best would fail too.
  table.add_arc(0, 1, AverageProba(0.7, 10, 10));
  table.add_arc(0, 1, AverageProba(0.7, 10, 10));
  TableWFST wfst(&table);
  const auto distances = compute_distances_to_end(wfst);
  AStarShortestPath<> search(&wfst, distances.get(), nullptr);
  const auto found = search.run();
  const std::vector<ArcID> path = found->best_path();
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(wfst.wrapped_arc(path[0]).id, 1);  // the better one, the first of the two equal
}

TEST(ShortestPathTest, AResultBeforeAnySearchAnswersNothing) {
  TableGraph table;
  table.add_node();
  TableWFST wfst(&table);
  // Built directly on the graph, with no search to fill it: the getters must answer with null
  // identifiers and an empty path.
  const ShortestPathResult<> result(&wfst);
  EXPECT_TRUE(result.get_best_node().is_null());
  EXPECT_TRUE(result.best_path().empty());
  EXPECT_TRUE(result.get_parent(wfst.initial_node()).is_null());
  EXPECT_TRUE(result.get_parent_arc(wfst.initial_node()).is_null());
}

TEST(ShortestPathTest, DecisionGraphResultReadsPlainIndices) {
  BasicOCRResult ocr_result;
  testing::add_line(ocr_result, {WordPlan{{{{u'a', 0.9}, {u'b', 0.4}}}, {30}, 1.0}});
  const DecisionGraph graph(&ocr_result);
  ShortestPathResult<DecisionGraph> result(&graph);
  // Without the pooled adapter the identifiers are bare indices, and -1 takes the place of a null
  // one.
  EXPECT_EQ(result.get_best_node().id, -1);
  EXPECT_EQ(result.get_parent_arc(common::ID<DecisionGraphNode>(0)).id, -1);
  const common::ID<DecisionGraphNode> final_node(0);
  BestArcVisitor<DecisionGraph> best(final_node, &graph);
  // Both candidates lead to node 0, so the visitor has to choose by weight: a at 0.9 over b at
  // 0.4.
  graph.visit_arcs(graph.initial_node(), best);
  ASSERT_TRUE(best.found());
  EXPECT_EQ(graph.arc_label(best.best_arc().id).value(), u"a");
}

}  // namespace
}  // namespace ocr
