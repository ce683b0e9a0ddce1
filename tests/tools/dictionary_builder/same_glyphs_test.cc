// Characters drawn alike, judged on the core training fonts: the Latin,
// Greek and Cyrillic capitals that most designs share, and characters that
// only resemble each other (the letter O and the digit zero, the mouth and
// the enclosure radical, the ideograph one and the long-vowel mark). Small
// marks whose models lie near each other and that differ only in size or
// place: the full stop and the middle dot, the hyphen and the low line.
// The small kana and their full-size letters, the kana and ideographs
// drawn as one shape, the letters drawn as their capital made smaller.
#include "tools/dictionary_builder/same_glyphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/model_builder.h"

namespace dictionary_builder {
namespace {

using same_proba_table::GlyphPair;

const std::vector<char16_t> kCharacters = {u'0', u'A', u'O', u'o', u'\u0391', u'\u039F', u'\u0410',
                                           u'\u041E', u'\u043E', u'\u4E00', u'\u53E3', u'\u56D7', u'\u30FC'};

// The usable flags that keep the one font whose file name holds name.
std::vector<bool> only_font(const std::vector<ResolvedFont>& fonts, const std::string& name) {
  std::vector<bool> one(fonts.size(), false);
  for (size_t f = 0; f < fonts.size(); ++f) one[f] = std::string(fonts[f].entry.file).find(name) != std::string::npos;
  return one;
}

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

TEST(LatinLookAlikes, ForeignLettersBorrowTheLatinLetterOneWay) {
  // P with the Cyrillic Р, and the Greek Ρ only with the Cyrillic one; the
  // hyphen with the soft hyphen and the wave dash with the full-width
  // tilde stay two-way; the phonetic ɡ is drawn like g in two fonts only,
  // the Roman numeral one like l, which is no letter.
  const std::vector<GlyphPair> alike = {{u'-', 0xAD}, {u'P', 0x0420}, {0x03A1, 0x0420}, {0x301C, 0xFF5E}};
  const std::vector<GlyphPair> twice = {{u'-', 0xAD}, {u'g', 0x0261}, {u'l', 0x2160}, {u'P', 0x0420}};
  const LatinLookAlikes split = latin_look_alikes(alike, twice);
  EXPECT_EQ(split.alike, (std::vector<GlyphPair>{{u'-', 0xAD}, {0x03A1, 0x0420}, {0x301C, 0xFF5E}}));
  EXPECT_EQ(split.look_alikes,
            (std::vector<same_proba_table::LentPair>{{0x0261, u'g'}, {0x03A1, u'P'}, {0x0420, u'P'}}));
}

TEST(JamoLookAlikes, TheJamoLeaveTheGroupAndBorrowIt) {
  // ㅡ and its half-width form (a width group) are joined with the
  // long-vowel mark and the ideograph one; the box-drawing bar only with the
  // long-vowel mark. The ideographs 口 and 囗 stay as they are.
  const std::vector<same_proba_table::Group> variants = {{{0x3161, 0}, {0xFFDA, 0}}};
  const std::vector<GlyphPair> pairs = {{0x30FC, 0x3161}, {0x3161, 0x4E00}, {0x2500, 0x30FC}, {0x53E3, 0x56D7}};
  const JamoLookAlikes split = jamo_look_alikes(variants, pairs);
  EXPECT_EQ(split.pairs, (std::vector<GlyphPair>{{0x2500, 0x30FC}, {0x2500, 0x4E00}, {0x2500, 0x30FC}, {0x53E3, 0x56D7}}));
  EXPECT_EQ(split.look_alikes, (std::vector<same_proba_table::LentPair>{{0x3161, 0x2500}, {0xFFDA, 0x2500}}));
  const auto entries = same_proba_table::unordered_entries(same_proba_table::join_pairs(variants, split.pairs),
                                                           split.look_alikes);
  for (const auto& e : entries) {
    if (e.key.is_rotated != 0) continue;
    const bool has_jamo = std::find(e.list.begin(), e.list.end(), common::ExtendedUnicode{0x3161, 0}) != e.list.end();
    if (e.key.unicode == 0x3161 || e.key.unicode == 0xFFDA) {
      EXPECT_EQ(e.list.size(), 5u) << e.key.unicode;
    } else {
      EXPECT_FALSE(has_jamo) << e.key.unicode;
    }
  }
}

// A model of c whose mean lies at centre on a fixed pattern of kModelDims
// features.
constexpr int32_t kModelDims = 301;
ClusterModel model_at(char16_t c, double centre, double variance = 64.0) {
  ClusterModel m;
  m.value = {c, 0};
  m.nb_samples = 40;
  for (int32_t d = 0; d < kModelDims; ++d) {
    m.mean.push_back(centre + (d % 7) * 10.0);
    m.variance.push_back(variance);
  }
  m.min_ratio = m.max_ratio = m.mean[0];
  return m;
}

// A full stop and a middle dot a hair apart; an ideograph far from both,
// whose nearest model is one of the two but not the other way round
// (similar lists of one model); and two letters a hair apart, one of them
// ten times as spread.
TEST(SameGlyphs, NearModelsAreNearBothWays) {
  const std::vector<ClusterModel> models{model_at(u'.', 200.0), model_at(u'\u00B7', 201.0),
                                         model_at(u'\u4E00', 600.0), model_at(u'A', 400.0),
                                         model_at(u'B', 401.0, 6400.0)};
  const auto tree = assemble_dictionary(models, WeightOptions{}, kModelDims);
  apply_search_settings(*tree, SearchSettings{});
  fill_similar_models(*tree, 1, 2);
  std::vector<GlyphPair> spread_apart;
  EXPECT_EQ(find_near_models(*tree, {}, &spread_apart), (std::vector<GlyphPair>{{u'.', u'\u00B7'}}));
  // The letters are near both ways, but their spreads keep them apart.
  EXPECT_EQ(spread_apart, (std::vector<GlyphPair>{{u'A', u'B'}}));
}

// The letter o with eight characters drawn like it, all nearer it than the
// full stop is (on the far side from it): passed over as o's own glyph,
// they leave the full stop first in o's similar list; counted, they fill
// its first places. The characters of the glyph pair among themselves only
// when counted.
TEST(SameGlyphs, NearModelsPassOverTheOwnGlyph) {
  // More members than the neighbours looked at, each nearer o than the full
  // stop is: taken one by one they fill o's list.
  std::u16string family = u"oOｏＯοΟоО〇";
  for (char16_t c = u'\u2460'; family.size() <= kNearNeighbours + 1; ++c) family.push_back(c);
  std::vector<ClusterModel> models;
  for (size_t i = 0; i < family.size(); ++i) {
    models.push_back(model_at(family[i], 300.0 - 0.1 * static_cast<double>(i)));
  }
  models.push_back(model_at(u'\u3002', 302.0));
  const auto tree = assemble_dictionary(models, WeightOptions{}, kModelDims);
  apply_search_settings(*tree, SearchSettings{});
  fill_similar_models(*tree, static_cast<int32_t>(family.size() + 4), 2);
  const auto has = [](const std::vector<GlyphPair>& pairs, GlyphPair p) {
    return std::find(pairs.begin(), pairs.end(), p) != pairs.end();
  };

  same_proba_table::Group one_glyph;
  for (char16_t c : family) one_glyph.push_back({c, 0});
  const std::vector<GlyphPair> as_one = find_near_models(*tree, {one_glyph});
  EXPECT_TRUE(has(as_one, {u'o', u'\u3002'}));
  EXPECT_FALSE(has(as_one, {u'O', u'o'}));

  const std::vector<GlyphPair> one_by_one = find_near_models(*tree, {});
  EXPECT_FALSE(has(one_by_one, {u'o', u'\u3002'}));
  EXPECT_TRUE(has(one_by_one, {u'O', u'o'}));
}

TEST(SameGlyphs, SmallMarksApartOnlyInSizeOrPlace) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const std::vector<GlyphPair> candidates{{u'-', u'_'}, {u'.', u'\u00B7'}, {u'I', u'l'}, {u'O', u'o'}};
  // The dots sit at other heights, the dashes at other heights; the
  // letters are too large to count as marks, or the same size and place.
  EXPECT_EQ(keep_pairs_apart_in_size(candidates, fonts, std::vector<bool>(fonts.size(), true), 4),
            (std::vector<GlyphPair>{{u'-', u'_'}, {u'.', u'\u00B7'}}));
  // One font does not make a pair.
  EXPECT_TRUE(keep_pairs_apart_in_size(candidates, fonts, only_font(fonts, "DejaVuSans.ttf"), 2).empty());
}

// Of pairs of near models whose spread terms lie apart, the ideographic
// full stop and o, and the full stop and the middle dot, are small marks of
// one shape at two sizes (however few pixels the dot has). A rule and a
// tee, the apostrophe and a half block, the comma and a kana, a dotted rule
// and the four dots of 灬 are not one shape. The vertical line and the
// ideograph stroke 丨, or the double quote and the numeral Ⅱ, are, but
// one of them is no small mark. Paired, they joined l with 丨 ("l中" read
// 冲) and "ll" read Ⅱ.
TEST(SameGlyphs, SmallMarksOfOneShapeOutlastTheirSpreadTerms) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const std::vector<GlyphPair> candidates{{u'o', u'\u3002'}, {u'.', u'\u00B7'}, {u'\u2500', u'\u252C'},
                                          {u'\'', u'\u258C'}, {u',', u'\u30B0'}, {u'\u2508', u'\u706C'},
                                          {u'|', u'\u4E28'}, {u'"', u'\u2161'}};
  EXPECT_EQ(keep_pairs_of_one_shape(candidates, fonts, std::vector<bool>(fonts.size(), true), 4),
            (std::vector<GlyphPair>{{u'.', u'\u00B7'}, {u'o', u'\u3002'}}));
  // One font does not make a pair.
  EXPECT_TRUE(keep_pairs_of_one_shape(candidates, fonts, only_font(fonts, "ipag.ttf"), 2).empty());
}

