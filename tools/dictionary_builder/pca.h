// Principal components of the training features: the weighted mean and
// covariance of a set of vectors and the eigenvectors of that covariance,
// by cyclic Jacobi rotations (the covariance is small, a few hundred rows,
// so an exact dense solver takes well under a second).
#ifndef TOOLS_DICTIONARY_BUILDER_PCA_H_
#define TOOLS_DICTIONARY_BUILDER_PCA_H_

#include <cstddef>
#include <vector>

namespace dictionary_builder {

// A dense symmetric matrix, stored by rows.
struct SymmetricMatrix {
  size_t n = 0;
  std::vector<double> values;  // n x n

  explicit SymmetricMatrix(size_t size = 0) : n(size), values(size * size, 0.0) {}
  double& at(size_t i, size_t j) { return values[i * n + j]; }
  double at(size_t i, size_t j) const { return values[i * n + j]; }
};

struct EigenPair {
  double value = 0.0;
  std::vector<double> vector;  // unit length
};

// Every eigenpair of a symmetric matrix, eigenvalues descending. Each
// eigenvector's largest component is made positive, so that the result
// does not depend on the rotations' order.
std::vector<EigenPair> symmetric_eigen(const SymmetricMatrix& matrix);

struct PcaBasis {
  std::vector<double> mean;
  std::vector<EigenPair> components;  // descending variance
};

// The leading nb_components principal components of the vectors (all of the
// same length), each vector counted weights[i] times (every weight 1 when
// weights is empty). Throws a std::string when there are no vectors or
// their lengths differ.
PcaBasis principal_components(const std::vector<std::vector<double>>& vectors, const std::vector<double>& weights,
                              size_t nb_components);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_PCA_H_
