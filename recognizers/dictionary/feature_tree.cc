// The feature dictionary: costs, the checks made once a dictionary is read,
// and the searches.
#include "recognizers/dictionary/feature_tree.h"

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "features/text_table.h"
#include "foundation/resources/file_devices.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set at compile time for x86-64 with a GCC-compatible compiler; whether the lanes are used is
// then settled at run time by cpu_has_avx2(), and the plain loops give the same sums elsewhere.
#define ASIAN_EIGHT_LANES 1
#endif

namespace ocr {

namespace {

constexpr double kFastFloor = 10.0;
constexpr double kAccurateFloor = 1.0;
// The fast terms are summed in chunks, checking after each whether the
// model can still enter the heap.
constexpr int kChunk = 23;
// The chunk loops have no tail, so a group count that is not a multiple of 23 would make them read
// past the last row. 115 groups make five chunks.
static_assert(kNbSelectedGroups % kChunk == 0);

// The terms of one chunk of groups: the k-th group's byte picks its term in
// the k-th row of the per-query table (rows of Stride terms).
template <size_t Stride>
inline uint32_t chunk_sum_of(const int32_t* rows, const uint8_t* codes) {
  // Summed unsigned because wrap-around is then defined; the callers cast the result back to a
  // signed value before comparing it.
  uint32_t sum = 0;
#pragma GCC unroll 23
  for (int k = 0; k < kChunk; ++k) sum += static_cast<uint32_t>(rows[static_cast<size_t>(k) * Stride + codes[k]]);
  return sum;
}

// Turns the run-time row width into a template constant. build_byte_codes() starts at 32 and
// doubles, and any width not named here is read as 256, so the two must change together.
inline uint32_t chunk_sum(size_t stride, const int32_t* rows, const uint8_t* codes) {
  switch (stride) {
    case 32: return chunk_sum_of<32>(rows, codes);
    case 64: return chunk_sum_of<64>(rows, codes);
    case 128: return chunk_sum_of<128>(rows, codes);
    default: return chunk_sum_of<256>(rows, codes);
  }
}

#ifdef ASIAN_EIGHT_LANES
bool cpu_has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2") != 0;
  return yes;
}

// The fast sums of eight models at once: positions holds their 115
// positions, eight a group; sums starts with their coefficients and ends
// with their whole sums. Returns the lanes of active whose sums are whole:
// after each chunk but the last, a lane whose partial sum has reached
// sum_limit is dropped (the partial sums only grow). Once four lanes or
// fewer are left, they are finished one by one.
__attribute__((target("avx2"))) uint32_t eight_lane_sums(const uint16_t* positions, const int32_t* table,
                                                         const int32_t* codes, bool may_abandon, int32_t sum_limit,
                                                         uint32_t active, uint32_t* sums) {
  __m256i acc = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sums));
  const __m256i limit = _mm256_set1_epi32(sum_limit);
  for (int chunk = 0; chunk < kNbSelectedGroups; chunk += kChunk) {
#pragma GCC unroll 23
    for (int k = chunk; k < chunk + kChunk; ++k) {
      // Positions are stored in 16 bits and widened without sign, which is why build_lanes()
      // declines a table of more than 65536 entries.
      const __m256i p = _mm256_cvtepu16_epi32(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(positions + static_cast<size_t>(k) * 8)));
      const __m256i index = _mm256_sub_epi32(p, _mm256_set1_epi32(codes[k]));
      // The gather checks no bounds: it relies on the positions accepted in finish_reading() and
      // on codes made by the same cache. The scale 4 is the size of one table entry in bytes.
      acc = _mm256_add_epi32(acc, _mm256_i32gather_epi32(table, index, 4));
    }
    // The last chunk is not tested, so a whole sum at or above the limit is still returned as
    // whole and the caller's heap decides.
    if (!may_abandon || chunk + kChunk >= kNbSelectedGroups) continue;
    // A lane stays while limit > sum, so a sum equal to the limit is dropped, just as the
    // one-by-one tests do with >=. Lanes that were inactive on entry are summed too but stay
    // masked out.
    active &= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, acc))));
    if (std::popcount(active) > 4) continue;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), acc);
    // Walks the set bits of a copy, since active itself may lose bits in the loop: 0b00100100
    // gives lanes 2 and 5. With no lane left the loop does not run and 0 is returned.
    for (uint32_t lanes = active; lanes != 0; lanes &= lanes - 1) {
      const int lane = std::countr_zero(lanes);
      uint32_t sum = sums[lane];
      for (int next = chunk + kChunk; next < kNbSelectedGroups; next += kChunk) {
        for (int k = next; k < next + kChunk; ++k) {
          sum += static_cast<uint32_t>(table[positions[static_cast<size_t>(k) * 8 + static_cast<size_t>(lane)] - codes[k]]);
        }
        if (next + kChunk < kNbSelectedGroups && static_cast<int32_t>(sum) >= sum_limit) {
          active &= ~(1u << lane);
          break;
        }
      }
      // Stored for a dropped lane too, where it is only a partial sum, so the caller must look at
      // the returned mask before using an entry.
      sums[lane] = sum;
    }
    return active;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), acc);
  return active;
}

