// Tests of result-to-result copies and moves: every record, identifier, flag
// and free-list entry survives a copy, a copy assignment, a move, a move
// assignment, a return and the growth of a container of results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/result/basic_ocr_result.h"
#include "foundation/image/basic_image.h"
#include "result_builder.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// A result with every kind of record, every field away from its default
// somewhere, an unreachable record, a freed record and the result's flags.
BasicOCRResult full_result(const std::shared_ptr<common::Image>& segmented) {
  ResultBuilder b;
  BasicOCRResult& r = b.result();
  const int32_t blob_a = b.blob(u"漢", Box{10, 10, 0, 0}, 0.7, 0.6, 42);
  const int32_t blob_b = b.blob(u"字", Box{20, 10, 10, 0}, 0.5, 0.4, 17);
  const int32_t alternate = b.blob(u"汉", Box{10, 10, 0, 0}, 0.2, 0.1, 42);
  b.blob_alternates(blob_a, {alternate});
  // This reference into the pool is used up before another blob is added, so nothing here depends
  // on records staying in place while the pool grows. Keep new fields within this block.
  ocr::BasicBlob& styled = r.blobs()[alternate];
  styled.original_blob = blob_a;
  styled.distance_to_model = 3.25;
  styled.font_size = 95;
  styled.aux_size = 80;
  styled.is_side_to_side_half_width = true;
  styled.is_rotated = true;
  styled.is_dropcap = true;
  styled.engine_kind = ocr::kEngineKov;
  styled.engine_flag = true;
  styled.other_engine_kinds = {0, 1};
  styled.direction_code = 1;
  const int32_t word = b.word_of_blobs({blob_a, blob_b}, Box{20, 10, 0, 0});
  r.words()[word].word_flag = true;
  r.words()[word].local_proba = 0.9;
  // In C++17 the right side of an assignment is evaluated first. The alternate is thus in the pool
  // before words()[word] is looked up, and the store goes to the record's current place.
  r.words()[word].first_alternate = b.word(u"x");
  const int32_t line = b.line({word, b.word(u"ab")}, Box{30, 10, 0, 0});
  // Replaces the whole record and takes over its first word from the old one. This has to come
  // before b.zone, because the new record starts without a next line and the zone then links it to
  // the second one.
  r.lines()[line] = ocr::BasicLine(-1, r.lines()[line].first_word, 0.8, Box{30, 10, 0, 0}, true, true, segmented);
  const int32_t text = b.zone({line, b.line_of({u"cd"})}, OCRResult::ZONE_TEXT, 1, Box{40, 40, 0, 0});
  const int32_t cell_line = b.line_of({u"t"});
  const int32_t right_line = b.line_of({u"u"});
  r.lines()[cell_line].next_line_in_row = right_line;
  const int32_t table =
      b.table({b.row({b.cell({cell_line}, 0, 0, 2, 1), b.cell({right_line}, 0, 1, 1, 3)}), b.row({})});
  r.rows()[r.get_first_row(table)].first_line = cell_line;
  r.cells()[r.get_first_cell(r.get_first_row(table))].coordinates = Box{5, 6, 1, 2};
  const int32_t graphic = b.zone({}, OCRResult::ZONE_GRAPHIC);
  const int32_t barcode = b.zone({}, OCRResult::ZONE_BARCODE);
  b.page({text, table, graphic, barcode});
  // Called after b.page, when the zones are already chained, since page order runs on from one
  // zone to the next.
  r.link_lines_in_page_order(text);
  // Nothing links to this blob. A copy that follows links cannot find it, while a copy of the
  // pools must keep it in its slot.
  b.blob(u"unreachable");
  // Adding a record and removing it at once leaves an unused slot and an entry in the free list.
  // Both must survive, or later additions to a copy would get other identifiers than in the
  // original.
  r.blobs().remove(b.blob(u"freed"));
  r.words().remove(b.word(u""));
  r.set_page_bounding_box(Box{100, 200, 3, 4});
  r.set_filter_spaces_between_asian_chars(true);
  r.set_check_consistency(true);
  // r is a reference, so a plain return would copy. The move takes the records out of the builder,
  // which ends with this function.
  return std::move(r);
}

// Compares slot by slot, unused slots included, so equal content under different identifiers
// counts as a difference.
template <class T>
void expect_same_pool(const common::Pool<T>& a, const common::Pool<T>& b, const char* kind) {
  // ASSERT leaves this helper when the sizes differ; the loop would otherwise index beyond the
  // shorter pool.
  ASSERT_EQ(a.size(), b.size()) << kind;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_TRUE(a.elements()[i].first == b.elements()[i].first) << kind << " " << i;
    EXPECT_EQ(a.elements()[i].second, b.elements()[i].second) << kind << " " << i;
  }
  // The order of the free identifiers is compared too, not just which ones they are.
  EXPECT_EQ(a.free_ids(), b.free_ids()) << kind;
}

