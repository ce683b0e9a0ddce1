// Writers of the feature-dictionary and same-probability files, the mirror
// of recognizers/dictionary's readers, for the dictionary builder and the
// tests. They write an object as it stands in memory, in either form:
// shared-pointer indices are 1 (the computation cache), 2 (the fast list)
// and 3 (the accurate list, which the similar-object record shares).
#ifndef TOOLS_DICTIONARY_WRITER_DICTIONARY_WRITER_H_
#define TOOLS_DICTIONARY_WRITER_DICTIONARY_WRITER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/text/utf8.h"
#include "recognizers/dictionary/computation_cache.h"
#include "recognizers/dictionary/feature_tree.h"
#include "recognizers/dictionary/same_proba.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_writer {

// Serialises feature trees and same-probability tables field by field, with templates that take
// either the XML or the binary writer. write_feature_tree drives most of the work: it writes the
// cache body first, then the fast and accurate lists, then records that refer back to those by
// shared index or by position. The order of calls is the file layout, so moving a line changes the
// format. Version parameters select which optional fields an element carries.
enum class Form { kBinary, kXml };

inline constexpr uint32_t kCacheIndex = 1;
inline constexpr uint32_t kFastListIndex = 2;
inline constexpr uint32_t kAccurateListIndex = 3;

// True for XmlWriter alone. Used with if constexpr inside templates, it drops the other branch
// before instantiation, so a branch may call functions that only one writer has.
template <class W>
inline constexpr bool kXml = std::is_same_v<W, resource_writer::XmlWriter>;

// The binary form takes the 16 bits unchanged through an unsigned cast, so -1 goes out as 0xFFFF.
// XML keeps the signed number.
template <class W>
void write_short(W& w, const char* name, int16_t value) {
  if constexpr (kXml<W>) {
    w.write_int(name, value);
  } else {
    w.put_u16(static_cast<uint16_t>(value));
  }
}

template <class W>
void write_character(W& w, const char* name, const common::ExtendedUnicode& c) {
  w.begin_object(name, 0);
  if constexpr (kXml<W>) {
    // Code 0 becomes an empty string in XML, where a NUL character could not be written. The
    // binary form stores the 0 itself.
    w.write_string("unicode", c.unicode == 0 ? std::string() : common::encode_utf8_char(static_cast<char16_t>(c.unicode)));
  } else {
    w.put_u16(c.unicode);
  }
  w.write_bool("is_rotated", c.is_rotated != 0);
  w.end_object(name);
}

// The count goes first and the values follow in order; an empty list is a vector of size 0.
template <class W>
void write_int_list(W& w, const char* name, const std::vector<int32_t>& values) {
  w.begin_vector(name, static_cast<uint32_t>(values.size()));
  for (int32_t v : values) w.write_int("item", v);
  w.end_vector(name);
}

template <class W>
void write_cache(W& w, const ocr::ComputationChache& cache, uint32_t version = 3) {
  w.begin_object("double_vec_compressor", 1);
  w.write_int("first_dim", cache.first_dim);
  w.write_int("end_dim", cache.end_dim);
  w.write_int("nb_bits_per_dim", cache.nb_bits_per_dim);
  w.write_int("nb_dim_per_group", cache.nb_dim_per_group);
  w.write_double("max_average", cache.max_average);
  w.write_double("min_average", cache.min_average);
  w.write_double("diff_averages_div_max_index_cached", cache.diff_averages_div_max_index_cached);
  w.end_object("double_vec_compressor");
  const ocr::QuantizationTree& tree = cache.sqrt_inv_cov_discretiser;
  w.begin_object("sqrt_inv_cov_discretiser", 0);
  w.write_int("bit_depth", static_cast<int32_t>(tree.bit_depth));
  w.begin_vector("boundaries", static_cast<uint32_t>(tree.boundaries.size()));
  for (size_t i = 0; i < tree.boundaries.size(); ++i) {
    const auto& node = tree.boundaries[i];
    const int32_t at = static_cast<int32_t>(i);
    w.begin_object("item", 0);
    w.write_double("cut_point", node.cut_point);
    // In memory the children are absolute positions in boundaries, but the file holds distances
    // from the node itself. Node 3 with upper 8 and lower 7 writes 5 and 4. A negative position
    // means no child and is written as 0, which is free for that use because a distance of 0 would
    // make a node its own child.
    w.write_int("upper", node.upper < 0 ? 0 : node.upper - at);
    w.write_int("lower", node.lower < 0 ? 0 : node.lower - at);
    w.end_object("item");
  }
  w.end_vector("boundaries");
  w.write_double("std_dev_threshold", tree.std_dev_threshold);
  w.end_object("sqrt_inv_cov_discretiser");
  w.write_int("sqrt_inv_cov_bit_depth_", cache.sqrt_inv_cov_bit_depth_);
}

