// The command-line host: the option parser, the engine set-up, the read and
// the printing of the result tree in reading order, all through the C
// interface.
#include "tools/ocr_cli/ocr_cli.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "asian_ocr.h"

namespace ocr_cli {
namespace {

// Parses the command line, creates an engine, reads one image and prints the recognised text. run
// owns the engine and closes it on success and failure alike; read_and_print applies the settings,
// then owns the result for the length of one read. Printing walks pages, zones, lines, words and
// blobs by index, where a negative index ends a level. Text crosses the C interface as UTF-16, so
// the two converters at the end serve the --chars option and the output.
constexpr const char* kUsage =
    "usage: asian_ocr_cli [--engine FILE] [--direction horizontal|vertical|auto] [--chars TEXT] [--debug DIR] "
    "IMAGE\n";

struct Options {
  std::string engine;
  std::string image;
  std::string chars;
  std::string debug;
  int direction = 0;  // 0: the engine's own
  // Kept apart from the text so that an empty value given on the command line still reaches the
  // engine.
  bool has_chars = false;
  bool has_debug = false;
};

// The engine built beside the executable: <bin>/../engine/default_engine.xml.
std::string default_engine_path() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return "default_engine.xml";
  // Two steps up leave the executable's directory: /opt/x/bin/tool gives
  // /opt/x/engine/default_engine.xml. If the link cannot be read, the bare name above is looked
  // for in the current directory.
  return (exe.parent_path().parent_path() / "engine" / "default_engine.xml").string();
}

// Returns 0, or 2 after printing what is wrong with the command line.
int parse(int argc, char** argv, Options& options, std::FILE* err) {
  // Names are collected and counted only at the end, so images may stand before, between or after
  // options.
  std::vector<std::string> images;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument whatever it looks like, so a value may begin with a dash, and moves
    // i past it. On false the message is already printed.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) {
        std::fprintf(err, "asian_ocr_cli: %s needs a value\n%s", arg.c_str(), kUsage);
        return false;
      }
      into = argv[++i];
      return true;
    };
    if (arg == "--engine") {
      if (!value(options.engine)) return 2;
    } else if (arg == "--direction") {
      std::string direction;
      if (!value(direction)) return 2;
      if (direction == "vertical") {
        options.direction = 1;
      } else if (direction == "horizontal") {
        options.direction = 2;
      } else if (direction == "auto") {
        options.direction = 3;
      } else {
        std::fprintf(err, "asian_ocr_cli: unknown direction \"%s\" (horizontal, vertical or auto)\n%s",
                     direction.c_str(), kUsage);
        return 2;
      }
    } else if (arg == "--chars") {
      if (!value(options.chars)) return 2;
      options.has_chars = true;
    } else if (arg == "--debug") {
      if (!value(options.debug)) return 2;
      options.has_debug = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fprintf(err, "%s", kUsage);
      return 2;
    } else if (arg == "--") {
      // Everything after the marker is an image name, even with a leading dash; the inner loop
      // uses up i, which ends the outer one too.
      for (++i; i < argc; ++i) images.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // The size test lets a lone "-" through as an image name.
      std::fprintf(err, "asian_ocr_cli: unknown option \"%s\"\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      images.push_back(arg);
    }
  }
  if (images.size() != 1) {
    std::fprintf(err, "asian_ocr_cli: %s\n%s", images.empty() ? "no image given" : "more than one image given",
                 kUsage);
    return 2;
  }
  options.image = images.front();
  // An empty --engine value also ends up here and selects the default.
  if (options.engine.empty()) options.engine = default_engine_path();
  return 0;
}

int progress_on_terminal(void* handle, int, int value, int range_end) {
  // The carriage return redraws the same terminal line. A positive range_end scales the value, 50
  // of 200 showing as 25%, and the test avoids a division by zero.
  std::fprintf(static_cast<std::FILE*>(handle), "\rreading %3d%%", range_end > 0 ? value * 100 / range_end : value);
  std::fflush(static_cast<std::FILE*>(handle));
  return 0;
}

