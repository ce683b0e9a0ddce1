// Whole reads with a built engine, through the C exports: the time to
// create the engine, and per script the pages read per second, the
// character error rate and the mean time of each stage on rendered pages
// (tests/tools/dictionary_builder/script_pages.h: lines of the script's
// small-inventory characters in a training font of the script), with the
// process's peak memory once the engine is loaded and after the reads.
//
//   bench_read_engine [--engine=FILE] [--pages=N] [--lines=N] [--chars=N]
//                     [--inventory=N] [--vertical] [--unseen] [--text] [--columns]
//                     [--points=X] [--specks=N] [--skew=DEGREES]
//                     [--faint=INK,PAPER] [--blur=N] [--noise=DEVIATION]
//                     [--threshold=LEVEL] [--dashes] [--script-engines]
//                     [benchmark flags]
//
// FILE defaults to the suite's small engine (build/test_engines/small,
// made by the test dictionary_builder.BuildSmallEngine); N pages a script
// (default 3) of --lines lines (default 10) of --chars characters
// (default 20), drawn from the small inventory of --inventory characters a
// script (default 200, which the small engine was built on). --vertical
// sets the pages in columns; --unseen draws them in a font of the script
// that no engine is trained on (Droid Sans Fallback for Chinese, Ume
// Mincho for Japanese and Latin, Guseul for Korean, on pages without
// Hanja since it draws their readings). --text reads one page of running
// text a script in place of the drawn characters: the lines of
// bench/read/texts/SCRIPT.txt (sentences with Latin words, digits and the
// script's punctuation), the spaces left out of the error rate, in 12-point
// type at 300 dpi (50 px to the em) or --points (8: 33 px, 6: 25 px);
// --columns sets that text in two blocks, its first half and the rest, side
// by side as columns (with --vertical, one under the other as tiers) with a
// blank of some three characters between them; --dashes adds to that text
// a last line of twenty hyphens set apart by spaces, as a cut line is
// printed (--text is implied). The error
// rate is given twice: as read, and with the full-width forms of ASCII
// counted as their ASCII twins (CER_widths_folded), since the decision
// takes the full-width form of a letter or digit beside CJK characters.
// --specks scatters N specks of dirt over each page (script_pages::
// scatter_specks, from a fixed seed); --skew turns each page by DEGREES
// (counter-clockwise), as a scan of a page laid askew; --faint prints the
// pages pale, black as the grey level INK and white as PAPER. The damages
// of a scan follow in this order: --blur passes a 3 x 3 box blur N times
// over each page, --noise adds Gaussian noise of DEVIATION grey levels
// (from a fixed seed), and --threshold binarises the page as a scanner
// does, black where the grey level is below LEVEL (60: thin strokes, only
// the pixels three quarters inked; 200: bold ones); the specks come last.
// BM_ReadPagesOnThreads reads the same pages on 1, 4 and 8 threads at once,
// each with its own clone of the engine, and gives the pages a second of
// them all.
// --script-engines reads the pages of each script with the engine file
// for that script's pages beside FILE (default_engine_ko.xml and the
// others, when the builder wrote them); creation and memory are FILE's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "api/handles.h"
#include "asian_ocr.h"
#include "engine/ocr_engine.h"
#include "foundation/text/utf8.h"
#include "tests/support/page_renderer.h"
#include "tests/tools/dictionary_builder/script_pages.h"
#include "tools/dictionary_builder/builder.h"