// The compact weighted distance over the first features, eight at a time:
// the sum of t^2, t = ((v - 4 mu) w) / 64 truncated, over the first n - n % 8
// features, which it returns the count of; 0 (nothing summed) when one of
// them lies outside +-2^22, where (v - 4 mu) w could leave 32 bits.
__attribute__((target("avx2"))) size_t compact_distance_eight_lanes(const int32_t* v, const uint8_t* mu,
                                                                     const uint8_t* w, size_t n, int64_t& sum) {
  // With n = 20, the first 16 features are summed here and the caller adds the other 4; with n
  // below 8 the result is 0 and the caller does them all.
  const size_t whole = n - n % 8;
  // At this bound the largest product is (4194304 + 4 * 255) * 255 = 1069807620, which fits a
  // signed 32-bit lane.
  const __m256i high_bound = _mm256_set1_epi32(1 << 22);
  const __m256i low_bound = _mm256_set1_epi32(-(1 << 22));
  __m256i out_of_range = _mm256_setzero_si256();
  for (size_t i = 0; i < whole; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
    out_of_range = _mm256_or_si256(out_of_range, _mm256_or_si256(_mm256_cmpgt_epi32(x, high_bound),
                                                                 _mm256_cmpgt_epi32(low_bound, x)));
  }
  // The range check is a pass of its own, before anything reaches sum, so that the caller can
  // start again from feature 0 with the overflow-checked loop.
  if (!_mm256_testz_si256(out_of_range, out_of_range)) return 0;
  __m256i even = _mm256_setzero_si256();
  __m256i odd = _mm256_setzero_si256();
  for (size_t i = 0; i < whole; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + i));
    const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mu + i)));
    const __m256i k = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(w + i)));
    const __m256i p = _mm256_mullo_epi32(_mm256_sub_epi32(x, _mm256_slli_epi32(m, 2)), k);
    // Division by 64 toward zero: negative products are raised by 63 first.
    const __m256i t = _mm256_srai_epi32(_mm256_add_epi32(p, _mm256_and_si256(_mm256_srai_epi32(p, 31), _mm256_set1_epi32(63))), 6);
    // _mm256_mul_epi32 multiplies just the low signed half of each 64-bit lane, here features 0,
    // 2, 4 and 6. The shift below brings 1, 3, 5 and 7 down; it is a logical shift, but the sign
    // survives because only those low 32 bits are read.
    even = _mm256_add_epi64(even, _mm256_mul_epi32(t, t));
    const __m256i high = _mm256_srli_epi64(t, 32);
    odd = _mm256_add_epi64(odd, _mm256_mul_epi32(high, high));
  }
  alignas(32) int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(even, odd));
  sum += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  return whole;
}
#endif

