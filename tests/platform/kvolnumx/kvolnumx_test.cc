// The outside single-character engine library: its dictionary reader on
// whole, cut and spoilt files, the error codes of the six functions, the
// recognition of one drawn character and the page buffer of drawn rows and
// columns (also one too small for every line).
#include "platform/kvolnumx/kvolnumx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/kvolnumx/page.h"
#include "platform/kvolnumx/templates.h"
#include "tests/platform/kvolnumx/bit_page.h"
#include "tests/test_out_dir.h"

namespace {

using kvolnumx_test::BitPage;

// Both codes must differ and be nonzero: the reader refuses a template whose code is 0.
constexpr uint16_t kBoxCode = 0x3021;
constexpr uint16_t kCrossCode = 0x3022;

// A JIS dictionary of a hollow square and a plus sign drawn at 40 pixels.
kvolnumx::Dictionary shapes_dictionary() {
  // Box and cross each lie inside their own 50 x 50 half of the page, so each rectangle sees one
  // shape only. The order matters: other tests take templates[1] as the cross. The checks are
  // EXPECT and not ASSERT because ASSERT can only be used in a function that returns void.
  kvolnumx::Dictionary d;
  d.code_page = 1;
  BitPage page(100, 50);
  page.box(2, 2, 40, 5);
  page.cross(52, 2, 40, 6);
  kvolnumx::Template t;
  EXPECT_TRUE(kvolnumx::make_template(page.view(), kvolnumx::Rect{0, 0, 50, 50}, t));
  t.code = kBoxCode;
  // The list gets a copy, so the same t can be refilled for the next shape.
  d.templates.push_back(t);
  EXPECT_TRUE(kvolnumx::make_template(page.view(), kvolnumx::Rect{50, 0, 50, 50}, t));
  t.code = kCrossCode;
  d.templates.push_back(t);
  return d;
}

std::u16string path_text(const std::filesystem::path& path) { return path.u16string(); }

// The stream is a temporary: it is flushed and closed at the end of its statement, so the file is
// complete on disk before the path is returned. Binary mode keeps the bytes unchanged.
std::filesystem::path save(const std::string& bytes, const char* name) {
  const auto path = test_support::test_out_dir("platform_kvolnumx_out") / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

int32_t read_file(const std::filesystem::path& path, void** dictionary) {
  // The text needs a name here: the pointer from c_str() has to stay valid until the call below
  // has returned.
  const std::u16string text = path_text(path);
  return Olvu_ore_dic_read_base_wc(reinterpret_cast<const uint16_t*>(text.c_str()), dictionary);
}

TEST(KvolnumxDictionary, ReadsBackWhatWasWrittenAndRefusesEveryCut) {
  const kvolnumx::Dictionary d = shapes_dictionary();
  const std::string bytes = kvolnumx::write_dictionary(d);
  // 12 header bytes and two templates of 4 + 256 bytes each make 532.
  ASSERT_EQ(bytes.size(), 12u + 2 * (4 + 256));
  kvolnumx::Dictionary back;
  ASSERT_EQ(kvolnumx::read_dictionary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back), 0);
  EXPECT_EQ(back.code_page, 1);
  ASSERT_EQ(back.templates.size(), 2u);
  EXPECT_EQ(back.templates[1].code, kCrossCode);
  // Comparing the second template shows that the reader steps on by the right 260 bytes, not only
  // that it finds the first one.
  EXPECT_EQ(back.templates[1].cells, d.templates[1].cells);
  // A header alone is a dictionary of no template; any other cut is refused.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const int32_t status = kvolnumx::read_dictionary(reinterpret_cast<const uint8_t*>(bytes.data()), n, back);
    // 12 + 260 = 272 ends exactly behind the first template and reads as a shorter dictionary. At
    // 273 the next template is begun but not whole, and the read fails. Since back is used for
    // every length, the templates of the good read at 272 must also be gone after the failure at
    // 273.
    if (n == 12 || n == 12 + 260) {
      EXPECT_EQ(status, 0) << n;
    } else {
      EXPECT_EQ(status, KVOLNUMX_ERROR_FORMAT) << n;
      EXPECT_TRUE(back.templates.empty());
    }
  }
}

