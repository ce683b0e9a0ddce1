// Tesseract as the recogniser of libkov15.so: one TessBaseAPI per engine
// instance, started lazily and again when the configuration changes; a page
// is recognised whole and its blocks, lines, words and symbols, with each
// symbol's choices, copied into the library's page model.
//
// Confidences (0 to 100, 100 best) become distances 0 to 255 (0 best).
// Blocks of a picture type become graphic zones, all others text zones.
#include "platform/kov15/kov15_tesseract.h"

#include <dlfcn.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace kov15 {

namespace {

// Tesseract spreads each step of its line recogniser over an OpenMP team.
// On the images this library hands it that saves no time (a page of Latin
// text reads in 1.6 s either way), while the team's threads spin on other
// cores between the steps: half the processor time of a read, taken from
// every other reader when engines run side by side (six such reads at
// once on 15 cores took 6 s a page with the teams, 1.6 s without). So the
// calling thread recognises with no active parallel level, as its own
// setting (other threads keep theirs), and gets its setting back after.
// The OpenMP run time is looked up, not linked: a Tesseract built without
// one leaves nothing to do.
class SerialRecognition {
 public:
  SerialRecognition() {
    static const auto get = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "omp_get_max_active_levels"));
    static const auto set = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (get == nullptr || set == nullptr) return;
    set_ = set;
    previous_ = get();
    set_(0);
  }
  ~SerialRecognition() {
    if (set_ != nullptr) set_(previous_);
  }
  SerialRecognition(const SerialRecognition&) = delete;
  SerialRecognition& operator=(const SerialRecognition&) = delete;

 private:
  void (*set_)(int) = nullptr;
  int previous_ = 0;
};

uint8_t distance_of(float confidence) {
  const double d = std::lround((100.0 - static_cast<double>(confidence)) * 2.55);
  return static_cast<uint8_t>(std::clamp(d, 0.0, 255.0));
}

std::u16string text_of(char* utf8) {
  if (utf8 == nullptr) return {};
  std::u16string text = utf8_to_utf16(utf8);
  delete[] utf8;
  return text;
}

// Tesseract misreads ink that touches the image's edge (the first digits
// of a tightly cut "400-123" came out "AQO"), so every image is read inside
// a white border of this many pixels.
constexpr int kBorder = 10;

// The box on the image without its border.
Rect box_of(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level, const PageImage& image) {
  int left = 0, top = 0, right = 0, bottom = 0;
  Rect box;
  if (it.BoundingBox(level, &left, &top, &right, &bottom)) {
    box = Rect{std::clamp(left - kBorder, 0, image.width), std::clamp(right - kBorder, 0, image.width),
               std::clamp(top - kBorder, 0, image.height), std::clamp(bottom - kBorder, 0, image.height)};
  }
  return box;
}

PageImage with_white_border(const PageImage& image) {
  PageImage out;
  out.width = image.width + 2 * kBorder;
  out.height = image.height + 2 * kBorder;
  out.bytes_per_pixel = image.bytes_per_pixel;
  const size_t row = static_cast<size_t>(image.width) * static_cast<size_t>(image.bytes_per_pixel);
  const size_t out_row = static_cast<size_t>(out.width) * static_cast<size_t>(out.bytes_per_pixel);
  out.pixels.assign(out_row * static_cast<size_t>(out.height), 255);
  const size_t left = static_cast<size_t>(kBorder) * static_cast<size_t>(image.bytes_per_pixel);
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(image.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row), row,
                out.pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y + kBorder) * out_row + left));
  }
  return out;
}

// Whether any pixel is darker than mid-grey.
bool has_ink(const PageImage& image) {
  return std::any_of(image.pixels.begin(), image.pixels.end(), [](unsigned char p) { return p < 128; });
}

bool is_picture(tesseract::PolyBlockType type) {
  return type == tesseract::PT_FLOWING_IMAGE || type == tesseract::PT_HEADING_IMAGE ||
         type == tesseract::PT_PULLOUT_IMAGE;
}

}  // namespace

std::string find_tessdata_directory(const std::string& language) {
  for (const char* dir : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                          "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(dir) / (language + ".traineddata"), ec)) return dir;
  }
  return {};
}

class TesseractReader::Impl {
 public:
  ~Impl() {
    if (started_) api_.End();
  }

  bool start(const ReaderConfig& config, std::string& error) {
    if (started_ && config == config_) return true;
    if (started_) api_.End();
    started_ = false;
    const std::string dir = find_tessdata_directory(config.language);
    if (dir.empty()) {
      error = "no traineddata for " + config.language;
      return false;
    }
    std::vector<std::string> names, values;
    if (!config.dictionary) {
      names = {"load_system_dawg", "load_freq_dawg"};
      values = {"0", "0"};
    }
    if (api_.Init(dir.c_str(), config.language.c_str(), tesseract::OEM_DEFAULT, nullptr, 0, &names, &values,
                  false) != 0) {
      error = "tesseract could not start " + config.language;
      return false;
    }
    api_.SetVariable("lstm_choice_mode", "2");
    api_.SetVariable("debug_file", "/dev/null");
    api_.SetVariable("tessedit_char_whitelist", config.whitelist.c_str());
    api_.SetPageSegMode(tesseract::PSM_AUTO);
    config_ = config;
    started_ = true;
    return true;
  }

