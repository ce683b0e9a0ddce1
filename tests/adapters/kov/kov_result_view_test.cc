// The result view over scripted pages of the real libkov15.so: zone walks,
// table rows and cells, blob identifiers with their ranks and variants,
// distances, boxes, and the copy into a pooled result.
#include "adapters/kov/kov_result_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "adapters/kov/kov_loader.h"
#include "engine/result/basic_ocr_result.h"
#include "foundation/text/utf8.h"

namespace {

namespace kov = common::kov;
using ocr::OCRResultFromKOV;

// The manager is loaded once for the suite, while each test has its own library handle, output and
// view. `SetUp` makes the handle, `view` fills it with a scripted page and wraps it, and
// `TearDown` undoes this in reverse.
class KovResultViewTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    manager_ = new ocr::KOVRessourceManager(false, false, false);
    ocr::load_kov_ressources(*manager_, {common::decode_utf8(ASIAN_TEST_DATA_DIR)}, u"", u"");
  }
  static void TearDownTestSuite() {
    // The manager sits behind a raw static pointer, so its record is released here, at a known
    // moment, and not during static destruction.
    delete manager_;
    manager_ = nullptr;
  }
  void SetUp() override {
    ocr::fill_kov_variant_table(variants_);
    kov_ = table().call<kov::kovD_create_kov>(nullptr, nullptr);
    ASSERT_NE(kov_, nullptr);
  }
  void TearDown() override {
    // The view points into the handle and its output, so it goes first, then the output, and the
    // handle last.
    view_.reset();
    if (output_ != nullptr) table().call<kov::kovFreeOnlyOutput>(kov_, output_);
    table().call<kov::kovD_destroy_kov>(kov_);
  }
  static const common::KOVRessources& table() { return *manager_->kov_ressources; }

  // The view of the page the description scripts.
  const OCRResultFromKOV& view(const std::string& description) {
    // The entry is cast to its function type unchecked, so `KovScriptedPageFunction` has to match
    // the signature in the library.
    const auto script = reinterpret_cast<KovScriptedPageFunction>(ocr::get_kov_function(KOV15_SCRIPTED_PAGE_ENTRY));
    EXPECT_NE(script, nullptr);
    EXPECT_EQ(script(kov_, description.c_str()), 0) << description;
    EXPECT_EQ(table().call<kov::kovOcr>(kov_, &output_), 0);
    view_ = std::make_unique<OCRResultFromKOV>(kov_, &table(), &variants_);
    return *view_;
  }

  // Every identifier and value along the alternate walk of a blob.
  static std::vector<std::pair<int32_t, std::u16string>> walk(const OCRResultFromKOV& v, int32_t blob) {
    std::vector<std::pair<int32_t, std::u16string>> out;
    // The limit of 100 steps turns an alternate chain that loops back on itself into a failed
    // comparison instead of a test that hangs.
    for (int32_t a = blob; a >= 0 && out.size() < 100; a = v.get_next_alternate_blob(a)) {
      out.emplace_back(a, v.get_blob_value(a));
    }
    return out;
  }

  static inline ocr::KOVRessourceManager* manager_ = nullptr;
  // The view keeps a pointer to this table, so the table is a member and lives as long as the
  // fixture.
  ocr::KOVVariantTable variants_;
  void* kov_ = nullptr;
  void* output_ = nullptr;
  std::unique_ptr<OCRResultFromKOV> view_;
};

// A page with one zone, one line and one word, ready for blob lines to be appended. Scripted boxes
// list left, right, top, bottom.
constexpr const char* kOneBlob = "page 100 50\nzone 0 0 100 0 50\nline 0 100 0 50\nword 0 100 0 50\n";

