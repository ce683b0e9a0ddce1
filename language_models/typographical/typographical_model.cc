// Arcs, states, weights and texts of the typographical model.
#include "language_models/typographical/typographical_model.h"

#include <sstream>
#include <utility>
#include <vector>

#include "decision/weights/decision_weight.h"
#include "foundation/resources/search_path.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"
#include "language_models/font_metrics/font_metrics.h"
#include "language_models/font_metrics/font_metrics_debug_log.h"
#include "language_models/model/model_hashing.h"
#include "language_models/resources/decision_engine_ressources_manager.h"
#include "segmentation/power/fast_pow.h"

namespace ocr {
namespace {

using internal::hash_double_pair;
using internal::kRecordHashFactor;

// The two values of mode_ this code tells apart. The header starts mode_ at 2, so text counts as
// horizontal until set_mode says otherwise.
constexpr uint32_t kHorizontal = 2;
constexpr uint32_t kVertical = 1;

// The result is a reference, so the empty text must outlive the call; a static does that. It lets
// an arc whose label has no edge still be hashed.
const std::u16string& label_text(const DecisionGraphLabelPointer& label) {
  static const std::u16string kEmpty;
  return label.edge == nullptr ? kEmpty : label.value();
}

std::u16string shown_form(const TypographicalBox& box) {
  return box.is_rotated ? u"rotated(" + box.text + u")" : box.text;
}

// The texts of the history, oldest first, then the current text.
std::u16string history_text(const TypographicalArc& arc) {
  std::u16string text;
  // boxes[0] is the newest, so the count runs down: boxes {b, a} and the label c give "abc".
  for (int32_t i = arc.nb_boxes - 1; i >= 0; --i) text += arc.boxes[i].text;
  return text + arc.label.value();
}

}  // namespace

// Sums wrap and are cut to 32 bits. Each flag that is set adds 1, so two boxes that differ only in
// which one flag is set share a hash; operator== tells them apart.
uint32_t TypographicalBox::hash() const {
  const uint64_t t = static_cast<uint32_t>(internal::fnv1a_text(text));
  uint32_t h = static_cast<uint32_t>((t + static_cast<uint64_t>(static_cast<int64_t>(nb_pixels))) * kRecordHashFactor +
                                     hash_double_pair(box.x_max, box.y_max) * kRecordHashFactor +
                                     hash_double_pair(box.x_min, box.y_min));
  h += followed_by_space ? 1u : 0u;
  h += is_side_to_side_half_width ? 1u : 0u;
  h += is_rotated ? 1u : 0u;
  return h;
}

// Only the first nb_boxes count, as in operator==, so stale entries behind them cannot give equal
// nodes different hashes. The sum ignores order: swapped boxes collide and are separated by
// comparison. An empty history hashes to 0.
uint64_t TypographicalNode::hash() const {
  uint32_t h = 0;
  for (int32_t i = 0; i < nb_boxes; ++i) h += static_cast<uint32_t>(uint64_t{boxes[i].hash()} * kRecordHashFactor);
  return h;
}

// Equality compares the edge pointer, while the hash uses the label's text and, for a blob, its
// box. The same edge gives the same values, so equal arcs hash alike; different edges with the
// same content merely collide.
uint64_t TypographicalArc::hash() const {
  uint64_t h = internal::fnv1a_text(label_text(label));
  if (label.edge != nullptr && label.is_blob()) {
    const Box c = label.coordinates();
    h = static_cast<uint32_t>(h + hash_double_pair(c.x_max, c.y_max) * 8261505u +
                              hash_double_pair(c.x_min, c.y_min) * kRecordHashFactor);
  }
  for (int32_t i = 0; i < nb_boxes; ++i) {
    h = static_cast<uint32_t>(h + uint64_t{boxes[i].hash()} * kRecordHashFactor);
  }
  return h;
}

// The rotation flags, gap and mode are left out. Keys that differ only in those share a hash, and
// the defaulted operator== keeps their entries apart.
size_t TypographicalPairKeyHash::operator()(const TypographicalPairKey& key) const {
  const uint64_t a = hash_double_pair(key.current_box.x_max, key.current_box.y_max);
  const uint64_t b = hash_double_pair(key.previous_box.x_min, key.previous_box.y_min);
  const uint64_t c = hash_double_pair(key.previous_box.x_max, key.previous_box.y_max);
  const uint64_t d = hash_double_pair(key.current_box.x_min, key.current_box.y_min);
  const uint32_t inner = static_cast<uint32_t>(a * kRecordHashFactor + key.previous_last_char +
                                               key.current_first_char + d);
  return static_cast<uint32_t>(uint64_t{inner} * kRecordHashFactor + c * kRecordHashFactor + b);
}

TypographicalModel::TypographicalModel() {
  proba_cache_.max_load_factor(1.0f);
  proba_cache_.rehash(8);
}

TypographicalModel::~TypographicalModel() = default;

// reset() comes through here. The key holds neither the font metrics nor the fit function, so
// stored values hold good only while both stay the same.
void TypographicalModel::clear_cache() {
  proba_cache_.clear();
  proba_cache_.rehash(8);
}

// Offers one arc per label, carrying the history it will be judged against. arc_weight then scores
// that arc, and target_node turns it into the next state.
void TypographicalModel::visit_arcs(const DecisionGraphLabelPointer& label, const TypographicalNode& node,
                                    ArcVisitor<TypographicalArc>& visitor) const {
  TypographicalArc arc;
  arc.label = label;
  arc.nb_boxes = std::min(max_nb_prev_elems, node.nb_boxes);
  // A new line starts without history.
  if (label.value() == u"\n") arc.nb_boxes = 0;
  std::copy(node.boxes.begin(), node.boxes.begin() + arc.nb_boxes, arc.boxes.begin());
  visitor.visit(arc);
}

// A blob label becomes boxes[0] and pushes the others back. With a limit of 2, boxes {b, a} and
// the label c give {c, b}, and a drops out. Other labels add no box.
TypographicalNode TypographicalModel::target_node(const TypographicalArc& arc) const {
  TypographicalNode node;
  if (arc.label.is_blob()) {
    node.nb_boxes = std::min(max_nb_prev_elems, arc.nb_boxes + 1);
    // With a limit of 0 no history is kept; going on would make the copy length below -1.
    if (node.nb_boxes == 0) return node;
    TypographicalBox& current = node.boxes[0];
    current.box = arc.label.coordinates();
    current.text = arc.label.value();
    current.is_rotated = arc.label.is_rotated();
    current.nb_pixels = static_cast<int32_t>(arc.label.nb_pixels());
    current.is_side_to_side_half_width = arc.label.is_side_to_side_half_width();
    std::copy(arc.boxes.begin(), arc.boxes.begin() + (node.nb_boxes - 1), node.boxes.begin() + 1);
    return node;
  }
  // The history passes through unchanged, so the next character is still measured against the last
  // real box. After a newline it is empty, because visit_arcs already dropped it.
  node.nb_boxes = arc.nb_boxes;
  std::copy(arc.boxes.begin(), arc.boxes.begin() + arc.nb_boxes, node.boxes.begin());
  // Only the newest box is marked, and arc_weight later reads the mark as a gap. A space with no
  // character before it has nothing to mark.
  if (arc.label.value() == u" " && node.nb_boxes >= 1) node.boxes[0].followed_by_space = true;
  return node;
}

const AllFontMetrics& TypographicalModel::metrics() const {
  // The thrown object is a std::string, so a handler for std::exception does not catch it.
  if (font_metrics == nullptr) throw std::string("the typographical model has no font metrics (resources not set)");
  return *font_metrics;
}

// The quotient is not held to 1: a fit of 0.9 over an average of 0.6 gives 1.5. arc_weight brings
// the final value into bounds.
double TypographicalModel::to_probability(double distance) const {
  return logistic_of(fitFunction, distance) / metrics().average_proba;
}

double TypographicalModel::memoised_pair(const TypographicalPairKey& key, const std::u16string& previous,
                                         const std::u16string& current) {
  const auto found = proba_cache_.find(key);
  // A hit returns before any logging, so a pair appears in the debug log only when it is first
  // measured.
  if (found != proba_cache_.end()) return found->second;
  const double d = metrics().distance(previous, key.previous_rotated, key.previous_box, current, key.current_rotated,
                                      key.current_box, key.mode, key.gap, debug_log_.get());
  const double t = to_probability(d);
  if (debug_log_ != nullptr) {
    debug_log_->log_pair(previous, key.previous_rotated, key.previous_box, current, key.current_rotated,
                         key.current_box, t, "proba");
  }
  proba_cache_.emplace(key, t);
  return t;
}

double TypographicalModel::pair_proba(const std::u16string& previous, bool previous_rotated, const Box& previous_box,
                                      const std::u16string& current, bool current_rotated, const Box& current_box,
                                      bool gap) {
  // 0 stands for an empty text. The mode is part of the key, so values measured in one direction
  // are not reused for the other.
  const TypographicalPairKey key{previous_box,     current_box,     previous.empty() ? char16_t(0) : previous.back(),
                                 current.empty() ? char16_t(0) : current.front(), previous_rotated, current_rotated,
                                 gap,              mode_};
  return memoised_pair(key, previous, current);
}

double TypographicalModel::half_width_pair_proba(const std::u16string& previous, const Box& previous_box,
                                                 const std::u16string& current, const Box& current_box, bool gap) {
  // The key says horizontal and unrotated whatever mode_ is, and memoised_pair measures by the
  // key. In a column these entries therefore stay apart from those of pair_proba for the same
  // boxes.
  const TypographicalPairKey key{previous_box,     current_box, previous.empty() ? char16_t(0) : previous.back(),
                                 current.empty() ? char16_t(0) : current.front(), false, false,
                                 gap,              kHorizontal};
  return memoised_pair(key, previous, current);
}

// Uses the robust distance but the same fit and scaling as the memoised pairs. Results are not
// stored, so each call measures again.
double TypographicalModel::robust_pair_proba(const std::u16string& previous, bool previous_rotated,
                                             const Box& previous_box, const std::u16string& current,
                                             bool current_rotated, const Box& current_box, bool gap) {
  const double d = metrics().robust_distance(previous, previous_rotated, previous_box, current, current_rotated,
                                             current_box, mode_, gap, debug_log_.get());
  const double t = to_probability(d);
  if (debug_log_ != nullptr) {
    debug_log_->log_pair(previous, previous_rotated, previous_box, current, current_rotated, current_box, t, "proba");
  }
  return t;
}

// The best of the pair read as given and in its half- and full-width forms.
double TypographicalModel::single_unit_pairs(const TypographicalBox& previous, const std::u16string& current,
                                             bool current_rotated, const Box& current_box, bool gap) {
  // The caller has checked that both texts are exactly one unit long.
  const char16_t a = previous.text[0];
  const char16_t b = current[0];
  std::vector<std::pair<char16_t, char16_t>> pairs = {
      {a, b},
      {common::to_half_width(a), common::to_half_width(b)},
      {common::to_half_width(a), common::to_full_width(b)},
      {common::to_full_width(a), common::to_half_width(b)},
      {common::to_full_width(a), common::to_full_width(b)},
  };
  // std::unique removes only neighbouring duplicates, hence the sort. When both units are already
  // half-width, the first two pairs coincide and at most four are measured.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  double best = 0.0;
  for (const auto& [p, c] : pairs) {
    const double t = pair_proba(std::u16string(1, p), previous.is_rotated, previous.box, std::u16string(1, c),
                                current_rotated, current_box, gap);
    if (t > best) best = t;
  }
  return best;
}

void TypographicalModel::open_debug_log_if_needed() {
  // Runs at every arc_weight call but opens the log once. It stays closed until printing is on and
  // a directory is set.
  if (!print_debug_log || debug_log_ != nullptr || debug_log_dir.empty()) return;
  debug_log_ = std::make_shared<FontMetricsDebugLog>(debug_log_dir / debug_log_file_name);
}

DecisionGraphWeight TypographicalModel::arc_weight(const TypographicalArc& arc) {
  open_debug_log_if_needed();
  const DecisionGraphLabelPointer& label = arc.label;
  // Labels without a box, such as spaces, cannot be measured: they get the neutral weight and no
  // pixels.
  if (!label.is_blob()) return {0.5, 0};
  FontMetricsDebugLog* log = print_debug_log ? debug_log_.get() : nullptr;
  const int32_t n = arc.nb_boxes;
  const std::u16string& current = label.value();
  const Box current_box = label.coordinates();
  const bool current_rotated = label.is_rotated();
  const bool current_half_width = label.is_side_to_side_half_width();
  const double current_pixels = label.nb_pixels();
  if (log != nullptr) {
    std::u16string context;
    for (int32_t i = n - 1; i >= 0; --i) {
      context += shown_form(arc.boxes[i]);
      if (arc.boxes[i].followed_by_space) context += u' ';
    }
    context += current_rotated ? u"rotated(" + current + u")" : current;
    log->start_string(context);
  }

  double p = 1.0;
  double s = 0.0;
  // Runs to the configured limit, not to n, so that the pixel sum covers the same number of slots
  // at a line start as later on.
  for (int32_t i = 0; i < max_nb_prev_elems; ++i) {
    if (i >= n) {
      // An empty slot counts the current character alone and leaves p untouched.
      s += current_pixels;
      continue;
    }
    if (log != nullptr) log->next_element();
    const TypographicalBox& previous = arc.boxes[i];
    // Only the newest box can be adjacent, and only without a space after it; for an older box
    // another character lies between.
    const bool gap = i > 0 || previous.followed_by_space;
    if (mode_ == kVertical && previous.is_side_to_side_half_width) {
      // A half-width character in a column is compared only with another one. A mixed pair
      // contributes a factor of 1 but still counts in the root taken below.
      if (current_half_width) p *= half_width_pair_proba(previous.text, previous.box, current, current_box, gap);
    } else if (!current_half_width) {
      if (previous.text.size() == 1 && current.size() == 1) {
        p *= single_unit_pairs(previous, current, current_rotated, current_box, gap);
      } else if (previous.text.empty() || current.empty()) {
        // An empty text cannot be measured, so the whole arc turns neutral, whatever earlier pairs
        // gave.
        return {0.5, static_cast<int32_t>(s)};
      } else {
        p *= pair_proba(previous.text, previous.is_rotated, previous.box, current, current_rotated, current_box, gap);
      }
    }
    s += current_pixels + previous.nb_pixels;
  }
  // Averages the two characters of a pair, then the slots. With a limit of 2, 100 current pixels
  // and one previous box of 60, the sum is 160 + 100 = 260, which gives 130 and then 65.
  s *= 0.5;
  if (max_nb_prev_elems > 1) s /= max_nb_prev_elems;
  const int32_t pixels = static_cast<int32_t>(s);

  // The geometric mean keeps one and two neighbours on the same scale: 0.9 and 0.4 multiply to
  // 0.36, whose root is about 0.6.
  if (n > 1) p = common::fast_pow(p, 1.0 / n);
  // Without history p is still the starting 1.0, which would look like a perfect fit.
  if (n == 0) p = 0.5;
  if (log != nullptr) log->log_string_proba(history_text(arc), p);
  // A good fit is not rewarded: with the default threshold 0.8 becomes 0.5, while 0.45 stays.
  if (p > dontTouchThreshold) p = 0.5;

  // A look-alike that fits the neighbour better costs the candidate.
  const std::u16string previous_text = n == 0 ? std::u16string() : arc.boxes[0].text;
  const char16_t p0 = previous_text.empty() ? char16_t(0) : previous_text[0];
  const char16_t c0 = current.empty() ? char16_t(0) : current[0];
  // Needs a unit on both sides. An arc at 0.3 or below is already lowered and is spared the extra
  // measuring.
  if (p0 != 0 && c0 != 0 && p > 0.3) {
    const char16_t la = common::look_alike_character(p0);
    const char16_t lc = common::look_alike_character(c0);
    if (la != p0 || lc != c0) {
      const TypographicalBox& previous = arc.boxes[0];
      const double original = robust_pair_proba(previous_text, previous.is_rotated, previous.box, current,
                                                current_rotated, current_box, false);
      // Only one side is swapped, the current one first. Both measurements use the same boxes and
      // no gap, so the text alone makes the difference.
      const double alternative =
          lc != c0 ? robust_pair_proba(previous_text, previous.is_rotated, previous.box, std::u16string(1, lc),
                                       current_rotated, current_box, false)
                   : robust_pair_proba(std::u16string(1, la), previous.is_rotated, previous.box, current,
                                       current_rotated, current_box, false);
      // A tie costs nothing. A neutral 0.5 drops to 0.4.
      if (alternative > original) p -= 0.1;
    }
  }
  // A Latin word set sideways in a column is not measured.
  if (mode_ == kVertical && ((previous_text.size() > 1 && common::is_latin_string(previous_text)) ||
                             (current.size() > 1 && common::is_latin_string(current)))) {
    // Comes after the look-alike test, so it also cancels that deduction.
    p = 0.5;
  }
  // The upper bound also applies to the neutral 0.5 set above. The lower bound comes last and wins
  // if the two ever cross.
  if (p > max_proba) p = max_proba;
  if (p < min_proba) p = min_proba;
  return {p, pixels};
}

std::string TypographicalModel::arc_text(const TypographicalArc& arc) {
  std::ostringstream out;
  out << "typographical model weight ";
  if (!arc.label.is_blob()) out << " (no current box) ";
  if (arc.nb_boxes == 0) out << " (no previous box) ";
  out << " [" << common::encode_utf8(history_text(arc));
  if (arc.label.is_rotated()) out << "(rotated)";
  out << "]" << " proba= ";
  // Calls the real arc_weight, so asking for the text can fill the memo and write to the debug
  // log, which is why this method is not const.
  write_decision_graph_weight(out, arc_weight(arc));
  return out.str();
}

// Fields are copied one by one, so a new setting must be added here too. The font metrics are
// shared through the pointer, and the copy opens its own log when it first needs one.
std::shared_ptr<TypographicalModel> TypographicalModel::clone(bool flag) const {
  auto copy = std::make_shared<TypographicalModel>();
  copy->max_proba = max_proba;
  copy->min_proba = min_proba;
  copy->font_metrics = font_metrics;
  copy->font_metrics_file = font_metrics_file;
  copy->max_nb_prev_elems = max_nb_prev_elems;
  copy->debug_log_dir = debug_log_dir;
  copy->print_debug_log = print_debug_log;
  copy->debug_log_file_name = debug_log_file_name;
  copy->dontTouchThreshold = dontTouchThreshold;
  copy->fitFunction = fitFunction;
  copy->mode_ = mode_;
  return copy;
}

void TypographicalModel::set_ressources(SearchDirectoryIterator first, SearchDirectoryIterator last,
                                        DecisionEngineRessourcesManager& manager) {
  // font_metrics_file must be set before this call. Until it has run, measuring a pair throws in
  // metrics().
  const std::filesystem::path path = common::find_file_in_search_path(font_metrics_file, first, last);
  font_metrics = manager.get_font_metrics(path);
}

void TypographicalModel::set_debug_directory(const std::u16string& directory) {
  debug_log_dir = common::utf16_to_path(directory);
  // An open log would keep open_debug_log_if_needed from acting; once it is dropped, the next
  // arc_weight opens one in the new directory.
  debug_log_.reset();
}

}  // namespace ocr
