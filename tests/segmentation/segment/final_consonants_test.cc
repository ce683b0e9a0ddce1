// Segmentation of rendered Hangul lines without spaces whose syllables all
// end in a final consonant: the row of final consonants under the initials
// and vowels belongs to the same line, whatever the line's length, the font,
// the resolution or a slight turn of the page, while closely set lines and
// vertical columns of the same syllables stay apart, on a page labelled
// Korean or not; closely set Latin lines are never taken for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"

namespace {

using test_support::PageLayout;
using test_support::TextLine;

// Hangul syllable of initial l, vowel v and final t (t >= 1: with a final
// consonant).
char32_t syllable(int l, int v, int t) { return static_cast<char32_t>(0xAC00 + (l * 21 + v) * 28 + t); }

// n syllables, each with a final consonant, their parts taken in steps
// through the tables so that neighbours differ; vowels of the given list.
std::u32string closed_syllables(size_t n, const std::vector<int>& vowels, int seed) {
  std::u32string s;
  for (size_t i = 0; i < n; ++i) {
    const int k = static_cast<int>(i) + seed;
    s.push_back(syllable((k * 7) % 19, vowels[static_cast<size_t>(k * 5) % vowels.size()], 1 + (k * 11) % 27));
  }
  return s;
}

// Vowels beside the initial (ㅏ ㅐ ㅑ ㅓ ㅔ ㅕ ㅣ): two parts side by side
// above the final consonant.
const std::vector<int> kSideVowels{0, 1, 2, 4, 5, 6, 20};
// Every vowel, those under the initial (ㅗ ㅜ ㅡ ...) among them.
const std::vector<int> kAllVowels{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

struct Case {
  const char* name;
  std::u32string text;
  const char* font;  // below /usr/share/fonts
};

std::vector<Case> cases() {
  std::vector<Case> out;
  for (const size_t n : {6u, 10u, 24u, 40u}) {
    out.push_back({"side vowels", closed_syllables(n, kSideVowels, 0), "truetype/nanum/NanumGothic.ttf"});
    out.push_back({"all vowels", closed_syllables(n, kAllVowels, 3), "truetype/nanum/NanumGothic.ttf"});
    out.push_back({"serif", closed_syllables(n, kSideVowels, 1), "truetype/nanum/NanumMyeongjo.ttf"});
    out.push_back({"Noto", closed_syllables(n, kAllVowels, 2), "opentype/noto/NotoSansCJK-Regular.ttc"});
  }
  // Words of everyday text, run together.
  out.push_back({"words", U"한국민정법성원천명칙헌권결들번력받특별협약", "truetype/nanum/NanumGothic.ttf"});
  return out;
}

// Noto Sans CJK face of Korean in the collection.
int face_of(const std::string& font) { return font.find("NotoSansCJK") != std::string::npos ? 1 : 0; }

double overlap(double a0, double a1, double b0, double b1) {
  return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
}

// The boxes found, for the failure messages.
std::string describe(const std::vector<segment_test::ReadLine>& lines) {
  std::string out = "found lines:";
  for (const auto& l : lines) {
    out += " (" + std::to_string(static_cast<int>(l.box.x_min)) + "," + std::to_string(static_cast<int>(l.box.y_min)) +
           ")-(" + std::to_string(static_cast<int>(l.box.x_max)) + "," + std::to_string(static_cast<int>(l.box.y_max)) +
           ")";
  }
  return out;
}

struct Variant {
  double dpi;
  double rotation;
};

class FinalConsonants : public ::testing::TestWithParam<Variant> {};

// How a case's syllables are laid out on the page.
struct Layout {
  int lines;
  double spacing;  // times the font size
  bool vertical;
  // The page's language: an engine of several scripts segments under the
  // first of its languages, which need not be Korean.
  common::LanguageTag language = common::KOREAN;
};

TEST_P(FinalConsonants, AreOneLineWithTheirSyllables) {
  auto segmentor = segment_test::make_segmentor();
  for (const Case& c : cases()) {
    const test_support::Font font{std::string("/usr/share/fonts/") + c.font, face_of(c.font)};
    if (!test_support::font_available(font)) GTEST_SKIP() << "missing font " << font.path;
    // One line; three with the renderer's leading; three closely set; three
    // columns of vertical text, whose direction must not turn horizontal;
    // a line segmented under another language.
    for (const Layout& l : {Layout{1, 1.6, false}, Layout{3, 1.6, false}, Layout{3, 1.25, false},
                            Layout{3, 1.6, true}, Layout{1, 1.6, false, common::JAPANESE}}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.text.size()) + " syllables, " +
                   std::to_string(l.lines) + (l.vertical ? " columns " : " lines ") + std::to_string(l.spacing) +
                   " apart, " + c.font + (l.language == common::KOREAN ? "" : ", another language"));
      PageLayout layout;
      layout.line_spacing = l.spacing;
      layout.vertical = l.vertical;
      layout.dpi = GetParam().dpi;
      layout.rotation_degrees = GetParam().rotation;
      std::vector<TextLine> drawn(static_cast<size_t>(l.lines), TextLine{c.text, font});
      const auto page = test_support::render_page(drawn, layout);
      ocr_asian::SegmentedText* text = segmentor->segment(&page.grey, page.binarized, l.language, nullptr, nullptr);
      EXPECT_EQ(text->get_text_direction(), l.vertical ? ocr_asian::kVerticalText : ocr_asian::kHorizontalText);
      const auto found = segment_test::read_lines(*text);
      EXPECT_EQ(found.size(), drawn.size()) << describe(found);
      if (found.size() != drawn.size()) continue;
      for (size_t i = 0; i < found.size(); ++i) {
        const Box& f = found[i].box;
        const Box& d = page.line_boxes[i];
        SCOPED_TRACE("line " + std::to_string(i));
        // Along the line, across it, and its thickness against the drawn one.
        const double along = l.vertical ? overlap(f.y_min, f.y_max, d.y_min, d.y_max) / d.height()
                                        : overlap(f.x_min, f.x_max, d.x_min, d.x_max) / d.width();
        const double across = l.vertical ? overlap(f.x_min, f.x_max, d.x_min, d.x_max) / d.width()
                                         : overlap(f.y_min, f.y_max, d.y_min, d.y_max) / d.height();
        const double thickness = l.vertical ? f.width() / d.width() : f.height() / d.height();
        EXPECT_GT(along, 0.9) << describe(found);
        EXPECT_GT(across, 0.8) << describe(found);
        EXPECT_LT(thickness, 1.5) << describe(found);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, FinalConsonants,
                         ::testing::Values(Variant{300, 0.0}, Variant{150, 0.0}, Variant{400, 0.0}, Variant{300, 0.5},
                                           Variant{150, 0.5}, Variant{400, 0.5}),
                         [](const ::testing::TestParamInfo<Variant>& info) {
                           return std::to_string(static_cast<int>(info.param.dpi)) + "dpi" +
                                  (info.param.rotation != 0.0 ? "_turned" : "");
                         });

}  // namespace

namespace {

// Closely set lines of Latin text in bold faces, whose letters touch into
// wide atoms, under Korean and under another language: no two lines are
// taken for one (the row test must not take a whole line of text under a
// line for a row of lower parts). Lines with and without ascenders and
// descenders alternate.
TEST(FinalConsonants, CloselySetLatinLinesStayApart) {
  const std::u32string texts[] = {U"Summary of the rummaging in Hamburg", U"some more ammo was even rarer now",
                                  U"Paying quickly: jugs, pegs and gypsy", U"mean numeral, summer sun, nine crowns"};
  for (const char* file : {"truetype/dejavu/DejaVuSans-Bold.ttf", "truetype/dejavu/DejaVuSerif-Bold.ttf"}) {
    const test_support::Font font{std::string("/usr/share/fonts/") + file, 0};
    if (!test_support::font_available(font)) GTEST_SKIP() << "missing font " << font.path;
    for (const double dpi : {150.0, 300.0}) {
      for (const double spacing : {1.15, 1.3}) {
        for (const common::LanguageTag language : {common::KOREAN, common::JAPANESE}) {
          SCOPED_TRACE(std::string(file) + ", " + std::to_string(dpi) + " dpi, " + std::to_string(spacing) +
                       (language == common::KOREAN ? ", Korean" : ", another language"));
          PageLayout layout;
          layout.dpi = dpi;
          layout.line_spacing = spacing;
          std::vector<TextLine> drawn;
          for (int repeat = 0; repeat < 2; ++repeat) {
            for (const std::u32string& t : texts) drawn.push_back(TextLine{t, font});
          }
          const auto page = test_support::render_page(drawn, layout);
          auto segmentor = segment_test::make_segmentor();
          segmentor->set_text_direction(ocr_asian::kHorizontalText);
          ocr_asian::SegmentedText* text = segmentor->segment(&page.grey, page.binarized, language, nullptr, nullptr);
          // No line found takes in two drawn lines (a detached part of a
          // letter may be a line of its own: that is not this test's case).
          const auto found = segment_test::read_lines(*text);
          EXPECT_GE(found.size(), drawn.size()) << describe(found);
          for (const auto& f : found) {
            int spanned = 0;
            for (const Box& d : page.line_boxes) {
              if (overlap(f.box.y_min, f.box.y_max, d.y_min, d.y_max) > 0.5 * d.height()) ++spanned;
            }
            EXPECT_LE(spanned, 1) << describe(found);
          }
        }
      }
    }
  }
}

}  // namespace
