// The computation cache of a feature dictionary: the settings that turn a
// feature vector into short group codes (ocr::DoubleVectorCompressor), the
// quantisation tree of the weights (QuantizationTree) and the table of
// precomputed fast-cost terms (ocr::ComputationChache).
//
// Method. A feature value is cut into L = 2^nb_bits_per_dim levels; one or
// two levels make a group code. A dictionary model stores, per group, the
// position in the table of the block of its weight code, shifted by its own
// level; the query's code is subtracted from that position, so that one read
// gives the weighted squared difference of the two levels. The table is not
// stored in files: build_cache rebuilds it, and model positions are only
// valid against exactly that layout:
//   one dimension a group: S = 2^sqrt_inv_cov_bit_depth_ blocks of 2L
//     entries; entry k of block s is the cost of a level k - L away under
//     the weight decode(s); a model of level m, weight s stores s*2L + L + m.
//   two dimensions a group: S*S blocks of (2L)^2 entries, block (s1, s2) at
//     (s1*S + s2)*(2L)^2; the first dimension (high half of the code) is
//     measured by k1 under decode(s2), the second by k2 under decode(s1).
// The fast cost reads the packed codes at the 115 positions of
// kGroupSelection (0..69, then the odd positions 71..159).
//
// Everything a search could read is checked when the record is read: a
// cache whose table would be absurdly large, that packs fewer than 160
// groups, or whose group codes do not fit in 31 bits is refused.
#ifndef RECOGNIZERS_DICTIONARY_COMPUTATION_CACHE_H_
#define RECOGNIZERS_DICTIONARY_COMPUTATION_CACHE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ocr {

// The number of group codes a fast cost reads, and which.
inline constexpr int kNbSelectedGroups = 115;
inline constexpr int kMinPackedGroups = 160;
extern const std::array<int32_t, kNbSelectedGroups> kGroupSelection;

// Maps a double to a code of bit_depth bits and a code back to the value
// that represents it. Links are node indices (-1: none); the reader checks
// that every node met within bit_depth levels has both.
class QuantizationTree {
 public:
  struct Node {
    double cut_point = 0.0;
    int32_t upper = -1;  // values at or above cut_point, code bit 1
    int32_t lower = -1;  // values below cut_point, code bit 0
  };

  uint32_t bit_depth = 0;
  std::vector<Node> boundaries;  // the first node is the root
  double std_dev_threshold = 0.0;

  uint32_t encode(double value) const;
  double decode(uint8_t code) const;

  // Throws a std::string for a tree the walks could leave (depth above 8,
  // no root, a link outside the nodes, a missing link within bit_depth levels).
  void check_walkable() const;
};

class DoubleVectorCompressor {
 public:
  static constexpr const char* kClassName = "DoubleVectorCompressor";

  virtual ~DoubleVectorCompressor() = default;
  virtual std::string get_class_name() const = 0;
  virtual int32_t get_index_of(const int32_t* pointer) const = 0;
  virtual const int32_t* get_pointer_at(int32_t index) const = 0;

  // The 115 selected group codes of x; x must hold end_dim values.
  std::vector<int32_t> compress(const std::vector<int32_t>& x) const;
  // The same into out (resized to 115), allocation-free once out has room.
  void compress_into(const std::vector<int32_t>& x, std::vector<int32_t>& out) const;

  // Packed groups of a vector, and the largest group code compress can give.
  int64_t packed_group_count() const;
  int64_t largest_group_code() const;
  int32_t nb_levels() const;

  int32_t first_dim = 0;
  int32_t end_dim = 0;
  int32_t nb_bits_per_dim = 0;
  int32_t nb_dim_per_group = 0;
  double max_average = 0.0;
  double min_average = 0.0;
  double diff_averages_div_max_index_cached = 0.0;

 protected:
  DoubleVectorCompressor() = default;
  DoubleVectorCompressor(const DoubleVectorCompressor&) = default;
  DoubleVectorCompressor& operator=(const DoubleVectorCompressor&) = default;

 private:
  int32_t level_of(int32_t value) const;
};

// The class is spelled as it always was; the name it answers is not.
class ComputationChache : public DoubleVectorCompressor {
 public:
  static constexpr const char* kClassName = "ComputationCache";
  // Tables above this many entries are refused as corrupt settings.
  static constexpr int64_t kMaxTableEntries = int64_t{1} << 24;

  ComputationChache() = default;

  std::string get_class_name() const override { return kClassName; }
  int32_t get_index_of(const int32_t* pointer) const override;
  // Null for a position outside the table.
  const int32_t* get_pointer_at(int32_t index) const override;

  // Checks the settings and fills data; throws a plain text or std::string.
  void build_cache();
  void build_pair_cache();
  // The block start for a pair of weights, or null (with the block report on
  // standard output when the position falls outside the table).
  const int32_t* pair_row(double first, double second) const;

  // Whether a model may store position p for a group: every query code then
  // reads inside the table.
  bool is_valid_model_position(int32_t position) const {
    return position >= largest_code_ && position >= 0 && static_cast<int64_t>(position) < table_size();
  }
  int64_t table_size() const { return static_cast<int64_t>(data.size()); }
  // True when no 115-term sum can leave 31 bits and no term is negative, so
  // a partial sum is a lower bound of the whole.
  bool sums_are_monotone() const { return monotone_sums_; }

  std::vector<int32_t> data;
  QuantizationTree sqrt_inv_cov_discretiser;
  int32_t sqrt_inv_cov_bit_depth_ = 0;

 private:
  void check_settings(int64_t entries) const;
  double level_centre(int32_t k) const;
  void finish_build();

  int64_t largest_code_ = 0;
  bool monotone_sums_ = false;
};

// The power 2^exponent as the builder counts it; throws the exponent text
// for an exponent outside 0..62.
int32_t cache_power_of_two(int32_t exponent);

}  // namespace ocr

#endif  // RECOGNIZERS_DICTIONARY_COMPUTATION_CACHE_H_
