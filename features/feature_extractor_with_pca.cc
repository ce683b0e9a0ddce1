// Fixed-point PCA projection and its least-squares back-projection.
#include "features/feature_extractor_with_pca.h"

#include <algorithm>
#include <boost/numeric/ublas/matrix_expression.hpp>
#include <iostream>
#include <limits>

namespace ocr {
namespace ublas = boost::numeric::ublas;
namespace {

// Projects the integer features of a wrapped extractor onto fewer or other axes and maps projected
// vectors back to a picture. The three extraction methods share one path: the wrapped extractor
// fills a vector, project leaves undivided 64-bit totals in sums_, and the caller divides them by
// the container's divisor. The scratch members are overwritten by each extraction, so one object
// cannot serve two at once. Going back, recreate_image uses the double matrices of the container,
// not the fixed-point ones.
int32_t saturate(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Largest row sum of absolute values.
double row_norm(const PcaMatrix& m) { return ublas::norm_inf(m); }

}  // namespace

FeatureExtractorWithPCA::FeatureExtractorWithPCA(std::shared_ptr<common::FeatureExtractor> sub_extractor,
                                                 std::shared_ptr<PCAMatrixContainer> container)
    : sub_extractor(std::move(sub_extractor)), matrix_container(std::move(container)) {}

std::shared_ptr<FeatureExtractorWithPCA> FeatureExtractorWithPCA::make_clone(bool flag) const {
  auto copy = std::make_shared<FeatureExtractorWithPCA>();
  if (sub_extractor) copy->sub_extractor = sub_extractor->clone(flag);
  // The container is shared, not copied, so a change made to it shows in the original and in its
  // clones.
  copy->matrix_container = matrix_container;
  return copy;
}

int32_t FeatureExtractorWithPCA::get_nb_features() const {
  // Unlike container(), which throws, a missing container counts as zero features here.
  if (!matrix_container) return 0;
  return static_cast<int32_t>(matrix_container->get_trans_pca_transform_stl().size());
}

const PCAMatrixContainer& FeatureExtractorWithPCA::container() const {
  if (!matrix_container) throw std::string(kPcaNoContainer);
  return *matrix_container;
}

common::FeatureExtractor& FeatureExtractorWithPCA::sub() const {
  if (!sub_extractor) throw std::string(kPcaNoSubExtractor);
  return *sub_extractor;
}

// Leaves T x + r in sums_, still multiplied by the divisor. With a row {2, 3}, raw {10, -4}, r = 5
// and divisor 4, the sum is 20 - 12 + 5 = 13; extract then gives 3 and compute_features 3.25.
void FeatureExtractorWithPCA::project(const std::vector<int32_t>& raw) {
  const PCAMatrixContainer& pca = container();
  const auto& t = pca.get_trans_pca_transform_stl();
  const auto& r = pca.get_pca_recenter_stl();
  if (pca.get_pca_stl_divisor() == 0) throw std::string(kPcaBadScale);
  if (r.size() > t.size()) throw std::string(kPcaLongRecenter);
  sums_.assign(t.size(), 0);
  for (size_t i = 0; i < t.size(); ++i) {
    const std::vector<int32_t>& row = t[i];
    // A longer row is accepted and its extra columns are ignored; a shorter one would be read past
    // its end.
    if (row.size() < raw.size()) throw std::string(kPcaShortRow);
    int64_t sum = 0;
    // The cast widens before the multiplication, since a product such as 70000 * 70000 already
    // exceeds 32 bits.
    for (size_t c = 0; c < raw.size(); ++c) sum += static_cast<int64_t>(row[c]) * raw[c];
    sums_[i] = sum;
  }
  // The offsets are added before the division, so they must be in the scaled units of T x. Rows
  // beyond the end of r get no offset.
  for (size_t i = 0; i < r.size(); ++i) sums_[i] += r[i];
}

void FeatureExtractorWithPCA::extract(const common::Image& image, std::vector<int32_t>& features,
                                      uint8_t* window_flags) {
  // Called only for its throw, so that a missing container is reported before the wrapped
  // extractor does any work.
  container();
  sub().extract(image, raw_, window_flags);
  project(raw_);
  const int64_t d = container().get_pca_stl_divisor();
  features.resize(sums_.size());
  // The division is done in 64 bits and drops the fraction toward zero, so -13 / 4 gives -3; only
  // the quotient is clamped. A zero divisor has already been refused by project.
  for (size_t i = 0; i < sums_.size(); ++i) features[i] = saturate(sums_[i] / d);
}

void FeatureExtractorWithPCA::extract_and_project(const common::Image& image, std::vector<int32_t>& features,
                                                  std::vector<int32_t>& projected, uint8_t* window_flags) {
  container();
  sub().extract(image, features, window_flags);
  // The wrapped extractor's integers stay in the caller's vector, so raw_ is not used here.
  project(features);
  const int64_t d = container().get_pca_stl_divisor();
  projected.clear();
  projected.resize(sums_.size());
  for (size_t i = 0; i < sums_.size(); ++i) projected[i] = saturate(sums_[i] / d);
}

void FeatureExtractorWithPCA::compute_features(const common::Image& image, std::vector<double>& features,
                                               uint8_t* window_flags) {
  container();
  sub().compute_features(image, raw_values_, window_flags);
  raw_.resize(raw_values_.size());
  // The inner doubles are rounded before projecting because T works on integers; only the final
  // division keeps a fraction.
  for (size_t i = 0; i < raw_values_.size(); ++i) raw_[i] = common::round_feature(raw_values_[i]);
  project(raw_);
  const double d = container().get_pca_stl_divisor();
  features.resize(sums_.size());
  for (size_t i = 0; i < sums_.size(); ++i) features[i] = static_cast<double>(sums_[i]) / d;
}

void FeatureExtractorWithPCA::init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                                                   common::RessourcesManager& manager) {
  // Only the wrapped extractor is initialised; the matrix container has to be set separately.
  sub().init_with_ressources(first, last, manager);
}

std::shared_ptr<common::RessourcesManager> FeatureExtractorWithPCA::create_ressources_manager() {
  return sub().create_ressources_manager();
}

void FeatureExtractorWithPCA::set_debug_directory(const std::u16string& directory) {
  // The debug setters do nothing without a wrapped extractor, where sub() would throw.
  if (sub_extractor) sub_extractor->set_debug_directory(directory);
}

void FeatureExtractorWithPCA::set_print_debug(bool print) {
  if (sub_extractor) sub_extractor->set_print_debug(print);
}

void FeatureExtractorWithPCA::set_debug_name(const std::string& name) {
  if (sub_extractor) sub_extractor->set_debug_name(name);
}

int32_t FeatureExtractorWithPCA::get_nb_input_features() const { return sub().get_nb_features(); }

int32_t FeatureExtractorWithPCA::get_inner_vector_size() const { return sub().get_vector_size(); }

std::vector<std::shared_ptr<common::Image>> FeatureExtractorWithPCA::recreate_image(
    const std::vector<double>& features) {
  const PCAMatrixContainer& pca = container();
  common::FeatureExtractor& inner = sub();
  const PcaMatrix& p = pca.get_pca_transform();
  const PcaVector& m = pca.get_pca_recenter();
  // A vector shorter than the number of columns is allowed; the absent components then add nothing
  // to the result.
  if (features.size() > p.size2() || features.size() > m.size()) throw std::string(kPcaBadProjectedSize);

  PcaMatrix g = ublas::prod(ublas::trans(p), p);
  for (size_t i = 0; i < g.size1(); ++i) {
    // Only the diagonal of P^T P is kept, inverted. A column (3, 4) has 25 there, so its row of Q
    // is (0.12, 0.16); a centred value of 5 maps back to (0.6, 0.8), which projects to 5 again.
    for (size_t j = 0; j < g.size2(); ++j) g(i, j) = i == j ? 1.0 / g(i, j) : 0.0;
  }
  const PcaMatrix q = ublas::prod(g, ublas::trans(p));
  // Columns that are not orthogonal make the diagonal inverse inexact; the picture is still drawn
  // from it.
  if (!is_pseudo_inverse(q, p, 0.1)) {
    std::cout << "Warning : not able to reverse PCA matrix" << std::endl;
  }
  std::vector<double> u(q.size2(), 0.0);
  for (size_t k = 0; k < features.size(); ++k) {
    const double z = features[k] - m(k);
    for (size_t j = 0; j < q.size2(); ++j) u[j] += z * q(k, j);
  }
  return inner.recreate_image(u);
}

bool is_pseudo_inverse(const PcaMatrix& a, const PcaMatrix& b, double tolerance) {
  // The shapes are compared first because the products below need them to match.
  if (a.size1() != b.size2() || a.size2() != b.size1()) return false;
  const PcaMatrix c = ublas::prod(a, b);
  const PcaMatrix d = ublas::prod(b, a);
  const PcaMatrix e1 = ublas::prod(c, a) - a;
  const PcaMatrix e2 = ublas::prod(d, b) - b;
  // Only the symmetry of A B is tested. That of B A holds by construction for the inverse built in
  // recreate_image, where it is P D P^T with D diagonal.
  const PcaMatrix e3 = c - ublas::trans(c);
  const double largest = std::max({row_norm(e1), row_norm(e2), row_norm(e3)});
  return tolerance > largest;
}

}  // namespace ocr
