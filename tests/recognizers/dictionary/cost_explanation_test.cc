// The accurate-cost table of a feature dictionary's model: its rows, its
// two totals, the detail text, both vector forms and unequal lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recognizers/dictionary/feature_tree.h"

namespace {

// Checks the text table that explain() builds for one model and one input: the first test compares
// the whole string, the second looks for fragments. A stub extractor supplies the row names, and
// its remaining overrides are there so that the struct can be instantiated. Both tests fill the
// model by hand, the first through the wide vectors and the second through the byte vectors, so
// the expected numbers can be recomputed from the literals.
struct Names : common::FeatureExtractor {
  int32_t get_nb_features() const override { return 3; }
  // The tab in name 1 must come out as one space, otherwise that row would lose its column
  // alignment.
  std::string get_feature_name(int32_t index) const override { return index == 1 ? "tab\there" : "f" + std::to_string(index); }
  void compute_features(const common::Image&, std::vector<double>&, uint8_t*) override {}
  void init_with_ressources(SearchPathIterator, SearchPathIterator, common::RessourcesManager&) override {}
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>&) override { return {}; }
  void set_debug_directory(const std::u16string&) override {}
  void set_print_debug(bool) override {}
  void set_debug_name(const std::string&) override {}
  std::string get_class_name() const override { return "Names"; }
};

// Details show the model's average minus the input, so row 0 is 10 - 22 = -12, while the
// contribution is squared and loses the sign. Padding is part of the comparison.
TEST(CostExplanationTest, RowsTotalsAndDetails) {
  ocr::OptimizedSingleCharacterProperties model;
  model.average = {10, 5, 3};
  model.sqrt_inverse_covariance_matrix_diag = {7, 2, 9};
  model.normal_distribution_coef = 0.5;
  const ocr::OptimizedSingleCharacterProperties input(std::vector<int32_t>{22, 5, 1});
  const std::string text = model.explain(input, Names());
  // (7 x 12)^2 = 7056, 0, (9 x 2)^2 = 324: total 7380, then 7380.5.
  EXPECT_EQ(text,
            std::string(" | index name                        contribution detail (diff * invcov)^2\n") +
            "-|" + std::string(72, '-') + "\n" +
                " | 0     f0                          7056         (-12*7)^2               \n"
                " | 1     tab here                    0            (0*2)^2                 \n"
                " | 2     f2                          324          (2*9)^2                 \n"
                " |       total                       7380                                 \n"
                " |       total with normal dist coef 7380.5                               \n");
}

// Average byte 3 stands for 12, so row 0 is 12 - 10 = 2 at weight 1, and its square 4 is also the
// total.
TEST(CostExplanationTest, CompactModelAndShorterInput) {
  ocr::OptimizedSingleCharacterProperties model;
  model.average_bytes = {3, 1};  // 12 and 4
  model.sqrt_inverse_covariance_matrix_diag_bytes = {1, 1};
  const std::string text = model.explain(ocr::OptimizedSingleCharacterProperties(std::vector<int32_t>{10}), Names());
  EXPECT_NE(text.find(" | 0     f0  "), std::string::npos);
  EXPECT_NE(text.find("(2*1)^2"), std::string::npos);
  EXPECT_EQ(text.find(" | 1 "), std::string::npos) << "only the dimension both hold";
  EXPECT_NE(text.find("total with normal dist coef 4 "), std::string::npos) << "no coefficient: the same total twice";
}

}  // namespace
