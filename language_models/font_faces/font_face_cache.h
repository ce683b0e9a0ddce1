// common::FontFaceCache: opens the faces of font files with FreeType and
// tells whether a face has a glyph for a character. A cache lives for one
// call of its user; every face it opens stays open (cached by file name,
// face index and point size) until the cache is destroyed, and the face
// handles it gives out are valid as long as the cache.
//
// Faces are opened at 300 dots per inch with the Unicode character map
// selected; find_face tries them at 10 points. Family and style names are
// compared as UTF-16 text: a name is decoded as UTF-8, and a name that is no
// UTF-8 byte for byte as Latin-1.
//
// Failures are thrown as texts: "error while initializing free-type
// library" and the point-size failure as plain texts, the others (a file
// that cannot be opened, a face format FreeType does not support, no
// Unicode map) as std::string naming the file.
#ifndef LANGUAGE_MODELS_FONT_FACES_FONT_FACE_CACHE_H_
#define LANGUAGE_MODELS_FONT_FACES_FONT_FACE_CACHE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace common {

// One opened face; its FreeType handle stays inside the cache's file.
class FaceInfo;

class FontFaceCache {
 public:
  FontFaceCache();
  FontFaceCache(const FontFaceCache&) = delete;
  FontFaceCache& operator=(const FontFaceCache&) = delete;
  ~FontFaceCache();

  // The first face of the font file whose family and style names equal the
  // given ones (null matches any); false when none does, face then being
  // the last face tried (null when the file holds no face).
  bool find_face(const std::u16string& font_file, const FaceInfo*& face, const std::u16string* family_name,
                 const std::u16string* style_name);
  // The face's Unicode map gives a glyph for the unit.
  bool has_glyph(char16_t c, const FaceInfo* face) const;

  // The family and style names of an opened face, decoded as above.
  static std::u16string family_name(const FaceInfo* face);
  static std::u16string style_name(const FaceInfo* face);
  // The faces opened so far (each key and size once).
  size_t nb_open_faces() const { return faces_.size(); }

 private:
  struct Library;

  int32_t load_font(const std::u16string& font_file);
  std::u16string make_face_key(const std::u16string& font_file, int32_t index);
  std::shared_ptr<FaceInfo> get_face(const std::u16string& key, int32_t point_size);

  std::unique_ptr<Library> library_;
  std::map<std::pair<std::u16string, int32_t>, std::shared_ptr<FaceInfo>> faces_;
  std::map<std::u16string, std::pair<std::u16string, int32_t>> face_keys_;
  int32_t resolution_ = 300;
};

// The text decoding of a face name: UTF-8 when the bytes are UTF-8, else
// one unit per byte.
std::u16string decode_font_name(const char* name);

}  // namespace common

#endif  // LANGUAGE_MODELS_FONT_FACES_FONT_FACE_CACHE_H_
