// The computation cache: code packing, the quantisation tree walks and the
// rebuilding of the fast-cost table.
#include "recognizers/dictionary/computation_cache.h"

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <limits>

namespace ocr {

namespace {

// Cuts feature values into levels, packs the levels into group codes and fills the table of cost
// terms that the codes index. build_cache chooses the one- or two-dimension layout from
// nb_dim_per_group; both builders run check_settings before they decode a weight or append an
// entry, and both end in finish_build, which derives the limits used by position checks and
// partial sums. Compression reads only the settings, not the table, but its padding and shifts
// have to agree with packed_group_count, largest_group_code and the order in which the builders
// append entries.
constexpr std::array<int32_t, kNbSelectedGroups> make_selection() {
  std::array<int32_t, kNbSelectedGroups> s{};
  for (int i = 0; i < 70; ++i) s[static_cast<size_t>(i)] = i;
  // Slot 70 takes group 71 and slot 114 takes 71 + 2 * 44 = 159, so group 70 is skipped.
  for (int i = 70; i < kNbSelectedGroups; ++i) s[static_cast<size_t>(i)] = 71 + 2 * (i - 70);
  return s;
}

// The selection slot of a packed group, or -1.
int32_t selection_slot(int64_t group) {
  if (group < 70) return static_cast<int32_t>(group);
  // Inverse of make_selection: group 71 gives slot 70 and group 159 gives 70 + 88 / 2 = 114. Group
  // 70 and the even groups after it have no slot.
  if (group <= 159 && group % 2 == 1) return static_cast<int32_t>(70 + (group - 71) / 2);
  return -1;
}

// Truncation toward zero that saturates instead of overflowing (a not-a-
// number becomes the largest value: the costliest term).
int32_t truncate_to_int32(double value) {
  // The negated comparison is deliberate in form: a not-a-number fails every comparison, so it
  // lands here and never reaches the cast, which would be undefined for it.
  if (!(value < 2147483648.0)) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483649.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

const char kExponentError[] =
    "This function can manage exponents untill 62 included only. A negative exponent is forbidden.";

}  // namespace

const std::array<int32_t, kNbSelectedGroups> kGroupSelection = make_selection();

int32_t cache_power_of_two(int32_t exponent) {
  if (exponent < 0 || exponent > 62) throw kExponentError;
  // The narrowing wraps: exponent 30 gives 2^30, 31 gives the most negative int32_t and 32 to 62
  // give 0. Callers therefore have to test the result for being below 1.
  return static_cast<int32_t>(static_cast<uint32_t>(uint64_t{1} << exponent));
}

// ---------------------------------------------------------------------------
// QuantizationTree

uint32_t QuantizationTree::encode(double value) const {
  uint32_t code = 0;
  int32_t node = boundaries.empty() ? -1 : 0;
  for (uint32_t level = 0; level < bit_depth && node >= 0; ++level) {
    const Node& n = boundaries[static_cast<size_t>(node)];
    code = (code << 1) & 0xFFu;
    // A value equal to the cut point goes up. With depth 2, a root cut of 10 and an upper child
    // cut of 20, the value 12 goes up then down and gets code binary 10, which is 2.
    if (n.cut_point > value) {
      node = n.lower;
    } else {
      code |= 1u;
      node = n.upper;
    }
  }
  return code;
}

double QuantizationTree::decode(uint8_t code) const {
  if (boundaries.empty()) return 0.0;
  int32_t node = 0;
  // Bits are consumed from the highest down, the order in which encode appended them. The node
  // reached after bit_depth steps is one level below the last one encode compares, and its
  // cut_point serves as the representative value.
  for (int32_t level = static_cast<int32_t>(bit_depth) - 1; level >= 0; --level) {
    const Node& n = boundaries[static_cast<size_t>(node)];
    const int32_t next = ((code >> level) & 1u) != 0 ? n.upper : n.lower;
    if (next < 0) break;  // refused by check_walkable; kept safe regardless
    node = next;
  }
  return boundaries[static_cast<size_t>(node)].cut_point;
}

void QuantizationTree::check_walkable() const {
  if (bit_depth > 8) throw "quantization tree deeper than 8 levels";
  if (boundaries.empty()) throw "quantization tree without a root node";
  const int32_t size = static_cast<int32_t>(boundaries.size());
  for (const Node& n : boundaries) {
    if (n.upper >= size || n.lower >= size) throw "quantization tree link outside its nodes";
  }
  // Breadth first over the levels walked; at most 2^8 nodes a level.
  std::vector<int32_t> level{0}, next;
  // The walk is bounded by depth, not by visited nodes, so links that form a cycle still end.
  // Nodes on the level after the last step need no children, because decode only reads their
  // cut_point.
  for (uint32_t depth = 0; depth < bit_depth; ++depth) {
    next.clear();
    for (int32_t index : level) {
      const Node& n = boundaries[static_cast<size_t>(index)];
      if (n.upper < 0 || n.lower < 0) throw "quantization tree node without both children";
      next.push_back(n.upper);
      next.push_back(n.lower);
    }
    level.swap(next);
  }
}

// ---------------------------------------------------------------------------
// DoubleVectorCompressor

int32_t DoubleVectorCompressor::nb_levels() const { return cache_power_of_two(nb_bits_per_dim); }

int32_t DoubleVectorCompressor::level_of(int32_t value) const {
  if (min_average == max_average) return 0;
  const int32_t levels = nb_levels();
  double t = (static_cast<double>(value) - min_average) / (max_average - min_average);
  if (!(t > 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  int32_t q = static_cast<int32_t>(t * levels);
  // The top of the range needs the clamp: with 4 levels over 0..100, the value 50 gives level 2,
  // while 100 gives 4 and is brought back to 3.
  if (q >= levels) q = levels - 1;
  return q;
}

int64_t DoubleVectorCompressor::packed_group_count() const {
  const int64_t n = static_cast<int64_t>(end_dim) - first_dim;
  if (n <= 0) return 0;
  const int64_t g = nb_dim_per_group;
  if (g == 1) return n;
  if (g < 1) return 1;  // never completes a group: one partial group at the end
  // z works out as 1 - (n + 1) % g, so one padding value is added only when it completes the last
  // group. For g = 3, n = 5 is padded to 6 and gives 2 groups; n = 4 stays 4 and gives one full
  // and one partial group.
  const int64_t z = (n + 1) - ((n + 1) % g) - n;
  const int64_t total = n + (z > 0 ? z : 0);
  return total / g + (total % g != 0 ? 1 : 0);
}

int64_t DoubleVectorCompressor::largest_group_code() const {
  const int64_t top = int64_t{nb_levels()} - 1;
  if (nb_dim_per_group <= 1) return top;
  int64_t code = 0;
  // Each level takes one bit more than it needs, as in compress_into. With 2 bits a value and 2
  // values a group this gives (3 << 3) | 3 = 27.
  for (int32_t j = 0; j < nb_dim_per_group; ++j) code = (code << (nb_bits_per_dim + 1)) | top;
  return code;
}

std::vector<int32_t> DoubleVectorCompressor::compress(const std::vector<int32_t>& x) const {
  std::vector<int32_t> out;
  compress_into(x, out);
  return out;
}

void DoubleVectorCompressor::compress_into(const std::vector<int32_t>& x, std::vector<int32_t>& out) const {
  if (first_dim < 0 || end_dim < first_dim || static_cast<size_t>(end_dim) > x.size()) {
    throw std::string("feature vector of ") + std::to_string(x.size()) +
        " values is shorter than the dictionary's range " + std::to_string(first_dim) + ".." +
        std::to_string(end_dim);
  }
  // Selected groups that the vector does not reach keep code 0.
  out.assign(kNbSelectedGroups, 0);
  const int32_t g = nb_dim_per_group;
  const uint32_t shift = static_cast<uint32_t>(nb_bits_per_dim + 1);
  const int64_t n = static_cast<int64_t>(end_dim) - first_dim;
  int64_t total = n;
  if (g > 1) {
    const int64_t z = (n + 1) - ((n + 1) % g) - n;
    if (z > 0) total += z;
  }
  uint32_t acc = 0;
  int32_t count = 0;
  int64_t group = 0;
  for (int64_t i = 0; i < total && group < kMinPackedGroups; ++i) {
    const uint32_t q = i < n ? static_cast<uint32_t>(level_of(x[static_cast<size_t>(first_dim + i)])) : 0u;
    // With 2 bits a value the shift is 3, so levels 3 and 1 pack to (3 << 3) | 1 = 25. Padding
    // past the real values enters as level 0.
    acc = g == 1 ? q : ((acc << shift) | q);
    if (++count == g) {
      const int32_t slot = selection_slot(group++);
      if (slot >= 0) out[static_cast<size_t>(slot)] = static_cast<int32_t>(acc);
      acc = 0;
      count = 0;
    }
  }
  // A last group that never filled is stored as accumulated, its levels in the low bits and
  // without padding.
  if (count > 0 && group < kMinPackedGroups) {
    const int32_t slot = selection_slot(group);
    if (slot >= 0) out[static_cast<size_t>(slot)] = static_cast<int32_t>(acc);
  }
}

// ---------------------------------------------------------------------------
// ComputationChache

int32_t ComputationChache::get_index_of(const int32_t* pointer) const {
  return static_cast<int32_t>(pointer - data.data());
}

const int32_t* ComputationChache::get_pointer_at(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= data.size()) return nullptr;
  return data.data() + index;
}

double ComputationChache::level_centre(int32_t k) const {
  const double step = diff_averages_div_max_index_cached;
  return k * step + min_average + 0.5 * step;
}

void ComputationChache::check_settings(int64_t entries) const {
  const int32_t levels = cache_power_of_two(nb_bits_per_dim);
  const int32_t weights = cache_power_of_two(sqrt_inv_cov_bit_depth_);
  if (levels < 1 || weights < 1 || entries > kMaxTableEntries) {
    throw std::string("computation cache settings give an absurd table (") + std::to_string(nb_bits_per_dim) +
        " bits a value, " + std::to_string(sqrt_inv_cov_bit_depth_) + " bits a weight)";
  }
  if (first_dim < 0 || end_dim < first_dim) throw std::string("computation cache with a negative range");
  if (packed_group_count() < kMinPackedGroups) {
    throw std::string("computation cache packs ") + std::to_string(packed_group_count()) +
        " groups, fewer than the 160 the fast cost reads";
  }
  // For pairs this allows at most 14 bits a value: 2 * 15 = 30 fits, 2 * 16 = 32 does not. The
  // product is taken in 64 bits so that a huge group size cannot wrap past the test.
  if (nb_dim_per_group > 1 && int64_t{nb_dim_per_group} * (nb_bits_per_dim + 1) > 31) {
    throw std::string("computation cache group codes do not fit in 31 bits");
  }
  sqrt_inv_cov_discretiser.check_walkable();
}

void ComputationChache::build_cache() {
  if (nb_dim_per_group == 2) {
    build_pair_cache();
    return;
  }
  const int32_t weights = cache_power_of_two(sqrt_inv_cov_bit_depth_);
  const int32_t levels = cache_power_of_two(nb_bits_per_dim);
  check_settings(int64_t{weights} * 2 * levels);
  const double centre = level_centre(levels);
  for (int32_t s = 0; s < weights; ++s) {
    const double w = sqrt_inv_cov_discretiser.decode(static_cast<uint8_t>(s));
    for (int32_t k = 0; k < 2 * levels; ++k) {
      // The level centre is cut to a whole number while the reference centre is not, so equal
      // levels can cost more than 0. With minimum 0, step 5, 4 levels and weight 20, the centre is
      // 22.5 and t is 22, giving 0.01 * 100 = 1. The pair layout truncates only the final cost.
      const double t = static_cast<double>(truncate_to_int32(level_centre(k)));
      const double d = (t - centre) * w;
      data.push_back(truncate_to_int32(0.01 * d * d));
    }
  }
  finish_build();
}

void ComputationChache::build_pair_cache() {
  const int32_t weights = cache_power_of_two(sqrt_inv_cov_bit_depth_);
  const int32_t levels = cache_power_of_two(nb_bits_per_dim);
  const int64_t side = 2 * int64_t{levels};
  // The entries, counted only as far as the bound: the four factors of a
  // file's settings can multiply past 64 bits (2^30 weights squared times
  // a side of 4 wraps to 0).
  int64_t entries = 1;
  for (const int64_t factor : {side, side, int64_t{weights}, int64_t{weights}}) {
    if (factor < 1) {
      entries = 0;  // refused by check_settings as levels or weights below 1
      break;
    }
    entries *= factor;  // at most 2^24 times 2^31
    if (entries > kMaxTableEntries) break;
  }
  // This has to come before the reserve, so that corrupt settings are refused instead of
  // allocated.
  check_settings(entries);
  data.clear();
  data.reserve(static_cast<size_t>(entries));
  const double centre = level_centre(levels);
  for (int32_t s1 = 0; s1 < weights; ++s1) {
    const double w1 = sqrt_inv_cov_discretiser.decode(static_cast<uint8_t>(s1));
    for (int32_t s2 = 0; s2 < weights; ++s2) {
      const double w2 = sqrt_inv_cov_discretiser.decode(static_cast<uint8_t>(s2));
      // k1 is the outer loop because it stands for the high half of a code. With 2 bits a value
      // the side is 8, and k1 = 3, k2 = 1 lies at 3 * 8 + 1 = 25, the same number compress_into
      // packs.
      for (int32_t k1 = 0; k1 < side; ++k1) {
        const double da = (level_centre(k1) - centre) * w2;
        const double a = 0.01 * da * da;
        for (int32_t k2 = 0; k2 < side; ++k2) {
          const double db = (level_centre(k2) - centre) * w1;
          data.push_back(truncate_to_int32(0.01 * db * db + a));
        }
      }
      // The row itself is not used. The call re-encodes the two decoded weights and prints its
      // report if they lead to a block beyond those appended so far.
      pair_row(w2, w1);
    }
  }
  finish_build();
}

const int32_t* ComputationChache::pair_row(double first, double second) const {
  if (data.empty()) return nullptr;
  const uint32_t e1 = sqrt_inv_cov_discretiser.encode(first) & 0xFFu;
  const uint32_t e2 = sqrt_inv_cov_discretiser.encode(second) & 0xFFu;
  // The second weight's code forms the high part, and the last shift multiplies by the block size
  // (2L)^2. With 3 weight bits and 2 value bits, e2 = 1 and e1 = 2 give 10 << 6 = 640.
  const uint32_t position = (((e2 << (sqrt_inv_cov_bit_depth_ & 31)) | e1) << ((2 * nb_bits_per_dim + 2) & 31));
  if (position < data.size()) return data.data() + position;
  std::cout << "index = " << position << "  data.size = " << data.size() << '\n'
            << "sqrtInvCovBitDepth_ = " << sqrt_inv_cov_bit_depth_ << '\n'
            << "nbBitsPerDim_ = " << nb_bits_per_dim << '\n'
            << "sqrtInvCov = " << first << '\n'
            << "sqrtInvCov2 = " << second << '\n'
            << "dim1 = " << 0 << '\n'
            << "dim2 = " << e1 << '\n'
            << "dim3 = " << e2 << '\n';
  return nullptr;
}

void ComputationChache::finish_build() {
  largest_code_ = largest_group_code();
  int64_t largest_entry = 0;
  bool negative = false;
  for (int32_t v : data) {
    if (v < 0) negative = true;
    if (v > largest_entry) largest_entry = v;
  }
  // The largest entry that still passes is 18673770, since 115 times it is 2147483550. A single
  // term saturated by truncate_to_int32 is enough to make this false.
  monotone_sums_ = !negative && largest_entry * kNbSelectedGroups < (int64_t{1} << 31);
}

}  // namespace ocr
