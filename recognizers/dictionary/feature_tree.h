// ocr::FeatureTree: the feature dictionary of the feature-based recognizers,
// its two parallel element lists, its character index, its similar-object
// lists, and the two-step nearest-model search over it.
//
// Each trained model exists twice at the same position of two lists: a fast
// element, costed by 115 reads of the computation cache's table, and an
// accurate element (average vector and square roots of the inverse variance
// diagonal), costed by a weighted squared distance. A dictionary is filled
// once by its readers (dictionary_records.h, through FeatureTree::load) and
// only read afterwards, so any number of threads may search it at once.
//
// Costs are distances, lower is better; each cost is recentred by the
// dictionary's coefficient and raised to at least 10.0 (fast) or 1.0
// (accurate) before it is ranked.
//
// The two-step search (search):
//   1. fast pass over every model, in list order, into an intermediate heap
//      of nb_intermediate_elems; with a ratio feature, a model whose fast
//      cost beats the running threshold gets its accurate cost at once, and
//      an accurate cost under accurate_dist_good_match_threshold is a good
//      match: the search walks that model's similar models and stops;
//   2. otherwise the accurate pass costs the intermediate models, largest
//      fast cost first, while the result heap's bound is above their fast
//      cost.
// Models flagged single_value stand for one vector and carry no statistics;
// no query can be measured against them, so every search passes them over.
#ifndef RECOGNIZERS_DICTIONARY_FEATURE_TREE_H_
#define RECOGNIZERS_DICTIONARY_FEATURE_TREE_H_

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "features/feature_extractor.h"
#include "foundation/text/character_set.h"
#include "foundation/text/extended_unicode.h"
#include "recognizers/dictionary/computation_cache.h"

namespace ocr {

// Hash of a character in the dictionaries' maps: twice the unit plus the flag.
struct ExtendedUnicodeHash {
  size_t operator()(const common::ExtendedUnicode& c) const {
    return static_cast<size_t>(c.unicode) * 2 + (c.is_rotated != 0 ? 1 : 0);
  }
};

using CharacterIndex = std::unordered_map<common::ExtendedUnicode, std::vector<int32_t>, ExtendedUnicodeHash>;

class FastSingleCharacterProperties {
 public:
  // Positions into computation_cache's table, one per group (checked when
  // read); the k-th belongs to group kGroupSelection[k].
  std::vector<int32_t> compressed;
  int32_t nbFirstFeaturesToUse = 0;
  std::vector<int32_t> packed_codes;  // a query's selected group codes
  int16_t compressed_normal_dist_coef = 0;
  std::shared_ptr<ComputationChache> computation_cache;
  bool is_single_value = false;
  common::ExtendedUnicode value;
  double min_width_height_ratio = 0.0;
  double max_width_height_ratio = 0.0;
};

class OptimizedSingleCharacterProperties {
 public:
  OptimizedSingleCharacterProperties() = default;
  // The query form: value '?', average = the vector, single_value set.
  explicit OptimizedSingleCharacterProperties(const std::vector<int32_t>& features);

  // The weighted squared distance to v over nb_dims leading dimensions (all
  // when absent), on the compact vectors when they are filled. The sum is
  // taken in 64 bits; dimensions the vectors do not all hold are not read.
  double weighted_distance(const std::vector<int32_t>& v, const int32_t* nb_dims = nullptr) const;
  // The table of this model's accurate cost against input (of which only
  // the average is read), dimension by dimension: index, the extractor's
  // feature name, the contribution (coef x |diff|)^2 and its detail, then a
  // total row and the total with the normal distribution coefficient. Over
  // the dimensions both averages hold.
  std::string explain(const OptimizedSingleCharacterProperties& input, const common::FeatureExtractor& extractor) const;

  common::ExtendedUnicode value;
  double monogramProba = 0.0;
  std::vector<int32_t> average;
  std::vector<uint8_t> average_bytes;  // the average divided by 4
  std::vector<int32_t> sqrt_inverse_covariance_matrix_diag;
  std::vector<uint8_t> sqrt_inverse_covariance_matrix_diag_bytes;
  double averageDistanceFromSamplesToDicoElement_ = 0.0;
  int32_t nb_samples_used_for_current_candidate_ = 0;
  double normal_distribution_coef = 0.0;
  uint16_t nbFirstFeaturesToUse = 0;
  bool made_italic_samples = false;
  bool single_value = false;
  double min_width_height_ratio = 0.0;
  double max_width_height_ratio = 0.0;
};

using FastElements = std::vector<FastSingleCharacterProperties>;
using AccurateElements = std::vector<OptimizedSingleCharacterProperties>;

// The value stored under key; throws std::runtime_error "get: key not found
// in hash map" when there is none.
template <class Map, class Key>
const typename Map::mapped_type& get(const Map& map, const Key& key) {
  auto it = map.find(key);
  if (it == map.end()) throw std::runtime_error("get: key not found in hash map");
  return it->second;
}

// The neighbours of each accurate model, by address into accurate_objects.
class SimilarObjects {
 public:
  using Neighbour = std::pair<double, const OptimizedSingleCharacterProperties*>;
  using NeighbourList = std::vector<Neighbour>;

