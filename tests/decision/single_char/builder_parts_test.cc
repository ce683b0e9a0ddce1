// The parts of the single-character stage, each on a prepared line: atom
// order and start points, the atom count of a group, the writing of a chain,
// blob images and the rescaled reading, the rescaling decision of a line,
// rejected blobs, and the character width estimate as a table.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "decision/single_char/early_stop_builder.h"
#include "foundation/image/image_algorithms.h"
#include "language_models/font_metrics/font_metrics.h"
#include "platform/prepro/prepro.h"
#include "tests/decision/single_char/stage_fixtures.h"
#include "tests/language_models/font_metrics/test_fonts.h"

namespace {

using stage_test::Answer;
using stage_test::Script;
using stage_test::SpanRecognizer;
using stage_test::TestPage;

// A builder whose parts the tests call one by one, on the page's first line.
class PartsBuilder : public ocr::EarlyStopOCRResultBuilder {
 public:
  using EarlyStopOCRResultBuilder::EarlyStopOCRResultBuilder;
  using EarlyStopOCRResultBuilder::add_blob_with_alternates;
  using EarlyStopOCRResultBuilder::add_start_point;
  using EarlyStopOCRResultBuilder::build_blob_image;
  using EarlyStopOCRResultBuilder::char_width_estimate_;
  using EarlyStopOCRResultBuilder::char_width_samples_;
  using EarlyStopOCRResultBuilder::char_width_variance_;
  using EarlyStopOCRResultBuilder::count_blob_atoms;
  using EarlyStopOCRResultBuilder::cut_blob;
  using EarlyStopOCRResultBuilder::find_start_point;
  using EarlyStopOCRResultBuilder::create_rejected_blob_after_empty_start_point;
  using EarlyStopOCRResultBuilder::create_rejected_blob_at_furthest_start_point;
  using EarlyStopOCRResultBuilder::decide_rescaling;
  using EarlyStopOCRResultBuilder::furthest_start_point_;
  using EarlyStopOCRResultBuilder::line_atoms_;
  using EarlyStopOCRResultBuilder::line_finished_;
  using EarlyStopOCRResultBuilder::max_gap_factor_;
  using EarlyStopOCRResultBuilder::pending_start_points_;
  using EarlyStopOCRResultBuilder::recognize_blob_image;
  using EarlyStopOCRResultBuilder::rescale_enabled_;
  using EarlyStopOCRResultBuilder::rescale_min_height_;
  using EarlyStopOCRResultBuilder::rescale_ratio_;
  using EarlyStopOCRResultBuilder::update_char_width_estimate;

  // The first line's atoms, sorted, and its width estimate, as build_line
  // would leave them (without rescaling).
  void prepare_first_line() {
    // Does the set-up of a line by hand, so that a test can call one part without running the
    // whole stage. The order matters: current line, gap factor and width estimate first, then the
    // atoms, then the sort.
    const ocr_asian::LineId line = segmented_text_->get_first_line();
    current_line_ = line;
    // The allowed gap between atoms of one group is this factor times the width estimate, so with
    // an estimate of 36 a horizontal line accepts a gap of up to 36.
    max_gap_factor_ = vertical() ? 0.8 : 1.0;
    const Box& b = segmented_text_->get_line_box(line);
    char_width_estimate_ = 0.9 * (vertical() ? b.x_max - b.x_min : b.y_max - b.y_min);
    // The starting guess counts as one sample. The extent limit and the averaging both depend on
    // this count, so tests that need another state overwrite it after construction.
    char_width_samples_ = 1;
    line_atoms_.clear();
    // All start points go, so the pointers to them must go too: the pending list and the furthest
    // point are reset together with the container.
    start_points_.clear();
    pending_start_points_.clear();
    furthest_start_point_ = nullptr;
    // A negative word id marks the end of the line's words, so a line without words leaves
    // line_atoms_ empty.
    for (ocr_asian::WordId w = segmented_text_->get_first_word(line); w.id >= 0; w = segmented_text_->get_next_word(w)) {
      collect_word_atoms(w);
    }
    // Sorting waits until every word has been collected, because words are ordered among each
    // other as well as atoms within a word.
    sort_line_atoms();
  }
  // Atom numbers follow the order of the add_atom calls on the page, so the result shows directly
  // how sorting moved them.
  std::vector<uint32_t> atom_order() const {
    std::vector<uint32_t> out;
    for (const ocr::LineAtom& a : line_atoms_) out.push_back(a.atom);
    return out;
  }
  // Runs parallel to atom_order: entry i tells whether the i-th sorted atom opens a word. The flag
  // must describe the sorted order, not the order in which the atoms were added.
  std::vector<bool> word_starts() const {
    std::vector<bool> out;
    for (const ocr::LineAtom& a : line_atoms_) out.push_back(a.begins_word);
    return out;
  }
};

// Everything a builder needs, kept alive around it. The declaration order carries the lifetimes:
// script comes before the recognizer that is constructed from it, and builder is last, so it is
// destroyed before the result, settings and recognizer it was given.
struct Parts {
  std::shared_ptr<Script> script = std::make_shared<Script>();
  SpanRecognizer main{script, "main"};
  ocr::BasicOCRResult result;
  ocr::SingleCharStageSettings settings;
  std::unique_ptr<PartsBuilder> builder;

