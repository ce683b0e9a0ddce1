// Tests of copying a result, splicing words into a line and the two edits of
// a word's blob graph.
#include <gtest/gtest.h>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/text_dump.h"
#include "result_builder.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// With no zone to walk, the page box is all there is to carry over, and it must not depend on a
// zone being found.
TEST(CopyTest, ResultWithoutZonesKeepsThePageBox) {
  ResultBuilder b;
  b.result().set_page_bounding_box(Box{100, 50, -3, -4});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  EXPECT_EQ(copy.get_first_zone(0), -1);
  EXPECT_EQ(copy.get_page_box(0), (Box{100, 50, -3, -4}));
  EXPECT_EQ(copy.get_nb_zones(), 0);
}

// Chains are copied from their end: in a fresh result a chain's identifiers
// run downward from its head, and everything after a node is added before it.
TEST(CopyTest, TextZonesComeBackInOrderWithIdentifiersFromTheEnd) {
  ResultBuilder b;
  const int32_t first = b.zone({b.line_of({u"ab", u"cd"}), b.line_of({u"ef", u"gh"})}, 0, 1, Box{9, 9, 1, 1});
  const int32_t second = b.zone({b.line_of({u"ij"})});
  b.page({first, second});
  b.result().words()[0].word_flag = true;
  b.result().lines()[0].global_proba = 0.5;
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));

  // The zone with "ij" is copied first and becomes 0, so the head of the chain is 1. Lines go the
  // same way: "ij" is 0, "ef gh" is 1 and "ab cd" is 2.
  EXPECT_EQ(copy.get_first_zone(0), 1);
  EXPECT_EQ(copy.get_next_zone(1), 0);
  EXPECT_EQ(copy.get_text_direction(1), 1);
  EXPECT_EQ(copy.get_zone_box(1), (Box{9, 9, 1, 1}));
  EXPECT_EQ(copy.get_first_line(1), 2);
  EXPECT_EQ(copy.get_next_line(2), 1);
  EXPECT_EQ(copy.get_first_line(0), 0);
  // Words from the end: "ij" 0, "gh" 1, "ef" 2, "cd" 3, "ab" 4.
  EXPECT_EQ(copy.get_first_word(2), 4);
  EXPECT_EQ(copy.get_next_word(4), 3);
  // Ten letters numbered from the end: j is 0, i is 1 and so on up to b with 8 and a with 9. The
  // blobs of a word also run downward.
  EXPECT_EQ(copy.get_first_blob(4), 9);
  EXPECT_EQ(copy.get_next_blob(9), 8);
  EXPECT_TRUE(copy.is_word_flagged(4));
  EXPECT_EQ(copy.get_line_proba(2), 0.5);
  // The dumps follow links and print no identifiers, so they agree although the numbering is
  // reversed.
  EXPECT_EQ(ocr::get_page_text(copy, 0), ocr::get_page_text(b.result(), 0));
  // Page order joins the last line of the first zone to the next zone's line.
  EXPECT_EQ(copy.get_next_line_in_page(2), 1);
  EXPECT_EQ(copy.get_next_line_in_page(1), 0);
  EXPECT_EQ(copy.get_next_line_in_page(0), -1);
  EXPECT_NO_THROW(copy.validate_links());
}

struct TableCase {
  const char* name;
  bool spanning;  // column 0 is one cell over both rows with two lines
};