namespace {

using dictionary_builder::Script;

struct Options {
  std::string engine = ASIAN_SMALL_ENGINE;
  int pages = 3;
  int lines = 10;
  int chars = 20;
  size_t inventory = 200;
  bool vertical = false;
  bool unseen = false;
  bool text = false;
  bool columns = false;
  bool dashes = false;
  bool script_engines = false;
  double points = 12.0;
  int specks = 0;
  double skew = 0.0;
  int faint_ink = 0, faint_paper = 255;
  int blur = 0;
  double noise = 0.0;
  int threshold = 0;  // 0: the grey page as rendered
};

const std::vector<script_pages::PageFont>& unseen_page_fonts() {
  static const std::vector<script_pages::PageFont> fonts{
      {Script::kSimplifiedChinese, "truetype/droid/DroidSansFallbackFull.ttf", 0},
      {Script::kTraditionalChinese, "truetype/droid/DroidSansFallbackFull.ttf", 0},
      {Script::kJapanese, "truetype/horai-umefont/ume-tmo3.ttf", 0},
      {Script::kKorean, "truetype/alee/Guseul.ttf", 0},
      {Script::kLatin, "truetype/horai-umefont/ume-tmo3.ttf", 0},
  };
  return fonts;
}

Options& options() {
  static Options o;
  return o;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double current_rss_mb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0.0;
}

EngineHandle* create_engine(std::string& error, const std::filesystem::path& file = options().engine) {
  const std::filesystem::path engine = std::filesystem::absolute(file);
  const std::string directory = engine.parent_path().string();
  const std::string name = engine.filename().string();
  const char* dirs[] = {directory.c_str()};
  EngineHandle* handle = nullptr;
  if (asian_create_engine(&handle, name.c_str(), dirs, dirs + 1, true, nullptr) != ASIAN_OK) {
    error = asian_get_last_error(handle);
    asian_close(handle);
    return nullptr;
  }
  return handle;
}

// The engine of the reads, created once.
struct SharedEngine {
  EngineHandle* handle = nullptr;
  std::string error;
  double rss_before_mb = 0.0;
  double rss_after_mb = 0.0;
  double peak_after_mb = 0.0;
  double creation_seconds = 0.0;
};

SharedEngine& shared_engine() {
  static SharedEngine e = [] {
    SharedEngine s;
    s.rss_before_mb = current_rss_mb();
    const auto start = std::chrono::steady_clock::now();
    s.handle = create_engine(s.error);
    s.creation_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.rss_after_mb = current_rss_mb();
    s.peak_after_mb = peak_rss_mb();
    return s;
  }();
  return e;
}

// The engine of a script's pages: the shared one, or with --script-engines
// the one for the script's pages when its file is there, created once.
std::map<Script, EngineHandle*>& script_engines() {
  static std::map<Script, EngineHandle*> engines;
  return engines;
}

// Engines are created and cloned under this lock: the threads of
// BM_ReadPagesOnThreads start together.
std::mutex& engines_lock() {
  static std::mutex lock;
  return lock;
}

EngineHandle* engine_for(Script script, std::string& error) {
  const std::lock_guard<std::mutex> hold(engines_lock());
  SharedEngine& shared = shared_engine();
  error = shared.error;
  if (!options().script_engines) return shared.handle;
  const std::filesystem::path file = std::filesystem::absolute(options().engine).parent_path() /
                                     dictionary_builder::language_engine_file(script);
  if (!std::filesystem::is_regular_file(file)) return shared.handle;
  auto [it, inserted] = script_engines().emplace(script, nullptr);
  if (inserted) it->second = create_engine(error, file);
  if (it->second == nullptr && error.empty()) error = "cannot create " + file.string();
  return it->second;
}

void BM_CreateEngine(benchmark::State& state) {
  for (auto _ : state) {
    std::string error;
    EngineHandle* handle = create_engine(error);
    if (handle == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    asian_close(handle);
  }
  const SharedEngine& e = shared_engine();
  state.counters["first_creation_s"] = e.creation_seconds;
  state.counters["engine_rss_MB"] = e.rss_after_mb - e.rss_before_mb;
  state.counters["peak_rss_loaded_MB"] = e.peak_after_mb;
}

// The pages of a script as the options ask; empty, with the reason in
// error, when a font or a text file is missing.
std::vector<script_pages::ScriptPage> make_pages(Script script, std::string& error) {
  std::vector<script_pages::ScriptPage> pages;
  const script_pages::PageFont* font = nullptr;
  for (const script_pages::PageFont& f : options().unseen ? unseen_page_fonts() : script_pages::page_fonts()) {
    if (f.script == script) font = &f;
  }
  if (font == nullptr || !std::filesystem::is_regular_file(std::filesystem::path("/usr/share/fonts") / font->file)) {
    error = "a page font is missing";
    return pages;
  }
  if (options().text) {
    const std::filesystem::path file =
        std::filesystem::path(ASIAN_BENCH_TEXT_DIR) / (std::string(dictionary_builder::script_name(script)) + ".txt");
    std::ifstream in(file);
    if (!in) {
      error = "cannot read " + file.string();
      return pages;
    }
    std::vector<std::u32string> lines;
    for (std::string line; std::getline(in, line);) {
      const std::u16string units = common::decode_utf8(line);
      lines.emplace_back(units.begin(), units.end());
    }
    if (options().dashes) {
      std::u32string row = U"-";
      for (int i = 1; i < 20; ++i) row += U" -";
      lines.push_back(row);
    }
    if (!options().columns) {
      pages.push_back(script_pages::make_text_page(*font, lines, options().vertical, "/usr/share/fonts",
                                                   options().points, options().skew));
    } else {
      // The first half of the lines in one block, the rest in the next:
      // columns side by side, or tiers one under the other.
      const auto half = lines.begin() + static_cast<std::ptrdiff_t>((lines.size() + 1) / 2);
      script_pages::ScriptPage first = script_pages::make_text_page(
          *font, {lines.begin(), half}, options().vertical, "/usr/share/fonts", options().points, options().skew);
      const script_pages::ScriptPage second = script_pages::make_text_page(
          *font, {half, lines.end()}, options().vertical, "/usr/share/fonts", options().points, options().skew);
      first.truth += second.truth;
      first.page = test_support::join_pages(first.page, second.page, options().vertical);
      pages.push_back(std::move(first));
    }
  } else {
    for (int p = 0; p < options().pages; ++p) {
      pages.push_back(script_pages::make_page(*font, options().inventory, options().lines, options().chars,
                                              static_cast<uint32_t>(100 + p), options().vertical, "/usr/share/fonts",
                                              options().unseen && script == Script::kKorean, options().skew));
    }
  }
  for (size_t p = 0; p < pages.size(); ++p) {
    script_pages::fade(pages[p].page.grey, options().faint_ink, options().faint_paper);
    script_pages::blur_box(pages[p].page.grey, options().blur);
    script_pages::add_noise(pages[p].page.grey, options().noise, static_cast<uint32_t>(11 + p));
    if (options().threshold > 0) script_pages::threshold(pages[p].page.grey, options().threshold);
    script_pages::scatter_specks(pages[p].page.grey, options().specks, static_cast<uint32_t>(7 + p));
  }
  return pages;
}

// One read of a page image at 300 dpi, all of it, with no callback.
int read_page(EngineHandle* engine, ResultHandle* result, const common::BasicImage& image) {
  return asian_read(engine, result, const_cast<uint8_t*>(image.get_data()), image.get_width(), image.get_height(),
                    image.get_bytes_per_row(), image.get_type(), 300, 300, nullptr, nullptr, nullptr, 0, 100);
}

void BM_ReadPages(benchmark::State& state, Script script) {
  std::string engine_error;
  EngineHandle* const engine = engine_for(script, engine_error);
  if (engine == nullptr) {
    state.SkipWithError(engine_error.c_str());
    return;
  }
  std::string page_error;
  const std::vector<script_pages::ScriptPage> pages = make_pages(script, page_error);
  if (pages.empty()) {
    state.SkipWithError(page_error.c_str());
    return;
  }
  ResultHandle* result = asian_create_ocr_result();
  // Error rates and stage times, one read a page outside the timed loop.
  double errors = 0.0, folded_errors = 0.0;
  size_t truth_chars = 0;
  std::map<std::string, double> stage_seconds;
  for (const script_pages::ScriptPage& page : pages) {
    ocr::MetaData meta_data;
    const std::shared_ptr<ocr::OCRResult> read = engine->engine_->read(page.page.grey, nullptr, &meta_data);
    for (const common::TimeResult& t : meta_data) stage_seconds[t.name] += t.duration.total_microseconds() * 1e-6;
    if (read_page(engine, result, page.page.grey) != ASIAN_OK) {
      state.SkipWithError(asian_get_last_error(engine));
      asian_delete_ocr_result(result);
      return;
    }
    const std::u16string text = script_pages::result_text(result);
    errors += script_pages::character_error_rate(page.truth, text) * static_cast<double>(page.truth.size());
    folded_errors += script_pages::character_error_rate(script_pages::fold_widths(page.truth),
                                                        script_pages::fold_widths(text)) *
                     static_cast<double>(page.truth.size());
    truth_chars += page.truth.size();
  }
  size_t next = 0;
  for (auto _ : state) {
    if (read_page(engine, result, pages[next++ % pages.size()].page.grey) != ASIAN_OK) {
      state.SkipWithError(asian_get_last_error(engine));
      break;
    }
  }
  asian_delete_ocr_result(result);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));  // pages
  state.counters["CER"] = errors / static_cast<double>(truth_chars);
  state.counters["CER_widths_folded"] = folded_errors / static_cast<double>(truth_chars);
  state.counters["chars_per_page"] = static_cast<double>(truth_chars) / static_cast<double>(pages.size());
  for (const auto& [name, seconds] : stage_seconds) {
    state.counters[name + "_ms"] = 1000.0 * seconds / static_cast<double>(pages.size());
  }
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

// Pages read side by side: each thread reads with its own clone of the
// script's engine (the clones share its resources manager). Pages a second
// in all, on the wall clock.
void BM_ReadPagesOnThreads(benchmark::State& state, Script script) {
  std::string error;
  EngineHandle* const engine = engine_for(script, error);
  if (engine == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  EngineHandle* clone = nullptr;
  int cloned = ASIAN_OK;
  {
    const std::lock_guard<std::mutex> hold(engines_lock());
    cloned = asian_clone_engine(engine, &clone);
  }
  if (cloned != ASIAN_OK) {
    state.SkipWithError("the engine could not be cloned");
    asian_close(clone);
    return;
  }
  const std::vector<script_pages::ScriptPage> pages = make_pages(script, error);
  if (pages.empty()) {
    state.SkipWithError(error.c_str());
    asian_close(clone);
    return;
  }
  ResultHandle* result = asian_create_ocr_result();
  size_t next = 0;
  for (auto _ : state) {
    if (read_page(clone, result, pages[next++ % pages.size()].page.grey) != ASIAN_OK) {
      state.SkipWithError(asian_get_last_error(clone));
      break;
    }
  }
  asian_delete_ocr_result(result);
  asian_close(clone);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));  // pages
}