  // The page is not held here, only its text is handed on to the builder, so the caller's TestPage
  // has to outlive the Parts object. The same goes for whatever the given settings point to.
  explicit Parts(const TestPage& page, ocr::SingleCharStageSettings given = {}) : settings(given) {
    // Points into this very object, so a Parts must stay where it was built. It is set before the
    // builder is constructed, since the builder receives the settings at that moment.
    settings.recognizer = &main;
    builder = std::make_unique<PartsBuilder>(result, page.text, settings);
    builder->prepare_first_line();
  }
};

// Box lists its maxima first: x_max, y_max, x_min, y_min. This helper takes the edges in reading
// order instead. The maxima are exclusive, so hbox(0, 30) covers columns 0 to 29.
Box hbox(double x_min, double x_max, double y_min = 5, double y_max = 35) { return Box{x_max, y_max, x_min, y_min}; }

TEST(AtomOrder, WordsByTheirCentresThenAtomsByTheirs) {
  TestPage page(200, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 200, 0, 40));
  page.add_word();  // word A, centre 100: atoms 0 and 1
  page.add_atom(hbox(95, 105));
  page.add_atom(hbox(60, 140, 36, 38));  // centre 100 too: the smaller left edge first
  page.add_word();  // word B, centre 40: atoms 2 and 3, given right to left
  page.add_atom(hbox(50, 60));
  page.add_atom(hbox(20, 30));
  page.finish();
  Parts parts(page);
  // Word B spans 20 to 60 and word A 60 to 140, so B with centre 40 goes first. Inside B, centre
  // 25 precedes 55, giving 3, 2. Inside A both centres are 100, and left edge 60 beats 95, giving
  // 1, 0.
  EXPECT_EQ(parts.builder->atom_order(), (std::vector<uint32_t>{3, 2, 1, 0}));
  EXPECT_EQ(parts.builder->word_starts(), (std::vector<bool>{true, false, true, false}));
}

