// ocr::SeededEarlyStopOCRResultBuilder: the single-character stage when the
// decision engine names a second, complete engine ("other_engine"). That
// engine reads the whole page once; each line of the page is then seeded
// with its reading before the builder's own work runs.
//
// Method, per line:
//  1. the other engine's line is found: the line at the last offset learnt
//     is tried first, then every line of its first text zone; two lines
//     match when each lies across the other's band (20 % of the band below
//     it, 24 % above);
//  2. every character it read (a seed blob) is placed on the builder's own
//     atoms: its box gives the start point where it begins, the next seed
//     blob's box the one where it ends; the blob keeps the other engine's
//     value, alternates, box and probability, with engine kind 1 (CORVANE);
//  3. with fast combination, a seed blob whose reading is clear and whose
//     box falls on atom edges marks its start point seeded, and the work
//     loop does not grow blobs there;
//  4. a line the other engine's page result does not hold, or whose seed
//     blobs cannot be placed, is cut out and read by the other engine alone.
// Every word beginning of the line gets a start point in any case, so the
// inherited work loop keeps the line covered.
#ifndef DECISION_SINGLE_CHAR_SEEDED_BUILDER_H_
#define DECISION_SINGLE_CHAR_SEEDED_BUILDER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "decision/single_char/early_stop_builder.h"
#include "engine/ocr_engine.h"
#include "engine/result/ocr_result.h"

namespace ocr {

// What a seed blob lands on: the start point where it begins, its segmented
// word and whether that atom begins the word.
struct SeedAnchor {
  StartPoint start;
  uint32_t word = 0;
  bool begins_word = false;
};

class SeededEarlyStopOCRResultBuilder : public EarlyStopOCRResultBuilder {
 public:
  // The other engine reads the page's binarized image here; its exceptions
  // leave the constructor. Its timings join the settings' metadata with the
  // suffix "_corvane". Throws a std::string when other_engine is null.
  SeededEarlyStopOCRResultBuilder(BasicOCRResult& result, const ocr_asian::SegmentedText& text,
                                  OCREngine* other_engine, const SingleCharStageSettings& settings,
                                  bool fast_combination);

  // Exposed for the tests of the rules; the build uses them through
  // init_start_points.
  // (start point, word, begins-word) of the first atom that does not end
  // before the box's along-line minimum; throws the std::string
  // "error in SeededEarlyStopOCRResultBuilder::find_corresponding_start_point,
  // start point not found" when every atom does.
  SeedAnchor find_corresponding_start_point(const Box& box) const;
  // Whether the builder must grow its own blobs at a, too.
  bool needs_reprocessing(const OCRResult& seed, int32_t previous, int32_t blob, const StartPoint& a);
  // b lies across a's band: on the axis across the lines, b's minimum above
  // a's minimum less 20 % of its extent and b's maximum below a's maximum
  // plus 20 % of the extent grown by that tolerance.
  bool lines_overlap(const Box& a, const Box& b) const;
  int32_t line_offset() const { return line_offset_; }

 protected:
  void init_start_points(uint32_t line_number, const ocr_asian::LineId& line) override;

  void seed_line(const OCRResult& seed, int32_t line, const Box& offset);
  void read_line_with_other_engine(uint32_t line_number);
  // The blob chain of seed blob b and its alternates; -1 when a and b
  // enclose no pixel. n < 0: counted from the builder's image.
  int32_t create_seeded_blob(const OCRResult& seed, int32_t blob, bool flag, const StartPoint& a,
                             const StartPoint* b, int32_t n, Box box);
  int32_t count_seeded_pixels(const StartPoint& a, const StartPoint* b, Box& box) const;
  void add_missing_word_starts();

 private:
  Box seed_box(const OCRResult& seed, int32_t blob) const;
  // The builder's line of the seed result, -1 when none matches.
  int32_t find_seed_line(const OCRResult& seed, uint32_t line_number, const Box& line_box);

  OCREngine* other_engine_;
  std::shared_ptr<OCRResult> seed_result_;
  bool fast_combination_;
  int32_t line_offset_ = 0;
  // The offset of the seed result being placed (zero for the page's).
  Box offset_{};
};

}  // namespace ocr

#endif  // DECISION_SINGLE_CHAR_SEEDED_BUILDER_H_
