// The interface defaults of common::FeatureExtractor and the text table.
#include "features/feature_extractor.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "features/text_table.h"
#include "foundation/image/basic_image.h"
#include "tests/test_out_dir.h"

namespace {

// Yields a fixed vector of doubles.
class FixedExtractor : public common::FeatureExtractor {
 public:
  explicit FixedExtractor(std::vector<double> values) : values_(std::move(values)) {}
  int32_t get_nb_features() const override { return static_cast<int32_t>(values_.size()); }
  // Ignores the image and replaces the output with the fixed values. The flags pointer is kept as
  // received, so a test can check that the very same address was handed on.
  void compute_features(const common::Image&, std::vector<double>& features, uint8_t* flags) override {
    seen_flags = flags;
    features = values_;
  }
  void init_with_ressources(SearchPathIterator first, SearchPathIterator last,
                            common::RessourcesManager& manager) override {
    // Paths and manager name are copied, because the iterators and the manager reference need not
    // stay valid after the call returns.
    paths.assign(first, last);
    manager_name = manager.get_class_name();
  }
  std::vector<std::shared_ptr<common::Image>> recreate_image(const std::vector<double>&) override { return {}; }
  void set_debug_directory(const std::u16string&) override {}
  void set_print_debug(bool) override {}
  void set_debug_name(const std::string&) override {}
  std::string get_class_name() const override { return "FixedExtractor"; }

  uint8_t* seen_flags = nullptr;
  std::vector<std::u16string> paths;
  std::string manager_name;