// The cache as a shared-pointer member: the body on first use of the index.
template <class W>
void write_cache_reference(W& w, const char* name, const ocr::ComputationChache* cache, bool first) {
  w.begin_member(name);
  if (cache == nullptr) {
    w.write_null_reference(resource_writer::ReferenceKind::kShared);
  } else {
    // Any cache that is not null goes out under the same index, without comparing pointers. The
    // elements must therefore share the tree's cache object; a different one would be written as
    // if it were the same.
    w.write_reference(resource_writer::ReferenceKind::kShared, kCacheIndex);
    if (first) {
      w.begin_object("shared_pointer_value", 3);
      write_cache(w, *cache);
      w.end_object("shared_pointer_value");
    }
  }
  w.end_member(name);
}

// Version 3: compressed_size and nbFirstFeaturesToUse are both the entry count.
template <class W>
void write_fast_element(W& w, const ocr::FastSingleCharacterProperties& f, uint32_t version = 3) {
  w.begin_object("item", version);
  // The body is left out because write_feature_tree has already written it under this index, ahead
  // of the fast list.
  write_cache_reference(w, "computation_cache", f.computation_cache.get(), false);
  write_short(w, "compressed_normal_dist_coef", f.compressed_normal_dist_coef);
  w.write_int("compressed_size", static_cast<int32_t>(f.compressed.size()));
  // The count comes from compressed and not from the element's own nbFirstFeaturesToUse, so the
  // two numbers written always match the positions that follow.
  if (version >= 3) w.write_int("nbFirstFeaturesToUse", static_cast<int32_t>(f.compressed.size()));
  // The positions are loose values without a vector header, so compressed_size above is what tells
  // a reader how many to take.
  for (int32_t p : f.compressed) w.write_int("index", p);
  w.write_bool("is_single_value", f.is_single_value);
  write_character(w, "value", f.value);
  w.write_double("min_width_height_ratio", f.min_width_height_ratio);
  w.write_double("max_width_height_ratio", f.max_width_height_ratio);
  w.end_object("item");
}

