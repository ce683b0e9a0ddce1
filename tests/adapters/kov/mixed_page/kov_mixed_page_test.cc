// A rendered page of Japanese with an English sentence, in a font no engine
// was trained on, read by a decision engine over the small engine, once as
// the decision leaves it and once with its Latin runs re-read by the
// general engine library. The character error rate of the English line must
// fall; both figures are printed. The Latin engine is the renormalising
// adapter, whose probabilities can be weighed against the decision's.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "adapters/kov/kov_renormalized_engine.h"
#include "decision/engine/decision_engine.h"
#include "foundation/text/utf8.h"
#include "tests/decision/engine/decision_fixtures.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"
#include "tools/dictionary_builder/inventory.h"
#include "tools/dictionary_builder/measure.h"

namespace {

std::size_t edit_distance(const std::u16string& a, const std::u16string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

std::u16string without_spaces(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u' '), text.end());
  return text;
}

std::vector<std::u16string> line_texts(const ocr::OCRResult& r) {
  std::vector<std::u16string> lines;
  for (int32_t z = r.get_first_text_zone(r.get_first_page()); z >= 0; z = r.get_next_text_zone(z)) {
    for (int32_t l = r.get_first_line(z); l >= 0; l = r.get_next_line(l)) {
      std::u16string text;
      for (int32_t w = r.get_first_word(l); w >= 0; w = r.get_next_word(w)) {
        if (!text.empty()) text += u' ';
        for (int32_t b = r.get_first_blob(w); b >= 0; b = r.get_next_blob(b)) text += r.get_blob_value(b);
      }
      lines.push_back(text);
    }
  }
  return lines;
}

void measure();

TEST(KovMixedPage, ReprocessingLowersTheLatinErrorRate) {
  try {
    measure();
  } catch (const std::string& text) {
    FAIL() << text;
  } catch (const char* text) {
    FAIL() << text;
  }
}

void measure() {
  const test_support::Font font{"/usr/share/fonts/truetype/horai-umefont/ume-tgs4.ttf", 0};
  if (!test_support::font_available(font)) {
    std::cout << "no unseen font with CJK and Latin: nothing measured\n";
    return;
  }
  const auto chinese = dictionary_builder::make_inventory({dictionary_builder::Script::kJapanese}, 200)
                           .by_script[static_cast<int>(dictionary_builder::Script::kJapanese)];
  if (chinese.size() < 40u) throw std::string("the small inventory is too small");
  // Kanji and kana only (the inventory also holds the full-width signs).
  std::u32string cjk;
  for (std::size_t i = 0; i < chinese.size() && cjk.size() < 12; i += 3) {
    const char16_t c = chinese[i];
    if ((c >= 0x3041 && c <= 0x30FA) || (c >= 0x4E00 && c <= 0x9FFF)) cjk += static_cast<char32_t>(c);
  }
  const std::u32string english = U"The quick brown fox jumps over the lazy dog";
  test_support::PageLayout layout;
  layout.width_inches = 6.5;
  layout.height_inches = 2.0;
  layout.margin_inches = 0.4;
  const auto page = test_support::render_page({{cjk, font}, {english, font}}, layout);

  dictionary_builder::LoadedEngine small = dictionary_builder::load_engine_file(ASIAN_SMALL_ENGINE);
  // The library's distances (0 best, 255 worst) as probabilities: 0.98 for a
  // sure reading, one half at about 80, falling by e for every 20 units
  // behind the best.
  auto latin = std::make_shared<ocr::RenormalizedOCREngineFromKOV>();
  latin->load_english_decision = true;
  latin->has_solution = {0.05, -4.0};
  latin->is_best_solution = {1.0, -0.05};
  latin->max_renormalized_proba = 0.0;
  static_cast<ocr::OCREngine&>(*latin).init_ressources({common::decode_utf8(KOV_DATA_DIR)});

  const auto read = [&](bool reprocess) {
    ocr::DecisionEngine engine;
    // The small engine's recognizer as that engine scores with it (the
    // engine file's root is a decision engine).
    engine.components().recognizer = small.scorer;
    engine.components().segmentor = segment_test::make_segmentor();
    engine.components().language_models_step1 = {decision_fixtures::make_model(decision_fixtures::TestModel("one"))};
    engine.components().latinRecognizerWithDecision_ = latin;
    engine.settings().one_line_at_a_time = true;
    engine.settings().kov_post_processing = reprocess;
    const auto result = engine.read(page.binarized, nullptr, nullptr);
    return line_texts(*result);
  };
  const auto plain = read(false);
  const auto reprocessed = read(true);
  if (plain.size() != 2u || reprocessed.size() != 2u) {
    throw std::string("the page did not read as two lines: ") + std::to_string(plain.size()) + " and " +
        std::to_string(reprocessed.size());
  }
  const std::u16string truth = without_spaces(common::decode_utf8(common::encode_utf8(
      std::u16string(english.begin(), english.end()))));
  const double cer_plain = static_cast<double>(edit_distance(without_spaces(plain[1]), truth)) / truth.size();
  const double cer_reprocessed =
      static_cast<double>(edit_distance(without_spaces(reprocessed[1]), truth)) / truth.size();
  std::cout << "decision engine alone: \"" << common::encode_utf8(plain[1]) << "\" CER " << cer_plain << "\n"
            << "with reprocessing:     \"" << common::encode_utf8(reprocessed[1]) << "\" CER " << cer_reprocessed
            << "\n"
            << "CJK line alone / reprocessed: \"" << common::encode_utf8(plain[0]) << "\" / \""
            << common::encode_utf8(reprocessed[0]) << "\"\n";
  EXPECT_LT(cer_reprocessed, cer_plain);
  EXPECT_EQ(reprocessed[0], plain[0]);  // the Japanese line is left alone
}

}  // namespace
