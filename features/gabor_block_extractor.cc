// The block Gabor extractor: normalisation, the 25 windows, scaling, the
// shape feature and the ring permutation.
#include "features/gabor_block_extractor.h"

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <cmath>
#include <filesystem>
#include <optional>
#include <span>

#include "features/gabor_feature_extractor.h"
#include "features/gabor_window/gabor_window_accumulator.h"
#include "foundation/image/basic_image.h"
#include "foundation/imageio/image_files.h"
#include "foundation/normalize/moments.h"

namespace ocr {
namespace {

// Computes a fixed-length vector of filter magnitudes and one spread ratio from a character image,
// and reverses the ordering for redrawing. Initialisation must come first, as it creates the
// statistics tables and the permutation that is_initialised looks for. After that, extract calls
// compute_features, which normalises the image into normalized_ and passes it to
// compute_block_features for the window sums, scaling and reordering. The scratch members are
// reused, so an object handles one extraction at a time. Redrawing rebuilds the permutation from
// the settings and so works without initialisation.
constexpr int32_t kStdDevRatioIndex = GaborFeatureExtractorInlinedByBlock::kNbMagnitudes;

std::string setting_error(const std::string& what) {
  return "GaborFeatureExtractorInlinedByBlock : unsupported setting " + what +
         "; only step 12, wavelengths 22 and 11, 6 angles and a window radius of 16 are supported";
}

int32_t window_radius(const GaborBlockSettings& settings) {
  // The width is truncated to an integer and then halved: the defaults give 2 * 2 * 8 + 1 = 33,
  // hence 16.
  return static_cast<int32_t>(2.0 * settings.nb_sigmas * settings.radius + 1.0) / 2;
}

}  // namespace

void check_block_settings(const GaborBlockSettings& s) {
  if (s.stepSize != 12) throw setting_error("stepSize = " + std::to_string(s.stepSize));
  if (s.maxWavelength != 22) throw setting_error("maxWavelength = " + std::to_string(s.maxWavelength));
  // These bounds make the halving loop in block_feature_permutation visit exactly 22 and 11. A
  // minimum of 4 would also admit 5, and a minimum of 11 would leave only 22.
  if (s.minWavelength < 5 || s.minWavelength > 10) {
    throw setting_error("minWavelength = " + std::to_string(s.minWavelength));
  }
  if (s.nbAngles != 6) throw setting_error("nbAngles = " + std::to_string(s.nbAngles));
  const double width = 2.0 * s.nb_sigmas * s.radius + 1.0;
  // Written as a negated range so that a NaN width is refused too. Widths from 32 up to but not
  // including 34 all give radius 16.
  if (!(width >= 32.0 && width < 34.0)) {
    throw setting_error("radius = " + boost::lexical_cast<std::string>(s.radius) +
                        ", nb_sigmas = " + boost::lexical_cast<std::string>(s.nb_sigmas));
  }
}

std::vector<uint32_t> block_feature_permutation(const GaborBlockSettings& s) {
  check_block_settings(s);
  std::vector<std::pair<double, uint32_t>> keyed;
  uint32_t index = 0;
  // The loops must number the features in the order compute_block_features appends them: column,
  // row, wavelength, angle.
  for (int32_t u = s.stepSize / 2; u < 64; u += s.stepSize) {
    for (int32_t v = s.stepSize / 2; v < 64; v += s.stepSize) {
      // The centres 30, 42, 18, 54 and 6 lie 1.5, 10.5, 13.5, 22.5 and 25.5 from 31.5, so the
      // rings hold 1, 3, 5, 7 and 9 blocks.
      const double key = std::max(std::fabs(v - 31.5), std::fabs(u - 31.5));
      for (int32_t w = s.maxWavelength; w > s.minWavelength; w /= 2) {
        for (int32_t a = 0; a < s.nbAngles; ++a) keyed.emplace_back(key, index++);
      }
    }
  }
  // Key 0 is below the smallest block key, 1.5, so index 300 comes first. Positions 1 to 12 then
  // hold the centre block, indices 144 to 155.
  keyed.emplace_back(0.0, index);
  // Pairs compare by key and then by index, which keeps the filters of a block in order without a
  // stable sort.
  std::sort(keyed.begin(), keyed.end());
  std::vector<uint32_t> permutation;
  permutation.reserve(keyed.size());
  for (const auto& entry : keyed) permutation.push_back(entry.second);
  return permutation;
}

std::shared_ptr<common::FeatureExtractor> GaborFeatureExtractorInlinedByBlock::clone(bool flag) const {
  return std::make_shared<GaborFeatureExtractorInlinedByBlock>(*this);
}

int32_t GaborFeatureExtractorInlinedByBlock::get_feature_index(const std::string& name) const {
  // Must agree with get_feature_name, so that a name maps back to the index it came from in either
  // order.
  if (name == "std_dev_ratio") return settings_.permute_features ? 0 : kStdDevRatioIndex;
  return boost::lexical_cast<int32_t>(name);
}

std::string GaborFeatureExtractorInlinedByBlock::get_feature_name(int32_t index) const {
  if (index == (settings_.permute_features ? 0 : kStdDevRatioIndex)) return "std_dev_ratio";
  return std::to_string(index);
}

void GaborFeatureExtractorInlinedByBlock::set_settings(const GaborBlockSettings& settings) {
  // Checked before anything is assigned, so refused settings leave the extractor as it was.
  check_block_settings(settings);
  settings_ = settings;
  // An empty permutation makes is_initialised false, which forces a new init before the next
  // extraction.
  permutation_.clear();
}

void GaborFeatureExtractorInlinedByBlock::init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                                                               common::RessourcesManager& manager) {
  check_block_settings(settings_);
  if (!tables_) tables_ = std::make_shared<common::ImageStatsMappingTables>();
  // Built even when permute_features is off, because is_initialised depends on it being filled.
  permutation_ = block_feature_permutation(settings_);
  values_.reserve(kNbFeatures);
  unpermuted_.reserve(kNbFeatures);
}

