// The recogniser behind libkov15.so: Tesseract's C++ interface, kept behind
// one small class so that no other file of the library sees its headers.
#ifndef PLATFORM_KOV15_KOV15_TESSERACT_H_
#define PLATFORM_KOV15_KOV15_TESSERACT_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/kov15/kov15_page.h"

namespace kov15 {

struct ReaderConfig {
  std::string language;       // Tesseract language, "eng"
  bool dictionary = true;     // Tesseract's own word lists
  std::string whitelist;      // UTF-8 characters, empty for all
  bool operator==(const ReaderConfig&) const = default;
};

// An 8-bit grey (1 byte a pixel) or RGB (3 bytes) page, rows packed.
struct PageImage {
  std::vector<unsigned char> pixels;
  int width = 0, height = 0, bytes_per_pixel = 1;
};

class TesseractReader {
 public:
  TesseractReader();
  ~TesseractReader();
  TesseractReader(const TesseractReader&) = delete;
  TesseractReader& operator=(const TesseractReader&) = delete;

  // Recognises the image into page; false with error set when Tesseract
  // cannot be started with the configuration.
  bool read(const ReaderConfig& config, const PageImage& image, int dpi, Page& page, std::string& error);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// The directory that holds Tesseract's "LANGUAGE.traineddata", empty if none.
std::string find_tessdata_directory(const std::string& language);

}  // namespace kov15

#endif  // PLATFORM_KOV15_KOV15_TESSERACT_H_
