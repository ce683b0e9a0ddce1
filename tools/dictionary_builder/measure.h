// Measurement of a built engine: single-character top-1 and top-5 accuracy
// per script on clean renders (binarised at half coverage, between
// neighbours) of a font set at given sizes, and recognition speed on one
// thread. The engine is loaded from its description file through the
// library's own engine loading, as a host would.
#ifndef TOOLS_DICTIONARY_BUILDER_MEASURE_H_
#define TOOLS_DICTIONARY_BUILDER_MEASURE_H_

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ocr_engine.h"
#include "foundation/resources/ressources_manager.h"
#include "recognizers/feature_based/feature_based_single_char_recognizer.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"

namespace dictionary_builder {

struct LoadedEngine {
  std::shared_ptr<common::RessourcesManager> manager;
  std::shared_ptr<ocr::OCREngine> engine;
  // The engine's feature-based recognizer (or the engine itself), inside the
  // fitted wrapper, the recognizer with clustering and the similar-
  // characters recognizer, whichever of them the engine has.
  ocr::FeatureBasedSingleCharRecognizer* recognizer = nullptr;
  // The recognizer as the engine scores with it: its fitted wrapper, or the
  // feature-based recognizer itself.
  std::shared_ptr<ocr::SingleCharRecognizer> scorer;
};

// Loads the engine with the given search directory, by default its own
// directory; throws a std::string when the file names no feature-based
// recognizer (as the engine, as a decision engine's recognizer, or inside
// the wrappers).
LoadedEngine load_engine_file(const std::filesystem::path& engine_file,
                              const std::filesystem::path& search_directory = {});

enum class FontSet { kTraining, kUnseen };

// The unseen fonts a script is measured on.
std::vector<FontEntry> unseen_fonts_for(Script script);

struct MeasureConfig {
  std::vector<Script> scripts{kScripts.begin(), kScripts.end()};
  FontSet font_set = FontSet::kUnseen;
  std::vector<int32_t> sizes{32};
  size_t chars_per_script = 300;  // 0: the whole script
  size_t small_inventory = 0;     // measure only the characters of that small inventory (0: full)
  std::filesystem::path fonts_dir = "/usr/share/fonts";
  uint32_t seed = 7;
  // When not empty, the fonts every script is measured on, in place of the set.
  std::vector<FontEntry> fonts;
  // Read every render a second time with the script's own characters
  // (MeasureRow::top1_script_set).
  bool in_script_set = true;
};

struct MeasureRow {
  Script script;
  std::string fonts;
  int32_t size = 0;
  size_t asked = 0;    // characters of the script measured
  size_t covered = 0;  // renders made (the fonts had the glyph)
  double top1 = 0.0;
  double top5 = 0.0;
  double top1_width_folded = 0.0;  // full-width and ASCII forms alike, and c/C o/O s/S u/U v/V w/W x/X z/Z
  // The first alternative is the truth or one of its same-probability
  // companions (a Kangxi radical, a compatibility ideograph, a width form):
  // right as far as the glyph can tell.
  double top1_same_glyph = 0.0;
  // The best top-1 any answer could reach: renders whose cut is another
  // character's cut as well (same size and features) count once a group.
  double top1_ceiling = 0.0;
  // Top-1 with the engine given the script's own characters (its legacy
  // code page and ASCII), as a host reading that script alone would.
  double top1_script_set = 0.0;
  // Top-1 over the renders of ideographs, kana, Hangul syllables, ASCII
  // letters and digits alone.
  double top1_text = 0.0;
  size_t text_renders = 0;
  double chars_per_second = 0.0;   // recognition alone, one thread
  // The first alternative's probability (get_best_proba of the scorer's
  // answer), averaged over the right and over the wrong first alternatives.
  double mean_proba_right = 0.0;
  double mean_proba_wrong = 0.0;
  size_t nb_wrong = 0;
};

std::vector<MeasureRow> measure(LoadedEngine& engine, const MeasureConfig& config);

std::string format_rows(const std::vector<MeasureRow>& rows);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_MEASURE_H_
