// Weighted covariance and the cyclic Jacobi eigen-solver.
#include "tools/dictionary_builder/pca.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

namespace dictionary_builder {

// Each rotation zeroes one off-diagonal entry of the working copy a, while v gathers the product
// of the rotations, starting from the identity. Once a is diagonal, column j of v is the
// eigenvector that belongs to A(j, j). An empty matrix gives an empty list.
std::vector<EigenPair> symmetric_eigen(const SymmetricMatrix& matrix) {
  const size_t n = matrix.n;
  std::vector<double> a = matrix.values;
  std::vector<double> v(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) v[i * n + i] = 1.0;
  auto A = [&](size_t i, size_t j) -> double& { return a[i * n + j]; };
  // Rotations leave the sum of the squared entries unchanged, so one total taken before the first
  // of them scales the stopping test of every sweep.
  double total = 0.0;
  for (double x : a) total += x * x;
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0;
    for (size_t i = 0; i < n; ++i) {
      for (size_t j = i + 1; j < n; ++j) off += A(i, j) * A(i, j);
    }
    if (off <= 1e-22 * total || off == 0.0) break;
    for (size_t p = 0; p < n; ++p) {
      for (size_t q = p + 1; q < n; ++q) {
        const double apq = A(p, q);
        if (std::abs(apq) < 1e-300) continue;
        const double theta = (A(q, q) - A(p, p)) / (2.0 * apq);
        // t is the smaller root of t^2 + 2 theta t - 1 = 0, the tangent of a turn of at most 45
        // degrees, on which the method's convergence rests. With A(p, p) = A(q, q) = 2 and apq =
        // 1, theta is 0, t is 1 and the two diagonal entries become 1 and 3.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        // Rows and columns p and q of A, then the columns of V.
        for (size_t k = 0; k < n; ++k) {
          const double akp = A(k, p), akq = A(k, q);
          A(k, p) = c * akp - s * akq;
          A(k, q) = s * akp + c * akq;
        }
        for (size_t k = 0; k < n; ++k) {
          const double apk = A(p, k), aqk = A(q, k);
          A(p, k) = c * apk - s * aqk;
          A(q, k) = s * apk + c * aqk;
        }
        // Zero already but for rounding. A later rotation can fill the entry again, hence the
        // repeated sweeps.
        A(p, q) = A(q, p) = 0.0;
        for (size_t k = 0; k < n; ++k) {
          const double vkp = v[k * n + p], vkq = v[k * n + q];
          v[k * n + p] = c * vkp - s * vkq;
          v[k * n + q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::vector<EigenPair> pairs(n);
  for (size_t j = 0; j < n; ++j) {
    pairs[j].value = A(j, j);
    pairs[j].vector.resize(n);
    size_t largest = 0;
    for (size_t k = 0; k < n; ++k) {
      pairs[j].vector[k] = v[k * n + j];
      if (std::abs(v[k * n + j]) > std::abs(v[largest * n + j])) largest = k;
    }
    if (n > 0 && pairs[j].vector[largest] < 0) {
      for (double& x : pairs[j].vector) x = -x;
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const EigenPair& x, const EigenPair& y) { return x.value > y.value; });
  return pairs;
}

PcaBasis principal_components(const std::vector<std::vector<double>>& vectors, const std::vector<double>& weights,
                              size_t nb_components) {
  if (vectors.empty()) throw std::string("principal components of no vectors");
  const size_t n = vectors.front().size();
  PcaBasis basis;
  basis.mean.assign(n, 0.0);
  double total = 0.0;
  for (size_t i = 0; i < vectors.size(); ++i) {
    if (vectors[i].size() != n) throw std::string("principal components of vectors of different lengths");
    // Weights that are not empty need an entry for each vector.
    const double w = weights.empty() ? 1.0 : weights[i];
    total += w;
    for (size_t k = 0; k < n; ++k) basis.mean[k] += w * vectors[i][k];
  }
  // Written as a negation so that a NaN total throws too.
  if (!(total > 0.0)) throw std::string("principal components of vectors of no weight");
  for (double& m : basis.mean) m /= total;
  SymmetricMatrix covariance(n);
  std::vector<double> centred(n);
  for (size_t i = 0; i < vectors.size(); ++i) {
    const double w = weights.empty() ? 1.0 : weights[i];
    for (size_t k = 0; k < n; ++k) centred[k] = vectors[i][k] - basis.mean[k];
    // Only the upper triangle is summed here; the next loop divides it by the total weight and
    // mirrors it. The values 0 and 4 with weights 3 and 1 have mean 1 and variance (3 * 1 + 1 * 9)
    // / 4 = 3.
    for (size_t r = 0; r < n; ++r) {
      const double wr = w * centred[r];
      double* row = &covariance.values[r * n];
      for (size_t c = r; c < n; ++c) row[c] += wr * centred[c];
    }
  }
  for (size_t r = 0; r < n; ++r) {
    for (size_t c = r; c < n; ++c) {
      covariance.at(r, c) /= total;
      covariance.at(c, r) = covariance.at(r, c);
    }
  }
  basis.components = symmetric_eigen(covariance);
  if (basis.components.size() > nb_components) basis.components.resize(nb_components);
  return basis;
}

}  // namespace dictionary_builder