// Adds t^2, t = (d w) / 64 truncated, to sum; false when the product, the
// square or the sum would leave 64 bits (features or weights far outside
// what the extractor and the builder make).
bool add_weighted_square(int64_t d, int64_t w, int64_t& sum) {
  int64_t product = 0, square = 0;
  if (__builtin_mul_overflow(d, w, &product)) return false;
  // Integer division truncates toward zero, so -65 gives -1, where a bare arithmetic shift would
  // give -2. The eight-lane version must round alike, or the distance would depend on the
  // processor.
  const int64_t t = product / 64;
  return !__builtin_mul_overflow(t, t, &square) && !__builtin_add_overflow(sum, square, &sum);
}

// Throws a std::string, not a std::exception, so a handler for std::exception does not catch it.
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

// Wraps a bare feature vector in the element type, with no weights set, which is how
// explain_costs() hands the query to explain().
OptimizedSingleCharacterProperties::OptimizedSingleCharacterProperties(const std::vector<int32_t>& features)
    : value{63, 0}, average(features), single_value(true) {}

double OptimizedSingleCharacterProperties::weighted_distance(const std::vector<int32_t>& v,
                                                             const int32_t* nb_dims) const {
  // An element keeps its average and weights either as bytes or as full integers. The byte form
  // holds a quarter of the average: with v = 210, byte 50 and weight 32, t = (210 - 200) * 32 / 64
  // = 5, which adds 25 to the sum and 6400 to the distance.
  const bool compact = !average_bytes.empty();
  const size_t length = compact ? average_bytes.size() : average.size();
  const size_t weights = compact ? sqrt_inverse_covariance_matrix_diag_bytes.size()
                                 : sqrt_inverse_covariance_matrix_diag.size();
  // A null nb_dims means all features and a negative one means none. The count is then cut to the
  // shortest of the arrays, so a short query vector is not read past its end; with no features
  // left the distance is 0.
  size_t n = nb_dims != nullptr ? static_cast<size_t>(std::max(*nb_dims, 0)) : length;
  n = std::min({n, length, weights, v.size()});
  int64_t sum = 0;
  size_t first = 0;  // the features summed so far
  bool within = true;
  if (compact) {
    const uint8_t* mu = average_bytes.data();
    const uint8_t* w = sqrt_inverse_covariance_matrix_diag_bytes.data();
#ifdef ASIAN_EIGHT_LANES
    // Leaves first at 0 when a feature is out of the lanes' range; the loop below then sums every
    // feature with overflow checks, and otherwise just the remainder.
    if (cpu_has_avx2()) first = compact_distance_eight_lanes(v.data(), mu, w, n, sum);
#endif
    for (size_t i = first; i < n && within; ++i) within = add_weighted_square(int64_t{v[i]} - 4 * int64_t{mu[i]}, w[i], sum);
  } else {
    for (size_t i = 0; i < n && within; ++i) {
      within = add_weighted_square(int64_t{v[i]} - average[i], sqrt_inverse_covariance_matrix_diag[i], sum);
    }
  }
  // A distance past 64 bits is the largest one: the costliest model.
  if (!within) sum = std::numeric_limits<int64_t>::max();
  // Scaled in double because the sum may already be near the 64-bit limit, where an integer
  // product would overflow.
  return static_cast<double>(sum) * 256.0;
}

// ---------------------------------------------------------------------------
// Loading and the checks behind it

