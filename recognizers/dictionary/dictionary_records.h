// The resource records of a feature dictionary ("feature_tree" files) and of
// its computation cache, for both resource forms.
//
//   FeatureTree (v >= 4)  first_dim, end_dim, max_nb_similar (int);
//       max_dist_similar, max_dist_good_match, fast_dist_recenter_coef,
//       accurate_dist_recenter_coef, fast_dist_good_match_threshold,
//       accurate_dist_good_match_threshold, optimality_ratio (double);
//       height_width_ratio_index, nb_intermediate_elems (int);
//       computation_cache (shared pointer); all_fast_elems, all_accurate_elems
//       (shared lists); similar_characters_differentiation (record);
//       value_to_index (map, no version of its own in binary);
//       only_accurate_dico (bool); average_distance_good_element_to_dico.
//   FastSingleCharacterProperties (v >= 2)  computation_cache,
//       compressed_normal_dist_coef (16 bits), compressed_size, from v3
//       nbFirstFeaturesToUse, min(size, nbFirst) "index" ints,
//       is_single_value, value, min/max_width_height_ratio.
//   OptimizedSingleCharacterProperties  monogramProba, value,
//       nbFirstFeaturesToUse (v5-6: int, v >= 7: 16 bits), average and
//       sqrt_inverse_covariance_matrix_diag (binary: byte lists into the
//       compact vectors; XML: int lists), normal_distribution_coef,
//       single_value, the two ratios, from v2 nb_samples, from v3
//       averageDistance..., from v6 made_italic_samples.
//   SimilarObjects  max_nb_similar_objects, max_distance_similar,
//       accurate_objects (shared list), data_size, then per entry from,
//       nb_neighbors and per neighbour dist, to (all siblings).
//   ComputationChache "ComputationCache" (v >= 3)  double_vec_compressor
//       (record, v >= 1), sqrt_inv_cov_discretiser (record: bit_depth,
//       boundaries of nodes cut_point/upper/lower, std_dev_threshold),
//       sqrt_inv_cov_bit_depth_; then the table is built.
//
// Positions stored in the file are checked while reading or by
// FeatureTree::finish_reading: nothing is ever turned into an address
// outside its list.
#ifndef RECOGNIZERS_DICTIONARY_DICTIONARY_RECORDS_H_
#define RECOGNIZERS_DICTIONARY_DICTIONARY_RECORDS_H_

#include <algorithm>
#include <cstdint>
#include <string>

#include "recognizers/dictionary/computation_cache.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/record_forms.h"

// Reads the records of a feature dictionary field by field, for binary and XML readers alike. The
// order of the reads is the file layout, and version tests decide which fields are present, so
// neither can change without breaking existing files. The FeatureTree record drives the rest: it
// reads its settings, the cache, the element lists, the similar objects and the character index,
// then calls finish_reading. The cache record builds its table as soon as its settings are in,
// because fast elements check their stored positions against that table while they are being read.
// Bad input is reported by throwing plain text.
template <>
struct vesk_serialization::Record<ocr::QuantizationTree::Node> {
  // The links are read as offsets; the tree's reader turns them into indices.
  template <class Reader>
  static void read(Reader& reader, ocr::QuantizationTree::Node& node, uint32_t version) {
    reader.read_double("cut_point", node.cut_point);
    reader.read_int("upper", node.upper);
    reader.read_int("lower", node.lower);
  }
};

template <>
struct vesk_serialization::Record<ocr::QuantizationTree> {
  template <class Reader>
  static void read(Reader& reader, ocr::QuantizationTree& tree, uint32_t version) {
    int32_t depth = 0;
    reader.read_int("bit_depth", depth);
    // A negative depth turns into a huge unsigned number here, which check_walkable later refuses
    // as deeper than 8 levels when the cache is built.
    tree.bit_depth = static_cast<uint32_t>(depth);
    tree.boundaries.clear();
    ocr::record_forms::read_record_list(reader, "boundaries", tree.boundaries);
    // Offsets are resolved only after the whole list is in, because a link may point forward and
    // the bound is the final node count.
    const int64_t size = static_cast<int64_t>(tree.boundaries.size());
    for (int64_t i = 0; i < size; ++i) {
      auto& node = tree.boundaries[static_cast<size_t>(i)];
      node.upper = link(i, node.upper, size);
      node.lower = link(i, node.lower, size);
    }
    reader.read_double("std_dev_threshold", tree.std_dev_threshold);
  }
  static int32_t link(int64_t from, int32_t offset, int64_t size) {
    // Offset 0 would make a node its own child, so it is free to mean "no link". Otherwise the
    // offset counts from the node itself: node 3 with offset 2 links to node 5, and node 3 with
    // offset -4 would give -1 and is refused.
    if (offset == 0) return -1;
    const int64_t to = from + offset;
    if (to < 0 || to >= size) throw "quantization tree link outside its nodes";
    return static_cast<int32_t>(to);
  }
};

