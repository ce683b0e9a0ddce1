// The monogram lists of a bigram table restricted to the characters that an
// installed font can draw: the character inventory of an engine whose
// recognizer was trained on that font.
#ifndef LANGUAGE_MODELS_FONT_FACES_DRAWABLE_MONOGRAMS_H_
#define LANGUAGE_MODELS_FONT_FACES_DRAWABLE_MONOGRAMS_H_

#include <string>

#include "language_models/bigrams/bigrams.h"

namespace ocr {

// Appends, in stored order, every monogram that the first face of the font
// file with the given family and style (null: any) has a glyph for, with
// its vertical reading (see Bigrams::get_monograms); characters up to
// U+024F only when they are of the Latin charset. Throws the plain text
// "Error in get_extended_monograms_with_filters because the font you want
// could not be found" when no face matches, and the font cache's own texts;
// out is unchanged on every failure.
void get_extended_monograms_with_filters(const Bigrams& bigrams, internal::WideMonogramList& out,
                                         const std::u16string& font_file, const std::u16string* family_name,
                                         const std::u16string* style_name);

// The same, then the whole list sorted by probability (highest first,
// stably) and cut to the n most probable entries followed by the remaining
// Latin-charset characters other than space; a negative n keeps all.
void get_filtered_monograms(const Bigrams& bigrams, internal::WideMonogramList& out, int n,
                            const std::u16string& font_file, const std::u16string* family_name,
                            const std::u16string* style_name);

}  // namespace ocr

#endif  // LANGUAGE_MODELS_FONT_FACES_DRAWABLE_MONOGRAMS_H_
