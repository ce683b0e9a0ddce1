// A writer of clustered dictionary files ("feature_tree_with_clustering") in
// either form, the mirror of recognizers/clustering's readers, for the tools
// that build dictionaries and for the tests. It writes a dictionary as it
// stands in memory: 16-bit code words, one byte a reference value (XML: one
// character whose code is the byte), the map as a counted list of entries.
#ifndef TOOLS_DICTIONARY_WRITER_CLUSTERED_DICTIONARY_WRITER_H_
#define TOOLS_DICTIONARY_WRITER_CLUSTERED_DICTIONARY_WRITER_H_

#include <cstdint>
#include <string>

#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "tools/dictionary_writer/dictionary_writer.h"
#include "tools/resource_writer/resource_writer.h"

namespace clustered_writer {

using dictionary_writer::kXml;

// The binary form keeps only the low 16 bits, so code words must stay below 65536 there (65536
// would become 0); XML writes the whole number. The count goes first in both forms.
template <class W>
void write_words(W& w, const char* name, const std::vector<uint32_t>& words) {
  w.begin_vector(name, static_cast<uint32_t>(words.size()));
  for (uint32_t v : words) {
    if constexpr (kXml<W>) {
      w.write_unsigned("item", v);
    } else {
      w.put_u16(static_cast<uint16_t>(v));
    }
  }
  w.end_vector(name);
}

// Values must lie in 0 to 255, since both casts keep one byte. The value 65 becomes the string "A"
// in XML and the single byte 65 in the binary form.
template <class W>
void write_byte_values(W& w, const char* name, const std::vector<uint32_t>& values) {
  w.begin_vector(name, static_cast<uint32_t>(values.size()));
  for (uint32_t v : values) {
    if constexpr (kXml<W>) {
      w.write_string("item", std::string(1, static_cast<char>(v)));
    } else {
      w.put_u8(static_cast<uint8_t>(v));
    }
  }
  w.end_vector(name);
}

// The version goes into the object's header only; the same members are written whatever its value.
// Their order and the spelling of the names, "inv_discretization_actor" included, are part of what
// is written, so tidying either changes the output.
template <class W>
void write_comparator(W& w, const ocr::ClusterComparator& c, uint32_t version = 2) {
  using dictionary_writer::write_int_list;
  w.begin_object("clusterComparator", version);
  w.write_double("discretization_factor", c.discretization_factor);
  w.write_double("inv_discretization_actor", c.inv_discretization_actor);
  write_int_list(w, "max_values", c.max_values);
  write_int_list(w, "min_values", c.min_values);
  w.begin_member("map_cache");
  // The count comes before the entries, then each entry follows as a key object and its Value.
  // Entries go out in the order the container yields them; nothing sorts them here.
  w.write_int("size", static_cast<int32_t>(c.map_cache.size()));
  for (const auto& [key, value] : c.map_cache) {
    w.begin_object("key", 0);
    write_int_list(w, "bits", key.bits);
    w.end_object("key");
    w.write_int("Value", value);
  }
  w.end_member("map_cache");
  write_int_list(w, "cache_min", c.cache_min);
  write_int_list(w, "cache_max", c.cache_max);
  write_int_list(w, "cache_average", c.cache_average);
  w.write_int("max_nb_bits_per_dim", c.max_nb_bits_per_dim);
  w.write_int("bucket_size", c.bucket_size);
  w.end_object("clusterComparator");
}

// Writes the clusters, the comparator, then the PCA members, in a fixed order. As with the
// comparator, the two versions only mark headers and do not select other members.
template <class W>
void write_dictionary(W& w, const ocr::FeatureTreeWithClustering& t, uint32_t version = 2,
                      uint32_t comparator_version = 2) {
  using dictionary_writer::write_int_list;
  w.begin_object(ocr::FeatureTreeWithClustering::kRootName, version);
  w.begin_vector("all_clusters", static_cast<uint32_t>(t.all_clusters.size()));
  for (const ocr::Cluster& cluster : t.all_clusters) {
    w.begin_object("item", 0);
    w.begin_object("average", 0);
    // Both parts of the average are written, the code words and the byte values; neither is
    // computed from the other here.
    write_words(w, "cache", cluster.average.cache);
    write_byte_values(w, "data", cluster.average.data);
    w.end_object("average");
    w.begin_vector("values", static_cast<uint32_t>(cluster.values.size()));
    for (const auto& c : cluster.values) dictionary_writer::write_character(w, "item", c);
    w.end_vector("values");
    w.end_object("item");
  }
  w.end_vector("all_clusters");
  write_comparator(w, t.clusterComparator, comparator_version);
  w.begin_object("pca_transform", 0);
  w.write_int("size1", static_cast<int32_t>(t.pca_transform.size1()));
  // The second dimension goes out under the name size1 as well, so the two are told apart by order
  // alone. A 2 by 3 matrix writes 2, then 3, then its data values, with no count of their own, in
  // the order the matrix stores them.
  w.write_int("size1", static_cast<int32_t>(t.pca_transform.size2()));
  for (double v : t.pca_transform.data()) w.write_double("data", v);
  w.end_object("pca_transform");
  w.begin_object("pca_recenter", 0);
  w.write_int("size", static_cast<int32_t>(t.pca_recenter.size()));
  for (double v : t.pca_recenter.data()) w.write_double("data", v);
  w.end_object("pca_recenter");
  w.begin_vector("trans_pca_transform_stl", static_cast<uint32_t>(t.trans_pca_transform_stl.size()));
  // These rows and the list after them are written as t holds them, not computed from the PCA
  // members above, so whoever fills t must set both.
  for (const auto& row : t.trans_pca_transform_stl) write_int_list(w, "item", row);
  w.end_vector("trans_pca_transform_stl");
  write_int_list(w, "pca_recenter_stl", t.pca_recenter_stl);
  w.end_object(ocr::FeatureTreeWithClustering::kRootName);
}

// Both branches run the same write_dictionary; the writer's type alone decides the form, through
// kXml<W> in the helpers. Any form other than kXml is written as binary.
inline std::string dictionary_bytes(const ocr::FeatureTreeWithClustering& t, dictionary_writer::Form form,
                                    uint32_t version = 2, uint32_t comparator_version = 2) {
  if (form == dictionary_writer::Form::kXml) {
    resource_writer::XmlWriter w;
    write_dictionary(w, t, version, comparator_version);
    return w.bytes();
  }
  resource_writer::BinaryWriter w;
  write_dictionary(w, t, version, comparator_version);
  return w.bytes();
}

}  // namespace clustered_writer

#endif  // TOOLS_DICTIONARY_WRITER_CLUSTERED_DICTIONARY_WRITER_H_