void FeatureTree::finish_reading() {
  // Absent lists become empty ones, so the searches can dereference both pointers without a test.
  if (!all_accurate_elems) all_accurate_elems = std::make_shared<AccurateElements>();
  if (!all_fast_elems) all_fast_elems = std::make_shared<FastElements>();
  const AccurateElements& accurate = *all_accurate_elems;
  const FastElements& fast = *all_fast_elems;
  const bool uses_fast = !only_accurate_dico;
  // Entry i of both lists describes the same model: the searches take a position found by fast
  // cost and use it as an index into the accurate elements.
  if (uses_fast && fast.size() != accurate.size()) {
    refuse(std::to_string(fast.size()) + " fast elements for " + std::to_string(accurate.size()) +
           " accurate elements");
  }
  // weighted_distance() would quietly stop at the shorter array, so a mismatch has to be caught
  // here.
  for (const auto& a : accurate) {
    if (a.average_bytes.size() != a.sqrt_inverse_covariance_matrix_diag_bytes.size() ||
        a.average.size() != a.sqrt_inverse_covariance_matrix_diag.size()) {
      refuse("an accurate element whose average and weights differ in length");
    }
  }
  // The searches restricted to given characters index the element lists with these positions
  // unchecked.
  for (const auto& [key, positions] : value_to_index) {
    for (int32_t p : positions) {
      if (p < 0 || static_cast<size_t>(p) >= accurate.size()) refuse("a character index outside the elements");
    }
  }
  // Emptied before the early return, so reading again does not append to old tables, and a
  // dictionary without fast elements ends up with none.
  fast_positions_.clear();
  fast_coefs_.clear();
  model_flags_.clear();
  if (!uses_fast || fast.empty()) return;
  // One byte a model lets the full pass skip models without touching the elements. A model counts
  // as single-valued if either of its two elements says so.
  for (size_t i = 0; i < fast.size(); ++i) {
    model_flags_.push_back(static_cast<uint8_t>((fast[i].is_single_value || accurate[i].single_value ? kSingleValue : 0) |
                                                (fast[i].value.is_rotated != 0 ? kRotated : 0)));
  }
  if (!computation_cache) refuse("fast elements without a computation cache");
  fast_positions_.reserve(fast.size() * kNbSelectedGroups);
  fast_coefs_.reserve(fast.size());
  for (const auto& f : fast) {
    // A query is coded once, with the tree's own cache, and those codes serve every model;
    // positions from another table would pick wrong terms.
    if (f.computation_cache != computation_cache) refuse("a fast element with a computation cache of its own");
    if (f.compressed.size() < static_cast<size_t>(kNbSelectedGroups)) {
      refuse("a fast element with " + std::to_string(f.compressed.size()) + " cost entries, fewer than 115");
    }
    for (int k = 0; k < kNbSelectedGroups; ++k) {
      const int32_t p = f.compressed[static_cast<size_t>(k)];
      // Later lookups read table[position - code] without a range test, so each position has to be
      // valid before it is stored. Group k of model i lands at i * 115 + k: group 3 of model 2 is
      // entry 233.
      if (!computation_cache->is_valid_model_position(p)) refuse("a fast cost position outside the cache table");
      fast_positions_.push_back(p);
    }
    fast_coefs_.push_back(f.compressed_normal_dist_coef);
  }
  // The order matters: build_byte_codes() reads fast_positions_, which build_lanes() may empty,
  // and build_lanes() does nothing once byte codes exist.
  build_byte_codes();
  build_lanes();
}

void FeatureTree::build_lanes() {
  lane_positions_.clear();
#ifdef ASIAN_EIGHT_LANES
  // The lanes are the fallback for dictionaries whose groups have too many distinct positions for
  // byte codes, and they need a table that 16-bit positions can address.
  if (byte_codes_ || !cpu_has_avx2() || computation_cache->table_size() > 65536) return;
  const size_t models = fast_coefs_.size();
  // Rounded up: with eight lanes, 17 models make 3 blocks, and the last 7 lanes are filling.
  const size_t blocks = (models + kLanes - 1) / kLanes;
  lane_positions_.resize(blocks * kNbSelectedGroups * kLanes);
  for (size_t i = 0; i < blocks * kLanes; ++i) {
    // The lanes past the last model repeat its positions, inside the table.
    const size_t from = std::min(i, models - 1);
    for (size_t k = 0; k < static_cast<size_t>(kNbSelectedGroups); ++k) {
      // Within a block the eight models' positions for one group lie side by side, so a single
      // load fetches them. With eight lanes, group 2 of model 10 is in block 1, lane 2, at (115 +
      // 2) * 8 + 2 = 938.
      lane_positions_[((i / kLanes) * kNbSelectedGroups + k) * kLanes + i % kLanes] =
          static_cast<uint16_t>(fast_positions_[from * kNbSelectedGroups + k]);
    }
  }
  // The lanes hold every position now.
  fast_positions_.clear();
  // Releases the memory as well. Code that runs after this must get a position through
  // fast_position(), not from this vector.
  fast_positions_.shrink_to_fit();
#endif
}

