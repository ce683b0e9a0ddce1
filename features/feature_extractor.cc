// Default operations of common::FeatureExtractor.
#include "features/feature_extractor.h"

#include <boost/iostreams/stream.hpp>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "features/text_table.h"
#include "foundation/resources/file_devices.h"

namespace common {

// Supplies the behaviour an extractor inherits when it overrides little beyond the pure virtual
// methods. The integer path runs from extract through compute_features and rounds each double with
// round_feature; the text path ends in describe_features, which asks get_feature_name for each
// row. These calls are virtual, so overriding one method also changes the defaults built on it.
// Clone throws by default, so a copyable extractor must override it.
std::shared_ptr<FeatureExtractor> FeatureExtractor::clone(bool flag) const {
  throw std::string("the function clone() is not implmented for class ") + get_class_name();
}

int32_t FeatureExtractor::get_vector_size() const { return get_nb_features(); }

int32_t FeatureExtractor::get_feature_index(const std::string& name) const {
  return boost::lexical_cast<int32_t>(name);
}

std::string FeatureExtractor::get_feature_name(int32_t index) const { return std::to_string(index); }

std::string FeatureExtractor::describe_int_features(const std::vector<int32_t>& features) const {
  return describe_features(std::vector<double>(features.begin(), features.end()));
}

std::string FeatureExtractor::describe_features(const std::vector<double>& features) const {
  const int32_t rows = static_cast<int32_t>(features.size());
  ocr::TextTable table(3, rows);
  table.set_header(0, "index");
  table.set_header(1, "name");
  table.set_header(2, "value");
  for (int32_t i = 0; i < rows; ++i) {
    table.set_cell(0, i, std::to_string(i));
    table.set_cell(1, i, get_feature_name(i));
    table.set_cell(2, i, feature_value_text(features[i]));
  }
  return table.render();
}

void FeatureExtractor::extract(const Image& image, std::vector<int32_t>& features, uint8_t* window_flags) {
  const int32_t count = get_nb_features();
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // length.
  std::vector<double> values(static_cast<size_t>(std::max(count, 0)), 0.0);
  compute_features(image, values, window_flags);
  // The length comes from what compute_features left in values, so it may differ from
  // get_nb_features.
  features.resize(values.size());
  for (size_t i = 0; i < values.size(); ++i) features[i] = round_feature(values[i]);
}

void FeatureExtractor::write_feature_string_representation(const std::u16string& directory,
                                                           const std::vector<double>& features) const {
  const std::filesystem::path path =
      std::filesystem::path(directory) / "feature_string_represnetation.txt";
  boost::iostreams::stream<boost::iostreams::easy_file_sink<char>> out(
      boost::iostreams::easy_file_sink<char>(path, std::ios_base::in | std::ios_base::out));
  out << describe_features(features) << '\n';
  out.flush();
  out.close();
}

void FeatureExtractor::init(const std::u16string& directory) {
  // The iterators point into this local vector, so an implementation that needs the paths after
  // init must copy them.
  const std::vector<std::u16string> directories{directory};
  RessourcesManager manager;
  init_with_ressources(directories.begin(), directories.end(), manager);
}

std::shared_ptr<RessourcesManager> FeatureExtractor::create_ressources_manager() {
  return std::make_shared<RessourcesManager>();
}

std::string feature_value_text(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return std::signbit(value) ? "-inf" : "inf";
  char text[64];
  // Seventeen significant digits are enough to read back the same double; 0.1 prints as
  // 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.*g", 17, value);
  return text;
}

int32_t round_feature(double value) {
  // Halves go upward, not away from zero: 2.5 gives 3 and -2.5 gives -2.
  const double rounded = std::floor(value + 0.5);
  // This test and both range tests must precede the cast, which is undefined for values an int32_t
  // cannot hold.
  if (std::isnan(rounded)) return 0;
  if (rounded <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (rounded >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  return static_cast<int32_t>(rounded);
}

}  // namespace common
