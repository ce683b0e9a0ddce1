// The decision stage of a read: the candidates of the result become a
// decision graph (per line, or one graph of the first text zone), composed
// lazily with the step-1 models (the intermediate graph) and the step-2
// models (the final graph); the exact distances to the end of the
// intermediate graph estimate the A* search on the final graph, and the best
// path, walked back from its end, writes its one probability into the
// chosen blobs, the words around the chosen spaces and the lines around the
// chosen line breaks, merging the words it reads as one.
//
// Everything built for one graph lives in this file's locals and is released
// in order: the search result, the distances and the identifiers of the walk
// in decide_graph, then the transducers, the map chain and the decision
// graph in decide.
#include <memory>
#include <string>
#include <unordered_set>

#include "decision/engine/decision_engine.h"
#include "decision/wfst/composition.h"
#include "decision/wfst/distance_to_end.h"
#include "decision/wfst/graphviz_exporter.h"
#include "decision/wfst/shortest_path.h"
#include "decision/wfst/wfst_adapters.h"
#include "language_models/model/language_model.h"

namespace ocr {
namespace {

// The decision graph itself is dumped with a fixed per-node arc limit.
constexpr int32_t kOriginalGraphDumpLimit = 100;

// Whether `target` follows `word` along the next-word links (the path read
// `word` and then `target` without a space). Bounded by the word records,
// so a broken chain cannot loop.
bool is_reachable_word(const BasicOCRResult& result, int32_t word, int32_t target) {
  const size_t limit = result.words().size();
  int32_t next = result.get_next_word(word);
  for (size_t steps = 0; next >= 0 && steps < limit; ++steps) {
    if (next == target) return true;
    next = result.get_next_word(next);
  }
  return false;
}

// Merges the words from `word` up to `current` (which follows it) into
// `word`; the decision graph's edges that named an absorbed word name the
// survivor afterwards. Returns the survivor.
int32_t merge_words_up_to(BasicOCRResult& result, DecisionGraph& graph, int32_t word, int32_t current) {
  int32_t survivor = word;
  int32_t next = result.get_next_word(word);
  const size_t limit = result.words().size();
  for (size_t steps = 0; next >= 0 && steps < limit; ++steps) {
    const int32_t merged = result.merge_words(word, next);
    if (word != merged) graph.replace_word(word, merged);
    if (next != merged) graph.replace_word(next, merged);
    survivor = merged;
    if (next == current) break;
    // The absorbed word keeps its next-word link: the word that followed it.
    next = result.get_next_word(next);
  }
  return survivor;
}

}  // namespace

std::filesystem::path DecisionEngine::decision_debug_path(const std::filesystem::path& name) const {
  if (nbDecidedLines_ == 0) return join_path(settings_.debug_log_dir, name);
  std::string numbered = name.stem().string() + "_" + std::to_string(nbDecidedLines_) + name.extension().string();
  return join_path(settings_.debug_log_dir, name.parent_path() / numbered);
}

ComposedDecision DecisionEngine::compose_language_models(const std::shared_ptr<DecisionGraph>& graph) const {
  std::shared_ptr<ExplicitGraph> level = make_decision_graph_wfst(graph);
  std::shared_ptr<const MapToOriginalDecisionGraph> link = std::make_shared<MapToOriginalDecisionGraph>(level);
  for (const std::shared_ptr<LanguageModel>& model : components_.language_models_step1) {
    level = compose(level, model);
    link = std::make_shared<MapToOriginalDecisionGraph>(level, link, 1);
  }
  std::shared_ptr<ExplicitGraph> intermediate = level;
  for (const std::shared_ptr<LanguageModel>& model : components_.language_models_step2) {
    level = compose(level, model);
    link = std::make_shared<MapToOriginalDecisionGraph>(level, link, 2);
  }
  return ComposedDecision{level, intermediate, link};
}

void DecisionEngine::decide_graph(ExplicitGraph& final_graph, ExplicitGraph& intermediate_graph,
                                  DecisionGraph& graph, const MapToOriginalDecisionGraph& top_link,
                                  BasicOCRResult& result) {
  // The dumps of the three graphs and the search log; nothing is written
  // without a debug directory.
  const bool has_debug_dir = !settings_.debug_log_dir.empty();
  const bool write_log = settings_.print_shortest_path_log && has_debug_dir;
  const bool write_graphs = settings_.print_decision_graph && has_debug_dir;
  if (write_graphs) {
    write_graph_dump<DecisionGraph>(&graph, decision_debug_path(settings_.original_decision_graph_file), nullptr,
                                    nullptr, true, nullptr, 0, kOriginalGraphDumpLimit);
  }
  const std::shared_ptr<SimpleDistanceToEndMap> distances = compute_distances_to_end(intermediate_graph);
  if (write_graphs) {
    write_graph_dump<ExplicitGraph>(&intermediate_graph, decision_debug_path(settings_.lower_bound_decision_graph_file),
                                    nullptr, distances.get(), true, &top_link, 1, settings_.maxOutTransitionsToPrint);
  }
  const MappedDistanceToEnd heuristic(distances.get(), &top_link);
  std::unique_ptr<ShortestPathDebugLog<>> log;
  if (write_log) log = std::make_unique<ShortestPathDebugLog<>>(decision_debug_path(settings_.shortest_path_log_file));
  std::shared_ptr<ShortestPathResult<>> path;
  {
    AStarShortestPath<> search(&final_graph, &heuristic, log.get());
    path = search.run();
  }
  if (write_graphs) {
    write_graph_dump<ExplicitGraph>(&final_graph, decision_debug_path(settings_.visited_decision_graph_file),
                                    path.get(), &heuristic, true, &top_link, 2, settings_.maxOutTransitionsToPrint);
  }

  const double p = path->get_best_weight().proba;
  NodeID node = path->get_best_node();
  NodeID parent = path->get_parent(node);
  bool new_word = true;
  int32_t current_word = -1;
  // Every step goes one node back along the parent chain, which is at most
  // as long as there are nodes in the result.
  for (size_t steps = 0, limit = path->node_data().size(); !(node == parent) && steps < limit; ++steps) {
    const ArcID arc = path->get_parent_arc(node);
    if (arc.is_null()) break;  // no arc of the parent reaches the node
    const int32_t edge = top_link.original_edge(arc).id;
    const int32_t first = graph.first_id(edge);
    const int32_t second = graph.second_id(edge);
    switch (graph.label_type(edge)) {
      case kSpaceLabel:
        result.set_word_global_proba(first, p);
        result.set_word_global_proba(second, p);
        new_word = true;
        break;
      case kNewlineLabel:
        result.set_line_proba(first, p);
        result.set_line_proba(second, p);
        new_word = true;
        break;
      case kBlobLabel:
        if (new_word) {
          current_word = second;
          new_word = false;
        } else if (second != current_word) {
          // The path read this word and the one(s) up to current_word
          // without a space. A current_word that does not follow this word
          // (an alternate word of another chain) is not merged: merging
          // would swallow the rest of the line.
          current_word = is_reachable_word(result, second, current_word)
                             ? merge_words_up_to(result, graph, second, current_word)
                             : second;
        }
        result.set_blob_global_proba(first, p);
        break;
      default:
        break;
    }
    node = parent;
    parent = path->get_parent(node);
  }
  // The identifiers go before the graphs that pooled them (decide releases
  // the graphs after this returns).
  node = NodeID();
  parent = NodeID();
  path.reset();
  log.reset();
}

void DecisionEngine::decide(BasicOCRResult& result, common::ProgressMonitor* monitor) {
  if (!settings_.one_line_at_a_time) {
    {
      auto graph = std::make_shared<DecisionGraph>(&result);
      ComposedDecision composed = compose_language_models(graph);
      decide_graph(*composed.final_graph, *composed.intermediate_graph, *graph, *composed.top_link, result);
    }
    result.sort_all_alternates();
    return;
  }
  const int32_t page = result.get_first_page();
  if (page < 0) return;
  const int32_t zone = result.get_first_text_zone(page);
  if (zone < 0) return;
  int32_t line = result.get_first_line(zone);
  const int32_t nb_lines = result.lines().live_count();
  const double step = nb_lines > 0 ? 100.0 / nb_lines : 0.0;
  // A line chain is at most as long as there are line records.
  std::unordered_set<int32_t> decided;
  for (int32_t i = 0; line >= 0 && decided.insert(line).second; ++i) {
    {
      auto graph = std::make_shared<DecisionGraph>(line, &result);
      ComposedDecision composed = compose_language_models(graph);
      decide_graph(*composed.final_graph, *composed.intermediate_graph, *graph, *composed.top_link, result);
      if (monitor != nullptr) monitor->progress(i * step);
    }
    line = result.get_next_line(line);
    ++nbDecidedLines_;
  }
  result.sort_all_alternates();
}

}  // namespace ocr
