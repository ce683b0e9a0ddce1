// The language-model adapter over a model class: names, forwarding, clones
// with pools of their own, the order of destruction, and a model composed
// with a decision graph and searched.
#include "language_models/model/language_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decision/wfst/composition.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/shortest_path.h"
#include "language_models/bigram_model/bigram_model.h"
#include "language_models/combination/single_char_combination_model.h"
#include "language_models/resources/decision_engine_ressources_manager.h"
#include "language_models/special_chars/special_chars_model.h"
#include "language_models/typographical/typographical_model.h"
#include "tests/decision/wfst/line_builder.h"
#include "tests/language_models/models/model_walk.h"

namespace language_models_test {
namespace {

using ocr::LanguageModel;
using ocr::LanguageModelImpl;

// A model that records what reaches it, and whether it outlived its
// wrapper.
struct ProbeLog {
  // Entries stand in call order. The tests hold the log by shared pointer, so it outlives the
  // model and can still be read after the model's destructor has written to it.
  std::vector<std::string> calls;
};

// Where node records report that they go (null: nowhere).
ProbeLog* node_log = nullptr;

// A node record, stored in the wrapper's pool, tells when it goes.
struct ProbeNode {
  // Number of labels passed since the start: the initial node has 0 and each target node one more.
  int32_t count = 0;

  ProbeNode() = default;
  explicit ProbeNode(int32_t count) : count(count) {}
  ProbeNode(const ProbeNode&) = default;
  ProbeNode& operator=(const ProbeNode&) = default;
  // Temporaries and copies report here too, not just pooled nodes, so node_log should be set only
  // around the destruction being observed.
  ~ProbeNode() {
    if (node_log != nullptr) node_log->calls.push_back("node released");
  }
  uint64_t hash() const { return static_cast<uint64_t>(count); }
  friend bool operator==(const ProbeNode& a, const ProbeNode& b) { return a.count == b.count; }
};
struct ProbeArc {
  ocr::DecisionGraphLabelPointer label;
  int32_t count = 0;
  // The hash leaves the label out while equality compares it. Arcs with different labels at the
  // same count collide but stay distinct, and equal arcs still hash alike.
  uint64_t hash() const { return static_cast<uint64_t>(count); }
  friend bool operator==(const ProbeArc&, const ProbeArc&) = default;
};

class ProbeModel final {
 public:
  static constexpr const char* kClassName = "ProbeModel";
  using node_type = ProbeNode;
  using arc_type = ProbeArc;

  // The default argument makes a new log for each model, so log is not null unless a caller passes
  // null; the methods use it unchecked.
  explicit ProbeModel(std::shared_ptr<ProbeLog> log = std::make_shared<ProbeLog>()) : log(std::move(log)) {}
  // The body runs before the log member is released, so this entry can still be written.
  ~ProbeModel() { log->calls.push_back("model destroyed"); }

  virtual void reset() { log->calls.push_back("reset"); }
  virtual void set_mode(uint32_t mode) { log->calls.push_back("mode " + std::to_string(mode)); }
  ProbeNode initial_node() const { return ProbeNode(0); }
  void visit_arcs(const ocr::DecisionGraphLabelPointer& label, const ProbeNode& node,
                  ocr::ArcVisitor<ProbeArc>& visitor) const {
    // Exactly one arc leaves a node for a given label, so a label sequence has a single path and
    // only_arc can be used.
    visitor.visit(ProbeArc{label, node.count});
  }
  ProbeNode target_node(const ProbeArc& arc) const { return ProbeNode(arc.count + 1); }
  // The weight shows the position: arcs 0, 1 and 2 weigh 0, 0.25 and 0.5, with as many pixels as
  // their count.
  ocr::DecisionGraphWeight arc_weight(const ProbeArc& arc) const { return {0.25 * arc.count, arc.count}; }
  std::string arc_text(const ProbeArc& arc) const { return "probe " + std::to_string(arc.count); }
  std::shared_ptr<ProbeModel> clone(bool flag) const {
    log->calls.push_back(flag ? "clone true" : "clone false");
    // The clone writes to the same log, so its own destruction would appear there as well.
    return std::make_shared<ProbeModel>(log);
  }
  void set_ressources(ocr::SearchDirectoryIterator first, ocr::SearchDirectoryIterator last,
                      ocr::DecisionEngineRessourcesManager& manager) {
    log->calls.push_back("ressources " + std::to_string(last - first));
  }
  void set_debug_directory(const std::u16string& directory) { log->calls.push_back("debug directory"); }
  void set_debug(bool debug) { log->calls.push_back("debug"); }
  std::string name() const { return kClassName; }