TEST(KvolnumxDictionary, RefusesSpoiltHeadersAndTemplates) {
  const std::string good = kvolnumx::write_dictionary(shapes_dictionary());
  // Each entry changes one field of an otherwise good file. The first template starts at byte 12,
  // so its code lies in bytes 12 and 13 and its shape byte at 15.
  const struct {
    const char* what;
    size_t at;
    char value;
  } spoilt[] = {{"magic", 0, 'X'}, {"code page", 8, 2}, {"grid", 10, 8}, {"zero code", 12, 0}, {"shape", 15, 9}};
  for (const auto& s : spoilt) {
    std::string bytes = good;
    bytes[s.at] = s.value;
    // The code has two bytes and the table clears only one. Either half of 0x3021 left in place
    // would still be a nonzero code, so byte 13 is cleared too.
    if (std::string(s.what) == "zero code") bytes[13] = 0;
    kvolnumx::Dictionary back;
    EXPECT_EQ(kvolnumx::read_dictionary(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back),
              KVOLNUMX_ERROR_FORMAT)
        << s.what;
  }
}

// Owns a dictionary and an engine made from it, both obtained through the exported functions by
// way of a real file. It must not be copied: each copy's destructor would end the same two
// handles.
struct Loaded {
  void* dictionary = nullptr;
  void* engine = nullptr;
  Loaded() {
    const auto path = save(kvolnumx::write_dictionary(shapes_dictionary()), "shapes.dic");
    EXPECT_EQ(read_file(path, &dictionary), 0);
    EXPECT_EQ(Olvu_ore_init(dictionary, &engine), 0);
  }
  // The engine goes before the dictionary it was made from. A test that ends the engine itself has
  // to set the field to null, or the dead handle would be passed on here.
  ~Loaded() {
    if (engine != nullptr) Olvu_ore_term(&engine);
    Olvu_ore_dic_term_base(&dictionary);
  }
};

TEST(KvolnumxExports, AnswerTheirErrorCodes) {
  Loaded loaded;
  BitPage page(60, 60);
  page.cross(5, 5, 40, 6);
  // The record holds a bare pointer into the page's bits, so the page must outlive it and the
  // copies made from it below.
  const KvolnumxImage image = page.record();
  const KvolnumxArea area = page.area();
  KvolnumxImage wrong_magic = image;
  wrong_magic.magic = 34;
  KvolnumxImage narrow_rows = image;
  // 60 pixels need 8 bytes in a row; 7 bytes hold only 56.
  narrow_rows.bytes_per_row = 7;
  // From column 30, a width of 31 ends at 61, one past the page's 60 columns.
  const KvolnumxArea outside{30, 30, 31, 10};
  uint16_t codes[8] = {}, scores[8] = {};
  // The size is passed in 32-bit words. The 5 words of the case that must not fit are 20 bytes,
  // less than the 24 that stand before the first line record.
  std::vector<uint32_t> buffer(1024, 0);
  uint64_t flag = 0;
  void* dangling = nullptr;
  const auto missing = test_support::test_out_dir("platform_kvolnumx_out") / "missing.dic";
  const auto not_ours = save("not a dictionary", "not_ours.dic");
  // Its address is a pointer that is not null but was never handed out as a handle, so the
  // functions must recognise their own handles and not just test for null.
  int foreign = 0;
  // The lambdas capture by reference and run in the loop below, not while the table is built. They
  // therefore see the value that dangling has just before each call.
  const struct {
    const char* what;
    std::function<int32_t()> call;
    int32_t code;
  } cases[] = {
      {"read, no out pointer", [&] { return read_file(missing, nullptr); }, KVOLNUMX_ERROR_ARGUMENT},
      {"read, no path", [&] { return Olvu_ore_dic_read_base_wc(nullptr, &dangling); }, KVOLNUMX_ERROR_ARGUMENT},
      {"read, missing file", [&] { return read_file(missing, &dangling); }, KVOLNUMX_ERROR_FILE},
      {"read, not ours", [&] { return read_file(not_ours, &dangling); }, KVOLNUMX_ERROR_FORMAT},
      {"init, null dictionary", [&] { return Olvu_ore_init(nullptr, &dangling); }, KVOLNUMX_ERROR_ARGUMENT},
      {"init, foreign dictionary", [&] { return Olvu_ore_init(&foreign, &dangling); }, KVOLNUMX_ERROR_ARGUMENT},
      {"init, no out pointer", [&] { return Olvu_ore_init(loaded.dictionary, nullptr); }, KVOLNUMX_ERROR_ARGUMENT},
      {"one, foreign engine",
       [&] { return Olvu_ore_one_character_recognition(&foreign, &image, &area, 7, codes, scores, 8); },
       KVOLNUMX_ERROR_ARGUMENT},
      {"one, magic",
       [&] { return Olvu_ore_one_character_recognition(loaded.engine, &wrong_magic, &area, 7, codes, scores, 8); },
       KVOLNUMX_ERROR_IMAGE},
      {"one, rows too short",
       [&] { return Olvu_ore_one_character_recognition(loaded.engine, &narrow_rows, &area, 7, codes, scores, 8); },
       KVOLNUMX_ERROR_IMAGE},
      {"one, area outside",
       [&] { return Olvu_ore_one_character_recognition(loaded.engine, &image, &outside, 7, codes, scores, 8); },
       KVOLNUMX_ERROR_IMAGE},
      {"page, no flag",
       [&] {
         return Olvu_ore_recognition(loaded.engine, &image, &area, buffer.data(), 1024, nullptr, 0, 263, nullptr);
       },
       KVOLNUMX_ERROR_ARGUMENT},
      {"page, header does not fit",
       [&] { return Olvu_ore_recognition(loaded.engine, &image, &area, buffer.data(), 5, &flag, 0, 263, nullptr); },
       KVOLNUMX_ERROR_BUFFER},
      {"term, null", [&] { return Olvu_ore_term(nullptr); }, KVOLNUMX_ERROR_ARGUMENT},
      {"term, foreign",
       [&] {
         void* p = &foreign;
         return Olvu_ore_term(&p);
       },
       KVOLNUMX_ERROR_ARGUMENT},
      {"dic term, null dictionary",
       [&] {
         // The address of a null handle is accepted as nothing to end, whereas a foreign handle in
         // the next case is an argument error.
         void* p = nullptr;
         return Olvu_ore_dic_term_base(&p);
       },
       KVOLNUMX_OK},
      {"dic term, foreign",
       [&] {
         void* p = &foreign;
         return Olvu_ore_dic_term_base(&p);
       },
       KVOLNUMX_ERROR_ARGUMENT},
  };
  for (const auto& c : cases) {
    // Starting from a value that is not null proves that a null found afterwards was written by
    // the call itself.
    dangling = &foreign;
    EXPECT_EQ(c.call(), c.code) << c.what;
    // Selects the cases whose name begins with "read". The one without an out pointer never
    // receives dangling, so it would still hold the starting value.
    if (std::string(c.what).rfind("read", 0) == 0 && std::string(c.what) != "read, no out pointer") {
      EXPECT_EQ(dangling, nullptr) << c.what << ": a failed read leaves no dictionary";
    }
  }
  EXPECT_EQ(flag, 0u) << "a failed page reading reports no result";
  // An engine is ended once; its handle is then unknown.
  void* engine = loaded.engine;
  EXPECT_EQ(Olvu_ore_term(&engine), 0);
  EXPECT_EQ(Olvu_ore_term(&engine), KVOLNUMX_ERROR_ARGUMENT);
  loaded.engine = nullptr;
}

