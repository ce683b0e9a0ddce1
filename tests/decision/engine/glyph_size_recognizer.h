// A recognizer that knows no characters but the size of one, for reads of
// rendered pages whose plumbing is under test (or timed).
#ifndef TESTS_DECISION_ENGINE_GLYPH_SIZE_RECOGNIZER_H_
#define TESTS_DECISION_ENGINE_GLYPH_SIZE_RECOGNIZER_H_

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/single_blob_result.h"
#include "engine/single_char_recognizer.h"

namespace decision_fixtures {

// Reads any image at least `glyph` pixels high or wide as "字" (0.9), any
// smaller one as "丶" (0.15).
class GlyphSizeRecognizer : public ocr::SingleCharRecognizer {
 public:
  explicit GlyphSizeRecognizer(int glyph) : glyph_(glyph) {}
  std::shared_ptr<ocr::SingleCharRecognizer> clone_single_char(bool) override {
    return std::make_shared<GlyphSizeRecognizer>(glyph_);
  }
  const ocr::SingleBlobResult* recognise(const common::Image& image, common::ProgressMonitor*, ocr::MetaData*, bool,
                                         const std::vector<int>*, unsigned char*) override {
    result_.alternatives().clear();
    const bool whole = std::max(image.get_width(), image.get_height()) >= glyph_;
    ocr::SingleCharCandidate c;
    c.value = whole ? u"字" : u"丶";
    c.proba = whole ? 0.9 : 0.15;
    c.distance = 1.0 - c.proba;
    result_.alternatives().push_back(c);
    return &result_;
  }
  void load_ressources(ocr::SearchDirectoryIterator, ocr::SearchDirectoryIterator,
                       common::RessourcesManager&) override {}
  std::shared_ptr<common::RessourcesManager> create_ressources_manager() override {
    return std::make_shared<common::RessourcesManager>();
  }
  int get_nb_languages() const override { return 1; }
  int32_t get_nth_language(int) const override { return common::SCHINESE; }
  void set_option_value(uint32_t) override {}

 private:
  int glyph_;
  ocr::BasicSingleBlobResult result_;
};

}  // namespace decision_fixtures

#endif  // TESTS_DECISION_ENGINE_GLYPH_SIZE_RECOGNIZER_H_