template <>
struct vesk_serialization::Record<ocr::DoubleVectorCompressor> {
  template <class Reader>
  static void read(Reader& reader, ocr::DoubleVectorCompressor& c, uint32_t version) {
    if (version == 0) throw "error while loading FastSingleCharProperties, file version too old";
    reader.read_int("first_dim", c.first_dim);
    reader.read_int("end_dim", c.end_dim);
    reader.read_int("nb_bits_per_dim", c.nb_bits_per_dim);
    reader.read_int("nb_dim_per_group", c.nb_dim_per_group);
    reader.read_double("max_average", c.max_average);
    reader.read_double("min_average", c.min_average);
    // The level step is taken from the file and not derived from the two averages. level_centre
    // builds the table from this step, while level_of quantises with max_average and min_average.
    reader.read_double("diff_averages_div_max_index_cached", c.diff_averages_div_max_index_cached);
  }
};

template <>
struct vesk_serialization::Record<ocr::ComputationChache> {
  template <class Reader>
  static void read(Reader& reader, ocr::ComputationChache& cache, uint32_t version) {
    if (version < 3) {
      throw "error while loading ComputationCache, version too old.\nplease recompile your resources";
    }
    // The cast hands over the base part of the cache, so the compressor settings land directly in
    // the object whose table is built below.
    reader.read_body("double_vec_compressor", static_cast<ocr::DoubleVectorCompressor&>(cache));
    reader.read_body("sqrt_inv_cov_discretiser", cache.sqrt_inv_cov_discretiser);
    reader.read_int("sqrt_inv_cov_bit_depth_", cache.sqrt_inv_cov_bit_depth_);
    // The build needs all three reads above: the range and bit counts, the weight tree and the
    // number of weight bits. It also validates them, so a cache with refused settings ends the
    // load here.
    cache.build_cache();
  }
};

template <>
struct vesk_serialization::Record<ocr::FastSingleCharacterProperties> {
  template <class Reader>
  static void read(Reader& reader, ocr::FastSingleCharacterProperties& f, uint32_t version) {
    if (version < 2) {
      throw "error while loading FastSingleCharacterProperties, version too old.\nplease recompile your resources";
    }
    reader.read_shared_pointer_element("computation_cache", f.computation_cache);
    ocr::record_forms::read_short(reader, "compressed_normal_dist_coef", f.compressed_normal_dist_coef);
    int32_t size = 0;
    reader.read_int("compressed_size", size);
    // Before version 3 the file holds compressed_size positions. From version 3 it holds the
    // smaller of the two counts: size 115 with nbFirstFeaturesToUse 40 is followed by 40 "index"
    // values. Reading any other number would put the fields after them out of step.
    int32_t n = size;
    if (version >= 3) {
      reader.read_int("nbFirstFeaturesToUse", f.nbFirstFeaturesToUse);
      if (f.nbFirstFeaturesToUse < 0) throw "fast dictionary element with a negative nbFirstFeaturesToUse";
      n = std::min(size, f.nbFirstFeaturesToUse);
    }
    if (size < 0) throw "fast dictionary element with a negative compressed_size";
    // An element without entries may come without a cache; with entries the pointer is
    // dereferenced in the loop below.
    if (n > 0 && !f.computation_cache) throw "fast dictionary element with cost entries but no computation cache";
    f.compressed.clear();
    for (int32_t i = 0; i < n; ++i) {
      int32_t index = 0;
      reader.read_int("index", index);
      // The position is kept as an index and not as an address; the pointer is only asked for to
      // learn whether the table has such an entry.
      if (f.computation_cache->get_pointer_at(index) == nullptr) throw "fast cost entry outside the cache table";
      f.compressed.push_back(index);
    }
    reader.read_bool("is_single_value", f.is_single_value);
    ocr::record_forms::read_character(reader, "value", f.value);
    reader.read_double("min_width_height_ratio", f.min_width_height_ratio);
    reader.read_double("max_width_height_ratio", f.max_width_height_ratio);
  }
};

