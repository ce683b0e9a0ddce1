// Quantizing, packing and costing of the clustered dictionary's codes, and
// the explanation of a cluster's costs.
#include "recognizers/clustering/cluster_comparator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "features/feature_extractor.h"
#include "features/text_table.h"

namespace ocr {

namespace {

// trunc toward zero into 32 bits, saturated at the ends (NaN gives 0).
int32_t trunc_i32(double value) {
  // NaN has to be caught first: both comparisons below are false for it, and the final cast would
  // then be undefined, as it is for a double outside the 32-bit range.
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// A word difference as the signed index into a table, or -1 when outside.
int64_t table_index(uint32_t reference, uint32_t input, size_t table_size) {
  // The subtraction wraps and is then read as signed. Reference 5 and input 7 give 0xFFFFFFFE,
  // read as -2 and reported as -1; 7 and 5 give index 2.
  const auto d = static_cast<int32_t>(reference - input);
  if (d < 0 || static_cast<size_t>(d) >= table_size) return -1;
  return d;
}

std::string int_text(uint32_t value) { return std::to_string(static_cast<int32_t>(value)); }

}  // namespace

uint32_t hash_bits(const BitsKey& key) {
  uint32_t h = 0;
  // The unsigned cast keeps the shift within 0 to 31 for negative elements too (-1 shifts by 31).
  // The order of the elements counts: {1, 0} gives 1 << 1 = 2, then 5 << 0 = 5, while {0, 1} gives
  // 1, then 3 << 1 = 6.
  for (int32_t e : key.bits) h = (2u * h + 1u) << (static_cast<uint32_t>(e) % 32u);
  return h;
}

bool equal_bits(const BitsKey& a, const BitsKey& b) { return a.bits == b.bits; }

ClusterComparator::ClusterComparator() : map_cache(8) { map_cache.max_load_factor(1.0f); }

bool ClusterComparator::packing_is_valid() const {
  // b + 1 <= bucket_size guarantees that at least one field fits into a word; b <= 30 keeps a
  // whole field within 31 bits, so the shifts in encode stay defined.
  return max_nb_bits_per_dim >= 0 && max_nb_bits_per_dim <= 30 && max_nb_bits_per_dim + 1 <= bucket_size &&
         bucket_size <= 32;
}

void ClusterComparator::discretize(const std::vector<uint32_t>& values,
                                   std::vector<std::pair<int32_t, int32_t>>& corrections,
                                   std::vector<uint32_t>& codes) const {
  // A shorter vector is accepted and uses just the leading minima.
  if (values.size() > min_values.size()) {
    throw "ClusterComparator: a vector of " + std::to_string(values.size()) + " values for " +
        std::to_string(min_values.size()) + " dimension minima";
  }
  codes.reserve(codes.size() + values.size());
  corrections.reserve(corrections.size() + values.size());
  // The number of codes, 8 for b = 3. The clamp keeps the shift defined even if packing_is_valid
  // was not consulted.
  const int64_t range = int64_t{1} << std::clamp(max_nb_bits_per_dim, 0, 30);
  for (size_t i = 0; i < values.size(); ++i) {
    // Values are signed numbers carried in unsigned words, so the difference is taken modulo 2^32
    // and read back as signed: -2 with a minimum of -5 gives 3.
    const auto difference = static_cast<int32_t>(values[i] - static_cast<uint32_t>(min_values[i]));
    const double t = static_cast<double>(difference) * discretization_factor;
    int64_t code = trunc_i32(t);
    const auto dimension = static_cast<int32_t>(i);
    if (t < 0) {
      // With a positive inverse factor, the extra -1 makes each correction below the range
      // negative, which is how correction_terms tells the two sides apart. Example: factor 0.5,
      // inverse 2, difference -3 gives t = -1.5 and a correction of -4.
      corrections.emplace_back(dimension, trunc_i32(t * inv_discretization_actor - 1.0));
      code = 0;
    }
    if (code >= range) {
      // The excess is taken from t, not from the saturated code. With 8 codes and inverse 2, t =
      // 9.5 gives a correction of 3 and code 7; t = 8 exactly still records a correction, of 0. A
      // value already set to code 0 above cannot get here, as range is at least 1.
      corrections.emplace_back(dimension, trunc_i32((t - static_cast<double>(range)) * inv_discretization_actor));
      code = range - 1;
    }
    codes.push_back(static_cast<uint32_t>(code));
  }
}

void ClusterComparator::encode(const std::vector<uint32_t>& values, DiscretizedFeatures& code) const {
  // The data is replaced, but words and corrections are appended, so a reused code object would
  // keep its old words in front of the new ones.
  code.data = values;
  std::vector<uint32_t> codes;
  discretize(values, code.corrections, codes);
  const int32_t b = std::clamp(max_nb_bits_per_dim, 0, 30);
  const auto width = static_cast<uint32_t>(b + 1);
  uint32_t word = 0;
  uint32_t used = 0;
  code.cache.reserve(code.cache.size() + codes.size() + 1);
  for (uint32_t value : codes) {
    // Closes the word before a field would overflow it. With b = 3 and bucket_size 8, codes 5, 2,
    // 7 pack as 0x52 and 0x07: the third field would need bits 9 to 12.
    if (static_cast<int64_t>(used) + width > bucket_size) {
      code.cache.push_back(word);
      word = 0;
      used = 0;
    }
    // With b = 0 the only possible code is 0, so nothing is packed and the single word pushed at
    // the end stays 0.
    if (b > 0) {
      word = (width >= 32 ? 0u : word << width) + value;
      used += width;
    }
  }
  // The last word is not padded: its fields sit in the low bits. The costs subtract word from
  // word, so a stored reference must be packed with the same layout.
  code.cache.push_back(word);
}

void ClusterComparator::encode(const std::vector<int32_t>& values, DiscretizedFeatures& code) const {
  // The conversion is modulo 2^32 and so keeps negative values; discretize recovers the sign.
  encode(std::vector<uint32_t>(values.begin(), values.end()), code);
}

std::optional<int32_t> ClusterComparator::discretized_cost(const ClusterAverage& reference,
                                                           const DiscretizedFeatures& input) const {
  // Both lengths are checked up front because the loop indexes all ten words without a further
  // test.
  if (reference.cache.size() < kEstimateWords || input.cache.size() < kEstimateWords) return std::nullopt;
  uint32_t sum = 0;
  for (size_t j = 0; j < kEstimateWords; ++j) {
    const int64_t d = table_index(reference.cache[j], input.cache[j], cache_average.size());
    if (d < 0) return std::nullopt;
    sum += static_cast<uint32_t>(cache_average[static_cast<size_t>(d)]);
  }
  return static_cast<int32_t>(sum);
}

std::optional<int32_t> ClusterComparator::correction_terms(const ClusterAverage& reference,
                                                           const DiscretizedFeatures& input, bool upper) const {
  uint32_t sum = 0;
  for (const auto& [k, c] : input.corrections) {
    // One correction for a dimension that the reference or the minima lack makes the whole bound
    // unavailable, not just its own term.
    if (k < 0 || static_cast<size_t>(k) >= reference.data.size() || static_cast<size_t>(k) >= min_values.size()) {
      return std::nullopt;
    }
    const int32_t b = std::clamp(bits_of_dimension(static_cast<size_t>(k)), 0, 30);
    const double edge = c < 0 ? 0.0 : static_cast<double>(int64_t{1} << b);
    // e is the signed offset from the reference value to the edge of the coded range. An input u
    // beyond that edge is e + u away, and (e + u)^2 = e^2 + (u + 2e)u. The table costs stand for
    // the part up to the edge, so just (u + 2e)u is added here. With edge 16, minimum 0, reference
    // 10 and u = 3: e = 6, and 36 + 45 = 81 = 9^2.
    const uint32_t e = static_cast<uint32_t>(trunc_i32(edge * inv_discretization_actor)) - reference.data[k] +
                       static_cast<uint32_t>(min_values[k]);
    uint32_t u;
    if (upper) {
      u = static_cast<uint32_t>(c) + (c < 0 ? 0u : 1u);
    } else {
      u = static_cast<uint32_t>(c) - (c < 0 ? 1u : 0u);
    }
    sum += (upper ? 1u : 0u) + (u + 2u * e) * u;
  }
  return static_cast<int32_t>(sum);
}

std::optional<int32_t> ClusterComparator::min_discretized_cost(const ClusterAverage& reference,
                                                               const DiscretizedFeatures& input) const {
  std::optional<int32_t> corrections = correction_terms(reference, input, false);
  // A reference with more words than the query is accepted and its extra words are ignored; a
  // shorter one has no bound.
  if (!corrections || reference.cache.size() < input.cache.size()) return std::nullopt;
  auto sum = static_cast<uint32_t>(*corrections);
  for (size_t j = 0; j < input.cache.size(); ++j) {
    const int64_t d = table_index(reference.cache[j], input.cache[j], cache_min.size());
    if (d < 0) return std::nullopt;
    sum += static_cast<uint32_t>(cache_min[static_cast<size_t>(d)]);
  }
  return static_cast<int32_t>(sum);
}

std::optional<int32_t> ClusterComparator::max_discretized_cost(const ClusterAverage& reference,
                                                               const DiscretizedFeatures& input) const {
  std::optional<int32_t> corrections = correction_terms(reference, input, true);
  if (!corrections || reference.cache.size() < input.cache.size()) return std::nullopt;
  auto sum = static_cast<uint32_t>(*corrections);
  for (size_t j = 0; j < input.cache.size(); ++j) {
    const int64_t d = table_index(reference.cache[j], input.cache[j], cache_max.size());
    // A single word difference outside the table voids the bound; skipping the word would leave
    // its cost out of the sum.
    if (d < 0) return std::nullopt;
    sum += static_cast<uint32_t>(cache_max[static_cast<size_t>(d)]);
  }
  return static_cast<int32_t>(sum);
}

int32_t ClusterComparator::squared_distance(const std::vector<uint32_t>& reference,
                                            const std::vector<uint32_t>& input) const {
  const size_t n = std::min(reference.size(), input.size());
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t d = reference[i] - input[i];
    // The sign of a wrapped difference does not matter: -3 held as 2^32 - 3 still squares to 9
    // modulo 2^32.
    sum += d * d;
  }
  return static_cast<int32_t>(sum);
}

int32_t ClusterComparator::squared_distance(const ClusterAverage& reference, const DiscretizedFeatures& input) const {
  return squared_distance(reference.data, input.data);
}

double euclidean_distance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  const size_t n = std::min(a.size(), b.size());
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t d = a[i] - b[i];
    // Unlike squared_distance, the sum over the dimensions is kept in a double and does not wrap.
    sum += static_cast<double>(static_cast<int32_t>(d * d));
  }
  return std::sqrt(sum);
}

