// ocr::GaborFeatureExtractorInlinedByBlock: the production Gabor extractor.
// One character image becomes 301 features.
//
// Method. The character is binarised, moment-normalised into 64 x 64 and
// binarised again (0 ink, 255 paper). 25 windows of 33 x 33 pixels, centred
// 12 pixels apart at 6, 18, 30, 42, 54 on each axis, go through the window
// accumulator, which sums twelve integer Gabor filters (wavelengths 22 and
// 11, six angles, even and odd parts) over the runs of paper pixels. Each
// filter's pair gives the magnitude sqrt(even^2 + odd^2); the 300
// magnitudes are scaled to sum to 60,000 (a mean of 200), each clipped at
// 1020. Feature 300, "std_dev_ratio", is 80 times the ratio of the
// horizontal to the vertical ink spread (1020 without ink). By default the
// vector is then permuted: "std_dev_ratio" first, then the blocks in square
// rings from the centre outwards, each block's twelve filters in order.
//
// Unpermuted layout: feature 12 (5 xi + yi) + k is filter k of the block in
// column xi and row yi; filter k = 6 wi + a, wavelength 22 for wi = 0 and 11
// for wi = 1, angle a.
//
// The accumulator's kernels are fixed, so only the standard settings are
// accepted (see check_block_settings). init must run before extraction.
// Once initialised, extraction allocates nothing of its own beyond what the
// character normalisation needs.
#ifndef FEATURES_GABOR_BLOCK_EXTRACTOR_H_
#define FEATURES_GABOR_BLOCK_EXTRACTOR_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/feature_extractor.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/image_stats_tables.h"

namespace ocr {

// The settings of the record, in record order, with their defaults.
struct GaborBlockSettings {
  int32_t stepSize = 12;
  int32_t maxWavelength = 22;
  int32_t minWavelength = 10;
  int32_t nbAngles = 6;
  double radius = 8.0;
  bool print_normalized_image = false;
  bool permute_features = true;
  bool initialize_filters = false;
  double nb_sigmas = 2.0;
};

// Throws a std::string naming the setting unless the settings give the
// windows the accumulator is built for: step 12, wavelengths 22 and 11
// (maxWavelength 22, minWavelength 5 to 10), 6 angles, and a window radius
// trunc(2 nb_sigmas radius + 1) / 2 of 16.
void check_block_settings(const GaborBlockSettings& settings);

// The output order: entry i is the unpermuted index of position i (301
// entries for the standard settings). Keys max(|u - 31.5|, |v - 31.5|) of
// the block centres, "std_dev_ratio" with key 0, sorted by key then index.
std::vector<uint32_t> block_feature_permutation(const GaborBlockSettings& settings);

class GaborFeatureExtractorInlinedByBlock : public common::FeatureExtractor {
 public:
  static constexpr int32_t kNbBlocks = 25;
  static constexpr int32_t kNbMagnitudes = 300;
  static constexpr int32_t kNbFeatures = 301;

  GaborFeatureExtractorInlinedByBlock() = default;

  // Copies the settings, the permutation and the debug settings; shares the
  // statistics tables. The flag is not used.
  std::shared_ptr<common::FeatureExtractor> clone(bool flag) const override;
  int32_t get_nb_features() const override { return kNbFeatures; }
  // "std_dev_ratio" gives 0 (permuted) or 300; other names are decimal
  // indices, returned as they are.
  int32_t get_feature_index(const std::string& name) const override;
  std::string get_feature_name(int32_t index) const override;
  void extract(const common::Image& image, std::vector<int32_t>& features, uint8_t* window_flags) override;
  // Grey images are binarised at 128 first; colour images throw
  // kBlockRgbRefused, an extractor not initialised kBlockNotInitialised.
  void compute_features(const common::Image& image, std::vector<double>& features,
                        uint8_t* window_flags) override;
  // Checks the settings, creates the statistics tables when there are none
  // and rebuilds the permutation. Paths and manager are not used.
  void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                            common::RessourcesManager& manager) override;
  // The plain extractor of the same settings draws the 300 magnitudes (the
  // vector put back in unpermuted order first, "std_dev_ratio" dropped).
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>& features) override;
  void set_debug_directory(const std::u16string& directory) override { debug_directory_ = directory; }
  void set_print_debug(bool print) override { settings_.print_normalized_image = print; }
  void set_debug_name(const std::string& name) override { debug_name_ = name; }
  static constexpr const char* kClassName = "GaborFeatureExtractorInlinedByBlock";
  std::string get_class_name() const override { return kClassName; }

  // The 300 magnitudes in unpermuted order, "std_dev_ratio" dropped: what
  // recreate_image hands the plain extractor. Fewer than 301 features throw.
  std::vector<double> recreation_magnitudes(const std::vector<double>& features) const;

  const GaborBlockSettings& settings() const { return settings_; }
  // Checked with check_block_settings; the extractor must be initialised
  // again afterwards.
  void set_settings(const GaborBlockSettings& settings);
  const std::vector<uint32_t>& permutation() const { return permutation_; }
  bool is_initialised() const { return tables_ != nullptr && !permutation_.empty(); }

 private:
  void compute_block_features(const common::Image64_64& normalized, double h_spread, double v_spread,
                              std::vector<double>& features);
  void write_debug_images(const common::Image& original, const common::Image64_64& normalized) const;

  std::vector<uint32_t> permutation_;
  GaborBlockSettings settings_;
  std::u16string debug_directory_;
  std::string debug_name_;
  std::shared_ptr<common::ImageStatsMappingTables> tables_;
  // Scratch space of one extraction.
  common::Image64_64 normalized_;
  std::vector<double> values_;
  std::vector<double> unpermuted_;
};

inline constexpr const char* kBlockRgbRefused = "FastGaborFeatureExtractor : RGB case not supported";
inline constexpr const char* kBlockNotInitialised =
    "GaborFeatureExtractorInlinedByBlock : not initialised, call init before extracting features";

}  // namespace ocr

#endif  // FEATURES_GABOR_BLOCK_EXTRACTOR_H_