void GaborFeatureExtractorInlinedByBlock::extract(const common::Image& image, std::vector<int32_t>& features,
                                                  uint8_t* window_flags) {
  // Works in values_ instead of the new vector that the inherited extract creates on each call.
  compute_features(image, values_, window_flags);
  features.resize(kNbFeatures);
  for (int32_t i = 0; i < kNbFeatures; ++i) features[i] = common::round_feature(values_[i]);
}

void GaborFeatureExtractorInlinedByBlock::compute_features(const common::Image& image,
                                                           std::vector<double>& features,
                                                           uint8_t* window_flags) {
  if (image.get_type() == common::kColourImage) throw kBlockRgbRefused;
  if (!is_initialised()) throw std::string(kBlockNotInitialised);
  // Holds a copy for grey input only, so the caller's image stays unchanged and other images are
  // not copied. It must outlive source, which may refer to it.
  std::optional<common::BasicImage> binarised;
  if (image.get_type() == common::kGreyImage) {
    binarised.emplace(image);
    binarised->binarize(128);
  }
  const common::Image& source = binarised ? static_cast<const common::Image&>(*binarised) : image;
  const auto [h_spread, v_spread] = common::normalize_to_64x64(source, normalized_, tables_, window_flags);
  normalized_.binarize(128);
  if (settings_.print_normalized_image && !debug_directory_.empty()) write_debug_images(source, normalized_);
  compute_block_features(normalized_, h_spread, v_spread, features);
}