std::u16string blob_value(ResultHandle* result, int blob) {
  // The needed length is not known beforehand, so the buffer grows fourfold from 16 up to 1048576
  // units while the call reports it too small. Any other error gives an empty string.
  for (int length = 16; length <= (1 << 20); length *= 4) {
    std::vector<char16_t> buffer(static_cast<size_t>(length), u'\0');
    const int code = asian_get_blob_value(result, blob, buffer.data(), length);
    if (code == ASIAN_OK) return std::u16string(buffer.data());
    if (code != ASIAN_ERROR_BUFFER_TOO_SMALL) break;
  }
  return std::u16string();
}

// Scripts written without spaces between words: Han, kana, and the CJK and
// full-width punctuation.
bool is_close_set(char16_t c) {
  // Hangul lies outside these ranges, so Korean words keep the spaces between them.
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60);
}

std::u16string line_text(ResultHandle* result, int line) {
  std::u16string text;
  std::vector<int> seen_words;
  for (int word = asian_get_first_word(result, line); word >= 0; word = asian_get_next_word(result, word)) {
    // Meeting an index again means that the links form a loop; without this stop the walk would
    // not end. Blobs, zones and lines are guarded in the same way.
    if (std::find(seen_words.begin(), seen_words.end(), word) != seen_words.end()) break;
    seen_words.push_back(word);
    std::u16string word_text;
    std::vector<int> seen_blobs;
    for (int blob = asian_get_first_blob(result, word); blob >= 0; blob = asian_get_next_blob(result, blob)) {
      if (std::find(seen_blobs.begin(), seen_blobs.end(), blob) != seen_blobs.end()) break;
      seen_blobs.push_back(blob);
      word_text += blob_value(result, blob);
    }
    // Skipping empty words avoids doubled spaces and keeps the front() call below valid.
    if (word_text.empty()) continue;
    // The space is left out only when both neighbours are close-set: 日 and 本 join directly, while
    // 日 and OCR are separated.
    if (!text.empty() && !(is_close_set(text.back()) && is_close_set(word_text.front()))) text += u' ';
    text += word_text;
  }
  return text;
}

void print_result(ResultHandle* result, std::FILE* out) {
  // This list spans all pages, whereas the one for lines starts afresh in each zone.
  std::vector<int> seen_zones;
  for (int page = asian_get_first_page(result); page >= 0; page = asian_get_next_page(result, page)) {
    for (int zone = asian_get_first_text_zone(result, page); zone >= 0;
         zone = asian_get_next_text_zone(result, zone)) {
      if (std::find(seen_zones.begin(), seen_zones.end(), zone) != seen_zones.end()) break;
      seen_zones.push_back(zone);
      // The lines in the engine's reading order.
      std::vector<int> seen_lines;
      for (int line = asian_get_first_line(result, zone); line >= 0; line = asian_get_next_line(result, line)) {
        if (std::find(seen_lines.begin(), seen_lines.end(), line) != seen_lines.end()) break;
        seen_lines.push_back(line);
        std::fprintf(out, "%s\n", utf16_to_utf8(line_text(result, line)).c_str());
      }
    }
  }
}

// Prints the engine's error text after `what`; returns 1.
int fail(EngineHandle* engine, std::FILE* err, const char* what) {
  std::fprintf(err, "asian_ocr_cli: %s: %s\n", what, asian_get_last_error(engine));
  return 1;
}

