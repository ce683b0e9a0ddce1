// How many training renders each font of a character gets: the fonts of a
// style that few fonts draw get more, up to the boost, so that the styles
// weigh in the models more evenly than the fonts do; which of them the
// models keep when some cuts are tiny, and the larger ems a small sign is
// also drawn at; how many joined renders a character gets for the
// calibration, with which neighbours; and the engine files for one
// script's pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "foundation/text/character_set.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/model_builder.h"
#include "tools/dictionary_builder/sample_maker.h"

namespace dictionary_builder {
namespace {

TEST(SamplesPerFont, FontsOfARareStyleGetMoreRenders) {
  struct Case {
    const char* what;
    std::vector<int32_t> covering;
    int32_t boost;
    std::vector<int32_t> expected;
  };
  // Fonts 0..5 are Hei (style 0), 6 Kai (1), 7 and 8 Mincho (2), 9 Song (3).
  const std::vector<int32_t> style_of_font{0, 0, 0, 0, 0, 0, 1, 2, 2, 3};
  const std::vector<Case> cases{
      {"one style: no boost", {0, 1, 2}, 3, {2, 2, 2}},
      {"six Hei and one Kai: 3.5 fonts a style", {0, 1, 2, 3, 4, 5, 6}, 3, {2, 2, 2, 2, 2, 2, 6}},
      {"the boost caps it", {0, 1, 2, 3, 4, 5, 6}, 2, {2, 2, 2, 2, 2, 2, 4}},
      {"a boost of 1 is as many for every font", {0, 1, 2, 3, 4, 5, 6}, 1, {2, 2, 2, 2, 2, 2, 2}},
      // 10 fonts, 4 styles: 2.5 a style; Mincho 1.25 rounds to 1.
      {"every style", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 3, {2, 2, 2, 2, 2, 2, 6, 2, 2, 6}},
      {"the fonts that cover the character count, not all", {6, 7}, 3, {2, 2}},
      {"no font covers it", {}, 3, {}},
  };
  for (const Case& c : cases) {
    BuildConfig config;
    config.samples_per_size = 2;
    config.max_style_boost = c.boost;
    EXPECT_EQ(samples_per_font(config, c.covering, style_of_font), c.expected) << c.what;
  }
}

TEST(DropTinyCuts, TinyCutsGoWhenAQuarterOfTheCutsAreLarger) {
  struct Case {
    const char* what;
    std::vector<bool> tiny;
    std::vector<size_t> marked;
    std::vector<int32_t> kept;  // the first feature of each sample left
    std::vector<size_t> marked_after;
    bool dropped;
  };
  const std::vector<Case> cases{
      {"half larger: the tiny ones go, the marks follow their samples", {true, false, true, false}, {0, 1, 3}, {1, 3}, {0, 1}, true},
      {"a quarter larger: the tiny ones go", {true, true, false, true}, {}, {2}, {}, true},
      {"one in five larger (a full stop at the largest size): all stay", {true, true, true, false, true}, {4}, {0, 1, 2, 3, 4}, {4}, false},
      {"every cut tiny: all stay", {true, true, true, true}, {2}, {0, 1, 2, 3}, {2}, false},
      {"none tiny: all stay", {false, false, false, false}, {0, 3}, {0, 1, 2, 3}, {0, 3}, false},
  };
  for (const Case& c : cases) {
    std::vector<Features> samples;
    for (size_t i = 0; i < c.tiny.size(); ++i) samples.push_back({static_cast<int32_t>(i)});
    std::vector<size_t> marked = c.marked;
    EXPECT_EQ(drop_tiny_cuts(c.tiny, samples, marked), c.dropped) << c.what;
    std::vector<int32_t> kept;
    for (const Features& x : samples) kept.push_back(x.at(0));
    EXPECT_EQ(kept, c.kept) << c.what;
    EXPECT_EQ(marked, c.marked_after) << c.what;
  }
}

// A full stop of large type (a heading, a page scanned at 600 dpi) is a
// round blot ten to twenty pixels across, as a solid circle (●) is at the
// small training sizes, while the training sizes draw the full stop itself
// a few pixels across: the circle's models lay far nearer it. Drawn at the
// small-sign sizes as well, the full stop's models come nearer (the line
// then tells the two apart by their size), and the circle, never a small
// sign, is still read as one and gets no more cuts.
class TrainingCutsOfAFullStopAndACircle : public testing::Test {
 protected:
  TrainingCutsOfAFullStopAndACircle()
      : maker_(resolve_fonts({FontEntry{"fonts-nanum", "truetype/nanum/NanumGothic.ttf", 0, "gothic"}},
                             "/usr/share/fonts")) {
    init_block_extractor(extractor_);
  }

