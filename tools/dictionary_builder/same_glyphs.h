// Characters that the training fonts draw alike although the Unicode
// database does not relate them: the Latin, Greek and Cyrillic capitals A,
// B, E, H, O, P, T, X, the small a, c, e, o, p, x, y and the Cyrillic ones,
// the hyphen and the soft hyphen, the wave dash and the full-width tilde.
// Their models cannot tell them apart in most designs, and a reading then
// goes to whichever lies nearer by a hair (a Latin word read as Cyrillic
// letters); in the same-probability table they share one score and the
// text around them decides.
//
// Two characters are drawn alike when their renders (coverage, size and
// place on the baseline, at one em size) are the same in at least two of the
// fonts that draw both, and in at least as many of them as draw them apart.
#ifndef TOOLS_DICTIONARY_BUILDER_SAME_GLYPHS_H_
#define TOOLS_DICTIONARY_BUILDER_SAME_GLYPHS_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "recognizers/dictionary/feature_tree.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/same_proba_table/same_proba_table.h"

namespace dictionary_builder {

inline constexpr int32_t kSameGlyphEm = 40;

// The pairs among characters (each pair in character order, the list
// sorted), judged on the fonts (usable[f] false leaves font f out). When
// drawn_alike_twice is given, it gets the pairs that at least two fonts
// draw the same, however many draw them apart.
std::vector<same_proba_table::GlyphPair> find_pairs_drawn_alike(
    const std::vector<char16_t>& characters, const std::vector<ResolvedFont>& fonts, const std::vector<bool>& usable,
    int32_t nb_threads, std::vector<same_proba_table::GlyphPair>* drawn_alike_twice = nullptr);

// The Greek, Cyrillic and phonetic letters drawn like a Latin one, which
// read as well as it but never better: in the same-probability table each
// borrows the letter's group and the letter's lends it none, their models
// cost a little more, and the letter takes a copy of them (the builder).
// Where nothing but the shape decides (a letter set alone, or beside other
// scripts), the Latin letter is what a page holds. A look-alike is a letter
// of those scripts that the pairs drawn alike join with a Latin letter,
// directly or through another look-alike (the Greek Ρ like the Cyrillic Р,
// like P), or that at least two fonts draw like one (the Greek ο like o).
inline constexpr char16_t kLastLatinCharacter = 0x024F;  // the typographical model's Latin, too
struct LatinLookAlikes {
  std::vector<same_proba_table::GlyphPair> alike;       // the pairs drawn alike that stay two-way
  std::vector<same_proba_table::LentPair> look_alikes;  // (look-alike, Latin letter), sorted
};
LatinLookAlikes latin_look_alikes(const std::vector<same_proba_table::GlyphPair>& drawn_alike,
                                  const std::vector<same_proba_table::GlyphPair>& drawn_alike_twice);

// The Hangul letters set alone (the compatibility jamo, their half-width
// forms and the conjoining jamo) that the pairs join with other characters
// are their look-alikes the same way: a page holds the long-vowel mark, the
// ideograph one and the full stop far more often than the ㅡ and the ㅇ
// drawn like them, and the jamo's metrics beside katakana would otherwise
// read ユーザー as ユㅡザㅡ. The pairs that join a jamo to another
// character give way to pairs that keep the other characters of the group
// together; each jamo borrows their group.
struct JamoLookAlikes {
  std::vector<same_proba_table::GlyphPair> pairs;       // the pairs for the table
  std::vector<same_proba_table::LentPair> look_alikes;  // (jamo, character), sorted
};
JamoLookAlikes jamo_look_alikes(const std::vector<same_proba_table::Group>& variant_groups,
                                const std::vector<same_proba_table::GlyphPair>& pairs);

// Small marks that differ only in size or place: the full stop and the
// circle-shaped letter ㅇ, the full stop and the middle dots, the comma and
// the apostrophe, the long-vowel mark and the dashes. The recognizer scales
// every cut to one square, so of a dot, a ring or a bar it keeps little but
// the outline, and their models lie among each other's nearest; only the
// line (how high the mark sits, how large it is beside its neighbours)
// tells them apart. In the same-probability table they share one score and
// the typographical model decides.
//
// The candidates are the pairs of models near each other both ways and
// about as spread: each among the first kNearNeighbours models of other
// glyphs in the other's similar list (the models nearest to its mean), and
// neither model's spread term (normal_distribution_coef) above the other's
// by more than kSpreadExcess of the other's mean sample distance. A glyph
// is one of groups (characters drawn as one) or a character in none. A
// list skips the models of its own glyph and does not count them: O, ｏ,
// ο, о and their capitals, each drawn like o, would otherwise fill the
// first places of o's list, with the full stop beyond them. Without the
// second condition a dotted line pairs with the four dots of 灬 and a rule
// with the box-drawing tees. With the first 8 models only, the ideographic
// full stop and o came out a pair in some builds and not in others (the
// samples drawn with another seed), and where they did not, every full
// stop at a line end read as o. When spread_apart is given, it gets the
// pairs near each other both ways that the second condition leaves out.
inline constexpr size_t kNearNeighbours = 16;
inline constexpr double kSpreadExcess = 0.1;
std::vector<same_proba_table::GlyphPair> find_near_models(
    const ocr::FeatureTree& tree, const std::vector<same_proba_table::Group>& groups,
    std::vector<same_proba_table::GlyphPair>* spread_apart = nullptr);

// Of the pairs of near models that the spread terms keep apart, the small
// marks drawn as one shape: in kShapeFonts of the fonts that draw both as
// marks (neither more than kSmallMark of the em across or down), their
// renders pass kana_ideograph_pairs' test, however small scaled up to the
// square. The spread terms come from the training samples, drawn at
// random: the ideographic full stop's exceeds o's by 0.09 of o's mean
// sample distance in one build and by 0.13 in a build with another seed,
// which lost the pair: on the bold and the unseen-font Japanese pages every
// full stop at a line end then read O or o. The renders answer alike in
// every build. The bound keeps out the capitals, the tall letters and
// digits and the long bars: the vertical line and the ideograph stroke 丨
// are one shape, but paired they join l with 丨. Pairs in character order,
// the list sorted.
inline constexpr double kSmallMark = 0.6;
std::vector<same_proba_table::GlyphPair> keep_pairs_of_one_shape(
    const std::vector<same_proba_table::GlyphPair>& candidates, const std::vector<ResolvedFont>& fonts,
    const std::vector<bool>& usable, int32_t nb_threads);

// Of the candidate pairs, those whose renders at kSameGlyphEm differ in
// size or place (top or bottom an eighth of the em apart, or height or
// width 1.4 times the other's) in at least two of the fonts that draw both
// and in twice as many as draw them the same size and place, where at least
// half of those fonts draw one of the two tiny (a third of the em both ways,
// or a sixth of it one way).
std::vector<same_proba_table::GlyphPair> keep_pairs_apart_in_size(
    const std::vector<same_proba_table::GlyphPair>& candidates, const std::vector<ResolvedFont>& fonts,
    const std::vector<bool>& usable, int32_t nb_threads);

// The small kana and their full-size letters (ぁ and あ, ッ and ツ, ｧ and
// ｱ), by their names in the Unicode character database
// (same_proba_table::read_character_names), among the characters: one
// shape at two sizes, which the recognizer's square cannot tell apart, and
// the typographical model can. Pairs in character order, the list sorted.
std::vector<same_proba_table::GlyphPair> small_kana_pairs(const std::vector<char16_t>& characters,
                                                          const std::map<char16_t, std::string>& names);

// The kana and the ideographs drawn like them (ト and 卜, ロ and 口, ニ and
// 二), among the candidate pairs of near models (find_near_models): in the
// gothic designs one shape, the ideograph a pixel or two larger, which the
// recognizer's square cannot tell apart, and its models then go to
// whichever lies nearer by a hair (ソフト read ソフ卜). In the
// same-probability table they share one score and the text around them
// decides. A font draws a pair alike when the ink of the two renders at
// kSameGlyphEm, each box scaled to a square of kShapeSide, overlaps by
// kShapeOverlap of their union (the mincho designs draw kana and ideographs
// with strokes of their own, and most pairs apart); a pair is kept when
// kShapeFonts of the fonts draw it alike. Near models alone also pair と
// with 匕 and カ with 方. Pairs in character order, the list sorted.
inline constexpr int32_t kShapeSide = 12;
inline constexpr double kShapeOverlap = 0.75;
inline constexpr int32_t kShapeFonts = 2;
std::vector<same_proba_table::GlyphPair> kana_ideograph_pairs(const std::vector<same_proba_table::GlyphPair>& candidates,
                                                              const std::vector<ResolvedFont>& fonts,
                                                              const std::vector<bool>& usable, int32_t nb_threads);

// The characters that the fonts draw as one solid horizontal bar, each
// paired with the first of them: the hyphen and the dashes, the minus sign,
// the low line and the macron, the long-vowel mark, the ideograph one and
// the box-drawing rules. The recognizer's square keeps of a bar little but
// how thick it is against its length, and that differs more from design to
// design than from one bar to another: a mincho design's thin hyphen lies
// nearer the models of the low line than the hyphen's own, and the engine
// for Korean pages read a telephone number's hyphens as horizontal bars.
// Only the line tells the bars apart, by how long they are and how high
// they sit, so they share one score and the typographical model decides.
// The pairs join the hyphen-minus and the low line, two ASCII signs, as
// the pairs of small marks may not (keep_pairs_of_one_ascii_sign): one sits
// halfway up the line and the other below it, where the colon and the
// semicolon sit alike. A render is a bar when its ink (the pixels of at
// least half coverage) fills kBarFill of its box and the box is at least
// kBarLength times as wide as high; a character is one when at least two
// fonts draw it so, and at least as many as draw it otherwise. Pairs in
// character order, the list sorted.
inline constexpr double kBarFill = 0.9;
inline constexpr int32_t kBarLength = 3;
std::vector<same_proba_table::GlyphPair> bar_pairs(const std::vector<char16_t>& characters,
                                                   const std::vector<ResolvedFont>& fonts,
                                                   const std::vector<bool>& usable, int32_t nb_threads);

// The Latin small letters drawn as their capital made smaller.
inline constexpr std::u16string_view kLettersOfOneShape = u"cosuvwxz";

// Each of those letters and its capital, where the characters hold both:
// a cut of x and a cut of X reach the recognizer as one square, and the
// typographical model, which sees the line, decides. Pairs in character
// order, the list sorted.
std::vector<same_proba_table::GlyphPair> case_pairs_of_one_shape(const std::vector<char16_t>& characters);

// The plus sign and the ideograph 十: one cross at two sizes, the sign
// smaller and raised to the middle of the line. Cut alone they reach the
// recognizer as one square, and the models of 十 and of the crosses that
// share its score (thin_stroke_pairs, below) lie nearer a thin plus sign
// than the sign's own: a Japanese page read C++ as C十十 and +81 as ┼81.
// They share one score, and the typographical model, which sees the line,
// decides. The pair, where the characters hold both.
std::vector<same_proba_table::GlyphPair> plus_sign_pairs(const std::vector<char16_t>& characters);

// The characters one shape apart only in how thick their strokes are
// against their size: the white circle and the ideographic full stop (one
// ring at two sizes), 十 and the box-drawing crosses (┼, ┿, ╋ and their
// mixed forms, single lines down and double across, ╪, or the reverse,
// ╫). The recognizer's square keeps of such a shape little but its
// thickness, and a scan that binarises thin draws the full stop as thin
// as the circle and 十 as thin as ┼: at 8 and 12 points most full stops
// of such a page read ○, and 十 reads ┼. They share one score, and the
// line decides: the size of the full stop, the text around 十. Pairs in
// character order, where the characters hold both.
std::vector<same_proba_table::GlyphPair> thin_stroke_pairs(const std::vector<char16_t>& characters);

// The pairs, taken in order, that do not tie two different ASCII signs
// into one group, directly or through the forms and the other pairs
// between them: the full-width colon and semicolon differ below the dot
// only, the semicolon lies as near the small colon (U+FE55), and a text
// holds both signs, each of its own. groups: the groups the pairs join
// (the Unicode variants and the characters drawn alike).
std::vector<same_proba_table::GlyphPair> keep_pairs_of_one_ascii_sign(
    const std::vector<same_proba_table::GlyphPair>& pairs, const std::vector<same_proba_table::Group>& groups);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_SAME_GLYPHS_H_
