// The feature dictionary: costs, the checks made once a dictionary is read,
// and the searches.
#include "recognizers/dictionary/feature_tree.h"

#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "features/text_table.h"
#include "foundation/resources/file_devices.h"

namespace ocr {

namespace {

constexpr double kFastFloor = 10.0;
constexpr double kAccurateFloor = 1.0;
// The fast terms are summed in chunks, checking after each whether the
// model can still enter the heap.
constexpr int kChunk = 23;
static_assert(kNbSelectedGroups % kChunk == 0);

// The terms of one chunk of groups: the k-th group's byte picks its term in
// the k-th row of the per-query table (rows of Stride terms).
template <size_t Stride>
inline uint32_t chunk_sum_of(const int32_t* rows, const uint8_t* codes) {
  uint32_t sum = 0;
#pragma GCC unroll 23
  for (int k = 0; k < kChunk; ++k) sum += static_cast<uint32_t>(rows[static_cast<size_t>(k) * Stride + codes[k]]);
  return sum;
}

inline uint32_t chunk_sum(size_t stride, const int32_t* rows, const uint8_t* codes) {
  switch (stride) {
    case 32: return chunk_sum_of<32>(rows, codes);
    case 64: return chunk_sum_of<64>(rows, codes);
    case 128: return chunk_sum_of<128>(rows, codes);
    default: return chunk_sum_of<256>(rows, codes);
  }
}

[[noreturn]] void refuse(const std::string& why) { throw std::string("invalid feature dictionary: ") + why; }

// Writes "cost : character" lines; a debug file that cannot be written is
// not a failure of the search.
template <class Pairs, class CharacterOf>
void write_cost_lines(const std::filesystem::path& file, const Pairs& pairs, CharacterOf character_of) {
  try {
    common::FileOutputStream out(boost::iostreams::easy_file_sink<char>(file, std::ios_base::out));
    for (const auto& pair : pairs) {
      out << pair.first << " : ";
      common::stream_extended_unicode(out, character_of(pair.second));
      out << '\n';
    }
    out.flush();
  } catch (...) {
  }
}

}  // namespace

OptimizedSingleCharacterProperties::OptimizedSingleCharacterProperties(const std::vector<int32_t>& features)
    : value{63, 0}, average(features), single_value(true) {}

double OptimizedSingleCharacterProperties::weighted_distance(const std::vector<int32_t>& v,
                                                             const int32_t* nb_dims) const {
  const bool compact = !average_bytes.empty();
  const size_t length = compact ? average_bytes.size() : average.size();
  const size_t weights = compact ? sqrt_inverse_covariance_matrix_diag_bytes.size()
                                 : sqrt_inverse_covariance_matrix_diag.size();
  size_t n = nb_dims != nullptr ? static_cast<size_t>(std::max(*nb_dims, 0)) : length;
  n = std::min({n, length, weights, v.size()});
  int64_t sum = 0;
  if (compact) {
    const uint8_t* mu = average_bytes.data();
    const uint8_t* w = sqrt_inverse_covariance_matrix_diag_bytes.data();
    for (size_t i = 0; i < n; ++i) {
      const int64_t t = ((int64_t{v[i]} - 4 * int64_t{mu[i]}) * w[i]) / 64;
      sum += t * t;
    }
  } else {
    for (size_t i = 0; i < n; ++i) {
      const int64_t t = ((int64_t{v[i]} - average[i]) * sqrt_inverse_covariance_matrix_diag[i]) / 64;
      sum += t * t;
    }
  }
  return static_cast<double>(sum) * 256.0;
}

// ---------------------------------------------------------------------------
// Loading and the checks behind it

void FeatureTree::finish_reading() {
  if (!all_accurate_elems) all_accurate_elems = std::make_shared<AccurateElements>();
  if (!all_fast_elems) all_fast_elems = std::make_shared<FastElements>();
  const AccurateElements& accurate = *all_accurate_elems;
  const FastElements& fast = *all_fast_elems;
  const bool uses_fast = !only_accurate_dico;
  if (uses_fast && fast.size() != accurate.size()) {
    refuse(std::to_string(fast.size()) + " fast elements for " + std::to_string(accurate.size()) +
           " accurate elements");
  }
  for (const auto& a : accurate) {
    if (a.average_bytes.size() != a.sqrt_inverse_covariance_matrix_diag_bytes.size() ||
        a.average.size() != a.sqrt_inverse_covariance_matrix_diag.size()) {
      refuse("an accurate element whose average and weights differ in length");
    }
  }
  for (const auto& [key, positions] : value_to_index) {
    for (int32_t p : positions) {
      if (p < 0 || static_cast<size_t>(p) >= accurate.size()) refuse("a character index outside the elements");
    }
  }
  fast_positions_.clear();
  fast_coefs_.clear();
  model_flags_.clear();
  if (!uses_fast || fast.empty()) return;
  for (size_t i = 0; i < fast.size(); ++i) {
    model_flags_.push_back(static_cast<uint8_t>((fast[i].is_single_value || accurate[i].single_value ? kSingleValue : 0) |
                                                (fast[i].value.is_rotated != 0 ? kRotated : 0)));
  }
  if (!computation_cache) refuse("fast elements without a computation cache");
  fast_positions_.reserve(fast.size() * kNbSelectedGroups);
  fast_coefs_.reserve(fast.size());
  for (const auto& f : fast) {
    if (f.computation_cache != computation_cache) refuse("a fast element with a computation cache of its own");
    if (f.compressed.size() < static_cast<size_t>(kNbSelectedGroups)) {
      refuse("a fast element with " + std::to_string(f.compressed.size()) + " cost entries, fewer than 115");
    }
    for (int k = 0; k < kNbSelectedGroups; ++k) {
      const int32_t p = f.compressed[static_cast<size_t>(k)];
      if (!computation_cache->is_valid_model_position(p)) refuse("a fast cost position outside the cache table");
      fast_positions_.push_back(p);
    }
    fast_coefs_.push_back(f.compressed_normal_dist_coef);
  }
  build_byte_codes();
}

void FeatureTree::build_byte_codes() {
  byte_codes_ = false;
  fast_codes8_.clear();
  group_positions_.assign(kNbSelectedGroups * kGroupStride, 0);
  group_sizes_.assign(kNbSelectedGroups, 0);
  const size_t models = fast_coefs_.size();
  std::vector<uint8_t> codes(models * kNbSelectedGroups);
  std::unordered_map<int32_t, uint8_t> seen;
  for (size_t k = 0; k < static_cast<size_t>(kNbSelectedGroups); ++k) {
    seen.clear();
    for (size_t i = 0; i < models; ++i) {
      const int32_t p = fast_positions_[i * kNbSelectedGroups + k];
      auto it = seen.find(p);
      if (it == seen.end()) {
        if (seen.size() == kGroupStride) {
          group_positions_.clear();
          group_sizes_.clear();
          return;  // too many distinct positions: the plain path serves
        }
        const auto j = static_cast<uint8_t>(seen.size());
        it = seen.emplace(p, j).first;
        group_positions_[k * kGroupStride + j] = p;
      }
      codes[i * kNbSelectedGroups + k] = it->second;
    }
    group_sizes_[k] = static_cast<int32_t>(seen.size());
  }
  fast_codes8_ = std::move(codes);
  // Rows as short as the largest group allows keep the per-query table in
  // the first-level cache.
  const int32_t largest = *std::max_element(group_sizes_.begin(), group_sizes_.end());
  row_stride_ = 32;
  while (row_stride_ < static_cast<size_t>(largest)) row_stride_ *= 2;
  byte_codes_ = true;
}

void FeatureTree::fill_group_terms(const std::vector<int32_t>& codes, std::vector<int32_t>& terms) const {
  const int32_t* table = computation_cache->data.data();
  terms.assign(kNbSelectedGroups * row_stride_, 0);
  for (size_t k = 0; k < static_cast<size_t>(kNbSelectedGroups); ++k) {
    const int32_t* positions = group_positions_.data() + k * kGroupStride;
    int32_t* out = terms.data() + k * row_stride_;
    for (int32_t j = 0; j < group_sizes_[k]; ++j) out[j] = table[positions[j] - codes[k]];
  }
}

// ---------------------------------------------------------------------------
// Costs

int32_t FeatureTree::raw_fast_sum(int32_t position, const int32_t* codes) const {
  const int32_t* table = computation_cache->data.data();
  const int32_t* p = fast_positions_.data() + static_cast<size_t>(position) * kNbSelectedGroups;
  uint32_t sum = static_cast<uint32_t>(fast_coefs_[static_cast<size_t>(position)]);
  for (int k = 0; k < kNbSelectedGroups; ++k) sum += static_cast<uint32_t>(table[p[k] - codes[k]]);
  return static_cast<int32_t>(sum);
}

double FeatureTree::fast_cost(int32_t position, const std::vector<int32_t>& query_codes) const {
  return std::max(kFastFloor, static_cast<double>(raw_fast_sum(position, query_codes.data())) -
                                  fast_dist_recenter_coef);
}

double FeatureTree::accurate_cost(const OptimizedSingleCharacterProperties& element, const std::vector<int32_t>& x,
                                  const int32_t* nb_dims) const {
  const double cost = element.weighted_distance(x, nb_dims) + element.normal_distribution_coef;
  return std::max(kAccurateFloor, cost - accurate_dist_recenter_coef);
}

bool FeatureTree::passes_ratio(const FastSingleCharacterProperties& f, const std::vector<int32_t>& x) const {
  if (height_width_ratio_index == -1) return true;
  const double r = x[static_cast<size_t>(height_width_ratio_index)];
  return !(r > 1.2 * f.max_width_height_ratio) && !(0.6 * f.min_width_height_ratio > r);
}

void FeatureTree::check_query(const std::vector<int32_t>& x) const {
  if (height_width_ratio_index != -1 &&
      (height_width_ratio_index < 0 || static_cast<size_t>(height_width_ratio_index) >= x.size())) {
    throw std::string("the dictionary's ratio feature ") + std::to_string(height_width_ratio_index) +
        " is outside a feature vector of " + std::to_string(x.size()) + " values";
  }
}

// ---------------------------------------------------------------------------
// The two-step search

void FeatureTree::search(const std::vector<int32_t>& x, ResultHeap& heap, SearchOutValues& out,
                         const int32_t* nb_dims, bool accept_rotated) const {
  if (only_accurate_dico) throw kOnlyAccurateError;
  const FastElements& fast = *all_fast_elems;
  const AccurateElements& accurate = *all_accurate_elems;
  if (fast.empty()) return;
  check_query(x);
  std::vector<int32_t> codes;
  computation_cache->compress_into(x, codes);
  CostHeap<int32_t> intermediate(nb_intermediate_elems);
  double threshold = fast_dist_good_match_threshold;
  const bool early_checks = height_width_ratio_index != -1;
  const bool can_abandon = computation_cache->sums_are_monotone();
  const int32_t* table = computation_cache->data.data();
  std::vector<int32_t> terms;
  if (byte_codes_) fill_group_terms(codes, terms);
  for (size_t i = 0; i < fast.size(); ++i) {
    const uint8_t flags = model_flags_[i];
    if ((flags & kSingleValue) != 0) continue;
    if ((flags & kRotated) != 0 && !accept_rotated) continue;
    if (early_checks && !passes_ratio(fast[i], x)) continue;
    const OptimizedSingleCharacterProperties& a = accurate[i];
    // A model whose partial cost already reaches what could still use it
    // (the heap's bound, and the early-check threshold) is passed over: its
    // whole cost could only be larger.
    double cutoff = intermediate.bound();
    if (early_checks) cutoff = std::max(cutoff, threshold);
    // max(10, sum - recentre) >= cutoff, as a test on the integer sum.
    const double limit = cutoff <= kFastFloor ? -2147483648.0 : std::ceil(cutoff + fast_dist_recenter_coef);
    const bool may_abandon = can_abandon && limit < 2147483648.0;
    const int64_t sum_limit = may_abandon ? static_cast<int64_t>(std::max(limit, -2147483648.0)) : 0;
    uint32_t sum = static_cast<uint32_t>(fast_coefs_[i]);
    bool abandoned = false;
    for (int chunk = 0; chunk < kNbSelectedGroups; chunk += kChunk) {
      if (byte_codes_) {
        sum += chunk_sum(row_stride_, terms.data() + chunk * row_stride_,
                         fast_codes8_.data() + i * kNbSelectedGroups + chunk);
      } else {
        const int32_t* p = fast_positions_.data() + i * kNbSelectedGroups;
        for (int k = chunk; k < chunk + kChunk; ++k) sum += static_cast<uint32_t>(table[p[k] - codes[k]]);
      }
      if (may_abandon && chunk + kChunk < kNbSelectedGroups && static_cast<int32_t>(sum) >= sum_limit) {
        abandoned = true;
        break;
      }
    }
    if (abandoned) continue;
    const double fc = std::max(kFastFloor, static_cast<int32_t>(sum) - fast_dist_recenter_coef);
    intermediate.push(fc, static_cast<int32_t>(i));
    if (early_checks && threshold > fc) {
      const double ac = accurate_cost(a, x, nb_dims);
      heap.push(ac, &a);
      out.cost_pairs.emplace_back(fc, ac);
      threshold = fc;
      if (accurate_dist_good_match_threshold > ac) {
        out.good_match = true;
        out.good_match_value = a.value;
        explore_similar(&a, x, heap, out);
        return;
      }
    }
  }
  while (!intermediate.empty()) {
    const auto [fc, i] = intermediate.top();
    if (heap.bound() > fc) {
      const OptimizedSingleCharacterProperties& a = accurate[static_cast<size_t>(i)];
      const double ac = accurate_cost(a, x, nb_dims);
      heap.push(ac, &a);
      out.cost_pairs.emplace_back(fc, ac);
    }
    intermediate.pop();
  }
}

void FeatureTree::explore_similar(const OptimizedSingleCharacterProperties* start, const std::vector<int32_t>& x,
                                  ResultHeap& heap, SearchOutValues& out) const {
  out.nb_examined = 0;
  out.nb_examined_at_last_improvement = 0;
  out.last_improvement_ratio = 0.0;
  const auto& data = similar_characters_differentiation.data;
  static const SimilarObjects::NeighbourList kNone;
  // A model stored without neighbours simply has none.
  auto list_of = [&](const OptimizedSingleCharacterProperties* model) -> const SimilarObjects::NeighbourList& {
    auto it = data.find(model);
    return it == data.end() ? kNone : it->second;
  };
  std::unordered_set<const OptimizedSingleCharacterProperties*> visited;
  const SimilarObjects::NeighbourList* list = &list_of(start);
  double best = max_dist_good_match;
  int32_t steps = 0;
  size_t index = 0;
  while (index < list->size()) {
    const auto [d, e] = (*list)[index];
    if (visited.count(e) != 0 || e->single_value) {
      ++out.nb_examined;
      ++steps;
      ++index;
      continue;
    }
    if (d > best * optimality_ratio && steps >= heap.capacity()) return;
    const double c = accurate_cost(*e, x, nullptr);
    heap.push(c, e);
    visited.insert(e);
    if (best > c) {
      out.improvements.emplace_back(best, d);
      out.nb_examined_at_last_improvement = out.nb_examined;
      out.last_improvement_ratio = d / best;
      best = c;
      ++out.nb_examined;
      list = &list_of(e);
      steps = 0;
      index = 0;
      continue;
    }
    ++out.nb_examined;
    ++steps;
    ++index;
  }
}

// ---------------------------------------------------------------------------
// Exhaustive and restricted searches

void FeatureTree::search_accurate(const std::vector<int32_t>& x, const int32_t* nb_dims, ResultHeap& heap) const {
  for (const auto& a : *all_accurate_elems) {
    if (!a.single_value) heap.push(accurate_cost(a, x, nb_dims), &a);
  }
}

void FeatureTree::search_accurate_among(const std::vector<int32_t>& x,
                                        const std::vector<common::ExtendedUnicode>& chars, const int32_t* nb_dims,
                                        ResultHeap& heap) const {
  const AccurateElements& accurate = *all_accurate_elems;
  for (const auto& c : chars) {
    auto it = value_to_index.find(c);
    if (it == value_to_index.end()) continue;
    for (int32_t p : it->second) {
      const auto& a = accurate[static_cast<size_t>(p)];
      if (!a.single_value) heap.push(accurate_cost(a, x, nb_dims), &a);
    }
  }
}

void FeatureTree::search_fast_among(const std::vector<int32_t>& x, const std::vector<common::ExtendedUnicode>& chars,
                                    CostHeap<int32_t>& intermediate) const {
  if (only_accurate_dico) throw kOnlyAccurateError;
  if (all_fast_elems->empty()) return;
  std::vector<int32_t> codes;
  computation_cache->compress_into(x, codes);
  const FastElements& fast = *all_fast_elems;
  const AccurateElements& accurate = *all_accurate_elems;
  for (const auto& c : chars) {
    auto it = value_to_index.find(c);
    if (it == value_to_index.end()) continue;
    for (int32_t p : it->second) {
      if (fast[static_cast<size_t>(p)].is_single_value || accurate[static_cast<size_t>(p)].single_value) continue;
      intermediate.push(fast_cost(p, codes), p);
    }
  }
}

void FeatureTree::search_fast_then_accurate_among(const std::vector<int32_t>& x,
                                                  const std::vector<common::ExtendedUnicode>& chars,
                                                  ResultHeap& heap, int32_t intermediate_capacity,
                                                  const std::filesystem::path* debug_dir) const {
  if (only_accurate_dico) throw kOnlyAccurateError;
  CostHeap<int32_t> intermediate(intermediate_capacity);
  search_fast_among(x, chars, intermediate);
  const AccurateElements& accurate = *all_accurate_elems;
  if (debug_dir != nullptr) {
    write_cost_lines(*debug_dir / "outputSecondStep1.txt", intermediate.sorted(),
                     [&](int32_t p) { return accurate[static_cast<size_t>(p)].value; });
  }
  const auto& pairs = intermediate.storage();
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    const auto& a = accurate[static_cast<size_t>(it->second)];
    heap.push(accurate_cost(a, x, nullptr), &a);
  }
  if (debug_dir != nullptr) {
    write_cost_lines(*debug_dir / "outputSecondStep2.txt", heap.sorted(),
                     [](const OptimizedSingleCharacterProperties* a) { return a->value; });
  }
}