// The semicolon and the small colon, or the full-width colon and
// semicolon, would tie the semicolon with the colon; the full stop and the
// middle dot, and the ideographic full stop and the letter ieung, join no
// ASCII sign to another.
TEST(SameGlyphs, NoPairTiesTwoAsciiSignsThroughAForm) {
  const std::vector<same_proba_table::Group> groups =
      same_proba_table::read_variant_groups(same_proba_table::kDefaultUnicodeData);
  const std::vector<GlyphPair> pairs{{u';', u'\uFE55'}, {u'\uFF1A', u'\uFF1B'}, {u'.', u'\u00B7'}, {u'\u3002', u'\u3147'}};
  EXPECT_EQ(keep_pairs_of_one_ascii_sign(pairs, groups),
            (std::vector<GlyphPair>{{u'.', u'\u00B7'}, {u'\u3002', u'\u3147'}}));
  // Through a mark of neither: the ratio sign joins the semicolon first, so
  // it cannot join the colon's small form after.
  EXPECT_EQ(keep_pairs_of_one_ascii_sign({{u'\u2236', u'\uFF1B'}, {u'\u2236', u'\uFE55'}}, groups),
            (std::vector<GlyphPair>{{u'\u2236', u'\uFF1B'}}));
}

// The hyphen, the low line, the horizontal bar, the long-vowel mark and the
// ideograph one are each drawn as one solid bar, whatever their lengths and
// heights; the equals sign is two bars, the vertical line stands, the full
// stop is as high as wide, and the mouth and the tilde are no bars at all.
TEST(Bars, TheCharactersDrawnAsOneSolidBarPairWithTheFirst) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const std::vector<char16_t> characters{u'\u4E00', u'=', u'_', u'|', u'.', u'~', u'\u2015', u'\u30FC', u'-', u'\u53E3'};
  EXPECT_EQ(bar_pairs(characters, fonts, std::vector<bool>(fonts.size(), true), 4),
            (std::vector<GlyphPair>{{u'-', u'_'}, {u'-', u'\u2015'}, {u'-', u'\u30FC'}, {u'-', u'\u4E00'}}));
  // One font does not make a bar.
  EXPECT_TRUE(bar_pairs(characters, fonts, only_font(fonts, "DejaVuSans.ttf"), 2).empty());
}