TEST_F(KovResultViewTest, ZoneWalksFollowTheLibraryOrderByType) {
  // The number after `zone` is its type: 0 text, 1 graphic, 2 table. Lines are counted over the
  // whole page, so the line in the table cell is 1 and the one in the last zone is 2.
  const auto& v = view(
      "page 100 100\n"
      "zone 0 0 10 0 10\nline 1 2 3 4\n"
      "zone 2 0 10 20 30 1\ncell 0 1 0 1 0 10 20 30\nline 5 6 7 8\n"
      "zone 1 0 10 40 50\n"
      "zone 0 0 10 60 70\nline 9 10 11 12\n");
  EXPECT_EQ(v.get_first_page(), 1);
  EXPECT_EQ(v.get_next_page(1), -1);
  EXPECT_EQ(v.get_first_text_zone(1), 0);
  // The walk by type steps over the table and the graphic zone, from 0 straight to 3.
  EXPECT_EQ(v.get_next_text_zone(0), 3);
  EXPECT_EQ(v.get_next_text_zone(3), -1);
  EXPECT_EQ(v.get_first_table(1), 1);
  EXPECT_EQ(v.get_first_graphic_zone(1), 2);
  EXPECT_EQ(v.get_zone_type(2), ocr::OCRResult::ZONE_GRAPHIC);
  EXPECT_EQ(v.get_page_first_line(1), 0);
  EXPECT_EQ(v.get_first_line(3), 2);
  // The page walk continues into the table's line, whereas the walk within zone 0, checked next,
  // ends after its only line.
  EXPECT_EQ(v.get_next_line_in_page(0), 1);
  EXPECT_EQ(v.get_next_line(0), -1);
  // `Box` lists right, bottom, left, top, so the scripted 0 10 20 30 comes back as 10, 30, 0, 20.
  EXPECT_EQ(v.get_zone_box(1), (Box{10, 30, 0, 20}));
  EXPECT_EQ(v.get_first_zone(1), 0);
  // A walk step from -1 answers -1, so the end of one walk can be passed on without a check.
  EXPECT_EQ(v.get_next_zone(-1), -1);
}

TEST_F(KovResultViewTest, TableRowsAreNumberedAndCellsFoundByTheirFirstRow) {
  // A `cell` line gives first row, row span, first column and column span before its box. The last
  // number of a table's `zone` line is its row count.
  const auto& v = view(
      "page 100 100\n"
      "zone 0 0 10 0 10\n"
      "zone 2 0 50 0 50 3\n"
      "cell 0 2 0 1 0 10 0 20\nline 0 10 0 20\n"
      "cell 0 1 1 1 10 20 0 10\nline 10 20 0 10\n"
      "cell 2 1 0 2 0 20 20 30\nline 0 20 20 30\n"
      "zone 2 0 50 60 90 2\n"
      "zone 2 0 50 95 99 0\n");
  // Rows are numbered through the page's tables: 3 from zone 1 as rows 0 to 2, 2 from zone 2 as
  // rows 3 and 4, and none from zone 3.
  ASSERT_EQ(v.rows().size(), 5u);
  EXPECT_EQ(v.get_first_row(1), 0);
  EXPECT_EQ(v.get_next_row(0), 1);
  EXPECT_EQ(v.get_next_row(1), 2);
  // Row 3 exists but belongs to the next table, so the walk ends here.
  EXPECT_EQ(v.get_next_row(2), -1);
  EXPECT_EQ(v.rows()[2].index, 2);
  EXPECT_EQ(v.get_first_row(2), 3);
  EXPECT_EQ(v.get_next_row(3), 4);
  EXPECT_EQ(v.rows()[4].zone, 2);
  EXPECT_EQ(v.get_first_row(0), -1);  // a text zone
  EXPECT_EQ(v.get_first_row(3), -1);  // a table without rows
  EXPECT_EQ(v.get_next_row(-1), -1);
  // Row 0 holds the spanning cell and its neighbour; row 1 starts no cell.
  EXPECT_EQ(v.get_first_cell(0), 0);
  EXPECT_EQ(v.get_next_cell(0), 1);
  EXPECT_EQ(v.get_next_cell(1), -1);
  EXPECT_EQ(v.get_first_cell(1), -1);
  EXPECT_EQ(v.get_first_cell(2), 2);
  // -7 is not a possible row or span, so it shows whether a call wrote its outputs. For cell -1,
  // further down, they must stay untouched.
  int32_t start = -7, span = -7;
  v.get_cell_rows(0, start, span);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(span, 2);
  v.get_cell_columns(2, start, span);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(span, 2);
  start = span = -7;
  v.get_cell_rows(-1, start, span);
  EXPECT_EQ(start, -7);
  EXPECT_EQ(v.get_cell_first_line(2), 2);
  EXPECT_EQ(v.get_page_first_line(1), -1);  // the first zone is a text zone without lines
}