// ---------------------------------------------------------------------------
// Explanations and the character set

std::string FeatureTree::explain_costs(const common::ExtendedUnicode& character, const std::vector<int32_t>& x,
                                       const common::FeatureExtractor& extractor, const int32_t* nb_dims) const {
  const std::vector<int32_t>& positions = get(value_to_index, character);
  if (positions.empty()) return std::string();
  const AccurateElements& accurate = *all_accurate_elems;
  const OptimizedSingleCharacterProperties* best = nullptr;
  double best_cost = 0.0;
  for (int32_t p : positions) {
    const auto& a = accurate[static_cast<size_t>(p)];
    const double c = accurate_cost(a, x, nb_dims);
    if (best == nullptr || c < best_cost) {
      best = &a;
      best_cost = c;
    }
  }
  std::ostringstream text;
  text << "value: ";
  common::stream_extended_unicode(text, character);
  text << "\n----------------------- explanations of accurate cost ---------------------\n\n"
       << best->explain(OptimizedSingleCharacterProperties(x), extractor) << '\n';
  if (!only_accurate_dico) {
    text << "----------------------- explanations of fast cost ---------------------\n\n\n";
  }
  return text.str();
}

CharacterSet FeatureTree::get_character_set() const {
  CharacterSet set(false);
  for (const auto& entry : value_to_index) set.add(entry.first);
  return set;
}

}  // namespace ocr