// Of near models, the kana and ideographs that the gothic designs draw as
// one shape pair (ト and 卜, ロ and 口); those that only lie near each
// other (と and 匕, カ and 方) and a pair without an ideograph do not.
TEST(KanaIdeographs, PairWhenTwoFontsDrawThemAsOneShape) {
  const std::vector<ResolvedFont> fonts = resolve_fonts(core_training_fonts(), "/usr/share/fonts");
  const std::vector<GlyphPair> candidates{
      {u'ト', u'卜'}, {u'と', u'匕'}, {u'カ', u'方'}, {u'口', u'ロ'}, {u'ロ', u'口'}, {u'ニ', u'ヌ'}};
  EXPECT_EQ(kana_ideograph_pairs(candidates, fonts, std::vector<bool>(fonts.size(), true), 4),
            (std::vector<GlyphPair>{{u'ト', u'卜'}, {u'ロ', u'口'}}));
  // One font does not make a pair.
  EXPECT_TRUE(kana_ideograph_pairs(candidates, fonts, only_font(fonts, "ipag.ttf"), 2).empty());
}

// By their names in Debian's Unicode database: each small kana with its
// full-size letter, when the inventory holds both.
TEST(SmallKana, PairWithTheirFullSizeLetters) {
  const std::vector<char16_t> characters = {
      u'ぁ', u'あ', u'ッ', u'ツ', u'ｧ', u'ｱ', u'ㇰ', u'ク',
      u'ゕ',         // small ka, without か
      u'ァ',         // small a, without ア
      u'a', u'ａ'};  // "LATIN SMALL LETTER A" is no kana
  const std::vector<GlyphPair> pairs =
      small_kana_pairs(characters, same_proba_table::read_character_names(same_proba_table::kDefaultUnicodeData));
  const std::vector<GlyphPair> expected = {{u'ぁ', u'あ'}, {u'ク', u'ㇰ'}, {u'ッ', u'ツ'}, {u'ｧ', u'ｱ'}};
  EXPECT_EQ(pairs, expected);
}