// Returns the exit status: 2 for --chars text that is not UTF-8, 1 for a refused setting or a
// failed read, else 0. Settings come before the read, so that it runs with them.
int read_and_print(const Options& options, EngineHandle* engine, std::FILE* out, std::FILE* err) {
  if (options.has_chars) {
    std::u16string chars;
    if (!utf8_to_utf16(options.chars, chars)) {
      std::fprintf(err, "asian_ocr_cli: --chars is not UTF-8 text\n");
      return 2;
    }
    if (asian_set_character_set(engine, chars.c_str()) != ASIAN_OK) return fail(engine, err, "--chars");
  }
  // The two setters return nothing useful: a refusal shows as a new text.
  const std::string before = asian_get_last_error(engine);
  // Called only when the option was given, which leaves the engine's own setting in force
  // otherwise.
  if (options.direction != 0) asian_set_text_direction(engine, options.direction);
  if (options.has_debug) asian_set_debug_log_directory(engine, options.debug.c_str());
  if (before != asian_get_last_error(engine)) return fail(engine, err, "engine settings");

  ResultHandle* result = asian_create_ocr_result();
  if (result == nullptr) {
    std::fprintf(err, "asian_ocr_cli: out of memory\n");
    return 1;
  }
  // The error stream is tested, not the output, so progress still shows when the text is
  // redirected to a file.
  const bool show_progress = isatty(fileno(err)) == 1;
  const int code = asian_read_from_file(engine, result, options.image.c_str(),
                                        show_progress ? &progress_on_terminal : nullptr,
                                        show_progress ? static_cast<void*>(err) : nullptr, 0, 100);
  // Ends the redrawn progress line, so that an error message or the text starts on a line of its
  // own.
  if (show_progress) std::fprintf(err, "\n");
  int status = 0;
  if (code != ASIAN_OK) {
    // No early return here: both branches have to reach the deletion of the result below.
    status = fail(engine, err, options.image.c_str());
  } else {
    print_result(result, out);
    std::fflush(out);
  }
  asian_delete_ocr_result(result);
  return status;
}

}  // namespace

// On false, out may hold the characters decoded before the bad byte, so callers should use it only
// on true.
bool utf8_to_utf16(const std::string& in, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < in.size();) {
    const auto byte = static_cast<unsigned char>(in[i]);
    uint32_t code = 0;
    size_t extra = 0;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      code = byte & 0x1F;
      extra = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      code = byte & 0x0F;
      extra = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      code = byte & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte, which must exist before the loop reads
    // it.
    if (i + extra >= in.size()) return false;  // a sequence cut short
    for (size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(in[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each number of extra bytes; anything lower is an overlong form.
    // C0 80 decodes to 0, below 0x80, and is refused.
    static constexpr uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code >= 0x10000) {
      // U+1F600 becomes 0xF600, whose upper bits give D83D and whose lower ten bits give DE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += extra + 1;
  }
  return true;
}

// Never fails: a surrogate without its partner is written as U+FFFD. A proper pair is joined
// first, D83D DE00 giving U+1F600, and takes four bytes.
std::string utf16_to_utf8(const std::u16string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    uint32_t code = in[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // a lone surrogate
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // U+AC00 comes out as EA B0 80.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

int run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options options;
  if (const int status = parse(argc, argv, options, err); status != 0) return status;
  // The engine's resources lie beside it: its directory is the search
  // directory, and the file is named within it (a relative name is found
  // only below the search directories).
  const std::filesystem::path engine_path(options.engine);
  std::string directory = engine_path.parent_path().string();
  // A bare file name has no parent part, so the current directory is searched.
  if (directory.empty()) directory = ".";
  const std::string file_name = engine_path.filename().string();
  // A list of one, passed below as a begin and end pointer; it points into directory, which must
  // outlive the call.
  const char* dirs[] = {directory.c_str()};
  EngineHandle* engine = nullptr;
  // The host hands no Latin resources of its own: the engine's Latin
  // members, if any, initialise theirs (an engine without them refuses
  // being told otherwise).
  const int code = asian_create_engine(&engine, file_name.c_str(), dirs, dirs + 1, true, nullptr);
  int status = 0;
  if (code != ASIAN_OK) {
    status = fail(engine, err, options.engine.c_str());
  } else {
    status = read_and_print(options, engine, out, err);
  }
  // Reached after a failed creation too, once fail has fetched the error text through the handle.
  asian_close(engine);
  return status;
}

}  // namespace ocr_cli