TEST(AtomOrder, TwoWordsOfOneCentreStayApart) {
  // The atoms of the two words interleave along the line; a comparison of
  // centres alone would mix them (and is no strict weak order).
  TestPage page(200, 40, ocr_asian::kHorizontalText);
  // The first word spans 10 to 70 and the second 30 to 50, so both have centre 40. By atom centres
  // alone the order would be 15, 35, 45, 65, with the second word inside the first.
  page.add_line(hbox(0, 200, 0, 40));
  page.add_word();
  page.add_atom(hbox(10, 20));
  page.add_atom(hbox(60, 70));
  page.add_word();
  page.add_atom(hbox(30, 40, 20, 30));
  page.add_atom(hbox(40, 50, 20, 30));
  page.finish();
  Parts parts(page);
  EXPECT_EQ(parts.builder->atom_order(), (std::vector<uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(parts.builder->word_starts(), (std::vector<bool>{true, false, true, false}));
}

TEST(AtomOrder, VerticalTiesOfOneWordGoByTheSmallerLeftEdge) {
  TestPage page(40, 100, ocr_asian::kVerticalText);
  page.add_line(Box{40, 100, 0, 0});
  page.add_word();
  // Atoms 0 and 1 both cover y 10 to 20, so their centres along the vertical line tie at 15, and
  // left edge 5 puts atom 1 before atom 0, whose edge is 22. Atom 2 has centre 4 and leads in
  // spite of being added last.
  page.add_atom(Box{35, 20, 22, 10});
  page.add_atom(Box{18, 20, 5, 10});
  page.add_atom(Box{30, 8, 10, 0});
  page.finish();
  Parts parts(page);
  EXPECT_EQ(parts.builder->atom_order(), (std::vector<uint32_t>{2, 1, 0}));
}

TEST(StartPoints, KeyOrderAndMergingOfARegisteredKey) {
  // The key compares the atom first. For the same atom, a point without a first pixel comes before
  // one with a pixel, and two pixels compare by value: 4, then 5, then 5 at 120, then 5 at 130.
  ocr::StartPoint a(5), b(5), c(5), d(4);
  b.has_first_pixel = true;
  b.first_pixel = 130;
  c.has_first_pixel = true;
  c.first_pixel = 120;
  EXPECT_TRUE(ocr::start_point_before(a, b));
  EXPECT_TRUE(ocr::start_point_before(c, b));
  EXPECT_TRUE(ocr::start_point_before(d, a));
  // Equal keys must not come before each other, otherwise the comparison would be no strict order
  // and could not be used for sorting or lookup.
  EXPECT_FALSE(ocr::start_point_before(a, ocr::StartPoint(5)));
  EXPECT_FALSE(ocr::start_point_key_equal(a, b));

  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  page.add_atom(hbox(0, 30));
  page.add_atom(hbox(40, 70));
  page.finish();
  Parts parts(page);
  ocr::BasicOCRResult& result = parts.result;
  // Two empty blobs serve only as valid ids: one that will end at the start point and one that
  // already begins there.
  const int32_t earlier = result.blobs().add(ocr::BasicBlob());
  const int32_t head = result.blobs().add(ocr::BasicBlob());
  ocr::StartPoint* stored = parts.builder->add_start_point(ocr::StartPoint(1), true);
  // Set before the second registration, because merging has to hook the newly arriving blob up to
  // the chain that already leaves this point.
  stored->next_blob_id = head;
  ocr::StartPoint again(1);
  again.previous_blobs = {earlier};
  // Adding a known key returns the stored object instead of a second one, so pointers held
  // elsewhere stay meaningful. The new predecessor is appended to it, its next_blob is set to the
  // existing head, and the point is not queued a second time.
  EXPECT_EQ(parts.builder->add_start_point(again, true), stored);
  EXPECT_EQ(parts.builder->pending_start_points_.size(), 1u);
  EXPECT_EQ(result.blobs()[earlier].next_blob, head);
  EXPECT_EQ(stored->previous_blobs, (std::vector<int32_t>{earlier}));
  EXPECT_EQ(parts.builder->furthest_start_point_, stored);
  std::ostringstream text;
  text << *stored;
  EXPECT_EQ(text.str(), "atom = 1 next blob id = 1 nb previous blobs = 1");
}

// The boxes of up to two words, the state to start from and the resulting group size. An empty
// word2 means a line of one word.
struct AtomCountCase {
  const char* name;
  std::vector<Box> word1;
  std::vector<Box> word2;
  uint32_t samples;
  int max_atoms;
  int expected;
};

class AtomCount : public testing::TestWithParam<AtomCountCase> {};

TEST_P(AtomCount, StopsAtGapsWordEndsAndTheExtentLimit) {
  const AtomCountCase& c = GetParam();
  TestPage page(300, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 300, 0, 40));  // W = 36, limit 36 x 1.3 with one sample
  page.add_word();
  for (const Box& b : c.word1) page.add_atom(b);
  if (!c.word2.empty()) {
    page.add_word();
    for (const Box& b : c.word2) page.add_atom(b);
  }
  page.finish();
  Parts parts(page);
  // Overwrites the single sample that prepare_first_line has set, so it has to come after the
  // Parts object is built.
  parts.builder->char_width_samples_ = c.samples;
  // Starts at a value no atom has, so the last check proves that the first column is reported even
  // when the count is 0, as in no_atoms_asked.
  int32_t first = -1;
  EXPECT_EQ(parts.builder->count_blob_atoms(ocr::StartPoint(0), c.max_atoms, first), c.expected);
  EXPECT_EQ(first, static_cast<int32_t>(c.word1[0].x_min));
}

// With one sample the limit is 36 x 1.3 = 46.8. Three atoms reaching from 0 to 40 fit, but with
// the third ending at 48 only two do. A first atom of 80 is over the limit too: with one sample it
// is still taken alone, with two samples the count is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomCount,
    testing::Values(
        AtomCountCase{"three_fit", {hbox(0, 10), hbox(12, 24), hbox(26, 40)}, {}, 1, 5, 3},
        AtomCountCase{"max_atoms", {hbox(0, 10), hbox(12, 24), hbox(26, 40)}, {}, 1, 2, 2},
        AtomCountCase{"extent_limit", {hbox(0, 10), hbox(12, 24), hbox(26, 48)}, {}, 1, 5, 2},
        AtomCountCase{"gap_above_w", {hbox(0, 10), hbox(47, 48)}, {}, 1, 5, 1},
        AtomCountCase{"other_word", {hbox(0, 10)}, {hbox(12, 20)}, 1, 5, 1},
        AtomCountCase{"long_first_atom_one_sample", {hbox(0, 80)}, {}, 1, 5, 1},
        AtomCountCase{"long_first_atom_two_samples", {hbox(0, 80)}, {}, 2, 5, 0},
        AtomCountCase{"no_atoms_asked", {hbox(0, 10)}, {}, 1, 0, 0}),
    [](const testing::TestParamInfo<AtomCountCase>& info) { return std::string(info.param.name); });

