// The power table, the measured font metrics, the copied language data and
// the general engine library's data files of a built engine.
#include "tools/dictionary_builder/engine_resources.h"

#include <set>
#include <stdexcept>
#include <system_error>

#include "tools/font_metrics/font_measure.h"
#include "tools/font_metrics/font_metrics_writer.h"
#include "tools/power_table/power_table.h"
#include "tools/resource_writer/resource_writer.h"

namespace dictionary_builder {

namespace {

// Copies name from the language data directory; false when it is not there.
bool copy_language_file(const std::filesystem::path& from_dir, const std::filesystem::path& to_dir, const char* name) {
  const std::filesystem::path from = from_dir / name;
  // An empty from_dir would make the path just the file name, which would be looked up in the
  // working directory; the first test prevents that. A missing file is an ordinary result here,
  // not an error.
  if (from_dir.empty() || !std::filesystem::is_regular_file(from)) return false;
  std::error_code error;
  // Overwriting lets a build run again into the same directory. The error_code form reports
  // failure through error, which the next line turns into the std::string that callers expect.
  std::filesystem::copy_file(from, to_dir / name, std::filesystem::copy_options::overwrite_existing, error);
  if (error) throw std::string("cannot copy ") + from.string() + " into " + to_dir.string() + ": " + error.message();
  return true;
}

}  // namespace

std::vector<ResolvedFont> metrics_faces(const std::vector<ResolvedFont>& fonts, size_t max_faces) {
  std::vector<ResolvedFont> out;
  std::set<std::string> styles;
  for (const ResolvedFont& f : fonts) {
    // The limit is tested before a face is added, so max_faces of 0 gives an empty list.
    if (out.size() >= max_faces) break;
    // Styles are compared as std::string, by content. For training_fonts() in its order and a
    // limit of 6, the styles taken are gothic, hei, mincho, myeongjo, song and ming, so reordering
    // that list changes which faces are measured.
    if (styles.insert(f.entry.style).second) out.push_back(f);
  }
  return out;
}

// Each file name is stored in the result only after its file was written or copied, so a name that
// is set refers to a file in output_dir. The names are stored without the directory.
EngineResources write_engine_resources(const std::filesystem::path& output_dir, const std::vector<ResolvedFont>& fonts,
                                       const Inventory& inventory, const std::filesystem::path& language_data_dir,
                                       const std::function<void(const std::string&)>& progress) {
  EngineResources r;
  std::error_code error;
  // A directory that already exists is not an error for create_directories.
  std::filesystem::create_directories(output_dir, error);
  if (error) throw std::string("cannot create ") + output_dir.string() + ": " + error.message();
  resource_writer::BinaryWriter power;
  power_table::write_power_table(power, power_table::make_inverse_table());
  power.save(output_dir / kPowerTableFile);
  r.power_table_file = kPowerTableFile;

  std::u16string characters;
  std::set<char16_t> seen;
  for (const std::vector<char16_t>& script : inventory.by_script) {
    for (char16_t c : script) {
      // A character shared by several scripts is kept once, at its first place, so it is measured
      // only once per face.
      if (seen.insert(c).second) characters.push_back(c);
    }
  }
  std::vector<font_metrics_tool::FaceToMeasure> faces;
  std::string names;
  for (const ResolvedFont& f : metrics_faces(fonts, kMaxMetricsFaces)) {
    faces.push_back({f.path, f.entry.face, false});
    // The names serve only the progress line, for example "NotoSansCJK-Regular.ttc (gothic),
    // NotoSansCJK-Regular.ttc (hei)" when two faces come from one collection.
    names += (names.empty() ? "" : ", ") + std::filesystem::path(f.path).filename().string() + " (" + f.entry.style + ")";
  }
  try {
    const ocr::AllFontMetrics metrics = font_metrics_tool::measure_faces(faces, characters, {});
    font_metrics_tool::save_font_metrics(metrics, output_dir / kFontMetricsFile);
  } catch (const std::runtime_error& e) {
    // Failures leave this function as std::string, which a handler for std::exception does not
    // catch; the runtime_error of the measuring and saving is converted to match.
    throw std::string(e.what());
  }
  r.font_metrics_file = kFontMetricsFile;
  progress("  font metrics of " + names);

  // The two language files are independent: either may be absent, which leaves its name empty and
  // the build going on.
  if (copy_language_file(language_data_dir, output_dir, kBigramFile)) {
    r.bigram_file = kBigramFile;
  } else {
    progress("  no bigram table in " + language_data_dir.string() + ": the engine has no bigram model");
  }
  if (copy_language_file(language_data_dir, output_dir, kKoreanWordsFile)) {
    r.korean_words_file = kKoreanWordsFile;
  } else {
    progress("  no Korean word list in " + language_data_dir.string() + ": the final pass skips the Korean step");
  }
  return r;
}

bool copy_latin_engine_data(const std::filesystem::path& output_dir, const std::filesystem::path& data_dir,
                            const std::function<void(const std::string&)>& progress) {
  // All files are looked for before the first is copied, so a missing one ends the function before
  // output_dir is even created.
  for (const char* name : kLatinEngineFiles) {
    if (data_dir.empty() || !std::filesystem::is_regular_file(data_dir / name)) {
      progress(std::string("  no ") + name + " in " + data_dir.string() + ": the engine has no Latin engine");
      return false;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(output_dir, error);
  if (error) throw std::string("cannot create ") + output_dir.string() + ": " + error.message();
  // The return value is not needed, as the loop above has found each file; a failed copy still
  // throws.
  for (const char* name : kLatinEngineFiles) copy_language_file(data_dir, output_dir, name);
  return true;
}

}  // namespace dictionary_builder