  NeighbourList::const_iterator similar_begin(const OptimizedSingleCharacterProperties* model) const {
    return get(data, model).begin();
  }
  NeighbourList::const_iterator similar_end(const OptimizedSingleCharacterProperties* model) const {
    return get(data, model).end();
  }

  int32_t max_nb_similar_objects = 0;
  double max_distance_similar = 0.0;
  std::shared_ptr<AccurateElements> accurate_objects;
  std::unordered_map<const OptimizedSingleCharacterProperties*, NeighbourList> data;
};

// A bounded max-heap of (cost, element) pairs that keeps the lowest costs.
// Pairs are ordered by cost, then by element (for elements of one list: by
// position), so the top is the largest pair. A newcomer equal to the top of
// a full heap stays out.
template <class Element>
class CostHeap {
 public:
  using Pair = std::pair<double, Element>;
  static constexpr double kCostLimit = 1e14;
  static constexpr size_t kReserveLimit = 4096;

  // The capacity comes from a file: room is made for at most kReserveLimit
  // pairs up front, and the heap grows past that only as pairs arrive.
  explicit CostHeap(int32_t capacity, double limit = kCostLimit) : capacity_(capacity), limit_(limit) {
    if (capacity_ > 0) pairs_.reserve(std::min<size_t>(static_cast<size_t>(capacity_), kReserveLimit) + 1);
  }

  void push(double cost, Element element) {
    if (capacity_ < 1 || cost > limit_) return;
    if (static_cast<int32_t>(pairs_.size()) < capacity_) {
      pairs_.emplace_back(cost, element);
      std::push_heap(pairs_.begin(), pairs_.end());
    } else if (pairs_.front().first > cost) {
      std::pop_heap(pairs_.begin(), pairs_.end());
      pairs_.back() = Pair(cost, element);
      std::push_heap(pairs_.begin(), pairs_.end());
    }
  }
  // The top's cost when full, else the cost limit.
  double bound() const {
    return capacity_ > 0 && static_cast<int32_t>(pairs_.size()) >= capacity_ ? pairs_.front().first : limit_;
  }
  const Pair& top() const { return pairs_.front(); }
  void pop() {
    std::pop_heap(pairs_.begin(), pairs_.end());
    pairs_.pop_back();
  }
  bool empty() const { return pairs_.empty(); }
  size_t size() const { return pairs_.size(); }
  int32_t capacity() const { return capacity_; }
  // The pairs in ascending order (a copy).
  std::vector<Pair> sorted() const {
    std::vector<Pair> copy = pairs_;
    std::sort(copy.begin(), copy.end());
    return copy;
  }
  void clear() { pairs_.clear(); }
  // The stored pairs in heap order.
  const std::vector<Pair>& storage() const { return pairs_; }

 private:
  int32_t capacity_;
  double limit_;
  std::vector<Pair> pairs_;
};

using ResultHeap = CostHeap<const OptimizedSingleCharacterProperties*>;

// What a two-step search reports besides its heap.
struct SearchOutValues {
  uint32_t nb_examined = 0;
  uint32_t nb_examined_at_last_improvement = 0;
  double last_improvement_ratio = 0.0;
  bool good_match = false;
  common::ExtendedUnicode good_match_value;
  std::vector<std::pair<double, double>> improvements;  // (previous best, similar distance)
  std::vector<std::pair<double, double>> cost_pairs;    // (fast cost, accurate cost)
};

class FeatureTree {
 public:
  static constexpr const char* kRootName = "feature_tree";
  static constexpr const char* kOnlyAccurateError =
      "The feature dictionary you are using must only be used with the accurate search";

  FeatureTree() = default;
  FeatureTree(const FeatureTree&) = delete;
  FeatureTree& operator=(const FeatureTree&) = delete;
  FeatureTree(FeatureTree&&) = default;
  FeatureTree& operator=(FeatureTree&&) = default;

  // Reads the dictionary file (".xml" or ".bin"); failures are
  // common::BasicException -15000, -15001 or -15002. A dictionary that
  // breaks its invariants is refused with -15002.
  void load(const std::filesystem::path& path);

  // Checks the invariants the searches rely on and builds the packed fast
  // table; throws a std::string naming the fault. Called by the readers.
  void finish_reading();

