// Tests of ocr::ResultAppender: records added and linked in one step, links
// from a fresh lookup after the add, refused links that change nothing.
#include "engine/result/result_appender.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/result/text_dump.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::ResultAppender;

// Exercises ResultAppender, whose add calls store a record in the pools of a BasicOCRResult and
// link it to its parent or its predecessor in the same step. Each call returns the new identifier,
// and the tests pass it on as the parent or previous record of later calls, so a page has to be
// built from the top down. The outcome is read back through the getters, the text dumps and
// validate_links(). The last test shows that a refused link leaves the pools as they were.
ocr::BasicBlob blob_of(const std::u16string& value, double global = 0.0) {
  ocr::BasicBlob blob;
  blob.value = value;
  blob.global_proba = global;
  return blob;
}

TEST(ResultAppenderTest, BuildsAPageTopDown) {
  BasicOCRResult r;
  ResultAppender out(r);
  const int32_t zone = out.add_zone(ocr::BasicZone(), -1);
  // -1 stands for no predecessor, so the first line added becomes the zone's first line.
  int32_t previous_line = -1;
  for (const char16_t* text : {u"ab cd", u"e"}) {
    const int32_t line = out.add_line(ocr::BasicLine(), zone, previous_line);
    int32_t previous_word = -1, previous_blob = -1, word = -1;
    for (const char16_t* c = text; *c; ++c) {
      // A space opens the next word and adds no blob, while the first character opens a word and
      // also falls through to its own blob. "ab cd" thus gives two words of two blobs each.
      if (*c == u' ' || word < 0) {
        word = out.add_word(ocr::BasicWord(), line, previous_word);
        previous_word = word;
        // The blob chain restarts with every word; keeping the old value would link the new word's
        // first blob behind the last blob of the word before.
        previous_blob = -1;
        if (*c == u' ') continue;
      }
      previous_blob = out.add_blob(blob_of(std::u16string(1, *c)), word, previous_blob);
    }
    previous_line = line;
  }
  // Passing the text zone as predecessor makes the table the next zone of the page.
  const int32_t table = out.add_zone(ocr::BasicZone(-1, -1, -1, Box{}, 2, OCRResult::ZONE_TABLE), zone);
  const int32_t row = out.add_row(ocr::BasicRow(), table, -1);
  const int32_t cell = out.add_cell(ocr::BasicCell(), row, -1);
  const int32_t cell_line = out.add_cell_line(ocr::BasicLine(), cell, -1);
  out.add_blob(blob_of(u"t"), out.add_word(ocr::BasicWord(), cell_line, -1), -1);
  out.add_row(ocr::BasicRow(), table, row);

  EXPECT_EQ(r.first_zone(), zone);
  EXPECT_EQ(r.get_next_zone(zone), table);
  EXPECT_EQ(ocr::get_zone_lines_text(r, zone), u"ab cd\ne\n");
  EXPECT_EQ(r.get_cell_first_line(r.get_first_cell(r.get_first_row(table))), cell_line);
  // The row pool held only row 0 before, so the second row has identifier 1.
  EXPECT_EQ(r.get_next_row(row), 1);
  EXPECT_EQ(ocr::get_line_text(r, cell_line), u"t");
  EXPECT_NO_THROW(r.validate_links());
}

TEST(ResultAppenderTest, AlternatesGoAtTheEndOfTheChain) {
  BasicOCRResult r;
  ResultAppender out(r);
  // With -1 for both parent and predecessor the word is stored without any link, which is
  // accepted.
  const int32_t word = out.add_word(ocr::BasicWord(), -1, -1);
  const int32_t head = out.add_blob(blob_of(u"a"), word, -1);
  const int32_t second = out.add_blob_alternate(blob_of(u"b"), head);
  // The head is passed again, not the second blob: the appender walks to the end of the chain
  // itself, giving head, second, third.
  const int32_t third = out.add_blob_alternate(blob_of(u"c"), head);
  EXPECT_EQ(r.get_next_alternate_blob(head), second);
  EXPECT_EQ(r.get_next_alternate_blob(second), third);
  EXPECT_EQ(r.get_next_alternate_blob(third), -1);
  const int32_t alternate_word = out.add_word_alternate(ocr::BasicWord(), word);
  EXPECT_EQ(r.get_next_alternate_word(word), alternate_word);
  // A chain that loops gets the new alternate after its last distinct blob.
  r.blobs()[third].first_alternate = head;
  // The chain now runs head, second, third and back to head, so a walk that waited for -1 would
  // not end. The new link replaces the one that closed the loop.
  const int32_t fourth = out.add_blob_alternate(blob_of(u"d"), head);
  EXPECT_EQ(r.get_next_alternate_blob(third), fourth);
}

// Every add grows the pool that holds the record linked from; a link taken
// as a reference before the add would write into freed storage (which the
// sanitizer build reports).
TEST(ResultAppenderTest, LinksSurviveStorageGrowth) {
  BasicOCRResult r;
  ResultAppender out(r);
  const int32_t word = out.add_word(ocr::BasicWord(), -1, -1);
  int32_t previous = -1;
  for (int i = 0; i < 1000; ++i) previous = out.add_blob(blob_of(u"x"), word, previous);
  int count = 0;
  for (int32_t b = r.get_first_blob(word); b >= 0; b = r.get_next_blob(b)) ++count;
  EXPECT_EQ(count, 1000);
  // Blob 0 is the first blob of the word, so all the alternates go into one chain of a thousand.
  for (int i = 0; i < 1000; ++i) out.add_blob_alternate(blob_of(u"y"), 0);
  EXPECT_NO_THROW(r.validate_links());
}

TEST(ResultAppenderTest, LinksToWhatIsNotLiveAreRefusedBeforeTheAdd) {
  BasicOCRResult r;
  ResultAppender out(r);
  const int32_t word = out.add_word(ocr::BasicWord(), -1, -1);
  const int32_t freed = out.add_blob(blob_of(u"f"), word, -1);
  // The slot stays in the pool, so identifier 0 is within range but no longer live; a range check
  // alone would accept it.
  r.blobs().remove(freed);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"previous blob freed", [&] { out.add_blob(blob_of(u"a"), word, freed); },
       "cannot link to blob 0: no such live record"},
      {"word out of range", [&] { out.add_blob(blob_of(u"a"), 5, -1); }, "cannot link to word 5: no such live record"},
      {"alternate of none", [&] { out.add_blob_alternate(blob_of(u"a"), -1); },
       "cannot link to blob -1: no such live record"},
      {"zone for a line", [&] { out.add_line(ocr::BasicLine(), 0, -1); }, "cannot link to zone 0: no such live record"},
      {"negative previous", [&] { out.add_word(ocr::BasicWord(), -1, -2); },
       "cannot link to word -2: no such live record"},
  };
  // All cases share one result, which works because a refused call changes nothing for the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t blobs = r.blobs().size(), words = r.words().size(), lines = r.lines().size();
    try {
      c.call();
      ADD_FAILURE() << "no failure";
    } catch (const std::string& message) {
      EXPECT_EQ(message, c.message);
    }
    EXPECT_EQ(r.blobs().size(), blobs);
    EXPECT_EQ(r.words().size(), words);
    EXPECT_EQ(r.lines().size(), lines);
    // The sizes alone would miss an add that was made before the refusal: it would reuse freed
    // slot 0 and leave the size at 1, but the live count would rise to 1.
    EXPECT_EQ(r.blobs().live_count(), 0);
  }
}

}  // namespace
