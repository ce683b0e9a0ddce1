// ocr::DecisionGraph's operations and texts, and the label pointer's reads of
// the result.
#include "decision/graph/decision_graph.h"

#include <cstdio>
#include <stdexcept>

#include "decision/graph/decision_graph_builder.h"
#include "engine/result/records.h"
#include "foundation/text/utf8.h"

namespace ocr {
namespace {

// Hands the pointer back so that both constructors can test it in their initializer list. The test
// has to come that early because the builder they create next binds a reference to the result.
const BasicOCRResult* checked_result(const BasicOCRResult* result) {
  if (result == nullptr) throw std::invalid_argument("a decision graph needs a result");
  return result;
}

// A double as "%.17g" writes it.
void append_g17(std::string& out, double value) {
  // The longest text "%.17g" gives a finite double is 24 characters (sign, 17 digits, point and an
  // exponent such as e-308), so 40 bytes hold it with its terminator.
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  out += buffer;
}

void append_point(std::string& out, double x, double y) {
  out += "[";
  append_g17(out, x);
  out += " ; ";
  append_g17(out, y);
  out += "]";
}

}  // namespace

// --- label pointer ---

const std::u16string& DecisionGraphLabelPointer::value() const {
  // Static because value() returns a reference, which must outlive the call. For a blob the
  // reference comes from the result instead.
  static const std::u16string kSpace = u" ";
  static const std::u16string kNewline = u"\n";
  switch (edge->label_type) {
    case kBlobLabel: return result->get_blob_value(edge->first_id);
    case kSpaceLabel: return kSpace;
    case kNewlineLabel: return kNewline;
    default: throw std::u16string(u"error while getting value (DecisionGraphLabel)");
  }
}

std::u16string DecisionGraphLabelPointer::to_wstring() const {
  switch (edge->label_type) {
    case kBlobLabel: {
      const std::u16string& value = result->get_blob_value(edge->first_id);
      // A rotated blob of value "A" becomes "rotated(A)", while value() gives plain "A" for the
      // same edge. Comparing the two texts therefore fails for rotated blobs.
      return result->is_blob_rotated(edge->first_id) ? u"rotated(" + value + u")" : value;
    }
    case kSpaceLabel: return u" ";
    case kNewlineLabel: return u"\n";
    default: return u"error in conversion to wstring (DecisionGraphLabel)";
  }
}

Box DecisionGraphLabelPointer::coordinates() const {
  // The label type is tested first because first_id is a blob id on blob edges only. On a space
  // edge it is a word and on a newline edge a line, and either number could also be that of some
  // unrelated blob. The accessors below keep the same guard.
  return is_blob() ? result->get_blob_box(edge->first_id) : Box{};
}

double DecisionGraphLabelPointer::nb_pixels() const {
  return is_blob() ? static_cast<double>(result->get_blob_nb_pixels(edge->first_id)) : 0.0;
}

bool DecisionGraphLabelPointer::is_rotated() const { return is_blob() && result->is_blob_rotated(edge->first_id); }

bool DecisionGraphLabelPointer::is_side_to_side_half_width() const {
  return is_blob() && result->is_blob_side_to_side_half_width(edge->first_id);
}

int32_t DecisionGraphLabelPointer::engine_kind() const {
  return is_blob() ? result->get_blob_engine_kind(edge->first_id) : kEngineUnset;
}

const std::vector<uint32_t>* DecisionGraphLabelPointer::other_engine_kinds() const {
  return is_blob() ? &result->get_blob_other_engine_kinds(edge->first_id) : nullptr;
}

bool DecisionGraphLabelPointer::engine_flag() const {
  return is_blob() && result->get_blob_engine_flag(edge->first_id);
}

void write_decision_graph_label(std::ostream& out, const DecisionGraphLabelPointer& label) {
  out << common::encode_utf8(label.to_wstring());
}

// --- graph ---

DecisionGraph::DecisionGraph(int32_t line, const BasicOCRResult* result) : result_(checked_result(result)) {
  // The builder's constructor already adds the final and the initial node, so a negative line
  // leaves exactly these two.
  DecisionGraphBuilder builder(*this);
  initial_node_ = builder.initial_node();
  if (line >= 0) builder.build_one_line(line);
}

DecisionGraph::DecisionGraph(const BasicOCRResult* result) : result_(checked_result(result)) {
  DecisionGraphBuilder builder(*this);
  initial_node_ = builder.initial_node();
  const int32_t zone = result_->get_first_text_zone(result_->get_first_page());
  const int32_t line = result_->get_first_line(zone);
  if (line >= 0) builder.build_line_chain(line);
}

DecisionGraphWeight DecisionGraph::arc_weight(int32_t edge) const {
  const DecisionGraphEdge& e = edges_[edge];
  return {e.proba, e.label_type == kBlobLabel ? result_->get_blob_nb_pixels(e.first_id) : 0};
}

DecisionGraphWeight DecisionGraph::final_weight(int32_t node) const {
  // Decides by the out edges alone, so a node counts as an end as soon as nothing leaves it. The
  // answer is meaningful once the build has finished.
  return nodes_[node].out_edges.empty() ? kEndAllowed : kEndForbidden;
}

void DecisionGraph::visit_arcs(int32_t node, ArcVisitor<common::ID<DecisionGraphEdge>>& visitor) const {
  for (const int32_t edge : nodes_[node].out_edges) visitor.visit(common::ID<DecisionGraphEdge>(edge));
}

std::string DecisionGraph::arc_text(int32_t edge) const {
  const DecisionGraphEdge& e = edges_[edge];
  const bool blob = e.label_type == kBlobLabel;
  std::string text = "OCR weight= " + to_string(arc_weight(edge));
  text += "\n distance= ";
  // The -1.0 marks an edge that has no blob, just as the zero box and kEngineUnset do in the lines
  // that follow.
  append_g17(text, blob ? result_->get_distance_to_model(e.first_id) : -1.0);
  const Box box = blob ? result_->get_blob_box(e.first_id) : Box{};
  text += " \n bbox= max = ";
  append_point(text, box.x_max, box.y_max);
  text += " ; min = ";
  append_point(text, box.x_min, box.y_min);
  text += "\nrecognized by ";
  text += engine_kind_name(blob ? result_->get_blob_engine_kind(e.first_id) : kEngineUnset);
  return text;
}

std::string DecisionGraph::final_weight_text(int32_t node) const {
  return "OCR final weight= " + to_string(final_weight(node));
}

void DecisionGraph::replace_word(int32_t old_word, int32_t new_word) {
  // Walks the pool's own entries and passes over those not marked live. The cost grows with the
  // whole graph, not with the number of edges that name the word.
  for (auto& [edge, live] : edges_.elements()) {
    if (!live) continue;
    if (edge.label_type == kBlobLabel) {
      // Only second_id is compared, because first_id is a blob here and may equal the word's
      // number by chance. Replacing word 4 by 9 turns blob edge (4, 4) into (4, 9), and space edge
      // (3, 4) into (3, 9).
      if (edge.second_id == old_word) edge.second_id = new_word;
    } else if (edge.label_type == kSpaceLabel) {
      if (edge.first_id == old_word) edge.first_id = new_word;
      if (edge.second_id == old_word) edge.second_id = new_word;
    }
  }
}

}  // namespace ocr