TEST(BlobChain, AlternativesBecomeOneChainWithBestFlagsNearTheTop) {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  page.add_atom(hbox(0, 30));
  page.finish();
  // Declared before the builder's set-up because the settings keep a pointer to it, and the
  // builder writes one function per blob into it.
  std::map<int32_t, ocr::LogisticFunction> fits;
  ocr::SingleCharStageSettings settings;
  settings.blob_fit_functions = &fits;
  Parts parts(page, settings);
  ocr::BasicSingleBlobResult r;
  // The four values probe two thresholds. 0.895 is close enough to 0.9 to share its flag, 0.5 is
  // not, and 0.004 is too small to become a blob at all. The distance is set to 1 - p.
  for (double p : {0.9, 0.895, 0.5, 0.004}) r.alternatives().push_back({p, 1.0 - p, u"x", Box{}, 0, false});
  // Passed in and raised to the best probability of the chain, so it must start at or below the
  // values expected.
  double max_proba = 0.0;
  const int32_t id = parts.builder->add_blob_with_alternates(true, 0, r, hbox(0, 30), 900, ocr::kEngineVesk, max_proba);
  const auto& blobs = parts.result.blobs();
  std::vector<bool> flags;
  std::vector<double> probas;
  // The returned id is the head, and first_alternate leads from each blob to the next poorer one
  // until it is negative.
  for (int32_t b = id; b >= 0; b = blobs[b].first_alternate) {
    flags.push_back(blobs[b].engine_flag);
    probas.push_back(blobs[b].local_proba);
    EXPECT_EQ(blobs[b].aux_size, 100);
    EXPECT_EQ(blobs[b].nb_pixels, 900);
    // The fit is stored under the blob's id and built from the same distance and probability as
    // the blob. at() throws if a blob of the chain has no entry.
    EXPECT_EQ(fits.at(b), (ocr::LogisticFunction{blobs[b].distance_to_model, blobs[b].local_proba}));
  }
  EXPECT_EQ(flags, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(probas, (std::vector<double>{0.9, 0.895, 0.5}));
  EXPECT_EQ(max_proba, 0.9);
  // Exactly as many fits as blobs: the dropped alternative leaves no entry behind.
  EXPECT_EQ(fits.size(), 3u);
}

TEST(BlobChain, VerticalTextSkipsLongAndMixedValues) {
  // The same page runs in both directions, so the direction alone accounts for the difference in
  // the values kept.
  for (uint32_t direction : {ocr_asian::kVerticalText, ocr_asian::kHorizontalText}) {
    TestPage page(40, 100, direction);
    page.add_line(Box{40, 100, 0, 0});
    page.add_word();
    page.add_atom(Box{35, 30, 5, 0});
    page.finish();
    Parts parts(page);
    ocr::BasicSingleBlobResult r;
    // All four share the probability 0.6, so none can be dropped for being poor. In vertical text
    // the two-character values of one kind stay, while the letter with a digit and the four digits
    // go.
    for (const char16_t* v : {u"12", u"ab", u"a1", u"1234"}) r.alternatives().push_back({0.6, 0.4, v, Box{}, 0, false});
    double max_proba = 0.0;
    const int32_t id = parts.builder->add_blob_with_alternates(true, 0, r, Box{}, 1, ocr::kEngineVesk, max_proba);
    std::vector<std::u16string> values;
    for (int32_t b = id; b >= 0; b = parts.result.blobs()[b].first_alternate) values.push_back(parts.result.blobs()[b].value);
    if (direction == ocr_asian::kVerticalText) {
      EXPECT_EQ(values, (std::vector<std::u16string>{u"12", u"ab"}));
    } else {
      EXPECT_EQ(values, (std::vector<std::u16string>{u"12", u"ab", u"a1", u"1234"}));
    }
  }
}

TEST(BlobImage, AnAtomCutBetweenTwoPixelsKeepsItsColumnsInBetween) {
  TestPage page(40, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 40, 0, 40));
  page.add_word();
  // The pattern is given in page coordinates and blackens the even columns, so a cut that is off
  // by one column would swap black and white.
  page.add_atom(Box{30, 20, 10, 0}, [](int x, int) { return x % 2 == 0; });
  page.finish();
  Parts parts(page);
  Box box;
  // The first two arguments are a range of sorted atoms whose end is excluded, while the pixel
  // range includes both ends. Columns 12 to 25 therefore give 14 columns and a box ending at 26.
  const auto image = parts.builder->build_blob_image(0, 1, 12, 25, box, false);
  EXPECT_EQ(box, (Box{26, 20, 12, 0}));
  ASSERT_EQ(image->get_height(), 20);
  ASSERT_EQ(image->get_width(), 14);
  for (int x = 0; x < 14; ++x) EXPECT_EQ(image->get_pixel(x, 3), (x + 12) % 2 == 0 ? 1u : 0u) << x;
}

TEST(BlobImage, MiddleAtomsArePastedWholeAndOuterOnesClipped) {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  page.add_atom(hbox(0, 20, 10, 30));
  page.add_atom(hbox(22, 40, 2, 38));
  page.add_atom(hbox(42, 60, 10, 30));
  page.finish();
  Parts parts(page);
  Box box;
  const auto image = parts.builder->build_blob_image(0, 3, 5, 49, box, false);
  // The box covers the height of all atoms taken, here 2 to 38 from the middle one, although the
  // outer atoms reach only from 10 to 30.
  EXPECT_EQ(box, (Box{50, 38, 5, 2}));
  // The first atom keeps columns 5 to 19, which is 15 of its 20, the middle one all 18, and the
  // last one columns 42 to 49, which is 8. Any overlap or lost column would change the sum of
  // 1108.
  EXPECT_EQ(common::count_black_pixels(*image), 15 * 20 + 18 * 36 + 8 * 20);
}

TEST(BlobImage, DespecklingDropsSpecksAndCropsToTheInk) {
  TestPage page(100, 60, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 60));
  page.add_word();
  // A 28 x 30 block at x 12..39, y 15..44, and a two-pixel speck far away.
  page.add_atom(Box{50, 50, 10, 10}, [](int x, int y) {
    return (x >= 12 && x < 40 && y >= 15 && y < 45) || (x >= 47 && y >= 47);
  });
  page.add_atom(Box{80, 50, 60, 10}, [](int x, int y) { return x == 70 && y == 30; });
  page.finish();
  common::PreproFunctions table;
  // The builder reaches despeckling through this table of functions, so the entry has to be filled
  // before the builder is used with the last argument true.
  table.despeckl_c_mem = &::despeckl_c_mem;
  ocr::SingleCharStageSettings settings;
  settings.prepro_functions = &table;
  Parts parts(page, settings);
  Box box;
  auto image = parts.builder->build_blob_image(0, 1, 10, 49, box, true);
  // The box shrinks along with the image, from columns 10 to 49 down to 12 to 39 and from rows 10
  // to 49 down to 15 to 44. A box left at the old size would misplace the blob on the page.
  EXPECT_EQ(box, (Box{40, 45, 12, 15}));
  EXPECT_EQ(image->get_width(), 28);
  EXPECT_EQ(image->get_height(), 30);
  // Atom 1 is a single pixel, so nothing is left after despeckling. The caller still gets an image
  // it can read, without ink, and not a null pointer.
  image = parts.builder->build_blob_image(1, 2, 60, 79, box, true);
  EXPECT_EQ(common::count_black_pixels(*image), 0);
}