void expect_same(const BasicOCRResult& a, const BasicOCRResult& b) {
  expect_same_pool(a.zones(), b.zones(), "zone");
  expect_same_pool(a.rows(), b.rows(), "row");
  expect_same_pool(a.cells(), b.cells(), "cell");
  expect_same_pool(a.lines(), b.lines(), "line");
  expect_same_pool(a.words(), b.words(), "word");
  expect_same_pool(a.blobs(), b.blobs(), "blob");
  EXPECT_EQ(a.first_zone(), b.first_zone());
  EXPECT_EQ(a.get_page_box(0), b.get_page_box(0));
  EXPECT_EQ(a.get_filter_spaces_between_asian_chars(), b.get_filter_spaces_between_asian_chars());
  EXPECT_EQ(a.get_check_consistency(), b.get_check_consistency());
}

// The state a moved-from result must be in: the same as that of a new one, flags reset and links
// valid, so it can be filled again.
void expect_empty(const BasicOCRResult& r) {
  EXPECT_EQ(r.first_zone(), -1);
  EXPECT_EQ(r.get_nb_zones(), 0);
  EXPECT_EQ(r.blobs().size(), 0u);
  EXPECT_EQ(r.get_page_box(0), Box());
  EXPECT_FALSE(r.get_filter_spaces_between_asian_chars());
  EXPECT_FALSE(r.get_check_consistency());
  EXPECT_NO_THROW(r.validate_links());
}

class CopyMoveTest : public ::testing::Test {
 protected:
  // Must stay above original_: members are initialised in the order of their declaration, and
  // full_result needs this image.
  std::shared_ptr<common::Image> segmented_ = std::make_shared<common::BasicImage>();
  // The framework builds a new fixture for each test, and const keeps a test from changing the
  // reference it compares with.
  const BasicOCRResult original_ = full_result(segmented_);
};

TEST_F(CopyMoveTest, TheFixtureHoldsWhatTheWalkingCopyWouldLose) {
  const int32_t alternate = original_.get_next_alternate_blob(0);
  EXPECT_EQ(original_.get_blob_engine_kind(alternate), ocr::kEngineKov);
  EXPECT_EQ(original_.get_blob_other_engine_kinds(alternate), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(original_.get_original_blob(alternate), 0);
  EXPECT_TRUE(original_.is_blob_rotated(alternate));
  EXPECT_TRUE(original_.get_line_segmented_line_flag(0));
  EXPECT_EQ(original_.get_line_segmented_line(0), segmented_);
  EXPECT_EQ(original_.blobs().free_ids().size(), 1u);
  EXPECT_NO_THROW(original_.validate_links());
  const BasicOCRResult walked(static_cast<const OCRResult&>(original_));
  EXPECT_EQ(walked.get_blob_engine_kind(walked.get_next_alternate_blob(walked.get_first_blob(
                walked.get_first_word(walked.get_first_line(walked.get_first_zone(0)))))),
            ocr::kEngineUnset)
      << "the walk from any result sees no engine kinds";
}

TEST_F(CopyMoveTest, CopiesKeepEverything) {
  const BasicOCRResult copy(original_);
  expect_same(copy, original_);
  EXPECT_EQ(segmented_.use_count(), 3) << "the segmented line is shared, not copied";

  BasicOCRResult assigned;
  ResultBuilder other;
  other.page({other.zone({other.line_of({u"old"})})});
  // Fills the target with unrelated records first, so that the next assignment has to discard
  // them. Anything left over would show up as a difference in pool size or content.
  assigned = other.result();
  assigned = original_;
  expect_same(assigned, original_);
}

TEST_F(CopyMoveTest, MovesKeepEverythingAndLeaveAnEmptyResult) {
  BasicOCRResult source(original_);
  // At this point three pointers own the image: the fixture, original_ and source. The count must
  // be the same after the move, as source gives its reference up when moved takes it.
  const long shared = segmented_.use_count();
  BasicOCRResult moved(std::move(source));
  expect_same(moved, original_);
  expect_empty(source);  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(segmented_.use_count(), shared) << "a move takes the reference over";

  BasicOCRResult assigned(original_);
  // Makes the target differ from the original before the assignment; an assignment that did
  // nothing would otherwise pass the comparison.
  assigned.set_first_zone(-1);
  assigned = std::move(moved);
  expect_same(assigned, original_);
  expect_empty(moved);  // NOLINT(bugprone-use-after-move)
}

BasicOCRResult pick(bool first, const BasicOCRResult& a, const BasicOCRResult& b) {
  BasicOCRResult x(a), y(b);
  if (first) return x;  // two named candidates: no elision, a move
  return y;
}

TEST_F(CopyMoveTest, ReturnsAndContainerGrowthKeepIdentifiers) {
  const BasicOCRResult empty;
  expect_same(pick(true, original_, empty), original_);
  std::vector<BasicOCRResult> results;
  // Twenty additions outgrow the vector's storage several times, so results stored earlier have
  // been relocated by the time they are compared.
  for (int i = 0; i < 20; ++i) results.push_back(original_);
  for (const BasicOCRResult& r : results) expect_same(r, original_);
  // std::vector copies its elements on growth if their move constructor may throw and a copy is
  // possible. Losing noexcept would still give right contents but copy every pool at each growth.
  static_assert(std::is_nothrow_move_constructible_v<BasicOCRResult>,
                "containers move results when they grow");
}

}  // namespace
