// A small PCA matrix container and a sub-extractor with fixed features for
// the PCA extractor tests.
#ifndef TESTS_FEATURES_PCA_TEST_SUPPORT_H_
#define TESTS_FEATURES_PCA_TEST_SUPPORT_H_

#include <memory>
#include <string>
#include <vector>

#include "features/feature_extractor.h"
#include "features/pca_matrix_container.h"

namespace features_testing {

// Gives extractor tests a transform and input features whose results can be worked out by hand.
// The container keeps the transform in two forms, floating point (p, m) and integer (t, r, scale),
// and its getters return references into the object, so it has to outlive their users. Nothing
// keeps the two forms in step: a test that edits one by hand has to edit the other too. The fixed
// extractor supplies the input side and stores the arguments it receives in public fields, which a
// test reads after the call.
struct TestContainer : ocr::PCAMatrixContainer {
  ocr::PcaMatrix p;
  ocr::PcaVector m;
  std::vector<std::vector<int32_t>> t;
  std::vector<int32_t> r;
  // Divisor of the integer form: an entry of t equal to scale stands for 1.0, so 32768 stands for
  // 0.5 at the default.
  int32_t scale = 65536;

  const ocr::PcaMatrix& get_pca_transform() const override { return p; }
  const ocr::PcaVector& get_pca_recenter() const override { return m; }
  const std::vector<std::vector<int32_t>>& get_trans_pca_transform_stl() const override { return t; }
  const std::vector<int32_t>& get_pca_recenter_stl() const override { return r; }
  int32_t get_pca_stl_divisor() const override { return scale; }
  std::string get_class_name() const override { return "TestContainer"; }
};

// T = scale x identity over n features, r = 0.
inline std::shared_ptr<TestContainer> identity_container(size_t n, int32_t scale = 65536) {
  auto c = std::make_shared<TestContainer>();
  c->scale = scale;
  c->t.assign(n, std::vector<int32_t>(n, 0));
  // The diagonal holds scale, not 1, so that division by the divisor gives the 1.0 stored in p.
  for (size_t i = 0; i < n; ++i) c->t[i][i] = scale;
  c->r.assign(n, 0);
  c->p = ocr::PcaMatrix(n, n, 0.0);
  for (size_t i = 0; i < n; ++i) c->p(i, i) = 1.0;
  c->m = ocr::PcaVector(n, 0.0);
  return c;
}

// Always yields the same doubles; records what it is asked.
class FixedExtractor : public common::FeatureExtractor {
 public:
  explicit FixedExtractor(std::vector<double> values) : values_(std::move(values)) {}
  std::shared_ptr<common::FeatureExtractor> clone(bool flag) const override {
    // Only the values pass to the copy; paths, debug settings and recreated_from start at their
    // defaults, and cloned_with keeps the flag for the test.
    auto copy = std::make_shared<FixedExtractor>(values_);
    copy->cloned_with = flag;
    return copy;
  }
  int32_t get_nb_features() const override { return static_cast<int32_t>(values_.size()); }
  void compute_features(const common::Image&, std::vector<double>& features, uint8_t* flags) override {
    // Null flags are accepted; otherwise the buffer needs room for at least one entry, and only
    // the first is written.
    if (flags != nullptr) flags[0] = 1;
    features = values_;
  }
  void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                            common::RessourcesManager&) override {
    // Replaces the paths of an earlier call instead of adding to them.
    paths.assign(first, last);
  }
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>& features) override {
    recreated_from = features;
    return {};
  }
  void set_debug_directory(const std::u16string& directory) override { debug_directory = directory; }
  void set_print_debug(bool print) override { print_debug = print; }
  void set_debug_name(const std::string& name) override { debug_name = name; }
  std::string get_class_name() const override { return "FixedExtractor"; }

  std::vector<double> values_;
  bool cloned_with = false;
  std::vector<std::u16string> paths;
  std::vector<double> recreated_from;
  std::u16string debug_directory;
  bool print_debug = false;
  std::string debug_name;
};

}  // namespace features_testing

#endif  // TESTS_FEATURES_PCA_TEST_SUPPORT_H_
