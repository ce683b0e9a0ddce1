// The resource records of a clustered dictionary ("feature_tree_with_clustering"
// files), for both resource forms.
//
//   root (v >= 2, else "Fast dictionary deprecated, please recompile it.")
//     all_clusters             list of clusters, each (own version, not used):
//       average (version not used): cache (list of 16-bit words), data (list
//         of bytes; XML: one character an item, its code the byte)
//       values                 list of character records
//     clusterComparator (v >= 2, else "Please recompile your dictionary,
//       version too old"): discretization_factor, inv_discretization_actor
//       (double); max_values, min_values (int lists); map_cache (int count,
//       no entry when 0 or less; per entry a key record holding the int list
//       "bits", then the int "Value"; a repeated key keeps the later value);
//       cache_min, cache_max, cache_average (int lists); max_nb_bits_per_dim,
//       bucket_size (int)
//     pca_transform (version not used): rows, columns (int; XML "size1"
//       twice), then rows x columns doubles ("data"), none when either is 0
//       or less
//     pca_recenter (version not used): count (int, "size"), the doubles
//     trans_pca_transform_stl  list of int lists
//     pca_recenter_stl         int list
// Counts never size anything before the data is there: the matrix and the
// vectors grow as their values are read and a count the data left cannot
// hold is refused at once. FeatureTreeWithClustering::finish_reading then
// refuses what the searches could not use.
#ifndef RECOGNIZERS_CLUSTERING_CLUSTERED_DICTIONARY_RECORDS_H_
#define RECOGNIZERS_CLUSTERING_CLUSTERED_DICTIONARY_RECORDS_H_

#include <boost/lexical_cast.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "recognizers/clustering/feature_tree_with_clustering.h"
#include "recognizers/dictionary/record_forms.h"

namespace ocr::clustered_records {

// A count of doubles the data left cannot hold is refused before anything
// is allocated (8 bytes a double in binary, a "<a>" element at least in XML).
template <class Reader>
void check_double_count(Reader& reader, int64_t count) {
  const int64_t least = record_forms::kIsXml<Reader> ? 4 : 8;
  const auto left = static_cast<int64_t>(reader.buffer().remaining());
  if (count > left / least) {
    throw "a count of " + std::to_string(count) + " values does not fit in the " + std::to_string(left) +
        " bytes left";
  }
}

template <class Reader>
void read_doubles(Reader& reader, const char* name, int64_t count, std::vector<double>& values) {
  check_double_count(reader, count);
  for (int64_t i = 0; i < count; ++i) {
    double v = 0.0;
    reader.read_double(name, v);
    values.push_back(v);
  }
}

// XML: a leaf converted by lexical_cast, with the readers' cast message.
template <class T, class Reader>
T cast_leaf(Reader& reader, const char* name) {
  std::string text;
  reader.read_string(name, text);
  try {
    return boost::lexical_cast<T>(text);
  } catch (const boost::bad_lexical_cast& e) {
    throw "The utf8 string " + text + " , couldnt be casted line = " + std::to_string(reader.line_number()) +
        e.what() + " ";
  }
}

template <class Reader>
void read_words(Reader& reader, const char* name, std::vector<uint32_t>& words) {
  words.clear();
  record_forms::read_list(reader, name, [&] {
    if constexpr (record_forms::kIsXml<Reader>) {
      words.push_back(cast_leaf<uint16_t>(reader, "item"));
    } else {
      words.push_back(reader.read_u16());
    }
  });
}

template <class Reader>
void read_byte_values(Reader& reader, const char* name, std::vector<uint32_t>& values) {
  values.clear();
  if constexpr (record_forms::kIsXml<Reader>) {
    record_forms::read_list(reader, name, [&] { values.push_back(cast_leaf<unsigned char>(reader, "item")); });
  } else {
    const uint32_t count = reader.read_u32();
    const uint8_t* data = reader.buffer().take(count);  // checked against the data left
    values.assign(data, data + count);
  }
}

}  // namespace ocr::clustered_records

template <>
struct vesk_serialization::Record<ocr::ClusterAverage> {
  template <class Reader>
  static void read(Reader& reader, ocr::ClusterAverage& average, uint32_t version) {
    ocr::clustered_records::read_words(reader, "cache", average.cache);
    ocr::clustered_records::read_byte_values(reader, "data", average.data);
  }
};

