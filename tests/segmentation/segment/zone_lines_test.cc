// One zone into a line: zones that are a lone rule, dash or speck are
// dropped, word spaces split a row into chained words, a column stays one
// word in top-to-bottom order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/segmentation/segment/segmented_pages.h"
#include "tools/power_table/power_table.h"

namespace {

using namespace ocr_asian;

class ZoneLines : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }

  // A fresh segmentor and paragraph tree.
  void reset() {
    segmentor_ = segment_test::make_segmentor();
    paragraph_ = ParagraphSegmentor();
    segmentor_->settings().remove_horizontal_lines = false;
    segmentor_->settings().remove_vertical_lines = false;
    const power_table::PowerTable t = power_table::make_inverse_table();
    auto power = std::make_shared<common::FastPowerFunction>();
    power->assign(t.y, t.multiplicatorFactor, t.errorPercentageTolerated, t.maxXForFastComputation,
                  t.lastXInFirstArray, t.firstArray, t.secondArray);
    paragraph_.set_fast_power_function(power);
  }

  // An inked rectangle as a page atom and a leaf of the paragraph tree.
  void add(const Box& box) {
    BasicSegmentedAtom atom;
    atom.box = box;
    atom.image.reset(static_cast<int32_t>(box.height()), static_cast<int32_t>(box.width()), common::kBilevelImage,
                     300, 300);
    for (int y = 0; y < box.height(); ++y)
      for (int x = 0; x < box.width(); ++x) atom.image.set_pixel(x, y, 1);
    const AtomId id = segmentor_->segmented_text().add_atom(atom);
    paragraph_.add_atom(id.get(), box, segmentor_->segmented_text().get_atom_image(id));
  }

  // Clusters the atoms into one zone and turns it into lines.
  LineId run(uint32_t vertical, std::vector<LineId>& ends) {
    paragraph_.cluster();
    const std::vector<int32_t> tops = paragraph_.top_level_ids();
    EXPECT_EQ(tops.size(), 1u);
    LineId first(99);
    segmentor_->segment_zone(first, ParagraphSegmentor::NodeId(tops.front()), paragraph_, 1.0, ends, vertical,
                             common::SCHINESE);
    return first;
  }

  BasicSegmentedText& text() { return segmentor_->segmented_text(); }

  std::unique_ptr<NearestNeighborSegmentor> segmentor_;
  ParagraphSegmentor paragraph_;
};

TEST_F(ZoneLines, LoneAtomsThatAreNoLine) {
  struct Case {
    Box box;
    bool kept;
  };
  for (const Case& c : {Case{{110, 104, 10, 100}, false}, Case{{30, 40, 10, 20}, true},
                        Case{{20, 105, 10, 100}, false}, Case{{20, 106, 10, 100}, true},
                        Case{{210, 110, 10, 100}, false}}) {
    SCOPED_TRACE(std::to_string(c.box.width()) + " x " + std::to_string(c.box.height()));
    reset();
    add(c.box);
    std::vector<LineId> ends;
    const LineId first = run(0, ends);
    if (!c.kept) {
      EXPECT_TRUE(first.is_none());
      EXPECT_TRUE(ends.empty());
      EXPECT_TRUE(text().lines().empty());
      continue;
    }
    ASSERT_EQ(first.get(), 0);
    EXPECT_EQ(ends, std::vector<LineId>{first});
    const BasicSegmentedLine& line = text().line(first);
    EXPECT_TRUE(line.next_line.is_none());
    EXPECT_DOUBLE_EQ(line.probability, 1.0);
    EXPECT_EQ(line.image_box, c.box);
    ASSERT_NE(line.image, nullptr);
    EXPECT_EQ(text().words().size(), 1u);
    EXPECT_EQ(text().blobs().size(), 1u);
    // The page atom was freed; only the zone's new atom is live.
    EXPECT_FALSE(text().atoms().is_live(0));
  }
}