template <>
struct vesk_serialization::Record<ocr::OptimizedSingleCharacterProperties> {
  template <class Reader>
  static void read(Reader& reader, ocr::OptimizedSingleCharacterProperties& a, uint32_t version) {
    namespace forms = ocr::record_forms;
    reader.read_double("monogramProba", a.monogramProba);
    forms::read_character(reader, "value", a.value);
    if (version == 5 || version == 6) {
      // Versions 5 and 6 store a full int, of which the low 16 bits are kept. Versions before 5
      // have no such field, so the member keeps the value it had.
      int32_t wide = 0;
      reader.read_int("nbFirstFeaturesToUse", wide);
      a.nbFirstFeaturesToUse = static_cast<uint16_t>(wide & 0xFFFF);
    } else if (version >= 7) {
      int16_t narrow = 0;
      forms::read_short(reader, "nbFirstFeaturesToUse", narrow);
      // The 16 bits are read as signed and reinterpreted, which restores counts above 32767: a
      // stored -25536 becomes 40000.
      a.nbFirstFeaturesToUse = static_cast<uint16_t>(narrow);
    }
    // Each quantity has a byte vector and an int vector, and the reader's form decides which is
    // filled. OptimizedSingleCharacterProperties::explain tells the two apart by the empty average
    // vector, so both quantities must arrive in the same form.
    forms::read_bytes_or_ints(reader, "average", a.average_bytes, a.average);
    forms::read_bytes_or_ints(reader, "sqrt_inverse_covariance_matrix_diag",
                              a.sqrt_inverse_covariance_matrix_diag_bytes, a.sqrt_inverse_covariance_matrix_diag);
    reader.read_double("normal_distribution_coef", a.normal_distribution_coef);
    reader.read_bool("single_value", a.single_value);
    reader.read_double("min_width_height_ratio", a.min_width_height_ratio);
    reader.read_double("max_width_height_ratio", a.max_width_height_ratio);
    // Fields newer than the file's version are skipped without consuming input and keep their
    // earlier values.
    if (version >= 2) reader.read_int("nb_samples_used_for_current_candidate_", a.nb_samples_used_for_current_candidate_);
    if (version >= 3) {
      reader.read_double("averageDistanceFromSamplesToDicoElement_", a.averageDistanceFromSamplesToDicoElement_);
    }
    if (version >= 6) reader.read_bool("made_italic_samples", a.made_italic_samples);
  }
};

template <>
struct vesk_serialization::Record<ocr::SimilarObjects> {
  template <class Reader>
  static void read(Reader& reader, ocr::SimilarObjects& s, uint32_t version) {
    reader.read_int("max_nb_similar_objects", s.max_nb_similar_objects);
    reader.read_double("max_distance_similar", s.max_distance_similar);
    // The models come first because the entries below name them by position in this list.
    ocr::record_forms::read_shared_list(reader, "accurate_objects", s.accurate_objects,
                                        [&](ocr::AccurateElements& list) {
                                          ocr::record_forms::read_record_list(reader, "shared_pointer_value", list);
                                        });
    int32_t entries = 0;
    reader.read_int("data_size", entries);
    // With no entries the model list may be missing or empty; it is required only once there is
    // something to point into.
    if (entries < 1) return;
    if (!s.accurate_objects || s.accurate_objects->empty()) throw "similar objects without models to point into";
    const ocr::AccurateElements& models = *s.accurate_objects;
    // The result is the address of an element inside the shared list, not a copy. Keys and
    // neighbours therefore stay valid only while that list is alive and is not resized or
    // reordered.
    auto model_at = [&](int32_t position) {
      if (position < 0 || static_cast<size_t>(position) >= models.size()) throw "similar object position outside the models";
      return &models[static_cast<size_t>(position)];
    };
    for (int32_t e = 0; e < entries; ++e) {
      int32_t from = 0, count = 0;
      reader.read_int("from", from);
      reader.read_int("nb_neighbors", count);
      const auto* key = model_at(from);
      // The count is checked before the loop, which would otherwise take a negative number as an
      // empty neighbour list and accept the entry.
      if (count < 0) throw "similar objects entry with a negative neighbour count";
      ocr::SimilarObjects::NeighbourList list;
      for (int32_t k = 0; k < count; ++k) {
        double dist = 0.0;
        int32_t to = 0;
        reader.read_double("dist", dist);
        reader.read_int("to", to);
        list.emplace_back(dist, model_at(to));
      }
      // A model that appears twice as "from" ends up with the neighbours of its last entry; the
      // lists are not merged.
      s.data[key] = std::move(list);
    }
  }
};