template <>
struct vesk_serialization::Record<ocr::Cluster> {
  template <class Reader>
  static void read(Reader& reader, ocr::Cluster& cluster, uint32_t version) {
    reader.read_body("average", cluster.average);
    cluster.values.clear();
    ocr::record_forms::read_list(reader, "values", [&] {
      cluster.values.emplace_back();
      ocr::record_forms::read_character(reader, "item", cluster.values.back());
    });
    cluster.update_all_rotated();
  }
};

template <>
struct vesk_serialization::Record<ocr::BitsKey> {
  template <class Reader>
  static void read(Reader& reader, ocr::BitsKey& key, uint32_t version) {
    ocr::record_forms::read_int_list(reader, "bits", key.bits);
  }
};

template <>
struct vesk_serialization::Record<ocr::ClusterComparator> {
  template <class Reader>
  static void read(Reader& reader, ocr::ClusterComparator& c, uint32_t version) {
    namespace forms = ocr::record_forms;
    if (version < 2) throw "Please recompile your dictionary, version too old";
    reader.read_double("discretization_factor", c.discretization_factor);
    reader.read_double("inv_discretization_actor", c.inv_discretization_actor);
    forms::read_int_list(reader, "max_values", c.max_values);
    forms::read_int_list(reader, "min_values", c.min_values);
    if constexpr (forms::kIsXml<Reader>) reader.begin_element();
    int32_t entries = 0;
    reader.read_int("size", entries);
    for (int32_t i = 0; i < entries; ++i) {
      ocr::BitsKey key;
      reader.read_body("key", key);
      int32_t value = 0;
      reader.read_int("Value", value);
      c.map_cache[std::move(key)] = value;
    }
    if constexpr (forms::kIsXml<Reader>) reader.end_element();
    forms::read_int_list(reader, "cache_min", c.cache_min);
    forms::read_int_list(reader, "cache_max", c.cache_max);
    forms::read_int_list(reader, "cache_average", c.cache_average);
    reader.read_int("max_nb_bits_per_dim", c.max_nb_bits_per_dim);
    reader.read_int("bucket_size", c.bucket_size);
  }
};

template <>
struct vesk_serialization::Record<ocr::PcaMatrix> {
  template <class Reader>
  static void read(Reader& reader, ocr::PcaMatrix& matrix, uint32_t version) {
    int32_t rows = 0, columns = 0;
    reader.read_int("size1", rows);
    reader.read_int("size1", columns);
    std::vector<double> values;
    if (rows > 0 && columns > 0) {
      ocr::clustered_records::read_doubles(reader, "data", int64_t{rows} * columns, values);
    }
    ocr::PcaMatrix loaded(static_cast<size_t>(std::max(rows, 0)), static_cast<size_t>(std::max(columns, 0)));
    std::copy(values.begin(), values.end(), loaded.data().begin());
    matrix.swap(loaded);
  }
};

template <>
struct vesk_serialization::Record<ocr::PcaVector> {
  template <class Reader>
  static void read(Reader& reader, ocr::PcaVector& vector, uint32_t version) {
    int32_t count = 0;
    reader.read_int("size", count);
    std::vector<double> values;
    if (count > 0) ocr::clustered_records::read_doubles(reader, "data", count, values);
    ocr::PcaVector loaded(values.size());
    std::copy(values.begin(), values.end(), loaded.data().begin());
    vector.swap(loaded);
  }
};

template <>
struct vesk_serialization::Record<ocr::FeatureTreeWithClustering> {
  template <class Reader>
  static void read(Reader& reader, ocr::FeatureTreeWithClustering& tree, uint32_t version) {
    namespace forms = ocr::record_forms;
    if (version < 2) throw "Fast dictionary deprecated, please recompile it.";
    tree.all_clusters.clear();
    forms::read_record_list(reader, "all_clusters", tree.all_clusters);
    reader.read_body("clusterComparator", tree.clusterComparator);
    reader.read_body("pca_transform", tree.pca_transform);
    reader.read_body("pca_recenter", tree.pca_recenter);
    tree.trans_pca_transform_stl.clear();
    forms::read_list(reader, "trans_pca_transform_stl", [&] {
      tree.trans_pca_transform_stl.emplace_back();
      forms::read_int_list(reader, "item", tree.trans_pca_transform_stl.back());
    });
    forms::read_int_list(reader, "pca_recenter_stl", tree.pca_recenter_stl);
    tree.finish_reading();
  }
};

#endif  // RECOGNIZERS_CLUSTERING_CLUSTERED_DICTIONARY_RECORDS_H_