TEST(BlobImage, ComplexImagesHaveTwentyColourChangesOnTheFourLines) {
  common::BasicImage stripes(30, 30, common::kBilevelImage, 300, 300);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      // Columns are painted in pairs, so a row of 30 has 15 bands and 14 changes between them. A
      // column never changes colour, so the rows alone must bring the total to twenty.
      if ((x / 2) % 2 == 0) stripes.set_pixel(x, y, 1);
    }
  }
  EXPECT_TRUE(ocr::is_complex_blob_image(stripes));  // 14 changes along each row
  common::BasicImage block(30, 30, common::kBilevelImage, 300, 300);
  // Each line crosses the block once, in and out, so the four lines give 8 changes, well under
  // twenty.
  for (int y = 5; y < 25; ++y) {
    for (int x = 5; x < 25; ++x) block.set_pixel(x, y, 1);
  }
  EXPECT_FALSE(ocr::is_complex_blob_image(block));  // 2 on each of the four lines
  EXPECT_FALSE(ocr::is_complex_blob_image(common::BasicImage(1, 1, common::kBilevelImage, 300, 300)));
}

TEST(RescaledReading, SqueezedLinesAreReadBothWaysAndTheRescaledReadingMustWinAboveOneTenth) {
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  page.add_atom(hbox(0, 50));
  page.finish();
  Parts parts(page);
  // prepare_first_line leaves rescaling undecided, so the three fields are set by hand. The ratio
  // 0.8 turns a width of 50 into 40, and the minimum height is 40 / 1.5, about 26.7.
  parts.builder->rescale_enabled_ = true;
  parts.builder->rescale_ratio_ = 0.8;
  parts.builder->rescale_min_height_ = 40 / 1.5;
  // The constructor takes the height first, while the script's keys and call texts put the width
  // first. This image is 30 high and passes the minimum of 26.7; the next one is 20 high and does
  // not.
  common::BasicImage tall(30, 50, common::kBilevelImage, 300, 300);
  common::BasicImage low(20, 50, common::kBilevelImage, 300, 300);
  // 0.09 is better than the plain reading's 0.05 but not above one tenth, so the plain reading is
  // returned. This separates the fixed threshold from a mere comparison of the two.
  parts.script->answers[{40, 30}] = Answer{{{u"r", 0.09}}, true};
  parts.script->answers[{50, 30}] = Answer{{{u"p", 0.05}}};
  unsigned char flags[3] = {0, 0, 0};
  const ocr::SingleBlobResult* r = parts.builder->recognize_blob_image(tall, 1, false, flags);
  EXPECT_EQ(parts.script->calls, (std::vector<std::string>{"main(rescaled) 40x30/1", "main 50x30/1"}));
  EXPECT_EQ(r->get_alternative_value(0), u"p");
  EXPECT_EQ(flags[0], 0);
  // Only the rescaled probability changes, to 0.2, which is enough to turn the decision round.
  parts.script->answers[{40, 30}].candidates[0].second = 0.2;
  r = parts.builder->recognize_blob_image(tall, 1, false, flags);
  EXPECT_EQ(r->get_alternative_value(0), u"r");
  EXPECT_EQ(flags[0], 1);  // the flags of the reading returned
  // Drops the calls of the first two readings, so that the check below sees the low image's
  // single, unscaled call alone.
  parts.script->calls.clear();
  parts.builder->recognize_blob_image(low, 1, false, flags);
  EXPECT_EQ(parts.script->calls, (std::vector<std::string>{"main 50x20/1"}));
}

// The ratio is compared only when rescaled is true; in the other cases its value has no effect.
struct RescaleCase {
  const char* name;
  double thickness;
  std::vector<double> widths;  // blob widths, each blob as high as the line
  common::LanguageTag language;
  bool rescaled;
  double ratio;
};

class LineRescaling : public testing::TestWithParam<RescaleCase> {};

TEST_P(LineRescaling, WideOrNarrowLinesAreRescaled) {
  const RescaleCase& c = GetParam();
  TestPage page(4000, 100, ocr_asian::kHorizontalText);
  page.add_line(Box{4000, c.thickness, 0, 0});
  page.add_word();
  double x = 0;
  for (double w : c.widths) {
    page.add_atom(Box{x + w, c.thickness, x, 0});
    x += w + 2;
  }
  page.finish();
  ocr::SingleCharStageSettings settings;
  settings.language = c.language;
  Parts parts(page, settings);
  // Saved before the decision, because decide_rescaling itself changes the estimate.
  const double w0 = parts.builder->char_width_estimate_;
  parts.builder->decide_rescaling(page.text.get_first_line(), c.thickness);
  EXPECT_EQ(parts.builder->rescale_enabled_, c.rescaled);
  if (c.rescaled) {
    EXPECT_DOUBLE_EQ(parts.builder->rescale_ratio_, c.ratio);
    // The estimate is divided by the ratio so that it stays in page pixels: a line squeezed by 0.8
    // has wider characters than assumed, and 36 becomes 45.
    EXPECT_DOUBLE_EQ(parts.builder->char_width_estimate_, w0 / c.ratio);
    EXPECT_DOUBLE_EQ(parts.builder->rescale_min_height_, c.thickness / 1.5);
  }
}

