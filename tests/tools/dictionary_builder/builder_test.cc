// How many training renders each font of a character gets: the fonts of a
// style that few fonts draw get more, up to the boost, so that the styles
// weigh in the models more evenly than the fonts do; and which of them the
// models keep when some cuts are tiny.
#include <gtest/gtest.h>

#include <vector>

#include "tools/dictionary_builder/builder.h"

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

TEST(DropTinyCuts, TinyCutsGoUnlessNothingElseIsLeft) {
  struct Case {
    const char* what;
    std::vector<bool> tiny;
    std::vector<size_t> marked;
    std::vector<int32_t> kept;  // the first feature of each sample left
    std::vector<size_t> marked_after;
  };
  const std::vector<Case> cases{
      {"the tiny ones go, the marks follow their samples", {true, false, true, false}, {0, 1, 3}, {1, 3}, {0, 1}},
      {"every cut tiny: all stay", {true, true, true, true}, {2}, {0, 1, 2, 3}, {2}},
      {"none tiny: all stay", {false, false, false, false}, {0, 3}, {0, 1, 2, 3}, {0, 3}},
  };
  for (const Case& c : cases) {
    std::vector<Features> samples{{0}, {1}, {2}, {3}};
    std::vector<size_t> marked = c.marked;
    drop_tiny_cuts(c.tiny, samples, marked);
    std::vector<int32_t> kept;
    for (const Features& x : samples) kept.push_back(x.at(0));
    EXPECT_EQ(kept, c.kept) << c.what;
    EXPECT_EQ(marked, c.marked_after) << c.what;
  }
}

}  // namespace
}  // namespace dictionary_builder