  // The distances of the probe (drawn at the em) to the nearest model of the
  // full stop and of the circle, in a dictionary of those two built with
  // the config.
  std::pair<double, double> distances(const BuildConfig& config, const common::ExtendedUnicode& drawn, int32_t em,
                                      uint32_t seed = 4) {
    std::mt19937 random(seed);
    std::vector<ClusterModel> models;
    size_t nb_features = 0;
    for (const common::ExtendedUnicode& c : {kFullStop, kCircle}) {
      const TrainingCuts cuts = render_training_cuts(config, maker_, extractor_, c, kNeighbours, {0}, {4}, random);
      EXPECT_EQ(cuts.tiny.size(), cuts.samples.size());
      EXPECT_EQ(cuts.font.size(), cuts.samples.size());
      if (cuts.samples.empty()) return {0.0, 0.0};
      nb_features = cuts.samples[0].size();
      for (ClusterModel& m : cluster_samples(c, cuts.samples, ClusterOptions{}, random)) models.push_back(std::move(m));
    }
    const std::unique_ptr<ocr::FeatureTree> tree =
        assemble_dictionary(models, WeightOptions{}, static_cast<int32_t>(nb_features));
    common::BasicImage image;
    EXPECT_TRUE(maker_.make(0, drawn, kNeighbours, em, Degradation::kNone, random, image));
    Features x;
    extractor_.extract(image, x, nullptr);
    double full_stop = std::numeric_limits<double>::infinity(), circle = full_stop;
    for (const auto& e : *tree->all_accurate_elems) {
      double& nearest = e.value == kFullStop ? full_stop : circle;
      nearest = std::min(nearest, e.weighted_distance(x) + e.normal_distribution_coef);
    }
    return {full_stop, circle};
  }