void GaborFeatureExtractorInlinedByBlock::compute_block_features(const common::Image64_64& normalized,
                                                                 double h_spread, double v_spread,
                                                                 std::vector<double>& features) {
  std::array<GaborBlockResponses, kNbBlocks> blocks{};
  const int32_t r = window_radius(settings_);
  const std::span<const uint8_t> pixels(normalized.get_data(), 64 * 64);
  for (int32_t xi = 0; xi < 5; ++xi) {
    // X and Y are the far edges of a window, with the centre 16 pixels before them. The first
    // window runs from -10 to 22 and the last from 38 to 70, so outer windows reach beyond the 64
    // pixels.
    const int32_t X = r + 6 + 12 * xi;
    for (int32_t yi = 0; yi < 5; ++yi) {
      const int32_t Y = r + 6 + 12 * yi;
      accumulate_gabor_block(pixels, normalized.get_bytes_per_row(), blocks[5 * xi + yi], X - 2 * r, X,
                             Y - 2 * r, Y);
    }
  }
  features.clear();
  for (const GaborBlockResponses& block : blocks) {
    for (const GaborResponse& pair : block.filters) {
      const double even = pair.even;
      const double odd = pair.odd;
      features.push_back(std::sqrt(even * even + odd * odd));
    }
  }
  double sum = 0.0;
  for (double m : features) sum += std::fabs(m);
  // An all-zero response is left as it is, which avoids dividing by zero.
  if (sum != 0.0) {
    const double factor = static_cast<double>(kNbMagnitudes) * 200.0 / sum;
    // With a sum of 30000 the factor is 2, so a magnitude of 600 becomes 1200 and is cut to 1020.
    // Clipping comes after scaling, so the final sum can be below 60000.
    for (double& m : features) m = std::min(factor * m, 1020.0);
  }
  // Appended after the scaling so that it neither enters the sum nor gets clipped. Spreads of 10
  // and 20 give 40; a zero vertical spread gives 1020 without a division.
  features.push_back(v_spread == 0.0 ? 255.0 * 4.0 : (h_spread / v_spread) * 20.0 * 4.0);
  if (settings_.permute_features) {
    // Scratch of the object, so the copy allocates nothing after init.
    unpermuted_.assign(features.begin(), features.end());
    // Reads from the copy because writing in place would overwrite values still needed.
    for (size_t i = 0; i < permutation_.size(); ++i) features[i] = unpermuted_[permutation_[i]];
  }
}

void GaborFeatureExtractorInlinedByBlock::write_debug_images(const common::Image& original,
                                                             const common::Image64_64& normalized) const {
  const std::filesystem::path directory(debug_directory_);
  // For grey input this is the image after binarising at 128, not the grey pixels. The file names
  // are fixed, so every extraction writes to the same two files.
  common::write_tiff(common::BasicImage(original), (directory / "original_image.tiff").u16string());
  common::BasicImage bilevel(static_cast<const common::Image&>(normalized));
  bilevel.binarize(128);
  common::write_tiff(bilevel, (directory / "normalized_image.tiff").u16string());
}

std::vector<double> GaborFeatureExtractorInlinedByBlock::recreation_magnitudes(
    const std::vector<double>& features) const {
  check_block_settings(settings_);
  if (features.size() < static_cast<size_t>(kNbFeatures)) {
    throw std::string("GaborFeatureExtractorInlinedByBlock : recreate_image needs 301 features");
  }
  std::vector<double> unpermuted(features.begin(), features.begin() + kNbFeatures);
  if (settings_.permute_features) {
    const std::vector<uint32_t> order = block_feature_permutation(settings_);
    // The inverse of the assignment in compute_block_features: there position i reads index
    // order[i], here it writes it. Entries after the first 301 are ignored.
    for (size_t i = 0; i < order.size(); ++i) unpermuted[order[i]] = features[i];
  }
  unpermuted.pop_back();  // "std_dev_ratio"
  return unpermuted;
}

std::vector<std::shared_ptr<common::Image>> GaborFeatureExtractorInlinedByBlock::recreate_image(
    const std::vector<double>& features) {
  // Only the order is restored; the scaling and clipping done during extraction remain in these
  // magnitudes.
  const std::vector<double> magnitudes = recreation_magnitudes(features);
  GaborFeatureExtractor plain(settings_.stepSize, settings_.maxWavelength, settings_.minWavelength,
                              settings_.nbAngles, settings_.radius);
  return plain.recreate_image(magnitudes);
}

}  // namespace ocr
