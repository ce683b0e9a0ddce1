// The small engine the builder made for the tests, measured through the
// library's own engine loading on renders of a font it was not trained on:
// a few dozen characters of each script at em 32. The floors sit a little
// under the figures the engine reached when they were set, so a fall in
// recognition quality fails here.
#include <gtest/gtest.h>

#include <iostream>

#include "tools/dictionary_builder/measure.h"

namespace dictionary_builder {
namespace {

FontSpec font(const char* package, const char* file) { return FontSpec{package, file, 0, ""}; }

TEST(SmallEngine, TopOneOnAnUnseenFontStaysAboveItsFloor) {
  LoadedEngine engine = load_engine_file(ASIAN_SMALL_ENGINE);
  const struct {
    Script script;
    FontSpec font;
    double floor;
  } cases[] = {
      {Script::kSimplifiedChinese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kTraditionalChinese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kJapanese, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.90},
      {Script::kKorean, font("fonts-droid-fallback", "truetype/droid/DroidSansFallbackFull.ttf"), 0.85},
      {Script::kLatin, font("fonts-alee", "truetype/alee/Bandal.ttf"), 0.50},
  };
  for (const auto& c : cases) {
    MeasureConfig config;
    config.scripts = {c.script};
    config.fonts = {c.font};
    config.small_inventory = 200;
    config.chars_per_script = 40;
    const std::vector<MeasureRow> rows = measure(engine, config);
    ASSERT_EQ(rows.size(), 1u);
    std::cout << format_rows(rows);
    EXPECT_GE(rows[0].covered, 20u) << script_name(c.script);
    EXPECT_GE(rows[0].top1, c.floor) << script_name(c.script) << "\n" << format_rows(rows);
    EXPECT_GE(rows[0].top5, rows[0].top1);
  }
}

}  // namespace
}  // namespace dictionary_builder
