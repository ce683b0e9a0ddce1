// Renders, recognition and the tables of figures.
#include "tools/dictionary_builder/measure.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string_view>
#include <unordered_map>

#include "api/engine_loading.h"
#include "decision/engine/decision_engine.h"
#include "engine/single_char_result.h"
#include "features/gabor_block_extractor.h"
#include "foundation/text/character_set.h"
#include "recognizers/clustering/single_char_recognizer_with_clustering.h"
#include "recognizers/fitted/fitted_single_char_recognizer.h"
#include "recognizers/similar_characters/similar_characters_recognizer.h"
#include "serialization/resource_loading.h"
#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/sample_maker.h"
#include "tools/dictionary_builder/same_glyphs.h"

namespace dictionary_builder {

namespace {

// Full-width forms to ASCII, and the Latin letters whose two cases share
// one shape (a single character shows no size) to the capital.
char16_t fold_width(char16_t c) {
  // Width goes first so that a full-width letter can still be folded in case: 0xFF43 becomes 0x63
  // (c), then 0x43 (C) if the list of one-shape letters holds it.
  if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
  if (kLettersOfOneShape.find(c) != std::u16string_view::npos) c = static_cast<char16_t>(c - 32);
  return c;
}

// Alternative id of the answer is c, upright.
bool reads_as(const ocr::SingleBlobResult& answer, int32_t id, char16_t c) {
  // A negative id means there is no such alternative, so it must not reach the lookups below.
  if (id < 0) return false;
  const std::u16string& v = answer.get_alternative_value(id);
  return v.size() == 1 && v[0] == c && !answer.is_alternative_rotated(id);
}

bool same_package(const FontEntry& f, const char* package) { return std::string(f.package) == package; }

// The characters running text is made of: ideographs, kana, Hangul
// syllables, ASCII letters and digits (no symbols, no Greek or Cyrillic,
// no width forms).
bool is_text_character(char16_t c) {
  // The kana range runs across hiragana and katakana and keeps the long vowel mark 0x30FC; the
  // middle dot 0x30FB inside it is punctuation and is taken out.
  return is_hanja(c) || is_hangul_syllable(c) || (c >= 0x3041 && c <= 0x30FE && c != 0x30FB) ||
         (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Renders that reach the recognizer as the same cut (same size, same
// features) get the same answer, so of each such group at most the renders
// of one character can be read right.
class CeilingCounter {
 public:
  void add(const common::BasicImage& image, const std::vector<int32_t>& features, char16_t truth) {
    // The key is the raw bytes of the features followed by width and height, so two renders share
    // a group only when all of these are exactly equal.
    std::string key(reinterpret_cast<const char*>(features.data()), features.size() * sizeof(int32_t));
    const int32_t size[2] = {image.get_width(), image.get_height()};
    key.append(reinterpret_cast<const char*>(size), sizeof size);
    ++groups_[key][truth];
  }
  // Renders that can be read right at best.
  size_t reachable() const {
    size_t n = 0;
    for (const auto& [key, truths] : groups_) {
      size_t most = 0;
      // The best single answer for a group is its most frequent character: with three renders of
      // one and one of another, 3 of the 4 can be right.
      for (const auto& [truth, count] : truths) most = std::max(most, count);
      n += most;
    }
    return n;
  }

 private:
  // Cut key to true character to number of renders.
  std::unordered_map<std::string, std::unordered_map<char16_t, size_t>> groups_;
};

}  // namespace

LoadedEngine load_engine_file(const std::filesystem::path& engine_file,
                              const std::filesystem::path& search_directory) {
  LoadedEngine loaded;
  ocr::api::register_resource_classes();
  // Made absolute before parent_path(), since a bare file name has an empty parent.
  const std::vector<std::u16string> dirs{(search_directory.empty() ? std::filesystem::absolute(engine_file).parent_path()
                                                                    : std::filesystem::absolute(search_directory))
                                              .u16string()};
  ocr::api::load_engine(loaded.engine, std::filesystem::absolute(engine_file).u16string(), dirs);
  // The engine's recognizer, or the engine itself for a file whose root is
  // the recognizer: the scorer. Through the fitted wrapper to the
  // feature-based recognizer it fits.
  ocr::SingleCharRecognizer* scorer = dynamic_cast<ocr::SingleCharRecognizer*>(loaded.engine.get());
  // A decision engine is not itself the scorer; its recognizer component takes that place.
  if (auto* decision = dynamic_cast<ocr::DecisionEngine*>(loaded.engine.get())) {
    scorer = decision->components().recognizer.get();
  }
  ocr::SingleCharRecognizer* recognizer = scorer;
  // The wrappers are peeled from the outside in, each only if present, and in this fixed order:
  // one nested differently would stay on and end in the throw below. scorer keeps pointing at the
  // outermost layer.
  if (auto* fitted = dynamic_cast<ocr::FittedSingleCharRecognizer2*>(recognizer)) {
    recognizer = fitted->sub_recognizer().get();
  }
  if (auto* clustering = dynamic_cast<ocr::SingleCharRecognizerWithClustering*>(recognizer)) {
    recognizer = clustering->sub_recognizer().get();
  }
  if (auto* similar = dynamic_cast<ocr::SimilarCharactersFeatureBasedSingleCharRecognizer*>(recognizer)) {
    recognizer = similar->sub_recognizer().get();
  }
  // A plain pointer into the engine, valid only while the engine lives. A null scorer passes
  // through all the casts as null, so an engine of neither kind is also caught by the check that
  // follows.
  loaded.recognizer = dynamic_cast<ocr::FeatureBasedSingleCharRecognizer*>(recognizer);
  if (loaded.recognizer == nullptr) {
    throw std::string("the engine file ") + engine_file.string() + " names no feature-based recognizer";
  }
  // Resources are loaded only once the recognizer is known to be there. The manager is
  // LoadedEngine's first member and so is destroyed last, after the engine that uses it.
  loaded.manager = loaded.engine->create_ressources_manager();
  loaded.engine->load_ressources(dirs.begin(), dirs.end(), *loaded.manager);
  // Shared with the engine's own lifetime.
  loaded.scorer = std::shared_ptr<ocr::SingleCharRecognizer>(loaded.engine, scorer);
  return loaded;
}

// Picks by package name and keeps the order of unseen_fonts(); the two Chinese scripts share the
// same fonts.
std::vector<FontEntry> unseen_fonts_for(Script script) {
  std::vector<FontEntry> out;
  for (const FontEntry& f : unseen_fonts()) {
    const bool chinese = same_package(f, "fonts-droid-fallback") || same_package(f, "fonts-arphic-gkai00mp");
    switch (script) {
      case Script::kJapanese:
        if (same_package(f, "fonts-horai-umefont")) out.push_back(f);
        break;
      case Script::kSimplifiedChinese:
      case Script::kTraditionalChinese:
        if (chinese) out.push_back(f);
        break;
      case Script::kKorean:
        if (same_package(f, "fonts-alee")) out.push_back(f);
        break;
      case Script::kLatin:  // the Latin letters of the Japanese and Korean fonts
        if (same_package(f, "fonts-horai-umefont") || same_package(f, "fonts-alee")) out.push_back(f);
        break;
    }
  }
  return out;
}

// Gives one row for each pair of script and size, sizes varying fastest. Every character is
// rendered in its chosen fonts, read by the scorer and tallied, and the counts become rates at the
// end of the row.
std::vector<MeasureRow> measure(LoadedEngine& engine, const MeasureConfig& config) {
  std::vector<MeasureRow> rows;
  for (Script script : config.scripts) {
    const std::vector<char16_t> chars_of_script =
        config.small_inventory > 0 ? make_inventory({script}, config.small_inventory).by_script[static_cast<size_t>(script)]
                                   : script_characters(script);
    // Thins the list evenly: 300 out of 3000 takes every tenth character. The script's full list
    // is kept for the character set below.
    const std::vector<char16_t> chars = spread_subset(chars_of_script, config.chars_per_script);
    // Fonts given explicitly win over the font set.
    const std::vector<FontEntry> font_entries = !config.fonts.empty()                  ? config.fonts
                                        : config.font_set == FontSet::kUnseen ? unseen_fonts_for(script)
                                                                              : training_fonts();
    const std::vector<ResolvedFont> fonts = resolve_fonts(font_entries, config.fonts_dir);
    std::string names;
    for (const FontEntry& f : font_entries) {
      // Keeps the part after the last slash; without a slash, rfind gives npos, and npos + 1 is 0,
      // which keeps the whole name.
      if (config.font_set == FontSet::kUnseen || !config.fonts.empty()) names += (names.empty() ? "" : " ") + std::string(f.file).substr(std::string(f.file).rfind('/') + 1);
    }
    if (names.empty()) names = "training fonts";
    SampleMaker maker(fonts);
    // The Korean unseen fonts map the Hanja code points to Hangul readings:
    // they are measured on what they draw.
    std::vector<bool> hangul_only;
    for (const ResolvedFont& f : fonts) hangul_only.push_back(same_package(f.entry, "fonts-alee"));
    // The script's own characters, as a host reading only that script
    // would hand the engine.
    const CharacterSet script_set(std::u16string(chars_of_script.begin(), chars_of_script.end()), true);
    // Put back after each restricted read, so that the main read is not held to the script's set.
    const CharacterSet every_character(true);
    // Seeded once a script, not once a size: the same configuration repeats its sequence, but the
    // sizes of a script draw from it in turn.
    std::mt19937 random(config.seed);
    common::BasicImage image;
    ocr::GaborFeatureExtractorInlinedByBlock extractor;
    init_block_extractor(extractor);
    std::vector<int32_t> features;
    for (int32_t size : config.sizes) {
      MeasureRow row;
      row.script = script;
      row.fonts = names;
      row.size = size;
      row.asked = chars.size();
      size_t top1 = 0, top5 = 0, folded = 0, same_glyph = 0, text_renders = 0, text_top1 = 0, set_top1 = 0;
      CeilingCounter ceiling;
      double seconds = 0.0, proba_right = 0.0, proba_wrong = 0.0;
      for (size_t i = 0; i < chars.size(); ++i) {
        const char16_t c = chars[i];
        // Every unseen font that has the glyph; one training font a character.
        std::vector<int32_t> use;
        // Hanja are skipped in the fonts flagged above, whose glyphs there would not be the
        // character asked for.
        for (int32_t f = 0; f < maker.nb_fonts(); ++f) {
          if (maker.covers(f, c) && !(hangul_only[static_cast<size_t>(f)] && is_hanja(c))) use.push_back(f);
        }
        // Rotates through the fonts that cover the character, with the size shifting the choice: i
        // = 3 at size 32 with 5 fonts gives 53 % 5 = 3. This looks at font_set alone, so explicit
        // fonts are thinned too under kTraining. The emptiness test guards the modulo.
        if (config.font_set == FontSet::kTraining && !use.empty()) use = {use[(i * 7 + size) % use.size()]};
        for (int32_t f : use) {
          // A failed render is not counted at all, neither as covered nor as wrong.
          if (!maker.make(f, common::ExtendedUnicode{c, 0}, chars, size, Degradation::kNone, random, image)) continue;
          if (config.in_script_set) {
            // Untimed, and before the timed read: each answer is the
            // scorer's own and is gone with its next call.
            engine.scorer->set_character_set(script_set);
            const ocr::SingleBlobResult* in_set = engine.scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
            engine.scorer->set_character_set(every_character);
            if (in_set != nullptr && reads_as(*in_set, in_set->get_first_alternative(), c)) ++set_top1;
          }
          // The clock surrounds only the recognition; rendering and the feature extraction for the
          // ceiling stay outside.
          const auto start = std::chrono::steady_clock::now();
          const ocr::SingleBlobResult* answer =
              engine.scorer->recognise(image, nullptr, nullptr, true, nullptr, nullptr);
          seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          // Counted before the null test, so a render without an answer lowers every accuracy,
          // though it adds nothing to nb_wrong or the mean probabilities.
          ++row.covered;
          extractor.extract(image, features, nullptr);
          ceiling.add(image, features, c);
          if (is_text_character(c)) ++text_renders;
          if (answer == nullptr) continue;
          const auto is_truth = [&](int32_t id) { return reads_as(*answer, id, c); };
          const int32_t first = answer->get_first_alternative();
          int32_t r = 0;
          // r is the rank. A truth found third (r = 2) counts for top-5 only, and the break keeps
          // a render from counting twice.
          for (int32_t id = first; id >= 0 && r < 5; id = answer->get_next_alternative(id), ++r) {
            if (is_truth(id)) {
              if (r == 0) {
                ++top1;
                if (is_text_character(c)) ++text_top1;
              }
              ++top5;
              break;
            }
          }
          if (first < 0) continue;
          const std::u16string& v = answer->get_alternative_value(first);
          // Both sides are folded, so a full-width A read as ASCII A counts as right. Answers of
          // several characters do not.
          if (v.size() == 1 && fold_width(v[0]) == fold_width(c)) ++folded;
          if (v.size() == 1) {
            const common::ExtendedUnicode got{v[0], static_cast<uint8_t>(answer->is_alternative_rotated(first) ? 1 : 0)};
            // The companion table may be absent, and a character may have no entry in it; then
            // only the upright character itself is accepted. Companions are compared with their
            // rotation flag.
            const auto* companions = engine.recognizer->same_proba() ? engine.recognizer->same_proba()->find({c, 0}) : nullptr;
            if ((got.unicode == c && got.is_rotated == 0) ||
                (companions != nullptr && std::find(companions->begin(), companions->end(), got) != companions->end())) {
              ++same_glyph;
            }
          }
          // This is the same test that raised top1 at rank 0, so top1 and nb_wrong are the exact
          // numbers of terms in the two sums and serve as their divisors below.
          if (is_truth(first)) {
            proba_right += answer->get_best_proba();
          } else {
            proba_wrong += answer->get_best_proba();
            ++row.nb_wrong;
          }
        }
      }
      // With no render made the rates stay 0 instead of dividing by zero, and the row is still
      // reported.
      if (row.covered > 0) {
        row.top1 = static_cast<double>(top1) / static_cast<double>(row.covered);
        row.top5 = static_cast<double>(top5) / static_cast<double>(row.covered);
        row.top1_width_folded = static_cast<double>(folded) / static_cast<double>(row.covered);
        row.top1_same_glyph = static_cast<double>(same_glyph) / static_cast<double>(row.covered);
        row.top1_ceiling = static_cast<double>(ceiling.reachable()) / static_cast<double>(row.covered);
        row.top1_script_set = static_cast<double>(set_top1) / static_cast<double>(row.covered);
        row.text_renders = text_renders;
        // Text characters have their own divisor: 45 right of 50 text renders gives 0.9, however
        // many symbols were read.
        if (text_renders > 0) row.top1_text = static_cast<double>(text_top1) / static_cast<double>(text_renders);
        row.chars_per_second = seconds > 0 ? static_cast<double>(row.covered) / seconds : 0.0;
        if (top1 > 0) row.mean_proba_right = proba_right / static_cast<double>(top1);
        if (row.nb_wrong > 0) row.mean_proba_wrong = proba_wrong / static_cast<double>(row.nb_wrong);
      }
      rows.push_back(row);
    }
  }
  return rows;
}

// Builds a Markdown table; the values in each line must keep the order of the header's columns.
std::string format_rows(const std::vector<MeasureRow>& rows) {
  std::string out =
      "| script | fonts | em px | chars | renders | top-1 | top-5 | top-1 folded | top-1 same glyph | top-1 at best "
      "| top-1 in the script's set | top-1 of text characters (renders) | chars/s (1 thread) | mean p right | mean p wrong |\n";
  out += "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n";
  for (const MeasureRow& r : rows) {
    char line[512];
    // Accuracies are stored as fractions and shown as percentages (0.9312 as 93.12%), while
    // probabilities stay fractions. A script-set figure of 0.00% also appears when in_script_set
    // is off.
    std::snprintf(line, sizeof line, "| %s | %s | %d | %zu | %zu | %.2f%% | %.2f%% | %.2f%% | %.2f%% | %.2f%% | %.2f%% | %.2f%% (%zu) | %.0f | %.3f | %.3f |\n",
                  script_name(r.script), r.fonts.c_str(), r.size, r.asked, r.covered, 100 * r.top1, 100 * r.top5,
                  100 * r.top1_width_folded, 100 * r.top1_same_glyph, 100 * r.top1_ceiling, 100 * r.top1_script_set, 100 * r.top1_text,
                  r.text_renders, r.chars_per_second, r.mean_proba_right, r.mean_proba_wrong);
    out += line;
  }
  return out;
}

}  // namespace dictionary_builder
