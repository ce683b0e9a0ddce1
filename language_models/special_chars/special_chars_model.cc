// The transition table, state weights and texts of the special characters
// model.
#include "language_models/special_chars/special_chars_model.h"

#include <algorithm>
#include <array>

#include "decision/weights/decision_weight.h"
#include "foundation/text/character_classes.h"
#include "language_models/model/model_hashing.h"

namespace ocr {
namespace {

// Scores how Latin, Asian and punctuation characters follow one another, as a state machine driven
// by labels. For a node, visit_arcs offers one arc whose state comes from transition; arc_weight
// rates that arc, target_node turns it into the next node, and final_weight tells whether the text
// may end there. A node carries the last character, its rotation and the state weight because the
// next step reads them. The category values index the columns of the table in transition, so their
// order must match it.
enum Category { kSpecialLatin, kSpecialAsian, kLatin, kAsian, kOther };

// Indexed by state number, so the order is fixed by the numbers used in transition; 12 is the
// rejected state.
constexpr std::array<const char*, 13> kStateNames = {
    "default value",
    "last latin",
    "last asian",
    "last special asian",
    "last special latin",
    "latin and asian",
    "asian and latin",
    "latin and special asian",
    "asian and special latin",
    "asian and allowed special latin",
    "special latin and asian",
    "special asian and latin",
    "rejected state",
};

Category category_of(char16_t c) {
  const int vertical = common::vertical_writing_class(c);
  // Punctuation of vertical class 3 is not special: it falls through and is sorted by its width
  // like a letter.
  if (common::is_punctuation(c) && vertical != 3) return vertical == 0 ? kSpecialLatin : kSpecialAsian;
  switch (common::character_width_class(c)) {
    case 1: return kLatin;
    case 0: return kAsian;
    default: return kOther;
  }
}

bool is_dot_like(char16_t c) {
  return c == 0x002E || c == 0x00B7 || c == 0x2022 || c == 0x25CF || c == 0x30FB || c == 0xFF0E;
}

bool is_latin_letter(char16_t c) { return common::is_latin_alphanumeric(c) && !common::is_ascii_digit(c); }

// A label without an edge hashes as empty text, matching label_text, so arcs that compare equal
// also hash equal.
uint64_t label_text_hash(const DecisionGraphLabelPointer& label) {
  return label.edge == nullptr ? internal::fnv1a_text(std::u16string()) : internal::fnv1a_text(label.value());
}

const std::u16string& label_text(const DecisionGraphLabelPointer& label) {
  static const std::u16string kEmpty;
  return label.edge == nullptr ? kEmpty : label.value();
}

}  // namespace

uint64_t SpecialCharsNode::hash() const {
  // The weight is truncated to an integer, so weights between 0 and 1 add nothing. Distinct nodes
  // may collide: character 65 rotated and character 66 unrotated, both in state 1, sum to 67.
  return static_cast<uint32_t>((uint64_t{previous_character} + uint64_t{rotated} + state) * internal::kRecordHashFactor +
                               static_cast<uint64_t>(static_cast<int64_t>(weight)));
}

uint64_t SpecialCharsArc::hash() const {
  const uint64_t base = uint64_t{previous_character} + uint64_t{rotated} + state +
                        static_cast<uint64_t>(static_cast<int64_t>(weight));
  return static_cast<uint32_t>(base * internal::kRecordHashFactor + static_cast<uint32_t>(label_text_hash(label)));
}

bool operator==(const SpecialCharsArc& a, const SpecialCharsArc& b) {
  return a.state == b.state && a.weight == b.weight && a.previous_character == b.previous_character &&
         a.rotated == b.rotated && label_text(a.label) == label_text(b.label);
}

// Classifies a label by its first character c, while p is the last character of the label before
// it.
uint32_t SpecialCharsModel::transition(uint32_t state, char16_t p, const std::u16string& value) const {
  // Must precede front(), which is undefined on an empty string.
  if (value.empty()) return state;
  const char16_t c = value.front();
  if (common::character_width_class(c) == 4 && common::vertical_writing_class(c) == 3) return state;
  // A newline restarts at state 0 even from the rejected state, which other characters cannot
  // leave.
  if (c == u'\n') return 0;
  // A space keeps the state but still becomes p for the next label, so the tests on p below then
  // see the space.
  if (c == u' ') return state;
  // Two different dots in a row are rejected, such as U+002E then U+00B7; repeating the same dot
  // is allowed.
  if (p != 0 && is_dot_like(c) && is_dot_like(p) && c != p) return kRejectedState;
  const bool pd = p != 0 && common::is_ascii_digit(p);
  const bool d = common::is_ascii_digit(c);
  const bool korean = is_korean();
  const bool open = common::can_open_word(c);
  const bool close = p != 0 && common::can_close_word(p);
  // Outside Korean, special Latin after Asian text goes to state 9 if it can open a word,
  // otherwise to state 8, which weighs 0 there.
  const uint32_t after_asian_sl = korean ? 8 : (open ? 9 : 8);
  // The closing counterpart: outside Korean, Asian text after a character that can close a word
  // returns to state 2 (0.5), otherwise it enters state 10, which weighs 0.
  const uint32_t after_sl_asian = korean ? 10 : (close ? 2 : 10);
  const Category k = category_of(c);
  // Rows: state; columns: SL, SA, L, A, O.
  switch (state) {
    case 0: return std::array<uint32_t, 5>{4, 3, 1, 2, 1}[k];
    // An Asian character right after a digit counts as plain Asian (state 2, 0.5) instead of a
    // script change (state 5, 0.45).
    case 1: return std::array<uint32_t, 5>{4, 7, 1, pd ? 2u : 5u, 1}[k];
    case 2:
    // States 2 and 5 both end in Asian text and differ only in weight. In the L column a digit
    // avoids the script-change state 6.
    case 5: return std::array<uint32_t, 5>{after_asian_sl, 3, d ? 1u : 6u, 2, 2}[k];
    case 3: return std::array<uint32_t, 5>{12, 3, 11, 2, 11}[k];
    case 4: return std::array<uint32_t, 5>{4, 4, 1, after_sl_asian, after_sl_asian}[k];
    case 6: return std::array<uint32_t, 5>{4, 7, 1, 5, 1}[k];
    case 7: return std::array<uint32_t, 5>{12, 7, 12, 3, 3}[k];
    case 8: return std::array<uint32_t, 5>{4, 10, 1, 10, 10}[k];
    // After an opening character only Latin may follow; the other categories are rejected.
    case 9: return std::array<uint32_t, 5>{12, 12, 1, 12, 12}[k];
    case 10: return std::array<uint32_t, 5>{4, 3, 1, 2, 2}[k];
    case 11: return std::array<uint32_t, 5>{3, 4, 1, 2, 2}[k];
    default: return kRejectedState;
  }
}

double SpecialCharsModel::state_weight(uint32_t state) const {
  const bool korean = is_korean();
  switch (state) {
    case 0: case 1: case 2: case 4: case 9: return 0.5;
    // States 3, 7 and 11 weigh 0 in Korean, while 8 and 10 weigh 0 in the other languages.
    case 3: return korean ? 0.0 : 0.5;
    case 5: case 6: return 0.45;
    case 7: return korean ? 0.0 : 0.4;
    case 8: return korean ? 0.5 : 0.0;
    case 10: return korean ? 0.4 : 0.0;
    case 11: return korean ? 0.0 : 0.4;
    default: return 0.0;
  }
}

void SpecialCharsModel::visit_arcs(const DecisionGraphLabelPointer& label, const SpecialCharsNode& node,
                                   ArcVisitor<SpecialCharsArc>& visitor) const {
  // The arc takes over the weight, last character and rotation of its source node; only the state
  // is replaced, by the one being entered.
  SpecialCharsArc arc{node.weight, node.previous_character, node.rotated, node.state, label};
  arc.state = transition(node.state, node.previous_character, label.value());
  visitor.visit(arc);
}

SpecialCharsNode SpecialCharsModel::target_node(const SpecialCharsArc& arc) const {
  const std::u16string& value = arc.label.value();
  // The last character is stored here although transition classifies by the first: "AB" is judged
  // by A and leaves B as the previous character. An empty label leaves 0, which switches off the
  // tests on p.
  return SpecialCharsNode{arc.state, state_weight(arc.state), value.empty() ? char16_t(0) : value.back(),
                          arc.label.is_rotated()};
}

DecisionGraphWeight SpecialCharsModel::arc_weight(const SpecialCharsArc& arc) const {
  double s = state_weight(arc.state);
  const std::u16string& value = arc.label.value();
  const char16_t p = arc.previous_character;
  // Applies only where the rotation changes between two known characters. Two Latin letters are
  // capped at 0.1; a Latin letter next to a character of width class 0 loses 0.2, so 0.5 becomes
  // 0.3.
  if (arc.rotated != arc.label.is_rotated() && !value.empty() && p != 0) {
    const char16_t c = value.front();
    if (is_latin_letter(c) && is_latin_letter(p)) {
      s = std::min(0.1, s);
    } else if (is_latin_letter(c) && common::character_width_class(p) == 0) {
      s = std::max(s - 0.2, 0.1);
    } else if (!is_latin_letter(c) && is_latin_letter(p) && common::character_width_class(c) == 0) {
      s = std::max(s - 0.2, 0.1);
    }
  }
  const int32_t pixels = static_cast<int32_t>(arc.label.nb_pixels());
  // Averages the entered state with the source node's weight: entering state 5 from a node of
  // weight 0.5 gives (0.45 + 0.5) / 2 = 0.475. Zero is kept apart so that the average cannot lift
  // it.
  return {s == 0.0 ? 0.0 : (s + arc.weight) * 0.5, pixels};
}

DecisionGraphWeight SpecialCharsModel::final_weight(const SpecialCharsNode& node) const {
  // State 11 bars the end of the text only in Korean, and state 8 only in the other languages.
  const bool forbidden = node.state == 7 || node.state == 12 || (is_korean() ? node.state == 11 : node.state == 8);
  return forbidden ? kEndForbidden : kEndAllowed;
}

std::string SpecialCharsModel::arc_text(const SpecialCharsArc& arc) const {
  return "specialChar model weight = " + to_string(arc_weight(arc));
}

std::string SpecialCharsModel::final_weight_text(const SpecialCharsNode& node) const {
  if (final_weight(node).proba != 0.0) return std::string();
  switch (node.state) {
    case 7: return "node can not be terminal (latin + special asian)";
    case 8: return "node can not be terminal (asian + special latin)";
    case 12: return "node can not be terminal (rejected state)";
    default: return std::string();
  }
}

std::string SpecialCharsModel::node_text(const SpecialCharsNode& node) const {
  // The bounds check keeps a state number outside the table from reading past its end.
  const char* name = node.state < kStateNames.size() ? kStateNames[node.state] : "unknown state";
  return std::string("node state = ") + name;
}

std::shared_ptr<SpecialCharsModel> SpecialCharsModel::clone(bool flag) const {
  auto copy = std::make_shared<SpecialCharsModel>();
  // Only the language is carried over, so a setting added to the model must be copied here too, or
  // clones would run with its default.
  copy->language = language;
  return copy;
}

}  // namespace ocr
