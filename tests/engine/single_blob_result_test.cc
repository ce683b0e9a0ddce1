// Candidate order and identity, word candidates and their merge.
#include "engine/single_blob_result.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/logistic_function.h"
#include "engine/result/basic_ocr_result.h"
#include "engine/single_char_result.h"

namespace {

// Covers recognition candidates from single comparisons up to whole words. Candidates are ordered,
// hashed and appended to each other; merge_word_candidates() then removes duplicates, sorts and
// cuts a list, and build_word_candidates() fills that list from the blobs of a result and their
// alternates. The tests make candidates with this helper and small results with word_of(), then
// read the outcome through alternatives(), a reference to the list inside the object. The two
// functions for logistic and exponential values are checked at the end.
ocr::SingleCharCandidate cand(double proba, double distance, std::u16string value, bool rotated = false,
                              int32_t pixels = 1) {
  ocr::SingleCharCandidate c;
  c.proba = proba;
  c.distance = distance;
  c.value = std::move(value);
  c.is_rotated = rotated;
  c.nb_pixels = pixels;
  return c;
}

TEST(CandidateOrder, ProbabilityThenDistanceThenText) {
  struct Case {
    ocr::SingleCharCandidate a, b;
    bool before;
  };
  // The higher probability goes first, then the smaller distance, then the smaller text. Rotation
  // does not count: for two candidates that differ only in it, neither goes before the other, as a
  // sort needs for equal elements.
  const Case cases[] = {
      {cand(0.9, 5, u"b"), cand(0.5, 1, u"a"), true},
      {cand(0.5, 1, u"a"), cand(0.9, 5, u"b"), false},
      {cand(0.5, 1, u"z"), cand(0.5, 2, u"a"), true},
      {cand(0.5, 1, u"a"), cand(0.5, 1, u"b"), true},
      {cand(0.5, 1, u"ab"), cand(0.5, 1, u"a"), false},  // a prefix goes first
      {cand(0.5, 1, u"a"), cand(0.5, 1, u"ab"), true},
      {cand(0.5, 1, u"a"), cand(0.5, 1, u"a", true), false},  // equal keys of order
      {cand(0.5, 1, u"a", true), cand(0.5, 1, u"a"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ocr::candidate_before(c.a, c.b), c.before)
        << c.a.proba << "/" << c.a.distance << " vs " << c.b.proba << "/" << c.b.distance;
  }
}

// Pins exact numbers, so a change to the hash shows up here even if it still keeps keys apart. The
// low three bits are checked as well, and rotation has to change the value because it is part of
// the key.
TEST(CandidateKeyHash, KnownValues) {
  EXPECT_EQ(ocr::candidate_key_hash(cand(0, 0, u"")), 2216829733u);
  EXPECT_EQ(ocr::candidate_key_hash(cand(0, 0, u"")) & 7u, 5u);
  EXPECT_EQ(ocr::candidate_key_hash(cand(0, 0, u"", true)), 2216829734u);
  EXPECT_EQ(ocr::candidate_key_hash(cand(0, 0, u"", true)) & 7u, 6u);
  EXPECT_EQ(ocr::candidate_key_hash(cand(0, 0, u"abc")), 1360077405u);
}

TEST(AppendCandidate, WeighsByPixelsAndJoinsBoxes) {
  ocr::SingleCharCandidate prefix = cand(0.2, 10, u"a", false, 30);
  prefix.box = Box{10, 10, 0, 0};
  ocr::SingleCharCandidate current = cand(0.8, 20, u"b", true, 10);
  current.box = Box{25, 12, 15, 2};
  ocr::append_candidate(current, prefix);
  // The pixel counts 30 and 10 are the weights: (6 + 8) / 40 gives a probability of 0.35 and (300
  // + 200) / 40 a distance of 12.5.
  EXPECT_DOUBLE_EQ(current.proba, (30 * 0.2 + 10 * 0.8) / 40);
  EXPECT_DOUBLE_EQ(current.distance, (30 * 10.0 + 10 * 20.0) / 40);
  EXPECT_EQ(current.value, u"ab");
  // The first two fields of the joined box take the larger value and the last two the smaller, so
  // the box spans both parts.
  EXPECT_EQ(current.box, (Box{25, 12, 0, 0}));
  EXPECT_EQ(current.nb_pixels, 40);
  EXPECT_TRUE(current.is_rotated);

  // A default candidate as prefix leaves text and probability as they are, so a reading can start
  // from one.
  ocr::SingleCharCandidate start = cand(0.7, 3, u"c", false, 5);
  ocr::append_candidate(start, ocr::SingleCharCandidate{});
  EXPECT_EQ(start.value, u"c");
  EXPECT_DOUBLE_EQ(start.proba, 0.7);
}

TEST(MergeWordCandidates, KeepsTheBetterDuplicateSortsCutsAndDropsTheImprobable) {
  ocr::BasicSingleBlobResult r;
  auto& alts = r.alternatives();
  alts = {cand(0.3, 5, u"x"),        cand(0.3, 4, u"x"),  // same key: smaller distance wins
          cand(0.3, 4, u"x", true),                      // rotated: another key
          cand(0.9, 1, u"y"),        cand(0.001, 1, u"z"),  // below 1/100 of the best
          cand(0.5, 2, u"w"),        cand(0.5, 2, u"w")};   // equal: the first seen
  // Marks the first of the two equal "w" entries, so that the check on nb_pixels below can tell
  // which of them was kept.
  alts[5].nb_pixels = 11;
  // Seven entries become four: one "x" and one "w" go as duplicates, and "z" goes because 0.001 is
  // below 0.9 / 100 = 0.009.
  r.merge_word_candidates(10, 100.0);
  ASSERT_EQ(alts.size(), 4u);
  EXPECT_EQ(alts[0].value, u"y");
  EXPECT_EQ(alts[1].value, u"w");
  EXPECT_EQ(alts[1].nb_pixels, 11);
  EXPECT_EQ(alts[2].value, u"x");
  EXPECT_EQ(alts[2].distance, 4);
  EXPECT_EQ(alts[3].value, u"x");
  EXPECT_EQ(alts[3].distance, 4);
  // The two "x" entries tie in probability, distance and text, so either may come first; the test
  // only asks that one is rotated and the other not.
  EXPECT_NE(alts[2].is_rotated, alts[3].is_rotated);

  r.merge_word_candidates(2, 100.0);
  EXPECT_EQ(alts.size(), 2u);
  alts = {cand(0.0001, 1, u"only")};
  r.merge_word_candidates(10, 100.0);
  EXPECT_EQ(alts.size(), 1u);  // the best is never dropped
}

TEST(BasicSingleBlobResult, AnswersFromItsList) {
  ocr::BasicSingleBlobResult r;
  EXPECT_EQ(r.get_first_alternative(), -1);
  EXPECT_EQ(r.get_best_proba(), 0.0);
  r.alternatives() = {cand(0.6, 1, u"a"), cand(0.4, 2, u"b")};
  EXPECT_EQ(r.get_first_alternative(), 0);
  EXPECT_EQ(r.get_next_alternative(0), 1);
  EXPECT_EQ(r.get_next_alternative(1), -1);
  EXPECT_EQ(r.get_alternative_point_size(1), 10);
  EXPECT_EQ(r.get_best_proba(), 0.6);
  // The value given for candidate 1 is 2, which is its distance; its probability is 0.4.
  EXPECT_EQ(r.get_alternative_local_proba(1), 2);
  // These calls throw a string literal, not the std::string used for the refusals below, so a
  // handler for std::string would not catch them.
  EXPECT_THROW(r.alternative_flag_3(0), const char*);
  EXPECT_THROW(r.get_alternative_font_code(0), const char*);
}

// A one-line result of one word whose blobs each carry alternates.
std::shared_ptr<ocr::BasicOCRResult> word_of(const std::vector<std::vector<ocr::SingleCharCandidate>>& blobs) {
  auto result = std::make_shared<ocr::BasicOCRResult>();
  int32_t next = -1;
  // Built from back to front, because a blob needs the identifiers of its successor and its next
  // alternate when it is stored. For blobs "a" and "b", "b" is stored as 0 and "a" as 1 with
  // next_blob 0.
  for (auto position = blobs.rbegin(); position != blobs.rend(); ++position) {
    int32_t alternate = -1;
    for (auto alt = position->rbegin(); alt != position->rend(); ++alt) {
      ocr::BasicBlob blob;
      // Every alternate, not just the first, points to the head of the following position, so a
      // reading can go on from any of them.
      blob.next_blob = next;
      blob.first_alternate = alternate;
      blob.local_proba = alt->proba;
      blob.distance_to_model = alt->distance;
      blob.value = alt->value;
      blob.nb_pixels = alt->nb_pixels;
      blob.is_rotated = alt->is_rotated;
      alternate = result->blobs().add(blob);
    }
    // The last one stored is the first alternate of this position, which becomes the successor for
    // the position before it. An empty list of alternates would leave -1 here and cut off all that
    // follows.
    next = alternate;
  }
  ocr::BasicWord word;
  word.first_blob = next;
  ocr::BasicLine line;
  line.first_word = result->words().add(word);
  ocr::BasicZone zone;
  zone.first_line = result->lines().add(line);
  result->set_first_zone(result->zones().add(zone));
  return result;
}

TEST(BuildWordCandidates, OneBlobGivesAtMostTenCappedCandidates) {
  std::vector<ocr::SingleCharCandidate> alternates;
  // The probabilities run from 0.95 down to 0.81, all above the cap of 0.8, so after capping all
  // fifteen tie and the distance i alone decides the order.
  for (int i = 0; i < 15; ++i) alternates.push_back(cand(0.95 - i * 0.01, i, std::u16string(1, u'a' + i)));
  const auto result = word_of({alternates});
  ocr::BasicSingleBlobResult r;
  r.build_word_candidates(*result, 10, 100.0, true);
  ASSERT_EQ(r.alternatives().size(), 10u);
  for (const auto& c : r.alternatives()) EXPECT_LE(c.proba, 0.8);
  EXPECT_EQ(r.alternatives()[0].value, u"a");  // ties at 0.8 broken by distance
}

TEST(BuildWordCandidates, TwoBlobsCombineFourAlternatesEach) {
  std::vector<ocr::SingleCharCandidate> first, second;
  for (int i = 0; i < 6; ++i) {
    first.push_back(cand(0.5 - i * 0.05, i, std::u16string(1, u'a' + i), false, 10));
    second.push_back(cand(0.5 - i * 0.05, i, std::u16string(1, u'A' + i), false, 10));
  }
  const auto result = word_of({first, second});
  ocr::BasicSingleBlobResult r;
  r.build_word_candidates(*result, 20, 100.0, true);
  // per_blob = trunc(200^(1/3)) = 5: 25 distinct combinations, cut to 20.
  ASSERT_EQ(r.alternatives().size(), 20u);
  EXPECT_EQ(r.alternatives().back().value.size(), 2u);
  r.build_word_candidates(*result, 10, 100.0, true);
  ASSERT_EQ(r.alternatives().size(), 10u);  // per_blob 4: 16 before the merge
  // With four alternates each there are 4 * 4 = 16 combinations, cut to ten. The best one joins
  // the two first alternates, and equal pixel counts leave its probability at 0.5.
  EXPECT_EQ(r.alternatives()[0].value, u"aA");
  EXPECT_DOUBLE_EQ(r.alternatives()[0].proba, 0.5);
  for (const auto& c : r.alternatives()) {
    EXPECT_EQ(c.nb_pixels, 20);
    // Only the first four letters may appear: the fifth and sixth alternates of each blob must not
    // have been used.
    EXPECT_LT(c.value[0], u'a' + 4);
    EXPECT_LT(c.value[1], u'A' + 4);
  }
}

TEST(BuildWordCandidates, WithoutCombiningOnlyOneBlobWordsCount) {
  ocr::BasicSingleBlobResult r;
  const auto two_blobs = word_of({{cand(0.5, 1, u"a")}, {cand(0.5, 1, u"b")}});
  // Left over on purpose: the build has to empty the list even when it finds no candidate to put
  // in.
  r.alternatives() = {cand(1, 1, u"stale")};
  r.build_word_candidates(*two_blobs, 10, 100.0, false);
  EXPECT_TRUE(r.alternatives().empty());

  const auto one_blob = word_of({{cand(0.95, 1, u"a"), cand(0.5, 2, u"b")}});
  r.build_word_candidates(*one_blob, 10, 100.0, false);
  ASSERT_EQ(r.alternatives().size(), 2u);
  EXPECT_EQ(r.alternatives()[0].proba, 0.95);  // not capped

  // A result without any zone has no word to read and gives an empty list, not a failure.
  ocr::BasicOCRResult empty;
  r.build_word_candidates(empty, 10, 100.0, true);
  EXPECT_TRUE(r.alternatives().empty());
}

TEST(BuildWordCandidates, NegativeMaximumIsRefusedAndChangesNothing) {
  const auto result = word_of({{cand(0.5, 1, u"a")}});
  ocr::BasicSingleBlobResult r;
  r.alternatives() = {cand(0.3, 1, u"kept")};
  // The maximum is checked before the old list is cleared, so "kept" must still be there after
  // each refusal, including the one for the smallest int.
  for (int max_candidates : {-1, std::numeric_limits<int>::min()}) {
    try {
      r.build_word_candidates(*result, max_candidates, 100.0, true);
      ADD_FAILURE() << "no failure for " << max_candidates;
    } catch (const std::string& message) {
      EXPECT_EQ(message, "build_word_candidates: max_candidates must not be negative, got " +
                             std::to_string(max_candidates));
    }
    ASSERT_EQ(r.alternatives().size(), 1u);
    EXPECT_EQ(r.alternatives()[0].value, u"kept");
  }
  r.build_word_candidates(*result, 0, 100.0, true);
  EXPECT_TRUE(r.alternatives().empty()) << "zero candidates asked, none given";
}

// A result from outside whose blob chain loops back: the reading ends where
// the chain comes back to a blob it already holds.
TEST(BuildWordCandidates, ALoopingBlobChainEndsTheReading) {
  auto result = word_of({{cand(0.5, 1, u"a", false, 10)}, {cand(0.5, 1, u"b", false, 10)}});
  const int32_t first = result->get_first_blob(0);
  // Links "b" back to "a", so the chain has no end. The reading must still be "ab", with each blob
  // used once.
  result->blobs()[result->get_next_blob(first)].next_blob = first;
  ocr::BasicSingleBlobResult r;
  r.build_word_candidates(*result, 10, 100.0, true);
  ASSERT_EQ(r.alternatives().size(), 1u);
  EXPECT_EQ(r.alternatives()[0].value, u"ab");
}

TEST(LogisticFunction, Values) {
  EXPECT_EQ(ocr::logistic_of({0, 0}, 123.0), 0.5);
  // The exponent is the first coefficient times x plus the second: 1 * 2 - 2 = 0, and 1 / (exp(0)
  // + 1) is one half. The exponential is positive in the denominator, so the result falls as the
  // exponent grows.
  EXPECT_DOUBLE_EQ(ocr::logistic_of({1, -2}, 2.0), 0.5);
  EXPECT_DOUBLE_EQ(ocr::logistic_of({1, 0}, 1.0), 1.0 / (std::exp(1.0) + 1.0));
  EXPECT_DOUBLE_EQ(ocr::scaled_exponential_of({2, -1}, 1.0), 2 * std::exp(-1.0));
}

}  // namespace