namespace ocr::record_forms {

// value_to_index: count, then per entry a character and its list (XML:
// "size", "key", "Value"); a later entry replaces an earlier one.
template <class Reader>
void read_character_index(Reader& reader, CharacterIndex& map) {
  int32_t count = 0;
  reader.read_int("size", count);
  // A count of zero or less reads nothing and leaves the map as it was.
  for (int32_t i = 0; i < count; ++i) {
    common::ExtendedUnicode key;
    read_character(reader, "key", key);
    std::vector<int32_t> positions;
    read_int_list(reader, "Value", positions);
    map[key] = std::move(positions);
  }
}

}  // namespace ocr::record_forms

template <>
struct vesk_serialization::Record<ocr::FeatureTree> {
  template <class Reader>
  static void read(Reader& reader, ocr::FeatureTree& t, uint32_t version) {
    namespace forms = ocr::record_forms;
    // The version is tested before the first field, since the sequence below matches only version
    // 4 and later.
    if (version < 4) throw "Dictionary too old, version not supported";
    reader.read_int("first_dim", t.first_dim);
    reader.read_int("end_dim", t.end_dim);
    reader.read_int("max_nb_similar", t.max_nb_similar);
    reader.read_double("max_dist_similar", t.max_dist_similar);
    reader.read_double("max_dist_good_match", t.max_dist_good_match);
    reader.read_double("fast_dist_recenter_coef", t.fast_dist_recenter_coef);
    reader.read_double("accurate_dist_recenter_coef", t.accurate_dist_recenter_coef);
    reader.read_double("fast_dist_good_match_threshold", t.fast_dist_good_match_threshold);
    reader.read_double("accurate_dist_good_match_threshold", t.accurate_dist_good_match_threshold);
    reader.read_double("optimality_ratio", t.optimality_ratio);
    reader.read_int("height_width_ratio_index", t.height_width_ratio_index);
    reader.read_int("nb_intermediate_elems", t.nb_intermediate_elems);
    reader.read_shared_pointer_element("computation_cache", t.computation_cache);
    forms::read_shared_list(reader, "all_fast_elems", t.all_fast_elems, [&](ocr::FastElements& list) {
      forms::read_record_list(reader, "shared_pointer_value", list);
    });
    forms::read_shared_list(reader, "all_accurate_elems", t.all_accurate_elems, [&](ocr::AccurateElements& list) {
      forms::read_record_list(reader, "shared_pointer_value", list);
    });
    reader.read_body("similar_characters_differentiation", t.similar_characters_differentiation);
    // In XML the map is wrapped in an element of its own, which has to be opened and closed around
    // the entries. The binary form has no version or other header for it, so its count follows the
    // previous record directly.
    if constexpr (forms::kIsXml<Reader>) {
      reader.begin_element();
      forms::read_character_index(reader, t.value_to_index);
      reader.end_element();
    } else {
      forms::read_character_index(reader, t.value_to_index);
    }
    reader.read_bool("only_accurate_dico", t.only_accurate_dico);
    reader.read_double("average_distance_good_element_to_dico", t.average_distance_good_element_to_dico);
    // This stays last: it works on the finished tree, when the cache, both element lists and the
    // character index are all in place and positions can be checked against the lists they refer
    // to.
    t.finish_reading();
  }
};

#endif  // RECOGNIZERS_DICTIONARY_DICTIONARY_RECORDS_H_
