// Fixtures of the outside engine's tests over the real library: a small
// Japanese dictionary built from the training fonts (a spread of a few
// hundred characters of the JIS page, and the characters of the test
// pages), pages rendered with a training font, and an engine loaded with it.
#ifndef TESTS_ADAPTERS_CORVANE_CORVANE_FIXTURES_H_
#define TESTS_ADAPTERS_CORVANE_CORVANE_FIXTURES_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adapters/corvane/corvane_engine.h"
#include "tests/segmentation/segment/segmented_pages.h"
#include "tests/support/page_renderer.h"
#include "tests/test_out_dir.h"
#include "tools/kvolnumx_dictionary/kvolnumx_dictionary.h"

namespace corvane_test {

inline const std::vector<std::u32string>& page_texts() {
  static const std::vector<std::u32string> texts{U"日本語の文章を読む", U"東京大学出版会"};
  return texts;
}

// The directory of "kvolnumx_ja.dic", built once per test process; empty
// when the training fonts are not installed.
inline std::optional<std::filesystem::path> dictionary_dir() {
  static const std::optional<std::filesystem::path> dir = []() -> std::optional<std::filesystem::path> {
    const auto d = test_support::test_out_dir("adapters_corvane_out/dictionary");
    std::vector<char16_t> characters = dictionary_builder::spread_subset(
        dictionary_builder::script_characters(dictionary_builder::Script::kJapanese), 300);
    for (const std::u32string& text : page_texts()) {
      for (const char32_t c : text) characters.push_back(static_cast<char16_t>(c));
    }
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    try {
      const auto fonts = dictionary_builder::resolve_fonts(dictionary_builder::core_training_fonts(),
                                                           "/usr/share/fonts");
      const kvolnumx::Dictionary dictionary = kvolnumx_dictionary::build_dictionary(1, characters, fonts, {32, 48});
      kvolnumx_dictionary::save_dictionary(dictionary, (d / "kvolnumx_ja.dic").string());
    } catch (const std::string&) {
      return std::nullopt;
    }
    return d;
  }();
  return dir;
}

inline ocr::SearchDirectories search_directories() {
  return {dictionary_dir()->u16string(), segment_test::table_dir().u16string()};
}

// An engine of the Japanese dictionary, loaded through the given manager (a
// new page-engine manager when null).
inline std::shared_ptr<ocr::OCREngineFromCorvane> loaded_engine(
    std::shared_ptr<common::RessourcesManager> manager = nullptr) {
  ocr_asian::set_prepro_table_source(&ocr::load_prepro_library);
  auto engine = std::make_shared<ocr::OCREngineFromCorvane>();
  engine->dico_file_name_ = u"kvolnumx_ja.dic";
  engine->language = common::JAPANESE;
  engine->first_candidate_proba = ocr::LogisticFunction{0.002, -6.0};
  engine->other_candidate_penalty = ocr::LogisticFunction{0.98, -0.01};
  if (!manager) manager = engine->create_ressources_manager();
  const ocr::SearchDirectories dirs = search_directories();
  engine->load_ressources(dirs.begin(), dirs.end(), *manager);
  return engine;
}

inline test_support::RenderedPage rendered_page(bool vertical) {
  std::vector<test_support::TextLine> lines;
  for (const std::u32string& text : page_texts()) lines.push_back({text, test_support::cjk_font()});
  test_support::PageLayout layout;
  layout.width_inches = 4;
  layout.height_inches = 1.6;
  layout.margin_inches = 0.3;
  layout.vertical = vertical;
  if (vertical) std::swap(layout.width_inches, layout.height_inches);
  return test_support::render_page(lines, layout);
}

// The head of every character's chain, line by line.
inline std::vector<std::u16string> line_texts(const ocr::OCRResult& result) {
  std::vector<std::u16string> out;
  const int32_t zone = result.get_first_text_zone(0);
  if (zone < 0) return out;
  for (int32_t line = result.get_first_line(zone); line >= 0; line = result.get_next_line(line)) {
    std::u16string text;
    for (int32_t w = result.get_first_word(line); w >= 0; w = result.get_next_word(w)) {
      for (int32_t b = result.get_first_blob(w); b >= 0; b = result.get_next_blob(b)) text += result.get_blob_value(b);
    }
    out.push_back(text);
  }
  return out;
}

inline std::u16string utf16(const std::u32string& text) {
  std::u16string out;
  for (const char32_t c : text) out.push_back(static_cast<char16_t>(c));
  return out;
}

// Characters at the same place that agree.
inline size_t agreeing(const std::u16string& a, const std::u16string& b) {
  size_t n = 0;
  for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) n += a[k] == b[k];
  return n;
}

}  // namespace corvane_test

#endif  // TESTS_ADAPTERS_CORVANE_CORVANE_FIXTURES_H_