TEST(KvolnumxExports, OneCharacterGivesItsCodeFirstAndScoresEndTheList) {
  Loaded loaded;
  BitPage page(80, 70);
  page.cross(10, 8, 52, 8);  // another size and stroke than the template's
  const KvolnumxImage image = page.record();
  const KvolnumxArea area = page.area();
  uint16_t codes[8] = {}, scores[8] = {};
  ASSERT_EQ(Olvu_ore_one_character_recognition(loaded.engine, &image, &area, 7, codes, scores, 8), 0);
  EXPECT_EQ(codes[0], kCrossCode);
  EXPECT_EQ(codes[1], kBoxCode);
  EXPECT_GT(scores[0], scores[1]);
  // A score of 0 marks the end of the list, so the last real candidate has to stay above it.
  EXPECT_GT(scores[1], 0);
  EXPECT_EQ(scores[2], 0) << "two templates, two candidates";
  kvolnumx::Template probe, cross;
  ASSERT_TRUE(kvolnumx::make_template(page.view(), kvolnumx::Rect{0, 0, 80, 70}, probe));
  cross = shapes_dictionary().templates[1];
  // The expected score is computed with the library's own template functions over the same 80 x 70
  // area. This pins the formula, 10000 less the distance, and not the distance measure itself.
  EXPECT_EQ(scores[0], 10000 - kvolnumx::template_distance(probe, cross));
  // A blank image has no candidate at all.
  BitPage blank(20, 20);
  const KvolnumxImage blank_image = blank.record();
  const KvolnumxArea blank_area = blank.area();
  uint16_t none[8] = {}, none_scores[8] = {};
  // No candidate is still a success: the call returns 0 and the list ends at its first score.
  EXPECT_EQ(Olvu_ore_one_character_recognition(loaded.engine, &blank_image, &blank_area, 7, none, none_scores, 8), 0);
  EXPECT_EQ(none_scores[0], 0);
}

// Reads a 16-bit field at a byte offset, in the machine's byte order. memcpy avoids reading the
// words through a pointer of another type. Nothing checks the offset: byte + 2 must not pass the
// end of the buffer.
uint16_t field(const std::vector<uint32_t>& buffer, size_t byte) {
  uint16_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(buffer.data()) + byte, 2);
  return v;
}

