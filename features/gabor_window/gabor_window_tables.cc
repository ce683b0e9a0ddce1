// Building the cut row prefix sums of the window filters from the integer
// kernel builders: running sums along each kernel row in exact integer
// arithmetic, each stored value cut to 0 below magnitude 31.
#include "features/gabor_window/gabor_window_tables.h"

#include <cstdlib>
#include <stdexcept>

namespace ocr {
namespace {

constexpr double kSigma = 8.0;
constexpr double kExtent = 2.0;  // sigmas on each side of the centre
constexpr int32_t kMaxWavelength = 22;
constexpr int32_t kMinWavelength = 10;
constexpr int kAngles = 6;

std::array<GaborWindowFilter, kGaborWindowFilters> make_filter_bank() {
  std::array<GaborWindowFilter, kGaborWindowFilters> bank{};
  int k = 0;
  // Wavelengths halve by integer division while above the minimum: 22, 11.
  for (int32_t wavelength = kMaxWavelength; wavelength > kMinWavelength; wavelength /= 2) {
    // The angle is a running sum of the step (3.14159, not pi), not i * step.
    double angle = 0.0;
    for (int i = 0; i < kAngles; ++i) {
      bank[k++] = GaborWindowFilter{wavelength, 1.0 / wavelength, angle};
      angle += 3.14159 / kAngles;
    }
  }
  return bank;
}

const std::array<GaborWindowFilter, kGaborWindowFilters>& filter_bank() {
  static const std::array<GaborWindowFilter, kGaborWindowFilters> bank = make_filter_bank();
  return bank;
}

}  // namespace

const GaborWindowTables& GaborWindowTables::instance() {
  static const GaborWindowTables tables;
  return tables;
}

const GaborWindowFilter& GaborWindowTables::filter(int index) {
  return filter_bank()[static_cast<size_t>(index)];
}

common::GaborKernel GaborWindowTables::kernel(int filter_index, GaborPart part) {
  const GaborWindowFilter& f = filter(filter_index);
  common::GaborKernel kernel;
  if (part == GaborPart::kEven) {
    common::make_gabor_kernel_cos(kernel, kSigma, f.frequency, f.angle, kExtent);
  } else {
    common::make_gabor_kernel_sin(kernel, kSigma, f.frequency, f.angle, kExtent);
  }
  return kernel;
}

GaborWindowTables::GaborWindowTables() {
  for (int k = 0; k < kGaborWindowFilters; ++k) {
    for (GaborPart part : {GaborPart::kEven, GaborPart::kOdd}) {
      const common::GaborKernel kern = kernel(k, part);
      const int slot = 2 * k + static_cast<int>(part);
      for (int row = 0; row < kGaborWindowSide; ++row) {
        int32_t running = 0;
        for (int c = 0; c < kGaborWindowBoundaries; ++c) {
          if (c > 0) running += kern[static_cast<size_t>(row)][static_cast<size_t>(c - 1)];
          const int32_t stored = std::abs(running) >= kGaborWindowCutThreshold ? running : 0;
          values_[(static_cast<size_t>(row) * kGaborWindowBoundaries + c) * kGaborWindowParts +
                  slot] = stored;
        }
      }
    }
  }
}

int32_t GaborWindowTables::at(int row, int boundary, int filter_index, GaborPart part) const {
  if (row < 0 || row >= kGaborWindowSide || boundary < 0 || boundary >= kGaborWindowBoundaries ||
      filter_index < 0 || filter_index >= kGaborWindowFilters ||
      (part != GaborPart::kEven && part != GaborPart::kOdd)) {
    throw std::out_of_range("Gabor window table index out of range");
  }
  return parts(row, boundary)[2 * filter_index + static_cast<int>(part)];
}

}  // namespace ocr