std::string ClusterComparator::explain(const ClusterAverage& reference, const DiscretizedFeatures& input) const {
  std::vector<std::pair<int32_t, int32_t>> dropped, reference_corrections;
  std::vector<uint32_t> input_codes, reference_codes;
  // The query's codes are computed again from its values because the packed words are not unpacked
  // here. The corrections found on the way are discarded; those stored in input are printed
  // further down. Either call throws if its vector is longer than min_values.
  discretize(input.data, dropped, input_codes);
  discretize(reference.data, reference_corrections, reference_codes);
  // The cost functions take corrections from the query alone, so a reference outside the coded
  // range cannot be explained.
  if (!reference_corrections.empty()) return "problem: corrections needed in ref vector";

  const size_t n = std::min(reference.data.size(), input.data.size());
  TextTable table(11, static_cast<int32_t>(n));
  const char* titles[] = {"index",
                          "expected",
                          "actual",
                          "actual discretized",
                          "ref discretized",
                          "distance",
                          "contribution (distance^2)",
                          "min discretized distance",
                          "min contribution",
                          "max discretized distance",
                          "max contribution"};
  for (int32_t c = 0; c < 11; ++c) table.set_header(c, titles[c]);
  const auto text = [](double v) { return common::feature_value_text(v); };
  double total = 0.0, total_min = 0.0, total_max = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const auto row = static_cast<int32_t>(i);
    const double dist = static_cast<int32_t>(reference.data[i] - input.data[i]);
    const double delta = std::abs(static_cast<double>(input_codes[i]) - static_cast<double>(reference_codes[i]));
    // Codes are truncated, so values whose codes differ by delta lie between delta - 1 and delta +
    // 1 steps apart. With inverse 2 and codes 5 and 2, the distance is between 4 and 8. Equal or
    // neighbouring codes give a lower limit of 0.
    const double low = inv_discretization_actor * std::max(delta - 1.0, 0.0);
    const double high = inv_discretization_actor * (delta + 1.0);
    table.set_cell(0, row, std::to_string(i));
    table.set_cell(1, row, int_text(reference.data[i]));
    table.set_cell(2, row, int_text(input.data[i]));
    // This is the offset from the dimension's minimum, not an absolute value like columns 1 and 2.
    table.set_cell(3, row, text(input_codes[i] * inv_discretization_actor));
    table.set_cell(4, row, text(reference_codes[i] * inv_discretization_actor));
    table.set_cell(5, row, text(dist));
    table.set_cell(6, row, text(dist * dist));
    table.set_cell(7, row, text(low));
    table.set_cell(8, row, text(low * low));
    table.set_cell(9, row, text(high));
    table.set_cell(10, row, text(high * high));
    total += dist * dist;
    total_min += low * low;
    total_max += high * high;
  }
  std::ostringstream out;
  out << table.render() << '\n';
  for (const auto& [k, c] : input.corrections) {
    out << "correction: index = " << k << " , value = " << c << "correction = ";
    // For a dimension outside the reference, the line ends without a number.
    if (k >= 0 && static_cast<size_t>(k) < reference.data.size()) {
      const int32_t b = std::clamp(bits_of_dimension(static_cast<size_t>(k)), 0, 30);
      const uint32_t edge = static_cast<uint32_t>(trunc_i32(static_cast<double>(int64_t{1} << b) * inv_discretization_actor));
      const uint32_t x = (static_cast<uint32_t>(c) + 2u * (edge - reference.data[k])) * static_cast<uint32_t>(c);
      out << static_cast<int32_t>(x);
    }
    out << '\n';
  }
  const auto root = [&](std::optional<int32_t> cost) {
    // A missing cost becomes NaN, as does a sum that wrapped to a negative number. The root puts
    // the costs on the same scale as the euclidean distance, whereas the three totals printed
    // first are sums of squares and leave the corrections out.
    return text(cost ? std::sqrt(static_cast<double>(*cost)) : std::numeric_limits<double>::quiet_NaN());
  };
  out << '\n'
      << "total = " << text(total) << '\n'
      << "totalMin = " << text(total_min) << '\n'
      << "totalMax = " << text(total_max) << '\n'
      << "distance = " << text(euclidean_distance(reference.data, input.data)) << '\n'
      << "min discretized distance = " << root(min_discretized_cost(reference, input)) << '\n'
      << "discretized distance = " << root(discretized_cost(reference, input)) << '\n'
      << "max discretized distance = " << root(max_discretized_cost(reference, input));
  return out.str();
}

}  // namespace ocr
