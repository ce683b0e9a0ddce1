// common::FeatureExtractor: the interface through which the single-character
// recognizers turn one character image into a fixed-length feature vector
// with named features, and the defaults its implementations inherit.
//
// Contract:
//   - get_nb_features sizes the vectors; get_vector_size is the length of
//     what compute_features yields (the same unless an extractor says so).
//   - compute_features gives doubles; extract gives the same features as
//     32-bit integers, each rounded to floor(v + 0.5).
//   - init_with_ressources runs once before the first extraction; the
//     Gabor extractors refuse to extract before it.
//   - window_flags, when not null, points to two bytes that the character
//     normalisation may set to 1 (window ends before the last column, row);
//     it never clears them.
//   - An extractor serves one call at a time: extraction may use scratch
//     space held by the object. Clones are independent.
// Default operations, refusals and misuse are thrown as plain texts.
#ifndef FEATURES_FEATURE_EXTRACTOR_H_
#define FEATURES_FEATURE_EXTRACTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/image/image.h"
#include "foundation/resources/ressources_manager.h"

namespace common {

class FeatureExtractor {
 public:
  using SearchPathIterator = std::vector<std::u16string>::const_iterator;

  FeatureExtractor() = default;
  FeatureExtractor(const FeatureExtractor&) = default;
  FeatureExtractor& operator=(const FeatureExtractor&) = default;
  virtual ~FeatureExtractor() = default;

  // The key every extractor is registered under in resource files.
  static constexpr const char* kClassName = "FeatureExtractor";
  static std::string get_base_class_name() { return kClassName; }

  // Default: throws the text "the function clone() is not implmented for
  // class " + get_class_name().
  virtual std::shared_ptr<FeatureExtractor> clone(bool flag) const;
  virtual int32_t get_nb_features() const = 0;
  // Default: get_nb_features.
  virtual int32_t get_vector_size() const;
  // Default: the name as a decimal 32-bit integer (optional sign, nothing
  // else); anything else throws boost::bad_lexical_cast.
  virtual int32_t get_feature_index(const std::string& name) const;
  // Default: the index in decimal.
  virtual std::string get_feature_name(int32_t index) const;
  // The integer vector as doubles, through describe_features.
  virtual std::string describe_int_features(const std::vector<int32_t>& features) const;
  // A table "index" / "name" / "value" of the vector, one row per value, the
  // values at 17 significant digits.
  virtual std::string describe_features(const std::vector<double>& features) const;
  // Default: compute_features, then each value v becomes floor(v + 0.5).
  virtual void extract(const Image& image, std::vector<int32_t>& features, uint8_t* window_flags);
  virtual void compute_features(const Image& image, std::vector<double>& features,
                                uint8_t* window_flags) = 0;
  // Writes describe_features of the vector and a line feed to the file
  // "feature_string_represnetation.txt" of the directory, replacing it.
  virtual void write_feature_string_representation(const std::u16string& directory,
                                                    const std::vector<double>& features) const;
  // init_with_ressources with this one directory and a plain manager that
  // lives for the call.
  virtual void init(const std::u16string& directory);
  virtual void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                                    RessourcesManager& manager) = 0;
  // Default: a plain RessourcesManager.
  virtual std::shared_ptr<RessourcesManager> create_ressources_manager();
  // An approximate picture of the character the features describe: one
  // 64 x 64 grey image.
  virtual std::vector<std::shared_ptr<Image>> recreate_image(const std::vector<double>& features) = 0;
  virtual void set_debug_directory(const std::u16string& directory) = 0;
  virtual void set_print_debug(bool print) = 0;
  virtual void set_debug_name(const std::string& name) = 0;
  virtual std::string get_class_name() const = 0;
};

// The text of a feature value: "%.*g" at 17 digits, "inf" / "nan" with a
// "-" in front when the sign bit is set.
std::string feature_value_text(double value);

// floor(value + 0.5) as a 32-bit integer, saturated at the ends of the range
// (a NaN gives 0).
int32_t round_feature(double value);

}  // namespace common

#endif  // FEATURES_FEATURE_EXTRACTOR_H_
