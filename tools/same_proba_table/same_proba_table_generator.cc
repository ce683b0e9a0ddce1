// same_proba_table_generator: writes the same-probability table of the
// engine from the Unicode character database (see same_proba_table.h).
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/same_proba_table/same_proba_table.h"

namespace {

// Turns the command line into one database path and a list of outputs, passes both to
// write_same_proba_table in a single call, then prints the counts or the error. The exit status is
// 0 for success or help, 1 when the table cannot be made, and 2 for a bad command line.
constexpr const char* kUsage =
    "usage: same_proba_table_generator [--unicode-data FILE] OUTPUT...\n"
    "\n"
    "Writes the same-probability table (characters that share one glyph: full-\n"
    "and half-width forms, compatibility forms, vertical presentation forms)\n"
    "to every OUTPUT, in the form its extension names: .bin or .xml.\n"
    "\n"
    "  --unicode-data FILE  the Unicode character database\n"
    "                       (default /usr/share/unicode/UnicodeData.txt)\n"
    "  --help               this text\n";

int usage_error(const std::string& message) {
  std::cerr << "same_proba_table_generator: " << message << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path unicode_data = same_proba_table::kDefaultUnicodeData;
  std::vector<std::filesystem::path> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--unicode-data") {
      if (i + 1 >= argc) return usage_error("--unicode-data needs a file");
      // Stepping i past the value keeps the loop from taking it as an output; when the option is
      // repeated, the last file wins.
      unicode_data = argv[++i];
    } else if (arg == "--") {
      // Shares i with the outer loop and so ends it too; after "--", a name such as "-t.bin" is an
      // output.
      for (++i; i < argc; ++i) outputs.emplace_back(argv[i]);
    } else if (!arg.empty() && arg[0] == '-') {
      // A lone "-" also lands here, so it cannot stand for standard output.
      return usage_error("unknown option " + arg);
    } else {
      outputs.emplace_back(arg);
    }
  }
  if (outputs.empty()) return usage_error("no output file given");
  try {
    // With no look-alike or lent pairs passed, the groups come from the database alone. An output
    // with another extension throws here, giving status 1 rather than 2.
    const same_proba_table::TableSummary summary = same_proba_table::write_same_proba_table(unicode_data, outputs);
    std::cout << "same-probability table: " << summary.nb_groups << " groups, " << summary.nb_entries
              << " entries, " << summary.buckets << " buckets\n";
  } catch (const std::exception& e) {
    std::cerr << "same_proba_table_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
