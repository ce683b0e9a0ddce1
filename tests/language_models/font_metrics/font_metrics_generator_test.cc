// The font metrics generator run on one installed font: its files read back
// in both forms, hold the measured glyphs and the reference characters, and
// its command line refuses what it does not know.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "language_models/font_metrics/font_metrics.h"

namespace {

const std::filesystem::path kGenerator = std::filesystem::path(ASIAN_BINARY_DIR) / "bin" / "font_metrics_generator";
const std::filesystem::path kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";  // fonts-dejavu-core

class FontMetricsGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("font_metrics_generator_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the generator; its exit code, with its output in output_.
  int run(const std::string& arguments) {
    const auto log = dir_ / "output.txt";
    const std::string command = "\"" + kGenerator.string() + "\" " + arguments + " > \"" + log.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    output_ = text.str();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path dir_;
  std::string output_;
};

TEST_F(FontMetricsGeneratorTest, WritesBothFormsThatReadBack) {
  if (!std::filesystem::exists(kFont)) GTEST_SKIP() << kFont << " is not installed (fonts-dejavu-core)";
  const auto xml = dir_ / "fonts.xml", bin = dir_ / "fonts.bin";
  ASSERT_EQ(run("--chars 'AVa<&' --size 24 --resolution 300 --average-proba 0.5 --output \"" + xml.string() +
                "\" --output \"" + bin.string() + "\" \"" + kFont.string() + "\""),
            0)
      << output_;
  ocr::AllFontMetrics from_xml, from_bin;
  ocr::load_font_metrics(from_xml, xml);
  ocr::load_font_metrics(from_bin, bin);
  ASSERT_EQ(from_bin.font_descriptions.size(), 1u);
  ASSERT_EQ(from_xml.font_descriptions.size(), 1u);
  const ocr::FontDescription& font = from_bin.font_descriptions[0];
  EXPECT_EQ(font.name, u"DejaVu Sans Book");
  EXPECT_EQ(font.size, 24);
  EXPECT_EQ(font.resolution, 300);
  EXPECT_EQ(from_bin.average_proba, 0.5);
  EXPECT_EQ(font.features.values, from_xml.font_descriptions[0].features.values);
  EXPECT_EQ(font.kerning.values, from_xml.font_descriptions[0].kerning.values);
  for (char16_t c : std::u16string(u" 1M_AVa<&")) {
    ASSERT_NE(font.find_glyph(c), nullptr) << static_cast<char>(c);
  }
  // 24 points at 300 dpi make a 100-pixel em: "M" stands on the baseline,
  // about 73 pixels high, and advances about 86.
  const ocr::GlyphMetrics& m = *font.find_glyph(u'M');
  EXPECT_EQ(m.horizontal_box.max.y, 0);
  EXPECT_NEAR(m.horizontal_box.max.y - m.horizontal_box.min.y, 73, 2);
  EXPECT_NEAR(m.size_full_char, 86, 2);
  EXPECT_GT(m.height_full_char, 0);
  // The file serves an evaluation: "M" then "a" as the font sets them.
  const ocr::GlyphMetrics& a = *font.find_glyph(u'M');
  const ocr::GlyphMetrics& v = *font.find_glyph(u'a');
  const int32_t* kern = font.find_kerning(u'M', u'a');
  const double v_origin = a.size_full_char + (kern != nullptr ? *kern : 0);
  const Box box_a{double(a.horizontal_box.max.x), double(a.horizontal_box.max.y), double(a.horizontal_box.min.x),
                  double(a.horizontal_box.min.y)};
  const Box box_v{v_origin + v.horizontal_box.max.x, double(v.horizontal_box.max.y), v_origin + v.horizontal_box.min.x,
                  double(v.horizontal_box.min.y)};
  EXPECT_NEAR(from_bin.best_font_distance(u"M", false, box_a, u"a", false, box_v, 2, false, nullptr), 0.0, 1e-9);
}

TEST_F(FontMetricsGeneratorTest, CjkFontGetsFullWidthCellsBothWays) {
  const std::filesystem::path font = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";  // fonts-ipafont-gothic
  if (!std::filesystem::exists(font)) GTEST_SKIP() << font << " is not installed (fonts-ipafont-gothic)";
  const auto bin = dir_ / "cjk.bin";
  ASSERT_EQ(run("--chars 'あい' --output \"" + bin.string() + "\" \"" + font.string() + "\""), 0) << output_;
  ocr::AllFontMetrics metrics;
  ocr::load_font_metrics(metrics, bin);
  ASSERT_EQ(metrics.font_descriptions.size(), 1u);
  const ocr::GlyphMetrics* a = metrics.font_descriptions[0].find_glyph(u'あ');
  ASSERT_NE(a, nullptr);
  // A 100-pixel em cell along both lines; the vertical ink hangs below the
  // origin, centred on the column.
  EXPECT_EQ(a->size_full_char, 100);
  EXPECT_EQ(a->height_full_char, 100);
  EXPECT_GT(a->vertical_box.min.y, 0);
  EXPECT_LT(a->vertical_box.max.y, 100);
  EXPECT_NEAR(a->vertical_box.min.x + a->vertical_box.max.x, 0, 3);
  // Two characters set as the font sets them, down a column.
  const ocr::GlyphMetrics* i = metrics.font_descriptions[0].find_glyph(u'い');
  ASSERT_NE(i, nullptr);
  const Box box_a{double(a->vertical_box.max.x), double(a->vertical_box.max.y), double(a->vertical_box.min.x),
                  double(a->vertical_box.min.y)};
  const double o = a->height_full_char;
  const Box box_i{double(i->vertical_box.max.x), o + i->vertical_box.max.y, double(i->vertical_box.min.x),
                  o + i->vertical_box.min.y};
  EXPECT_NEAR(metrics.best_font_distance(u"あ", false, box_a, u"い", false, box_i, 1, false, nullptr), 0.0, 1e-9);
}

// Vertical text sets the full-width comma and full stops, brackets and
// dashes in vertical forms: the comma in the top-right corner of its cell,
// a bracket already on its side. ASCII turns with the Latin text, and a font
// without the vertical forms keeps the glyph's own vertical metrics.
TEST_F(FontMetricsGeneratorTest, VerticalMetricsOfCharactersSetInVerticalForms) {
  const std::filesystem::path noto = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";  // fonts-noto-cjk
  const std::filesystem::path ipa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";  // fonts-ipafont-gothic
  if (!std::filesystem::exists(noto) || !std::filesystem::exists(ipa)) {
    GTEST_SKIP() << "fonts-noto-cjk or fonts-ipafont-gothic is not installed";
  }
  const auto bin = dir_ / "vertical.bin";
  ASSERT_EQ(run("--chars '、「(あ' --output \"" + bin.string() + "\" \"" + noto.string() + "\" \"" + ipa.string() +
                "\""),
            0)
      << output_;
  ocr::AllFontMetrics metrics;
  ocr::load_font_metrics(metrics, bin);
  // Every face of the collection, then IPA Gothic.
  ASSERT_GE(metrics.font_descriptions.size(), 2u);
  const ocr::FontDescription& with_forms = metrics.font_descriptions.front();
  const ocr::FontDescription& without = metrics.font_descriptions.back();
  const ocr::GlyphMetrics* comma = with_forms.find_glyph(u'、');
  const ocr::GlyphMetrics* bracket = with_forms.find_glyph(u'「');
  const ocr::GlyphMetrics* paren = with_forms.find_glyph(u'(');
  ASSERT_TRUE(comma != nullptr && bracket != nullptr && paren != nullptr);
  // Set across: bottom left of the cell. Down a column: right of the centre
  // line, in the top half.
  EXPECT_LT(comma->horizontal_box.max.x, 50);
  EXPECT_GT(comma->horizontal_box.min.y, -50);
  EXPECT_GT(comma->vertical_box.min.x, 0);
  EXPECT_LT(comma->vertical_box.max.y, 50);
  EXPECT_FALSE(comma->vertical_box_already_rotated);
  // The corner bracket lies on its side: wider than tall down a column.
  EXPECT_TRUE(bracket->vertical_box_already_rotated);
  EXPECT_GT(bracket->vertical_box.max.x - bracket->vertical_box.min.x,
            bracket->vertical_box.max.y - bracket->vertical_box.min.y);
  EXPECT_FALSE(paren->vertical_box_already_rotated);
  EXPECT_GT(paren->vertical_box.max.y - paren->vertical_box.min.y,
            paren->vertical_box.max.x - paren->vertical_box.min.x);
  // IPA Gothic maps no vertical forms: its comma keeps its own place.
  const ocr::GlyphMetrics* plain = without.find_glyph(u'、');
  ASSERT_NE(plain, nullptr);
  EXPECT_LT(plain->vertical_box.max.x, 0);
  EXPECT_GT(plain->vertical_box.min.y, 50);
  EXPECT_FALSE(without.find_glyph(u'「')->vertical_box_already_rotated);
}

TEST_F(FontMetricsGeneratorTest, CommandLineErrors) {
  EXPECT_EQ(run("--help"), 0);
  EXPECT_NE(output_.find("usage: font_metrics_generator"), std::string::npos);

  EXPECT_EQ(run("--frobnicate --output x.bin \"" + kFont.string() + "\""), 2);
  EXPECT_NE(output_.find("unknown option --frobnicate"), std::string::npos) << output_;

  const auto missing = dir_ / "missing.ttf";
  EXPECT_EQ(run("--output \"" + (dir_ / "x.bin").string() + "\" \"" + missing.string() + "\""), 2);
  EXPECT_NE(output_.find("font file not found: " + missing.string()), std::string::npos) << output_;
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.bin"));

  EXPECT_EQ(run("--output x.txt \"" + kFont.string() + "\""), 2);
  EXPECT_NE(output_.find("must end in .xml or .bin"), std::string::npos) << output_;

  EXPECT_EQ(run("--average-proba 0 --output x.bin \"" + kFont.string() + "\""), 2);
  EXPECT_NE(output_.find("--average-proba takes a number above 0"), std::string::npos) << output_;
}

}  // namespace
