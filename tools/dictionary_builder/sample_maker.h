// Character samples cut from rendered text lines.
//
// A sample is one character set in a short line between random neighbours
// of its script (none, one or two a side, with a random tracking that
// sometimes makes strokes touch), on the face's own baseline, at an em size
// in pixels. Training samples may be warped first (proportions, slant, a
// smooth displacement), so that each font also stands for its neighbouring
// designs (set_warps). The line is degraded the way scans are (small
// rotation, blur, JPEG-like ringing, noise, broken strokes), binarised, and
// the character is cut out at its ink box, keeping whatever neighbour ink
// falls inside. A rotated character is cut from the line and turned a
// quarter clockwise, as it stands in vertical text.
//
// Half the degraded lines are binarised as the library binarises a grey
// page (the preprocessing library's local threshold, which on clean
// antialiased text takes in most of the grey edge and makes a stem about a
// pixel wider than half coverage does), the others at a random coverage
// threshold, as a scanner that hands over bilevel pages does (low
// thresholds thicken strokes, high ones thin and break them). Without the
// first, small text read from grey pages came out bolder than its samples:
// at 24 px the short strokes of Nanum Gothic's vowels were lost beside the
// thickened stems, and 서 read 시, 다 read 디.
#ifndef TOOLS_DICTIONARY_BUILDER_SAMPLE_MAKER_H_
#define TOOLS_DICTIONARY_BUILDER_SAMPLE_MAKER_H_

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "features/gabor_block_extractor.h"
#include "foundation/image/basic_image.h"
#include "foundation/preprocessing/prepro_functions.h"
#include "foundation/text/extended_unicode.h"
#include "tools/dictionary_builder/fonts.h"
#include "tools/dictionary_builder/glyph_renderer.h"

namespace dictionary_builder {

// Readies the library's block extractor at its standard settings (it reads
// no resource), as the samples go through it.
void init_block_extractor(ocr::GaborFeatureExtractorInlinedByBlock& extractor);

enum class Degradation {
  kNone,         // clean render binarised at half coverage, one neighbour a side a tenth of an em away
  kSet,          // the same, the characters set at the font's own advances
  kSetGreyPage,  // kSet binarised as the library binarises a grey page
  kLight,        // random neighbours, tracking and threshold only
  kTraining,     // every degradation, drawn at random
};

class SampleMaker {
 public:
  // Opens every font in a renderer of its own (one maker a thread), and
  // loads the preprocessing library the page binarisation goes through
  // (throws its loader's text when it cannot be loaded).
  explicit SampleMaker(const std::vector<ResolvedFont>& fonts);

  bool covers(int32_t font, char16_t c) const { return renderer_.covers(font, c); }
  int32_t nb_fonts() const { return nb_fonts_; }
  // Training samples are warped (proportions, slant, wavering strokes) only
  // when this is turned on.
  void set_warps(bool on) { warps_ = on; }

  // Cuts one sample of target into image (grey, 0 ink, 255 paper). False
  // when the font has no glyph or the cut holds no ink.
  bool make(int32_t font, const common::ExtendedUnicode& target, const std::vector<char16_t>& neighbours,
            int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image);
  // The same cut over the target and the neighbour that follows it on the
  // line, as one image: what a segmentation that joins two characters hands
  // the recognizer. False for a rotated target.
  bool make_pair(int32_t font, const common::ExtendedUnicode& target, const std::vector<char16_t>& neighbours,
                 int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image);
  // The same cut over the characters of run, set one after the other, as
  // one image. False for an empty run.
  bool make_run(int32_t font, const std::u16string& run, const std::vector<char16_t>& neighbours, int32_t em,
                Degradation degradation, std::mt19937& random, common::BasicImage& image);

 private:
  // The cut over target and the span - 1 characters after it: those of
  // spanned after its first when given, else neighbours.
  bool cut(int32_t font, const common::ExtendedUnicode& target, int32_t span, const std::vector<char16_t>& neighbours,
           int32_t em, Degradation degradation, std::mt19937& random, common::BasicImage& image,
           const std::u16string* spanned = nullptr);

  struct Placed {
    const Glyph* glyph;
    int32_t x;  // pen position
  };

  GlyphRenderer renderer_;
  std::vector<double> stroke_;  // each font's stroke width, in ems
  int32_t nb_fonts_ = 0;
  bool warps_ = false;
  const common::PreproFunctions* prepro_ = nullptr;
  std::vector<Glyph> glyphs_;  // scratch, one per line position
};

// What one thread makes samples with: a maker over the fonts, a readied
// extractor and the image the cuts go into.
struct SampleWorker {
  explicit SampleWorker(const std::vector<ResolvedFont>& fonts) : maker(fonts) { init_block_extractor(extractor); }
  SampleMaker maker;
  ocr::GaborFeatureExtractorInlinedByBlock extractor;
  common::BasicImage image;
};

}  // namespace dictionary_builder

#endif  // TOOLS_DICTIONARY_BUILDER_SAMPLE_MAKER_H_
