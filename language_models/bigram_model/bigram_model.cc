// Weights, target nodes and texts of the bigram model.
#include "language_models/bigram_model/bigram_model.h"

#include <sstream>

#include "decision/weights/decision_weight.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"
#include "language_models/model/model_hashing.h"
#include "language_models/resources/decision_engine_ressources_manager.h"

namespace ocr {

// The weight is hashed beside the character because operator== compares both, so two nodes with
// one character but different pair values count as different states.
uint64_t BigramNode::hash() const {
  return static_cast<uint32_t>(uint64_t{character} + internal::fnv1a_double(weight) * internal::kRecordHashFactor);
}

// The text is hashed by content while operator== compares the edge pointer: arcs over distinct
// edges with the same text share a hash yet stay unequal. An arc without an edge hashes as an
// empty text, so value() is not called on it.
uint64_t BigramArc::hash() const {
  const uint64_t text = label.edge == nullptr ? internal::fnv1a_text(std::u16string()) : internal::fnv1a_text(label.value());
  return static_cast<uint32_t>((uint64_t{source_character} + internal::fnv1a_double(source_weight)) *
                                   internal::kRecordHashFactor +
                               text);
}

// Needs set_ressources to have supplied the table; until then every lookup throws a std::string.
double BigramModel::pair(char16_t previous, char16_t current) const {
  if (bigram_table == nullptr) throw std::string("the bigram model has no bigram table (resources not set)");
  return static_cast<double>(bigram_table->bigram_probability(previous, current, static_cast<int>(mode_)));
}

// One label gives exactly one arc, which carries the node's character and weight so that the arc
// can be scored without its node.
void BigramModel::visit_arcs(const DecisionGraphLabelPointer& label, const BigramNode& node,
                             ArcVisitor<BigramArc>& visitor) const {
  visitor.visit(BigramArc{label, node.character, node.weight});
}

double BigramModel::word_score(const std::u16string& text) const {
  // A text without an inner pair scores 1.0, which also keeps the division below from dividing by
  // zero.
  if (text.size() < 2) return 1.0;
  double sum = 0.0;
  for (size_t i = 0; i + 1 < text.size(); ++i) sum += pair(text[i], text[i + 1]);
  const double average = sum / static_cast<double>(text.size() - 1);
  // A negative mean is returned unfitted, so that its sign still reaches the caller.
  if (average < 0.0) return average;
  return fit(average) * max_proba;
}

double BigramModel::arc_probability(const BigramArc& arc) const {
  const std::u16string& text = arc.label.value();
  const size_t n = text.size();
  const char16_t s = arc.source_character;
  // With no usable previous character, only the inner pairs can judge the label; a single
  // character gets the neutral max_proba.
  if (s == 0 || s == u'\n' || (skip_spaces_bigrams && s == u' ')) return n >= 2 ? word_score(text) : max_proba;
  // Must precede the reads of text[0] below.
  if (n == 0) return max_proba;
  if ((skip_spaces_bigrams && text[0] == u' ') || text[0] == u'\n') return max_proba;
  const double p = pair(s, text[0]);
  double ws = 1.0;
  if (n >= 2) {
    ws = word_score(text);
    if (ws < 0.0) return 0.0;
  }
  if (p < 0.0) return 0.0;
  double x = fit(p) * max_proba;
  if (x > max_proba) x = max_proba;
  // Applied after the upper bound, so min_proba wins if the two bounds ever cross.
  if (min_proba > x) x = min_proba;
  // Weak inner pairs pull the score halfway down, strong ones never raise it: x = 0.45 with ws =
  // 0.25 gives 0.35. This follows the bounds, so 0.2 with 0.1 gives 0.15, below a min_proba of
  // 0.2.
  if (n >= 2 && x > ws) x = (x + ws) * 0.5;
  return x;
}

DecisionGraphWeight BigramModel::arc_weight(const BigramArc& arc) const {
  return {arc_probability(arc), static_cast<int32_t>(arc.label.nb_pixels())};
}

BigramNode BigramModel::target_node(const BigramArc& arc) const {
  const std::u16string& text = arc.label.value();
  BigramNode node;
  // The node keeps the raw table value, not the fitted one that arc_weight reports.
  node.weight = text.empty() ? 0.0 : pair(arc.source_character, text.front());
  node.character = text.empty() ? char16_t(0) : text.back();
  // Returning the source state makes the space transparent: after "a" and then " ", a following
  // "b" is looked up as the pair (a, b).
  if (node.character == u' ' && skip_spaces_bigrams) return BigramNode{arc.source_character, arc.source_weight};
  // Zero is the start-of-text state, so no pair spans a line break.
  if (node.character == u'\n') node.character = 0;
  return node;
}

std::string BigramModel::arc_text(const BigramArc& arc) const {
  const std::u16string& text = arc.label.value();
  if ((skip_spaces_bigrams && text == u" ") || text == u"/n" || text.empty()) return "bigram model weight [0] = 0.5";
  std::ostringstream out;
  // The start of a text has no previous character to show.
  std::u16string shown = arc.source_character == 0 ? std::u16string() : std::u16string(1, arc.source_character);
  out << "bigram model weight [" << common::encode_utf8(shown + text) << "] = ";
  write_probability(out, pair(arc.source_character, text.front()));
  out << "\n (renormalized to ";
  write_probability(out, arc_probability(arc));
  out << ")";
  return out.str();
}

// The flag is not read. The copy starts in mode 2 whatever the source's mode, so set_mode has to
// be called on it for another direction.
std::shared_ptr<BigramModel> BigramModel::clone(bool flag) const {
  auto copy = std::make_shared<BigramModel>();
  copy->bigram_table = bigram_table;
  copy->bigram_file_name = bigram_file_name;
  copy->fit_proba_ = fit_proba_;
  copy->max_proba = max_proba;
  copy->min_proba = min_proba;
  copy->skip_spaces_bigrams = skip_spaces_bigrams;
  return copy;
}

void BigramModel::set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                 DecisionEngineRessourcesManager& manager) {
  const std::filesystem::path path = common::find_file_in_search_path(bigram_file_name, first, last);
  std::shared_ptr<Bigrams> table = manager.get_bigrams(path);
  // Read before the move below empties the local pointer. Both members change only after the two
  // calls above have succeeded.
  skip_spaces_bigrams = table->skipSpaces_;
  bigram_table = std::move(table);
}

}  // namespace ocr