// Numbers the distinct positions of each group in order of first appearance and stores that number
// for each model: positions 40, 7, 40 become codes 0, 1, 0. The codes are built in a local vector
// and moved in at the end, so giving up halfway leaves byte_codes_ false and fast_codes8_ empty.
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
        // Tested just before a new position would be added, so a group with exactly kGroupStride
        // distinct positions still fits.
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
  // The smallest of 32, 64, 128 and so on that holds the largest group: 40 distinct positions give
  // rows of 64. chunk_sum() depends on these widths.
  row_stride_ = 32;
  while (row_stride_ < static_cast<size_t>(largest)) row_stride_ *= 2;
  byte_codes_ = true;
}

// Does the table lookups once a query for each distinct position, so the full pass needs just one
// read by byte code for each group and model. The positions are kGroupStride apart but the terms
// row_stride_ apart; mixing up the two would pair codes with terms of another group.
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
  const auto i = static_cast<size_t>(position);
  // The sum starts from the model's own coefficient, as in the full pass, so both ways of summing
  // reach the same value.
  uint32_t sum = static_cast<uint32_t>(fast_coefs_[i]);
  for (size_t k = 0; k < static_cast<size_t>(kNbSelectedGroups); ++k) {
    sum += static_cast<uint32_t>(table[fast_position(i, k) - codes[k]]);
  }
  return static_cast<int32_t>(sum);
}