TEST_F(KovResultViewTest, RanksAndVariantsOfAParenthesis) {
  // The solution is code 28, listed again as alternative 0 with distance 10; code 31 follows with
  // distance 40.
  const auto& v = view(std::string(kOneBlob) + "blob 10 20 5 25 28 28:10 31:40\n");
  const int32_t blob = v.get_first_blob(v.get_first_word(v.get_first_line(v.get_first_text_zone(1))));
  ASSERT_EQ(blob, 0);
  const auto alternates = walk(v, blob);
  ASSERT_EQ(alternates.size(), 3u);
  // An identifier is rank * 4 + variant. 0 and 1 are the half- and full-width forms of the
  // solution, and 4 is the first form of rank 1. The alternative that repeats the solution gets no
  // rank of its own, so "1" is rank 1.
  EXPECT_EQ(alternates[0], std::make_pair(0, std::u16string(u"(")));
  EXPECT_EQ(alternates[1], std::make_pair(1, std::u16string(u"\uFF08")));
  EXPECT_EQ(alternates[2], std::make_pair(4, std::u16string(u"1")));
  // The solution's variants take the library's confidence of alternative 0;
  // later ranks one more.
  EXPECT_EQ(v.get_distance_to_model(0), 10.0);
  EXPECT_EQ(v.get_distance_to_model(1), 10.0);
  // The library's 40 plus the one added for later ranks.
  EXPECT_EQ(v.get_distance_to_model(4), 41.0);
  EXPECT_EQ(v.get_blob_box(4), (Box{20, 25, 10, 5}));
  // The area of the box: (20 - 10) * (25 - 5).
  EXPECT_EQ(v.get_blob_nb_pixels(0), 200);
}

