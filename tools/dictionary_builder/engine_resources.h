// The engine directory's resource files besides the dictionary: the
// segmentor's power-function table, the font metrics of the training fonts
// (one face per style) for the inventory's characters, and the bigram table
// and the Korean word list copied from the language data the build made,
// when it made them. All in the binary form, which loads fastest. Also the
// general engine library's data files, for the Latin engine of the final
// pass.
#ifndef TOOLS_DICTIONARY_BUILDER_ENGINE_RESOURCES_H_
#define TOOLS_DICTIONARY_BUILDER_ENGINE_RESOURCES_H_

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/dictionary_builder/engine_description.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/inventory.h"

namespace dictionary_builder {

// The file names the builder writes in its output directory.
inline constexpr const char* kPowerTableFile = "fast_invert_x_power_y.bin";
inline constexpr const char* kFontMetricsFile = "font_metrics.bin";
inline constexpr const char* kBigramFile = "cjk_bigrams.bin";
inline constexpr const char* kKoreanWordsFile = "korean_words.bin";
// The clustered dictionary of the recognizer with clustering and the table
// of look-alike characters of the similar-characters stage.
inline constexpr const char* kClusteredDictionaryFile = "clustered_dictionary.bin";
inline constexpr const char* kConfusionTableFile = "confusing_table.bin";
// The recognizer variants the build measures before it chooses one for the
// engine file: the plain recognizer, with the similar-characters stage, with
// clustering, and with both (the recognizer alone, without the Latin engine).
inline constexpr const char* kPlainEngineFile = "engine_plain.xml";
inline constexpr const char* kSimilarEngineFile = "engine_similar.xml";
inline constexpr const char* kClusteringEngineFile = "engine_clustering.xml";
inline constexpr const char* kClusteringSimilarEngineFile = "engine_clustering_similar.xml";

// The general engine library's data files: the recognition settings and
// both word list files (the adapter loads one of them).
inline constexpr const char* kLatinEngineFiles[] = {"latin.ocr", "eng.vlex", "nop.vlex"};

// The faces measured for the font metrics: the first of each style among
// the fonts, at most max_faces of them. The engine measures the first six
// styles, the Noto faces of every script: the typographical model judges a
// line by the face that fits it best, and a script's style places its marks
// its own way (the Ming face of traditional Chinese centres the full stop
// and the comma in the cell). The faces of the later styles read the
// running-text pages no better, and some draw glyphs empty, which the
// typographical model reports on standard output at every read that meets
// them.
inline constexpr size_t kMaxMetricsFaces = 6;
std::vector<ResolvedFont> metrics_faces(const std::vector<ResolvedFont>& fonts, size_t max_faces);

// Writes the files into output_dir and names them; a language data file
// missing from language_data_dir is left out (its name stays empty) and
// said through progress. Throws a std::string when a file cannot be
// written or a font cannot be measured.
EngineResources write_engine_resources(const std::filesystem::path& output_dir, const std::vector<ResolvedFont>& fonts,
                                       const Inventory& inventory, const std::filesystem::path& language_data_dir,
                                       const std::function<void(const std::string&)>& progress);

// Copies the files of kLatinEngineFiles from data_dir into output_dir;
// false, copying nothing and saying so through progress, when one of them
// is not in data_dir. Throws a std::string when a copy fails.
bool copy_latin_engine_data(const std::filesystem::path& output_dir, const std::filesystem::path& data_dir,
                            const std::function<void(const std::string&)>& progress);

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_ENGINE_RESOURCES_H_
