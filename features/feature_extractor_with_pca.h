// ocr::FeatureExtractorWithPCA: wraps another extractor and projects its
// integer features onto principal components in fixed point:
//   projected_i = (sum_c T[i][c] x[c] + r[i]) / d
// with T, r and d from the matrix container. The sums are taken in 64 bits;
// extract truncates the quotient toward zero (saturated to 32 bits),
// compute_features gives it as a double.
//
// recreate_image maps a projected vector back with the diagonal
// least-squares inverse Q = diag(1 / (P^T P)_jj) P^T of the double
// transform (exact when the columns of P are orthogonal) and lets the
// wrapped extractor draw the result.
#ifndef FEATURES_FEATURE_EXTRACTOR_WITH_PCA_H_
#define FEATURES_FEATURE_EXTRACTOR_WITH_PCA_H_

#include <boost/numeric/ublas/matrix.hpp>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "features/feature_extractor.h"
#include "features/pca_matrix_container.h"

namespace ocr {

class FeatureExtractorWithPCA : public common::FeatureExtractor {
 public:
  FeatureExtractorWithPCA() = default;
  FeatureExtractorWithPCA(std::shared_ptr<common::FeatureExtractor> sub_extractor,
                          std::shared_ptr<PCAMatrixContainer> container);

  std::shared_ptr<common::FeatureExtractor> clone(bool flag) const override { return make_clone(flag); }
  // A clone of the wrapped extractor (same flag), the same container, and
  // serialize_matrix_container false.
  std::shared_ptr<FeatureExtractorWithPCA> make_clone(bool flag) const;
  // The projected count: the rows of T (0 without a container).
  int32_t get_nb_features() const override;
  int32_t get_feature_index(const std::string& name) const override { return -1; }
  void extract(const common::Image& image, std::vector<int32_t>& features, uint8_t* window_flags) override;
  void compute_features(const common::Image& image, std::vector<double>& features,
                        uint8_t* window_flags) override;
  // features: the wrapped extractor's integers; projected: what extract
  // gives.
  void extract_and_project(const common::Image& image, std::vector<int32_t>& features,
                           std::vector<int32_t>& projected, uint8_t* window_flags);
  void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                            common::RessourcesManager& manager) override;
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override;
  // Writes "Warning : not able to reverse PCA matrix" to standard output when
  // the inverse fails the pseudo-inverse test, and goes on.
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>& features) override;
  void set_debug_directory(const std::u16string& directory) override;
  void set_print_debug(bool print) override;
  void set_debug_name(const std::string& name) override;
  static constexpr const char* kClassName = "FeatureExtractorWithPCA";
  std::string get_class_name() const override { return kClassName; }
  int32_t get_nb_input_features() const;
  int32_t get_inner_vector_size() const;

  void set_matrix_container(std::shared_ptr<PCAMatrixContainer> container) {
    matrix_container = std::move(container);
  }
  const std::shared_ptr<PCAMatrixContainer>& get_matrix_container() const { return matrix_container; }
  void set_sub_extractor(std::shared_ptr<common::FeatureExtractor> extractor) {
    sub_extractor = std::move(extractor);
  }
  const std::shared_ptr<common::FeatureExtractor>& get_sub_extractor() const { return sub_extractor; }
  bool get_serialize_matrix_container() const { return serialize_matrix_container; }
  void set_serialize_matrix_container(bool value) { serialize_matrix_container = value; }

 private:
  // T x + r of the held container, checked against it.
  void project(const std::vector<int32_t>& raw);
  const PCAMatrixContainer& container() const;
  common::FeatureExtractor& sub() const;

  std::shared_ptr<common::FeatureExtractor> sub_extractor;
  bool serialize_matrix_container = false;
  std::shared_ptr<PCAMatrixContainer> matrix_container;
  // Scratch of one extraction.
  std::vector<int32_t> raw_;
  std::vector<double> raw_values_;
  std::vector<int64_t> sums_;
};

// Whether a (p x q) is, within tolerance, a pseudo-inverse of b (q x p):
// the largest row sum of absolute values of A B A - A, B A B - B and
// A B - (A B)^T is below the tolerance (strictly). Mismatched shapes: false.
bool is_pseudo_inverse(const PcaMatrix& a,
                       const PcaMatrix& b, double tolerance);

inline constexpr const char* kPcaNoContainer =
    "FeatureExtractorWithPCA : no PCA matrix container, set one before extracting";
inline constexpr const char* kPcaNoSubExtractor = "FeatureExtractorWithPCA : no sub extractor";
inline constexpr const char* kPcaBadScale = "FeatureExtractorWithPCA : the fixed point scale of the container is 0";
inline constexpr const char* kPcaShortRow =
    "FeatureExtractorWithPCA : a row of the projection matrix is shorter than the feature vector";
inline constexpr const char* kPcaLongRecenter =
    "FeatureExtractorWithPCA : the recentring vector is longer than the projection matrix";
inline constexpr const char* kPcaBadProjectedSize =
    "FeatureExtractorWithPCA : the projected vector does not fit the PCA transform";

}  // namespace ocr

#endif  // FEATURES_FEATURE_EXTRACTOR_WITH_PCA_H_