 private:
  std::vector<double> values_;
};

// Binary mode leaves line endings as stored, so the comparison with the expected text is exact.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Halves go toward positive infinity: 2.5 becomes 3, but -2.5 becomes -2 and -0.5 becomes 0.
// Values outside the int32_t range are clamped to its limits, and NaN turns into 0. The two
// initial sevens show that the output vector is replaced, not appended to.
TEST(FeatureExtractorDefaults, ExtractRoundsHalvesUpAndPassesTheFlags) {
  FixedExtractor extractor({0.49, 0.5, -0.5, -1.5, 2.5, -2.5, 1e12, -1e12, std::nan("")});
  common::BasicImage image(4, 4, common::kBilevelImage, 300, 300);
  uint8_t flags[2] = {0, 0};
  std::vector<int32_t> features{7, 7};
  extractor.extract(image, features, flags);
  EXPECT_EQ(extractor.seen_flags, flags);
  const std::vector<int32_t> expected{0, 1, 0, -1, 3, -2, std::numeric_limits<int32_t>::max(),
                                      std::numeric_limits<int32_t>::min(), 0};
  EXPECT_EQ(features, expected);
}

// The default index is the name itself parsed as a number. A sign is accepted, but surrounding
// spaces, hexadecimal and words are not. 2147483648 is one above the int32_t maximum and throws
// rather than wrapping to a negative index.
TEST(FeatureExtractorDefaults, FeatureIndexIsADecimalInteger) {
  FixedExtractor extractor({});
  struct Case {
    const char* name;
    bool ok;
    int32_t index;
  };
  const Case cases[] = {{"+17", true, 17},        {"17", true, 17},  {"-2147483648", true, INT32_MIN},
                        {"2147483647", true, INT32_MAX}, {"2147483648", false, 0}, {"", false, 0},
                        {" 1", false, 0},          {"1 ", false, 0},  {"0x10", false, 0},
                        {"std_dev_ratio", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.ok) {
      EXPECT_EQ(extractor.get_feature_index(c.name), c.index);
    } else {
      EXPECT_THROW(extractor.get_feature_index(c.name), boost::bad_lexical_cast);
    }
  }
  EXPECT_EQ(extractor.get_feature_name(-3), "-3");
  EXPECT_EQ(extractor.get_vector_size(), 0);
}

TEST(FeatureExtractorDefaults, CloneIsRefusedWithTheClassName) {
  FixedExtractor extractor({});
  try {
    extractor.clone(false);
    FAIL() << "clone did not throw";
  } catch (const std::string& text) {
    EXPECT_EQ(text, "the function clone() is not implmented for class FixedExtractor");
  }
}

// Seventeen significant digits are enough to restore any double, which is why 0.1 appears as
// 0.10000000000000001 while 300 stays short. Integer features are described through the same text
// as their double equivalents.
TEST(FeatureExtractorDefaults, DescribeFeaturesIsATableOfLosslessValues) {
  FixedExtractor extractor({});
  const std::vector<double> values{0.1, -std::numeric_limits<double>::infinity(), std::nan(""), 300.0};
  const std::string text = extractor.describe_features(values);
  const std::string expected =
      " | index name value              \n"
      "-|-------------------------------\n"
      " | 0     0    0.10000000000000001\n"
      " | 1     1    -inf               \n"
      " | 2     2    nan                \n"
      " | 3     3    300                \n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(extractor.describe_int_features({3}), extractor.describe_features({3.0}));
  // The sign bit of a NaN is kept in the text.
  EXPECT_EQ(common::feature_value_text(-std::nan("")), "-nan");
}

TEST(FeatureExtractorDefaults, FeatureFileIsReplacedOnEachWrite) {
  const std::filesystem::path dir =
      test_support::test_out_dir("features_test_out/describe");
  // Removing the directory clears earlier runs and also means that the write has to create it.
  // Three values are written before one, so leftover rows from an append would show in the
  // comparison.
  std::filesystem::remove_all(dir);
  FixedExtractor extractor({});
  extractor.write_feature_string_representation(dir.u16string(), {1.0, 2.0, 3.0});
  extractor.write_feature_string_representation(dir.u16string(), {4.0});
  EXPECT_EQ(read_file(dir / "feature_string_represnetation.txt"), extractor.describe_features({4.0}) + "\n");
}

// A single directory is passed on as a range of one path, together with the manager that the
// extractor creates by default.
TEST(FeatureExtractorDefaults, InitHandsOneDirectoryAndAPlainManager) {
  FixedExtractor extractor({});
  extractor.init(u"some/dir");
  EXPECT_EQ(extractor.paths, std::vector<std::u16string>{u"some/dir"});
  EXPECT_EQ(extractor.manager_name, "RessourcesManager");
  EXPECT_EQ(extractor.create_ressources_manager()->get_class_name(), "RessourcesManager");
  EXPECT_EQ(common::FeatureExtractor::get_base_class_name(), "FeatureExtractor");
}

// set_cell takes the column first, then the row. A column is as wide as its longest text, and one
// space precedes it, so the rule has (1 + 5) + (1 + 4) = 11 dashes.
TEST(TextTable, RendersPaddedColumnsWithoutSeparatorsBetweenThem) {
  ocr::TextTable table(2, 2);
  table.set_header(0, "index");
  table.set_header(1, "name");
  table.set_cell(0, 0, "0");
  table.set_cell(1, 0, "a");
  table.set_cell(0, 1, "12");
  // The tab is rendered as a space, since a tab would occupy a varying width and upset the
  // alignment.
  table.set_cell(1, 1, "b\tc");
  // Positions outside the table, negative ones included, are ignored without an error.
  table.set_cell(5, 0, "ignored");
  table.set_cell(0, -1, "ignored");
  table.set_header(-1, "ignored");
  EXPECT_EQ(table.render(), " | index name\n-|-----------\n | 0     a   \n | 12    b c \n");
}

// Without rows, the header and rule remain, and the two columns of width 0 still take one space
// apiece. Without columns, a bare bar is printed for both rows.
TEST(TextTable, EmptyShapes) {
  EXPECT_EQ(ocr::TextTable(2, 0).render(), " |  \n-|--\n");
  EXPECT_EQ(ocr::TextTable(0, 2).render(), " |\n-|\n |\n |\n");
}

}  // namespace