  void read(const PageImage& image, int dpi, Page& page) {
    page = Page{};
    page.width = image.width;
    page.height = image.height;
    if (image.width <= 0 || image.height <= 0) return;
    // The page layout first; a small image (one word or one character)
    // that it finds nothing in is read again as one line, then as one
    // character.
    const PageImage framed = with_white_border(image);
    const SerialRecognition serial;
    for (const auto mode : {tesseract::PSM_AUTO, tesseract::PSM_SINGLE_LINE, tesseract::PSM_SINGLE_CHAR}) {
      api_.SetPageSegMode(mode);
      api_.SetImage(framed.pixels.data(), framed.width, framed.height, framed.bytes_per_pixel,
                    framed.width * framed.bytes_per_pixel);
      api_.SetSourceResolution(dpi);
      if (api_.Recognize(nullptr) == 0) {
        std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
        if (it != nullptr) copy_page(*it, image, page);
      }
      api_.Clear();
      if (!page.blobs.empty() || (mode == tesseract::PSM_AUTO && (image.height > 400 || !has_ink(image)))) break;
      page = Page{};
      page.width = image.width;
      page.height = image.height;
    }
  }

 private:
  static void copy_page(tesseract::ResultIterator& it, const PageImage& image, Page& page) {
    using tesseract::RIL_BLOCK;
    using tesseract::RIL_SYMBOL;
    using tesseract::RIL_TEXTLINE;
    using tesseract::RIL_WORD;
    PageBuilder builder(page);
    it.Begin();
    bool zone_open = false, line_open = false, word_open = false;
    do {
      if (it.Empty(RIL_BLOCK)) continue;
      if (!zone_open || it.IsAtBeginningOf(RIL_BLOCK)) {
        builder.add_zone(is_picture(it.BlockType()) ? 1 : 0, box_of(it, RIL_BLOCK, image));
        zone_open = true;
        line_open = word_open = false;
      }
      if (it.Empty(RIL_SYMBOL)) continue;
      if (!line_open || it.IsAtBeginningOf(RIL_TEXTLINE)) {
        line_open = builder.add_line(box_of(it, RIL_TEXTLINE, image));
        word_open = false;
      }
      bool bold = false, italic = false, underlined = false, mono = false, serif = false, caps = false;
      int points = 0, font = 0;
      if (!word_open || it.IsAtBeginningOf(RIL_WORD)) {
        word_open = builder.add_word(box_of(it, RIL_WORD, image));
      }
      Blob blob;
      blob.box = box_of(it, RIL_SYMBOL, image);
      blob.solution = text_of(it.GetUTF8Text(RIL_SYMBOL));
      const uint8_t own = distance_of(it.Confidence(RIL_SYMBOL));
      if (it.WordFontAttributes(&bold, &italic, &underlined, &mono, &serif, &caps, &points, &font) != nullptr) {
        blob.styles |= (bold ? unsigned{kBold} : 0u) | (italic ? unsigned{kItalic} : 0u) | (underlined ? unsigned{kUnderline} : 0u);
      }
      blob.styles |= (it.SymbolIsSuperscript() ? unsigned{kSuperscript} : 0u) | (it.SymbolIsSubscript() ? unsigned{kSubscript} : 0u) |
                     (it.SymbolIsDropcap() ? unsigned{kDropcap} : 0u);
      tesseract::ChoiceIterator choices(it);
      do {
        const char* text = choices.GetUTF8Text();
        if (text == nullptr) break;
        blob.alternatives.push_back(Choice{utf8_to_utf16(text), distance_of(choices.Confidence())});
      } while (choices.Next() && blob.alternatives.size() < 32);
      if (blob.alternatives.empty() || blob.alternatives.front().text != blob.solution) {
        blob.alternatives.insert(blob.alternatives.begin(), Choice{blob.solution, own});
      }
      if (word_open && !blob.solution.empty()) builder.add_blob(std::move(blob));
    } while (it.Next(RIL_SYMBOL));
  }

  tesseract::TessBaseAPI api_;
  ReaderConfig config_;
  bool started_ = false;
};

TesseractReader::TesseractReader() : impl_(std::make_unique<Impl>()) {}
TesseractReader::~TesseractReader() = default;

bool TesseractReader::read(const ReaderConfig& config, const PageImage& image, int dpi, Page& page,
                           std::string& error) {
  if (!impl_->start(config, error)) return false;
  impl_->read(image, dpi, page);
  return true;
}

}  // namespace kov15
