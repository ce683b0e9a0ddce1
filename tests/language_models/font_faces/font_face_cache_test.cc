// The font face cache on installed fonts: the three faces of the
// WenQuanYi Zen Hei collection (fonts-wqy-zenhei), IPA Gothic
// (fonts-ipafont-gothic), which has kana but no Hangul, and files that are
// no font; and the monogram lists filtered through a face.
#include "language_models/font_faces/font_face_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/text/utf8.h"
#include "language_models/font_faces/drawable_monograms.h"
#include "tests/test_out_dir.h"
#include "tools/language_data/language_data_writers.h"

namespace font_faces_test {
namespace {

namespace fs = std::filesystem;
using common::FaceInfo;
using common::FontFaceCache;

// Runs the font face cache against fonts installed on the system, and skips a test when the font
// file it needs is absent. A test that queries the cache builds its own, so its count of open
// faces starts from zero. It passes find_face a path, an out pointer and optional family and style
// names, then puts name and glyph queries to the face that comes back. The monogram tests build a
// small table and pass it to filters that take the same path and names to choose their face.
const fs::path kZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
const fs::path kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::u16string wide(const fs::path& path) { return common::decode_utf8(path.string()); }

// GTEST_SKIP returns from the function it stands in, so this has to be expanded in the test body
// itself. Inside a helper it would leave just the helper, and the test would go on without its
// font.
#define REQUIRE_FONT(path)                                                         \
  if (!fs::exists(path)) GTEST_SKIP() << (path) << " is not installed (see ./dev)"

TEST(FontFaceCache, FindsTheSecondFaceOfACollection) {
  REQUIRE_FONT(kZenHei);
  FontFaceCache cache;
  const FaceInfo* face = nullptr;
  const std::u16string family = u"WenQuanYi Zen Hei Mono";
  const std::u16string style = u"Regular";
  ASSERT_TRUE(cache.find_face(wide(kZenHei), face, &family, &style));
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(FontFaceCache::family_name(face), family);
  // Faces 0 and 1 were opened and stay open; asking again opens nothing.
  EXPECT_EQ(cache.nb_open_faces(), 2u);
  // Starts as null so that the equality below shows the second search handed out the same face,
  // not a pointer left over from the first one.
  const FaceInfo* again = nullptr;
  ASSERT_TRUE(cache.find_face(wide(kZenHei), again, &family, nullptr));
  EXPECT_EQ(again, face);
  EXPECT_EQ(cache.nb_open_faces(), 2u);
  EXPECT_TRUE(cache.has_glyph(u'\u4E2D', face));
  EXPECT_TRUE(cache.has_glyph(u'\uAC00', face));  // this collection has Hangul
}

TEST(FontFaceCache, WithoutNamesTheFirstFaceIsTaken) {
  REQUIRE_FONT(kZenHei);
  FontFaceCache cache;
  const FaceInfo* face = nullptr;
  // Null names set no condition, so the search ends at face 0 and the open count stays at 1,
  // although the collection has three faces.
  ASSERT_TRUE(cache.find_face(wide(kZenHei), face, nullptr, nullptr));
  EXPECT_EQ(FontFaceCache::family_name(face), u"WenQuanYi Zen Hei");
  EXPECT_EQ(cache.nb_open_faces(), 1u);
}

TEST(FontFaceCache, AStyleThatNoFaceHasFindsNothing) {
  REQUIRE_FONT(kZenHei);
  FontFaceCache cache;
  const FaceInfo* face = nullptr;
  const std::u16string family = u"WenQuanYi Zen Hei Sharp";
  const std::u16string style = u"Bold";
  // Family and style must both match on one face. The family exists here, but the style does not,
  // so all three faces are opened before the search gives up.
  EXPECT_FALSE(cache.find_face(wide(kZenHei), face, &family, &style));
  EXPECT_EQ(cache.nb_open_faces(), 3u);
  // The out pointer is set even though the search failed, so a caller has to go by the return
  // value and not by a non-null face.
  ASSERT_NE(face, nullptr);  // the last face tried
  EXPECT_EQ(FontFaceCache::family_name(face), family);
  const std::u16string unknown = u"No Such Family";
  EXPECT_FALSE(cache.find_face(wide(kZenHei), face, &unknown, nullptr));
}

TEST(FontFaceCache, GlyphsOfAFontWithoutHangul) {
  REQUIRE_FONT(kIpaGothic);
  FontFaceCache cache;
  const FaceInfo* face = nullptr;
  ASSERT_TRUE(cache.find_face(wide(kIpaGothic), face, nullptr, nullptr));
  EXPECT_TRUE(cache.has_glyph(u'A', face));
  EXPECT_TRUE(cache.has_glyph(u'\u3042', face));   // hiragana a
  EXPECT_TRUE(cache.has_glyph(u'\u65E5', face));   // an ideograph
  EXPECT_FALSE(cache.has_glyph(u'\uAC00', face));  // Hangul
  EXPECT_FALSE(cache.has_glyph(u'\uE000', face));  // private use
}

// Gives the text that find_face throws as a std::string. An exception of another type is not
// caught here and fails the test. The marker "no failure" also covers a search that returns false
// without throwing.
std::string failure_of(FontFaceCache& cache, const fs::path& path) {
  const FaceInfo* face = nullptr;
  try {
    cache.find_face(wide(path), face, nullptr, nullptr);
  } catch (const std::string& text) {
    return text;
  }
  return "no failure";
}

TEST(FontFaceCache, FilesThatAreNoFontAreRefused) {
  const fs::path dir = test_support::test_out_dir("language_models_font_faces_test");
  const fs::path text_file = dir / "not_a_font.ttf";
  // The temporary stream is destroyed at the end of the statement, which closes the file before
  // the cache opens it.
  std::ofstream(text_file) << "this is plain text, not a font\n";
  const fs::path truncated = dir / "truncated.ttf";
  // The length is given because the bytes contain zeros: built from the bare pointer, the string
  // would end at the first zero and the file would be empty.
  std::ofstream(truncated, std::ios::binary) << std::string("\x00\x01\x00\x00\x00\x10", 6);
  FontFaceCache cache;
  EXPECT_EQ(failure_of(cache, text_file), "Could not load the font: " + text_file.string());
  EXPECT_EQ(failure_of(cache, truncated), "Could not load the font: " + truncated.string());
  EXPECT_EQ(failure_of(cache, dir / "missing.ttf"), "Could not load the font: " + (dir / "missing.ttf").string());
  // A load that failed must not be counted as an open face.
  EXPECT_EQ(cache.nb_open_faces(), 0u);
}

TEST(FontFaceCache, NamesDecodeAsUtf8ElseLatin1) {
  EXPECT_EQ(common::decode_font_name("IPAGothic"), u"IPAGothic");
  EXPECT_EQ(common::decode_font_name("\xE6\x96\x87\xE6\xB3\x89"), u"\u6587\u6CC9");
  // 0xE9 would open a three-byte UTF-8 sequence, but "t" cannot continue one. The whole name is
  // then read as Latin-1, where each byte is its own code point.
  EXPECT_EQ(common::decode_font_name("\xE9t\xE9"), u"\u00E9t\u00E9");
  EXPECT_EQ(common::decode_font_name(nullptr), u"");
}

ocr::Bigrams monograms(std::vector<common::MonogramRecord> records) {
  ocr::Bigrams b;
  language_data::fill_table(b.monogramsMap_, std::move(records), 3);
  return b;
}

TEST(DrawableMonograms, KeepWhatTheFaceCanDraw) {
  REQUIRE_FONT(kIpaGothic);
  // Hangul gets the highest probability, so a filter that let it through would put it at the front
  // of the list.
  const ocr::Bigrams b = monograms({{u'\uAC00', 0.4f}, {u'\u3042', 0.3f}, {u'A', 0.2f}, {u'\u00E9', 0.1f}});
  ocr::internal::WideMonogramList out;
  ocr::get_filtered_monograms(b, out, 1, wide(kIpaGothic), nullptr, nullptr);
  // Hangul is not in the font; the most probable one that is comes first,
  // then the Latin-charset characters.
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0].first.unicode, u'\u3042');
  for (const auto& entry : out) EXPECT_NE(entry.first.unicode, u'\uAC00');
  bool has_a = false;
  for (const auto& entry : out) has_a = has_a || entry.first.unicode == u'A';
  EXPECT_TRUE(has_a);
}

TEST(DrawableMonograms, AFaceThatIsNotThereLeavesTheListAlone) {
  REQUIRE_FONT(kIpaGothic);
  const ocr::Bigrams b = monograms({{u'A', 0.2f}});
  // One entry is put in beforehand, so a list that was cleared or extended before the failure
  // would show in the size check at the end.
  ocr::internal::WideMonogramList out{{common::ExtendedUnicode{u'x', 0}, 1.0}};
  const std::u16string family = u"No Such Family";
  try {
    ocr::get_extended_monograms_with_filters(b, out, wide(kIpaGothic), &family, nullptr);
    FAIL() << "no failure";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Error in get_extended_monograms_with_filters because the font you want could not be found");
  }
  EXPECT_EQ(out.size(), 1u);
}

}  // namespace
}  // namespace font_faces_test