TEST_F(KovResultViewTest, VariantRulesOfTheTexts) {
  struct Case {
    const char* solution;
    std::vector<std::u16string> values;
  };
  // Codes are hexadecimal and joined by dots. "30" fills all four variant places of a rank. In
  // "28.28" both signs change width together, giving two forms and not four. Code 1 reads as "l"
  // after another code but stays U+0001 alone, and "-" is an empty text that still counts as one
  // alternate.
  const Case cases[] = {
      {"30", {u"0", u"O", u"o", u"\u00B0"}},
      {"28.28", {u"((", u"\uFF08\uFF08"}},
      {"61.1", {u"al"}},
      {"1", {u"\u0001"}},
      {"41", {u"A"}},
      {"-", {u""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.solution);
    // The solution is repeated as the only alternative, which adds no rank, so the walk shows
    // nothing but its variants.
    const auto& v = view(std::string(kOneBlob) + "blob 0 1 0 1 " + c.solution + " " + c.solution + ":0\n");
    const auto alternates = walk(v, v.get_first_blob(0));
    std::vector<std::u16string> values;
    for (const auto& a : alternates) values.push_back(a.second);
    EXPECT_EQ(values, c.values);
    TearDown();
    SetUp();
  }
}

TEST_F(KovResultViewTest, AtMostSixteenRanksAndAWordWithoutReadingsHasNoBlobs) {
  std::string blob = "blob 0 1 0 1 41";
  // Appends 42:0 up to 61:19. The codes are printed in decimal but read as hexadecimal, so they
  // run from "42" to "49" and on from "50".
  for (int i = 0; i < 20; ++i) blob += " " + std::to_string(42 + i) + ":" + std::to_string(i);
  const auto& v = view(std::string(kOneBlob) + blob + "\nword 2 3 0 1\nblob 2 3 0 1 41\n");
  const auto alternates = walk(v, v.get_first_blob(0));
  // The solution and the first 15 alternatives, with one variant each; the other five are cut off.
  // The solution 41 is not among the alternatives, so rank 15 is alternative 14, whose distance 14
  // becomes 15.
  ASSERT_EQ(alternates.size(), 16u);
  EXPECT_EQ(alternates.back().first, 15 * 4);
  EXPECT_EQ(alternates.back().second, u"V");  // alternative 14, "56"
  EXPECT_EQ(v.get_distance_to_model(15 * 4), 15.0);
  // The second word's blob has a solution but no alternatives listed, and so does not appear.
  EXPECT_EQ(v.get_first_blob(1), -1);
  EXPECT_EQ(v.get_next_blob(0), -1);
}

TEST_F(KovResultViewTest, DistanceIsCappedAndPageBoxAndStylesPassThrough) {
  const auto& v =
      view("page 2550 3300\nzone 0 0 100 0 50\nline 0 100 0 50\nword 0 100 0 50\n"
           "blob 0 1 0 1 41 41:3 42:255 +bu\nblob 1 2 0 1 43 43:0\n");
  EXPECT_EQ(v.get_page_box(1), (Box{2550, 3300, 0, 0}));
  // The 255 of the second alternative plus one would be 256, past the worst distance, and is held
  // at 255.
  EXPECT_EQ(v.get_distance_to_model(4), 255.0);
  EXPECT_EQ(v.get_distance_to_model(0), 3.0);
  // Styles belong to the blob, so identifier 4, an alternate, answers like identifier 0.
  EXPECT_TRUE(v.is_blob_bold(4));
  EXPECT_TRUE(v.is_blob_underlined(0));
  EXPECT_FALSE(v.is_blob_italic(0));
  EXPECT_FALSE(v.is_blob_bold(64));
  // Blobs lie 64 identifiers apart, room for 16 ranks of 4 variants.
  EXPECT_EQ(v.get_next_blob(0), 64);
  EXPECT_EQ(v.get_blob_local_proba(0), 0.5);
  EXPECT_EQ(v.get_blob_global_proba(0), 0.5);
  EXPECT_EQ(v.get_blob_point_size(0), 140);
  EXPECT_EQ(v.get_text_direction(0), 2);
  // These two calls throw a `const char*` instead of answering -1 like the walks, so a caller
  // cannot probe with them.
  EXPECT_THROW(v.get_original_blob(0), const char*);
  EXPECT_THROW(v.get_next_line_in_row(0), const char*);
}

// Reads everything back through the copy alone, which has to reproduce the view's words, blobs and
// alternates.
TEST_F(KovResultViewTest, CopiesIntoAPooledResult) {
  const auto& v = view(
      "page 200 50\nzone 0 0 200 0 50\nline 0 200 0 50\n"
      "word 0 50 0 50\nblob 0 20 0 50 48 48:5\nblob 20 40 0 50 69 69:9 6c:30\n"
      "word 60 100 0 50\nblob 60 80 0 50 30 30:2\n");
  const ocr::BasicOCRResult copy(v);
  const int32_t line = copy.get_first_line(copy.get_first_text_zone(copy.get_first_page()));
  std::u16string text;
  for (int32_t w = copy.get_first_word(line); w >= 0; w = copy.get_next_word(w)) {
    // The blob walk yields one reading per position, so the alternative 6c of the second blob does
    // not appear in the text.
    for (int32_t b = copy.get_first_blob(w); b >= 0; b = copy.get_next_blob(b)) text += copy.get_blob_value(b);
    text += u'|';
  }
  EXPECT_EQ(text, u"Hi|0|");
  const int32_t zero = copy.get_first_blob(copy.get_next_word(copy.get_first_word(line)));
  int alternates = 0;
  for (int32_t a = zero; a >= 0; a = copy.get_next_alternate_blob(a)) ++alternates;
  // The zero has a single scripted alternative; the four counted are its variants, each copied as
  // an alternate of its own.
  EXPECT_EQ(alternates, 4);
}

// "b" occurs twice, and the first entry, index 1, must win over the later one. A value that is
// absent gives 0.0.
TEST(KovGlobalProbaOfValue, FirstMatchingAlternativeOrZero) {
  ocr::BasicSingleBlobResult result;
  result.alternatives().push_back({0.7, 0.0, u"a", {}, 0, false});
  result.alternatives().push_back({0.4, 0.0, u"b", {}, 0, false});
  result.alternatives().push_back({0.2, 0.0, u"b", {}, 0, false});
  EXPECT_EQ(ocr::get_global_proba_of_value(result, u"b"), result.get_alternative_global_proba(1));
  EXPECT_EQ(ocr::get_global_proba_of_value(result, u"c"), 0.0);
}

}  // namespace
