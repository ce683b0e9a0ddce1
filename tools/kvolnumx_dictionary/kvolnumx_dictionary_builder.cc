// kvolnumx_dictionary_builder: writes the dictionary of the outside
// single-character engine library for one script from the training fonts.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/kvolnumx_dictionary/kvolnumx_dictionary.h"

namespace {

constexpr const char* kUsage =
    "usage: kvolnumx_dictionary_builder --script ja|ko|zh-hans|zh-hant --output FILE [options]\n"
    "  --small N        about N characters of the script, spread over its pages (default: all)\n"
    "  --core-fonts     only the fonts of the core font packages (the tests' build)\n"
    "  --sizes LIST     em sizes in pixels, comma-separated (default 32,48)\n"
    "  --fonts-dir DIR  where the Debian font packages install (default /usr/share/fonts)\n"
    "  --help           this text\n";

// A type of its own, so that main prints the usage text for command line mistakes but not for
// failures while building.
struct UsageError {
  std::string message;
};

// The end pointer must reach the terminator, so "12x" is refused. A number too large for long is
// clamped by strtol and then fails the range test, which is done before narrowing to int.
int parse_int(const std::string& option, const std::string& text, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < low || value > high) {
    throw UsageError{option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string script_name, output, fonts_dir = "/usr/share/fonts";
    size_t small = 0;
    bool core = false;
    std::vector<int32_t> sizes{32, 48};
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      // Moves the loop's own index on, so the value is not read again as an option.
      const auto value = [&]() -> std::string {
        if (i + 1 >= argc) throw UsageError{arg + " needs a value"};
        return argv[++i];
      };
      // Returns at once, so --script and --output are not required with it; a bad option standing
      // earlier has already thrown.
      if (arg == "--help") {
        std::cout << kUsage;
        return 0;
      } else if (arg == "--script") {
        script_name = value();
      } else if (arg == "--output") {
        output = value();
      } else if (arg == "--small") {
        small = static_cast<size_t>(parse_int(arg, value(), 1, 100000));
      } else if (arg == "--core-fonts") {
        core = true;
      } else if (arg == "--fonts-dir") {
        fonts_dir = value();
      } else if (arg == "--sizes") {
        // A given list replaces the default sizes instead of adding to them.
        sizes.clear();
        std::string list = value();
        // For "32,48" start goes 0, 3, 6 and the loop ends, as 6 is past the length 5. The test
        // includes equality so that an empty list or a trailing comma yields an empty piece, which
        // parse_int refuses.
        for (size_t start = 0; start <= list.size();) {
          const size_t comma = std::min(list.find(',', start), list.size());
          sizes.push_back(parse_int(arg, list.substr(start, comma - start), 8, 256));
          start = comma + 1;
        }
      } else {
        throw UsageError{"unknown option " + arg};
      }
    }
    if (script_name.empty() || output.empty()) throw UsageError{"--script and --output are needed"};
    const dictionary_builder::Script script = dictionary_builder::script_from_name(script_name);
    // Throws for Latin, before any font is looked up.
    const uint16_t code_page = kvolnumx_dictionary::code_page_of(script);
    std::vector<char16_t> characters = dictionary_builder::script_characters(script);
    // Zero means that --small was not given, since parse_int accepts nothing below 1 for it.
    if (small > 0) characters = dictionary_builder::spread_subset(characters, small);
    const auto fonts = dictionary_builder::resolve_fonts(
        core ? dictionary_builder::core_training_fonts() : dictionary_builder::training_fonts(), fonts_dir);
    kvolnumx_dictionary::BuildReport report;
    const kvolnumx::Dictionary dictionary =
        kvolnumx_dictionary::build_dictionary(code_page, characters, fonts, sizes, &report);
    // The file is opened only after the whole dictionary has been built, so a failure before this
    // leaves an earlier file alone.
    kvolnumx_dictionary::save_dictionary(dictionary, output);
    std::cout << "characters " << report.characters << ", without a code " << report.skipped << ", templates "
              << report.templates << " -> " << output << "\n";
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "kvolnumx_dictionary_builder: " << e.message << "\n" << kUsage;
  } catch (const std::string& e) {
    // The functions of kvolnumx_dictionary throw plain strings, which the std::exception handler
    // would not catch.
    std::cerr << "kvolnumx_dictionary_builder: " << e << "\n";
  } catch (const char* e) {
    std::cerr << "kvolnumx_dictionary_builder: " << e << "\n";
  } catch (const std::exception& e) {
    std::cerr << "kvolnumx_dictionary_builder: " << e.what() << "\n";
  }
  // Reached only through a handler, so every reported error ends with status 1.
  return 1;
}
