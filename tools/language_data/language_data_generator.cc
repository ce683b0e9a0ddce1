// Builds the bigram tables and the Korean word list from text that the
// system's packages ship in Chinese, Japanese and Korean (translated manual
// pages and documentation), and writes each in both resource forms:
//   language_data_generator OUT_DIR SOURCE...
// A source is a file or a folder (read recursively, in sorted order so that
// the output does not depend on the folder listing). Files ending in ".gz"
// are decompressed; manual pages (under a "man" folder) lose their roff
// markup, ".html" pages their tags, message catalogues (".mo") give their
// translations; other files are read as plain UTF-8.
// Writes OUT_DIR/cjk_bigrams.{bin,xml} and OUT_DIR/korean_words.{bin,xml}.
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/language_data/language_data_writers.h"
#include "tools/language_data/text_statistics.h"

namespace fs = std::filesystem;

namespace {

// Pairs and words seen fewer times are noise of the sources (markup left
// over, words cut at a line end).
constexpr int64_t kMinPairCount = 2;
constexpr int64_t kMinWordCount = 2;
// A conditional value from fewer starts is no estimate: it steps by a tenth
// or more, where the bigram model already gives its highest weight.
constexpr int64_t kMinPairStartCount = 10;

std::string read_file(const fs::path& path) {
  std::string bytes;
  gzFile in = gzopen(path.c_str(), "rb");  // reads plain files unchanged too
  if (in == nullptr) throw "cannot open " + path.string();
  char block[1 << 16];
  int n = 0;
  while ((n = gzread(in, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
  const bool failed = n < 0;
  gzclose(in);
  if (failed) throw "cannot read " + path.string();
  return bytes;
}

bool has_part(const fs::path& path, const std::string& part) {
  return std::any_of(path.begin(), path.end(), [&part](const fs::path& p) { return p == part; });
}

std::string plain_text(const fs::path& path, const std::string& bytes) {
  std::string name = path.filename().string();
  if (name.size() > 3 && name.ends_with(".gz")) name.resize(name.size() - 3);
  if (name.ends_with(".html") || name.ends_with(".htm")) return language_data::strip_html(bytes);
  if (name.ends_with(".mo")) return language_data::mo_translations(bytes);
  if (has_part(path, "man")) return language_data::strip_roff(bytes);
  return bytes;
}

std::vector<fs::path> files_of(const fs::path& source) {
  std::vector<fs::path> files;
  if (fs::is_directory(source)) {
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  } else if (fs::is_regular_file(source)) {
    files.push_back(source);
  } else {
    throw "no such source: " + source.string() + " (is its package installed?)";
  }
  std::sort(files.begin(), files.end());
  return files;
}

template <class Writer, class Object, class Write>
void save(const fs::path& path, const Object& object, Write write) {
  Writer writer;
  write(writer, object);
  writer.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: language_data_generator OUT_DIR SOURCE...\n";
    return 2;
  }
  try {
    const fs::path out_dir = argv[1];
    fs::create_directories(out_dir);
    language_data::TextStatistics statistics;
    size_t files = 0;
    for (int i = 2; i < argc; ++i) {
      for (const fs::path& file : files_of(argv[i])) {
        const std::string extension = file.extension().string();
        if (extension == ".png" || extension == ".gif" || extension == ".css" || extension == ".pdf") continue;
        statistics.add_text(language_data::decode_lenient(plain_text(file, read_file(file))));
        ++files;
      }
    }
    const ocr::Bigrams bigrams = statistics.build_bigrams(kMinPairCount, kMinPairStartCount);
    const ocr::Lexicon lexicon = statistics.build_lexicon(kMinWordCount);
    const auto write_bigrams = [](auto& w, const ocr::Bigrams& b) { language_data::write_bigrams(w, b, 2); };
    const auto write_lexicon = [](auto& w, const ocr::Lexicon& l) { language_data::write_lexicon(w, l); };
    save<language_data::BinaryWriter>(out_dir / "cjk_bigrams.bin", bigrams, write_bigrams);
    save<language_data::XmlWriter>(out_dir / "cjk_bigrams.xml", bigrams, write_bigrams);
    save<language_data::BinaryWriter>(out_dir / "korean_words.bin", lexicon, write_lexicon);
    save<language_data::XmlWriter>(out_dir / "korean_words.xml", lexicon, write_lexicon);
    std::cout << files << " files, " << statistics.character_count() << " characters, "
              << bigrams.monogramsMap_.size() << " monograms, " << bigrams.bigramsMap_.size() << " of "
              << statistics.pair_count() << " pairs kept, " << lexicon.wordsMap_.size() << " of "
              << statistics.distinct_words() << " Korean words kept\n";
  } catch (const std::string& message) {
    std::cerr << "language_data_generator: " << message << "\n";
    return 1;
  } catch (const std::exception& e) {
    std::cerr << "language_data_generator: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
