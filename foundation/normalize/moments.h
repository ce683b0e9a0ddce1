// Moment normalisation of character images: the ink's centre and spread,
// and the 64 x 64 image cut out around them.
//
// Method: the mean and standard deviation of the black pixels' columns and
// rows are measured (a quarter pixel added to each deviation, so a single
// pixel has a spread); the smaller deviation is raised to the geometric mean
// of the two, which keeps thin strokes and long bars from being stretched
// into blobs; the window of 2.25 deviations on each side of the mean is then
// resampled into a common::Image64_64.
#ifndef FOUNDATION_NORMALIZE_MOMENTS_H_
#define FOUNDATION_NORMALIZE_MOMENTS_H_

#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/image/image.h"
#include "foundation/normalize/image_64_64.h"
#include "foundation/normalize/image_stats_tables.h"

namespace common {

// Mean and sigma (standard deviation + 0.25) of the black pixels of a
// bilevel image, x the column and y the row from the image's column and row
// 0. All four are 0 for an image without ink (or of another type). Tables
// may be shared between calls; without them one set, built on first use, is
// read. Allocates nothing.
void compute_ink_moments(const Image& image, double& mean_x, double& mean_y, double& sigma_x,
                         double& sigma_y,
                         const std::shared_ptr<const ImageStatsMappingTables>& tables = nullptr);

// Normalises a bilevel character image into the target and returns the
// (sigma x, sigma y) used for the window. When border_flags is given,
// border_flags[0] is set to 1 when the window ends before the image's last
// column and border_flags[1] when it ends before its last row; neither is
// ever cleared.
// Allocates nothing for a bilevel or grey image when the target holds its
// own 64 x 64 buffer (as every Image64_64 does unless changed through its
// base), so one target can serve every character.
std::pair<double, double> normalize_to_64x64(
    const Image& image, Image64_64& target,
    const std::shared_ptr<const ImageStatsMappingTables>& tables = nullptr,
    uint8_t* border_flags = nullptr);

}  // namespace common

#endif  // FOUNDATION_NORMALIZE_MOMENTS_H_
