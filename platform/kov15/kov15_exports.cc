// The exported entries of libkov15.so over the page model and the Tesseract
// reader.
//
// An engine instance (the kov handle) holds its recognition data, lexicon,
// character limit, the page image it was given and the page state of its
// last recognition; the navigation entries answer from that state until the
// output is freed. The lexicon library ("vesklex") is one reference-counted
// object of this library. The optional Asian and second-pass modules are not
// provided: their loaders answer 0 and their setters fail.
//
// Built a second time with KOV15_WITHOUT_ENTRY set to 53 or 54, the library
// lacks that entry (the loader's tests use those builds).
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/kov15/kov15_api.h"
#include "platform/kov15/kov15_page.h"
#include "platform/kov15/kov15_tesseract.h"

#ifndef KOV15_WITHOUT_ENTRY
// The default 0 leaves nothing out: the value is compared only with 53 and 54, so it does not
// stand for table entry 0.
#define KOV15_WITHOUT_ENTRY 0
#endif

// C linkage keeps the names unmangled so they can be looked up at run time, and default visibility
// exports them even when the build hides symbols by default.
#define KOV15_EXPORT extern "C" __attribute__((visibility("default")))
// The table index k is dropped; parameters arrives with its own parentheses, so name and
// parameters together form the declarator.
#define KOV15_DECLARE(k, name, result, parameters) KOV15_EXPORT result name parameters;
// Declaring the whole list ahead of the definitions makes the compiler reject a definition whose
// types differ from the table. It also lets kovFreeOutput call kovFreeOnlyOutput, which is defined
// after it.
KOV15_FUNCTIONS(KOV15_DECLARE)
#undef KOV15_DECLARE
KOV15_EXPORT int32_t kov_test_set_scripted_page(KovHandle kov, const char* description);

namespace kov15 {
namespace {

// Owner value reported when recognition data cannot be loaded, and also when the reader fails
// inside kovOcr.
constexpr int32_t kFileOwner = 6144;
// Reported for a missing path or file callback, for an open that answers null, and for a failed
// read of the page by kovOcr.
constexpr int32_t kFileOpening = 288;
// Reported when the data file was opened but gave no usable language name.
constexpr int32_t kFileReading = 290;
// Owner value for a kovOcr call made before both recognition data and an image were set.
constexpr int32_t kEngineOwner = 4096;

// Recognition data behind the ocr handle. The caller owns it from kovD_load_ocr to
// kovD_destroy_ocr; instances only borrow it, and several may share one.
struct OcrData {
  std::string language;
};

// Word list setting behind the lexicon handle, owned by the caller and borrowed by instances in
// the same way as OcrData. Without a "dictionary yes" pair the dictionary stays off.
struct Lexicon {
  bool dictionary = false;
};

// The mutex guards references, which counts loads not yet matched by a free. The count only
// decides whether kovD_load_lex accepts the handle; the object itself is not destroyed when it
// reaches 0.
struct Vesklex {
  std::mutex mutex;
  int references = 0;
};

// A function-local static is built once, on first use, even with several threads calling. Its
// fixed address is the library handle, so handles are checked by comparing them with it.
Vesklex& vesklex() {
  static Vesklex instance;
  return instance;
}

// Everything behind one kov handle. It has no lock of its own, so calls on the same instance must
// not overlap. Settings and image are gathered first, kovOcr turns them into page, and the query
// entries then read page.
struct Instance {
  KovErrorCallback error = nullptr;
  void* error_context = nullptr;
  // Borrowed, like lexicon below: destroying the data does not clear this pointer, so the data has
  // to outlive its use by the instance and its clones.
  const OcrData* ocr = nullptr;
  const Lexicon* lexicon = nullptr;
  std::string whitelist;
  int32_t dpi = 300;
  bool best_accuracy = false;
  std::string debug_directory;
  PageImage image;
  // Kept apart from the image's size because an image of zero width or height is accepted and
  // still counts as given.
  bool has_image = false;
  // Used up by the next kovOcr; null means that the image is read.
  std::unique_ptr<Page> scripted;
  // To be read only while has_output is set, which page_of checks for the query entries.
  Page page;
  bool has_output = false;
  // Only the address matters: it is the output handle kovOcr gives out. Each instance has its own,
  // so a free call can tell whether an output belongs to it.
  int output_token = 0;
  TesseractReader reader;