// Expands pairs of count and width into a flat list: {5, 60}, {15, 50} gives five times 60, then
// fifteen times 50.
std::vector<double> widths(std::initializer_list<std::pair<int, double>> runs) {
  std::vector<double> out;
  for (const auto& [n, w] : runs) out.insert(out.end(), n, w);
  return out;
}

// For a thickness of 40, wide means above 48 and narrow below about 28.6, so 38 is left alone.
// Twelve blobs, half of them narrow, do not rescale, but one more of width 60 gives 40 / 60. In
// thin_line 15 exceeds 1.2 x 10, yet a line only 10 thick is not rescaled.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRescaling,
    testing::Values(
        // 20 widths, the one at index 5 being 50 (> 1.2 x 40): squeezed to 0.8.
        RescaleCase{"wide", 40, widths({{5, 60}, {15, 50}}), common::JAPANESE, true, 0.8},
        // All narrower than 40 / 1.4: widened by h / the widest.
        RescaleCase{"narrow", 40, widths({{13, 25}}), common::JAPANESE, true, 40.0 / 25},
        RescaleCase{"ordinary", 40, widths({{20, 38}}), common::JAPANESE, false, 1.0},
        RescaleCase{"twelve_with_six_narrow", 40, widths({{6, 60}, {6, 15}}), common::JAPANESE, false, 1.0},
        RescaleCase{"thirteen", 40, widths({{7, 60}, {6, 15}}), common::JAPANESE, true, 40.0 / 60},
        RescaleCase{"thin_line", 10, widths({{20, 15}}), common::JAPANESE, false, 1.0}),
    [](const testing::TestParamInfo<RescaleCase>& info) { return std::string(info.param.name); });

struct CutCase {
  const char* name;
  // The best probability already reached without the cut. The part before the cut has to read at
  // least two thirds as well, unless force is set.
  double best;
  std::vector<std::pair<std::u16string, double>> answer;  // of the part before the cut
  bool force;
  double returned;  // 0 when no blob is made
  bool single_latin;
};

class BlobCut : public testing::TestWithParam<CutCase> {};

TEST_P(BlobCut, TheCutPartMustReadTwoThirdsAsWellUnlessForced) {
  const CutCase& c = GetParam();
  // One atom of two touching characters: x 0..34 and 37..79 joined by a
  // one-row bridge; W = 36 puts the cut line at x 35.
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  // Columns 35 and 36 hold just one black pixel each, at row 20, so the joint between the two
  // characters lies there.
  page.add_atom(hbox(0, 80), [](int x, int y) { return x < 35 || x >= 37 || y == 20; });
  page.finish();
  Parts parts(page);
  // The part before the cut covers columns 0 to 35, hence the key of 36 by 30. An answer under
  // another size would not be found, so this also pins the place of the cut.
  parts.script->answers[{36, 30}] = Answer{c.answer};
  auto& b = *parts.builder;
  ocr::StartPoint* s = b.add_start_point(ocr::StartPoint(0), false);
  bool single_latin = false;
  EXPECT_DOUBLE_EQ(b.cut_blob(*s, c.best, 0, single_latin, c.force), c.returned);
  EXPECT_EQ(single_latin, c.single_latin);
  // The remainder belongs to the same atom 0 and differs from the original start point only by its
  // first pixel, 36, the column right after the cut.
  const ocr::StartPoint* rest = b.find_start_point(ocr::StartPointKey{0, true, 36});
  if (c.returned == 0.0) {
    // A refused cut must leave no trace: no start point for a remainder and no blob behind the old
    // one, so that the caller can go on as if it had not been tried.
    EXPECT_EQ(rest, nullptr);
    EXPECT_EQ(s->next_blob_id, -1);
    return;
  }
  ASSERT_NE(rest, nullptr);
  // The link holds in both directions: the start point leads to the cut blob, and the remainder
  // names that blob as its predecessor.
  EXPECT_EQ(rest->previous_blobs.front(), s->next_blob_id);
  EXPECT_EQ(parts.result.blobs()[s->next_blob_id].coordinates, hbox(0, 36));
  EXPECT_EQ(b.pending_start_points_.back(), rest);
}

// With a best of 0.75 the bar is 0.5: 0.49 fails and 0.5 itself passes. Forcing lets 0.49 through.
// The Latin mark can come from a later alternative, as with 0.55 behind 0.6, but not from one at
// 0.4, even in first place. With nothing read there is no blob, even though the bar is then 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlobCut,
    testing::Values(CutCase{"too_poor", 0.75, {{u"\u6708", 0.49}}, false, 0.0, false},
                    CutCase{"forced", 0.75, {{u"\u6708", 0.49}}, true, 0.49, false},
                    CutCase{"two_thirds", 0.75, {{u"\u6708", 0.5}}, false, 0.5, false},
                    CutCase{"latin_alternative", 0.3, {{u"\u6708", 0.6}, {u"A", 0.55}}, false, 0.6, true},
                    CutCase{"latin_below_half", 0.3, {{u"\u6708", 0.6}, {u"A", 0.4}}, false, 0.6, false},
                    CutCase{"latin_first_below_half", 0.3, {{u"A", 0.4}}, false, 0.4, false},
                    CutCase{"nothing_read", 0.0, {}, false, 0.0, false}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

// Eight atoms of 20 pixels, 25 apart: atom i covers x 25 i .. 25 i + 19.
TestPage eight_atoms_page() {
  TestPage page(220, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 220, 0, 40));
  page.add_word();
  for (int i = 0; i < 8; ++i) page.add_atom(hbox(25 * i, 25 * i + 20));
  page.finish();
  return page;
}