// With a recentring of 450, a sum of 500 costs 50, while a sum of 455 would cost 5 and is raised
// to the floor of 10. search() repeats this formula in its take step, and the two must agree.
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
  // An index of -1 means the dictionary has no ratio feature, and every model passes. Any other
  // index must have been through check_query(), as it is used unchecked below.
  if (height_width_ratio_index == -1) return true;
  const double r = x[static_cast<size_t>(height_width_ratio_index)];
  // The model's range is widened on both sides: with a minimum of 50 and a maximum of 100, a ratio
  // of 110 passes, while 130 and 25 do not.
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
  // Returns before the cache is used, because finish_reading() accepts a dictionary with no fast
  // elements and no cache.
  if (fast.empty()) return;
  check_query(x);
  std::vector<int32_t> codes;
  computation_cache->compress_into(x, codes);
  CostHeap<int32_t> intermediate(nb_intermediate_elems);
  // Falls during the pass: each model whose fast cost beats it sets it to that cost, so the early
  // accurate checks go to ever better candidates.
  double threshold = fast_dist_good_match_threshold;
  const bool early_checks = height_width_ratio_index != -1;
  // Dropping a model on a partial sum is right only if later terms cannot lower the sum, which the
  // cache has to vouch for.
  const bool can_abandon = computation_cache->sums_are_monotone();
  const int32_t* table = computation_cache->data.data();
  const bool fastest = full_pass_ == FullPass::kFastest;
  const bool byte_codes = byte_codes_ && fastest;
  std::vector<int32_t> terms;
  if (byte_codes) fill_group_terms(codes, terms);
  // Whether the full pass costs model i at all.
  const auto costed = [&](size_t i) {
    const uint8_t flags = model_flags_[i];
    if ((flags & kSingleValue) != 0) return false;
    if ((flags & kRotated) != 0 && !accept_rotated) return false;
    return !early_checks || passes_ratio(fast[i], x);
  };
  // A model whose partial cost already reaches what could still use it
  // (the heap's bound, and the early-check threshold) is passed over: its
  // whole cost could only be larger. The limit on the integer sum, and
  // whether partial sums may be tested against it.
  const auto sum_limit = [&](bool& may_abandon) {
    double cutoff = intermediate.bound();
    // With early checks on, a model matters if it beats either the heap's bound or the threshold,
    // so the larger of the two is the cutoff.
    if (early_checks) cutoff = std::max(cutoff, threshold);
    // max(10, sum - recentre) >= cutoff, as a test on the integer sum.
    const double limit = cutoff <= kFastFloor ? -2147483648.0 : std::ceil(cutoff + fast_dist_recenter_coef);
    // With a cutoff of 50 and a recentring of 450.5 the limit is 501: a sum of 500 costs 49.5 and
    // stays, 501 costs 50.5 and goes. A cutoff of 10 or less gives the lowest limit, as no cost
    // can go under the floor. A limit past 32 bits, as from an infinite bound, turns dropping off.
    may_abandon = can_abandon && limit < 2147483648.0;
    // Clamped first, because converting a double outside the int32 range is undefined.
    return may_abandon ? static_cast<int32_t>(std::max(limit, -2147483648.0)) : 0;
  };
  // Model i with its whole fast sum; true when a good match ends the search.
  const auto take = [&](size_t i, uint32_t sum) {
    const double fc = std::max(kFastFloor, static_cast<int32_t>(sum) - fast_dist_recenter_coef);
    intermediate.push(fc, static_cast<int32_t>(i));
    // A promising fast cost gets its accurate cost at once instead of waiting for the second step.
    // If that is good enough, the neighbours are explored and the pass ends, with the second step
    // left out.
    if (early_checks && threshold > fc) {
      const OptimizedSingleCharacterProperties& a = accurate[i];
      const double ac = accurate_cost(a, x, nb_dims);
      heap.push(ac, &a);
      out.cost_pairs.emplace_back(fc, ac);
      threshold = fc;
      if (accurate_dist_good_match_threshold > ac) {
        out.good_match = true;
        out.good_match_value = a.value;
        explore_similar(&a, x, heap, out);
        return true;
      }
    }
    return false;
  };
#ifdef ASIAN_EIGHT_LANES
  // Lanes exist only when byte codes could not be built, so this branch does not take work from
  // the byte-code path below.
  if (fastest && !lane_positions_.empty()) {
    // Eight models a step. The limit of the step's start holds for each of
    // them (it only falls as the pass goes on), and the models are then
    // taken one by one, in order, as below.
    for (size_t base = 0; base < fast.size(); base += kLanes) {
      // The last step may hold fewer models. The filling lanes beyond n are never marked active,
      // so they are summed but not taken.
      const size_t n = std::min(kLanes, fast.size() - base);
      uint32_t active = 0;
      uint32_t sums[kLanes] = {};
      for (size_t j = 0; j < n; ++j) {
        if (costed(base + j)) active |= 1u << j;
        sums[j] = static_cast<uint32_t>(fast_coefs_[base + j]);
      }
      if (active == 0) continue;
      bool may_abandon = false;
      const int32_t limit = sum_limit(may_abandon);
      active = eight_lane_sums(lane_positions_.data() + base * kNbSelectedGroups, table, codes.data(), may_abandon,
                               limit, active, sums);
      for (size_t j = 0; j < n; ++j) {
        if (((active >> j) & 1u) != 0 && take(base + j, sums[j])) return;
      }
    }
  } else
