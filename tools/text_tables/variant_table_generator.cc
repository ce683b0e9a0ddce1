// Build-time generator of the variant-character table.
//
// Reads the Unihan variants file (bzip2-compressed, as shipped by the
// unicode-data package) and writes a C++ source holding one group per
// character of the Basic Multilingual Plane that has variants: the character
// first, then its variants in file order, zero-terminated in 12 units.
// Variants outside the Basic Multilingual Plane and self references are
// dropped; groups are sorted by their first character.
//
// Usage: variant_table_generator <Unihan_Variants.txt.bz2> <output.cc>
#include <bzlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fields of variant forms of the same character; kSpoofingVariant names
// different characters that merely look alike and is left out.
const std::set<std::string> kFields = {
    "kSemanticVariant", "kSimplifiedVariant", "kSpecializedSemanticVariant",
    "kTraditionalVariant", "kZVariant",
};
constexpr size_t kGroupUnits = 12;  // at most 11 characters and the terminating zero

// Whether another stream follows: bytes already read past the last one, or
// bytes left in the file.
bool more_input(FILE* file, int unused_count) {
  if (unused_count > 0) return true;
  const int c = std::fgetc(file);
  if (c == EOF) return false;
  std::ungetc(c, file);
  return true;
}

// Reads the whole decompressed text: every stream of the file in turn (files
// written by parallel compressors hold several), each up to its end marker.
// A stream that breaks off or fails its check is an error, never a short text.
bool read_bzip2(const char* path, std::string& text, std::string& error) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    error = std::string("cannot open ") + path;
    return false;
  }
  char unused[BZ_MAX_UNUSED];
  int unused_count = 0;
  bool ok = true;
  do {
    int status = BZ_OK;
    BZFILE* bz = BZ2_bzReadOpen(&status, file, 0, 0, unused, unused_count);
    if (status != BZ_OK) {
      BZ2_bzReadClose(&status, bz);
      ok = false;
      break;
    }
    char buffer[1 << 16];
    while (status == BZ_OK) {
      const int n = BZ2_bzRead(&status, bz, buffer, sizeof buffer);
      if ((status == BZ_OK || status == BZ_STREAM_END) && n > 0) text.append(buffer, n);
    }
    ok = status == BZ_STREAM_END;
    if (ok) {
      // Bytes read past this stream's end belong to the next stream.
      void* rest = nullptr;
      BZ2_bzReadGetUnused(&status, bz, &rest, &unused_count);
      if (status == BZ_OK) {
        std::memcpy(unused, rest, static_cast<size_t>(unused_count));
      } else {
        ok = false;
      }
    }
    int close_status = BZ_OK;
    BZ2_bzReadClose(&close_status, bz);
  } while (ok && more_input(file, unused_count));
  std::fclose(file);
  if (!ok || text.empty()) {
    error = std::string("corrupt, truncated or empty bzip2 file: ") + path;
    return false;
  }
  return true;
}

// "U+4E07" or "U+842C<kLau,kMatthews" -> the code point; 0 when malformed.
unsigned long parse_code_point(const std::string& token) {
  if (token.size() < 3 || token[0] != 'U' || token[1] != '+') return 0;
  const std::string digits = token.substr(2, token.find('<') - 2);
  char* end = nullptr;
  const unsigned long value = std::strtoul(digits.c_str(), &end, 16);
  if (digits.empty() || *end != 0) return 0;
  return value;
}

using Groups = std::map<unsigned long, std::vector<unsigned long>>;

void add_line(const std::string& line, Groups& groups) {
  if (line.empty() || line[0] == '#') return;
  std::istringstream in(line);
  std::string key_token, field, value_token;
  if (!(in >> key_token >> field) || kFields.count(field) == 0) return;
  const unsigned long key = parse_code_point(key_token);
  if (key == 0 || key > 0xFFFF) return;
  while (in >> value_token) {
    const unsigned long value = parse_code_point(value_token);
    if (value == 0 || value > 0xFFFF || value == key) continue;
    std::vector<unsigned long>& variants = groups[key];
    bool known = false;
    for (unsigned long v : variants) known = known || v == value;
    if (!known && variants.size() + 2 < kGroupUnits) variants.push_back(value);
  }
}

void write_table(std::ostream& out, const Groups& groups) {
  out << "// Generated at build time from the Unihan variants file; do not edit.\n"
         "// Fields:";
  for (const std::string& field : kFields) out << ' ' << field;
  out << "\n#include <cstddef>\n\nnamespace common::internal {\n\n"
      << "extern const char16_t kVariantGroups[][" << kGroupUnits << "];\n"
      << "extern const size_t kVariantGroupCount;\n\n"
      << "const char16_t kVariantGroups[][" << kGroupUnits << "] = {\n";
  char cell[16];
  for (const auto& [key, variants] : groups) {
    std::snprintf(cell, sizeof cell, "0x%04lX", key);
    out << "    {" << cell;
    for (unsigned long v : variants) {
      std::snprintf(cell, sizeof cell, ", 0x%04lX", v);
      out << cell;
    }
    out << ", 0},\n";
  }
  out << "};\n\nconst size_t kVariantGroupCount = " << groups.size() << ";\n\n"
      << "}  // namespace common::internal\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: " << argv[0] << " <Unihan_Variants.txt.bz2> <output.cc>\n";
    return 2;
  }
  std::string text, error;
  if (!read_bzip2(argv[1], text, error)) {
    std::cerr << error << "\n";
    return 1;
  }
  Groups groups;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) add_line(line, groups);
  for (auto it = groups.begin(); it != groups.end();) {
    it = it->second.empty() ? groups.erase(it) : std::next(it);
  }
  if (groups.empty()) {
    std::cerr << "no variant groups found in " << argv[1] << "\n";
    return 1;
  }
  const std::string temp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    write_table(out, groups);
    if (!out.flush()) {
      std::cerr << "cannot write " << temp << "\n";
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[2]) != 0) {
    std::cerr << "cannot rename " << temp << " to " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