TEST_F(ZoneLines, TwoSmallAtomsAreKept) {
  add({20, 105, 10, 100});
  add({34, 105, 24, 100});
  std::vector<LineId> ends;
  EXPECT_EQ(run(0, ends).get(), 0);
}

TEST_F(ZoneLines, WordSpacesSplitARowIntoChainedWords) {
  // Three groups of three squares, 8 apart inside a group, 40 between groups.
  for (int g = 0; g < 3; ++g)
    for (int k = 0; k < 3; ++k) {
      const double x = 10 + g * 124 + k * 28;
      add({x + 20, 40, x, 20});
    }
  std::vector<LineId> ends;
  const LineId first = run(0, ends);
  ASSERT_EQ(first.get(), 0);
  std::vector<double> lefts;
  for (WordId w = text().get_first_word(first); !w.is_none(); w = text().get_next_word(w)) {
    lefts.push_back(text().get_word_box(w).x_min);
    EXPECT_TRUE(text().get_word_link(w).is_none());
  }
  EXPECT_EQ(lefts, (std::vector<double>{10, 134, 258}));
  const Box& box = text().get_line_box(first);
  EXPECT_LE(box.x_min, 10);
  EXPECT_GE(box.x_max, 278);
}

TEST_F(ZoneLines, AColumnIsOneWordReadTopToBottom) {
  for (int k = 0; k < 4; ++k) add({30, 10.0 + k * 60 + 20, 10, 10.0 + k * 60});
  std::vector<LineId> ends;
  const LineId first = run(1, ends);
  ASSERT_EQ(first.get(), 0);
  const WordId w = text().get_first_word(first);
  EXPECT_TRUE(text().get_next_word(w).is_none());
  std::vector<double> tops;
  for (BlobId b = text().get_first_blob(w); !b.is_none(); b = text().get_next_blob(b)) {
    tops.push_back(text().get_blob_box(b).y_min);
  }
  EXPECT_EQ(tops, (std::vector<double>{10, 70, 130, 190}));
}

}  // namespace

namespace {

using namespace ocr_asian;

// A zone whose cut value is above 0 also gets the lines of its two children:
// its own line leads to them through first_sub_line, the first child's line
// to the second's, and the open ends are the zone's and the second child's.
TEST_F(ZoneLines, AZoneWithACutValueGetsItsFinerReading) {
  add({30, 40, 10, 20});
  add({230, 40, 210, 20});
  paragraph_.cluster();
  const std::vector<int32_t> tops = paragraph_.top_level_ids();
  ASSERT_EQ(tops.size(), 1u);
  const ParagraphSegmentor::NodeId zone(tops.front());
  paragraph_.set_cut_value(zone, 0.25);
  std::vector<LineId> ends;
  LineId first;
  segmentor_->segment_zone(first, zone, paragraph_, 1.0, ends, 0, common::SCHINESE);
  ASSERT_EQ(text().lines().size(), 3u);
  EXPECT_EQ(first.get(), 0);
  const BasicSegmentedLine& own = text().line(LineId(0));
  EXPECT_DOUBLE_EQ(own.probability, 0.75);
  EXPECT_EQ(own.first_sub_line.get(), 1);
  EXPECT_DOUBLE_EQ(text().line(LineId(1)).probability, 0.25);
  EXPECT_EQ(text().line(LineId(1)).next_line.get(), 2);
  EXPECT_EQ(text().line(LineId(1)).image_box, (Box{30, 40, 10, 20}));
  EXPECT_EQ(text().line(LineId(2)).image_box, (Box{230, 40, 210, 20}));
  EXPECT_EQ(ends, (std::vector<LineId>{LineId(0), LineId(2)}));
  // Every page atom was freed once, by the zones of the finest reading
  // (freed earlier, the children would find no ink and free them twice):
  // what is live are the new atoms, two of the zone and one of each child.
  int live = 0;
  for (const auto& element : text().atoms().elements()) live += element.second ? 1 : 0;
  EXPECT_EQ(live, 4);
}

}  // namespace