// The letters drawn as their capital made smaller pair with it, where the
// characters hold both; the others (a, k, p) do not.
TEST(CasePairs, LettersOfOneShapeWithTheirCapitals) {
  const std::vector<char16_t> characters = {u'a', u'A', u'c', u'C', u'k', u'K', u'o', u'O', u'p', u'P', u'x', u'X', u'z'};
  EXPECT_EQ(case_pairs_of_one_shape(characters),
            (std::vector<GlyphPair>{{u'C', u'c'}, {u'O', u'o'}, {u'X', u'x'}}));
}

// The plus sign pairs with 十 where the characters hold both; not with the
// crosses, which share 十's score already, nor the full-width plus sign,
// which the Unicode variants join with it.
TEST(PlusSignPairs, ThePlusSignAndTen) {
  EXPECT_EQ(plus_sign_pairs({u'a', u'\u253C', u'\u5341', u'\uFF0B', u'+'}), (std::vector<GlyphPair>{{u'+', u'\u5341'}}));
  EXPECT_TRUE(plus_sign_pairs({u'+', u'\u253C', u'\uFF0B'}).empty());
  EXPECT_TRUE(plus_sign_pairs({u'\u5341', u'\u253C'}).empty());
}

// The white circle pairs with the ideographic full stop, and 十 with the
// box-drawing crosses, where the characters hold both; not the double
// cross ╬, nor the ASCII plus sign.
TEST(ThinStrokePairs, TheRingsAndTheCrosses) {
  EXPECT_EQ(thin_stroke_pairs({u'a', u'\u3002', u'\u25CB', u'\u5341', u'\u253C', u'\u254B', u'\u256A', u'\u256C', u'+'}),
            (std::vector<GlyphPair>{{u'\u253C', u'\u5341'}, {u'\u254B', u'\u5341'}, {u'\u256A', u'\u5341'}, {u'\u25CB', u'\u3002'}}));
  EXPECT_TRUE(thin_stroke_pairs({u'\u3002', u'o', u'\u253C'}).empty());
  EXPECT_TRUE(thin_stroke_pairs({u'\u25CB', u'\u5341'}).empty());
}

}  // namespace
}  // namespace dictionary_builder