// Version 7. Binary writes the compact vectors, XML the full ones.
template <class W>
void write_accurate_element(W& w, const ocr::OptimizedSingleCharacterProperties& a, uint32_t version = 7) {
  w.begin_object("item", version);
  w.write_double("monogramProba", a.monogramProba);
  write_character(w, "value", a.value);
  // The field is absent below version 5, a full integer in versions 5 and 6, and a short from
  // version 7 on. With the short, the value has to fit in int16_t.
  if (version == 5 || version == 6) w.write_int("nbFirstFeaturesToUse", a.nbFirstFeaturesToUse);
  if (version >= 7) write_short(w, "nbFirstFeaturesToUse", static_cast<int16_t>(a.nbFirstFeaturesToUse));
  // The two forms draw on different fields: XML on the integer vectors, binary on the byte
  // vectors. Nothing is converted here, so an object needs the pair that belongs to the chosen
  // form; a pair left empty is written with a count of 0.
  if constexpr (kXml<W>) {
    write_int_list(w, "average", a.average);
    write_int_list(w, "sqrt_inverse_covariance_matrix_diag", a.sqrt_inverse_covariance_matrix_diag);
  } else {
    // Each byte vector is a 32-bit count followed by its raw bytes, averages before the covariance
    // diagonal.
    for (const auto* bytes : {&a.average_bytes, &a.sqrt_inverse_covariance_matrix_diag_bytes}) {
      w.put_u32(static_cast<uint32_t>(bytes->size()));
      for (uint8_t b : *bytes) w.put_u8(b);
    }
  }
  w.write_double("normal_distribution_coef", a.normal_distribution_coef);
  w.write_bool("single_value", a.single_value);
  w.write_double("min_width_height_ratio", a.min_width_height_ratio);
  w.write_double("max_width_height_ratio", a.max_width_height_ratio);
  // Later versions only add fields at the end: version 2 writes the sample count, version 3 adds
  // the average distance, and version 6 adds the italic flag. Version 5 thus has the first two but
  // not the third.
  if (version >= 2) w.write_int("nb_samples_used_for_current_candidate_", a.nb_samples_used_for_current_candidate_);
  if (version >= 3) w.write_double("averageDistanceFromSamplesToDicoElement_", a.averageDistanceFromSamplesToDicoElement_);
  if (version >= 6) w.write_bool("made_italic_samples", a.made_italic_samples);
  w.end_object("item");
}

// The version goes into the root header only. The elements are written with their own defaults, 3
// for the fast ones and 7 for the accurate ones, whatever is passed here.
template <class W>
void write_feature_tree(W& w, const ocr::FeatureTree& t, uint32_t version = 4) {
  w.begin_object(ocr::FeatureTree::kRootName, version);
  w.write_int("first_dim", t.first_dim);
  w.write_int("end_dim", t.end_dim);
  w.write_int("max_nb_similar", t.max_nb_similar);
  w.write_double("max_dist_similar", t.max_dist_similar);
  w.write_double("max_dist_good_match", t.max_dist_good_match);
  w.write_double("fast_dist_recenter_coef", t.fast_dist_recenter_coef);
  w.write_double("accurate_dist_recenter_coef", t.accurate_dist_recenter_coef);
  w.write_double("fast_dist_good_match_threshold", t.fast_dist_good_match_threshold);
  w.write_double("accurate_dist_good_match_threshold", t.accurate_dist_good_match_threshold);
  w.write_double("optimality_ratio", t.optimality_ratio);
  w.write_int("height_width_ratio_index", t.height_width_ratio_index);
  w.write_int("nb_intermediate_elems", t.nb_intermediate_elems);
  // This is the one call that passes true, so it carries the cache body. It has to stay ahead of
  // the fast list, whose elements write the bare index.
  write_cache_reference(w, "computation_cache", t.computation_cache.get(), true);
  using resource_writer::ReferenceKind;
  w.begin_member("all_fast_elems");
  w.write_reference(ReferenceKind::kShared, kFastListIndex);
  // A missing list is written as an empty vector under its usual index, not as a null reference.
  // The accurate list below is treated the same way.
  const auto fast_count = static_cast<uint32_t>(t.all_fast_elems ? t.all_fast_elems->size() : 0);
  w.begin_vector("shared_pointer_value", fast_count);
  if (t.all_fast_elems) {
    for (const auto& f : *t.all_fast_elems) write_fast_element(w, f);
  }
  w.end_vector("shared_pointer_value");
  w.end_member("all_fast_elems");
  w.begin_member("all_accurate_elems");
  w.write_reference(ReferenceKind::kShared, kAccurateListIndex);
  const auto accurate_count = static_cast<uint32_t>(t.all_accurate_elems ? t.all_accurate_elems->size() : 0);
  w.begin_vector("shared_pointer_value", accurate_count);
  if (t.all_accurate_elems) {
    for (const auto& a : *t.all_accurate_elems) write_accurate_element(w, a);
  }
  w.end_vector("shared_pointer_value");
  w.end_member("all_accurate_elems");

  const ocr::SimilarObjects& s = t.similar_characters_differentiation;
  w.begin_object("similar_characters_differentiation", 0);
  w.write_int("max_nb_similar_objects", s.max_nb_similar_objects);
  w.write_double("max_distance_similar", s.max_distance_similar);
  w.begin_member("accurate_objects");
  // Only the index is written, since the list body went out just above under the same one. Moving
  // this record ahead of the list would leave the index without a body before it.
  w.write_reference(ReferenceKind::kShared, kAccurateListIndex);
  w.end_member("accurate_objects");
  w.write_int("data_size", static_cast<int32_t>(s.data.size()));
  // The similarity data identifies elements by address, and the file needs positions, so each
  // pointer has the start of the accurate list subtracted: a pointer to the sixth element writes
  // 5. The pointers must lie in this very vector, and growing it after they were taken may move
  // the elements and invalidate them. Without a list, data has to be empty.
  const ocr::OptimizedSingleCharacterProperties* base = t.all_accurate_elems ? t.all_accurate_elems->data() : nullptr;
  for (const auto& [from, list] : s.data) {
    w.write_int("from", static_cast<int32_t>(from - base));
    w.write_int("nb_neighbors", static_cast<int32_t>(list.size()));
    // Each neighbour is a distance and then a position, in the order the list holds them.
    for (const auto& [d, to] : list) {
      w.write_double("dist", d);
      w.write_int("to", static_cast<int32_t>(to - base));
    }
  }
  w.end_object("similar_characters_differentiation");

  w.begin_member("value_to_index", 0);
  // As with the neighbours above, there is no vector header: the size is followed by that many
  // pairs of a key and its Value list.
  w.write_int("size", static_cast<int32_t>(t.value_to_index.size()));
  for (const auto& [key, positions] : t.value_to_index) {
    write_character(w, "key", key);
    write_int_list(w, "Value", positions);
  }
  w.end_member("value_to_index");
  w.write_bool("only_accurate_dico", t.only_accurate_dico);
  w.write_double("average_distance_good_element_to_dico", t.average_distance_good_element_to_dico);
  w.end_object(ocr::FeatureTree::kRootName);
}

