// ocr::GaborFeatureExtractor: the plain form of the Gabor features. A bank
// of integer Gabor filters is laid over the 64 x 64 normalised character
// image and each filter's response is computed by direct correlation.
//
// Features: per filter, in bank order, the magnitude |a + i b| of its even
// (a) and odd (b) responses, and its phase atan2(b, a) when the filter is not
// magnitude-only. The whole vector is then scaled so that its entries
// average 50 (factor = count * 50 / sum of absolute values), each clipped at
// 255. The block extractor's features come from the same filters through a
// faster accumulation; this class serves the image recreation.
#ifndef FEATURES_GABOR_FEATURE_EXTRACTOR_H_
#define FEATURES_GABOR_FEATURE_EXTRACTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/feature_extractor.h"
#include "features/gabor_filter_bank.h"
#include "foundation/normalize/image_stats_tables.h"

namespace ocr {

class GaborFeatureExtractor : public common::FeatureExtractor {
 public:
  // Builds the bank with (stepSize, maxWavelength, minWavelength, nbAngles,
  // radius, 3.0): kernels of 2 trunc(3 radius) + 1 rows. Settings that would
  // never end the bank loops are refused (kFilterBankSettingsError).
  GaborFeatureExtractor(int32_t stepSize, int32_t maxWavelength, int32_t minWavelength, int32_t nbAngles,
                        double radius);

  int32_t get_nb_features() const override { return static_cast<int32_t>(filters.size()); }
  // Grey images are binarised at 128 first; colour images throw the text
  // "FastFeatureExtractor : RGB case not supported".
  void compute_features(const common::Image& image, std::vector<double>& features,
                        uint8_t* window_flags) override;
  void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                            common::RessourcesManager& manager) override {}
  // Fits a 64 x 64 image of doubles whose filter responses match the
  // features (laid out as compute_features gives them); one grey image.
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>& features) override;
  void set_debug_directory(const std::u16string& directory) override { debug_directory = directory; }
  void set_print_debug(bool print) override { print_debug = print ? 1 : 0; }
  void set_debug_name(const std::string& name) override { debug_name = name; }
  std::string get_class_name() const override { return "GaborFeatureExtractor"; }

  const std::vector<GaborFilter>& get_filters() const { return filters; }

 private:
  std::vector<GaborFilter> filters;
  std::u16string debug_directory;
  std::string debug_name;
  std::shared_ptr<common::ImageStatsMappingTables> mapping_tables;
  // The settings the bank was built from, kept with the extractor.
  [[maybe_unused]] int32_t stepSize;
  [[maybe_unused]] int32_t maxWavelength;
  [[maybe_unused]] int32_t minWavelength;
  [[maybe_unused]] int32_t nbAngles;
  [[maybe_unused]] double radius;
  uint8_t print_debug = 0;
};

inline constexpr const char* kPlainRgbRefused = "FastFeatureExtractor : RGB case not supported";

// The 4096 pixels of a 64 x 64 image, row by row.
std::vector<int32_t> image_64_pixels(const common::Image& image);

}  // namespace ocr

#endif  // FEATURES_GABOR_FEATURE_EXTRACTOR_H_