// The test sets no row links in the source. The copy has to work out the first line of each row,
// and the line that follows it in the row, from the cells and their spans.
TEST(CopyTest, TableRowLinksAreRebuilt) {
  for (const TableCase c : {TableCase{"two by two", false}, TableCase{"spanning column", true}}) {
    SCOPED_TRACE(c.name);
    ResultBuilder b;
    const int32_t a1 = b.line_of({u"a1"});
    const int32_t a2 = b.line_of({u"a2"});
    const int32_t x = b.line_of({u"x"});
    const int32_t y = b.line_of({u"y"});
    int32_t table;
    if (c.spanning) {
      // The first cell lies at row 0, column 0 and spans two rows with both lines in it. The
      // second row holds a single cell, at column 1.
      table = b.table({b.row({b.cell({a1, a2}, 0, 0, 2, 1), b.cell({x}, 0, 1)}), b.row({b.cell({y}, 1, 1)})});
    } else {
      table = b.table({b.row({b.cell({a1}, 0, 0), b.cell({x}, 0, 1)}), b.row({b.cell({a2}, 1, 0), b.cell({y}, 1, 1)})});
    }
    b.page({table, b.zone({b.line_of({u"after"})})});
    const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
    const int32_t zone = copy.get_first_table(0);
    ASSERT_GE(zone, 0);
    const int32_t row0 = copy.get_first_row(zone);
    const int32_t row1 = copy.get_next_row(row0);
    // Compares lines by their text, as their identifiers differ between the two tables. A missing
    // line reads "-", so a broken link gives a readable mismatch instead of a lookup with -1.
    auto text = [&](int32_t line) { return line < 0 ? std::u16string(u"-") : ocr::get_line_text(copy, line); };
    EXPECT_EQ(text(copy.get_row_first_line(row0)), u"a1");
    // In the spanning case row 1 has no cell of its own in column 0. Its first line must be the
    // second line of the cell that reaches down from row 0.
    EXPECT_EQ(text(copy.get_row_first_line(row1)), u"a2");
    EXPECT_EQ(text(copy.get_next_line_in_row(copy.get_row_first_line(row0))), u"x");
    // Row order leaves the spanning cell after one line per row: a1 is followed by x, and a2 by y,
    // which belongs to another cell.
    EXPECT_EQ(text(copy.get_next_line_in_row(copy.get_row_first_line(row1))), u"y");
    EXPECT_EQ(ocr::get_table_text(copy, zone), u"a1 x \na2 y \n");
    // Page order: row by row, cell by cell, line by line, then the next zone.
    std::u16string order;
    for (int32_t l = copy.get_page_first_line(0); l >= 0; l = copy.get_next_line_in_page(l)) order += text(l) + u"|";
    // Page order finishes a cell before it goes on, so with the spanning cell a2 comes ahead of x.
    // In row order x comes directly after a1. The two chains therefore need separate links.
    EXPECT_EQ(order, c.spanning ? u"a1|a2|x|y|after|" : u"a1|x|a2|y|after|");
    int32_t start = -1, span = -1;
    copy.get_cell_rows(copy.get_first_cell(row0), start, span);
    EXPECT_EQ(span, c.spanning ? 2 : 1);
  }
}

TEST(CopyTest, GraphicAndBarcodeZonesKeepNoLines) {
  ResultBuilder b;
  // The graphic zone is given a line and the direction 1 on purpose. The copy keeps its type and
  // box but drops the line and answers the direction 2.
  b.page({b.zone({b.line_of({u"a"})}, OCRResult::ZONE_GRAPHIC, 1, Box{5, 5, 0, 0}),
          b.zone({}, OCRResult::ZONE_BARCODE, 1)});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  const int32_t graphic = copy.get_first_zone(0);
  EXPECT_EQ(copy.get_zone_type(graphic), OCRResult::ZONE_GRAPHIC);
  EXPECT_EQ(copy.get_text_direction(graphic), 2);
  EXPECT_EQ(copy.get_first_line(graphic), -1);
  EXPECT_EQ(copy.get_zone_box(graphic), (Box{5, 5, 0, 0}));
  EXPECT_EQ(copy.get_zone_type(copy.get_next_zone(graphic)), OCRResult::ZONE_BARCODE);
  // The line is not merely unlinked: it was not added to the pool at all.
  EXPECT_EQ(copy.lines().size(), 0u);
}

