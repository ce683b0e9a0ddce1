// Monogram lists filtered through a font face.
#include "language_models/font_faces/drawable_monograms.h"

#include "language_models/font_faces/font_face_cache.h"

namespace ocr {

// Filters the monograms of a bigram table by the glyphs of one font face, and can then rank and
// cut the result. The second function runs the first and trims afterwards, so both append to the
// caller's list.
void get_extended_monograms_with_filters(const Bigrams& bigrams, internal::WideMonogramList& out,
                                         const std::u16string& font_file, const std::u16string* family_name,
                                         const std::u16string* style_name) {
  // Owns the face found below, so it has to outlive the glyph test that uses the raw pointer.
  common::FontFaceCache cache;
  const common::FaceInfo* face = nullptr;
  if (!cache.find_face(font_file, face, family_name, style_name)) {
    throw "Error in get_extended_monograms_with_filters because the font you want could not be found";
  }
  internal::append_drawable_monograms(bigrams, out, [&](char16_t c) { return cache.has_glyph(c, face); });
}

void get_filtered_monograms(const Bigrams& bigrams, internal::WideMonogramList& out, int n,
                            const std::u16string& font_file, const std::u16string* family_name,
                            const std::u16string* style_name) {
  get_extended_monograms_with_filters(bigrams, out, font_file, family_name, style_name);
  // Works on the whole list, so entries that out held before the call are ranked and cut too.
  internal::keep_most_probable(out, n);
}

}  // namespace ocr
