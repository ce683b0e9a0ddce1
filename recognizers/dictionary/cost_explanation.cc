// The accurate-cost table of a feature dictionary's model, for the debug
// files of the recognizers.
#include <algorithm>
#include <cmath>

#include "features/text_table.h"
#include "recognizers/dictionary/feature_tree.h"

namespace ocr {

// Recomputes a model's accurate cost against an input feature by feature and renders it as a text
// table, closing with the plain sum and the sum after normal_distribution_coef is added. It
// handles both the compact byte form and the wide integer form of a model.
std::string OptimizedSingleCharacterProperties::explain(const OptimizedSingleCharacterProperties& input,
                                                        const common::FeatureExtractor& extractor) const {
  // A model read in the compact form holds its average divided by 4.
  const bool compact = average.empty() && !average_bytes.empty();
  const size_t own = compact ? std::min(average_bytes.size(), sqrt_inverse_covariance_matrix_diag_bytes.size())
                             : std::min(average.size(), sqrt_inverse_covariance_matrix_diag.size());
  // Only features present in the averages, the weights and the input are listed, so vectors of
  // different lengths are never read past their end.
  const size_t n = std::min(own, input.average.size());
  TextTable table(4, static_cast<int32_t>(n) + 2);
  const char* titles[] = {"index", "name", "contribution", "detail (diff * invcov)^2"};
  for (int32_t c = 0; c < 4; ++c) table.set_header(c, titles[c]);
  const auto text = [](double v) { return common::feature_value_text(v); };
  double total = 0.0;
  for (size_t i = 0; i < n; ++i) {
    // A compact byte of 50 stands for an average of 200.
    const uint32_t mu = compact ? 4u * average_bytes[i] : static_cast<uint32_t>(average[i]);
    const int32_t coef = compact ? sqrt_inverse_covariance_matrix_diag_bytes[i] : sqrt_inverse_covariance_matrix_diag[i];
    // The unsigned subtraction wraps without overflow and the cast restores the sign: 3 - 5
    // becomes -2.
    const auto diff = static_cast<int32_t>(mu - static_cast<uint32_t>(input.average[i]));
    const double term = static_cast<double>(coef) * std::abs(static_cast<double>(diff));
    const double contribution = term * term;
    total += contribution;
    const auto row = static_cast<int32_t>(i);
    table.set_cell(0, row, std::to_string(i));
    table.set_cell(1, row, extractor.get_feature_name(row));
    table.set_cell(2, row, text(contribution));
    table.set_cell(3, row, "(" + text(diff) + "*" + std::to_string(coef) + ")^2");
  }
  const auto rows = static_cast<int32_t>(n);
  table.set_cell(1, rows, "total");
  table.set_cell(2, rows, text(total));
  total += normal_distribution_coef;
  table.set_cell(1, rows + 1, "total with normal dist coef");
  table.set_cell(2, rows + 1, text(total));
  return table.render();
}

}  // namespace ocr
