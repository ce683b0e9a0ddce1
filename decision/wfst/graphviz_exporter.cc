// The GraphViz dumps of the decision graph and of the composed graphs.
#include "decision/wfst/graphviz_exporter.h"

#include <iomanip>
#include <ios>

#include "engine/result/dot_label.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"

namespace ocr {

template <class G>
GraphVizWFSTExporter<G>::GraphVizWFSTExporter(typename Traits::Graph* graph, const std::filesystem::path& path,
                                              const typename Traits::Search* search,
                                              const typename Traits::Distances* distances, bool print_texts,
                                              const PrimaryWeight* primary_weight, uint32_t composition_level,
                                              int32_t max_out_transitions)
    : out_(boost::iostreams::easy_file_sink<char>(path, std::ios_base::in | std::ios_base::out | std::ios_base::trunc)),
      graph_(graph),
      search_(search),
      distances_(distances),
      print_texts_(print_texts),
      primary_weight_(primary_weight),
      composition_level_(composition_level),
      max_out_transitions_(max_out_transitions) {}

// Flushing after each line hands finished lines to the file device at once, so a walk that stops
// on an exception leaves them behind.
template <class G>
void GraphVizWFSTExporter<G>::end_line() {
  out_ << '\n';
  out_.flush();
}

template <class G>
void GraphVizWFSTExporter<G>::export_graph() {
  out_ << "digraph G {";
  end_line();
  out_ << "node [width=.025,height=.0375,fontsize=3];";
  end_line();
  out_ << "edge [fontsize=3];";
  end_line();
  // An initial node the search did not reach gets no line and queues no arcs, so the loop is
  // skipped and the graph comes out empty.
  write_node(Traits::initial_node(*graph_));
  while (!pending_arcs_.empty()) {
    // Moved out before the pop because write_arc can reach visit, which pushes onto this same
    // vector.
    const std::pair<Node, Arc> pending = std::move(pending_arcs_.back());
    pending_arcs_.pop_back();
    write_arc(pending.first, pending.second);
  }
  out_ << "}";
  end_line();
}

template <class G>
void GraphVizWFSTExporter<G>::visit(const Arc& arc) {
  pending_arcs_.emplace_back(current_node_, arc);
}

template <class G>
void GraphVizWFSTExporter<G>::write_node(const Node& node) {
  if (node_numbers_.count(node) != 0) return;
  if (!is_visited(node)) return;
  const int32_t number = ++node_counter_;
  // The number is registered before the arcs are chosen; write_arc later looks up both ends of an
  // arc with at(), which throws for an unnumbered node.
  node_numbers_.emplace(node, number);

  out_ << number << " [label= \"final weight= ";
  // std::fixed stays in force on the stream, and write_arc relies on that by setting only the
  // precision.
  out_ << std::fixed << std::setprecision(6);
  Traits::write(out_, Traits::final_weight(*graph_, node));
  if (search_ != nullptr) {
    // The doubled backslash writes the two characters of a dot line break into the label. Graph
    // texts are escaped separately, so these breaks stay outside escape_dot_label.
    out_ << "\\ncost from begining= ";
    Traits::write(out_, search_->get_cost(node));
    if (node == search_->get_best_node()) out_ << "\\nlast node ";
  }
  if (distances_ != nullptr) {
    out_ << "\\ndistance to end= ";
    Traits::write(out_, distances_->distance(node));
  }
  if (print_texts_) {
    const std::string text = Traits::final_weight_text(*graph_, node);
    if (!text.empty()) out_ << "\\n" << escape_dot_label(text);
  }
  const std::string node_text = Traits::node_text(*graph_, node);
  if (!node_text.empty()) out_ << "\\n" << escape_dot_label(node_text) << "\\n";
  if (node == Traits::initial_node(*graph_)) out_ << "\\n initial node ";
  out_ << "\"];";
  end_line();

  // visit receives an arc without its source, so the source travels through current_node_ for the
  // length of choose_arcs.
  const Node previous = current_node_;
  current_node_ = node;
  choose_arcs(node);
  current_node_ = previous;
}

template <class G>
void GraphVizWFSTExporter<G>::choose_arcs(const Node& node) {
  ArcVectorVisitor<G> arcs;
  Traits::visit_arcs(*graph_, node, arcs);
  if (primary_weight_ == nullptr) {
    for (const Arc& arc : arcs) visit(arc);
    return;
  }
  // Pushed from the last to the first, so they come off in visiting order.
  int32_t budget = max_out_transitions_;
  // Because the loop runs backwards, the budget goes to the last arcs first. With a budget of 2
  // and five arcs that are neither tree arcs nor optimal, arcs 4 and 3 are queued, 2 to 0 are
  // dropped, and 3 is written before 4.
  for (size_t i = arcs.size(); i-- > 0;) {
    const Arc& arc = arcs[i];
    const Node target = Traits::target_node(*graph_, arc);
    if (!is_visited(target)) continue;
    const bool optimal = is_optimal(node, arc, target);
    const bool tree_arc = is_search_tree_arc(node, arc, target);
    // Tree arcs cost nothing, but an optimal arc outside the tree uses up budget even though it
    // would pass without it. Arcs to unreached targets were skipped above and cost nothing either.
    if (!tree_arc) --budget;
    if (optimal || tree_arc || budget >= 0) visit(arc);
  }
}

// Comparing the arc as well as the parent tells parallel arcs between the same two nodes apart.
// Callers check is_visited(target) first, so the search is asked only about nodes it contains.
template <class G>
bool GraphVizWFSTExporter<G>::is_search_tree_arc(const Node& source, const Arc& arc, const Node& target) const {
  return search_ != nullptr && search_->get_parent(target) == source && search_->get_parent_arc(target) == arc;
}

template <class G>
bool GraphVizWFSTExporter<G>::is_optimal(const Node& source, const Arc& arc, const Node& target) {
  if (distances_ == nullptr) return false;
  // The test is on equality, so several arcs of one node can pass when they tie, and none need
  // pass when the node's distance comes from its final weight.
  return Traits::keeps_distance(distances_->distance(source), Traits::arc_weight(*graph_, arc),
                                distances_->distance(target));
}

// Needs a search result, which is_on_best_path checks before calling. The walk runs once and later
// questions are plain set lookups.
template <class G>
void GraphVizWFSTExporter<G>::collect_best_path() {
  best_path_collected_ = true;
  Node node = search_->get_best_node();
  // A parent chain has at most one step per node of the result.
  for (size_t steps = 0; steps <= search_->node_data().size(); ++steps) {
    best_path_nodes_.insert(node);
    Node parent = search_->get_parent(node);
    // The root of the search tree is recognised by being its own parent; it is already in the set
    // when the loop stops.
    if (parent == node) break;
    node = std::move(parent);
  }
}

template <class G>
bool GraphVizWFSTExporter<G>::is_on_best_path(const Node& node) {
  if (search_ == nullptr) return false;
  if (!best_path_collected_) collect_best_path();
  return best_path_nodes_.count(node) != 0;
}

namespace {

std::string label_text(const DecisionGraphLabelPointer& label) {
  const std::u16string wide = label.to_wstring();
  std::string text = common::encode_utf8(wide);
  // A bare space or line break would be invisible in the drawing, so each gets a readable name.
  if (text == " ") {
    text = "SPACE_ONE";
  } else if (text == "\n") {
    text = "SPACE_RETURN";
  }
  if (!wide.empty()) {
    // Only the first UTF-16 unit of the original label decides the suffix, not the replacement
    // name; the empty check guards wide[0], and other classes add nothing.
    const int kind = common::vertical_writing_class(wide[0]);
    if (kind == 0) text += " [latin form]";
    if (kind == 1) text += " [asian form]";
  }
  return text;
}

}  // namespace

template <class G>
void GraphVizWFSTExporter<G>::write_arc(const Node& source, const Arc& arc) {
  const Node target = Traits::target_node(*graph_, arc);
  if (!is_visited(target)) return;
  // Gives the target its number and queues its arcs on top of the stack, which makes the walk
  // depth first; for a target already written it does nothing.
  write_node(target);

  std::string text = label_text(Traits::arc_label(*graph_, arc));
  if (print_texts_) {
    const std::string arc_text = Traits::arc_text(*graph_, arc);
    // A real line break is right here because the whole text passes through escape_dot_label
    // below.
    if (!arc_text.empty()) text += "\n" + arc_text;
  }
  out_ << node_numbers_.at(source) << " -> " << node_numbers_.at(target) << " [label= \"label= "
       << escape_dot_label(text) << "\\n weight= ";
  out_ << std::setprecision(6);
  Traits::write(out_, Traits::arc_weight(*graph_, arc));
  out_ << '"';
  // The tree test comes first, so an arc that is both in the tree and optimal is drawn red, not
  // green.
  if (is_search_tree_arc(source, arc, target)) {
    // Testing the target is enough: the source of a tree arc is the target's parent, so it lies on
    // the best path whenever the target does.
    out_ << ", color = red" << (is_on_best_path(target) ? ", penwidth = 3" : ", penwidth = 0.75");
  } else if (is_optimal(source, arc, target)) {
    out_ << ", color = green, penwidth = 1";
  } else {
    out_ << ", color = blue, penwidth = 0.75";
  }
  out_ << "]";
  end_line();
}

// The member templates are defined only in this source file and the header declares these
// instantiations extern, so a further graph type needs its own line here besides its traits.
template class GraphVizWFSTExporter<DecisionGraph>;
template class GraphVizWFSTExporter<ExplicitGraph>;

}  // namespace ocr