// The entries keep the order they arrive in, and buckets is written as given, so the caller must
// have arranged the two to match. The version affects the root header alone.
template <class W>
void write_same_proba(W& w, const std::vector<ocr::SameProbaEntry>& entries, int32_t buckets, uint32_t version = 3) {
  w.begin_object(ocr::SameProba::kRootName, version);
  w.begin_object("same_proba_table", 0);
  w.write_int("sizePointersArray_", buckets);
  w.begin_vector("values", static_cast<uint32_t>(entries.size()));
  for (const auto& e : entries) {
    // XML needs an element around each pair. In binary the key and its list follow each other
    // directly.
    if constexpr (kXml<W>) w.begin_member("item");
    write_character(w, "first", e.key);
    w.begin_vector("second", static_cast<uint32_t>(e.list.size()));
    for (const auto& c : e.list) write_character(w, "item", c);
    w.end_vector("second");
    if constexpr (kXml<W>) w.end_member("item");
  }
  w.end_vector("values");
  w.end_object("same_proba_table");
  w.end_object(ocr::SameProba::kRootName);
}

// The file bytes of either form.
std::string feature_tree_bytes(const ocr::FeatureTree& tree, Form form, uint32_t version = 4);
std::string same_proba_bytes(const std::vector<ocr::SameProbaEntry>& entries, int32_t buckets, Form form,
                             uint32_t version = 3);
// Replaces whatever the file held before. The bytes are written in binary mode, so no line ending
// is translated.
void save(const std::filesystem::path& path, const std::string& bytes);

}  // namespace dictionary_writer

#endif  // TOOLS_DICTIONARY_WRITER_DICTIONARY_WRITER_H_