TEST(RejectedBlobs, EmptyStartPointsAreCoveredUpToTheNextStartPoint) {
  const TestPage page = eight_atoms_page();
  common::PreproFunctions table;
  table.despeckl_c_mem = &::despeckl_c_mem;
  ocr::SingleCharStageSettings settings;
  settings.prepro_functions = &table;
  Parts parts(page, settings);
  auto& b = *parts.builder;
  ocr::StartPoint s3(3), s5(5), s7(7);
  s5.has_first_pixel = true;
  // Pixel 130 lies inside atom 5, which covers 125 to 144, so the two rejected blobs must share
  // this atom without overlapping.
  s5.first_pixel = 130;
  ocr::StartPoint* p3 = b.add_start_point(s3, false);
  ocr::StartPoint* p5 = b.add_start_point(s5, false);
  ocr::StartPoint* p7 = b.add_start_point(s7, false);
  // Gives the last point a blob, so it is not empty and can serve as the end of the blob after
  // point 5.
  p7->next_blob_id = parts.result.blobs().add(ocr::BasicBlob());
  const std::vector<ocr::StartPoint*> sorted{p3, p5, p7};
  // In the pass's order: the blob after (3) first, still without a next
  // blob, then the one after (5), which becomes its next.
  b.create_rejected_blob_after_empty_start_point(0, sorted);
  b.create_rejected_blob_after_empty_start_point(1, sorted);
  const auto& blobs = parts.result.blobs();
  const ocr::BasicBlob& after5 = blobs[p5->next_blob_id];
  // Runs from the start point's own first pixel to the end of atom 6 at 169, the last atom before
  // the next start point, and not from the atom's left edge at 125.
  EXPECT_EQ(after5.coordinates, hbox(130, 170));
  EXPECT_EQ(after5.next_blob, p7->next_blob_id);
  const ocr::BasicBlob& after3 = blobs[p3->next_blob_id];
  EXPECT_EQ(after3.coordinates, hbox(75, 130));  // atoms 3 to 5, ending at pixel 129
  // The blob after point 3 had no successor when it was made. The second call supplies it through
  // the predecessors listed at point 5, so the chain has no hole.
  EXPECT_EQ(after3.next_blob, p5->next_blob_id);
  EXPECT_EQ(after3.engine_kind, ocr::kEngineUnset);
  EXPECT_EQ(after3.aux_size, 100);
  EXPECT_EQ(p5->previous_blobs, (std::vector<int32_t>{p3->next_blob_id}));
}

TEST(RejectedBlobs, AStalledCutRemainderIsCoveredFromItsOwnFirstPixel) {
  const TestPage page = eight_atoms_page();
  Parts parts(page);
  auto& b = *parts.builder;
  ocr::StartPoint rest(7);
  rest.has_first_pixel = true;
  // Atom 7 covers 175 to 194, and its first five columns are already taken by the part cut off
  // before. Starting at 175 again would cover them twice.
  rest.first_pixel = 180;
  b.add_start_point(rest, false);
  b.create_rejected_blob_at_furthest_start_point();
  const ocr::StartPoint* s = b.furthest_start_point_;
  ASSERT_GE(s->next_blob_id, 0);
  EXPECT_EQ(parts.result.blobs()[s->next_blob_id].coordinates, hbox(180, 195));
  EXPECT_TRUE(b.line_finished_);  // the last atom: no start point after it
}

// Fonts whose glyphs (vertical boxes, as the average box is taken) are as
// wide as given, over two fonts.
ocr::AllFontMetrics extent_metrics() {
  // Builds one font with five glyphs, all 40 high, in which only the width differs. With two equal
  // fonts the average extent is the plain glyph width, which keeps the expected numbers easy to
  // work out.
  auto font = [](double scale) {
    ocr::FontDescription f;
    f.name = u"extents";
    f.size = 12;
    f.resolution = 300;
    auto add = [&](char16_t c, int w) {
      const int sw = static_cast<int>(w * scale);
      f.features.values.push_back(font_metrics_test::glyph(c, font_metrics_test::glyph_box(0, -40, sw, 0),
                                                           font_metrics_test::glyph_box(0, 0, sw, 40), sw, 44));
    };
    add(0x5834, 40);  // the Japanese reference
    add(0x4E8B, 40);  // the simplified Chinese one
    add(0x65E5, 36);
    add(0x4EBA, 30);
    add(u'A', 20);
    font_metrics_test::finish_tables(f);
    return f;
  };
  return font_metrics_test::metrics_of({font(1.0), font(1.0)});
}

// A starting state, one blob with its character, and the state after the update. A refused update
// must leave the estimate, the sample count and the variance all unchanged.
struct WidthCase {
  const char* name;
  // Selects the reference character whose average width the reading is scaled to. For English
  // there is none in these cases, and the update is refused.
  common::LanguageTag language;
  bool metrics;
  bool rescaled;
  double w;
  uint32_t samples;
  double variance;
  char16_t c;
  double extent;  // of the blob box along the line
  // Expected after the update (equal to the start when refused).
  double new_w;
  uint32_t new_samples;
  double new_variance;
};

