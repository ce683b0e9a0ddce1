// dictionary_builder: trains the feature dictionary from the training fonts
// and writes an engine (its description file and its dictionary), or
// measures a built engine on renders of the unseen fonts or of the training
// fonts at sizes not trained on.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/dictionary_builder/builder.h"
#include "tools/dictionary_builder/measure.h"

namespace {

// Turns the command line into two settings objects, then runs one of two jobs: building an engine
// or measuring one. Parsing finishes before either job starts, so a bad option stops the program
// before any engine is loaded or built. The helpers check and convert single values and report a
// mistake by throwing UsageError, which main turns into a message, this text and exit status 2.
// The parser never reads this text, so an option's name, default or range has to be changed both
// here and in its branch in main.
constexpr const char* kUsage =
    "usage: dictionary_builder --output DIR [options]     build an engine\n"
    "       dictionary_builder --measure ENGINE [options] measure an engine\n"
    "Build options:\n"
    "  --output DIR         directory of the engine files (default_engine.xml, dictionary.bin)\n"
    "  --small N            the small inventory: about N characters per script (default: full)\n"
    "  --core-fonts         train on the fonts of the core font packages only (the tests' build)\n"
    "  --samples-per-size N samples per training font and size (default 2)\n"    "  --style-boost N      up to N times the samples for a font whose style few fonts draw\n"
    "                       (default 3; 1: as many for every font)\n"
    "  --warp               warp the training samples (proportions, slant, wavering strokes)\n"
    "  --split-gain X       k-means splits a character while each split keeps at most X\n"
    "                       of the within-cluster spread (default 0.7)\n"
    "  --max-models N       models per character at most (default 4)\n"
    "  --normal-coef X      weight of the Gaussian log-determinant term (default 1)\n"
    "  --shrink X           samples' worth of pooled variance in each model's (default 50)\n"
    "  --sigma-floor X      smallest spread of a feature (default 6)\n"
    "  --sigma-ceiling X    largest spread of a feature, times the pooled one (default 1.3)\n"
    "  --refine-epochs N    epochs of the discriminative refinement of the models' means\n"
    "                       (default 10; 0: the means of the samples)\n"
    "  --refine-samples N   training samples per character the refinement uses (default 64)\n"
    "  --refine-rate X      the refinement's step, falling to 0 over the epochs (default 0.5)\n"
    "  --refine-steepness X steepness of the sigmoid over the relative margin (default 20)\n"
    "  --refine-candidates N  models the search finds for each probe, among which a\n"
    "                       sample's rival is sought (default 32; 0: every model)\n"
    "  --refine-probes N    samples per character the candidates are searched for (default 8)\n"
    "  --refine-refresh N   the candidates found again every N epochs (default 2)\n"
    "  --validate FONTS     keep these training font files (comma-separated names) out of\n"
    "                       the models and tune on their renders instead\n"
    "  --validate-chars FONTS  keep a fixed quarter of these training fonts' ideographs out of\n"
    "                       the models, as if the fonts did not draw them, and tune on\n"
    "                       their renders instead\n"
    "  --no-borrowed-styles no borrowed designs (by default an ideograph that no font of a\n"
    "                       style draws borrows it from the fonts of that style that draw\n"
    "                       half the ideographs, through the ideographs like it, and each\n"
    "                       Hangul syllable every Hangul font's design as it shifts\n"
    "                       between the syllables like it)\n"
    "  --borrowed-samples N times the samples of a font's own renders that an ideograph\n"
    "                       gets of a style it borrows (default 1)\n"
    "  --no-clustering      no clustered dictionary, no recognizer with clustering\n"
    "  --no-similar         no table of look-alike characters, no similar-characters stage\n"
    "  --candidates N       characters of the nearest clusters the recognizer with\n"
    "                       clustering searches (default 800)\n"
    "  --components N       principal components of the clustered dictionary (default 40)\n"
    "  --models-per-cluster X  models per cluster of the k-means (default 4)\n"
    "  --assignments N      clusters each model's character is listed in (default 3)\n"
    "  --fast-pass N        candidates the second stage of clustering costs accurately (default 64)\n"
    "  --choice-chars N     characters per script the variants are measured on (default 150)\n"
    "  --joined N           renders per character of it joined with its neighbour, which the\n"
    "                       calibration learns hold no character (default 1; the Latin\n"
    "                       characters, joined with Latin ones, get as many together)\n"
    "Measure options:\n"
    "  --measure ENGINE     the engine description file to measure\n"
    "  --font-set SET       unseen (default) or training (at sizes not trained on)\n"
    "  --sizes LIST         em sizes in pixels, comma-separated (default 32)\n"
    "  --chars N            characters per script, spread over its pages (default 300, 0: all)\n"
    "  --of-small N         measure only the characters of the small inventory of N a script\n"
    "  --fonts FILES        measure on these font files alone (comma-separated names from the\n"
    "                       training or unseen fonts) in place of the set\n"
    "Common options:\n"
    "  --scripts LIST       zh-hans,zh-hant,ja,ko,latin (default: all)\n"
    "  --threads N          worker threads (default: every core)\n"
    "  --fonts-dir DIR      where the Debian font packages install (default /usr/share/fonts)\n"
    "  --seed N             random seed (default 1)\n"
    "  --help               this text\n";

// A mistake in the command line. Being a type of its own, neither a string nor a std::exception,
// it lets main print the usage text for these mistakes alone.
struct UsageError {
  std::string message;
};

// Reads the whole of text as a decimal number and accepts it only from low to high, both included.
// The option name serves only for the message. Callers rely on the range check when they cast the
// result to an unsigned type, so a low below 0 would not do for them.
int parse_int(const std::string& option, const std::string& text, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // strtol leaves end at the first character it could not use: "12x" gives 12 with end at the x
  // and is refused, and "abc" leaves end at the a. An empty text needs its own test, because end
  // then points at the terminator and the value 0 could pass. A number too long for a long comes
  // back as the largest or smallest long, which falls outside the ranges used here.
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  // Nothing is lost in the cast, since low and high are themselves ints.
  return static_cast<int>(value);
}

// The counterpart of parse_int for fractions, with the same rule that the whole text must be used
// up. Exponents are accepted, so "1e3" is 1000.
double parse_double(const std::string& option, const std::string& text, double low, double high) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The range test is written as a negated "inside" rather than as two "outside" tests because
  // strtod also reads "nan". Each comparison with a NaN is false, so this form refuses it, where
  // value < low || value > high would let it through. An infinity fails against the finite high.
  if (text.empty() || *end != '\0' || !(value >= low && value <= high)) {
    throw UsageError{option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return value;
}

// Cuts a comma-separated list into its items, in the order typed. Empty items are dropped, so
// "a,,b," gives a and b, and an empty text gives an empty list. Spaces are kept as part of an
// item.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

}  // namespace

// Works in two stages, each with its own handlers: the first reads the options and ends with
// status 2 on a mistake, the second does the work and ends with status 1 on a failure. Both
// settings objects are filled whichever job is asked for, so options may come in any order and the
// job is chosen only after the last one.
int main(int argc, char** argv) {
  using namespace dictionary_builder;
  BuildConfig build;
  MeasureConfig measure_config;
  std::string measure_engine;
  // hardware_concurrency may return 0 when the number of cores is unknown, and the maximum with 1
  // keeps at least one worker. A later --threads replaces this value.
  build.nb_threads = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  try {
    // Hands out the argument after the option and moves the caller's i onto it, which is why i is
    // taken by reference: the loop's own ++i then steps past the value. With "--seed 7" and i at
    // 1, i becomes 2, "7" is returned, and the loop goes on at 3.
    const auto value_of = [&](int& i, const std::string& option) {
      if (i + 1 >= argc) throw UsageError{option + " needs a value"};
      return std::string(argv[++i]);
    };
    for (int i = 1; i < argc; ++i) {
      // A copy, so that the messages still name the option after value_of has moved i on to its
      // value.
      const std::string arg = argv[i];
      if (arg == "--help" || arg == "-h") {
        std::cout << kUsage;
        // Returns before the check that a job was given, so --help works alone. Options to its
        // left have already been parsed, and a mistake in one of them is reported instead.
        return 0;
      } else if (arg == "--output") {
        build.output_dir = value_of(i, arg);
      } else if (arg == "--small") {
        // The cast to size_t comes after the range check, so a negative number cannot wrap to a
        // huge count. 0 is refused here; the full inventory is had by leaving the option out.
        build.small_per_script = static_cast<size_t>(parse_int(arg, value_of(i, arg), 1, 100000));
      } else if (arg == "--warp") {
        // A switch takes no value and leaves i alone, so the argument after it is read as the next
        // option.
        build.warp_samples = true;
      } else if (arg == "--core-fonts") {
        build.core_fonts_only = true;
      } else if (arg == "--samples-per-size") {
        build.samples_per_size = parse_int(arg, value_of(i, arg), 1, 100);
      } else if (arg == "--split-gain") {
        build.clusters.split_gain = parse_double(arg, value_of(i, arg), 0.0, 1.0);
      } else if (arg == "--refine-epochs") {
        build.refine.epochs = parse_int(arg, value_of(i, arg), 0, 1000);
      } else if (arg == "--refine-samples") {
        build.refine_samples = static_cast<size_t>(parse_int(arg, value_of(i, arg), 1, 100000));
      } else if (arg == "--refine-probes") {
        build.refine.probes_per_label = parse_int(arg, value_of(i, arg), 1, 100000);
      } else if (arg == "--refine-candidates") {
        build.refine.nb_candidates = parse_int(arg, value_of(i, arg), 0, 100000);
      } else if (arg == "--refine-refresh") {
        build.refine.refresh_every = parse_int(arg, value_of(i, arg), 1, 1000);
      } else if (arg == "--refine-steepness") {
        build.refine.steepness = parse_double(arg, value_of(i, arg), 0.1, 1000.0);
      } else if (arg == "--refine-rate") {
        build.refine.rate = parse_double(arg, value_of(i, arg), 0.0, 10.0);
      } else if (arg == "--max-models") {
        build.clusters.max_models = parse_int(arg, value_of(i, arg), 1, 16);
      } else if (arg == "--normal-coef") {
        build.weights.normal_coef_weight = parse_double(arg, value_of(i, arg), 0.0, 10.0);
      } else if (arg == "--shrink") {
        build.weights.shrink = parse_double(arg, value_of(i, arg), 0.0, 1e6);
      } else if (arg == "--sigma-floor") {
        build.weights.sigma_floor = parse_double(arg, value_of(i, arg), 1.0, 1000.0);
      } else if (arg == "--sigma-ceiling") {
        build.weights.sigma_ceiling = parse_double(arg, value_of(i, arg), 0.1, 1e9);
      } else if (arg == "--validate") {
        build.validation_fonts = split(value_of(i, arg));
        // A name no training font has would leave nothing to tune on.
        fonts_named(build.validation_fonts, training_fonts(), "the training fonts");
      } else if (arg == "--validate-chars") {
        build.validation_char_fonts = split(value_of(i, arg));
        // The returned entries are dropped, as the call is made for its check of the names; the
        // settings keep the names themselves. The --fonts branch, by contrast, stores the entries.
        fonts_named(build.validation_char_fonts, training_fonts(), "the training fonts");
      } else if (arg == "--no-borrowed-styles") {
        build.borrow_styles = false;
      } else if (arg == "--no-clustering") {
        build.clustering = false;
      } else if (arg == "--no-similar") {
        build.similar_characters = false;
      } else if (arg == "--candidates") {
        build.candidates_first_pass = parse_int(arg, value_of(i, arg), 1, 100000);
      } else if (arg == "--components") {
        build.clustering_options.nb_components = parse_int(arg, value_of(i, arg), 37, 301);
      } else if (arg == "--models-per-cluster") {
        build.clustering_options.models_per_cluster = parse_double(arg, value_of(i, arg), 1.0, 10000.0);
      } else if (arg == "--assignments") {
        build.clustering_options.assignments = parse_int(arg, value_of(i, arg), 1, 16);
      } else if (arg == "--fast-pass") {
        build.clustering_fast_pass = parse_int(arg, value_of(i, arg), 1, 100000);
      } else if (arg == "--choice-chars") {
        build.choice_chars = static_cast<size_t>(parse_int(arg, value_of(i, arg), 1, 100000));
      } else if (arg == "--style-boost") {
        build.max_style_boost = parse_int(arg, value_of(i, arg), 1, 16);
      } else if (arg == "--borrowed-samples") {
        build.borrowed_samples = parse_int(arg, value_of(i, arg), 1, 32);
      } else if (arg == "--joined") {
        build.joined_per_character = parse_int(arg, value_of(i, arg), 0, 16);
      } else if (arg == "--measure") {
        measure_engine = value_of(i, arg);
      } else if (arg == "--font-set") {
        const std::string set = value_of(i, arg);
        // Needed before the next line, whose conditional takes whatever is not "unseen" as the
        // training set: without this test a misspelt name would quietly measure the wrong fonts.
        if (set != "unseen" && set != "training") throw UsageError{"--font-set takes unseen or training"};
        measure_config.font_set = set == "unseen" ? FontSet::kUnseen : FontSet::kTraining;
      } else if (arg == "--sizes") {
        // The list given replaces the default instead of adding to it, and a repeated --sizes
        // replaces the earlier one. "24,48" leaves exactly 24 and 48, each checked on its own
        // against 8 to 256.
        measure_config.sizes.clear();
        for (const std::string& s : split(value_of(i, arg))) measure_config.sizes.push_back(parse_int(arg, s, 8, 256));
      } else if (arg == "--chars") {
        measure_config.chars_per_script = static_cast<size_t>(parse_int(arg, value_of(i, arg), 0, 100000));
      } else if (arg == "--of-small") {
        measure_config.small_inventory = static_cast<size_t>(parse_int(arg, value_of(i, arg), 1, 100000));
      } else if (arg == "--fonts") {
        // A list of its own, so that appending the unseen fonts leaves the training list as it
        // was.
        std::vector<FontEntry> known = training_fonts();
        // The two iterators come from two calls, so unseen_fonts has to go on returning a
        // reference to one and the same container; returning a fresh copy from each call would
        // make this range invalid.
        known.insert(known.end(), unseen_fonts().begin(), unseen_fonts().end());
        measure_config.fonts = fonts_named(split(value_of(i, arg)), known, "the training or unseen fonts");
      } else if (arg == "--scripts") {
        build.scripts.clear();
        for (const std::string& s : split(value_of(i, arg))) build.scripts.push_back(script_from_name(s));
        // The scripts go to both settings objects, as does the fonts directory below, so that the
        // option means the same for either job.
        measure_config.scripts = build.scripts;
      } else if (arg == "--threads") {
        build.nb_threads = parse_int(arg, value_of(i, arg), 1, 1024);
      } else if (arg == "--fonts-dir") {
        build.fonts_dir = value_of(i, arg);
        measure_config.fonts_dir = build.fonts_dir;
      } else if (arg == "--seed") {
        build.seed = static_cast<uint32_t>(parse_int(arg, value_of(i, arg), 0, 1 << 30));
      } else {
        throw UsageError{"unknown option " + arg};
      }
    }
    // Tested after the loop because either option may come last. An empty value counts as not
    // given.
    if (measure_engine.empty() && build.output_dir.empty()) throw UsageError{"give --output DIR or --measure ENGINE"};
  } catch (const UsageError& e) {
    std::cerr << "dictionary_builder: " << e.message << "\n" << kUsage;
    return 2;
  } catch (const std::string& e) {
    // A plain string thrown while the options are read is printed without the usage text, but
    // still ends with status 2.
    std::cerr << "dictionary_builder: " << e << "\n";
    return 2;
  }
  try {
    // Measuring comes first: when both --measure and --output are given, the engine is measured
    // and nothing is built.
    if (!measure_engine.empty()) {
      LoadedEngine engine = load_engine_file(measure_engine);
      std::cout << format_rows(measure(engine, measure_config));
      return 0;
    }
    // std::endl flushes after each line, so progress shows during a long build even when the
    // output goes to a file or a pipe.
    build.progress = [](const std::string& line) { std::cout << "==> " << line << std::endl; };
    const BuildReport report = build_engine(build);
    std::cout << "engine: " << report.engine_file.string() << " (recognizer as in " << report.chosen << ")\n";
    for (const std::filesystem::path& f : report.language_engine_files) {
      std::cout << "engine for the pages of one script: " << f.string() << "\n";
    }
    return 0;
  } catch (const std::string& e) {
    std::cerr << "dictionary_builder: " << e << "\n";
  } catch (const char* e) {
    // A thrown string literal needs this handler of its own, since handlers do not convert a const
    // char* to std::string.
    std::cerr << "dictionary_builder: " << e << "\n";
  } catch (const std::exception& e) {
    std::cerr << "dictionary_builder: " << e.what() << "\n";
  }
  // Reached only from the handlers above, as both jobs return 0 themselves. Scripts can thus tell
  // a failed job (1) from a wrong command line (2).
  return 1;
}