#endif
  {
    for (size_t i = 0; i < fast.size(); ++i) {
      if (!costed(i)) continue;
      bool may_abandon = false;
      const int32_t sum_limit_i = sum_limit(may_abandon);
      uint32_t sum = static_cast<uint32_t>(fast_coefs_[i]);
      bool abandoned = false;
      for (int chunk = 0; chunk < kNbSelectedGroups; chunk += kChunk) {
        if (byte_codes) {
          sum += chunk_sum(row_stride_, terms.data() + chunk * row_stride_,
                           fast_codes8_.data() + i * kNbSelectedGroups + chunk);
        } else {
          for (int k = chunk; k < chunk + kChunk; ++k) {
            sum += static_cast<uint32_t>(table[fast_position(i, static_cast<size_t>(k)) - codes[k]]);
          }
        }
        // Same rule as in eight_lane_sums(): partial sums are tested, the whole sum is left to
        // take().
        if (may_abandon && chunk + kChunk < kNbSelectedGroups && static_cast<int32_t>(sum) >= sum_limit_i) {
          abandoned = true;
          break;
        }
      }
      if (abandoned) continue;
      if (take(i, sum)) return;
    }
  }
  // Second step: the candidates kept by fast cost are given accurate costs. The result heap's
  // bound can fall as it fills, so a later candidate whose fast cost already reaches it is passed
  // over without the dearer computation.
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
  // A greedy walk over the neighbour lists: as soon as a neighbour costs less than the best so
  // far, the walk moves to that neighbour's list and starts at its head. The walk ends when a list
  // runs out or the distance test below stops it.
  out.nb_examined = 0;
  out.nb_examined_at_last_improvement = 0;
  out.last_improvement_ratio = 0.0;
  const auto& data = similar_characters_differentiation.data;
  // Static because list_of returns a reference, and the walk keeps its address between rounds.
  static const SimilarObjects::NeighbourList kNone;
  // A model stored without neighbours simply has none.
  auto list_of = [&](const OptimizedSingleCharacterProperties* model) -> const SimilarObjects::NeighbourList& {
    auto it = data.find(model);
    return it == data.end() ? kNone : it->second;
  };
  // Each move needs an element not costed before in this walk, so neighbours that point back at
  // each other cannot make it go round for ever.
  std::unordered_set<const OptimizedSingleCharacterProperties*> visited;
  const SimilarObjects::NeighbourList* list = &list_of(start);
  // The bar to beat at first is this fixed limit, not the start's own cost.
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
    // Ends the whole walk, not just this entry, so the order of a neighbour list matters. With
    // best = 200 and a ratio of 1.5, a neighbour at distance 320 stops it once the current list
    // has had at least heap.capacity() steps.
    if (d > best * optimality_ratio && steps >= heap.capacity()) return;
    const double c = accurate_cost(*e, x, nullptr);
    heap.push(c, e);
    visited.insert(e);
    if (best > c) {
      // Recorded before best and the counter change: the entry holds the cost that was beaten, and
      // the count leaves out the neighbour that beat it.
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
  // The heap receives pointers into the element list, so the results are usable only while that
  // list lives.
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
    // A character the dictionary does not know is passed over without an error.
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
  // Must come before the cache is used, since a dictionary with an empty fast list may have none.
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
      // Each model gets its whole sum: the ratio and rotation tests and the early dropping of
      // search() do not apply to a given list of characters.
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
  // Every candidate kept gets an accurate cost over all features; unlike search(), nothing is
  // skipped on the heap's bound.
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
  // Leaving here for a character without models also guarantees that best is set when it is
  // dereferenced below.
  if (positions.empty()) return std::string();
  const AccurateElements& accurate = *all_accurate_elems;
  const OptimizedSingleCharacterProperties* best = nullptr;
  double best_cost = 0.0;
  for (int32_t p : positions) {
    const auto& a = accurate[static_cast<size_t>(p)];
    const double c = accurate_cost(a, x, nb_dims);
    // On equal costs the model listed first stays.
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
  // Taken from the index keys, so a character whose models are all single-valued is in the set
  // although the searches pass those models over.
  for (const auto& entry : value_to_index) set.add(entry.first);
  return set;
}

}  // namespace ocr