class WidthEstimate : public testing::TestWithParam<WidthCase> {};

TEST_P(WidthEstimate, UpdatesScaleTheReadingToTheReferenceCharacter) {
  const WidthCase& c = GetParam();
  TestPage page(100, 40, ocr_asian::kHorizontalText);
  page.add_line(hbox(0, 100, 0, 40));
  page.add_word();
  page.add_atom(hbox(0, 30));
  page.finish();
  // Has to live longer than the builder, because the settings carry only its address.
  const ocr::AllFontMetrics metrics = extent_metrics();
  ocr::SingleCharStageSettings settings;
  settings.language = c.language;
  if (c.metrics) settings.font_metrics = &metrics;
  Parts parts(page, settings);
  auto& b = *parts.builder;
  // Replaces the state left by prepare_first_line, an estimate of 36 with one sample, by the one
  // in the table.
  b.char_width_estimate_ = c.w;
  b.char_width_samples_ = c.samples;
  b.char_width_variance_ = c.variance;
  b.rescale_enabled_ = c.rescaled;
  // For running_mean the blob of 36 scales to 40. The estimate becomes (3 x 29 + 40) / 4 and the
  // variance (3 x 2 + 11 x 11) / 4, both 31.75. The deviation 11 is taken from the old estimate of
  // 29, so the variance must be worked out before the estimate is replaced.
  b.update_char_width_estimate(hbox(0, c.extent), c.c);
  EXPECT_NEAR(b.char_width_estimate_, c.new_w, 1e-9);
  EXPECT_EQ(b.char_width_samples_, c.new_samples);
  EXPECT_NEAR(b.char_width_variance_, c.new_variance, 1e-9);
  EXPECT_TRUE(std::isfinite(b.char_width_estimate_));
}

// local = ref x extent / avg; second sample (2 local + W) / 3, later
// (n W + local) / (n + 1); variance (n V + (local - W)^2) / (n + 1).
INSTANTIATE_TEST_SUITE_P(
    Cases, WidthEstimate,
    testing::Values(
        // 40 x 27 / 36 = 30: (60 + 27) / 3 = 29, variance (5 + 9) / 2.
        WidthCase{"second_sample", common::JAPANESE, true, false, 27, 1, 5, 0x65E5, 27, 29, 2, 7},
        // local 40 x 36 / 36 = 40: (3 x 29 + 40) / 4.
        WidthCase{"running_mean", common::JAPANESE, true, false, 29, 3, 2, 0x65E5, 36, 31.75, 4, (6 + 121) / 4.0},
        // local 40 x 13.5 / 36 = 15: 15 / 29 below 0.6 with three samples.
        WidthCase{"too_different", common::JAPANESE, true, false, 29, 3, 2, 0x65E5, 13.5, 29, 3, 2},
        WidthCase{"too_different_but_one_sample", common::JAPANESE, true, false, 29, 1, 0, 0x65E5, 13.5,
                  (30 + 29) / 3.0, 2, 196 / 2.0},
        // 0.6 x 40 > 20: "A" is narrow.
        WidthCase{"narrow_character", common::JAPANESE, true, false, 29, 1, 0, u'A', 20, 29, 1, 0},
        // A character no font describes: average extent 0, narrow.
        WidthCase{"unknown_character", common::JAPANESE, true, false, 29, 1, 0, 0x6C34, 20, 29, 1, 0},
        WidthCase{"punctuation", common::JAPANESE, true, false, 29, 1, 0, 0x3002, 20, 29, 1, 0},
        WidthCase{"look_alike", common::JAPANESE, true, false, 29, 1, 0, 0x30AB, 20, 29, 1, 0},
        WidthCase{"latin_on_rescaled_line", common::JAPANESE, true, true, 29, 1, 0, u'A', 20, 29, 1, 0},
        // 1.1 x 40 x 30 / 30 = 44: (88 + 29) / 3.
        WidthCase{"simplified_chinese_factor", common::SCHINESE, true, false, 29, 1, 0, 0x4EBA, 30, 39, 2,
                  225 / 2.0},
        // No reference character: the ratio would be 0; the estimate stays.
        WidthCase{"no_reference", common::ENGLISH, true, false, 29, 1, 0, 0x65E5, 30, 29, 1, 0},
        WidthCase{"no_font_metrics", common::JAPANESE, false, false, 29, 1, 0, 0x65E5, 30, 29, 1, 0},
        // A blob without extent would make the estimate 0.
        WidthCase{"empty_blob", common::JAPANESE, true, false, 29, 1, 0, 0x65E5, 0, 29, 1, 0}),
    [](const testing::TestParamInfo<WidthCase>& info) { return std::string(info.param.name); });

// Guards the table above: its expected values divide by an average width of 36 for this character,
// so a change to the test fonts shows up here first, apart from the update itself.
TEST(WidthEstimate, TheFontMetricsGiveTheExtentsTheTableAssumes) {
  const ocr::AllFontMetrics metrics = extent_metrics();
  const Box b = metrics.average_box(0x65E5, false);
  EXPECT_DOUBLE_EQ(b.x_max - b.x_min, 36);
}

}  // namespace