// Takes this benchmark's own flags out of the command line.
void parse_own_flags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* flag) -> const char* {
      const size_t n = std::strlen(flag);
      return a.compare(0, n, flag) == 0 ? argv[i] + n : nullptr;
    };
    if (const char* v = value("--engine=")) {
      options().engine = v;
    } else if (const char* v = value("--pages=")) {
      options().pages = std::max(1, std::atoi(v));
    } else if (const char* v = value("--lines=")) {
      options().lines = std::max(1, std::atoi(v));
    } else if (const char* v = value("--chars=")) {
      options().chars = std::max(1, std::atoi(v));
    } else if (const char* v = value("--inventory=")) {
      options().inventory = static_cast<size_t>(std::max(0, std::atoi(v)));
    } else if (const char* v = value("--points=")) {
      options().points = std::clamp(std::atof(v), 4.0, 72.0);
    } else if (const char* v = value("--specks=")) {
      options().specks = std::max(0, std::atoi(v));
    } else if (const char* v = value("--faint=")) {
      int ink = 0, paper = 255;
      if (std::sscanf(v, "%d,%d", &ink, &paper) == 2 && 0 <= ink && ink < paper && paper <= 255) {
        options().faint_ink = ink;
        options().faint_paper = paper;
      }
    } else if (const char* v = value("--blur=")) {
      options().blur = std::clamp(std::atoi(v), 0, 16);
    } else if (const char* v = value("--noise=")) {
      options().noise = std::clamp(std::atof(v), 0.0, 128.0);
    } else if (const char* v = value("--threshold=")) {
      options().threshold = std::clamp(std::atoi(v), 0, 256);
    } else if (const char* v = value("--skew=")) {
      options().skew = std::clamp(std::atof(v), -10.0, 10.0);
    } else if (a == "--vertical") {
      options().vertical = true;
    } else if (a == "--unseen") {
      options().unseen = true;
    } else if (a == "--text") {
      options().text = true;
    } else if (a == "--columns") {
      options().text = true;
      options().columns = true;
    } else if (a == "--dashes") {
      options().text = true;
      options().dashes = true;
    } else if (a == "--script-engines") {
      options().script_engines = true;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
  parse_own_flags(argc, argv);
  benchmark::RegisterBenchmark("BM_CreateEngine", BM_CreateEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
  for (Script s : dictionary_builder::kScripts) {
    benchmark::RegisterBenchmark((std::string("BM_ReadPages/") + dictionary_builder::script_name(s)).c_str(),
                                 [s](benchmark::State& state) { BM_ReadPages(state, s); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
  }
  for (Script s : dictionary_builder::kScripts) {
    benchmark::RegisterBenchmark((std::string("BM_ReadPagesOnThreads/") + dictionary_builder::script_name(s)).c_str(),
                                 [s](benchmark::State& state) { BM_ReadPagesOnThreads(state, s); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0)
        ->UseRealTime()
        ->Threads(1)
        ->Threads(4)
        ->Threads(8);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The engine of the reads first, so that its creation meets a fresh
  // process (cold caches of the allocator, the memory it adds measured).
  shared_engine();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [script, handle] : script_engines()) {
    if (handle != nullptr) asian_close(handle);
  }
  if (shared_engine().handle != nullptr) asian_close(shared_engine().handle);
  return 0;
}
