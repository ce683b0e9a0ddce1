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
#include <vector>

#include "tools/dictionary_builder/fonts.h"
#include "tools/same_proba_table/same_proba_table.h"

namespace dictionary_builder {

inline constexpr int32_t kSameGlyphEm = 40;

// The pairs among characters (each pair in character order, the list
// sorted), judged on the fonts (usable[f] false leaves font f out).
std::vector<same_proba_table::GlyphPair> find_pairs_drawn_alike(const std::vector<char16_t>& characters,
                                                                const std::vector<ResolvedFont>& fonts,
                                                                const std::vector<bool>& usable, int32_t nb_threads);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_SAME_GLYPHS_H_