  static constexpr common::ExtendedUnicode kFullStop{u'.', 0};
  static constexpr common::ExtendedUnicode kCircle{u'\u25CF', 0};
  const std::vector<char16_t> kNeighbours{u'\uAC00', u'\uB2E4', u'\uD55C'};  // 가 다 한
  SampleMaker maker_;
  ocr::GaborFeatureExtractorInlinedByBlock extractor_;
};

TEST_F(TrainingCutsOfAFullStopAndACircle, OnlyTheFullStopIsAlsoDrawnAtTheSmallSignSizes) {
  const BuildConfig config;
  std::mt19937 random(4);
  for (const common::ExtendedUnicode& c : {kFullStop, kCircle}) {
    const TrainingCuts cuts = render_training_cuts(config, maker_, extractor_, c, kNeighbours, {0}, {4}, random);
    const auto at_small_sign_sizes = std::count(cuts.font.begin(), cuts.font.end(), -1);
    EXPECT_EQ(at_small_sign_sizes > 0, c == kFullStop) << at_small_sign_sizes;
    const size_t sizes = config.training_sizes.size() + (c == kFullStop ? config.small_sign_sizes.size() : 0);
    EXPECT_LE(cuts.samples.size(), sizes * 4);
  }
}

TEST_F(TrainingCutsOfAFullStopAndACircle, AFullStopOfLargeTypeComesNearerItsModelsThanWithoutTheSmallSignSizes) {
  const BuildConfig config;
  BuildConfig training_sizes_alone;
  training_sizes_alone.small_sign_sizes.clear();
  // 20 and 28 points at 300 dpi, over dictionaries of a few samples drawn
  // from several seeds (one seed's draw decides little). Drawn at the
  // training sizes alone, the full stop lay about 1.9 times as far as the
  // circle; with the small-sign sizes about 1.55 times.
  double with = 0.0, without = 0.0;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    for (const int32_t em : {83, 117}) {
      const auto [full_stop, circle] = distances(config, kFullStop, em, seed);
      const auto [alone_full_stop, alone_circle] = distances(training_sizes_alone, kFullStop, em, seed);
      with += full_stop / circle;
      without += alone_full_stop / alone_circle;
    }
  }
  EXPECT_LT(with, 0.9 * without) << with / 12 << " against " << without / 12;
  // 12 points: the full stop as before; the circle at an em of 24 and 50.
  for (const auto& [drawn, em] : {std::pair{kFullStop, 50}, std::pair{kCircle, 24}, std::pair{kCircle, 50}}) {
    const auto [full_stop, circle] = distances(config, drawn, em);
    EXPECT_EQ(full_stop < circle, drawn == kFullStop) << "em " << em << ": " << full_stop << " " << circle;
  }
}

TEST(JoinedRenders, LatinCharactersTogetherGetAsManyAsTheOthersWithLatinNeighbours) {
  const Inventory inventory = make_inventory({kScripts.begin(), kScripts.end()}, 40);
  const auto& latin_chars = inventory.by_script[static_cast<size_t>(Script::kLatin)];
  int64_t latin = 0, others = 0;
  for (const InventoryEntry& e : inventory.entries) {
    if (e.value.is_rotated == 0) ++((e.scripts & script_bit(Script::kLatin)) ? latin : others);
  }
  ASSERT_GT(latin, 0);
  ASSERT_GT(others, latin);
  const auto entry = [&](char16_t c) -> const InventoryEntry* {
    const auto it = std::find_if(inventory.entries.begin(), inventory.entries.end(),
                                 [c](const InventoryEntry& e) { return e.value == common::ExtendedUnicode{c, 0}; });
    return it == inventory.entries.end() ? nullptr : &*it;
  };
  const InventoryEntry* letter_entry = entry(u'a');
  const InventoryEntry* last_japanese_entry = entry(inventory.by_script[static_cast<size_t>(Script::kJapanese)].back());
  ASSERT_NE(letter_entry, nullptr);
  ASSERT_NE(last_japanese_entry, nullptr);
  const InventoryEntry& letter = *letter_entry;
  const InventoryEntry& last_japanese = *last_japanese_entry;
  for (int32_t per_character : {0, 1, 3}) {
    BuildConfig config;
    config.joined_per_character = per_character;
    const JoinedRenders of_letter = joined_renders(config, inventory, letter);
    const JoinedRenders of_last_japanese = joined_renders(config, inventory, last_japanese);
    EXPECT_EQ(of_last_japanese.count, per_character);
    EXPECT_EQ(of_last_japanese.neighbours, &script_neighbours(inventory, last_japanese));
    EXPECT_EQ(of_letter.neighbours, &latin_chars) << "an ASCII letter is in every script, yet joins Latin ones";
    // The fewest a Latin character that make the Latin total reach the others'.
    EXPECT_GE(of_letter.count * latin, others * per_character) << per_character;
    EXPECT_LT((of_letter.count - 1) * latin, std::max<int64_t>(others * per_character, 1)) << per_character;
  }
}

// The engine for one script's pages reads the inventory's characters of
// that script's pages, their rotated forms too, and none of another
// script's alone; ASCII letters and digits and not their full-width forms;
// the Korean one no full-width form of ASCII, the others the full-width
// punctuation.
TEST(LanguageEngines, AScriptsEngineReadsTheCharactersOfItsPages) {
  for (const Script script : {Script::kJapanese, Script::kKorean, Script::kTraditionalChinese}) {
    const Inventory inventory = make_inventory({Script::kSimplifiedChinese, script}, 400);
    const std::vector<char16_t> of_pages = script_characters(script);
    const CharacterSet set(script_character_set(inventory, script), false);
    EXPECT_FALSE(set.all_characters());
    size_t in = 0, out = 0, rotated = 0, full_width = 0, full_width_marks = 0;
    for (const InventoryEntry& e : inventory.entries) {
      const char16_t c = e.value.unicode;
      const bool is_full_width = c >= 0xFF01 && c <= 0xFF5E;
      const bool is_letter_or_digit = is_drawn_as_one_ascii_letter_or_digit(c);
      const bool expected = std::binary_search(of_pages.begin(), of_pages.end(), c) && !is_letter_or_digit &&
                            !(script == Script::kKorean && is_full_width);
      if (expected && is_full_width) ++full_width_marks;
      EXPECT_EQ(set.test(e.value), expected)
          << script_name(script) << " " << std::hex << static_cast<int>(c) << " rotated " << int(e.value.is_rotated);
      (expected ? in : out) += 1;
      if (expected && e.value.is_rotated != 0) ++rotated;
      if (is_full_width && std::binary_search(of_pages.begin(), of_pages.end(), c)) ++full_width;
    }
    EXPECT_GT(in, 100u) << script_name(script);
    EXPECT_GT(out, 10u) << script_name(script);  // simplified characters the script's pages lack
    EXPECT_GT(rotated, 0u) << script_name(script);
    EXPECT_GT(full_width, 0u) << script_name(script);  // the inventory holds full-width forms of its pages
    EXPECT_EQ(full_width_marks > 0, script != Script::kKorean) << script_name(script);
  }
}

TEST(LanguageEngines, TheFormsDrawnAsOneAsciiLetterOrDigitAreTheFullWidthOnesTheOneLetterNumeralsAndThePinyinG) {
  for (const char16_t c : std::u16string(u"\uFF10\uFF19\uFF21\uFF3A\uFF41\uFF5A\u2160\u2164\u2169\u216C\u216F\u2170\u2179\u217F\u0261")) {
    EXPECT_TRUE(is_drawn_as_one_ascii_letter_or_digit(c)) << std::hex << static_cast<int>(c);
  }
  // Punctuation, numerals of several letters, ASCII itself, the other
  // pinyin letters (ɑ, ń).
  for (const char16_t c : std::u16string(u"\uFF0C\uFF1A\uFF20\uFF3B\uFF5B\u2161\u216A\u2171\u2180A7\u0251\u0144")) {
    EXPECT_FALSE(is_drawn_as_one_ascii_letter_or_digit(c)) << std::hex << static_cast<int>(c);
  }
}

// The engine of every script reads the whole inventory, rotated forms
// too, but the characters left out and the forms drawn as one ASCII letter
// or digit.
TEST(LanguageEngines, TheEngineOfEveryScriptReadsTheInventoryButWhatIsLeftOut) {
  const Inventory inventory = make_inventory({Script::kJapanese, Script::kKorean}, 200);
  ASSERT_FALSE(inventory.entries.empty());
  const char16_t left = inventory.entries.front().value.unicode;
  const CharacterSet set(inventory_character_set(inventory, {left}), false);
  EXPECT_FALSE(set.all_characters());
  size_t rotated = 0, drawn_as_ascii = 0;
  for (const InventoryEntry& e : inventory.entries) {
    const bool as_ascii = is_drawn_as_one_ascii_letter_or_digit(e.value.unicode);
    EXPECT_EQ(set.test(e.value), e.value.unicode != left && !as_ascii) << std::hex << static_cast<int>(e.value.unicode);
    if (e.value.is_rotated != 0 && set.test(e.value)) ++rotated;
    if (as_ascii) ++drawn_as_ascii;
  }
  EXPECT_GT(rotated, 0u);
  EXPECT_GT(drawn_as_ascii, 0u);  // the inventory holds such forms
}

TEST(VariantChoice, AVariantReadsBetterByItsMeanOrWhenItsSecondLookCostsNoScript) {
  const struct {
    std::vector<double> candidate, chosen;
    bool adds_the_second_look;
    bool better;
  } cases[] = {
      {{0.95, 0.90}, {0.94, 0.90}, true, true},     // one script gains a little, none loses
      {{0.95, 0.90}, {0.94, 0.90}, false, false},   // the same, but another search
      {{0.96, 0.89}, {0.94, 0.90}, true, false},    // a gain under the tolerance against a loss
      {{0.99, 0.89}, {0.94, 0.90}, false, true},    // the mean gains more than the tolerance
      {{0.94, 0.90}, {0.94, 0.90}, true, true},     // the same reads: the look costs nothing
      {{0.94, 0.90}, {0.94, 0.90}, false, false},   // the same reads from another search
      {{0.95}, {0.94, 0.90}, true, false},          // not measured alike
      {{}, {}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.candidate));
    EXPECT_EQ(reads_better(c.candidate, c.chosen, 0.01, c.adds_the_second_look), c.better);
  }
}

}  // namespace
}  // namespace dictionary_builder