  std::shared_ptr<ProbeLog> log;
};

// All six pointers are null, which is enough for the probe: it counts the directories and never
// touches the manager.
ocr::DecisionEngineRessourcesManager empty_manager() { return {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}; }

TEST(LanguageModelAdapter, NamesComeFromTheModelClasses) {
  // These adapters are built without a model, so the name has to come from the class constant and
  // not from an object.
  EXPECT_EQ(LanguageModelImpl<ocr::BigramModel>().name(), "LanguageModelImpl(BigramModel)");
  EXPECT_EQ(LanguageModelImpl<ocr::SpecialCharsModel>().name(), "LanguageModelImpl(SpecialCharsModel)");
  EXPECT_EQ(LanguageModelImpl<ocr::SingleCharCombinationModel>().name(),
            "LanguageModelImpl(SingleCharCombinationModel)");
  EXPECT_EQ(LanguageModelImpl<ocr::TypographicalModel>().get_class_name(), "LanguageModelImpl(TypographicalModel)");
  EXPECT_STREQ(LanguageModel::kClassName, "LanguageModel");
}

TEST(LanguageModelAdapter, ForwardsToTheModel) {
  auto log = std::make_shared<ProbeLog>();
  LanguageModelImpl<ProbeModel> adapter(std::make_shared<ProbeModel>(log));
  Labels labels;
  const Walk w = walk(adapter, labels.of_text(u"abc"));
  EXPECT_EQ(probas(w), (std::vector<double>{0.0, 0.25, 0.5}));
  EXPECT_EQ(w.texts[2], "probe 2");
  EXPECT_EQ(w.final_weight.proba, 1.0);  // the default end of a model without final_weight
  ocr::SearchDirectories directories{u"a", u"b"};
  auto manager = empty_manager();
  adapter.set_ressources(directories.cbegin(), directories.cend(), manager);
  adapter.set_mode(1);
  adapter.set_debug_directory(u"dir");
  adapter.set_debug(true);
  // The whole list is compared, so a repeated or additional call fails too. The reset is recorded
  // before the setters called here.
  EXPECT_EQ(log->calls, (std::vector<std::string>{"reset", "ressources 2", "mode 1", "debug directory", "debug"}));
}

TEST(LanguageModelAdapter, AClonesPoolsAreItsOwn) {
  auto log = std::make_shared<ProbeLog>();
  LanguageModelImpl<ProbeModel> adapter(std::make_shared<ProbeModel>(log));
  Labels labels;
  const ocr::NodeID start = adapter.initial_node();
  const ocr::ArcID arc = only_arc(adapter, labels.blob(u"a"), start);
  const ocr::NodeID next = adapter.target_node(arc);
  // The start node and the target of the one arc.
  EXPECT_EQ(adapter.wrapper().node_pool().size(), 2u);

  std::shared_ptr<LanguageModel> copy = adapter.clone(true);
  // The cast back to the concrete adapter gives access to its model and pools.
  auto* typed = dynamic_cast<LanguageModelImpl<ProbeModel>*>(copy.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_NE(&typed->model(), &adapter.model());
  // The clone starts with empty pools, so node and arc IDs taken from the original name nothing in
  // it.
  EXPECT_EQ(typed->wrapper().node_pool().size(), 0u);
  EXPECT_EQ(typed->wrapper().arc_pool().size(), 0u);
  EXPECT_EQ(log->calls.back(), "clone true");
}

TEST(LanguageModelAdapter, TheWrapperGoesBeforeTheModel) {
  auto log = std::make_shared<ProbeLog>();
  {
    auto adapter = std::make_unique<LanguageModelImpl<ProbeModel>>(std::make_shared<ProbeModel>(log));
    Labels labels;
    {
      // The inner block ends the life of these IDs before the adapter is destroyed.
      const ocr::NodeID start = adapter->initial_node();
      adapter->target_node(only_arc(*adapter, labels.blob(u"a"), start));
    }
    // Set only now, so that temporaries from the steps above leave no entry, and cleared right
    // after, since the global would otherwise point to a log that dies with this test.
    node_log = log.get();
    // The adapter received the model as a temporary and holds the last reference, so this call
    // destroys both the wrapper and the model.
    adapter.reset();
    node_log = nullptr;
  }
  // The pooled nodes go with the wrapper, while the model still lives.
  ASSERT_GE(log->calls.size(), 2u);
  EXPECT_EQ(log->calls.front(), "node released");
  EXPECT_EQ(log->calls.back(), "model destroyed");
}

TEST(LanguageModelAdapter, AnEmptyAdapterRefusesToWork) {
  // Without a model the name still works, while a call that needs one throws a string naming the
  // adapter.
  LanguageModelImpl<ProbeModel> adapter;
  EXPECT_FALSE(adapter.has_model());
  EXPECT_EQ(adapter.name(), "LanguageModelImpl(ProbeModel)");
  try {
    adapter.initial_node();
    FAIL() << "no error";
  } catch (const std::string& text) {
    EXPECT_NE(text.find("LanguageModelImpl(ProbeModel)"), std::string::npos);
  }
}

// A line "A" then a comma: the full-width comma reads better, but after a
// Latin letter the special characters model forbids the path to end there.
TEST(LanguageModelAdapter, ComposedWithADecisionGraphTheModelChangesTheBestPath) {
  ocr::BasicOCRResult result;
  const ocr::testing::WordPlan word{{{{u'A', 0.9}}, {{u'\uFF0C', 0.8}, {u',', 0.6}}}, {50, 10}, 1.0};
  ocr::testing::add_line(result, {word});
  // The distances to the end guide the A* search, so they are computed anew for each graph. The
  // search gets raw pointers; the graph parameter and the local distances keep their objects alive
  // until the text is joined.
  const auto best_text = [&](std::shared_ptr<ocr::ExplicitGraph> graph) {
    const auto distances = ocr::compute_distances_to_end(*graph);
    ocr::AStarShortestPath<> search(graph.get(), distances.get(), nullptr);
    const auto found = search.run();
    std::u16string text;
    for (const ocr::ArcID& arc : found->best_path()) text += graph->arc_label(arc).value();
    return text;
  };
  // The decision graph is given the address of result, which is declared earlier and so outlives
  // it.
  auto level0 = ocr::make_decision_graph_wfst(std::make_shared<ocr::DecisionGraph>(&result));
  EXPECT_EQ(best_text(level0), u"A\uFF0C");
  auto model = std::make_shared<LanguageModelImpl<ocr::SpecialCharsModel>>(std::make_shared<ocr::SpecialCharsModel>());
  // The same level0 graph is composed again, so the change comes from the model alone: the comma
  // read at 0.6 now wins over the one at 0.8.
  EXPECT_EQ(best_text(ocr::compose(level0, model)), u"A,");
}

}  // namespace
}  // namespace language_models_test
