// The search driver of the feature-based recognizer: every dictionary into
// one result heap, models merged into characters, distances rescaled, the
// candidates ranked (or handed to the sub-recognizer).
//
// Rescaling: a candidate's distance d becomes ref x d / norm, where ref is
// the first dictionary's average distance of a good element and norm the
// average distance of the best model's own samples. A norm of 0 or one that
// is not finite would turn every distance into inf or NaN; the distances
// are then kept as found.
#include <algorithm>
#include <cmath>

#include "foundation/resources/file_devices.h"
#include "foundation/text/character_classes.h"
#include "foundation/text/utf8.h"
#include "recognizers/feature_based/debug_file.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"

namespace ocr {

namespace {

// Runs one character's feature vector through the dictionaries into a shared heap and turns the
// surviving models into ranked character candidates. search_one picks the kind of search for a
// tree; the main method then drains the heap, merging models by character and applying the
// direction and charset filters. When a sub-recognizer is set, the first pass only yields a list
// of allowed characters, and the sub-recognizer's answer is returned instead of result_. Whatever
// needs the heap's contents, the debug matches and the best model's norm, has to run before the
// drain.
constexpr double kSameProbaFactor = 1.0001;

}  // namespace

// A restriction no longer than nb_alternates_for_fast_pass_ is searched accurately in either mode,
// since a fast pass keeping that many could drop nothing from it. Only the unrestricted fast
// search receives out; on the other paths it stays as the caller reset it.
void FeatureBasedSingleCharRecognizer::search_one(const FeatureTree& tree, const std::vector<int32_t>& x,
                                                  const std::vector<common::ExtendedUnicode>* restriction,
                                                  const int32_t* nb_dims, bool accept_rotated, ResultHeap& heap,
                                                  SearchOutValues& out) const {
  if (restriction != nullptr && static_cast<int64_t>(restriction->size()) <= nb_alternates_for_fast_pass_) {
    tree.search_accurate_among(x, *restriction, nb_dims, heap);
  } else if (accurate_mode_) {
    if (restriction != nullptr) {
      tree.search_accurate_among(x, *restriction, nb_dims, heap);
    } else {
      tree.search_accurate(x, nb_dims, heap);
    }
  } else if (restriction == nullptr) {
    tree.search(x, heap, out, nullptr, accept_rotated);
  } else {
    const std::filesystem::path dir = character_debug_dir();
    tree.search_fast_then_accurate_among(x, *restriction, heap, nb_alternates_for_fast_pass_,
                                         writes_debug_files() ? &dir : nullptr);
  }
}

// Directions 0 and 2 refuse the rotated or vertical commas, while direction 1 refuses the upright
// form of characters that vertical text rotates. The charset is consulted last, and a charset of
// all characters needs no lookup.
bool FeatureBasedSingleCharRecognizer::passes_filters(const common::ExtendedUnicode& g) const {
  if ((text_direction_ == 0 || text_direction_ == 2) && common::is_rotated_or_vertical_comma(g)) return false;
  if (text_direction_ == 1 && g.is_rotated == 0 && common::is_rotated_in_vertical_text(g.unicode)) return false;
  if (!charset_.all_characters() && !charset_.test(g)) return false;
  return true;
}

const SingleBlobResult* FeatureBasedSingleCharRecognizer::search_dictionaries(
    const common::Image& image, const std::vector<int32_t>& x, common::ProgressMonitor* monitor,
    MetaData* meta_data, const std::vector<common::ExtendedUnicode>* restriction, const int32_t* nb_dims,
    bool accept_rotated) {
  ResultHeap heap(nb_alternates_);
  if (writes_debug_files()) {
    ++current_char_index_;
    write_debug_features(x);
  }
  SearchOutValues out;
  for (const auto& tree : dictionaries_) {
    out = SearchOutValues();
    // A restriction within both limits is already short enough to be the final list, so the
    // sub-recognizer gets it before any tree is searched. With limits of 10 and 20, a restriction
    // of 8 leaves here in the first round, while one of 15 is searched first.
    if (restriction != nullptr && static_cast<int64_t>(restriction->size()) <= nb_alternates_for_fast_pass_ &&
        sub_recognizer_ && static_cast<int64_t>(restriction->size()) <= nb_alternates_) {
      std::vector<int> list;
      // Each character is packed with its rotation into one int: code 65 becomes 130 upright and
      // 131 rotated.
      for (const auto& c : *restriction) list.push_back(c.unicode * 2 + (c.is_rotated != 0 ? 1 : 0));
      return sub_recognizer_->recognise_from_features(image, x, monitor, meta_data, &list, nullptr);
    }
    search_one(*tree, x, restriction, nb_dims, accept_rotated, heap, out);
    if (writes_debug_files()) {
      local_distances_log_.insert(local_distances_log_.end(), out.improvements.begin(), out.improvements.end());
      fast_accurate_distances_log_.insert(fast_accurate_distances_log_.end(), out.cost_pairs.begin(),
                                          out.cost_pairs.end());
    }
  }
  if (writes_debug_files()) write_debug_matches(heap, x);

  double ref = 1.0, norm = 1.0;
  if (!heap.empty()) {
    const OptimizedSingleCharacterProperties* best = heap.sorted().front().second;
    // A non-empty heap means at least one dictionary was searched, so front() is valid here. Both
    // values are taken now because the loop below empties the heap.
    ref = dictionaries_.front()->average_distance_good_element_to_dico;
    norm = best->averageDistanceFromSamplesToDicoElement_;
  }
  const bool rescale = norm != 0.0 && std::isfinite(norm);

  best_distances_.clear();
  // With a sub-recognizer neither the filters nor the same-probability groups are applied here; it
  // receives the plain characters of the models found.
  const bool filtered = !sub_recognizer_;
  auto add = [&](const common::ExtendedUnicode& g, double d) {
    if (filtered && !passes_filters(g)) return;
    best_distances_.add(g, d);
  };
  while (!heap.empty()) {
    const auto [cost, model] = heap.top();
    const std::vector<common::ExtendedUnicode>* companions =
        !sub_recognizer_ && same_proba_ ? same_proba_->find(model->value) : nullptr;
    // A model with companions contributes its listed group in place of its own value. The slight
    // surcharge settles ties: at cost 100 the group enters at 100.01, behind a character without a
    // group that was found at exactly 100.
    if (companions != nullptr) {
      for (const auto& g : *companions) add(g, cost * kSameProbaFactor);
    } else {
      add(model->value, cost);
    }
    heap.pop();
  }

  if (sub_recognizer_) {
    std::vector<int> list;
    // Only the characters go on, in ascending packed order; the distances of this pass are
    // dropped, and result_ is left untouched.
    for (const auto& [c, d] : best_distances_.entries()) list.push_back(c.unicode * 2 + (c.is_rotated != 0 ? 1 : 0));
    std::sort(list.begin(), list.end());
    return sub_recognizer_->recognise_from_features(image, x, monitor, meta_data, &list, nullptr);
  }
  result_.clear_alternatives();
  result_.candidates.reserve(best_distances_.entries().size());
  for (const auto& [g, d] : best_distances_.entries()) {
    CharacterCandidate candidate;
    candidate.value = std::u16string(1, static_cast<char16_t>(g.unicode));
    // With ref 200 and norm 50, a distance of 30 becomes 120. The factor is the same for the whole
    // list.
    candidate.distance = rescale ? (ref * d) / norm : d;
    candidate.is_rotated = g.is_rotated != 0;
    result_.candidates.push_back(std::move(candidate));
  }
  std::sort(result_.candidates.begin(), result_.candidates.end(), character_candidate_before);
  if (writes_debug_files()) write_debug_candidates();
  return &result_;
}

void FeatureBasedSingleCharRecognizer::write_debug_features(const std::vector<int32_t>& x) const {
  write_debug_file(character_debug_dir() / "features.txt", [&](std::ostream& out) {
    out << "features extracted for given character\n\n" << extractor().describe_int_features(x) << '\n';
  });
}

void FeatureBasedSingleCharRecognizer::write_debug_matches(const ResultHeap& heap,
                                                           const std::vector<int32_t>& x) const {
  const auto pairs = heap.sorted();
  for (size_t i = 0; i < pairs.size(); ++i) {
    // Files are numbered by rank in the sorted heap, and each one explains its character against
    // all dictionaries in turn.
    const common::ExtendedUnicode value = pairs[i].second->value;
    write_debug_file(character_debug_dir() / ("match_" + std::to_string(i) + ".txt"), [&](std::ostream& out) {
      for (const auto& tree : dictionaries_) out << tree->explain_costs(value, x, extractor(), nullptr);
    });
  }
}

void FeatureBasedSingleCharRecognizer::write_debug_candidates() const {
  write_debug_file(character_debug_dir() / "outputAfterThirdStep.txt", [&](std::ostream& out) {
    for (const auto& c : result_.candidates) {
      out << c.distance << " : ";
      for (char16_t unit : c.value) out << common::encode_utf8_char(unit);
      out << '\n';
    }
  });
}

}  // namespace ocr
