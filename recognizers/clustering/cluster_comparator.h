// ocr::ClusterComparator: the discretized codes of the clustered feature
// dictionary and the costs between a cluster's stored code and a query's.
//
// A projected vector is quantized per dimension relative to the
// dimension's minimum: t = (value - min) x discretization_factor, code =
// trunc(t) clamped to [0, 2^b - 1] with b = max_nb_bits_per_dim; a value
// outside the coded range leaves a correction (dimension, excess), negative
// below the range and at least 0 above it. The codes are packed, first
// dimension in the highest used bits, into 32-bit words of at most
// bucket_size bits, each field b + 1 bits wide with a spare top bit 0; a
// field that does not fit closes the word. The last word is always kept.
//
// Costs are wrapping 32-bit integer sums. The estimate adds
// cache_average[R.cache[j] - I.cache[j]] over the first ten words; the
// bounds add cache_min / cache_max over every word of the query plus a term
// per correction; squared_distance is the exact squared distance of the
// unquantized values over the length both vectors hold. A table index is
// a word difference read as a signed 32-bit number: an index outside its
// table, or a code of fewer than ten words given to the estimate, has no
// cost (std::nullopt), so nothing is ever read out of range.
//
// The comparator is filled by the dictionary's reader and only read after.
#ifndef RECOGNIZERS_CLUSTERING_CLUSTER_COMPARATOR_H_
#define RECOGNIZERS_CLUSTERING_CLUSTER_COMPARATOR_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ocr {

// The number of words the estimate compares.
inline constexpr size_t kEstimateWords = 10;

// A key of the comparator's map_cache: a whole code.
struct BitsKey {
  std::vector<int32_t> bits;
};

// h = 0; for each element e, h = (2h + 1) << (e mod 32), in 32 bits.
uint32_t hash_bits(const BitsKey& key);
// Same length and the same elements.
bool equal_bits(const BitsKey& a, const BitsKey& b);

struct BitsKeyHash {
  size_t operator()(const BitsKey& key) const { return hash_bits(key); }
};
struct BitsKeyEqual {
  bool operator()(const BitsKey& a, const BitsKey& b) const { return equal_bits(a, b); }
};

using BitsMap = std::unordered_map<BitsKey, int32_t, BitsKeyHash, BitsKeyEqual>;

// A cluster's stored code: the packed words and the reference values.
struct ClusterAverage {
  std::vector<uint32_t> cache;
  std::vector<uint32_t> data;

  friend bool operator==(const ClusterAverage&, const ClusterAverage&) = default;
};

// The code of one query vector, made afresh for every comparison.
struct DiscretizedFeatures {
  std::vector<uint32_t> cache;
  std::vector<uint32_t> data;
  std::vector<std::pair<int32_t, int32_t>> corrections;  // (dimension, excess)
};

class ClusterComparator {
 public:
  ClusterComparator();

  // max_nb_bits_per_dim, whatever the dimension.
  int32_t bits_of_dimension(size_t dimension) const { return max_nb_bits_per_dim; }

  // Appends one code per value to codes and the corrections of the values
  // outside the coded range. Throws a std::string when values is longer than
  // min_values.
  void discretize(const std::vector<uint32_t>& values, std::vector<std::pair<int32_t, int32_t>>& corrections,
                  std::vector<uint32_t>& codes) const;
  // code.data becomes a copy of values, then the codes are packed into
  // code.cache and the corrections appended to code.corrections.
  void encode(const std::vector<uint32_t>& values, DiscretizedFeatures& code) const;
  void encode(const std::vector<int32_t>& values, DiscretizedFeatures& code) const;

  std::optional<int32_t> discretized_cost(const ClusterAverage& reference, const DiscretizedFeatures& input) const;
  std::optional<int32_t> min_discretized_cost(const ClusterAverage& reference,
                                              const DiscretizedFeatures& input) const;
  std::optional<int32_t> max_discretized_cost(const ClusterAverage& reference,
                                              const DiscretizedFeatures& input) const;
  int32_t squared_distance(const ClusterAverage& reference, const DiscretizedFeatures& input) const;
  int32_t squared_distance(const std::vector<uint32_t>& reference, const std::vector<uint32_t>& input) const;

  // The dimension-by-dimension explanation of the costs of reference
  // against input (debug output).
  std::string explain(const ClusterAverage& reference, const DiscretizedFeatures& input) const;

  // Whether the packing settings can be used (0 <= b <= 30 and
  // b + 1 <= bucket_size <= 32); the reader refuses a dictionary otherwise.
  bool packing_is_valid() const;

  double discretization_factor = 0.0;
  double inv_discretization_actor = 0.0;
  std::vector<int32_t> max_values;
  std::vector<int32_t> min_values;
  BitsMap map_cache;
  std::vector<int32_t> cache_min;
  std::vector<int32_t> cache_max;
  std::vector<int32_t> cache_average;
  int32_t max_nb_bits_per_dim = 0;
  int32_t bucket_size = 0;

 private:
  std::optional<int32_t> correction_terms(const ClusterAverage& reference, const DiscretizedFeatures& input,
                                          bool upper) const;
};

// The square root of the sum over the first vector's length of the squared
// differences (each squared in 32-bit arithmetic, summed as doubles); the
// second vector must be at least as long (the common length is used).
double euclidean_distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

}  // namespace ocr

#endif  // RECOGNIZERS_CLUSTERING_CLUSTER_COMPARATOR_H_