// Two rows of three characters: a square, a plus sign made of two apart
// strokes (a bar and a split stem must join into one character), a square.
BitPage two_rows() {
  BitPage page(200, 130);
  for (int row = 0; row < 2; ++row) {
    const int32_t y = 10 + row * 60;
    page.box(10, y, 40, 5);
    // The bar covers rows y + 17 to y + 22 and the stems end at y + 13 and start at y + 26, which
    // leaves 3 white rows on each side. Joined, the parts fill a 40 x 40 box like the squares,
    // while 10 white columns part neighbouring characters.
    page.fill(60, y + 17, 40, 6);  // bar
    page.fill(77, y, 6, 14);       // stem above, apart from the bar
    page.fill(77, y + 26, 6, 14);  // stem below
    page.box(110, y, 40, 5);
  }
  return page;
}

TEST(KvolnumxExports, APageBecomesRowsOfCharactersInTheBuffer) {
  Loaded loaded;
  const BitPage page = two_rows();
  const KvolnumxImage image = page.record();
  const KvolnumxArea area = page.area();
  // Filled with ones so that the zeros expected in unused slots must have been written by the
  // call.
  std::vector<uint32_t> buffer(4096, 0xFFFFFFFF);
  uint64_t flag = 0;
  ASSERT_EQ(Olvu_ore_recognition(loaded.engine, &image, &area, buffer.data(), buffer.size(), &flag, 0, 263, nullptr),
            0);
  EXPECT_EQ(flag, 1u);
  ASSERT_EQ(field(buffer, 2), 2);
  ASSERT_EQ(field(buffer, 14), 8);
  // Line records are 16 bytes apart from byte 24, and each starts with its number of characters.
  EXPECT_EQ(field(buffer, 24), 3);
  EXPECT_EQ(field(buffer, 40), 3);
  // Entries follow the two line records, at 24 + 32 = 56. Each has 24 bytes of its own and then 32
  // bytes of code and score pairs, 4 bytes a pair.
  const size_t entries = 24 + 2 * 16, entry_bytes = 24 + 32;
  const uint16_t expected_codes[3] = {kBoxCode, kCrossCode, kBoxCode};
  for (size_t k = 0; k < 6; ++k) {
    // For k = 4, the cross in the second row, the entry is at 56 + 4 * 56 = 280, with x = 1 * 50 +
    // 10 = 60 and y = 1 * 60 + 10 = 70.
    const size_t at = entries + k * entry_bytes;
    SCOPED_TRACE(k);
    EXPECT_EQ(field(buffer, at), (k % 3) * 50 + 10);
    EXPECT_EQ(field(buffer, at + 2), (k / 3) * 60 + 10);
    EXPECT_EQ(field(buffer, at + 4), 40);
    EXPECT_EQ(field(buffer, at + 6), 40);
    EXPECT_EQ(field(buffer, at + 24), expected_codes[k % 3]);
    EXPECT_GT(field(buffer, at + 26), field(buffer, at + 30));
    EXPECT_EQ(field(buffer, at + 34), 0) << "slots past the dictionary stay empty";
  }
}

TEST(KvolnumxExports, ColumnsGoFromRightToLeftAndLinesThatDoNotFitAreLeftOut) {
  Loaded loaded;
  BitPage page(130, 120);
  for (int column = 0; column < 2; ++column) {
    page.box(10 + column * 60, 10, 40, 5);
    page.box(10 + column * 60, 60, 40, 5);
  }
  const KvolnumxImage image = page.record();
  const KvolnumxArea area = page.area();
  std::vector<uint32_t> buffer(4096, 0);
  uint64_t flag = 0;
  ASSERT_EQ(Olvu_ore_recognition(loaded.engine, &image, &area, buffer.data(), buffer.size(), &flag, 1, 263, nullptr),
            0);
  ASSERT_EQ(field(buffer, 2), 2);
  // The 1 passed above asks for columns, where the page of rows passed 0. The buffer layout is the
  // same: two line records, then the entries.
  const size_t first_entry = 24 + 32;
  EXPECT_EQ(field(buffer, first_entry), 70) << "the right column first";
  EXPECT_EQ(field(buffer, first_entry + 2), 10);
  EXPECT_EQ(field(buffer, first_entry + 56 + 2), 60) << "top to bottom";
  // Room for the header, two line records and three entries: one line only.
  const size_t words = (24 + 32 + 3 * 56) / 4;
  std::vector<uint32_t> small(words, 0);
  // Cleared because the full reading above has already set it to 1.
  flag = 0;
  ASSERT_EQ(Olvu_ore_recognition(loaded.engine, &image, &area, small.data(), small.size(), &flag, 1, 263, nullptr), 0);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(field(small, 2), 1);
  EXPECT_EQ(field(small, 24), 2);
}

}  // namespace