TEST(CopyTest, BlobReachedTwiceIsCopiedOnceAndFieldsAreCarried) {
  ResultBuilder b;
  const int32_t x = b.blob(u"x", Box{1, 2, 0, 0}, 0.25, 0.5, 33);
  const int32_t y = b.blob(u"y");
  const int32_t z = b.blob(u"z");
  // x and its alternate y both lead to z. Three blobs in the copy mean that z was recognised on
  // the second visit; copying it per path would give four.
  b.result().blobs()[x].next_blob = z;
  b.result().blobs()[y].next_blob = z;
  b.result().blobs()[x].first_alternate = y;
  b.result().blobs()[x].distance_to_model = 7.5;
  b.result().blobs()[x].font_size = 14;
  b.result().blobs()[x].engine_kind = 2;
  b.result().blobs()[x].is_rotated = true;
  b.result().blobs()[z].original_blob = x;
  b.page({b.zone({b.line({b.word_of_blobs({x})})})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  ASSERT_EQ(copy.blobs().size(), 3u);
  const int32_t cx = copy.get_first_blob(0);
  const int32_t cy = copy.get_next_alternate_blob(cx);
  EXPECT_EQ(copy.get_next_blob(cx), copy.get_next_blob(cy));
  // The next blob is copied first, then the alternate, then the blob.
  EXPECT_EQ(copy.get_next_blob(cx), 0);
  EXPECT_EQ(cy, 1);
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(copy.get_blob_value(cx), u"x");
  EXPECT_EQ(copy.get_blob_nb_pixels(cx), 33);
  EXPECT_EQ(copy.get_blob_point_size(cx), 14);
  EXPECT_EQ(copy.get_distance_to_model(cx), 7.5);
  EXPECT_EQ(copy.get_blob_local_proba(cx), 0.25);
  EXPECT_EQ(copy.get_blob_global_proba(cx), 0.5);
  EXPECT_EQ(copy.get_blob_box(cx), (Box{1, 2, 0, 0}));
  // Not carried over: engine kind, style flags, original blob.
  EXPECT_EQ(copy.get_blob_engine_kind(cx), 5);
  EXPECT_FALSE(copy.is_blob_rotated(cx));
  EXPECT_EQ(copy.get_original_blob(copy.get_next_blob(cx)), -1);
}

TEST(CopyTest, WordAlternatesAreCopied) {
  ResultBuilder b;
  const int32_t w = b.word(u"ab");
  const int32_t alternate = b.word(u"cd");
  b.result().words()[w].first_alternate = alternate;
  b.page({b.zone({b.line({w, b.word(u"ef")})})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  const int32_t cw = copy.get_first_word(copy.get_first_line(copy.get_first_zone(0)));
  EXPECT_EQ(ocr::get_word_text(copy, cw), u"ab");
  EXPECT_EQ(ocr::get_word_text(copy, copy.get_next_alternate_word(cw)), u"cd");
  EXPECT_EQ(ocr::get_word_text(copy, copy.get_next_word(cw)), u"ef");
  // Post order: the next word and its blobs, then the alternate and its
  // blobs, then the word's own blobs and the word itself.
  EXPECT_EQ(cw, 2);
  EXPECT_EQ(copy.get_next_word(cw), 0);
  EXPECT_EQ(copy.get_next_alternate_word(cw), 1);
  // Blobs are numbered along with their words: "ef" takes 0 and 1, "cd" takes 2 and 3, "ab" takes
  // 4 and 5. Within a word the last letter comes first, so each first blob has the higher number.
  EXPECT_EQ(copy.get_first_blob(0), 1);
  EXPECT_EQ(copy.get_first_blob(1), 3);
  EXPECT_EQ(copy.get_first_blob(cw), 5);
  EXPECT_EQ(copy.get_next_blob(5), 4);
}

// A source whose blob graph loops (next of the last blob back to the first)
// is copied without the looping link.
class LoopingBlobs : public BasicOCRResult {
 public:
  // Turns the end of every blob chain into a link back to blob 0. The stored records stay free of
  // loops; the loop exists for code that asks through the virtual operation, as the walking copy
  // does.
  int32_t get_next_blob(int32_t blob) const override {
    const int32_t next = BasicOCRResult::get_next_blob(blob);
    return next < 0 ? 0 : next;
  }
};

TEST(CopyTest, ALoopInTheSourceIsCutNotFollowed) {
  // The records are added by hand because the source must be of this derived class, so that the
  // copy reaches the override.
  LoopingBlobs source;
  ocr::BasicBlob blob;
  blob.value = u"a";
  source.blobs().add(blob);
  blob.value = u"b";
  source.blobs().add(blob);
  source.blobs()[0].next_blob = 1;
  source.words().add(ocr::BasicWord(-1, 0, -1, 0, 0, Box{}, false));
  source.lines().add(ocr::BasicLine(-1, 0, 0, Box{}, false, false, nullptr));
  source.zones().add(ocr::BasicZone(-1, 0, -1, Box{}, 2, OCRResult::ZONE_TEXT));
  source.set_first_zone(0);
  const BasicOCRResult copy(static_cast<const OCRResult&>(source));
  // The walk goes from blob 0 to blob 1 and is then sent back to 0, which is still being copied.
  // That link is dropped, so the copied chain ends after "b".
  EXPECT_EQ(copy.blobs().size(), 2u);
  EXPECT_EQ(ocr::get_word_text(copy, 0), u"ab");
  EXPECT_NO_THROW(copy.validate_links());
}

// A copy that called itself for each next word would need 100000 nested calls here and could run
// out of stack. The first word gets identifier 99999 because numbering starts at the end of the
// chain.
TEST(CopyTest, LongChainsAreCopiedWithoutRecursion) {
  ResultBuilder b;
  std::vector<int32_t> words;
  for (int i = 0; i < 100000; ++i) words.push_back(b.word_of_blobs({b.blob(u"x")}));
  b.page({b.zone({b.line(words)})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  EXPECT_EQ(copy.words().size(), 100000u);
  EXPECT_EQ(copy.get_first_word(0), 99999);
}

// A line of `positions` words, each with two alternates; the word and its
// alternates all go on to the same next word, as a recognizer's readings of
// one stretch do.
int32_t line_with_shared_alternates(ResultBuilder& b, int positions) {
  int32_t next = -1;
  // Built from the last position backwards, so that the next word is known when a position's three
  // readings are linked. Position 0 reads "a", "aa" or "aaa"; the letters repeat after 26
  // positions.
  for (int i = positions - 1; i >= 0; --i) {
    const char16_t c = static_cast<char16_t>(u'a' + i % 26);
    const int32_t head = b.word(std::u16string(1, c));
    const int32_t second = b.word(std::u16string(2, c));
    const int32_t third = b.word(std::u16string(3, c));
    b.result().words()[head].first_alternate = second;
    b.result().words()[second].first_alternate = third;
    // All three readings get the same successor, which makes the number of paths triple with each
    // position while the number of words grows by three.
    for (int32_t w : {head, second, third}) b.result().words()[w].next_word = next;
    next = head;
  }
  // Only the first head is handed over; the words after it are already chained through next_word.
  return b.line({next});
}

TEST(CopyTest, SharedWordAlternatesAreCopiedOnce) {
  ResultBuilder b;
  b.page({b.zone({line_with_shared_alternates(b, 40)})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  // 40 positions with three words each make 120. Following each path separately would mean 3 to
  // the power of 40 of them, so the copy must remember which words it has done.
  EXPECT_EQ(copy.words().live_count(), 120) << "the copy grows with the words, not with the paths";
  // The readings of a position have 1, 2 and 3 letters, so 6 blobs per position and 240 in all.
  EXPECT_EQ(copy.blobs().live_count(), 240);
  // The copy has the source's shape: the three readings of every position
  // lead to one copied next word.
  int32_t word = copy.get_first_word(copy.get_first_line(copy.get_first_zone(0)));
  for (int i = 0; i < 40; ++i) {
    ASSERT_GE(word, 0);
    const int32_t second = copy.get_next_alternate_word(word);
    const int32_t third = copy.get_next_alternate_word(second);
    EXPECT_EQ(ocr::get_word_text(copy, third), std::u16string(3, static_cast<char16_t>(u'a' + i % 26)));
    EXPECT_EQ(copy.get_next_word(second), copy.get_next_word(word));
    EXPECT_EQ(copy.get_next_word(third), copy.get_next_word(word));
    word = copy.get_next_word(word);
  }
  EXPECT_EQ(word, -1);
  EXPECT_EQ(ocr::get_page_text(copy, 0), ocr::get_page_text(b.result(), 0));
  EXPECT_NO_THROW(copy.validate_links());
}

TEST(CopyTest, IdentifiersOfSharedWordsStayInPostOrder) {
  // w0 (alternate a0) -> w1: w1 is added first, then w0's alternate, then w0.
  ResultBuilder b;
  const int32_t w1 = b.word(u"b");
  const int32_t w0 = b.word(u"a");
  const int32_t a0 = b.word(u"c");
  b.result().words()[w0].first_alternate = a0;
  b.result().words()[w0].next_word = w1;
  // The alternate leads to w1 as well. By the time it is copied, w1 already has identifier 0 in
  // the copy, and the link must use that instead of adding a second word.
  b.result().words()[a0].next_word = w1;
  b.page({b.zone({b.line({w0})})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  const int32_t head = copy.get_first_word(copy.get_first_line(copy.get_first_zone(0)));
  EXPECT_EQ(head, 2);
  EXPECT_EQ(copy.get_next_word(head), 0);
  EXPECT_EQ(copy.get_next_alternate_word(head), 1);
  EXPECT_EQ(copy.get_next_word(1), 0);
}

TEST(CopyTest, BlobChainSharedByAWordAndItsAlternateIsCopiedOnce) {
  ResultBuilder b;
  const int32_t tail = b.blob(u"z");
  const int32_t x = b.blob(u"x");
  const int32_t y = b.blob(u"y");
  // Both words are built over the same tail blob: x and y each link to it, and it stays the end of
  // both chains.
  const int32_t word = b.word_of_blobs({x, tail});
  const int32_t alternate = b.word_of_blobs({y, tail});
  b.result().words()[word].first_alternate = alternate;
  b.page({b.zone({b.line({word})})});
  const BasicOCRResult copy(static_cast<const OCRResult&>(b.result()));
  EXPECT_EQ(copy.blobs().live_count(), 3);
  const int32_t head = copy.get_first_word(copy.get_first_line(copy.get_first_zone(0)));
  // Equal identifiers show that the two copied words still share one record, not two blobs with
  // the same letter.
  EXPECT_EQ(copy.get_next_blob(copy.get_first_blob(head)),
            copy.get_next_blob(copy.get_first_blob(copy.get_next_alternate_word(head))));
}

// --- splicing ---

class SpliceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This result: one line "abc yz".
    a_ = target_.blob(u"a", Box{10, 10, 0, 0});
    b_ = target_.blob(u"b", Box{20, 10, 10, 0});
    c_ = target_.blob(u"c", Box{30, 10, 20, 0});
    previous_ = target_.word_of_blobs({a_, b_, c_}, Box{30, 10, 0, 0});
    next_ = target_.word(u"yz");
    line_ = target_.line({previous_, next_});
    target_.page({target_.zone({line_})});
    // The source: one line "cd ef".
    source_.page({source_.zone({source_.line_of({u"cd", u"ef"})})});
    // Four different numbers, so that a swapped axis or a missing offset can be told from a plain
    // copy.
    source_.result().blobs()[0].coordinates = Box{30, 20, 10, 5};
    source_.result().blobs()[0].local_proba = 0.75;
    source_.result().words()[0].word_flag = true;
  }

  ResultBuilder target_, source_;
  int32_t a_, b_, c_, previous_, next_, line_;
};

TEST_F(SpliceTest, WordsGoBetweenThePreviousAndNextWords) {
  BasicOCRResult& r = target_.result();
  // The two -1 arguments mean that no blob is cut, and the zeros and false that boxes are taken
  // over unchanged. The answer is the last inserted word, from which a caller can go on.
  const int32_t last = r.splice_words_from_result(source_.result(), line_, previous_, next_, -1, -1, 0, 0, false);
  EXPECT_EQ(ocr::get_line_text(r, line_), u"abc cd ef yz");
  const int32_t first_new = r.get_next_word(previous_);
  EXPECT_EQ(ocr::get_word_text(r, first_new), u"cd");
  EXPECT_EQ(ocr::get_word_text(r, last), u"ef");
  EXPECT_EQ(r.get_next_word(last), next_);
  EXPECT_TRUE(r.is_word_flagged(first_new));
  EXPECT_EQ(r.get_word_local_proba(first_new), 1.0);
  // The inserted blobs carry these fixed values for size, distance and engine kind, while text,
  // box and local probability come from the source, as the checks after the loop show.
  for (int32_t blob = r.get_first_blob(first_new); blob >= 0; blob = r.get_next_blob(blob)) {
    EXPECT_EQ(r.get_blob_nb_pixels(blob), 10);
    EXPECT_EQ(r.get_blob_aux_size(blob), 100);
    EXPECT_EQ(r.get_distance_to_model(blob), 0.0);
    EXPECT_EQ(r.get_blob_engine_kind(blob), 5);
  }
  EXPECT_EQ(r.get_blob_local_proba(r.get_first_blob(first_new)), 0.75);
  EXPECT_EQ(r.get_blob_box(r.get_first_blob(first_new)), (Box{30, 20, 10, 5}));
  EXPECT_NO_THROW(r.validate_links());
}

TEST_F(SpliceTest, SwappedAxesThenOffset) {
  BasicOCRResult& r = target_.result();
  r.splice_words_from_result(source_.result(), line_, previous_, next_, -1, -1, 100, 200, true);
  // {30, 20, 10, 5} with its axes swapped is {20, 30, 5, 10}; adding 100 and 200 gives {120, 230,
  // 105, 210}. Offsetting before the swap would give {220, 130, 205, 110}.
  EXPECT_EQ(r.get_blob_box(r.get_first_blob(r.get_next_word(previous_))), (Box{120, 230, 105, 210}));
}

TEST_F(SpliceTest, CutBlobAndRestBlob) {
  BasicOCRResult& r = target_.result();
  // b_ is the last blob that the previous word keeps, and c_ the first one of the rest. "abc" is
  // split into "ab" and "c", and the new words go between the two parts.
  const int32_t last = r.splice_words_from_result(source_.result(), line_, previous_, next_, b_, c_, 0, 0, false);
  EXPECT_EQ(ocr::get_line_text(r, line_), u"ab cd ef c yz");
  // The shortened word's box is recomputed from a and b, so its maximum falls from 30 to 20.
  EXPECT_EQ(r.get_word_box(previous_), (Box{20, 10, 0, 0}));
  EXPECT_EQ(ocr::get_word_text(r, last), u"ef") << "the rest word is not the answer";
  const int32_t rest = r.get_next_word(last);
  // The rest word takes over blob c_ itself and not a copy, so its identifier stays valid for the
  // caller.
  EXPECT_EQ(r.get_first_blob(rest), c_);
  EXPECT_EQ(r.get_word_box(rest), (Box{30, 10, 20, 0}));
  EXPECT_EQ(r.get_next_word(rest), next_);
}

TEST_F(SpliceTest, WithoutPreviousWordTheWordsStartTheLine) {
  BasicOCRResult& r = target_.result();
  // With -1 as the previous word, the line's first word is replaced: "abc" is no longer reached
  // from the line, and the inserted words lead on to next_.
  r.splice_words_from_result(source_.result(), line_, -1, next_, -1, -1, 0, 0, false);
  EXPECT_EQ(ocr::get_line_text(r, line_), u"cd ef yz");
}

TEST_F(SpliceTest, EmptySourceAnswersTheNextWordAndChangesNothing) {
  BasicOCRResult& r = target_.result();
  ResultBuilder empty;
  const size_t words = r.words().size();
  // A cut blob is passed too, yet b_ must stay linked to c_. The source has to be found empty
  // before anything is cut, or the end of the word would be lost without words to replace it.
  EXPECT_EQ(r.splice_words_from_result(empty.result(), line_, previous_, next_, b_, -1, 0, 0, false), next_);
  EXPECT_EQ(r.get_next_blob(b_), c_);
  EXPECT_EQ(r.words().size(), words);
  EXPECT_EQ(ocr::get_line_text(r, line_), u"abc yz");
}

TEST(GraphEditTest, PruneCutsLinksToBlobsOutsideTheWordBox) {
  ResultBuilder b;
  const int32_t first = b.blob(u"a", Box{5, 10, 0, 0});
  // The word box reaches to 10 and this blob to 11, so the link to it is cut. The blobs that end
  // exactly at 10 are kept: the edge belongs to the word.
  const int32_t outside = b.blob(u"b", Box{11, 10, 5, 0});  // one beyond the word box
  const int32_t far_alternate = b.blob(u"c", Box{50, 10, 40, 0});
  const int32_t inner_alternate = b.blob(u"d", Box{10, 10, 5, 0});
  const int32_t inner_next = b.blob(u"e", Box{10, 10, 5, 0});
  b.result().blobs()[first].next_blob = outside;
  b.blob_alternates(first, {far_alternate, inner_alternate});
  b.result().blobs()[inner_alternate].next_blob = inner_next;
  ocr::BasicWord w;
  w.first_blob = first;
  w.coordinates = Box{10, 10, 0, 0};
  const int32_t word = b.result().words().add(w);
  b.result().prune_blob_graph_to_word_box(word);
  EXPECT_EQ(b.result().get_next_blob(first), -1);
  // Dropping the far alternate must not lose the ones behind it. The first blob's alternate link
  // is joined to the next one that lies inside, whose own next link stays.
  EXPECT_EQ(b.result().get_next_alternate_blob(first), inner_alternate);
  EXPECT_EQ(b.result().get_next_blob(inner_alternate), inner_next);
}

TEST(GraphEditTest, SeparateBlobGraphs) {
  const struct {
    const char* name;
    // Blob identifiers in a new builder start at 0, so a, b and c are 0, 1 and 2, and the
    // alternate z is 3.
    int from;  // index of the blob the cut starts from
    std::u16string text;
    bool alternate_cut;
  } cases[] = {
      {"cut in the middle", 1, u"a", false},
      {"cut at the first blob", 0, u"", false},
      {"cut an alternate", 3, u"abc", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultBuilder b;
    const int32_t word = b.word(u"abc");
    const int32_t other = b.blob(u"z");  // blob 3, an alternate of the first blob
    b.blob_alternates(0, {other});
    // Removes the links that lead to the given blob from the word's graph. From 1 this leaves "a";
    // from 0 the word itself loses its first blob; from 3 the text stays "abc" and just the
    // alternate link of blob 0 goes.
    b.result().separate_blob_graphs(c.from, word);
    EXPECT_EQ(ocr::get_word_text(b.result(), word), c.text);
    // Skipped for the cut at blob 0, which has taken that blob out of the word.
    if (c.from != 0) {
      EXPECT_EQ(b.result().get_next_alternate_blob(0), c.alternate_cut ? -1 : other);
    }
  }
  ResultBuilder b;
  const int32_t word = b.word(u"ab");
  // A negative blob or a negative word makes the call do nothing, so callers can pass on a lookup
  // that found none.
  b.result().separate_blob_graphs(-1, word);
  b.result().separate_blob_graphs(0, -1);
  EXPECT_EQ(ocr::get_word_text(b.result(), word), u"ab");
}

}  // namespace
