// join_runs: the two passes over the runs of a zone image.
//
// Method. For every row y with two runs or more, a cursor walks the runs of
// the bridging row (y - 1 in the downward pass, y + 1 in the upward one)
// once, forward only. For each pair (p, c) of consecutive runs of row y, the
// cursor passes over every bridging run u that starts no later than just
// after p ends; one that also reaches c (u.last >= c.first - 1, corners
// included) makes c start where p starts and leaves p empty (last = first
// - 1). Since p's end is re-read after it empties, the cursor then stops at
// the first bridging run that starts after p's start. Each pass reads the
// rows it has already changed, so a gap closed in one row can bridge the
// next one.
#include <utility>

#include "foundation/image/image_algorithms.h"
#include "foundation/image/image_as_runs.h"
#include "segmentation/joining/stroke_joining.h"

namespace ocr_asian {

namespace {

void join_row(common::RunList& row, const common::RunList& bridge) {
  if (row.size() < 2) return;
  size_t cursor = 0;
  for (size_t k = 0; k + 1 < row.size(); ++k) {
    common::Run& p = row[k];
    common::Run& c = row[k + 1];
    while (cursor < bridge.size() && bridge[cursor].first <= p.second + 1) {
      if (bridge[cursor].second >= c.first - 1) {
        c.first = p.first;
        p.second = p.first - 1;
      }
      ++cursor;
    }
  }
}

}  // namespace

void join_run_rows(std::vector<common::RunList>& rows) {
  const size_t height = rows.size();
  for (size_t y = 1; y < height; ++y) join_row(rows[y], rows[y - 1]);
  for (size_t y = height >= 2 ? height - 1 : 0; y-- > 0;) join_row(rows[y], rows[y + 1]);
}

void join_runs(std::shared_ptr<common::BasicImage>& transformed, uint32_t direction) {
  const bool columns = direction == kVerticalColumns;
  std::shared_ptr<common::BasicImage> turned;
  if (columns) turned = common::rotate_image_clockwise(*transformed);
  common::ImageAsRuns runs(columns ? *turned : *transformed);
  join_run_rows(runs.get_rows());
  std::shared_ptr<common::BasicImage> joined = runs.to_image();
  if (columns) joined = common::rotate_image_counterclockwise(*joined);
  transformed = std::move(joined);
}

}  // namespace ocr_asian
