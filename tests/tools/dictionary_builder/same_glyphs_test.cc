// Characters drawn alike, judged on the core training fonts: the Latin,
// Greek and Cyrillic capitals that most designs share, and characters that
// only resemble each other (the letter O and the digit zero, the mouth and
// the enclosure radical, the ideograph one and the long-vowel mark).
#include "tools/dictionary_builder/same_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/dictionary_builder/fonts.h"

namespace dictionary_builder {
namespace {

using same_proba_table::GlyphPair;

const std::vector<char16_t> kCharacters = {u'0', u'A', u'O', u'o', u'\u0391', u'\u039F', u'\u0410',
                                           u'\u041E', u'\u043E', u'\u4E00', u'\u53E3', u'\u56D7', u'\u30FC'};

TEST(SameGlyphs, LatinGreekAndCyrillicCapitalsAreDrawnAlike) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const std::vector<GlyphPair> pairs =
      find_pairs_drawn_alike(kCharacters, fonts, std::vector<bool>(fonts.size(), true), 4);
  const std::vector<GlyphPair> expected = {
      {u'A', u'\u0391'}, {u'A', u'\u0410'}, {u'O', u'\u039F'}, {u'O', u'\u041E'}, {u'o', u'\u043E'},
      {u'\u0391', u'\u0410'}, {u'\u039F', u'\u041E'},
  };
  EXPECT_EQ(pairs, expected);
}

TEST(SameGlyphs, TwoFontsMustDrawThePairAlike) {
  // DejaVu Sans draws A and the Cyrillic A the same, and so does its bold;
  // one font is not enough, and the fonts left out count on neither side.
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  std::vector<bool> sans(fonts.size(), false), sans_and_bold(fonts.size(), false);
  for (size_t f = 0; f < fonts.size(); ++f) {
    const std::string file = fonts[f].entry.file;
    sans[f] = file == "truetype/dejavu/DejaVuSans.ttf";
    sans_and_bold[f] = sans[f] || file == "truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  const std::vector<char16_t> letters = {u'A', u'B', u'\u0410'};
  EXPECT_TRUE(find_pairs_drawn_alike(letters, fonts, sans, 2).empty());
  EXPECT_EQ(find_pairs_drawn_alike(letters, fonts, sans_and_bold, 2), (std::vector<GlyphPair>{{u'A', u'\u0410'}}));
}

}  // namespace
}  // namespace dictionary_builder
