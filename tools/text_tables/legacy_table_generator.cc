// Build-time generator of the legacy Asian encoding tables.
//
// Each double-byte character set becomes a two-level table: a page index of
// 256 entries, one per lead byte (0 = no page, else the 1-based page number,
// increasing with the lead byte), and pages of 256 UTF-16 values indexed by
// the trail byte, 0 for an unmapped code. The values come from the C
// library's iconv converters: every code is converted alone and kept when it
// gives exactly one unit of the Basic Multilingual Plane. Page 0x00 holds the
// single-byte codes. The single-byte Arabic table is written the same way.
// The few places where the tables differ from the converters are applied
// here, each with its reason.
//
// Usage: legacy_table_generator <output.cc>
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Page = std::vector<uint16_t>;

struct Table {
  std::string name;          // C++ name stem
  std::string charset;       // iconv name
  std::vector<int> leads;    // lead bytes that have a page, ascending
  // Bytes of a code as fed to iconv (JIS goes through EUC-JP).
  std::function<std::string(int lead, int trail)> bytes;
  // Value of a code after the converter, given the converter's value.
  std::function<uint16_t(int lead, int trail, uint16_t converted)> adjust;
};

std::vector<int> range(int low, int high) {
  std::vector<int> out;
  for (int b = low; b <= high; ++b) out.push_back(b);
  return out;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class Converter {
 public:
  explicit Converter(const std::string& charset)
      : cd_(iconv_open("UTF-16LE", charset.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The single BMP unit that the whole of input converts to, or 0.
  uint16_t convert(const std::string& input) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
    std::string in = input;
    char out[16];
    char* in_ptr = in.data();
    size_t in_left = in.size();
    char* out_ptr = out;
    size_t out_left = sizeof out;
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
    if (iconv(cd_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1)) return 0;
    if (in_left != 0 || out_ptr - out != 2) return 0;
    return static_cast<uint16_t>(static_cast<unsigned char>(out[0]) |
                                 (static_cast<unsigned char>(out[1]) << 8));
  }

 private:
  iconv_t cd_;
};

std::string plain_bytes(int lead, int trail) {
  std::string s;
  if (lead != 0) s.push_back(static_cast<char>(lead));
  s.push_back(static_cast<char>(trail));
  return s;
}

std::string euc_jp_bytes(int row, int cell) {
  return std::string{static_cast<char>(row | 0x80), static_cast<char>(cell | 0x80)};
}

// Single bytes 0x00..0x7F are ASCII in every double-byte set; other single
// bytes are unmapped unless a table says otherwise.
uint16_t ascii_page(int lead, int trail, uint16_t converted) {
  if (lead == 0) return trail < 0x80 ? static_cast<uint16_t>(trail) : 0;
  return converted;
}

uint16_t adjust_jis(int row, int cell, uint16_t converted) {
  if (cell < 0x21 || cell > 0x7E) return 0;
  // The published JIS X 0208 mapping gives the reverse solidus here; the
  // converter gives its full-width form.
  if (row == 0x21 && cell == 0x40) return 0x005C;
  return converted;
}

uint16_t adjust_sjis(int lead, int trail, uint16_t converted) {
  if (lead == 0) {
    if (trail < 0x80) return static_cast<uint16_t>(trail);
    if (trail >= 0xA1 && trail <= 0xDF) return static_cast<uint16_t>(0xFF61 + (trail - 0xA1));
    return 0;
  }
  const int code = lead * 256 + trail;
  if (code >= 0xF040 && code <= 0xF9FC) return 0;  // user-defined area
  return converted;
}

uint16_t adjust_gb(int lead, int trail, uint16_t converted) {
  if (lead == 0 && trail == 0x80) return 0x20AC;
  return ascii_page(lead, trail, converted);
}

uint16_t adjust_big5(int lead, int trail, uint16_t converted) {
  const int code = lead * 256 + trail;
  if ((code >= 0xC6A1 && code <= 0xC6FE) || (code >= 0xC740 && code <= 0xC77E) ||
      (code >= 0xC7A1 && code <= 0xC7FC)) {
    return 0;  // the extension area that the code page leaves to private use
  }
  return ascii_page(lead, trail, converted);
}

void write_array(std::ostream& out, const std::vector<uint16_t>& values) {
  char cell[16];
  for (size_t i = 0; i < values.size(); ++i) {
    std::snprintf(cell, sizeof cell, "0x%04X,", values[i]);
    out << (i % 12 == 0 ? "\n    " : " ") << cell;
  }
}

bool write_table(std::ostream& out, const Table& table) {
  Converter converter(table.charset);
  if (!converter.ok()) {
    std::cerr << "no iconv converter for " << table.charset << "\n";
    return false;
  }
  std::vector<uint16_t> index(256, 0);
  std::vector<uint16_t> pages;
  size_t mapped = 0;
  for (size_t p = 0; p < table.leads.size(); ++p) {
    const int lead = table.leads[p];
    index[lead] = static_cast<uint16_t>(p + 1);
    for (int trail = 0; trail < 256; ++trail) {
      const uint16_t converted =
          (lead == 0 && trail == 0) ? 0 : converter.convert(table.bytes(lead, trail));
      const uint16_t value = table.adjust(lead, trail, converted);
      mapped += value != 0;
      pages.push_back(value);
    }
  }
  if (mapped < 128) {
    std::cerr << "the converter for " << table.charset << " mapped almost nothing\n";
    return false;
  }
  out << "\n// " << table.charset << ": " << table.leads.size() << " pages, " << mapped
      << " mapped codes.\nconst uint8_t k" << table.name << "Index[256] = {";
  write_array(out, index);
  out << "\n};\nconst char16_t k" << table.name << "Pages[" << table.leads.size()
      << "][256] = {";
  for (size_t p = 0; p < table.leads.size(); ++p) {
    out << "\n  {";
    write_array(out, std::vector<uint16_t>(pages.begin() + p * 256, pages.begin() + (p + 1) * 256));
    out << "\n  },";
  }
  out << "\n};\n";
  return true;
}

bool write_single_byte(std::ostream& out) {
  Converter converter("CP1256");
  if (!converter.ok()) {
    std::cerr << "no iconv converter for CP1256\n";
    return false;
  }
  std::vector<uint16_t> values(256, 0);
  for (int b = 1; b < 256; ++b) values[b] = converter.convert(std::string(1, static_cast<char>(b)));
  out << "\n// CP1256.\nconst char16_t kArabicSingleByte[256] = {";
  write_array(out, values);
  out << "\n};\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <output.cc>\n";
    return 2;
  }
  const std::vector<int> page0{0x00};
  const Table tables[] = {
      {"Jis", "EUC-JP", range(0x21, 0x28) + range(0x30, 0x74), euc_jp_bytes, adjust_jis},
      {"Sjis", "CP932", page0 + range(0x81, 0x9F) + range(0xE0, 0xFC), plain_bytes, adjust_sjis},
      {"Ksc", "CP949", page0 + range(0x81, 0xFE), plain_bytes, ascii_page},
      {"Gb", "CP936", page0 + range(0x81, 0xFE), plain_bytes, adjust_gb},
      {"Big5", "CP950", page0 + range(0x81, 0xFE), plain_bytes, adjust_big5},
  };
  const std::string temp = std::string(argv[1]) + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "// Generated at build time from the C library's iconv converters; do not edit.\n"
           "#include <cstdint>\n\n#include \"foundation/text/legacy_encodings.h\"\n\n"
           "namespace common::internal {\n";
    for (const Table& table : tables) {
      if (!write_table(out, table)) return 1;
    }
    if (!write_single_byte(out)) return 1;
    out << "\n}  // namespace common::internal\n";
    if (!out.flush()) {
      std::cerr << "cannot write " << temp << "\n";
      return 1;
    }
  }
  if (std::rename(temp.c_str(), argv[1]) != 0) {
    std::cerr << "cannot rename " << temp << " to " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
