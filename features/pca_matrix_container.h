// ocr::PCAMatrixContainer: the projection data the PCA extractor reads,
// implemented by the clustered feature dictionary.
//
// With a raw features and b projected ones:
//   get_pca_transform            P, a x b doubles, one column per component
//   get_pca_recenter             m, b doubles
//   get_trans_pca_transform_stl  T, b rows of at least a 32-bit integers
//   get_pca_recenter_stl         r, one 32-bit integer per row of T
//   get_pca_stl_divisor          d, the divisor of T x + r (65536 as a rule)
// The accessors return references to the container's own data.
#ifndef FEATURES_PCA_MATRIX_CONTAINER_H_
#define FEATURES_PCA_MATRIX_CONTAINER_H_

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/vector.hpp>
#include <cstdint>
#include <string>
#include <vector>

namespace ocr {

// Matrices of doubles stored by rows. The storage is a std::vector: uBLAS's
// own array type does not build under C++20 with Boost 1.74.
using PcaMatrix =
    boost::numeric::ublas::matrix<double, boost::numeric::ublas::row_major, std::vector<double>>;
using PcaVector = boost::numeric::ublas::vector<double, std::vector<double>>;

class PCAMatrixContainer {
 public:
  static constexpr const char* kClassName = "PCAMatrixContainer";
  virtual ~PCAMatrixContainer() = default;

  virtual const PcaMatrix& get_pca_transform() const = 0;
  virtual const PcaVector& get_pca_recenter() const = 0;
  virtual const std::vector<std::vector<int32_t>>& get_trans_pca_transform_stl() const = 0;
  virtual const std::vector<int32_t>& get_pca_recenter_stl() const = 0;
  virtual int32_t get_pca_stl_divisor() const = 0;
  virtual std::string get_class_name() const = 0;
};

}  // namespace ocr

#endif  // FEATURES_PCA_MATRIX_CONTAINER_H_