  // The callback is optional; without one the caller learns of a failure only from the return
  // value.
  void report(int32_t owner, int32_t severity, int32_t code) const {
    if (error != nullptr) error(error_context, owner, severity, code);
  }
};

Instance* instance_of(KovHandle kov) { return static_cast<Instance*>(kov); }

// The page of the instance's last recognition, null when there is none.
const Page* page_of(KovHandle kov) {
  // A null handle and an instance without output give the same null, so the query entries need a
  // single test for both.
  const Instance* instance = instance_of(kov);
  return instance != nullptr && instance->has_output ? &instance->page : nullptr;
}

// Turns an identifier from the caller into a record, or null when it is out of range. Identifiers
// are plain indexes: with 3 records, 0 to 2 are found while -1 and 3 give null. The negative test
// comes before the cast to an unsigned type. The pointer goes into the page's vector, so it must
// not be kept past the entry that asked for it.
template <typename T>
const T* record(const std::vector<T>& records, int32_t id) {
  return id >= 0 && static_cast<std::size_t>(id) < records.size() ? &records[id] : nullptr;
}

void write_text(const std::u16string& text, char16_t* out) {
  // One unit is held back for the terminator: a text of 300 units is cut to 255 and out[255]
  // becomes 0. A shorter text writes only its own length plus one, so the rest of the buffer keeps
  // its old content.
  const std::size_t n = std::min<std::size_t>(text.size(), kKovTextUnits - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

// A null box stands for an identifier that was not found. In that case out is left as it was.
int32_t write_box(const Rect* box, int32_t* out) {
  if (box == nullptr || out == nullptr) return -1;
  // Both x values come before both y values, so this is not the order of two corner points.
  out[0] = box->x_min;
  out[1] = box->x_max;
  out[2] = box->y_min;
  out[3] = box->y_max;
  return 0;
}

// Tests one bit of the blob's style set. An unknown blob or a missing page also answers 0, not -1,
// so the caller cannot tell those from a plain blob.
int32_t blob_style(KovHandle kov, int32_t blob, unsigned style) {
  const Page* page = page_of(kov);
  const Blob* b = page != nullptr ? record(page->blobs, blob) : nullptr;
  return b != nullptr && (b->styles & style) != 0 ? 1 : 0;
}

// Reads the rows the caller's callback gives into a packed image.
int32_t pull_rows(KovHandle kov, KovRowCallback rows, void* context, int32_t width, int32_t height,
                  int bytes_per_pixel) {
  // The image is built in a local and moved into the instance at the end, so refused arguments
  // leave the previous image in place.
  Instance* instance = instance_of(kov);
  if (instance == nullptr || rows == nullptr || width < 0 || height < 0) return -1;
  PageImage image;
  image.width = width;
  image.height = height;
  image.bytes_per_pixel = bytes_per_pixel;
  // The cast makes the product use the width of size_t: 800,000,000 pixels of 3 bytes are
  // 2,400,000,000, more than an int32_t holds.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * bytes_per_pixel;
  // Filling with 255 first leaves rows the callback does not deliver white. If it stops after 10
  // of 12 rows, the last two stay blank.
  image.pixels.assign(row_bytes * static_cast<std::size_t>(height), 255);
  for (int32_t y = 0; y < height; ++y) {
    // Only the first call passes 0, which restarts the source at its first row; later calls
    // continue from there. Each call must fill one row of row_bytes without padding. Stopping
    // early is not an error: the image keeps its declared height.
    if (rows(context, y == 0 ? 0 : 1, image.pixels.data() + row_bytes * y) != 0) break;
  }
  instance->image = std::move(image);
  instance->has_image = true;
  return 0;
}

// Printable ASCII, 94 units, followed by 95 from the Latin-1 upper half, 189 in all. The space
// (0x20) and the no-break space (0xA0) fall outside both ranges.
std::u16string latin_charset() {
  std::u16string text;
  for (char16_t c = 0x21; c <= 0x7E; ++c) text.push_back(c);
  for (char16_t c = 0xA1; c <= 0xFF; ++c) text.push_back(c);
  return text;
}

// Builds the new instance field by field. The error callback is the new caller's, not the
// source's, while ocr and lexicon are the same borrowed pointers. The last page, a waiting
// scripted page and the reader are not carried over, so the clone needs its own kovOcr before it
// can be queried. The caller frees the result with kovD_destroy_kov.
Instance* copy_instance(KovHandle kov, KovErrorCallback error, void* context, bool with_image) {
  const Instance* source = instance_of(kov);
  if (source == nullptr) return nullptr;
  auto* copy = new Instance;
  copy->error = error;
  copy->error_context = context;
  copy->ocr = source->ocr;
  copy->lexicon = source->lexicon;
  copy->whitelist = source->whitelist;
  copy->dpi = source->dpi;
  copy->best_accuracy = source->best_accuracy;
  copy->debug_directory = source->debug_directory;
  if (with_image) {
    copy->image = source->image;
    copy->has_image = source->has_image;
  }
  return copy;
}

}  // namespace
}  // namespace kov15

using namespace kov15;  // NOLINT: the entries below are the library's own

// The library handle is not needed to delete a lexicon, and null is harmless. An instance still
// set to this lexicon keeps the pointer, so set another or null there before its next recognition.
KOV15_EXPORT void kovD_destroy_lex(KovHandle, KovHandle lexicon) { delete static_cast<Lexicon*>(lexicon); }

KOV15_EXPORT void kovD_free_vesklex(KovHandle handle) {
  Vesklex& lib = vesklex();
  // Null or a foreign handle is ignored and does not touch the count.
  if (handle != &lib) return;
  std::lock_guard<std::mutex> lock(lib.mutex);
  // Stopping at 0 means a surplus free cannot cancel a later load. Lexicons already loaded live on
  // their own and stay usable after the count reaches 0.
  if (lib.references > 0) --lib.references;
}

// Deletes only the data; instances that point at it must be given other data or destroyed before
// they recognize again.
KOV15_EXPORT void kovD_destroy_ocr(KovHandle ocr) { delete static_cast<OcrData*>(ocr); }

// "latin.ocr": lines "key value"; "language" names the Tesseract language.
KOV15_EXPORT KovHandle kovD_load_ocr(const char* utf8_path, KovOpenCallback open, KovCloseCallback close,
                                     KovReadCallback read, KovErrorCallback error, void* error_context) {
  // Reports the code and yields the null handle, so each failure path below is a single return.
  const auto fail = [&](int32_t code) -> KovHandle {
    if (error != nullptr) error(error_context, kFileOwner, 2, code);
    return nullptr;
  };
  // All three file callbacks are required, as is the path; only the error callback may be left
  // out.
  if (utf8_path == nullptr || open == nullptr || close == nullptr || read == nullptr) return fail(kFileOpening);
  void* file = open(utf8_path);
  if (file == nullptr) return fail(kFileOpening);
  std::string content;
  char buffer[4096];
  for (;;) {
    const int32_t n = read(file, buffer, static_cast<int32_t>(sizeof buffer));
    // Both the end of the file and a read error end the loop, so whatever arrived before an error
    // is still parsed.
    if (n <= 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
    // Bounds the memory a wrong file can take. The test follows the append, so content can pass
    // 1,048,576 bytes by at most one buffer of 4096.
    if (content.size() > (1u << 20)) break;
  }
  // Closed before parsing, so the failure return below leaves no file open.
  close(file);
  std::istringstream lines(content);
  std::string key, value, language;
  // Extraction splits on any white space, so pairs are formed by word count, not by line: a value
  // with a space in it would shift all later pairs. Unknown keys are skipped, a last word without
  // a partner is dropped, and a repeated "language" overrides the earlier one.
  while (lines >> key >> value) {
    if (key == "language") language = value;
  }
  // The name must be a bare one, without directory or extension: "eng" passes, "../eng" and
  // "eng.x" are refused.
  if (language.empty() || language.find_first_of("/\\.") != std::string::npos) return fail(kFileReading);
  return new OcrData{language};
}

// Both arguments are ignored and each call answers the same handle. Every load adds one reference
// and needs its own kovD_free_vesklex.
KOV15_EXPORT KovHandle kovD_load_vesklex(const char*, int32_t) {
  Vesklex& lib = vesklex();
  std::lock_guard<std::mutex> lock(lib.mutex);
  ++lib.references;
  return &lib;
}

// A ".vlex" file: lines "key value"; "dictionary yes" turns the language's
// own word lists on.
KOV15_EXPORT KovHandle kovD_load_lex(KovHandle vesklex_handle, const char* utf8_path) {
  Vesklex& lib = vesklex();
  {
    // The lock covers only the check of the count; it is released before the file is read, so a
    // slow file does not hold up other callers.
    std::lock_guard<std::mutex> lock(lib.mutex);
    // The handle alone is not enough: after the last free it still has the right address, but the
    // count of 0 refuses it.
    if (vesklex_handle != &lib || lib.references == 0) return nullptr;
  }
  if (utf8_path == nullptr) return nullptr;
  // Opened directly by path, unlike the recognition data, which comes through the caller's
  // callbacks. No failure here reaches an error callback; the caller sees only null.
  std::ifstream in(utf8_path, std::ios::binary);
  if (!in) return nullptr;
  std::string key, value, header;
  // The first word marks the file type and must be exactly "vlex"; it stands alone, ahead of the
  // key and value pairs.
  if (!(in >> header) || header != "vlex") return nullptr;
  auto* lexicon = new Lexicon;
  while (in >> key >> value) {
    // Any value other than the exact word "yes" turns the dictionary off, "Yes" included, and the
    // last such pair decides.
    if (key == "dictionary") lexicon->dictionary = value == "yes";
  }
  return lexicon;
}

// The new instance starts at 300 dpi with no data, lexicon or image. It needs kovD_set_env_ocr and
// one of the image entries before kovOcr can read a page.
KOV15_EXPORT KovHandle kovD_create_kov(KovErrorCallback error, void* error_context) {
  auto* instance = new Instance;
  instance->error = error;
  instance->error_context = error_context;
  return instance;
}

// Frees the image, page and reader with the instance, which also ends its output handle.
// Recognition data and lexicon are borrowed and remain for the caller to destroy.
KOV15_EXPORT void kovD_destroy_kov(KovHandle kov) { delete instance_of(kov); }

// A null ocr is accepted and detaches the data; kovOcr then answers -1 unless a scripted page is
// waiting.
KOV15_EXPORT int32_t kovD_set_env_ocr(KovHandle kov, KovHandle ocr) {
  if (kov == nullptr) return -1;
  instance_of(kov)->ocr = static_cast<const OcrData*>(ocr);
  return 0;
}

// The library handle is not examined. A null lexicon is accepted and means recognition without the
// dictionary.
KOV15_EXPORT int32_t kovD_set_env_lex(KovHandle kov, KovHandle, KovHandle lexicon) {
  if (kov == nullptr) return -1;
  instance_of(kov)->lexicon = static_cast<const Lexicon*>(lexicon);
  return 0;
}

KOV15_EXPORT int32_t kov_set_image(KovHandle kov, const unsigned char* first_row, int32_t width_bits,
                                   int32_t height, int32_t bytes_per_row) {
  Instance* instance = instance_of(kov);
  // A row must hold at least width_bits bits: a width of 20 needs 3 bytes. This also refuses a
  // negative row step, so rows have to run forward in memory from first_row.
  if (instance == nullptr || first_row == nullptr || width_bits < 0 || height < 0 ||
      bytes_per_row * 8 < width_bits) {
    return -1;
  }
  PageImage image;
  image.width = width_bits;
  image.height = height;
  // The packed form is opened up to one byte per pixel, without row padding.
  image.pixels.resize(static_cast<std::size_t>(width_bits) * static_cast<std::size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    // The source advances by bytes_per_row, which may include padding, while the destination
    // advances by the width alone.
    const unsigned char* row = first_row + static_cast<std::ptrdiff_t>(y) * bytes_per_row;
    unsigned char* out = image.pixels.data() + static_cast<std::size_t>(y) * width_bits;
    // The highest bit of a byte is its leftmost pixel, and a set bit is black (0), a clear one
    // white (255). For x = 10 the byte is row[1] and the shift is 7 - 2 = 5.
    for (int32_t x = 0; x < width_bits; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
  }
  instance->image = std::move(image);
  instance->has_image = true;
  return 0;
}

// One byte per pixel; the callback's rows are width bytes long.
KOV15_EXPORT int32_t kov_set_image_grey(KovHandle kov, KovRowCallback rows, void* context, int32_t width,
                                        int32_t height) {
  return pull_rows(kov, rows, context, width, height, 1);
}

// Three bytes per pixel, so a row of 100 pixels takes 300 bytes. The bytes are stored in the order
// the callback writes them.
KOV15_EXPORT int32_t kov_set_image_color(KovHandle kov, KovRowCallback rows, void* context, int32_t width,
                                         int32_t height) {
  return pull_rows(kov, rows, context, width, height, 3);
}

// The zone description: the library reads the whole page, whatever is declared.
KOV15_EXPORT int32_t kov_set_clear_all_zones(KovHandle kov) { return kov != nullptr ? 0 : -1; }
// Every zone is given the identifier 0, which the other zone entries accept without looking at it.
// It has no relation to the zones found by recognition, whose identifiers start from
// kov_get_zone_first.
KOV15_EXPORT int32_t kov_set_add_zone(KovHandle kov, int32_t, int32_t, uint16_t* zone) {
  if (kov == nullptr || zone == nullptr) return -1;
  *zone = 0;
  return 0;
}
KOV15_EXPORT int32_t kov_set_add_side(KovHandle kov, uint16_t, int32_t, uint16_t, uint16_t) {
  return kov != nullptr ? 0 : -1;
}
// As with zones, the line identifier is a constant 0 that kov_set_add_box_in_line takes and
// ignores.
KOV15_EXPORT int32_t kov_set_add_line_in_zone(KovHandle kov, uint16_t, uint16_t* line) {
  if (kov == nullptr || line == nullptr) return -1;
  *line = 0;
  return 0;
}
KOV15_EXPORT int32_t kov_set_add_box_in_line(KovHandle kov, uint16_t, uint16_t, uint16_t, int32_t, int32_t,
                                             int32_t) {
  return kov != nullptr ? 0 : -1;
}

// Zero and negative values are refused and the earlier resolution stays. It takes effect at the
// next kovOcr that reads an image.
KOV15_EXPORT int32_t kov_set_resolution(KovHandle kov, int32_t dpi) {
  if (kov == nullptr || dpi <= 0) return -1;
  instance_of(kov)->dpi = dpi;
  return 0;
}

// Runs one recognition and opens its page to the query entries. It answers 0, -1 when an argument,
// the data or the image is missing, and -2 when the reader fails. On any failure after the
// argument check, output is null.
KOV15_EXPORT int32_t kovOcr(KovHandle kov, KovHandle* output) {
  Instance* instance = instance_of(kov);
  if (instance == nullptr || output == nullptr) return -1;
  *output = nullptr;
  // A scripted page comes before the check for data and image, so it works on an instance that has
  // neither.
  if (instance->scripted != nullptr) {
    instance->page = std::move(*instance->scripted);
    // A moved-from page would still leave the pointer set; the reset makes the script serve one
    // call only.
    instance->scripted.reset();
  } else {
    if (instance->ocr == nullptr || !instance->has_image) {
      instance->report(kEngineOwner, 3, 1);
      return -1;
    }
    ReaderConfig config;
    config.language = instance->ocr->language;
    // The dictionary needs both a lexicon on the instance and "yes" in its file.
    config.dictionary = instance->lexicon != nullptr && instance->lexicon->dictionary;
    config.whitelist = instance->whitelist;
    std::string why;
    // The text in why stays here; the caller receives only the fixed code and the result -2.
    if (!instance->reader.read(config, instance->image, instance->dpi, instance->page, why)) {
      instance->report(kFileOwner, 3, kFileOpening);
      return -2;
    }
  }
  // Set only after the page is filled, since from this point the query entries answer from it.
  instance->has_output = true;
  *output = &instance->output_token;
  return 0;
}

// Does exactly what kovFreeOnlyOutput does, so either entry may end an output.
KOV15_EXPORT void kovFreeOutput(KovHandle kov, KovHandle output) { kovFreeOnlyOutput(kov, output); }

KOV15_EXPORT void kovFreeOnlyOutput(KovHandle kov, KovHandle output) {
  Instance* instance = instance_of(kov);
  // Null or another instance's output is ignored, so only the instance that produced the page can
  // drop it.
  if (instance == nullptr || output != &instance->output_token) return;
  instance->has_output = false;
  // Assigning an empty page lets go of the old records at once instead of holding them until the
  // next recognition.
  instance->page = Page{};
}

// Start of a walk over the page: from here go across with the next entries and down with the first
// entries until one answers a negative identifier.
KOV15_EXPORT int32_t kov_get_zone_first(KovHandle kov) {
  const Page* page = page_of(kov);
  return page != nullptr ? page->first_zone : -1;
}

// An unknown zone answers -1 and leaves type unwritten.
KOV15_EXPORT int32_t kov_get_zone_type(KovHandle kov, int32_t zone, int32_t* type) {
  const Page* page = page_of(kov);
  const Zone* z = page != nullptr ? record(page->zones, zone) : nullptr;
  if (z == nullptr || type == nullptr) return -1;
  *type = z->type;
  return 0;
}

// Defines one navigation entry that looks up id in a record list of the page and answers a link
// field. A missing page, an unknown id and an end of list stored as a negative link all come back
// negative, so a walking loop needs only that one test.
#define KOV15_LINK(name, records, field)                          \
  KOV15_EXPORT int32_t name(KovHandle kov, int32_t id) {          \
    const Page* page = page_of(kov);                              \
    const auto* r = page != nullptr ? record(page->records, id) : nullptr; \
    return r != nullptr ? r->field : -1;                          \
  }
// The second argument picks the list the id belongs to. Identifiers are indexes per list, so a
// line id passed to a word entry is not noticed if it is in range.
KOV15_LINK(kov_get_zone_next, zones, next)
KOV15_LINK(kov_get_zone_first_child, zones, first_child)
KOV15_LINK(kov_get_line_next, lines, next)
KOV15_LINK(kov_get_line_next_in_parent, lines, next_in_parent)
KOV15_LINK(kov_get_line_first_word, lines, first_word)
KOV15_LINK(kov_get_word_next_in_line, words, next)
KOV15_LINK(kov_get_word_first_blob, words, first_blob)
KOV15_LINK(kov_get_cell_first_line, cells, first_line)
KOV15_LINK(kov_get_cell_next_in_zone, cells, next)
KOV15_LINK(kov_get_blob_next_in_word, blobs, next)
#undef KOV15_LINK

KOV15_EXPORT int32_t kov_get_cell_rows(KovHandle kov, int32_t cell, int32_t* first, int32_t* span) {
  const Page* page = page_of(kov);
  const Cell* c = page != nullptr ? record(page->cells, cell) : nullptr;
  // Both destinations are required; nothing is written unless the cell and both pointers are
  // valid.
  if (c == nullptr || first == nullptr || span == nullptr) return -1;
  *first = c->row;
  *span = c->row_span;
  return 0;
}

KOV15_EXPORT int32_t kov_get_cell_cols(KovHandle kov, int32_t cell, int32_t* first, int32_t* span) {
  const Page* page = page_of(kov);
  const Cell* c = page != nullptr ? record(page->cells, cell) : nullptr;
  if (c == nullptr || first == nullptr || span == nullptr) return -1;
  *first = c->col;
  *span = c->col_span;
  return 0;
}

KOV15_EXPORT int32_t kov_get_table_nrows(KovHandle kov, int32_t zone, int32_t* rows) {
  const Page* page = page_of(kov);
  const Zone* z = page != nullptr ? record(page->zones, zone) : nullptr;
  if (z == nullptr || rows == nullptr) return -1;
  *rows = z->type == 2 ? z->rows : 0;
  return 0;
}

KOV15_EXPORT int32_t kov_get_blob_nbr_alternatives(KovHandle kov, int32_t blob) {
  const Page* page = page_of(kov);
  const Blob* b = page != nullptr ? record(page->blobs, blob) : nullptr;
  // A missing page or unknown blob gives 0, not -1, so a loop over the alternatives simply does
  // not run.
  return b != nullptr ? static_cast<int32_t>(b->alternatives.size()) : 0;
}

// The 16-bit identifier reaches blobs up to 65535 only; the 32-bit entry above covers the whole
// range.
KOV15_EXPORT int32_t kov_read_nbr_alternatives(KovHandle kov, uint16_t blob) {
  return kov_get_blob_nbr_alternatives(kov, blob);
}

// The buffer must have room for kKovTextUnits units, because write_text is not told its size.
KOV15_EXPORT int32_t kov_get_blob_solution(KovHandle kov, int32_t blob, char16_t* text) {
  const Page* page = page_of(kov);
  const Blob* b = page != nullptr ? record(page->blobs, blob) : nullptr;
  if (b == nullptr || text == nullptr) return -1;
  write_text(b->solution, text);
  return 0;
}

KOV15_EXPORT int32_t kov_read_alternative(KovHandle kov, uint16_t blob, uint16_t index, char16_t* text,
                                          uint8_t* confidence) {
  const Page* page = page_of(kov);
  const Blob* b = page != nullptr ? record(page->blobs, blob) : nullptr;
  // index counts from 0 and is checked before the alternative is touched: with 3 alternatives, 2
  // is the last accepted. On refusal neither text nor confidence is written.
  if (b == nullptr || text == nullptr || confidence == nullptr || index >= b->alternatives.size()) return -1;
  write_text(b->alternatives[index].text, text);
  *confidence = b->alternatives[index].distance;
  return 0;
}

// Height comes before width in the parameters; swapped pointers would compile without a warning
// since both have the same type.
KOV15_EXPORT int32_t kov_get_page_size(KovHandle kov, int32_t* height, int32_t* width) {
  const Page* page = page_of(kov);
  if (page == nullptr || height == nullptr || width == nullptr) return -1;
  *height = page->height;
  *width = page->width;
  return 0;
}

// Defines one box entry for a record list. An id that is not found is passed on as a null box,
// which write_box turns into -1.
#define KOV15_BOX(name, records)                                                        \
  KOV15_EXPORT int32_t name(KovHandle kov, int32_t id, int32_t* box) {                  \
    const Page* page = page_of(kov);                                                    \
    const auto* r = page != nullptr ? record(page->records, id) : nullptr;              \
    return write_box(r != nullptr ? &r->box : nullptr, box);                            \
  }
KOV15_BOX(kov_get_zone_coordinates, zones)
KOV15_BOX(kov_get_line_coordinates, lines)
KOV15_BOX(kov_get_cell_coordinates, cells)
KOV15_BOX(kov_get_word_coordinates, words)
KOV15_BOX(kov_get_blob_coordinates, blobs)
#undef KOV15_BOX

KOV15_EXPORT int32_t kov_get_blob_bold(KovHandle kov, int32_t blob) { return blob_style(kov, blob, kBold); }
// Each style is its own bit, so one blob can answer 1 to several of these entries.
KOV15_EXPORT int32_t kov_get_blob_italic(KovHandle kov, int32_t blob) { return blob_style(kov, blob, kItalic); }
KOV15_EXPORT int32_t kov_get_blob_supscript(KovHandle kov, int32_t blob) {
  return blob_style(kov, blob, kSuperscript);
}
KOV15_EXPORT int32_t kov_get_blob_subscript(KovHandle kov, int32_t blob) {
  return blob_style(kov, blob, kSubscript);
}
KOV15_EXPORT int32_t kov_get_blob_underline(KovHandle kov, int32_t blob) {
  return blob_style(kov, blob, kUnderline);
}
KOV15_EXPORT int32_t kov_get_blob_dropcap(KovHandle kov, int32_t blob) { return blob_style(kov, blob, kDropcap); }

#if KOV15_WITHOUT_ENTRY != 53
// A new instance with the same data and settings, without the page.
KOV15_EXPORT KovHandle kovD_create_kov_clone(KovHandle kov, KovErrorCallback error, void* error_context) {
  return copy_instance(kov, error, error_context, false);
}
#endif

#if KOV15_WITHOUT_ENTRY != 54
// The same with the page image.
KOV15_EXPORT KovHandle kovD_create_kov_clone_full(KovHandle kov, KovErrorCallback error, void* error_context) {
  return copy_instance(kov, error, error_context, true);
}
#endif

// Counts the terminator: 189 characters plus one give 190, the size to pass to
// kov_get_charset_lang. Only language 1 has a set; others answer 0.
KOV15_EXPORT int32_t kov_get_charset_lang_size(int32_t language) {
  return language == 1 ? static_cast<int32_t>(latin_charset().size()) + 1 : 0;
}

KOV15_EXPORT int32_t kov_get_charset_lang(int32_t language, int32_t size, char16_t* text) {
  // Refusing a size of 0 or less matters for the subtraction below, which would otherwise wrap to
  // a huge unsigned count.
  if (language != 1 || text == nullptr || size <= 0) return -1;
  const std::u16string charset = latin_charset();
  // size includes the terminator: 190 receives the whole set, 10 receives the first nine
  // characters and a 0. A cut set still answers 0.
  const std::size_t n = std::min<std::size_t>(charset.size(), static_cast<std::size_t>(size) - 1);
  std::copy(charset.begin(), charset.begin() + static_cast<std::ptrdiff_t>(n), text);
  text[n] = 0;
  return 0;
}

KOV15_EXPORT int32_t kov_set_limit_charset(KovHandle kov, const char16_t* text) {
  if (kov == nullptr || text == nullptr) return -1;
  std::u16string limit;
  // Stops at the terminator, or after 65536 units if none has come by then.
  for (const char16_t* p = text; *p != 0 && limit.size() < 65536; ++p) limit.push_back(*p);
  // Kept as UTF-8, the form in which kovOcr hands it to the reader; each call replaces the
  // previous limit.
  instance_of(kov)->whitelist = utf16_to_utf8(limit);
  return 0;
}

// Succeeds without producing zones; zones can be queried only after kovOcr.
KOV15_EXPORT int32_t kovZones(KovHandle kov) { return kov != nullptr ? 0 : -1; }
KOV15_EXPORT int32_t kov_set_auto_orientation(KovHandle kov, int32_t) { return kov != nullptr ? 0 : -1; }

// Answers from the last recognition, so it fails with -1 before kovOcr and after the output is
// freed.
KOV15_EXPORT int32_t kov_get_orientation(KovHandle kov, int32_t* orientation) {
  const Page* page = page_of(kov);
  if (page == nullptr || orientation == nullptr) return -1;
  *orientation = page->orientation;
  return 0;
}

KOV15_EXPORT int32_t kov_set_best_accuracy(KovHandle kov, int32_t on) {
  if (kov == nullptr) return -1;
  instance_of(kov)->best_accuracy = on != 0;
  return 0;
}

// The handle is not looked at, so these refusals hold for a null kov too.
KOV15_EXPORT int32_t kov_set_mervo_reprocessing(KovHandle, int32_t) { return -1; }
KOV15_EXPORT int32_t kov_set_work_depth(KovHandle, int32_t) { return -1; }
KOV15_EXPORT int32_t set_env_mervo(KovHandle, KovHandle, KovHandle) { return -1; }
KOV15_EXPORT KovHandle load_mervo_library(const char*, int32_t, int32_t) { return nullptr; }
KOV15_EXPORT KovHandle load_mervo(KovHandle, const char*) { return nullptr; }
// The loaders above give out only null, so there is nothing to release here or in destroy_mervo.
KOV15_EXPORT void free_mervo_library(KovHandle) {}
KOV15_EXPORT void destroy_mervo(KovHandle, KovHandle) {}
KOV15_EXPORT int32_t kov_set_debug_mervo_postprocessing(KovHandle, uint8_t) { return -1; }
KOV15_EXPORT int32_t kov_set_debug_mervo(KovHandle, uint8_t) { return -1; }

KOV15_EXPORT int32_t kov_set_debug_directory(KovHandle kov, const char* directory) {
  if (kov == nullptr || directory == nullptr) return -1;
  // The string takes its own copy of the text, so the caller's buffer may go away after the call.
  instance_of(kov)->debug_directory = directory;
  return 0;
}

KOV15_EXPORT int32_t kovD_set_env_asianocr(KovHandle, KovHandle, KovHandle) { return -1; }
KOV15_EXPORT KovHandle kovD_load_asian_library_v2(const char*, int32_t) { return nullptr; }
KOV15_EXPORT KovHandle kovD_load_asian_ocr_v2(KovHandle, const char*) { return nullptr; }
// Empty for the same reason as free_mervo_library: no module handle is ever given out by the
// loader.
KOV15_EXPORT void kovD_free_asian_library(KovHandle) {}
KOV15_EXPORT void kovD_destroy_asian_ocr(KovHandle, KovHandle) {}
// Any script value is accepted and leaves the instance unchanged, while the Asian module's setter
// above always fails.
KOV15_EXPORT int32_t kov_set_script(KovHandle kov, int32_t) { return kov != nullptr ? 0 : -1; }
// The callback and its context are not kept, so the caller need not hold them alive for the
// instance.
KOV15_EXPORT int32_t kovD_set_status_report(KovHandle kov, KovStatusCallback, void*) {
  return kov != nullptr ? 0 : -1;
}

KOV15_EXPORT int32_t kov_test_set_scripted_page(KovHandle kov, const char* description) {
  Instance* instance = instance_of(kov);
  if (instance == nullptr || description == nullptr) return -1;
  auto page = std::make_unique<Page>();
  // Parsing goes into a separate page, so a bad description leaves an earlier waiting script
  // untouched.
  if (!parse_scripted_page(description, *page)) return -1;
  // Replaces a script that has not been used yet; they do not queue up.
  instance->scripted = std::move(page);
  return 0;
}
