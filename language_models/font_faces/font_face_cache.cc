// The FreeType side of the font face cache.
#include "language_models/font_faces/font_face_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>

#include "foundation/resources/search_path.h"
#include "foundation/text/utf8.h"

namespace common {

// Opens font faces through FreeType, keeps them for reuse and answers name and glyph queries on
// them. find_face drives the work: it asks load_font for the number of faces, registers a key for
// each index, and has get_face open or reuse the face before comparing names. The cache owns the
// library handle and shares ownership of the face records, while callers get raw pointers.
class FaceInfo {
 public:
  FaceInfo() = default;
  FaceInfo(const FaceInfo&) = delete;
  FaceInfo& operator=(const FaceInfo&) = delete;
  ~FaceInfo() {
    if (face != nullptr) FT_Done_Face(face);
  }

  FT_Face face = nullptr;
};

struct FontFaceCache::Library {
  FT_Library handle = nullptr;
};

namespace {

constexpr int32_t kSearchPointSize = 10;

// Paths reach FreeType in the file system's narrow form (UTF-8 here).
std::string narrow_path(const std::u16string& path) { return utf16_to_path(path).string(); }

// A throw after FT_New_Face has succeeded leaves the handle in record, whose destructor then
// closes it.
void open_face(FT_Library library, FaceInfo& record, const std::u16string& font_file, int32_t index,
               int32_t point_size, int32_t resolution) {
  const std::string path = narrow_path(font_file);
  const FT_Error error = FT_New_Face(library, path.c_str(), index, &record.face);
  // Tested before the general error check, which would otherwise report this case with the wrong
  // text.
  if (error == FT_Err_Unknown_File_Format) {
    record.face = nullptr;
    throw std::string("error in file ") + path +
        "\nerror in free type library: \nthe font file could be opened and read, but it appearsthat its font "
        "format is unsupported";
  }
  if (error != 0) {
    record.face = nullptr;
    throw std::string("error in file ") + path +
        "\nerror in free type library: \nthe font file could not be opened or read, or is simply broken \nnote "
        "that we do not support unicode path names on windows";
  }
  // Sizes are in 1/64 point, so 10 points are passed as 640; at 300 dots per inch that is about
  // 41.7 pixels. A width of 0 means the same as the height.
  if (FT_Set_Char_Size(record.face, 0, static_cast<FT_F26Dot6>(point_size) * 64, resolution, resolution) != 0) {
    throw "error in free type library: \nproblem setting font size";
  }
  // has_glyph looks characters up by their Unicode value, which works only with this map selected.
  if (FT_Select_Charmap(record.face, FT_ENCODING_UNICODE) != 0) {
    throw std::string("error in free type library: \nproblem selecting unicode char map \nfont name: ") + path;
  }
}

}  // namespace

std::u16string decode_font_name(const char* name) {
  if (name == nullptr) return std::u16string();
  if (is_utf8(name)) {
    try {
      return decode_utf8(std::string(name));
    } catch (const std::string&) {
      // Structurally UTF-8 but refused by the decoder: read as Latin-1.
    }
  }
  std::u16string out;
  // The unsigned cast keeps byte 0xE9 as U+00E9; where char is signed, sign extension would give
  // U+FFE9.
  for (const char* p = name; *p != '\0'; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

FontFaceCache::FontFaceCache() : library_(std::make_unique<Library>()) {
  if (FT_Init_FreeType(&library_->handle) != 0) throw "error while initializing free-type library";
}

// Members are destroyed only after this body has run, so without the explicit clear the faces
// would be closed after their library.
FontFaceCache::~FontFaceCache() {
  faces_.clear();  // every face closes before the library goes
  FT_Done_FreeType(library_->handle);
}

// Opens face 0 only to read how many faces the file holds, then closes it; nothing enters the
// cache here.
int32_t FontFaceCache::load_font(const std::u16string& font_file) {
  const std::string path = narrow_path(font_file);
  FT_Face face = nullptr;
  if (FT_New_Face(library_->handle, path.c_str(), 0, &face) != 0) {
    throw std::string("Could not load the font: ") + path;
  }
  const int32_t count = static_cast<int32_t>(face->num_faces);
  FT_Done_Face(face);
  return count;
}

// Builds the key from the file name without its directory: face 1 of "fonts/a.ttf" gets "a.ttf.1".
// It also records the full path and index, which get_face needs to open the face.
std::u16string FontFaceCache::make_face_key(const std::u16string& font_file, int32_t index) {
  std::filesystem::path file_name = utf16_to_path(font_file).filename();
  if (file_name.empty()) file_name = ".";
  const std::u16string key = decode_font_name(file_name.c_str()) + u"." + decode_font_name(std::to_string(index).c_str());
  face_keys_[key] = {font_file, index};
  return key;
}

std::shared_ptr<FaceInfo> FontFaceCache::get_face(const std::u16string& key, int32_t point_size) {
  const auto found = faces_.find({key, point_size});
  if (found != faces_.end()) return found->second;
  // The key must have been registered by make_face_key; at() throws std::out_of_range otherwise.
  const auto& [font_file, index] = face_keys_.at(key);
  auto record = std::make_shared<FaceInfo>();
  open_face(library_->handle, *record, font_file, index, point_size, resolution_);
  // Stored only once opening has succeeded, so a failed face is tried afresh on the next request.
  faces_.emplace(std::make_pair(key, point_size), record);
  return record;
}

bool FontFaceCache::find_face(const std::u16string& font_file, const FaceInfo*& face,
                              const std::u16string* family_name, const std::u16string* style_name) {
  face = nullptr;
  const int32_t count = load_font(font_file);
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string key = make_face_key(font_file, i);
    const std::shared_ptr<FaceInfo> record = get_face(key, kSearchPointSize);
    // The raw pointer outlives record because faces_ holds the same object.
    face = record.get();
    // A face without a family name fails any requested name, even an empty one, which the decoded
    // null would otherwise equal.
    if (family_name != nullptr &&
        (record->face->family_name == nullptr || decode_font_name(record->face->family_name) != *family_name)) {
      continue;
    }
    if (style_name != nullptr &&
        (record->face->style_name == nullptr || decode_font_name(record->face->style_name) != *style_name)) {
      continue;
    }
    return true;
  }
  return false;
}

bool FontFaceCache::has_glyph(char16_t c, const FaceInfo* face) const {
  // FreeType returns index 0 for a character that the map lacks.
  return face != nullptr && FT_Get_Char_Index(face->face, static_cast<FT_ULong>(c)) != 0;
}

std::u16string FontFaceCache::family_name(const FaceInfo* face) { return decode_font_name(face->face->family_name); }
std::u16string FontFaceCache::style_name(const FaceInfo* face) { return decode_font_name(face->face->style_name); }

}  // namespace common
