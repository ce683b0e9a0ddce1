// Tests of the tidying passes: line boxes, word merging, zone directions,
// alternate sorting, filtering and the collection of engine kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/result/basic_ocr_result.h"
#include "engine/result/text_dump.h"
#include "result_builder.h"

namespace {

using ocr::BasicOCRResult;
using ocr::OCRResult;
using ocr::testing::ResultBuilder;

// The values along an alternate chain.
std::u16string blob_chain(const BasicOCRResult& r, int32_t head) {
  // The walk ends at the first negative index, so the chain must not loop.
  std::u16string out;
  for (int32_t b = head; b >= 0; b = r.get_next_alternate_blob(b)) out += r.get_blob_value(b);
  return out;
}

TEST(PassesTest, ComputeLineBox) {
  ResultBuilder b;
  const int32_t w1 = b.word(u"a", Box{10, 20, 5, 6});
  const int32_t w2 = b.word(u"b", Box{30, 15, 12, 2});
  // The line starts with a box that lies outside both words. It must be replaced, not extended: a
  // union with it would give 1 for the last two values instead of 5 and 2.
  const int32_t line = b.line({w1, w2}, Box{1, 1, 1, 1});
  b.result().compute_line_box(line);
  // The first two values are the largest of the words and the last two the smallest: max(10, 30),
  // max(20, 15), min(5, 12) and min(6, 2).
  EXPECT_EQ(b.result().get_line_box(line), (Box{30, 20, 5, 2}));
  const int32_t empty = b.line({}, Box{7, 8, 3, 4});
  b.result().compute_line_box(empty);
  EXPECT_EQ(b.result().get_line_box(empty), (Box{7, 8, 3, 4})) << "a line without words keeps its box";
}

// Five words become three. The two ideographs join, and so do the opening bracket and the letters
// after it, while the words on either side of the other two gaps stay apart.
TEST(PassesTest, MergeWordsPassJoinsWordsThatNeedNoSpace) {
  ResultBuilder b;
  const int32_t kan = b.word(u"漢", Box{10, 10, 0, 0});
  const int32_t ji = b.word(u"字", Box{20, 12, 10, 1});
  const int32_t ab = b.word(u"ab", Box{40, 10, 25, 0});
  const int32_t open = b.word(u"(", Box{50, 10, 45, 0});
  const int32_t cd = b.word(u"cd", Box{60, 10, 50, 0});
  const int32_t line = b.line({kan, ji, ab, open, cd});
  b.page({b.zone({line})});
  b.result().set_filter_spaces_between_asian_chars(true);
  b.result().merge_words_pass();
  const BasicOCRResult& r = b.result();
  // The surviving word is the first of each joined pair, so the line's own link to its first word
  // stays valid.
  EXPECT_EQ(r.get_first_word(line), kan);
  EXPECT_EQ(ocr::get_word_text(r, kan), u"漢字");
  // The merged box covers both words: 20 and 12 come from the second one, 0 and 0 from the first.
  EXPECT_EQ(r.get_word_box(kan), (Box{20, 12, 0, 0}));
  EXPECT_EQ(r.get_next_word(kan), ab);
  // The bracket joins the word after it but not the one before it, where the text needs a space.
  EXPECT_EQ(r.get_next_word(ab), open);
  EXPECT_EQ(ocr::get_word_text(r, open), u"(cd");
  EXPECT_EQ(r.get_next_word(open), -1);
  // The line text puts one space between the words that are left, and none inside a merged word.
  EXPECT_EQ(ocr::get_line_text(r, line), u"漢字 ab (cd");
}

TEST(PassesTest, MergedWordAlternatesContinueIntoTheSecondWord) {
  ResultBuilder b;
  const int32_t first = b.word(u"漢");
  const int32_t alternate = b.blob(u"汉");
  // The first word's single position now has two readings, and neither has a next blob before the
  // merge.
  b.blob_alternates(b.result().get_first_blob(first), {alternate});
  const int32_t second = b.word(u"字");
  EXPECT_EQ(b.result().merge_words(first, second), first) << "the first word survives";
  const int32_t second_blob = b.result().get_first_blob(second);
  EXPECT_EQ(b.result().get_next_blob(b.result().get_first_blob(first)), second_blob);
  // The merge has to link every alternate of the last position, not just its head. Otherwise a
  // later sort that puts the alternate first would cut the text off after it.
  EXPECT_EQ(b.result().get_next_blob(alternate), second_blob);
}

TEST(PassesTest, MergingIntoAWordWithoutBlobsKeepsTheSecondWordsCharacters) {
  ResultBuilder b;
  const int32_t empty = b.word(u"");
  const int32_t second = b.word(u"ab", Box{9, 9, 1, 1});
  const int32_t third = b.word(u"c");
  b.line({empty, second, third});
  // The first word has no last blob to link from, so it must take over the second word's first
  // blob as its own.
  EXPECT_EQ(b.result().merge_words(empty, second), empty);
  EXPECT_EQ(ocr::get_word_text(b.result(), empty), u"ab");
  // The absorbed word is unlinked from the line: the surviving word now leads to the word that
  // came after it.
  EXPECT_EQ(b.result().get_next_word(empty), third);
  // The box of the empty word still counts in the union: its zeros win over the second word's 1
  // and 1 for the last two values.
  EXPECT_EQ(b.result().get_word_box(empty), (Box{9, 9, 0, 0}));
}

// Both variants report false when there is nothing to join, both for a zone without lines and for
// one with a single line.
TEST(PassesTest, MergeSingleCharLinesNeedsTwoLines) {
  ResultBuilder b;
  const int32_t no_lines = b.zone({});
  const int32_t one_line = b.zone({b.line_of({u"a"})});
  EXPECT_FALSE(b.result().merge_single_char_lines(no_lines));
  EXPECT_FALSE(b.result().merge_single_char_lines_reversed(no_lines));
  EXPECT_FALSE(b.result().merge_single_char_lines(one_line));
  EXPECT_FALSE(b.result().merge_single_char_lines_reversed(one_line));
}

TEST(PassesTest, FixZoneDirections) {
  const struct {
    const char* name;
    std::vector<std::vector<std::u16string>> lines;
    int32_t direction;
    std::u16string expected_first_line;
    int32_t expected_direction;
    bool merged;
  } cases[] = {
      {"rows of one character", {{u"一"}, {u"二"}, {u"三"}}, 2, u"一 二 三", 1, true},
      {"columns of one character", {{u"一"}, {u"二"}, {u"三"}}, 1, u"三 二 一", 2, true},
      {"unset direction", {{u"一"}, {u"二"}}, 0, u"一 二", 0, true},
      {"another direction", {{u"一"}, {u"二"}}, 3, u"二 一", 3, true},
      {"a line of two words", {{u"一"}, {u"二", u"三"}}, 2, u"一", 2, false},
      {"a word of two characters", {{u"一"}, {u"二三"}}, 2, u"一", 2, false},
      {"a single line", {{u"一"}}, 2, u"一", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultBuilder b;
    std::vector<int32_t> lines;
    double x = 0;
    for (const auto& words : c.lines) {
      // Each line's box starts where the previous one ends, so three lines cover 0 to 30 across.
      // The boxes do not depend on the direction under test.
      lines.push_back(b.line_of(words, Box{x + 10, 10, x, 0}));
      x += 10;
    }
    const int32_t zone = b.zone(lines, OCRResult::ZONE_TEXT, c.direction);
    b.page({zone});
    b.result().fix_zone_directions();
    const BasicOCRResult& r = b.result();
    EXPECT_EQ(ocr::get_line_text(r, r.get_first_line(zone)), c.expected_first_line);
    EXPECT_EQ(r.get_text_direction(zone), c.expected_direction);
    if (c.merged) {
      // The merged line is the only one left in the zone; the others are no longer linked.
      EXPECT_EQ(r.get_next_line(r.get_first_line(zone)), -1);
      // After the loop x is the right edge of the last line, for example 30 for three lines. The
      // merged box must reach it whichever way the lines were joined.
      EXPECT_EQ(r.get_line_box(r.get_first_line(zone)), (Box{x, 10, 0, 0}));
    } else {
      // An untouched zone keeps its first line's own box, which shows that no part of a merge was
      // carried out before the zone was turned down.
      EXPECT_EQ(r.get_line_box(r.get_first_line(zone)), (Box{10, 10, 0, 0}));
    }
  }
}

// Alternates are ordered by global probability, then by local probability, both from high to low;
// full ties keep their old order. In the case of seven, b, d and g share 3, c and f share 2, a and
// e share 1, hence "bdgcfae".
TEST(PassesTest, SortBlobAlternatesIsStableBestFirst) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    std::vector<std::pair<double, double>> probas;  // (global, local) of a, b, c, ...
    std::u16string expected;
  } cases[] = {
      {"equal globals keep their order", {{0.2, 0.1}, {0.5, 0.1}, {0.5, 0.1}}, u"bca"},
      {"locals break ties", {{0.5, 0.1}, {0.5, 0.3}, {0.5, 0.2}}, u"bca"},
      {"already sorted", {{0.9, 0}, {0.5, 0}, {0.1, 0}}, u"abc"},
      {"reversed", {{0.1, 0}, {0.2, 0}, {0.3, 0}, {0.4, 0}, {0.5, 0}}, u"edcba"},
      {"one element", {{0.1, 0}}, u"a"},
      {"seven with ties", {{1, 0}, {3, 0}, {2, 0}, {3, 0}, {1, 0}, {2, 0}, {3, 0}}, u"bdgcfae"},
      {"not a number does not break the chain", {{nan, 0}, {0.5, 0}, {nan, 0}, {0.7, 0}}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultBuilder b;
    std::vector<int32_t> blobs;
    for (size_t i = 0; i < c.probas.size(); ++i) {
      // The blobs are named a, b, c and so on by their starting place, so the expected string
      // reads as the new order. The pair holds the global value first, but the builder takes the
      // local one first.
      blobs.push_back(b.blob(std::u16string(1, u'a' + i), Box{}, c.probas[i].second, c.probas[i].first));
    }
    b.blob_alternates(blobs[0], std::vector<int32_t>(blobs.begin() + 1, blobs.end()));
    int32_t head = blobs[0];
    // The head is passed by reference, because the sort may put another blob in front and the
    // caller must continue from that one.
    b.result().sort_blob_alternates(head);
    const std::u16string sorted = blob_chain(b.result(), head);
    // An empty expectation marks the case with NaN. Comparisons with NaN are false, so no
    // particular order is required, only that all four blobs can still be reached.
    if (c.expected.empty()) {
      EXPECT_EQ(sorted.size(), c.probas.size()) << "every alternate stays in the chain";
    } else {
      EXPECT_EQ(sorted, c.expected);
    }
  }
  int32_t none = -1;
  BasicOCRResult empty;
  // An empty chain is accepted and its head stays -1. The index has to be a variable since the
  // function may write to it.
  empty.sort_blob_alternates(none);
  EXPECT_EQ(none, -1);
}

TEST(PassesTest, LongAlternateChainsSortWithoutRecursion) {
  ResultBuilder b;
  std::vector<int32_t> blobs;
  // 7919 and 1000 share no factor, so the values run through 0 to 999 in mixed order and each
  // occurs 100 times, which gives many ties. The largest product, about 792 million, still fits in
  // an int.
  for (int i = 0; i < 100000; ++i) blobs.push_back(b.blob(u"x", Box{}, 0, (i * 7919) % 1000));
  b.blob_alternates(blobs[0], std::vector<int32_t>(blobs.begin() + 1, blobs.end()));
  int32_t head = blobs[0];
  b.result().sort_blob_alternates(head);
  int count = 0;
  // Any start above 999, the highest value in the chain, lets the first comparison pass.
  double previous = 2000;
  for (int32_t x = head; x >= 0; x = b.result().get_next_alternate_blob(x), ++count) {
    EXPECT_LE(b.result().get_blob_global_proba(x), previous);
    previous = b.result().get_blob_global_proba(x);
  }
  // The order alone would also hold for a shortened chain, so the count proves that no blob was
  // lost.
  EXPECT_EQ(count, 100000);
}

TEST(PassesTest, AlternateChainThatLoopsIsRefused) {
  ResultBuilder b;
  const int32_t x = b.blob(u"x");
  const int32_t y = b.blob(u"y");
  // The list ends with the head itself, so x leads to y and y back to x.
  b.blob_alternates(x, {y, x});
  int32_t head = x;
  // The error is thrown as a std::string, which a handler for std::exception does not catch.
  EXPECT_THROW(b.result().sort_blob_alternates(head), std::string);
}

// A line "AB": each position has two alternates; both alternates of the first
// position lead to the same second position.
TEST(PassesTest, SortAllAlternatesSortsWordAndBlobChains) {
  ResultBuilder b;
  const int32_t a1 = b.blob(u"a", Box{}, 0, 0.2);
  const int32_t a2 = b.blob(u"A", Box{}, 0, 0.8);
  const int32_t b1 = b.blob(u"b", Box{}, 0, 0.1);
  const int32_t b2 = b.blob(u"B", Box{}, 0, 0.9);
  b.blob_alternates(a1, {a2});
  b.blob_alternates(b1, {b2});
  // Both readings of the first position point at b1, the weaker head of the second chain. Once b2
  // takes its place, both links have to move.
  b.result().blobs()[a1].next_blob = b1;
  b.result().blobs()[a2].next_blob = b1;
  const int32_t word = b.word_of_blobs({a1});
  const int32_t weak = b.word(u"w");
  b.result().words()[word].global_proba = 0.3;
  // The weaker word heads the chain with the better one as its alternate, so sorting must swap
  // them and also change the line's link to its first word.
  b.result().words()[weak].first_alternate = word;
  const int32_t next_word = b.word(u"n");
  b.result().words()[weak].next_word = next_word;
  const int32_t line = b.line({weak});
  b.result().lines()[line].first_word = weak;
  b.page({b.zone({line})});
  b.result().words()[weak].global_proba = 0.1;  // the weaker word heads the chain
  b.result().sort_all_alternates();
  const BasicOCRResult& r = b.result();
  const int32_t head = r.get_first_word(line);
  EXPECT_EQ(head, word);
  EXPECT_EQ(r.get_next_alternate_word(head), weak);
  // Blobs are sorted inside each alternate word as well: the word now starts with a2, whose 0.8
  // beats the 0.2 of a1.
  EXPECT_EQ(r.get_first_blob(word), a2);
  EXPECT_EQ(r.get_next_blob(a2), b2);
  EXPECT_EQ(r.get_next_blob(a1), b2) << "a shared chain is sorted once and both links follow";
  EXPECT_EQ(blob_chain(r, b2), u"Bb");
  EXPECT_EQ(ocr::get_word_text(r, weak), u"w");
  // Losing its place at the head does not change a word's own link to the next word.
  EXPECT_EQ(r.get_next_word(weak), next_word);
}

// A word and its alternate word that share the chain of their second
// position: the chain must be sorted once for the line, not once per word
// (a second sort from the old head would start in the middle of the sorted
// chain and lose the better alternates).
TEST(PassesTest, BlobChainSharedByTwoWordsIsSortedOncePerLine) {
  // Both entry points are run on the same data, since the rule about shared chains has to hold for
  // one line and for the whole result.
  for (const bool through_line : {true, false}) {
    SCOPED_TRACE(through_line ? "sort_line_alternates" : "sort_all_alternates");
    ResultBuilder b;
    const int32_t weak = b.blob(u"b", Box{}, 0, 0.1);
    const int32_t strong = b.blob(u"B", Box{}, 0, 0.9);
    b.blob_alternates(weak, {strong});
    const int32_t x = b.blob(u"x", Box{}, 0, 0.5);
    const int32_t y = b.blob(u"y", Box{}, 0, 0.5);
    const int32_t word = b.word_of_blobs({x, weak});
    const int32_t alternate = b.word_of_blobs({y, weak});
    b.result().words()[word].global_proba = 0.6;
    // With 0.6 against 0.4 the words are already in order, so the line still starts with the same
    // word and the changes checked below come from the blob chain alone.
    b.result().words()[alternate].global_proba = 0.4;
    b.result().words()[word].first_alternate = alternate;
    const int32_t line = b.line({word});
    b.page({b.zone({line})});
    if (through_line) {
      b.result().sort_line_alternates(line);
    } else {
      b.result().sort_all_alternates();
    }
    const BasicOCRResult& r = b.result();
    EXPECT_EQ(r.get_next_blob(x), strong);
    EXPECT_EQ(r.get_next_blob(y), strong) << "the alternate word keeps the better alternate";
    EXPECT_EQ(blob_chain(r, strong), u"Bb");
    // The alternate word reads "yB" because its link was moved to the new head. Left on the old
    // head, which now ends the chain, it would read "yb".
    EXPECT_EQ(ocr::get_word_text(r, alternate), u"yB");
  }
}

TEST(PassesTest, FilterAlternates) {
  struct Alternate {
    const char16_t* value;
    double local;
    int32_t engine_kind;
  };
  const struct {
    const char* name;
    std::vector<Alternate> chain;
    std::u16string kept;
  } cases[] = {
      {"below a third of the best", {{u"a", 0.9, 0}, {u"b", 0.29, 0}, {u"c", 0.3, 0}}, u"ac"},
      {"same character from the other engine", {{u"a", 0.9, 2}, {u"a", 0.8, 0}, {u"a", 0.7, 1}}, u"aa"},
      {"VESK better than KOV", {{u"x", 0.5, 2}, {u"x", 0.6, 0}}, u"x"},
      {"the head itself is dropped", {{u"b", 0.2, 0}, {u"a", 0.9, 0}}, u"a"},
      {"empty values", {{u"", 0.9, 2}, {u"", 0.5, 0}}, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResultBuilder b;
    std::vector<int32_t> chain;
    for (const Alternate& a : c.chain) {
      // All alternates get the same width of 40, so they count as readings of the same
      // segmentation and are compared with each other.
      chain.push_back(b.blob(a.value, Box{}, a.local, 0, 40));
      b.result().blobs()[chain.back()].engine_kind = a.engine_kind;
    }
    b.blob_alternates(chain[0], std::vector<int32_t>(chain.begin() + 1, chain.end()));
    const int32_t word = b.word_of_blobs({chain[0]});
    b.page({b.zone({b.line({word})})});
    b.result().filter_all_alternates();
    // The chain is read from the word's link and not from the first blob built, because the filter
    // may drop the head, as it does with "b" at 0.2 against 0.9. The check compares values, so it
    // does not show which of two equal characters was kept.
    EXPECT_EQ(blob_chain(b.result(), b.result().get_first_blob(word)), c.kept);
  }
}

TEST(PassesTest, FilterKeepsSegmentationsApartAndFollowsNextLinks) {
  ResultBuilder b;
  // First position: one character of 40 pixels and one of 80 pixels (another
  // segmentation); second position: a weak alternate after the first's next.
  const int32_t a = b.blob(u"a", Box{}, 0.9, 0, 40);
  // At 0.2 this blob is under a third of 0.9, but its width of 80 sets it apart from the 40 of the
  // first one, so it is not measured against it and stays.
  const int32_t wide = b.blob(u"w", Box{}, 0.2, 0, 80);
  b.blob_alternates(a, {wide});
  const int32_t c = b.blob(u"c", Box{}, 0.9, 0, 30);
  const int32_t weak = b.blob(u"d", Box{}, 0.1, 0, 30);
  b.blob_alternates(c, {weak});
  // These three lines turn the second chain round, so that it runs from the weak blob to the good
  // one. Without the -1 at its end, the two would point at each other in a loop.
  b.result().blobs()[a].next_blob = weak;  // the weak one heads the next chain
  b.result().blobs()[weak].first_alternate = c;
  b.result().blobs()[c].first_alternate = -1;
  const int32_t word = b.word_of_blobs({a});
  b.page({b.zone({b.line({word})})});
  b.result().filter_all_alternates();
  const BasicOCRResult& r = b.result();
  EXPECT_EQ(blob_chain(r, a), u"aw");
  // The weak blob has 0.1 against a limit of 0.3 and goes. The link from the first position must
  // then skip to the blob that is left, or it would still lead to a dropped one.
  EXPECT_EQ(r.get_next_blob(a), c) << "a dropped head is replaced in the link that led to it";
}

TEST(PassesTest, CollectOtherEngineKinds) {
  ResultBuilder b;
  const int32_t flagged = b.blob(u"字");
  const int32_t same = b.blob(u"字");
  const int32_t other = b.blob(u"宇");
  b.result().blobs()[flagged].engine_kind = 1;
  // The flag marks the blob whose engine kind is passed on to alternates with the same value. Here
  // kind 1 goes to the second blob but not to the third, which holds a different character.
  b.result().blobs()[flagged].engine_flag = true;
  b.result().blobs()[same].engine_kind = 0;
  b.result().blobs()[other].engine_kind = 2;
  b.blob_alternates(flagged, {same, other});
  const int32_t next = b.blob(u"x");
  b.result().blobs()[next].engine_kind = 2;
  b.result().blobs()[next].engine_flag = true;
  const int32_t next_same = b.blob(u"x");
  b.blob_alternates(next, {next_same});
  b.result().blobs()[flagged].next_blob = next;
  // The second position can now be reached from two alternates of the first. It must still be
  // handled once, or kind 2 would be appended twice to its alternate.
  b.result().blobs()[same].next_blob = next;
  const int32_t word = b.word_of_blobs({flagged});
  b.page({b.zone({b.line({word})})});
  b.result().collect_all_other_engine_kinds();
  const BasicOCRResult& r = b.result();
  EXPECT_TRUE(r.get_blob_other_engine_kinds(flagged).empty());
  EXPECT_EQ(r.get_blob_other_engine_kinds(same), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(r.get_blob_other_engine_kinds(other).empty());
  EXPECT_TRUE(r.get_blob_other_engine_kinds(next).empty());
  EXPECT_EQ(r.get_blob_other_engine_kinds(next_same), (std::vector<uint32_t>{2})) << "appended once";
}

// Two alternate chains that end in the same alternate: the second chain's
// first pass still runs over the shared alternate, so its flagged value
// counts for the second head and the shared alternate is seen again.
TEST(PassesTest, CollectRunsOverEveryAlternateOfAChain) {
  ResultBuilder b;
  const int32_t first = b.blob(u"字");
  const int32_t second = b.blob(u"字");
  const int32_t shared = b.blob(u"字");
  b.result().blobs()[first].engine_kind = 0;
  b.result().blobs()[second].engine_kind = 2;
  b.result().blobs()[shared].engine_kind = 1;
  b.result().blobs()[shared].engine_flag = true;
  b.blob_alternates(first, {shared});
  b.blob_alternates(second, {shared});
  // The second chain is reached as the next position of the first, so the shared alternate has
  // already been seen when the second chain's turn comes.
  b.result().blobs()[first].next_blob = second;
  const int32_t word = b.word_of_blobs({first});
  b.page({b.zone({b.line({word})})});
  // Two chains that run into the same tail are valid as long as neither comes back on itself, so
  // the link check must accept this data.
  ASSERT_NO_THROW(b.result().validate_links());
  b.result().collect_all_other_engine_kinds();
  const BasicOCRResult& r = b.result();
  EXPECT_EQ(r.get_blob_other_engine_kinds(first), (std::vector<uint32_t>{1}));
  // The second head gets kind 1 from the shared blob too. Skipping blobs already seen while
  // flagged values are gathered would leave this list empty.
  EXPECT_EQ(r.get_blob_other_engine_kinds(second), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(r.get_blob_other_engine_kinds(shared).empty());
}

// A zone chain that comes back on itself ends every pass over the text
// zones instead of turning for ever.
TEST(PassesTest, PassesOverTextZonesStopAtALoopingZoneChain) {
  ResultBuilder b;
  const int32_t first = b.zone({b.line_of({u"漢", u"字"})});
  const int32_t second = b.zone({b.line_of({u"一"}), b.line_of({u"二"})});
  b.page({first, second});
  // The loop is made after the page is built, because building it links the zones in order.
  b.result().zones()[second].next_zone = first;
  b.result().set_filter_spaces_between_asian_chars(true);
  BasicOCRResult& r = b.result();
  // Each pass walks the zones by itself and so needs its own stop; one without it would hang the
  // test instead of failing it.
  r.merge_words_pass();
  r.sort_all_alternates();
  r.filter_all_alternates();
  r.collect_all_other_engine_kinds();
  r.fix_zone_directions();
  EXPECT_EQ(ocr::get_line_text(r, r.get_first_line(first)), u"漢字");
  // The two one-character lines were joined by the last pass. No space stands between them here,
  // unlike in the direction cases above, which leave the space filter unset.
  EXPECT_EQ(ocr::get_line_text(r, r.get_first_line(second)), u"一二");
  // The direction has gone from 2 to 1 once. A second visit to the zone would find a single line
  // and leave it alone.
  EXPECT_EQ(r.get_text_direction(second), 1);
}

}  // namespace