  void search(const std::vector<int32_t>& x, ResultHeap& heap, SearchOutValues& out,
              const int32_t* nb_dims, bool accept_rotated) const;
  void search_accurate(const std::vector<int32_t>& x, const int32_t* nb_dims, ResultHeap& heap) const;
  void search_accurate_among(const std::vector<int32_t>& x, const std::vector<common::ExtendedUnicode>& chars,
                             const int32_t* nb_dims, ResultHeap& heap) const;
  void search_fast_among(const std::vector<int32_t>& x, const std::vector<common::ExtendedUnicode>& chars,
                         CostHeap<int32_t>& intermediate) const;
  // debug_dir: null for no debug files.
  void search_fast_then_accurate_among(const std::vector<int32_t>& x,
                                       const std::vector<common::ExtendedUnicode>& chars, ResultHeap& heap,
                                       int32_t intermediate_capacity,
                                       const std::filesystem::path* debug_dir) const;
  std::string explain_costs(const common::ExtendedUnicode& character, const std::vector<int32_t>& x,
                            const common::FeatureExtractor& extractor, const int32_t* nb_dims) const;
  CharacterSet get_character_set() const;

  // How the two-step search's full pass sums the fast costs: in the
  // fastest form the dictionary and the CPU allow (one byte a position, or
  // eight models at once), or one model at a time, each term read from the
  // cost table at the model's position. Every form gives the same results;
  // the second is the plain one the others are checked against.
  enum class FullPass { kFastest, kOneModelAtATime };
  void set_full_pass(FullPass pass) { full_pass_ = pass; }

  // Costs, recentred and floored as the searches rank them.
  double fast_cost(int32_t position, const std::vector<int32_t>& query_codes) const;
  double accurate_cost(const OptimizedSingleCharacterProperties& element, const std::vector<int32_t>& x,
                       const int32_t* nb_dims) const;

  int32_t first_dim = 0;
  int32_t end_dim = 0;
  int32_t max_nb_similar = 0;
  double max_dist_similar = 0.0;
  double max_dist_good_match = 0.0;
  double fast_dist_recenter_coef = 0.0;
  double accurate_dist_recenter_coef = 0.0;
  double fast_dist_good_match_threshold = 0.0;
  double accurate_dist_good_match_threshold = 0.0;
  double optimality_ratio = 0.0;
  double average_distance_good_element_to_dico = 0.0;
  int32_t height_width_ratio_index = -1;
  int32_t nb_intermediate_elems = 0;
  std::shared_ptr<ComputationChache> computation_cache;
  std::shared_ptr<FastElements> all_fast_elems;
  std::shared_ptr<AccurateElements> all_accurate_elems;
  CharacterIndex value_to_index;
  SimilarObjects similar_characters_differentiation;
  bool only_accurate_dico = false;

 private:
  void explore_similar(const OptimizedSingleCharacterProperties* start, const std::vector<int32_t>& x,
                       ResultHeap& heap, SearchOutValues& out) const;
  int32_t raw_fast_sum(int32_t position, const int32_t* codes) const;
  bool passes_ratio(const FastSingleCharacterProperties& f, const std::vector<int32_t>& x) const;
  void check_query(const std::vector<int32_t>& x) const;
  size_t nb_models() const { return all_accurate_elems ? all_accurate_elems->size() : 0; }

  // Fills terms (115 x 256) with the cost term of every distinct position
  // of each group against the query's codes.
  void build_byte_codes();
  void fill_group_terms(const std::vector<int32_t>& codes, std::vector<int32_t>& terms) const;

  // The fast elements' 115 positions, model after model, for a search that
  // walks memory in order; empty once the lanes below hold them.
  std::vector<int32_t> fast_positions_;
  std::vector<int32_t> fast_coefs_;
  // The same positions as one byte each, an index into the distinct
  // positions of the group (kGroupStride a group), when no group uses more
  // than 256 distinct positions: the full pass then reads 115 bytes a model
  // and a per-query table of terms that stays in the cache.
  static constexpr size_t kGroupStride = 256;
  bool byte_codes_ = false;
  size_t row_stride_ = kGroupStride;
  // Per model: what the full pass tests before costing it.
  static constexpr uint8_t kSingleValue = 1;
  static constexpr uint8_t kRotated = 2;
  std::vector<uint8_t> model_flags_;
  std::vector<uint8_t> fast_codes8_;
  std::vector<int32_t> group_positions_;
  std::vector<int32_t> group_sizes_;

  // Without byte codes, on a CPU that gathers eight 32-bit values at once,
  // the positions as 16 bits each, eight models side by side (block after
  // block, group after group), in place of fast_positions_: the full pass
  // then sums eight models together. Empty otherwise.
  static constexpr size_t kLanes = 8;
  void build_lanes();
  std::vector<uint16_t> lane_positions_;
  // Model i's position in group k, from whichever layout holds them.
  int32_t fast_position(size_t i, size_t k) const {
    return lane_positions_.empty() ? fast_positions_[i * kNbSelectedGroups + k]
                                   : lane_positions_[((i / kLanes) * kNbSelectedGroups + k) * kLanes + i % kLanes];
  }
  FullPass full_pass_ = FullPass::kFastest;
};

}  // namespace ocr

#endif  // RECOGNIZERS_DICTIONARY_FEATURE_TREE_H_
